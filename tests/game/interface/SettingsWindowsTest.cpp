// The player and sound settings windows: what they read, what OK writes and saves, what Cancel leaves, the name
// check, the colour picker and the crosshair picker, and each window's element tree.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "effects/C4Sound.h"
#include "effects/C4SoundGroup.h"
#include "interface/C4InterfaceMgr.h"
#include "support/ArenaGameTest.h"
#include "support/InterfaceTestSupport.h"

#include "game/interface/ControlSettingsWindow.h"
#include "game/interface/GraphicsSettingsWindow.h"
#include "game/interface/MainMenuWindow.h"
#include "game/interface/MenuTextElement.h"
#include "game/interface/PlayerSettingsWindow.h"
#include "game/interface/SoundSettingsWindow.h"
#include "game/interface/WorldPickerWindow.h"

using namespace C4;
using namespace InterfaceTest;

namespace
{
	// Two helpers on top of the arena fixture. The windows live in globals such as
	// theSoundSettingsWindow, which are null while the window is closed, so the tests use those
	// pointers both to reach a window and to tell whether it closed.
	class SettingsWindowsTest : public ArenaTest::ArenaGameTest
	{
		protected:

			// Walks the sound manager's group list from its head, so the index depends on the
			// order of that list: the tests below expect effects at 0 and music at 1. If the list
			// is shorter than the index, the result is -1, which matches none of the expected
			// volumes and makes the check fail instead of reading through a null pointer.
			static float GroupVolume(int index)
			{
				const SoundGroup *group = TheSoundMgr->GetSoundGroupList().First();
				for (int i = 0; (group) && (i < index); i++) group = group->Next();
				return ((group) ? group->GetVolume() : -1.0F);
			}

			// Opens a settings window from the main menu's item, as a player would.
			static void OpenFromMenu(int item)
			{
				// The items are numbered as in the table of the unwritable folder test: 0 player,
				// 1 controls, 2 graphics, 3 sound. If the menu is already open, Open brings that
				// same menu forward, so the helper works from either state.
				MainMenuWindow::Open();
				ClickAt(theMainMenuWindow->GetSettingsItem(item), 5.0F, 5.0F);
			}
	};
}

TEST_F(SettingsWindowsTest, SoundVolumesFollowTheSlidersAndCancelPutsBackTheOpeningValues)
{
	// Set before the window opens, because the slider takes its value at that moment. 30 differs
	// from the 100 that effects starts with, so a Cancel that put one fixed value into both would
	// be noticed.
	TheEngine->GetVariable("volumeMusic")->SetIntegerValue(30);
	OpenFromMenu(3);
	ASSERT_NE(theSoundSettingsWindow, nullptr);
	// Choosing a settings item closes the menu, which is why the menu's return after Escape below
	// says something.
	EXPECT_EQ(theMainMenuWindow, nullptr);
	SliderElement *effects = theSoundSettingsWindow->GetEffectsSlider();
	EXPECT_EQ(effects->GetValue(), 100);
	EXPECT_EQ(theSoundSettingsWindow->GetMusicSlider()->GetValue(), 30);

	// The middle of the slider is heard at once, and shown beside it.
	ClickAt(effects, 104.0F, 5.0F);
	// The slider is 208 units wide and runs up to 100, so a click at x = 104 gives 104 / 208 * 100
	// = 50.
	EXPECT_EQ(effects->GetValue(), 50);
	EXPECT_STREQ(theSoundSettingsWindow->GetEffectsText()->GetText(), "50");
	EXPECT_EQ(VariableValue("volumeEffects"), "50");
	// The variable counts in percent and the sound group in fractions of one: 50 becomes 0.5.
	EXPECT_FLOAT_EQ(GroupVolume(0), 0.5F);
	ClickAt(theSoundSettingsWindow->GetMusicSlider(), 208.0F, 5.0F);
	// x = 208 is the right end of the track, so music goes from 30 to 100 and its group to 1.0.
	// Both volumes now differ from their opening values before Cancel is tried.
	EXPECT_FLOAT_EQ(GroupVolume(1), 1.0F);

	// Cancel (Escape) restores both exactly, saves nothing, and the menu comes back.
	ClickAt(theSoundSettingsWindow->GetReverbBox(), 2.0F, 2.0F);
	PressKey(kKeyCodeEscape);
	EXPECT_EQ(theSoundSettingsWindow, nullptr);
	EXPECT_NE(theMainMenuWindow, nullptr);
	EXPECT_EQ(VariableValue("volumeEffects"), "100");
	EXPECT_EQ(VariableValue("volumeMusic"), "30");
	// The groups have to be put back along with the variables, since dragging had already changed
	// what is heard. Music returns to its opening 30, which is 0.3 here.
	EXPECT_FLOAT_EQ(GroupVolume(0), 1.0F);
	EXPECT_FLOAT_EQ(GroupVolume(1), 0.3F);
	// The reverb box was clicked just before Escape, yet both the variable and the manager's flag
	// still say on.
	EXPECT_EQ(VariableValue("soundReverb"), "1");
	EXPECT_NE(TheSoundMgr->GetSoundFlags() & kSoundReverb, 0U);
	EXPECT_EQ(SavedVariables(), "");
}

