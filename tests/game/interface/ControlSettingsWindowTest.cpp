// The control settings window: its rows and element tree, capturing a key, button or wheel into a box, the rules
// a box keeps (one box per control, locked controls refused, clearing), moving the focus and scrolling, what OK
// applies and saves, and that every way the window ends leaves the input manager as it was.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"
#include "support/ArenaGameTest.h"
#include "support/InterfaceTestSupport.h"

#include "game/interface/ControlSettingsWindow.h"
#include "game/interface/MainMenuWindow.h"
#include "game/interface/MenuTextElement.h"

using namespace C4;

namespace
{
	class CountAction : public Action
	{
		public:

			int begins = 0;

			explicit CountAction(Type type, uint32 flags = 0) : Action(type, flags) {}
			void Begin() override { begins++; }
	};

	class ControlSettingsWindowTest : public ArenaTest::ArenaGameTest
	{
		protected:

			static void PressKey(uint32 key) { InterfaceTest::PressKey(key); }
			static void ClickAt(const Element *element, float x, float y) { InterfaceTest::ClickAt(element, x, y); }

			static ControlBindingElement *Box(int32 row, int32 column)
			{
				const ControlRow *r = theControlSettingsWindow->GetRow(row);
				return ((column == 1) ? r->binding1 : r->binding2);
			}

			static std::string Shown(int32 row, int32 column) { return (Box(row, column)->GetText()); }

			static std::string BoundTo(const char *name)
			{
				char text[5];
				Type type = TheInputMgr->FindControl(name)->GetActionType();
				return ((type != 0) ? TypeToText(type, text) : "");
			}

			static void Bind(const char *name, Type type) { TheInputMgr->FindControl(name)->SetControlAction(TheInputMgr->FindAction(type)); }

			// Clicks a box and presses a key into it.
			static void Capture(int32 row, int32 column, uint32 key)
			{
				ClickAt(Box(row, column), 0.0F, 5.0F);
				EXPECT_TRUE(Box(row, column)->Capturing());
				PressKey(key);
			}

			static void ExpectNormalInput()
			{
				EXPECT_EQ(TheInputMgr->GetInputMode(), kInputModeNormal);
				EXPECT_TRUE(TheInterfaceMgr->CursorVisible());
			}

			std::string ReadUserFile(const char *name) const
			{
				std::ifstream file(TheEngine->GetUserFilePath(name, ".cfg"));
				std::stringstream text;
				text << file.rdbuf();
				return (text.str());
			}

			static void OpenFromMenu()
			{
				MainMenuWindow::Open();
				ClickAt(theMainMenuWindow->GetSettingsItem(1), 5.0F, 5.0F);
				ASSERT_NE(theControlSettingsWindow, nullptr);
				EXPECT_EQ(theMainMenuWindow, nullptr);
			}
	};
}

