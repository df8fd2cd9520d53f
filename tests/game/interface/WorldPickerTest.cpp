// The world picker's list from "game/Worlds" (names it cannot hand on are left out), and the new-game and host
// windows when the world starts, when it does not, and while the host window is not ready.

#include <filesystem>
#include <fstream>
#include <string>

#include "interface/C4InterfaceMgr.h"
#include "support/ArenaGameTest.h"

#include "game/interface/MainMenuWindow.h"
#include "game/interface/MessageLogInterface.h"
#include "game/interface/WorldPickerWindow.h"

using namespace C4;

namespace
{
	// Lets a test replace the table of worlds. The base fixture has already started an engine on
	// the bundled data, so a test calls UseWorlds first, before it opens a window or keeps a
	// pointer to anything of the engine.
	class WorldPickerTest : public ArenaTest::ArenaGameTest
	{
		protected:

			// Stays empty until UseWorlds makes a copy, which is how TearDown knows whether there
			// is a folder to remove.
			std::filesystem::path dataFolder;

			void TearDown() override
			{
				// The base class goes first, so that the files are removed only after its own
				// clean-up is done with the engine that ran on them.
				ArenaGameTest::TearDown();
				if (!dataFolder.empty()) std::filesystem::remove_all(dataFolder);
			}

			// Restarts the engine on a copy of the bundled data whose "game/Worlds" holds the text.
			void UseWorlds(const std::string& worlds)
			{
				// Taken down from the top: the application before the engine it runs on, and the
				// transport detached before the stop, because it belongs to the fixture and is
				// attached again after the restart.
				application.reset();
				TheNetworkMgr->SetTransport(nullptr);
				StopEngine();

				// The process number keeps test programs that run at the same time apart. Removing
				// the folder first clears what an earlier call or an aborted run left there.
				dataFolder = std::filesystem::temp_directory_path() / ("varnu-picker-test-" + std::to_string(::getpid()));
				std::filesystem::remove_all(dataFolder);
				std::filesystem::copy(VARNU_DATA_DIR, dataFolder, std::filesystem::copy_options::recursive);
				// Opening the stream empties the copied table, and the temporary stream closes at
				// the end of the statement, so the text is on disk before the engine starts.
				std::ofstream(dataFolder / "game" / "Worlds.str") << worlds;

				StartEngine(16, 1, dataFolder.c_str());
				TheNetworkMgr->SetTransport(&transport);
				TheEngine->SetUserFolder(userFolder.c_str());
				application = std::make_unique<ArenaApplication>();
				// The tests check whether the menu comes back, which only means something if it is
				// gone at the start.
				delete theMainMenuWindow;
			}

			static std::string LogText() { return (theMessageLogInterface->GetLogText().GetText()); }
	};
}

TEST_F(WorldPickerTest, EntriesThatAreNoPlainNameOrTooLongAreLeftOutAndTheOthersKeepTheirWorlds)
{
	// The first name is 6 + 90 = 96 characters long and is dropped for its length, the next two
	// for leading out of the data folder. "world/Missing" stays although no such world exists,
	// because the list goes by names alone.
	UseWorlds("WRLD.long = \"world/" + std::string(90, 'x') + "\"\n"
			"WRLD.up = \"../world/Arena\"\n"
			"WRLD.abs = \"/etc/passwd\"\n"
			"WRLD.miss = \"world/Missing\"\n"
			"WRLD.arna = \"world/Arena\"\n");

	HostGameWindow::Open();
	ASSERT_NE(theHostGameWindow, nullptr);
	ListBoxElement *list = theHostGameWindow->GetWorldList();
	ASSERT_EQ(list->GetItemCount(), 2);
	EXPECT_STREQ(list->GetListItem(0)->GetText(), "Missing");
	// Arena is the fifth entry of the table but the second row of the list. The window has to go
	// from the row to the kept entry and not to the table position.
	EXPECT_STREQ(list->GetListItem(1)->GetText(), "Arena");
	// The first row is selected on opening. The row shows the name without its "world/" folder,
	// while the selection keeps the full name.
	EXPECT_STREQ(theHostGameWindow->GetSelectedWorld(), "world/Missing");
	EXPECT_STREQ(theHostGameWindow->GetPreviewImage()->GetTextureName(), "world/Missing");

	// Down moves the selection and the preview with it.
	TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, kKeyCodeDownArrow, 0);
	EXPECT_STREQ(theHostGameWindow->GetSelectedWorld(), "world/Arena");
	EXPECT_EQ(theHostGameWindow->GetPreviewIndex(), 1);
	EXPECT_STREQ(theHostGameWindow->GetPreviewImage()->GetTextureName(), "world/Arena");
	delete theHostGameWindow;
}

