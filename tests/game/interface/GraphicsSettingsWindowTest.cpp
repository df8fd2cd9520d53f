// The graphics settings window: what it reads from the display and graphics managers, what Apply writes and
// changes (a new display mode, a restart for post-processing, nothing), a mode the display refuses, the keys and
// buttons, and the window's element tree.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interface/C4Display.h"
#include "interface/C4Graphics.h"
#include "interface/C4InterfaceMgr.h"
#include "support/ArenaGameTest.h"
#include "support/InterfaceTestSupport.h"

#include "game/interface/GraphicsSettingsWindow.h"
#include "game/interface/MainMenuWindow.h"
#include "game/interface/MenuTextElement.h"

using namespace C4;
using namespace InterfaceTest;

namespace
{
	// Works the graphics settings window through simulated clicks and keys, then checks the
	// display manager, the graphics manager, the variables and the saved file against each other.
	// Most tests open the window alone through OpenWindow, while the OK and Cancel test comes
	// through the main menu to see it return. Choices stay in the window until Apply, OK or a
	// double click on a mode puts them in force. Two counters tell what an Apply did:
	// displayEvents counts mode changes, and the graphics manager's render list count falls to 0
	// when that manager is replaced.
	constexpr int32 kMode1024 = 2;        // indices of the display's mode list
	// 1280 x 720. Two more modes of the same width follow it in the list, so a changed index could
	// pass a check of the width alone.
	constexpr int32 kMode1280 = 3;
	// 1920 x 1080, the entry used as a mode too large for the display.
	constexpr int32 kMode1920 = 9;

	class GraphicsSettingsWindowTest : public ArenaTest::ArenaGameTest
	{
		protected:

			DisplayChangeCounter displayEvents;

			void SetUp() override
			{
				ArenaGameTest::SetUp();
				// Installed after the base set-up, so whatever that does to the display is not
				// counted.
				displayEvents.Install();
			}

			// Rows are 13 units high and the click lands 5 units into one: index 3 gives y = 44,
			// within 39 to 52. This holds while the list is unscrolled, and its 156 units show all
			// 12 modes at once.
			static void ClickMode(int32 index, bool doubleClick = false)
			{
				ClickAt(theGraphicsSettingsWindow->GetModeList(), 10.0F, 13.0F * static_cast<float>(index) + 5.0F, doubleClick);
			}

			// Opens a menu and clicks one of its items.
			static void ChooseMenuItem(PopupMenuElement *menu, int32 index)
			{
				ClickAt(menu, 5.0F, 5.0F);
				// The items open below the closed menu, so the second click skips the menu's own
				// height, then one item height for each earlier item. Both points are relative to
				// the menu, and the first click must come before it to open the items.
				ClickAt(menu, 5.0F, menu->GetElementHeight() + menu->GetItemHeight() * static_cast<float>(index) + 5.0F);
			}

			// Replaces the manager object, so a pointer to the old one must not be kept across the
			// call. A failed ASSERT returns from this helper only, not from the test that called
			// it.
			static void RestartGraphics()
			{
				Manager<GraphicsMgr>::Delete();
				ASSERT_EQ(Manager<GraphicsMgr>::New(), kEngineOkay);
			}

			static GraphicsSettingsWindow *OpenWindow()
			{
				// The window is opened here without the menu behind it; deleting a null pointer
				// does nothing, so no check is needed.
				delete theMainMenuWindow;
				GraphicsSettingsWindow::Open();
				return (theGraphicsSettingsWindow);
			}
	};
}

TEST_F(GraphicsSettingsWindowTest, TheSamplesMenuOffersOnlyWhatTheDeviceSupportsAndShowsTheCurrentCount)
{
	struct Case { int32 maxSamples, samples; std::vector<std::string> items; int32 selection; };
	// The menu offers powers of two up to the device's limit, so a limit of 3 still ends at 2x and
	// 7 at 4x. The selection is an index, not a sample count: 4 samples are item 2.
	const Case cases[] =
	{
		{1, 1, {"Off"}, 0},
		{2, 2, {"Off", "2x"}, 1},
		{3, 2, {"Off", "2x"}, 1},
		{4, 4, {"Off", "2x", "4x"}, 2},
		{7, 4, {"Off", "2x", "4x"}, 2},
		{8, 8, {"Off", "2x", "4x", "8x"}, 3},
		{8, 1, {"Off", "2x", "4x", "8x"}, 0}
	};

	for (const Case& c : cases)
	{
		TheDisplayMgr->SetMaxSamples(c.maxSamples);
		// The order matters: the limit is set, the graphics manager is started anew under it, and
		// only then is a mode with that many samples requested. The window comes last because it
		// reads the resulting state.
		RestartGraphics();
		ASSERT_EQ(TheDisplayMgr->SetDisplayMode(DisplayMode{1280, 720}, c.samples, 0), kEngineOkay);

		ASSERT_NE(OpenWindow(), nullptr);
		PopupMenuElement *menu = theGraphicsSettingsWindow->GetSamplesMenu();
		std::vector<std::string> items;
		for (int32 i = 0; i < menu->GetMenuItemCount(); i++) items.emplace_back(menu->GetMenuItemText(i));
		EXPECT_EQ(items, c.items) << c.maxSamples;
		EXPECT_EQ(menu->GetSelection(), c.selection) << c.maxSamples << " " << c.samples;
		// Closed so that the next case builds its menu from the new limit; the menu pointer ends
		// with the window.
		delete theGraphicsSettingsWindow;
	}
}