TEST_F(ControlSettingsWindowTest, TheWindowTreeIsTheSameEveryTime)
{
	Bind("W", 'frwd');
	Bind("Up", 'frwd');
	Bind("S", 'bkwd');
	Bind("Mouse 1", 'fire');
	Bind("Wheel Up", 'next');
	delete theMainMenuWindow;
	ControlSettingsWindow::Open();
	ASSERT_NE(theControlSettingsWindow, nullptr);

	std::string tree;
	InterfaceMgr::DumpElement(theControlSettingsWindow, 0, &tree);
	EXPECT_EQ(tree,
			"window ControlSettingsWindow at 350,172 size 580x375 active \"Control Settings\"\n"
			"  button PushButtonElement at 542,347 default \"OK\"\n"
			"  button PushButtonElement at 472,347 \"Cancel\"\n"
			"  border BorderElement at 12,12 size 380x351\n"
			"  element Element at 12,12\n"
			"    text TextElement at 128,8 \"Forward\"\n"
			"    text ControlBindingElement at 188,8 focus \"Up\"\n"
			"    text ControlBindingElement at 300,8 \"W\"\n"
			"    text TextElement at 128,31 \"Backward\"\n"
			"    text ControlBindingElement at 188,31 \"S\"\n"
			"    text ControlBindingElement at 300,31\n"
			"    text TextElement at 128,54 \"Strafe left\"\n"
			"    text ControlBindingElement at 188,54\n"
			"    text ControlBindingElement at 300,54\n"
			"    text TextElement at 128,77 \"Strafe right\"\n"
			"    text ControlBindingElement at 188,77\n"
			"    text ControlBindingElement at 300,77\n"
			"    text TextElement at 128,100 \"Jump\"\n"
			"    text ControlBindingElement at 188,100\n"
			"    text ControlBindingElement at 300,100\n"
			"    text TextElement at 128,123 \"Crouch\"\n"
			"    text ControlBindingElement at 188,123\n"
			"    text ControlBindingElement at 300,123\n"
			"    text TextElement at 128,146 \"Fire\"\n"
			"    text ControlBindingElement at 188,146 \"Mouse 1\"\n"
			"    text ControlBindingElement at 300,146\n"
			"    text TextElement at 128,169 \"Alternate fire\"\n"
			"    text ControlBindingElement at 188,169\n"
			"    text ControlBindingElement at 300,169\n"
			"    text TextElement at 128,192 \"Blaster\"\n"
			"    text ControlBindingElement at 188,192\n"
			"    text ControlBindingElement at 300,192\n"
			"    text TextElement at 128,215 \"Grenade launcher\"\n"
			"    text ControlBindingElement at 188,215\n"
			"    text ControlBindingElement at 300,215\n"
			"    text TextElement at 128,238 \"Rocket launcher\"\n"
			"    text ControlBindingElement at 188,238\n"
			"    text ControlBindingElement at 300,238\n"
			"    text TextElement at 128,261 \"Plasma gun\"\n"
			"    text ControlBindingElement at 188,261\n"
			"    text ControlBindingElement at 300,261\n"
			"    text TextElement at 128,284 \"Proton cannon\"\n"
			"    text ControlBindingElement at 188,284\n"
			"    text ControlBindingElement at 300,284\n"
			"    text TextElement at 128,307 \"Next weapon\"\n"
			"    text ControlBindingElement at 188,307 \"Wheel Up\"\n"
			"    text ControlBindingElement at 300,307\n"
			"    text TextElement at 128,330 \"Previous weapon\"\n"
			"    text ControlBindingElement at 188,330\n"
			"    text ControlBindingElement at 300,330\n"
			"    text TextElement at 128,353 hidden \"Flashlight\"\n"
			"    text ControlBindingElement at 188,353 hidden\n"
			"    text ControlBindingElement at 300,353 hidden\n"
			"    text TextElement at 128,376 hidden \"Change camera\"\n"
			"    text ControlBindingElement at 188,376 hidden\n"
			"    text ControlBindingElement at 300,376 hidden\n"
			"    text TextElement at 128,399 hidden \"Scoreboard\"\n"
			"    text ControlBindingElement at 188,399 hidden\n"
			"    text ControlBindingElement at 300,399 hidden\n"
			"    text TextElement at 128,422 hidden \"Quick load\"\n"
			"    text ControlBindingElement at 188,422 hidden\n"
			"    text ControlBindingElement at 300,422 hidden\n"
			"    text TextElement at 128,445 hidden \"Quick save\"\n"
			"    text ControlBindingElement at 188,445 hidden\n"
			"    text ControlBindingElement at 300,445 hidden\n"
			"    text TextElement at 128,468 hidden \"Chat\"\n"
			"    text ControlBindingElement at 188,468 hidden\n"
			"    text ControlBindingElement at 300,468 hidden\n"
			"  scrollbar ScrollBarElement at 377,12 size 16x351 value 0\n"
			"  text TextElement at 414,27 \"Mouse sensitivity\"\n"
			"  slider SliderElement at 414,49 size 118x13 value 19\n"
			"  text TextElement at 540,45 \"20\"\n"
			"  checkbox CheckBoxElement at 432,73 \"Invert mouse\" value 0\n"
			"  checkbox CheckBoxElement at 432,91 \"Smooth mouse\" value 0\n");

	// The focused box draws its outer frame too; the others only the face and the thin frame. The box goes to
	// the render list before the text.
	const ControlBindingElement *focused = Box(0, 1);
	EXPECT_EQ(focused->GetBox()->GetRenderType(), kRenderIndexedTriangles);
	EXPECT_EQ(focused->GetBox()->GetVertexCount(), 20);
	EXPECT_EQ(focused->GetBox()->GetPrimitiveCount(), 18);
	EXPECT_EQ(Box(0, 2)->GetBox()->GetPrimitiveCount(), 10);
	EXPECT_EQ(focused->GetTextAlignment(), kTextAlignCenter);
	TheInterfaceMgr->RenderInterface();
	EXPECT_EQ(focused->GetBox()->Next(), focused->GetRenderable());
	const Point3D *corner = static_cast<const Point3D *>(focused->GetBox()->GetVertexArray(Renderable::kArrayPosition));
	EXPECT_EQ(corner[8], Point3D(-51.0F, -3.0F, 0.0F));
	EXPECT_EQ(corner[18], Point3D(54.0F, 18.0F, 0.0F));
	EXPECT_EQ(focused->GetBoxColor(0), ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F));
	EXPECT_EQ(focused->GetBoxColor(4), ColorRGBA(0.25F, 0.25F, 0.25F, 1.0F));
	EXPECT_EQ(focused->GetBoxColor(12), TheInterfaceMgr->GetInterfaceColor(kInterfaceColorText));
}