TEST_F(SettingsWindowsTest, SoundOkKeepsTheVolumesAndReverbAndSavesThem)
{
	OpenFromMenu(3);
	ASSERT_NE(theSoundSettingsWindow, nullptr);
	// The left end of the track is 0, the lowest volume, and differs from the starting 100.
	ClickAt(theSoundSettingsWindow->GetMusicSlider(), 0.0F, 5.0F);
	ClickAt(theSoundSettingsWindow->GetReverbBox(), 2.0F, 2.0F);
	EXPECT_EQ(theSoundSettingsWindow->GetReverbBox()->GetValue(), 0);

	// Enter presses the window's default button, which is OK in both trees dumped at the end of
	// this file.
	PressKey(kKeyCodeEnter);
	EXPECT_EQ(theSoundSettingsWindow, nullptr);
	EXPECT_NE(theMainMenuWindow, nullptr);
	EXPECT_EQ(VariableValue("volumeMusic"), "0");
	EXPECT_EQ(TheSoundMgr->GetSoundFlags() & kSoundReverb, 0U);

	std::string saved = SavedVariables();
	// The closing quote and the line break are part of the search, so the whole value has to match
	// and not just its first digits. Effects was not touched in this test but is still expected in
	// the file with its 100.
	EXPECT_NE(saved.find("volumeMusic \"0\"\n"), std::string::npos) << saved;
	EXPECT_NE(saved.find("volumeEffects \"100\"\n"), std::string::npos) << saved;
	EXPECT_NE(saved.find("soundReverb \"0\"\n"), std::string::npos) << saved;
}

TEST_F(SettingsWindowsTest, OkWithAnUnwritableUserFolderReportsEachUnsavedFileOnceWithItsPath)
{
	// A file where the folder should be: nothing can be made inside it, not even by root.
	std::ofstream(userFolder) << "not a folder";
	// Both paths are put in quotes, as the reports print them, so a count only rises for a report
	// that names the full path of that file.
	const std::string variables = "\"" + TheEngine->GetUserFilePath("Engine/variables", ".cfg") + "\"";
	const std::string bindings = "\"" + TheEngine->GetUserFilePath("Engine/engine", ".cfg") + "\"";

	// The button is reached through a function because no window exists yet when the table is
	// built. Each lambda reads its global only when called, after the window has opened.
	struct Case { int item; PushButtonElement *(*okay)(); int bindingReports; };
	// Every OK tries to write the variables file. Only the controls window also writes the key
	// bindings, so it alone expects a report for the second path.
	const Case cases[] = {
		{0, [] { return (thePlayerSettingsWindow->GetOkayButton()); }, 0},
		{1, [] { return (theControlSettingsWindow->GetOkayButton()); }, 1},
		{2, [] { return (theGraphicsSettingsWindow->GetOkayButton()); }, 0},
		{3, [] { return (theSoundSettingsWindow->GetOkayButton()); }, 0}};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.item);
		OpenFromMenu(c.item);
		// Cleared after the window is open and just before OK, so the counts hold only what this
		// one press reports and nothing from the previous pass.
		GetReports().Clear();
		c.okay()->Trigger();
		EXPECT_NE(theMainMenuWindow, nullptr) << "the window closes as after any OK";
		// Exactly one report: none would hide the failure from the player, and two would mean that
		// the file was tried or reported twice.
		EXPECT_EQ(GetReports().CountContaining(variables.c_str()), 1);
		EXPECT_EQ(GetReports().CountContaining(bindings.c_str()), c.bindingReports);
	}
}

