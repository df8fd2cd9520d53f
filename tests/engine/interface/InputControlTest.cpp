// Controls and their bindings: names, the escape binding, the n-th control of an action, capture mode for keys,
// mouse buttons and the wheel, the mouse sensitivity and flags, and bindings written to and read from the
// configuration.

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/C4Engine.h"
#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// Actions here count their Begin and End calls, which shows whether an input event reached a
	// binding or was captured, swallowed or left to a window. The fixture adds three of them to
	// the input manager, and the tests then bind them to controls by name. Events enter through
	// the interface manager or straight through the input manager, and in capture mode they end in
	// RecordCapture instead of an action. Bindings files live in a folder of the test's own, set
	// as the engine's user folder.
	class CountAction : public Action
	{
		public:

			int begins = 0;
			int ends = 0;

			explicit CountAction(Type type, uint32 flags = 0) : Action(type, flags) {}
			void Begin() override { begins++; }
			void End() override { ends++; }
	};

	// The two vectors run in parallel: entry i of both comes from the same call of the capture
	// procedure.
	struct Captured
	{
		std::vector<std::string> names;
		std::vector<int32> values;
	};

	// The cookie is the Captured object given to SetControlCaptureProc, so that object must live
	// as long as the procedure can still be called. The value is 1 for a press or an upward wheel
	// turn and -1 for a downward one.
	void RecordCapture(InputControl *control, int32 value, void *cookie)
	{
		Captured *captured = static_cast<Captured *>(cookie);
		captured->names.push_back(control->GetControlName());
		captured->values.push_back(value);
	}

	// The actions are members, so each test gets fresh ones with counters at zero, and they are
	// destroyed only after TearDown has run.
	class InputControlTest : public TestSupport::EngineTest
	{
		protected:

			// The four characters of the type are also the action's name in a bindings file:
			// 'frwd' is written and read there as "frwd".
			CountAction forward{'frwd'};
			CountAction fire{'fire'};
			CountAction hidden{'hide', kActionHidden};
			std::filesystem::path userFolder;

			void SetUp() override
			{
				EngineTest::SetUp();
				TheInputMgr->AddAction(&forward);
				TheInputMgr->AddAction(&fire);
				TheInputMgr->AddAction(&hidden);
				// The process id keeps test programs that run side by side out of each other's
				// folders. The folder is cleared before use as well, in case an earlier run ended
				// without TearDown; removing one that does not exist is no error.
				userFolder = std::filesystem::temp_directory_path() / ("varnu-input-test-" + std::to_string(::getpid()));
				std::filesystem::remove_all(userFolder);
				TheEngine->SetUserFolder(userFolder.c_str());
			}

			void TearDown() override
			{
				std::filesystem::remove_all(userFolder);
				EngineTest::TearDown();
			}

			// FindControl gives null for a name it does not know, and the result is used
			// unchecked, so the name must match exactly: "W", not "w".
			static void Bind(const char *name, const Action *action) { TheInputMgr->FindControl(name)->SetControlAction(action); }

			// An unbound control has type 0 and gives an empty string. The buffer holds the four
			// characters of a type and the terminating zero, and is copied into the returned
			// string before it goes out of scope.
			static std::string BoundTo(const char *name)
			{
				char text[5];
				Type type = TheInputMgr->FindControl(name)->GetActionType();
				return ((type != 0) ? TypeToText(type, text) : "");
			}

			void WriteFile(const char *name, const std::string& text) const
			{
				// Nothing else in the fixture makes the subfolder, and an output stream does not
				// create folders, so the write would fail without this.
				std::filesystem::create_directories(userFolder / "Engine");
				// Binary mode keeps every byte as given, including an embedded zero. The stream is
				// a temporary, so the file is flushed and closed at the end of the statement,
				// before the engine opens it.
				std::ofstream(userFolder / "Engine" / (std::string(name) + ".cfg"), std::ios::binary) << text;
			}
	};
}