TEST_F(ControlSettingsWindowTest, OkRebindsOnlyTheListedActionsSoEscapeAndHiddenActionsKeepTheirControls)
{
	CountAction hidden('hide', kActionHidden);
	TheInputMgr->AddAction(&hidden);
	Bind("H", 'hide');
	Bind("S", 'bkwd');
	Bind("Up", 'fire');

	OpenFromMenu();
	ControlSettingsWindow *window = theControlSettingsWindow;
	EXPECT_EQ(window->GetRowCount(), 21);
	EXPECT_EQ(Shown(1, 1), "S");
	EXPECT_EQ(Shown(6, 1), "Up");

	// The first row, Escape's neighbour in the action list, takes a key; "fire" a mouse button and the wheel.
	Capture(0, 1, 'w');
	EXPECT_EQ(Shown(0, 1), "W");
	ClickAt(Box(6, 2), 0.0F, 5.0F);
	TheInterfaceMgr->PressMouse(Point3D(1.0F, 1.0F, 0.0F));
	TheInterfaceMgr->ReleaseMouse(Point3D(1.0F, 1.0F, 0.0F));
	EXPECT_EQ(Shown(6, 2), "Mouse 1");
	ClickAt(Box(6, 1), 0.0F, 5.0F);
	EXPECT_TRUE(TheInputMgr->HandleMouseWheel(-1));
	EXPECT_EQ(Shown(6, 1), "Wheel Down");
	ExpectNormalInput();

	// Nothing reaches the input manager before OK.
	EXPECT_EQ(BoundTo("W"), "");
	ClickAt(window->GetInvertBox(), 2.0F, 2.0F);
	ClickAt(window->GetSensitivitySlider(), 59.0F, 5.0F);
	EXPECT_STREQ(window->GetSensitivityText()->GetText(), "51");

	ClickAt(window->GetOkayButton(), 0.0F, 8.0F);
	EXPECT_EQ(theControlSettingsWindow, nullptr);
	ASSERT_NE(theMainMenuWindow, nullptr) << "the menu comes back";

	struct Case { const char *control; const char *action; };
	const Case cases[] = {{"W", "frwd"}, {"S", "bkwd"}, {"Up", ""}, {"Mouse 1", "fire"}, {"Wheel Down", "fire"}, {"Escape", "ESCP"}, {"H", "hide"}};
	for (const Case& c : cases) EXPECT_EQ(BoundTo(c.control), c.action) << c.control;
	EXPECT_EQ(TheInputMgr->GetMouseSensitivity(), 51);
	EXPECT_EQ(TheInputMgr->GetMouseFlags(), kMouseInverted);

	std::string engine = ReadUserFile("Engine/engine");
	EXPECT_NE(engine.find("bind \"Escape\" \"ESCP\"\n"), std::string::npos) << engine;
	EXPECT_NE(engine.find("bind \"W\" \"frwd\"\n"), std::string::npos) << engine;
	std::string variables = ReadUserFile("Engine/variables");
	EXPECT_NE(variables.find("sensitivity \"51\"\n"), std::string::npos) << variables;
	EXPECT_NE(variables.find("invertMouse \"1\"\n"), std::string::npos) << variables;

	// Escape still opens the menu once nothing else takes it.
	PressKey(kKeyCodeEscape);
	EXPECT_EQ(theMainMenuWindow, nullptr);
	PressKey(kKeyCodeEscape);
	EXPECT_NE(theMainMenuWindow, nullptr);
	delete theMainMenuWindow;
	PressKey('h');
	EXPECT_EQ(hidden.begins, 1);
}