TEST_F(GraphicsSettingsWindowTest, ApplyWritesTheOptionsAndRestartsGraphicsOnlyForPostProcessing)
{
	ASSERT_NE(OpenWindow(), nullptr);
	GraphicsSettingsWindow *window = theGraphicsSettingsWindow;
	List<Renderable> drawn;
	// Drawing an empty list marks this manager with a count of 1. A replacement starts at 0, so
	// the count shows whether Apply restarted it.
	TheGraphicsMgr->DrawRenderList(&drawn);

	// Texture and render options alone: written and in force, no mode change, no restart.
	ChooseMenuItem(window->GetTextureDetailMenu(), 2);
	ClickAt(window->GetRenderOptionBox(kRenderOptionTextureTrilinear), 2.0F, 2.0F);
	ClickAt(window->GetRenderOptionBox(kRenderOptionParallaxMapping), 2.0F, 2.0F);
	// The slider runs from 0 while the variable runs from 1, so 7 is written as 8.
	window->GetAnisotropySlider()->SetValue(7);
	// Apply returns whether the display mode changed, not whether anything was written, so false
	// is right here although several variables are new.
	EXPECT_FALSE(window->Apply());
	EXPECT_EQ(VariableValue("textureDetailLevel"), "2");
	EXPECT_EQ(VariableValue("textureTrilinear"), "0");
	EXPECT_EQ(VariableValue("textureAnisotropy"), "8");
	EXPECT_EQ(VariableValue("renderParallaxMapping"), "0");
	// An option nobody clicked is written too, with the value it already had.
	EXPECT_EQ(VariableValue("renderNormalizeBumps"), "1");
	EXPECT_EQ(TheGraphicsMgr->GetTextureDetailLevel(), 2);
	EXPECT_EQ(TheGraphicsMgr->GetRenderOptionFlags() & (kRenderOptionTextureTrilinear | kRenderOptionParallaxMapping), 0U);
	EXPECT_EQ(TheGraphicsMgr->GetRenderListCount(), 1) << "no restart";
	EXPECT_EQ(displayEvents.count, 0);

	// Glow, then motion blur: each restarts the graphics manager once and keeps the display mode.
	for (uint32 flag : {kRenderOptionGlowEffects, kRenderOptionMotionBlur})
	{
		// Glow starts on and motion blur off, so one click clears the first and sets the second.
		// The exclusive or expects the right result for both.
		uint32 before = TheGraphicsMgr->GetRenderOptionFlags();
		TheGraphicsMgr->DrawRenderList(&drawn);
		ClickAt(window->GetRenderOptionBox(flag), 2.0F, 2.0F);
		EXPECT_FALSE(window->Apply());
		EXPECT_EQ(TheGraphicsMgr->GetRenderListCount(), 0) << "restarted";
		EXPECT_EQ(TheGraphicsMgr->GetRenderOptionFlags(), before ^ flag);
		EXPECT_EQ(TheGraphicsMgr->GetTextureAnisotropy(), 8) << "the new manager read the variables";
		// The new manager is marked in turn; without this its count would be 0 whether or not the
		// second Apply restarted it.
		TheGraphicsMgr->DrawRenderList(&drawn);
		EXPECT_FALSE(window->Apply());
		EXPECT_EQ(TheGraphicsMgr->GetRenderListCount(), 1) << "a second Apply restarts nothing";
	}

	EXPECT_EQ(displayEvents.count, 0);
	EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), 1280);
}