TEST_F(InputControlTest, ControlsAreNamedAndEscapeBelongsToTheHiddenLockedEscapeAction)
{
	struct Case { InputControl *control; const char *name; InputControlKind kind; int32 code; };
	// Lookups bring their input to one form. 'w' and 'W' find the same control with code 'W', and
	// a wheel value of -3 finds "Wheel Down" with code -1, since only its sign matters.
	const Case cases[] = {
		{TheInputMgr->GetKeyControl('W'), "W", InputControlKind::kKey, 'W'}, {TheInputMgr->GetKeyControl('w'), "W", InputControlKind::kKey, 'W'},
		{TheInputMgr->GetKeyControl(' '), "Space", InputControlKind::kKey, ' '}, {TheInputMgr->GetKeyControl('"'), "Quote", InputControlKind::kKey, '"'},
		{TheInputMgr->GetKeyControl(kKeyCodeUpArrow), "Up", InputControlKind::kKey, 30}, {TheInputMgr->GetKeyControl('7'), "7", InputControlKind::kKey, '7'},
		{TheInputMgr->GetMouseButtonControl(2), "Mouse 2", InputControlKind::kMouseButton, 2}, {TheInputMgr->GetWheelControl(-3), "Wheel Down", InputControlKind::kWheel, -1},
		{TheInputMgr->FindControl("Wheel Up"), "Wheel Up", InputControlKind::kWheel, 1}};

	for (const Case& c : cases)
	{
		// A fatal check, because the control is dereferenced right below.
		ASSERT_NE(c.control, nullptr) << c.name;
		EXPECT_STREQ(c.control->GetControlName(), c.name);
		EXPECT_EQ(c.control->GetControlKind(), c.kind) << c.name;
		EXPECT_EQ(c.control->GetControlCode(), c.code) << c.name;
	}

	// Lookups with no control behind them give null: key codes 200 and 5000, mouse buttons outside
	// 1 to 3, and a wheel value of 0, which has no direction. Finding by name respects case, so
	// "w" fails here although the key lookup for 'w' succeeds.
	for (InputControl *none : {TheInputMgr->GetKeyControl(200), TheInputMgr->GetKeyControl(5000), TheInputMgr->GetMouseButtonControl(0), TheInputMgr->GetMouseButtonControl(4), TheInputMgr->GetWheelControl(0), TheInputMgr->FindControl("w"), TheInputMgr->FindControl(nullptr)}) EXPECT_EQ(none, nullptr);

	const Action *escape = TheInputMgr->GetFirstAction();
	EXPECT_EQ(escape->GetActionType(), kActionEscape);
	EXPECT_EQ(escape->GetActionFlags(), kActionLocked | kActionHidden);
	EXPECT_EQ(TheInputMgr->GetKeyAction(kKeyCodeEscape), kActionEscape);
	EXPECT_EQ(TheInputMgr->GetActionControl(escape, 1), TheInputMgr->GetKeyControl(kKeyCodeEscape));
	// Controls are numbered from 1, so null for the second one proves that Escape is the only
	// control bound to this action.
	EXPECT_EQ(TheInputMgr->GetActionControl(escape, 2), nullptr);
}

TEST_F(InputControlTest, AnActionsControlsCountInControlOrderAndClearOnTheirOwn)
{
	// The bindings are made in a different order from the one expected below, so the numbering
	// cannot simply follow the time of binding.
	Bind("Mouse 1", &forward);
	Bind("W", &forward);
	Bind("Up", &forward);
	Bind("Space", &fire);

	// Keys come before mouse buttons; "Up" is a named key, so it precedes the characters.
	EXPECT_STREQ(TheInputMgr->GetActionControl(&forward, 1)->GetControlName(), "Up");
	EXPECT_STREQ(TheInputMgr->GetActionControl(&forward, 2)->GetControlName(), "W");
	EXPECT_STREQ(TheInputMgr->GetActionControl(&forward, 3)->GetControlName(), "Mouse 1");
	// A number past the last control, the number 0 and a null action all give null, so a caller
	// can count up from 1 until null comes back.
	EXPECT_EQ(TheInputMgr->GetActionControl(&forward, 4), nullptr);
	EXPECT_EQ(TheInputMgr->GetActionControl(&forward, 0), nullptr);
	EXPECT_EQ(TheInputMgr->GetActionControl(nullptr, 1), nullptr);
	EXPECT_EQ(TheInputMgr->GetKeyControl('w')->GetControlAction(), &forward);

	// A bound key begins and ends its action through the interface manager.
	TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, 'w');
	TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, 'w');
	EXPECT_EQ(forward.begins, 1);
	EXPECT_EQ(forward.ends, 1);

	// Only the bindings of the given action go; those of the other action and of the locked escape
	// action stay.
	TheInputMgr->ClearActionControls(&forward);
	EXPECT_EQ(TheInputMgr->GetActionControl(&forward, 1), nullptr);
	EXPECT_EQ(BoundTo("Space"), "fire");
	EXPECT_EQ(BoundTo("Escape"), "ESCP");

	// Clearing everything takes the locked escape binding too. The lock guards against lines in a
	// bindings file, not against this call.
	TheInputMgr->ClearAllControlActions();
	EXPECT_EQ(BoundTo("Space"), "");
	EXPECT_EQ(BoundTo("Escape"), "");
}

