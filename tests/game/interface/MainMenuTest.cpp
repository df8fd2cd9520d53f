// The main menu: where the game starts, what Escape does, the menu texts' pick boxes, New Game starting the first
// world, and the menu's element tree.

#include <string>

#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"
#include "support/ArenaGameTest.h"

#include "game/interface/ChatWindow.h"
#include "game/interface/HeadsUpDisplay.h"
#include "game/interface/MainMenuWindow.h"
#include "game/interface/MenuTextElement.h"
#include "game/interface/WorldPickerWindow.h"

using namespace C4;

namespace
{
	class MainMenuTest : public ArenaTest::ArenaGameTest
	{
		protected:

			// The display point of the New Game item: the menu is centred on 1280 x 720.
			static constexpr float kNewGameX = 408.0F + 152.0F + 5.0F;
			static constexpr float kNewGameY = 141.0F + 44.0F + 5.0F;

			static void PressKey(uint32 key)
			{
				TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, key, 0);
				TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, key, 0);
			}

			static void Click(float x, float y)
			{
				TheInterfaceMgr->MoveMouse(Point3D(x, y, 0.0F));
				TheInterfaceMgr->PressMouse(Point3D(x, y, 0.0F));
				TheInterfaceMgr->ReleaseMouse(Point3D(x, y, 0.0F));
			}
	};

	// A window that counts its triggers, for a menu text on its own.
	class CountingWindow : public Window
	{
		public:

			int triggers = 0;
			CountingWindow() : Window(400.0F, 100.0F) {}
			void HandleElementTrigger(Element *) override { triggers++; }
	};
}

TEST_F(MainMenuTest, TheGameStartsAtTheMenuAndEscapeClosesAndReopensIt)
{
	ASSERT_NE(theMainMenuWindow, nullptr);
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), theMainMenuWindow);
	ASSERT_NE(theChatWindow, nullptr);
	EXPECT_FALSE(theChatWindow->Visible()) << "the chat window waits hidden";

	// Escape closes the menu and opens nothing: its release does not reach the escape action.
	PressKey(kKeyCodeEscape);
	EXPECT_EQ(theMainMenuWindow, nullptr);
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), nullptr);

	// With no window, Escape is the engine's escape action, which opens the menu; opening it again makes none.
	PressKey(kKeyCodeEscape);
	ASSERT_NE(theMainMenuWindow, nullptr);
	MainMenuWindow *menu = theMainMenuWindow;
	TheInputMgr->EndAction(kActionEscape);
	EXPECT_EQ(theMainMenuWindow, menu);
	EXPECT_EQ(application->GetWindowList().GetElementCount(), 2);

	// Quit ends the engine's loop and leaves the menu as it is.
	Click(408.0F + 434.0F - 5.0F, 141.0F + 400.0F + 5.0F);
	EXPECT_TRUE(TheEngine->QuitRequested());
	EXPECT_EQ(theMainMenuWindow, menu);
}

TEST_F(MainMenuTest, NewGameStartsTheFirstWorldAndTheMenuStaysClosed)
{
	Click(kNewGameX, kNewGameY);
	EXPECT_EQ(theMainMenuWindow, nullptr) << "the menu deletes itself from its own trigger";
	ASSERT_NE(theNewGameWindow, nullptr);
	EXPECT_EQ(theNewGameWindow->GetCompletionProc(), &ReopenMainMenu);

	// The window's first frame starts the selected world, the first of "game/Worlds".
	RunFrames(1);
	EXPECT_EQ(theNewGameWindow, nullptr);
	ASSERT_NE(GetWorld(), nullptr);
	EXPECT_STREQ(GetWorld()->GetWorldName(), "world/Arena");
	EXPECT_EQ(theMainMenuWindow, nullptr);

	RunFrames(2);
	ASSERT_NE(theHeadsUpDisplay, nullptr) << "the soldier spawned";
	EXPECT_STREQ(theHeadsUpDisplay->GetStatusText(HeadsUpDisplay::kStatusHealth).GetText(), "100");

	// Escape pauses into the menu, and leaving the world closes it again.
	PressKey(kKeyCodeEscape);
	ASSERT_NE(theMainMenuWindow, nullptr);
	application->UnloadWorld();
	EXPECT_EQ(theMainMenuWindow, nullptr);
	EXPECT_EQ(theHeadsUpDisplay, nullptr);
}