TEST_F(GraphicsSettingsWindowTest, AnAcceptedModeIsSetRecordedAndSavedByTheApplyButton)
{
	ASSERT_NE(OpenWindow(), nullptr);
	GraphicsSettingsWindow *window = theGraphicsSettingsWindow;
	EXPECT_EQ(window->GetModeList()->GetSelection(), kMode1280);

	ClickMode(kMode1024);
	ClickAt(window->GetFullScreenBox(), 2.0F, 2.0F);
	// Item 2 is 4x, which is why 4 samples are expected after Apply.
	ChooseMenuItem(window->GetSamplesMenu(), 2);
	EXPECT_EQ(displayEvents.count, 0) << "nothing changes before Apply";

	ClickAt(window->GetApplyButton(), 0.0F, 5.0F);
	EXPECT_EQ(theGraphicsSettingsWindow, window) << "Apply leaves the window open";
	EXPECT_EQ(displayEvents.count, 1);
	EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), 1024);
	EXPECT_EQ(TheDisplayMgr->GetDisplayHeight(), 768);
	EXPECT_EQ(TheDisplayMgr->GetDisplaySamples(), 4);
	EXPECT_EQ(TheDisplayMgr->GetDisplayFlags(), kDisplayFullScreen);

	struct Expected { const char *name, *value; };
	const Expected expected[] = {{"displayWidth", "1024"}, {"displayHeight", "768"}, {"displaySamples", "4"}, {"displayFull", "1"}, {"displaySync", "0"}, {"textureAnisotropy", "1"}};
	// Read once, after the Apply button, so each value is checked both in memory and in the file.
	// The closing quote and newline in the search keep 1 from matching the start of a longer
	// number.
	std::string saved = SavedVariables();
	for (const Expected& e : expected)
	{
		EXPECT_EQ(VariableValue(e.name), e.value) << e.name;
		EXPECT_NE(saved.find(std::string(e.name) + " \"" + e.value + "\"\n"), std::string::npos) << e.name << "\n" << saved;
	}

	// The same mode again changes nothing; a double click on another applies it at once.
	EXPECT_FALSE(window->Apply());
	EXPECT_EQ(displayEvents.count, 1);
	// The double click needs no Apply button and makes exactly one further mode change.
	ClickMode(kMode1280, true);
	EXPECT_EQ(displayEvents.count, 2);
	EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), 1280);
	EXPECT_EQ(VariableValue("displayWidth"), "1280");
}

TEST_F(GraphicsSettingsWindowTest, ARefusedModeIsNeitherReportedNorRecordedAsSet)
{
	// The limit does not shorten the list: the 1920 entry can still be chosen, and the refusal
	// comes when it is applied.
	TheDisplayMgr->SetLargestMode(1600, 900);
	ASSERT_NE(OpenWindow(), nullptr);
	GraphicsSettingsWindow *window = theGraphicsSettingsWindow;

	ClickMode(kMode1920);
	// Sync is requested together with the refused mode, so it must be turned down with it: the
	// flags stay 0 and the variable stays "0".
	ClickAt(window->GetSyncBox(), 2.0F, 2.0F);
	EXPECT_FALSE(window->Apply());
	EXPECT_EQ(displayEvents.count, 0);
	EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), 1280);
	EXPECT_EQ(TheDisplayMgr->GetDisplayFlags(), 0U);

	// The list shows the mode the display really uses, and the variables keep it for the next start.
	EXPECT_EQ(window->GetModeList()->GetSelection(), kMode1280);
	EXPECT_EQ(VariableValue("displayWidth"), "1280");
	EXPECT_EQ(VariableValue("displayHeight"), "720");
	EXPECT_EQ(VariableValue("displaySync"), "0");

	// A mode within the limit is then taken as usual.
	ClickMode(kMode1024);
	EXPECT_TRUE(window->Apply());
	// The sync box was not clicked again, so its tick outlived the refusal and takes effect with
	// the first accepted mode.
	EXPECT_EQ(TheDisplayMgr->GetDisplayFlags(), kDisplaySync);
	EXPECT_EQ(VariableValue("displaySync"), "1");
}

TEST_F(GraphicsSettingsWindowTest, OkAppliesAndSavesCancelChangesNothingAndBothBringTheMenuBack)
{
	// Cancel goes first because it must leave 1280 and the saved file untouched. The OK round
	// changes both, and its results would spoil the Cancel checks if it came earlier.
	for (bool confirm : {false, true})
	{
		MainMenuWindow::Open();
		ClickAt(theMainMenuWindow->GetSettingsItem(2), 5.0F, 5.0F);
		ASSERT_NE(theGraphicsSettingsWindow, nullptr);
		EXPECT_EQ(theMainMenuWindow, nullptr);

		// The number beside the anisotropy slider reads its value + 1, from 1 to 16.
		SliderElement *slider = theGraphicsSettingsWindow->GetAnisotropySlider();
		struct Case { float x; const char *text; };
		// The 200 units of the slider cover 15 steps, so x = 40 gives value 3 and the text "4".
		// That case stands last because its value is what OK must write below.
		const Case cases[] = {{0.0F, "1"}, {200.0F, "16"}, {40.0F, "4"}};
		for (const Case& c : cases)
		{
			ClickAt(slider, c.x, 5.0F);
			EXPECT_STREQ(theGraphicsSettingsWindow->GetAnisotropyText()->GetText(), c.text) << c.x;
		}

		ClickMode(kMode1024);
		PressKey((confirm) ? kKeyCodeEnter : kKeyCodeEscape);
		EXPECT_EQ(theGraphicsSettingsWindow, nullptr);
		EXPECT_NE(theMainMenuWindow, nullptr);
		EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), (confirm) ? 1024 : 1280);
		EXPECT_EQ(VariableValue("textureAnisotropy"), (confirm) ? "4" : "1");
		// Compares presence with confirm, so the Cancel round also proves that the new width was
		// not saved.
		EXPECT_EQ(SavedVariables().find("displayWidth \"1024\"\n") != std::string::npos, confirm);
		// The menu that came back is removed so that the next round opens its own.
		delete theMainMenuWindow;
	}
}