TEST_F(InputControlTest, InCaptureModeTheNextKeyButtonOrWheelGoesToTheProcedureAndBeginsNothing)
{
	Captured captured;
	// One key, one button and one wheel direction are bound beforehand, so an event that slipped
	// past the capture would show in the counters.
	Bind("K", &forward);
	Bind("Mouse 1", &fire);
	Bind("Wheel Up", &fire);
	TheInputMgr->SetControlCaptureProc(&RecordCapture, &captured);
	TheInputMgr->SetInputMode(kInputModeCapture);

	// Each press is captured; its release is swallowed; nothing reaches the actions or the escape procedure.
	EXPECT_TRUE(TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, 'k'));
	EXPECT_TRUE(TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, 'k'));
	EXPECT_TRUE(TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, kKeyCodeEscape));
	EXPECT_TRUE(TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, kKeyCodeEscape));
	// Code 200 has no control, so the key is swallowed (the call returns true) but the procedure
	// is not called: the lists below hold nothing for it.
	EXPECT_TRUE(TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, 200));
	TheInterfaceMgr->PressMouse(Point3D(5.0F, 5.0F, 0.0F));
	TheInterfaceMgr->ReleaseMouse(Point3D(5.0F, 5.0F, 0.0F));
	// Button 3 goes straight to the input manager, while button 1 above came through the interface
	// manager; both routes must end in the capture procedure.
	EXPECT_TRUE(TheInputMgr->HandleMouseButton(3, true));
	EXPECT_TRUE(TheInputMgr->HandleMouseButton(3, false));
	EXPECT_TRUE(TheInputMgr->HandleMouseWheel(120));
	EXPECT_TRUE(TheInputMgr->HandleMouseWheel(-1));

	EXPECT_EQ(captured.names, std::vector<std::string>({"K", "Escape", "Mouse 1", "Mouse 3", "Wheel Up", "Wheel Down"}));
	// A wheel movement of 120 is reported as 1: the procedure gets the direction, not the
	// distance.
	EXPECT_EQ(captured.values, std::vector<int32>({1, 1, 1, 1, 1, -1}));
	// Counters only go up, so a sum of 0 means that each of the four is 0.
	EXPECT_EQ(forward.begins + forward.ends + fire.begins + fire.ends, 0);

	// Back in the normal mode, buttons and the wheel drive their actions; the wheel begins and ends at once.
	TheInputMgr->SetInputMode(kInputModeNormal);
	EXPECT_TRUE(TheInputMgr->HandleMouseButton(1, true));
	EXPECT_EQ(fire.begins, 1);
	EXPECT_TRUE(TheInputMgr->HandleMouseButton(1, false));
	EXPECT_EQ(fire.ends, 1);
	// A wheel has no release, so one call must both begin and end the action; otherwise it would
	// stay begun.
	EXPECT_TRUE(TheInputMgr->HandleMouseWheel(1));
	EXPECT_EQ(fire.begins, 2);
	EXPECT_EQ(fire.ends, 2);
	// An unbound button or wheel direction returns false, which tells the caller that nobody used
	// the event.
	EXPECT_FALSE(TheInputMgr->HandleMouseButton(2, true));
	EXPECT_FALSE(TheInputMgr->HandleMouseWheel(-1));
	// The procedure is still installed here, so the unchanged count shows that the mode alone
	// decides whether it is called.
	EXPECT_EQ(captured.names.size(), 6U);
}