TEST_F(MainMenuTest, CancellingTheNewGameWindowBringsTheMenuBack)
{
	Click(kNewGameX, kNewGameY);
	ASSERT_NE(theNewGameWindow, nullptr);

	// Before its first frame the window can still be cancelled: Escape presses Cancel.
	PressKey(kKeyCodeEscape);
	EXPECT_EQ(theNewGameWindow, nullptr);
	EXPECT_NE(theMainMenuWindow, nullptr);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
}

TEST_F(MainMenuTest, AMenuTextReactsInsideItsAlignedBoxAndTriggersOnlyOnAReleaseInside)
{
	CountingWindow *window = new CountingWindow;
	MenuTextElement *item = new MenuTextElement("ABCDEFGHIJ", Font::Get("font/Sword"));
	item->SetTextAlignment(kTextAlignCenter);
	item->SetElementPosition(Point3D(200.0F, 20.0F, 0.0F));
	window->AppendSubElement(item);
	TheInterfaceMgr->AddElement(window);

	// Ten glyphs of 10 pixels, centred: x from −50 to 50, y from 0 to the line height of 24.
	const struct { float x, y; bool inside; } points[] = {{-50.0F, 0.0F, true}, {0.0F, 12.0F, true}, {50.0F, 24.0F, true}, {-50.5F, 5.0F, false}, {50.5F, 5.0F, false}, {0.0F, 24.5F, false}};
	for (const auto& p : points)
	{
		item->HandleMouseEvent(kMouseEventMoved, kElementPartHit, Point3D(p.x, p.y, 0.0F));
		EXPECT_EQ((item->GetElementState() & kElementHover) != 0, p.inside) << p.x << " " << p.y;
	}

	item->HandleMouseEvent(kMouseEventButtonDown, kElementPartHit, Point3D(0.0F, 5.0F, 0.0F));
	EXPECT_TRUE(item->GetElementState() & kElementHover);
	item->HandleMouseEvent(kMouseEventButtonUp, kElementPartHit, Point3D(60.0F, 5.0F, 0.0F));
	EXPECT_EQ(window->triggers, 0) << "released outside";
	EXPECT_FALSE(item->GetElementState() & kElementHover);

	Click(200.0F + 45.0F, 20.0F + 5.0F);
	EXPECT_EQ(window->triggers, 1);
	delete window;
}

TEST_F(MainMenuTest, TheMenuTreeIsTheSameEveryTime)
{
	ASSERT_NE(theMainMenuWindow, nullptr);
	std::string tree;
	InterfaceMgr::DumpElement(theMainMenuWindow, 0, &tree);
	EXPECT_EQ(tree,
			"window MainMenuWindow at 408,141 size 464x438 active\n"
			"  quad QuadElement at 0,0 size 106x438\n"
			"  quad QuadElement at 106,0 size 358x438\n"
			"  image ImageElement at 8,19 size 90x320 \"game/C4Engine\"\n"
			"  image ImageElement at -25,-306 size 512x512 \"Varnu\"\n"
			"  quad QuadElement at 136,12 size 302x25\n"
			"  text TextElement at 140,12 \"Single Player\"\n"
			"  text MenuTextElement at 152,44 \"New Game\"\n"
			"  quad QuadElement at 136,196 size 302x25\n"
			"  text TextElement at 140,196 \"Settings\"\n"
			"  text MenuTextElement at 152,228 \"Player\"\n"
			"  text MenuTextElement at 152,256 \"Controls\"\n"
			"  text MenuTextElement at 152,284 \"Graphics\"\n"
			"  text MenuTextElement at 152,312 \"Sound\"\n"
			"  quad QuadElement at 136,400 size 302x25\n"
			"  text MenuTextElement at 434,400 \"Quit\"\n");

	// The colours of the strip, the bars and the items.
	const Element *strip = theMainMenuWindow->GetFirstSubElement();
	const QuadElement *quad = static_cast<const QuadElement *>(strip);
	EXPECT_EQ(quad->GetVertexColor(1), ColorRGBA(0.5F, 0.0F, 0.0F, 0.5F));
	EXPECT_EQ(theMainMenuWindow->GetNewGameItem()->GetNormalColor(), ColorRGBA(0.875F, 0.5F, 0.0F, 1.0F));
	EXPECT_EQ(theMainMenuWindow->GetNewGameItem()->GetHoverColor(), ColorRGBA(1.0F, 1.0F, 0.0F, 1.0F));
}