TEST_F(SettingsWindowsTest, OkNeedsANameOfMoreThanSpacesAndStoresItTrimmed)
{
	struct Case { const char *typed; bool enabled; const char *stored; };
	// Spaces alone count as no name, so OK is disabled and the stored name stays "Player". In the
	// third case only the outer spaces go: "  Ana Lee  " is stored as "Ana Lee", with the inner
	// one kept.
	const Case cases[] = {{"", false, "Player"}, {"    ", false, "Player"}, {"  Ana Lee  ", true, "Ana Lee"}, {"Bo", true, "Bo"}};

	for (const Case& c : cases)
	{
		// Reset on each pass, because a pass that ends in OK leaves its own name behind. Without
		// this the last pass would find "Ana Lee" in the box where "Player" is expected.
		TheEngine->GetVariable("playerName")->SetValue("Player");
		PlayerSettingsWindow::Open();
		ASSERT_NE(thePlayerSettingsWindow, nullptr);
		EXPECT_STREQ(thePlayerSettingsWindow->GetNameBox()->GetText(), "Player");
		thePlayerSettingsWindow->GetNameBox()->SetText(c.typed);
		// One pass of the interface task lets the window look at the new text before the state of
		// OK is read.
		TheInterfaceMgr->InterfaceTask();
		EXPECT_EQ(thePlayerSettingsWindow->GetOkayButton()->Enabled(), c.enabled) << '"' << c.typed << '"';

		// Enter on a disabled OK does nothing; Escape then closes without writing.
		PressKey(kKeyCodeEnter);
		// The window must be gone exactly when OK was enabled, so one comparison covers both kinds
		// of case.
		EXPECT_EQ(thePlayerSettingsWindow == nullptr, c.enabled) << '"' << c.typed << '"';
		if (thePlayerSettingsWindow) PressKey(kKeyCodeEscape);
		EXPECT_EQ(thePlayerSettingsWindow, nullptr);
		EXPECT_EQ(VariableValue("playerName"), c.stored) << '"' << c.typed << '"';
	}
}

TEST_F(SettingsWindowsTest, OkWritesEachSwitchBackToItsOwnVariable)
{
	// Every other switch on, then the other way: any two written into each other's variable differ.
	const char *const names[] = {"chatOpen", "weaponSwitch", "weaponBetterSwitch", "weaponAmmoSwitch"};
	for (int32 first : {0, 1})
	{
		SCOPED_TRACE(first);
		// With first at 0 the four variables hold 0, 1, 0, 1, and with first at 1 they hold 1, 0,
		// 1, 0. Each switch is therefore tried both off and on.
		for (int32 k = 0; k < 4; k++) TheEngine->GetVariable(names[k])->SetIntegerValue((k + first) & 1);
		PlayerSettingsWindow::Open();
		ASSERT_NE(thePlayerSettingsWindow, nullptr);
		// chatOpen is entry 0 of the names, so its value is first itself. This shows that the box
		// was filled from the variable before OK writes it back.
		EXPECT_EQ(thePlayerSettingsWindow->GetChatOpenBox()->GetValue(), first & 1);
		ClickAt(thePlayerSettingsWindow->GetOkayButton(), 5.0F, 5.0F);
		ASSERT_EQ(thePlayerSettingsWindow, nullptr);

		for (int32 k = 0; k < 4; k++) EXPECT_EQ(VariableValue(names[k]), std::to_string((k + first) & 1)) << names[k];
	}
}