TEST_F(InputControlTest, ABoundMouseButtonBeginsItsActionWhereNoWindowTakesThePressAndItsReleaseEndsIt)
{
	Bind("Mouse 1", &fire);
	Bind("Mouse 3", &forward);
	// At 100,100 with a size of 200x100 the window covers x 100 to 300 and y 100 to 200. The point
	// 150,150 is therefore on it and 20,20 is off it.
	Window *window = new Window(200.0F, 100.0F, "Test");
	window->SetElementPosition(Point3D(100.0F, 100.0F, 0.0F));
	TheInterfaceMgr->AddElement(window);

	// Button 1 on the window is the interface's; off it, and buttons 2 and 3 anywhere, go to their bindings. The
	// release ends the action wherever it falls.
	const Point3D off(20.0F, 20.0F, 0.0F);
	const Point3D on(150.0F, 150.0F, 0.0F);
	struct Case { int32 button; Point3D press, release; int fires, forwards; };
	// The last two numbers are the expected begin and end counts for fire and forward. In the
	// third case the press lands off the window and begins fire, and the release over the window
	// must still end it. In the fourth, button 3 begins forward although the press is on the
	// window. Button 2 has no binding, so nothing happens.
	const Case cases[] = {{1, off, off, 1, 0}, {1, on, on, 0, 0}, {1, off, on, 1, 0}, {3, on, off, 0, 1}, {2, off, off, 0, 0}};
	for (const Case& c : cases)
	{
		fire.begins = fire.ends = forward.begins = forward.ends = 0;
		TheInterfaceMgr->MoveMouse(c.press);
		TheInterfaceMgr->PressMouse(c.press, false, c.button);
		EXPECT_EQ(fire.begins + forward.begins, c.fires + c.forwards) << "button " << c.button;
		// No end may come before the release, so an action lasts exactly as long as its button is
		// held.
		EXPECT_EQ(fire.ends + forward.ends, 0) << "button " << c.button;
		TheInterfaceMgr->MoveMouse(c.release);
		TheInterfaceMgr->ReleaseMouse(c.release, c.button);
		EXPECT_EQ(fire.begins, c.fires) << "button " << c.button;
		EXPECT_EQ(fire.ends, c.fires) << "button " << c.button;
		EXPECT_EQ(forward.begins, c.forwards) << "button " << c.button;
		EXPECT_EQ(forward.ends, c.forwards) << "button " << c.button;
	}

	// A button rebound while held ends what its press began.
	fire.begins = fire.ends = forward.begins = forward.ends = 0;
	TheInterfaceMgr->PressMouse(off);
	// The release has to end the action that the press began, not look the binding up again. A
	// fresh lookup would leave fire begun for good and end forward, which never began.
	Bind("Mouse 1", &forward);
	TheInterfaceMgr->ReleaseMouse(off);
	EXPECT_EQ(fire.ends, 1);
	EXPECT_EQ(forward.begins + forward.ends, 0);

	// A captured press begins nothing, and its release, once the capture is over, ends nothing.
	fire.begins = fire.ends = 0;
	Captured captured;
	TheInputMgr->SetControlCaptureProc(&RecordCapture, &captured);
	TheInputMgr->SetInputMode(kInputModeCapture);
	TheInterfaceMgr->PressMouse(off, false, 3);
	// The mode changes while the button is down, so the release arrives in normal mode with Mouse
	// 3 still bound to forward. Only the memory of how the press was handled keeps it from ending
	// an action that never began.
	TheInputMgr->SetInputMode(kInputModeNormal);
	TheInterfaceMgr->ReleaseMouse(off, 3);
	EXPECT_EQ(captured.names, std::vector<std::string>({"Mouse 3"}));
	EXPECT_EQ(fire.begins + fire.ends + forward.begins + forward.ends, 0);
}