TEST_F(ControlSettingsWindowTest, ACapturedControlGoesToTheBoxThatBeganTheCapture)
{
	ControlSettingsWindow::Open();
	ControlSettingsWindow *window = theControlSettingsWindow;
	ClickAt(Box(0, 1), 0.0F, 5.0F);
	EXPECT_TRUE(window->Capturing());
	EXPECT_EQ(TheInputMgr->GetInputMode(), kInputModeCapture);
	EXPECT_FALSE(TheInterfaceMgr->CursorVisible());

	// The waiting box's outer frame blinks black and back.
	const ColorRGBA frame = TheInterfaceMgr->GetInterfaceColor(kInterfaceColorText);
	RunFrames(1);
	EXPECT_EQ(Box(0, 1)->GetBoxColor(19), ColorRGBA(0.0F, 0.0F, 0.0F, 1.0F));
	RunFrames(TheInterfaceMgr->GetBlinkInterval() / 16 + 1);
	EXPECT_EQ(Box(0, 1)->GetBoxColor(19), frame);

	// The focus moves elsewhere while the box waits; the key still lands in the box that asked for it.
	window->SetFocusElement(Box(3, 2));
	PressKey('k');
	EXPECT_EQ(Shown(0, 1), "K");
	EXPECT_EQ(Box(3, 2)->GetControl(), nullptr);
	EXPECT_FALSE(window->Capturing());
	EXPECT_FALSE(Box(0, 1)->Capturing());
	ExpectNormalInput();

	// With no box capturing, a control handed over reaches no box.
	ControlSettingsWindow::ControlCaptured(TheInputMgr->GetKeyControl('J'), 1, window);
	EXPECT_EQ(Shown(3, 2), "");
	EXPECT_EQ(Shown(0, 1), "K");
}

TEST_F(ControlSettingsWindowTest, EveryWayTheWindowEndsEndsItsCapture)
{
	for (int way = 0; way < 3; way++)
	{
		ControlSettingsWindow::Open();
		ASSERT_NE(theControlSettingsWindow, nullptr);
		ClickAt(Box(2, 2), 0.0F, 5.0F);
		ASSERT_TRUE(theControlSettingsWindow->Capturing());

		if (way == 0) delete theControlSettingsWindow;
		else if (way == 1) theControlSettingsWindow->Close();
		else application.reset();

		EXPECT_EQ(theControlSettingsWindow, nullptr) << way;
		ExpectNormalInput();
		EXPECT_EQ(TheInputMgr->GetControlCaptureProc(), nullptr) << way;
	}

	// A bound key begins its action again.
	CountAction probe('prob');
	TheInputMgr->AddAction(&probe);
	Bind("K", 'prob');
	PressKey('k');
	EXPECT_EQ(probe.begins, 1);
}

TEST_F(ControlSettingsWindowTest, ABoxTakesClicksOnlyWhereItIsDrawn)
{
	ControlSettingsWindow::Open();
	ControlSettingsWindow *window = theControlSettingsWindow;

	// Points from the first box's position: between the two boxes nothing is hit, and where the second box is
	// drawn the second box takes the click. Each row: x, y, the box hit (0 for none).
	struct Case { float x, y; int32 hit; };
	const Case cases[] = {{0.0F, 5.0F, 1}, {-51.0F, -3.0F, 1}, {51.0F, 15.0F, 1}, {52.0F, 5.0F, 0}, {60.0F, 5.0F, 0}, {0.0F, 15.5F, 0}, {-52.0F, 5.0F, 0}, {62.0F, 5.0F, 2}, {99.0F, 5.0F, 2}};
	for (const Case& c : cases)
	{
		window->SetFocusElement(window->GetSensitivitySlider());
		ClickAt(Box(4, 1), c.x, c.y);
		for (int32 column : {1, 2})
		{
			EXPECT_EQ(Box(4, column)->Capturing(), c.hit == column) << c.x << ", " << c.y;
			EXPECT_EQ(window->GetFocusElement() == Box(4, column), c.hit == column) << c.x << ", " << c.y;
		}

		// Escape belongs to a locked action: the capture ends and the box keeps what it had.
		if (c.hit != 0) PressKey(kKeyCodeEscape);
		EXPECT_EQ(Shown(4, 1), "");
		EXPECT_EQ(Shown(4, 2), "");
		ExpectNormalInput();
	}

	EXPECT_NE(theControlSettingsWindow, nullptr) << "the Escape went to the capture";
}