TEST_F(SettingsWindowsTest, OpeningAnOpenWindowBringsItForwardAndBuildsNoSecond)
{
	struct Case
	{
		const char *what;
		void (*open)();
		Window *(*current)();
	};

	// The lambdas spell out Window * as their return type because each global points to its own
	// window class. Left to deduction, they would return that class's pointer and would not
	// convert to the function pointer type of the field.
	const Case cases[] =
	{
		{"menu", &MainMenuWindow::Open, []() -> Window * { return (theMainMenuWindow); }},
		{"player", &PlayerSettingsWindow::Open, []() -> Window * { return (thePlayerSettingsWindow); }},
		{"controls", &ControlSettingsWindow::Open, []() -> Window * { return (theControlSettingsWindow); }},
		{"graphics", &GraphicsSettingsWindow::Open, []() -> Window * { return (theGraphicsSettingsWindow); }},
		{"sound", &SoundSettingsWindow::Open, []() -> Window * { return (theSoundSettingsWindow); }},
		{"new game", &NewGameWindow::Open, []() -> Window * { return (theNewGameWindow); }},
		{"host game", &HostGameWindow::Open, []() -> Window * { return (theHostGameWindow); }}
	};

	constexpr int count = sizeof(cases) / sizeof(cases[0]);
	for (int k = 0; k < count; k++)
	{
		const Case& c = cases[k];
		// The next entry serves as the window on top. The index wraps, so the last case, k = 6,
		// uses (6 + 1) % 7 = 0, the menu.
		const Case& other = cases[(k + 1) % count];
		SCOPED_TRACE(c.what);
		// Starts each pass without a menu, so that the menu can be built anew when it is the case
		// or the other window. If it is already gone, deleting a null pointer does nothing.
		delete theMainMenuWindow;
		c.open();
		Window *window = c.current();
		ASSERT_NE(window, nullptr);

		// With another window on top, opening it again brings the same window back to the top.
		other.open();
		// If the other window had not come to the top, the check after the second opening would
		// pass without anything having been brought forward.
		ASSERT_NE(TheInterfaceMgr->GetActiveWindow(), window);
		// Counted while both windows are open, so a second copy made by the next call would raise
		// the number.
		int32 elements = TheInterfaceMgr->GetElementList().GetElementCount();
		c.open();
		EXPECT_EQ(c.current(), window);
		EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), window);
		EXPECT_EQ(TheInterfaceMgr->GetElementList().GetElementCount(), elements);
		// Both go before the next pass, which opens this other window as its own case and needs it
		// to be newly built.
		delete other.current();
		delete window;
	}
}

TEST_F(SettingsWindowsTest, ThePickedColourIsWrittenAsSixHexDigitsOnlyOnOk)
{
	// Cancel has to come first. It leaves crossColor at FFFFFF, which the second pass expects to
	// find in the box; after an OK the box would open with 00FFFF. Ending on OK also leaves the
	// colour that is read back below the loop.
	for (bool confirm : {false, true})
	{
		PlayerSettingsWindow::Open();
		ASSERT_NE(thePlayerSettingsWindow, nullptr);
		ColorBoxElement *box = thePlayerSettingsWindow->GetColorBox();
		EXPECT_STREQ(box->GetDisplayText(), "FFFFFF");

		// The picker opens inside the window with the box's colour; red dragged to 0 and confirmed reaches the box.
		ClickAt(box, 5.0F, 5.0F);
		// The cast is unchecked and relies on the click having opened the colour picker and no
		// other subwindow. A null pointer stays null through the cast, so the assertion still
		// catches a picker that did not open.
		ColorPicker *picker = static_cast<ColorPicker *>(thePlayerSettingsWindow->GetActiveSubwindow());
		ASSERT_NE(picker, nullptr);
		EXPECT_EQ(picker->GetColor(), ColorRGBA(1.0F, 1.0F, 1.0F));
		// Channel 0 is red. Its slider at the left end turns FFFFFF into 00FFFF and leaves green
		// and blue alone.
		ClickAt(picker->GetChannelSlider(0), 0.0F, 5.0F);
		PressKey(kKeyCodeEnter);
		EXPECT_EQ(thePlayerSettingsWindow->GetActiveSubwindow(), nullptr);
		EXPECT_NE(thePlayerSettingsWindow, nullptr) << "Enter went to the picker only";
		EXPECT_STREQ(box->GetDisplayText(), "00FFFF");
		EXPECT_EQ(VariableValue("crossColor"), "FFFFFF") << "nothing is written before OK";

		// With the picker closed, the same keys now reach the settings window itself.
		PressKey((confirm) ? kKeyCodeEnter : kKeyCodeEscape);
		EXPECT_EQ(thePlayerSettingsWindow, nullptr);
		EXPECT_EQ(VariableValue("crossColor"), (confirm) ? "00FFFF" : "FFFFFF");
	}

	// What the crosshair's observer reads.
	ColorRGB color;
	EXPECT_TRUE(color.SetHexString(VariableValue("crossColor").c_str()));
	EXPECT_EQ(color, ColorRGB(0.0F, 1.0F, 1.0F));
	EXPECT_NE(SavedVariables().find("crossColor \"00FFFF\"\n"), std::string::npos);
}