TEST_F(InputControlTest, SensitivityAndTheMouseFlagsSetTheMouseScale)
{
	// The default is the scale the game has always turned by, to the bit.
	EXPECT_EQ(TheInputMgr->GetMouseSensitivity(), InputMgr::kDefaultMouseSensitivity);
	EXPECT_EQ(TheInputMgr->GetMouseHorizontalScale(), -0.002F);
	EXPECT_EQ(TheInputMgr->GetMouseVerticalScale(), -0.002F);

	struct Case { const char *sensitivity; const char *invert; int32 stored; float horizontal; float vertical; };
	// Each unit of sensitivity is worth 0.0001, so 40 gives -0.004, and inverting flips the sign
	// of the vertical scale alone. Values are held to 1..100: 500 is stored as 100, while 0 and -7
	// become 1. Text that is no number also becomes 1 instead of keeping the value before. The
	// last row returns to the default scale.
	const Case cases[] = {{"40", "0", 40, -0.004F, -0.004F}, {"1", "1", 1, -0.0001F, 0.0001F}, {"0", "0", 1, -0.0001F, -0.0001F}, {"500", "1", 100, -0.01F, 0.01F}, {"-7", "0", 1, -0.0001F, -0.0001F}, {"many", "0", 1, -0.0001F, -0.0001F}, {"20", "0", 20, -0.002F, -0.002F}};
	for (const Case& c : cases)
	{
		TheEngine->GetVariable("sensitivity")->SetValue(c.sensitivity);
		TheEngine->GetVariable("invertMouse")->SetValue(c.invert);
		EXPECT_EQ(TheInputMgr->GetMouseSensitivity(), c.stored) << c.sensitivity;
		EXPECT_FLOAT_EQ(TheInputMgr->GetMouseHorizontalScale(), c.horizontal) << c.sensitivity;
		EXPECT_FLOAT_EQ(TheInputMgr->GetMouseVerticalScale(), c.vertical) << c.sensitivity;
	}

	// Smoothing averages each frame's motion with the frame before.
	TheEngine->GetVariable("smoothMouse")->SetValue("1");
	// Equality with this one flag also shows that the last "0" given to invertMouse left no
	// inversion behind.
	EXPECT_EQ(TheInputMgr->GetMouseFlags(), kMouseSmooth);
	const float moves[] = {10.0F, 0.0F, 4.0F, 4.0F};
	// The average uses the raw motion of the frame before, not its smoothed result: (10+0)/2 = 5,
	// (0+10)/2 = 5, (4+0)/2 = 2, (4+4)/2 = 4. Averaging with the smoothed value would give 2.5 in
	// the second frame.
	const float deltas[] = {5.0F, 5.0F, 2.0F, 4.0F};
	for (int i = 0; i < 4; i++)
	{
		TheInputMgr->MoveMouse(moves[i], -moves[i]);
		// InputTask turns the motion gathered since the last frame into this frame's deltas, so
		// the movement has to come before it.
		TheInputMgr->InputTask();
		EXPECT_FLOAT_EQ(TheInputMgr->GetMouseDeltaX(), deltas[i]) << i;
		EXPECT_FLOAT_EQ(TheInputMgr->GetMouseDeltaY(), -deltas[i]) << i;
	}
}

TEST_F(InputControlTest, BindingLinesFromAFileAreCheckedOneByOne)
{
	// A binding that no line below mentions. It must be gone after each read, because a read
	// replaces the unlocked bindings instead of adding to them.
	Bind("Q", &hidden);
	struct Case { const char *line; int skipped; const char *report; };
	const Case cases[] = {
		{"bind \"W\" \"frwd\"", 0, nullptr},
		{"  bind \"Mouse 1\" \"fire\"  \r", 0, nullptr},
		{"# a comment", 0, nullptr},
		{"bind \"Escape\" \"ESCP\"", 0, nullptr},
		{"bind \"Nope\" \"frwd\"", 1, "line 1: no such control, skipped"},
		{"bind \"E\" \"zzzz\"", 1, "line 1: no such action, skipped"},
		{"bind \"E\" \"frw\"", 1, "line 1: malformed, skipped"},
		{"bind E \"frwd\"", 1, "line 1: malformed, skipped"},
		{"bind \"E\" \"frwd\" extra", 1, "line 1: malformed, skipped"},
		{"bind \"ThisNameIsMuchTooLong\" \"frwd\"", 1, "line 1: malformed, skipped"},
		{"bind \"E\" \"fr\\d\"", 1, "line 1: malformed, skipped"},
		{"bind \"E\" \"frwd", 1, "line 1: malformed, skipped"},
		{"bind \"\x01\" \"frwd\"", 1, "line 1: malformed, skipped"},
		{"bind \"Escape\" \"frwd\"", 1, "line 1: locked bindings cannot change, skipped"},
		{"bind \"E\" \"ESCP\"", 1, "line 1: locked bindings cannot change, skipped"}};

	for (const Case& c : cases)
	{
		// Several cases expect the same text, so a report left over from an earlier one would
		// satisfy the check.
		GetReports().Clear();
		// The result is the number of lines skipped. The second argument only names the source in
		// the reports, where "Engine/engine" appears as "Engine/engine.cfg".
		EXPECT_EQ(TheInputMgr->ReadBindings(c.line, "Engine/engine"), c.skipped) << c.line;
		if (c.report)
		{
			EXPECT_TRUE(GetReports().Contains(c.report)) << c.line;
		}

		// Whatever a file holds, Escape stays the escape key, and unlocked bindings are the file's alone.
		EXPECT_EQ(BoundTo("Escape"), "ESCP") << c.line;
		EXPECT_EQ(BoundTo("Q"), "") << c.line;
	}

	// A control named twice keeps its first action; an action takes at most four controls.
	GetReports().Clear();
	EXPECT_EQ(TheInputMgr->ReadBindings("bind \"W\" \"frwd\"\nbind \"W\" \"fire\"\nbind \"1\" \"fire\"\nbind \"2\" \"fire\"\nbind \"3\" \"fire\"\nbind \"4\" \"fire\"\nbind \"5\" \"fire\"\n", "Engine/engine"), 2);
	EXPECT_TRUE(GetReports().Contains("Engine/engine.cfg line 2: the control is bound twice, skipped"));
	EXPECT_TRUE(GetReports().Contains("Engine/engine.cfg line 7: too many controls for the action, skipped"));
	EXPECT_EQ(BoundTo("W"), "frwd");
	EXPECT_EQ(BoundTo("4"), "fire");
	EXPECT_EQ(BoundTo("5"), "");
}