TEST_F(ControlSettingsWindowTest, AControlIsShownOnceAndBackspaceOrDeleteClearsABox)
{
	Bind("W", 'frwd');
	Bind("S", 'bkwd');
	ControlSettingsWindow::Open();
	ASSERT_NE(theControlSettingsWindow, nullptr);

	// Taking a key from another row's box, in either column, clears that box.
	Capture(5, 2, 'W');
	EXPECT_EQ(Shown(5, 2), "W");
	EXPECT_EQ(Shown(0, 1), "");
	Capture(0, 2, 'w');
	EXPECT_EQ(Shown(0, 2), "W");
	EXPECT_EQ(Shown(5, 2), "");

	// Enter on the focused box captures too; Backspace and Delete clear it without capturing.
	theControlSettingsWindow->SetFocusElement(Box(1, 1));
	PressKey(kKeyCodeBackspace);
	EXPECT_EQ(Shown(1, 1), "");
	theControlSettingsWindow->SetFocusElement(Box(0, 2));
	PressKey(kKeyCodeEnter);
	EXPECT_TRUE(Box(0, 2)->Capturing());
	PressKey('D');
	EXPECT_EQ(Shown(0, 2), "D");
	PressKey(kKeyCodeDelete);
	EXPECT_EQ(Shown(0, 2), "");
	ExpectNormalInput();

	// OK leaves the cleared actions without controls.
	ClickAt(theControlSettingsWindow->GetOkayButton(), 0.0F, 8.0F);
	EXPECT_EQ(TheInputMgr->GetActionControl(TheInputMgr->FindAction('frwd'), 1), nullptr);
	EXPECT_EQ(TheInputMgr->GetActionControl(TheInputMgr->FindAction('bkwd'), 1), nullptr);
	EXPECT_EQ(BoundTo("D"), "");
}

TEST_F(ControlSettingsWindowTest, TheFocusMovesBetweenBoxesAndTheListScrollsToKeepItInView)
{
	ControlSettingsWindow::Open();
	ControlSettingsWindow *window = theControlSettingsWindow;
	ScrollBarElement *scroll = window->GetScrollBar();
	EXPECT_EQ(scroll->GetMaxValue(), 6);
	EXPECT_EQ(window->GetFocusElement(), Box(0, 1));
	EXPECT_FALSE(window->GetRow(15)->nameText->Visible());

	// Each key from where the last left the focus: row, column, and the top row of the list after it.
	struct Case { uint32 key; int32 row, column, top; };
	const Case cases[] = {
		{kKeyCodeUpArrow, 0, 1, 0}, {kKeyCodeLeftArrow, 0, 1, 0}, {kKeyCodeRightArrow, 0, 2, 0}, {kKeyCodeRightArrow, 0, 2, 0}, {kKeyCodeTab, 1, 1, 0},
		{kKeyCodeTab, 1, 2, 0}, {kKeyCodeLeftArrow, 1, 1, 0}, {kKeyCodeDownArrow, 2, 1, 0}};
	for (const Case& c : cases)
	{
		PressKey(c.key);
		EXPECT_EQ(window->GetFocusElement(), Box(c.row, c.column)) << c.key << " to row " << c.row;
		EXPECT_EQ(scroll->GetValue(), c.top) << c.key << " to row " << c.row;
	}

	// Down from the last visible row centres the new one; down to the end stops at the last row.
	window->SetFocusElement(Box(14, 2));
	PressKey(kKeyCodeDownArrow);
	EXPECT_EQ(window->GetFocusElement(), Box(15, 2));
	EXPECT_EQ(scroll->GetValue(), 6);
	EXPECT_TRUE(window->GetRow(20)->binding2->Visible());
	EXPECT_FALSE(window->GetRow(5)->binding1->Visible());
	EXPECT_EQ(Box(15, 1)->GetGlobalPosition().y - window->GetGlobalPosition().y, 12.0F + 8.0F + 23.0F * 9.0F);
	for (int i = 0; i < 6; i++) PressKey(kKeyCodeDownArrow);
	EXPECT_EQ(window->GetFocusElement(), Box(20, 2));

	// Tab from the last row's second box wraps to the top.
	PressKey(kKeyCodeTab);
	EXPECT_EQ(window->GetFocusElement(), Box(0, 1));
	EXPECT_EQ(scroll->GetValue(), 0);
	EXPECT_TRUE(window->GetRow(0)->nameText->Visible());
	EXPECT_FALSE(window->GetRow(15)->nameText->Visible());

	// A page down on the scroll bar's track moves the rows and leaves the focus.
	ClickAt(scroll, 8.0F, 300.0F);
	EXPECT_EQ(scroll->GetValue(), 6);
	EXPECT_FALSE(window->GetRow(0)->nameText->Visible());

	// Focus off the boxes: the arrows do nothing, and Escape still cancels.
	window->SetFocusElement(window->GetSensitivitySlider());
	PressKey(kKeyCodeTab);
	EXPECT_EQ(window->GetFocusElement(), window->GetSensitivitySlider());
	PressKey(kKeyCodeEscape);
	EXPECT_EQ(theControlSettingsWindow, nullptr);
}