TEST_F(SettingsWindowsTest, TheCrosshairPickerClampsStoredAndClickedCellsToTheAtlas)
{
	// A stored shape outside the atlas is shown clamped, and OK stores the clamped cell.
	TheEngine->GetVariable("crossType")->SetIntegerValue(40);
	PlayerSettingsWindow::Open();
	ASSERT_NE(thePlayerSettingsWindow, nullptr);
	CrosshairPickerElement *picker = thePlayerSettingsWindow->GetCrosshairPicker();
	// The picture is 128 by 256 with cells of 32, which makes 4 columns and 8 rows, numbered 0 to
	// 31. The stored 40 lies past the end and becomes 31.
	EXPECT_EQ(picker->GetSelection(), 31);

	struct Case { float x, y; int32 cell; };
	// A cell is row * 4 + column. For (70, 100) the column is 70 / 32 = 2 and the row 100 / 32 =
	// 3, both rounded down, so 3 * 4 + 2 = 14. The pair 31.9 and 32 checks the border between two
	// cells, and the corners check the first and last row and column.
	const Case cases[] = {{0.0F, 0.0F, 0}, {31.9F, 31.9F, 0}, {32.0F, 0.0F, 1}, {127.0F, 0.0F, 3}, {0.0F, 255.0F, 28}, {127.0F, 255.0F, 31}, {70.0F, 100.0F, 14}};
	for (const Case& c : cases)
	{
		ClickAt(picker, c.x, c.y);
		EXPECT_EQ(picker->GetSelection(), c.cell) << c.x << ", " << c.y;
	}

	// Presses the engine may hand on beyond the edges still name a cell of the atlas.
	picker->HandleMouseEvent(kMouseEventButtonDown, kElementPartHit, Point3D(500.0F, 900.0F, 0.0F));
	EXPECT_EQ(picker->GetSelection(), 31);
	// Negative positions go to the first column and row, as those too far right and down go to the
	// last.
	picker->HandleMouseEvent(kMouseEventButtonDown, kElementPartHit, Point3D(-40.0F, -1.0F, 0.0F));
	EXPECT_EQ(picker->GetSelection(), 0);

	// The lit cell follows the selection.
	picker->SetSelection(6);
	// Cell 6 is column 2 of row 1, so its top left corner is at 2 * 32 = 64 and 1 * 32 = 32.
	// Vertex 4 of the highlight is that corner and vertex 6 the opposite one, 32 further both
	// ways.
	EXPECT_EQ(picker->GetHighlightPosition(4), Point3D(64.0F, 32.0F, 0.0F));
	EXPECT_EQ(picker->GetHighlightPosition(6), Point3D(96.0F, 64.0F, 0.0F));

	picker->SetSelection(31);
	TheInterfaceMgr->InterfaceTask();
	PressKey(kKeyCodeEnter);
	EXPECT_EQ(VariableValue("crossType"), "31");
}

TEST_F(SettingsWindowsTest, OnlyAPressOrAReleaseOverTheAtlasPicksACrosshairCell)
{
	PlayerSettingsWindow::Open();
	ASSERT_NE(thePlayerSettingsWindow, nullptr);
	CrosshairPickerElement *picker = thePlayerSettingsWindow->GetCrosshairPicker();

	// Cell 5 clicked, then the pointer leaves the atlas for OK: the cell clicked is what OK stores.
	ClickAt(picker, 40.0F, 40.0F);
	// Column 40 / 32 = 1 and row 1 give 1 * 4 + 1 = 5.
	EXPECT_EQ(picker->GetSelection(), 5);
	ClickAt(thePlayerSettingsWindow->GetOkayButton(), 5.0F, 5.0F);
	ASSERT_EQ(thePlayerSettingsWindow, nullptr);
	EXPECT_EQ(VariableValue("crossType"), "5");

	// Moves over the atlas pick nothing; a press picks, and a release ends on the cell under it only over the atlas.
	PlayerSettingsWindow::Open();
	ASSERT_NE(thePlayerSettingsWindow, nullptr);
	// The first picker went away with its window, so the pointer has to be fetched again.
	picker = thePlayerSettingsWindow->GetCrosshairPicker();
	struct Case { MouseEventType eventType; PartCode part; float x, y; int32 cell; };
	// The selection carries over from row to row, so the order matters: moves leave the 5 stored
	// above, the press picks 14, and the release at x = 300 keeps it. That release is marked as a
	// hit although it lies beyond the width of 128, so the position decides and not the part code.
	// The release at (100, 40) is column 3 of row 1, cell 7, and a double click picks as a press
	// does.
	const Case cases[] = {
		{kMouseEventMoved, kElementPartHit, 100.0F, 200.0F, 5}, {kMouseEventMoved, kElementPartNone, 500.0F, 900.0F, 5},
		{kMouseEventButtonDown, kElementPartHit, 70.0F, 100.0F, 14}, {kMouseEventButtonUp, kElementPartHit, 300.0F, 10.0F, 14},
		{kMouseEventButtonUp, kElementPartHit, 100.0F, 40.0F, 7}, {kMouseEventDoubleClick, kElementPartHit, 0.0F, 0.0F, 0}};
	for (const Case& c : cases)
	{
		picker->HandleMouseEvent(c.eventType, c.part, Point3D(c.x, c.y, 0.0F));
		EXPECT_EQ(picker->GetSelection(), c.cell) << c.eventType << " at " << c.x << ", " << c.y;
	}
}