TEST_F(InputControlTest, TheConfigurationKeepsTheBindingsAndRefusesAFileTooLarge)
{
	Bind("W", &forward);
	Bind("Wheel Down", &fire);
	Bind("Backslash", &hidden);
	ASSERT_EQ(TheInputMgr->WriteBindingsFile("Engine/engine"), kEngineOkay);

	std::ifstream file(userFolder / "Engine" / "engine.cfg");
	// The extra parentheses around the first iterator keep this from being parsed as the
	// declaration of a function.
	std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// Lines come out in control order, not in the order of binding: Backslash was bound last but
	// stands before W. Locked and hidden actions are written like the others.
	EXPECT_EQ(text, "# engine configuration\nbind \"Escape\" \"ESCP\"\nbind \"Backslash\" \"hide\"\nbind \"W\" \"frwd\"\nbind \"Wheel Down\" \"fire\"\n");

	// Everything is cleared first, so that the bindings found afterwards can only have come from
	// the file.
	TheInputMgr->ClearAllControlActions();
	ASSERT_EQ(TheInputMgr->ReadBindingsFile("Engine/engine"), kEngineOkay);
	EXPECT_EQ(BoundTo("W"), "frwd");
	EXPECT_EQ(BoundTo("Wheel Down"), "fire");
	EXPECT_EQ(BoundTo("Backslash"), "hide");

	// Too large: refused whole, the bindings as they were; bytes after a zero are not read.
	WriteFile("big", std::string(Engine::kMaxConfigSize + 1, '#'));
	// The file is one byte over the limit and would read as a single comment, which would drop
	// every unlocked binding. W keeping its action shows that the size is checked before anything
	// is cleared.
	EXPECT_EQ(TheInputMgr->ReadBindingsFile("Engine/big"), kEngineFileTooLarge);
	EXPECT_EQ(BoundTo("W"), "frwd");
	// The zero is appended as a character because a string literal converted to a string would end
	// at it. Reading stops there without an error: S is bound, D is not, and W is lost since the
	// part that was read does not name it.
	WriteFile("zero", std::string("bind \"S\" \"frwd\"\n") + '\0' + "bind \"D\" \"frwd\"\n");
	EXPECT_EQ(TheInputMgr->ReadBindingsFile("Engine/zero"), kEngineOkay);
	EXPECT_EQ(BoundTo("S"), "frwd");
	EXPECT_EQ(BoundTo("D"), "");
	EXPECT_EQ(BoundTo("W"), "");
	EXPECT_EQ(TheInputMgr->ReadBindingsFile("Engine/missing"), kEngineFileError);
	// The name is refused as such, with a different result from a file that is merely missing: a
	// path may not climb out of the user folder.
	EXPECT_EQ(TheInputMgr->ReadBindingsFile("../escape"), kEngineBadName);
}