TEST_F(WorldPickerTest, AnEmptyTableLeavesTheNewGameWindowOpenWithStartDisabled)
{
	UseWorlds("# no worlds\n");
	NewGameWindow::Open();
	ASSERT_NE(theNewGameWindow, nullptr);
	theNewGameWindow->SetCompletionProc(&ReopenMainMenu);
	// -1 stands for no selection, and the preview falls back to a plain texture.
	EXPECT_EQ(theNewGameWindow->GetWorldList()->GetSelection(), -1);
	EXPECT_STREQ(theNewGameWindow->GetPreviewImage()->GetTextureName(), "C4/black");

	// A table with one world starts it within the first frame, as the next test shows. Here two
	// frames pass and the window has to stay.
	RunFrames(2);
	ASSERT_NE(theNewGameWindow, nullptr);
	EXPECT_FALSE(theNewGameWindow->GetStartButton()->Enabled());
	TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, kKeyCodeEnter, 0);
	EXPECT_NE(theNewGameWindow, nullptr) << "Enter presses a disabled Start";

	// Escape cancels through the completion procedure: the menu comes back.
	TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, kKeyCodeEscape, 0);
	EXPECT_EQ(theNewGameWindow, nullptr);
	EXPECT_NE(theMainMenuWindow, nullptr);
}

TEST_F(WorldPickerTest, AWorldThatDoesNotStartIsReportedAndTheMenuComesBack)
{
	UseWorlds("WRLD.miss = \"world/Missing\"\n");

	NewGameWindow::Open();
	// The only world in the table is started without a press of Start, and the attempt fails in
	// this frame.
	RunFrames(1);
	EXPECT_EQ(theNewGameWindow, nullptr);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
	EXPECT_NE(theMainMenuWindow, nullptr);
	EXPECT_NE(LogText().find("world/Missing"), std::string::npos) << LogText();

	delete theMainMenuWindow;
	HostGameWindow::Open();
	ASSERT_NE(theHostGameWindow, nullptr);
	// Gives the window a frame to enable Host. Unlike the new game window, it does not start its
	// only world by itself, so it is still there for the press.
	RunFrames(1);
	theHostGameWindow->GetHostButton()->Trigger();
	EXPECT_EQ(theHostGameWindow, nullptr);
	// Hosting that fails must not leave the game in multiplayer mode.
	EXPECT_FALSE(TheMessageMgr->Multiplayer());
	EXPECT_NE(theMainMenuWindow, nullptr);
	// The line of the first attempt may still be in the log and also names this world, so the
	// longer text is needed to find the one from hosting.
	EXPECT_NE(LogText().find("hosted in world/Missing"), std::string::npos) << LogText();
}

TEST_F(WorldPickerTest, HostIsReadyWithAGameNameAndMoreThanOnePlayerAndHostsTheGame)
{
	UseWorlds("WRLD.arna = \"world/Arena\"\n");
	HostGameWindow::Open();
	HostGameWindow *window = theHostGameWindow;
	ASSERT_NE(window, nullptr);

	// Each of the first four rows breaks just one condition, the name or the player count; an
	// empty count is treated like one that is too low. 2 is the smallest count accepted. The last
	// row leaves "Game" in the name box for the hosting below.
	const struct { const char *name, *players; bool ready; } cases[] = {{"", "8", false}, {"Game", "1", false}, {"Game", "0", false}, {"Game", "", false}, {"Game", "2", true}};
	for (const auto& c : cases)
	{
		window->GetGameNameBox()->SetText(c.name);
		window->GetMaxPlayersBox()->SetText(c.players);
		RunFrames(1);
		EXPECT_EQ(window->GetHostButton()->Enabled(), c.ready) << c.name << " " << c.players;
	}

	// The host does not play: it observes; the name is saved, the player limit set.
	window->GetMaxPlayersBox()->SetText("6");
	window->GetPlayCheckBox()->SetValue(0);
	// Keys go to the active window, and Enter there presses Host. The local pointer is stale once
	// the window has closed, so the checks that follow use the global.
	TheInterfaceMgr->SetActiveWindow(window);
	TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, kKeyCodeEnter, 0);
	EXPECT_EQ(theHostGameWindow, nullptr);
	EXPECT_EQ(theMainMenuWindow, nullptr) << "a game that starts keeps the menu closed";
	EXPECT_TRUE(TheMessageMgr->Multiplayer());
	EXPECT_EQ(TheMessageMgr->GetMaxPlayerCount(), 6);
	// Compared as a whole, so a further flag set by hosting would fail the test as well.
	EXPECT_EQ(application->GetGameFlags(), static_cast<uint32>(kGameObserverHost));
	EXPECT_STREQ(TheEngine->GetVariable("gameName")->GetValue(), "Game");
	EXPECT_TRUE(std::filesystem::exists(TheEngine->GetUserFilePath("Engine/variables", ".cfg")));
}