TEST_F(SettingsWindowsTest, TheSettingsWindowTreesAreTheSameEveryTime)
{
	delete theMainMenuWindow;
	PlayerSettingsWindow::Open();
	ASSERT_NE(thePlayerSettingsWindow, nullptr);
	std::string tree;
	InterfaceMgr::DumpElement(thePlayerSettingsWindow, 0, &tree);
	// The whole text is compared, so a moved, added, renamed or reordered element fails the test
	// and the text has to be updated with the window. No variable is set here, so the values are
	// those the fixture starts with. The position is that of a window centred in 1280 by 720:
	// (1280 - 546) / 2 = 367 and (720 - 448) / 2 = 136.
	EXPECT_EQ(tree,
			"window PlayerSettingsWindow at 367,136 size 546x448 active \"Player Settings\"\n"
			"  button PushButtonElement at 508,420 default \"OK\"\n"
			"  button PushButtonElement at 438,420 \"Cancel\"\n"
			"  quad QuadElement at 8,12 size 272x19\n"
			"  text TextElement at 12,12 \"Player Name\"\n"
			"  edit EditableTextElement at 16,44 size 256x13 focus \"Player\"\n"
			"  quad QuadElement at 8,92 size 272x19\n"
			"  text TextElement at 12,92 \"Automatic Weapon Switching\"\n"
			"  checkbox CheckBoxElement at 34,124 \"Switch to a weapon when it is picked up\" value 1\n"
			"  checkbox CheckBoxElement at 34,142 \"Only when it is better than the current one\" value 1\n"
			"  checkbox CheckBoxElement at 34,160 \"Switch away from a weapon that runs out of ammunition\" value 1\n"
			"  quad QuadElement at 8,200 size 272x19\n"
			"  text TextElement at 12,200 \"Options\"\n"
			"  checkbox CheckBoxElement at 34,232 \"Keep the chat window open after sending\" value 1\n"
			"  quad QuadElement at 338,12 size 200x19\n"
			"  text TextElement at 342,12 \"Crosshair\"\n"
			"  text TextElement at 346,44 \"Colour\"\n"
			"  colorbox ColorBoxElement at 392,44 size 20x13 \"FFFFFF\"\n"
			"  text TextElement at 346,72 \"Size\"\n"
			"  slider SliderElement at 346,94 size 180x13 value 1\n"
			"  text TextElement at 346,118 \"Shape\"\n"
			"  border BorderElement at 346,134 size 128x256\n"
			"  image CrosshairPickerElement at 346,134 size 128x256 \"game/Crosshairs\" value 2\n");
	delete thePlayerSettingsWindow;

	SoundSettingsWindow::Open();
	ASSERT_NE(theSoundSettingsWindow, nullptr);
	// The string is used again, so the first tree is emptied out before the second comparison.
	tree.clear();
	InterfaceMgr::DumpElement(theSoundSettingsWindow, 0, &tree);
	EXPECT_EQ(tree,
			"window SoundSettingsWindow at 508,264 size 264x192 active \"Sound Settings\"\n"
			"  button PushButtonElement at 226,164 default \"OK\"\n"
			"  button PushButtonElement at 156,164 \"Cancel\"\n"
			"  text TextElement at 12,10 \"Effects volume\"\n"
			"  text TextElement at 228,28 \"100\"\n"
			"  slider SliderElement at 12,32 size 208x13 focus value 100\n"
			"  text TextElement at 12,58 \"Music volume\"\n"
			"  text TextElement at 228,76 \"100\"\n"
			"  slider SliderElement at 12,80 size 208x13 value 100\n"
			"  checkbox CheckBoxElement at 30,120 \"Reverb\" value 1\n");
}