TEST_F(GraphicsSettingsWindowTest, TheWindowTreeIsTheSameEveryTime)
{
	ASSERT_NE(OpenWindow(), nullptr);
	std::string tree;
	InterfaceMgr::DumpElement(theGraphicsSettingsWindow, 0, &tree);
	// The whole dump is compared, so a moved element, a new label, another order or a different
	// starting value all need a change here. The window is centred on 1280 x 720: (1280 - 560) / 2
	// = 360 and (720 - 428) / 2 = 146.
	EXPECT_EQ(tree,
			"window GraphicsSettingsWindow at 360,146 size 560x428 active \"Graphics Settings\"\n"
			"  button PushButtonElement at 522,400 default \"OK\"\n"
			"  button PushButtonElement at 452,400 \"Cancel\"\n"
			"  button PushButtonElement at 90,400 \"Apply\"\n"
			"  quad QuadElement at 8,12 size 268x19\n"
			"  text TextElement at 12,12 \"Display\"\n"
			"  text TextElement at 16,44 \"Resolution\"\n"
			"  border BorderElement at 16,63 size 138x156\n"
			"  listbox ListBoxElement at 16,63 size 138x156 focus value 3\n"
			"    item \"640 x 480\"\n"
			"    item \"800 x 600\"\n"
			"    item \"1024 x 768\"\n"
			"    item \"1280 x 720\"\n"
			"    item \"1280 x 800\"\n"
			"    item \"1280 x 1024\"\n"
			"    item \"1366 x 768\"\n"
			"    item \"1600 x 900\"\n"
			"    item \"1680 x 1050\"\n"
			"    item \"1920 x 1080\"\n"
			"    item \"1920 x 1200\"\n"
			"    item \"2560 x 1440\"\n"
			"  checkbox CheckBoxElement at 34,240 \"Full screen\" value 0\n"
			"  checkbox CheckBoxElement at 34,258 \"Vertical sync\" value 0\n"
			"  text TextElement at 16,286 \"Brightness\"\n"
			"  slider SliderElement at 16,308 size 160x13 value 0\n"
			"  text TextElement at 16,338 \"Multisampling\"\n"
			"  popup PopupMenuElement at 102,338 size 120x13 \"Off\" value 0\n"
			"    item \"Off\"\n"
			"    item \"2x\"\n"
			"    item \"4x\"\n"
			"    item \"8x\"\n"
			"  quad QuadElement at 288,12 size 264x19\n"
			"  text TextElement at 292,12 \"Rendering\"\n"
			"  text TextElement at 296,44 \"Texture detail\"\n"
			"  popup PopupMenuElement at 388,44 size 60x13 \"High\" value 0\n"
			"    item \"High\"\n"
			"    item \"Medium\"\n"
			"    item \"Low\"\n"
			"  checkbox CheckBoxElement at 314,72 \"Trilinear filtering\" value 1\n"
			"  text TextElement at 296,100 \"Anisotropic filtering\"\n"
			"  slider SliderElement at 296,122 size 200x13 value 0\n"
			"  text TextElement at 504,117 \"1\"\n"
			"  checkbox CheckBoxElement at 314,166 \"Normalize bump maps\" value 1\n"
			"  checkbox CheckBoxElement at 314,184 \"Parallax mapping\" value 1\n"
			"  checkbox CheckBoxElement at 314,202 \"Horizon mapping\" value 1\n"
			"  checkbox CheckBoxElement at 314,220 \"Microfacet shading\" value 1\n"
			"  quad QuadElement at 288,254 size 264x19\n"
			"  text TextElement at 292,254 \"Post-processing\"\n"
			"  checkbox CheckBoxElement at 314,286 \"Glow effects\" value 1\n"
			"  checkbox CheckBoxElement at 314,304 \"Motion blur\" value 0\n");
}
