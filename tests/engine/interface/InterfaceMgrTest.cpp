// The interface manager: which window is active, where keys and clicks go, focus and Tab order, and windows that
// delete themselves inside their own trigger, task or key handler.

#include <string>
#include <vector>

#include "interface/C4EditableTextElement.h"
#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"
#include "interface/C4Widgets.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// Real windows are put into a running interface manager and driven with synthetic clicks and
	// keys, and the tests watch who becomes active, gets the focus or receives the event.
	// TestWindow records what reaches it and can delete itself in the middle of a callback, which
	// the manager has to survive. Click and PressKey send complete press and release pairs, since
	// some reactions come only with the release.
	class InterfaceMgrTest : public TestSupport::EngineTest
	{
	};

	// A window that records its triggers and can delete itself where a game window would.
	class TestWindow : public Window
	{
		public:

			enum class DeleteIn { kNothing, kTrigger, kTask, kKey };

			std::vector<Element *> triggers;
			DeleteIn deleteIn = DeleteIn::kNothing;
			// Deleted just before the window itself, so it must be null or a window that still
			// exists.
			Window *alsoDelete = nullptr;
			int tasks = 0;

			explicit TestWindow(float width = 200.0F, float height = 100.0F, uint32 flags = 0) : Window(width, height, "Test", flags) {}

			void HandleElementTrigger(Element *element) override
			{
				// The record is made before the deletion, because the vector is a member and is
				// gone after DeleteAll.
				triggers.push_back(element);
				if (deleteIn == DeleteIn::kTrigger) DeleteAll();
			}

			void InterfaceTask() override
			{
				tasks++;
				if (deleteIn == DeleteIn::kTask) DeleteAll();
			}

			bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers) override
			{
				// Only the press of Escape deletes the window. The branch then returns a constant
				// and touches no member, since the object no longer exists.
				if ((deleteIn == DeleteIn::kKey) && (eventType == kEventKeyDown) && (key == kKeyCodeEscape))
				{
					DeleteAll();
					return (true);
				}

				return (Window::HandleKeyboardEvent(eventType, key, modifiers));
			}

		private:

			void DeleteAll()
			{
				// The neighbour goes first because its pointer is a member, unreadable once this
				// object is deleted. The window must have been made with new, and every caller has
				// to return without using it again.
				delete alsoDelete;
				delete this;
			}
	};

	int escapeCount = 0;
	void CountEscape(void *) { escapeCount++; }

	// The pointer is moved to the spot first, and press and release fall on the same point, as a
	// trigger requires.
	void Click(float x, float y)
	{
		TheInterfaceMgr->MoveMouse(Point3D(x, y, 0.0F));
		TheInterfaceMgr->PressMouse(Point3D(x, y, 0.0F));
		TheInterfaceMgr->ReleaseMouse(Point3D(x, y, 0.0F));
	}

	void PressKey(uint32 key, uint32 modifiers = 0)
	{
		TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, key, modifiers);
		TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, key, modifiers);
	}
}

TEST_F(InterfaceMgrTest, VisibleWindowsBecomeActiveAndHiddenOnesDoNot)
{
	TestWindow *first = new TestWindow;
	TheInterfaceMgr->AddElement(first);
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), first);
	EXPECT_TRUE(first->Active());

	TestWindow *hidden = new TestWindow;
	hidden->Hide();
	TheInterfaceMgr->AddElement(hidden);
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), first) << "a hidden window is not activated";
	EXPECT_FALSE(hidden->Active());

	TestWindow *second = new TestWindow;
	TheInterfaceMgr->AddElement(second);
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), second);
	EXPECT_FALSE(first->Active());

	// The topmost visible window takes over from a deleted active one; the hidden one is passed over.
	TestWindow *third = new TestWindow;
	// The list now holds first, hidden, second and third, and adding third made it the active one.
	TheInterfaceMgr->AddElement(third);
	// Makes second active again so that its deletion, and not that of the newest window, forces a
	// new choice.
	TheInterfaceMgr->SetActiveWindow(second);
	delete second;
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), third) << "the one on top, not the one at the bottom";
	EXPECT_TRUE(third->Active());
	// With third gone, hidden lies above first, but the choice must pass over it and fall on
	// first.
	delete third;
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), first);
	delete first;
	// Only the hidden window is left in the list, and even as the last one it is not made active.
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), nullptr);
	EXPECT_EQ(TheInterfaceMgr->GetElementList().GetElementCount(), 1);
}

TEST_F(InterfaceMgrTest, CentredWindowsArePlacedOnTheDisplayAndTracingReportsThem)
{
	// Tracing is switched on before the window is added, since the opening is the first event
	// expected.
	TheInterfaceMgr->SetTraceEnabled(true);
	TestWindow *window = new TestWindow(464.0F, 438.0F, kWindowCenter);
	TheInterfaceMgr->AddElement(window);
	// Half of what the window leaves free on each axis: (1280 - 464) / 2 = 408 and (720 - 438) / 2
	// = 141.
	EXPECT_EQ(window->GetElementPosition(), Point3D(408.0F, 141.0F, 0.0F)) << "centred on 1280 x 720";
	delete window;

	const std::vector<std::string> expected = {"interface opened (anonymous namespace)::TestWindow", "interface activated (anonymous namespace)::TestWindow", "interface closed (anonymous namespace)::TestWindow"};
	std::vector<std::string> lines;
	for (const std::string& line : GetReports().GetLines())
	{
		// Other parts of the engine may report too, so only lines that begin with the ten
		// characters "interface " are kept.
		if (line.compare(0, 10, "interface ") == 0) lines.push_back(line);
	}

	EXPECT_EQ(lines, expected);
}

TEST_F(InterfaceMgrTest, KeysGoToTheCaptureThenTheActiveWindowThenTheBoundAction)
{
	escapeCount = 0;
	TheInputMgr->SetEscapeProc(&CountEscape);

	// No window: Escape reaches the engine's escape action when the key is released.
	TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, kKeyCodeEscape, 0);
	EXPECT_EQ(escapeCount, 0);
	TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, kKeyCodeEscape, 0);
	EXPECT_EQ(escapeCount, 1);

	// A window that uses Escape (and deletes itself) swallows the release too.
	TestWindow *window = new TestWindow;
	window->deleteIn = TestWindow::DeleteIn::kKey;
	TheInterfaceMgr->AddElement(window);
	// The window is already deleted when the release arrives. The release must still count as
	// used, or closing a window with Escape would also run the escape procedure.
	PressKey(kKeyCodeEscape);
	EXPECT_EQ(escapeCount, 1);
	EXPECT_TRUE(TheInterfaceMgr->GetElementList().Empty());

	// The capture procedure comes first of all.
	static int captured = 0;
	// The lambda has to convert to a plain function pointer and so may capture nothing; it can use
	// the counter only because that is static. It is called for the press alone, which is why two
	// events give a count of 1.
	TheInterfaceMgr->SetKeyboardCaptureProc([](EventType, uint32, uint32, void *) { captured++; return (true); });
	PressKey(kKeyCodeEscape);
	EXPECT_EQ(captured, 1) << "the release follows its press";
	EXPECT_EQ(escapeCount, 1);
	TheInterfaceMgr->SetKeyboardCaptureProc(nullptr);
	TheInputMgr->SetEscapeProc(nullptr);
}

TEST_F(InterfaceMgrTest, TabMovesTheFocusInTreeOrderAndKeysReachTheFocus)
{
	TestWindow *window = new TestWindow(300.0F, 200.0F);
	EditableTextElement *first = new EditableTextElement(100.0F, 13.0F, 10);
	ListBoxElement *list = new ListBoxElement(100.0F, 52.0F);
	QuadElement *quad = new QuadElement(10.0F, 10.0F);
	EditableTextElement *disabled = new EditableTextElement(100.0F, 13.0F, 10);
	EditableTextElement *last = new EditableTextElement(100.0F, 13.0F, 10);
	disabled->Disable();
	Element *group = new Element;
	// Tree order is first, the list inside its group, the quad, the disabled field and last. The
	// quad and the disabled field are passed over, and the group is entered to reach the list.
	window->AppendSubElement(first);
	window->AppendSubElement(group);
	group->AppendSubElement(list);
	window->AppendSubElement(quad);
	window->AppendSubElement(disabled);
	window->AppendSubElement(last);
	TheInterfaceMgr->AddElement(window);

	EXPECT_EQ(window->GetFocusElement(), first) << "activation gives the focus to the first that takes it";
	EXPECT_TRUE(first->GetElementState() & kElementFocus);

	// Forward from first: the list, last, then round to first again. With Shift the first step
	// wraps back to last and the next returns to the list, where the focus stays for the keys
	// below.
	const struct { uint32 modifiers; Element *focus; } steps[] = {{0, list}, {0, last}, {0, first}, {kModifierShift, last}, {kModifierShift, list}};
	for (const auto& step : steps)
	{
		PressKey(kKeyCodeTab, step.modifiers);
		EXPECT_EQ(window->GetFocusElement(), step.focus);
	}

	EXPECT_FALSE(first->GetElementState() & kElementFocus) << "the old focus loses its state";

	list->AddListItem(new ListBoxItem("a"));
	list->AddListItem(new ListBoxItem("b"));
	PressKey(kKeyCodeDownArrow);
	// With nothing selected yet, the first Down picks item 0 instead of stepping past it.
	EXPECT_EQ(list->GetSelection(), 0);
	PressKey(kKeyCodeDownArrow);
	PressKey(kKeyCodeDownArrow);
	EXPECT_EQ(list->GetSelection(), 1) << "held at the last item";

	// Stepping past the rows shown scrolls the list to keep the selection in view, either way.
	list->AddListItem(new ListBoxItem("c"));
	list->AddListItem(new ListBoxItem("d"));
	list->SetDisplayItemCount(2);
	PressKey(kKeyCodeDownArrow);
	PressKey(kKeyCodeDownArrow);
	EXPECT_EQ(list->GetSelection(), 3);
	// Two of the four rows are shown, so selecting item 3 makes item 2 the first in view. Three
	// steps up bring both the selection and the view back to 0.
	EXPECT_EQ(list->GetFirstVisibleItem(), 2);
	for (int32 k = 0; k < 3; k++) PressKey(kKeyCodeUpArrow);
	EXPECT_EQ(list->GetSelection(), 0);
	EXPECT_EQ(list->GetFirstVisibleItem(), 0);

	// The list still has the focus, so one Tab moves it to the last field, and the character typed
	// next lands there.
	PressKey(kKeyCodeTab);
	PressKey('x');
	EXPECT_STREQ(last->GetText(), "x");
	delete window;
}

TEST_F(InterfaceMgrTest, ClicksActivateFocusAndTriggerButDisabledElementsIgnoreThem)
{
	TestWindow *back = new TestWindow(200.0F, 100.0F);
	TheInterfaceMgr->AddElement(back);
	TestWindow *front = new TestWindow(200.0F, 100.0F);
	// Moved aside so that the clicks below, all left of x = 300, fall on the back window alone.
	front->SetElementPosition(Point3D(300.0F, 0.0F, 0.0F));
	TheInterfaceMgr->AddElement(front);

	PushButtonElement *button = new PushButtonElement("OK", Font::Get("font/Heading"));
	button->SetElementPosition(Point3D(100.0F, 50.0F, 0.0F));
	back->AppendSubElement(button);
	EditableTextElement *edit = new EditableTextElement(100.0F, 13.0F, 10);
	edit->SetElementPosition(Point3D(10.0F, 10.0F, 0.0F));
	back->AppendSubElement(edit);

	// The label "OK" is 14 wide, so the button reaches 15 pixels either side of its position.
	Click(114.0F, 55.0F);
	// The front window was active until now. One click both activates the back window and triggers
	// its button, so no second click is needed.
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), back);
	ASSERT_EQ(back->triggers.size(), 1U);
	EXPECT_EQ(back->triggers[0], button);

	// The button ends at 100 + 15 = 115, so 120 misses it while 114 above still hit.
	Click(120.0F, 55.0F);
	EXPECT_EQ(back->triggers.size(), 1U) << "outside the button";

	// A press inside and a release outside does not trigger.
	TheInterfaceMgr->PressMouse(Point3D(100.0F, 55.0F, 0.0F));
	TheInterfaceMgr->ReleaseMouse(Point3D(150.0F, 90.0F, 0.0F));
	EXPECT_EQ(back->triggers.size(), 1U);

	button->Disable();
	Click(100.0F, 55.0F);
	// Disabling must stop a trigger called directly as well as one that comes from a click.
	button->Trigger();
	EXPECT_EQ(back->triggers.size(), 1U) << "a disabled element ignores triggers";

	// The field starts at 10,10 and measures 100x13, so 20,15 is inside it.
	Click(20.0F, 15.0F);
	EXPECT_EQ(back->GetFocusElement(), edit);

	// A button takes no focus: a click on it leaves the text being typed where it was.
	button->Enable();
	Click(100.0F, 55.0F);
	EXPECT_EQ(back->triggers.size(), 2U);
	EXPECT_EQ(back->GetFocusElement(), edit);
	delete front;
	delete back;
}

TEST_F(InterfaceMgrTest, WindowsDeletedInsideTheirOwnTriggerOrTaskAreSafe)
{
	// Each window deletes itself and a neighbour; the manager must touch neither afterwards (ASan checks).
	const TestWindow::DeleteIn cases[] = {TestWindow::DeleteIn::kTrigger, TestWindow::DeleteIn::kTask};
	for (TestWindow::DeleteIn deleteIn : cases)
	{
		TestWindow *neighbour = new TestWindow;
		TheInterfaceMgr->AddElement(neighbour);
		TestWindow *window = new TestWindow;
		window->deleteIn = deleteIn;
		window->alsoDelete = neighbour;
		PushButtonElement *button = new PushButtonElement("Go", Font::Get("font/Heading"));
		button->SetElementPosition(Point3D(50.0F, 50.0F, 0.0F));
		window->AppendSubElement(button);
		TheInterfaceMgr->AddElement(window);
		TestWindow *later = new TestWindow;
		TheInterfaceMgr->AddElement(later);
		// The window added last would otherwise be the active one, lying over the same area. The
		// window under test has to be active and on top for the click to reach its button.
		TheInterfaceMgr->SetActiveWindow(window);

		if (deleteIn == TestWindow::DeleteIn::kTrigger) Click(50.0F, 55.0F);
		else RunFrames(1);

		// A fatal check: the comparisons below use the surviving window, which has to be the only
		// one left.
		ASSERT_EQ(TheInterfaceMgr->GetElementList().GetElementCount(), 1);
		EXPECT_EQ(TheInterfaceMgr->GetElementList().First(), later);
		EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), later);
		// The button that was pressed went with its window, so a pointer kept to it would refer to
		// deleted memory.
		EXPECT_EQ(TheInterfaceMgr->GetTrackElement(), nullptr);
		if (deleteIn == TestWindow::DeleteIn::kTask) { EXPECT_EQ(later->tasks, 1) << "the task pass goes on past the deleted windows"; }
		delete later;
	}
}

TEST_F(InterfaceMgrTest, TheTreeDumpShowsKindsPlacesStatesTextsAndValues)
{
	Window *window = new Window(100.0F, 60.0F, "Dump", kWindowTitleBar);
	TextElement *text = new TextElement("Line one\nline two", Font::Get("font/Gui"));
	text->SetElementPosition(Point3D(4.0F, 2.0F, 0.0F));
	window->AppendSubElement(text);
	CheckBoxElement *box = new CheckBoxElement("Tick", Font::Get("font/Gui"), 1);
	box->Disable();
	window->AppendSubElement(box);
	ListBoxElement *list = new ListBoxElement(50.0F, 26.0F);
	// The bracketed tag at the front is not part of the text shown, so the dump lists this item as
	// "Arena".
	list->AddListItem(new ListBoxItem("[INIT]Arena"));
	list->SetSelection(0);
	window->AppendSubElement(list);
	// A hidden window is dumped all the same, marked as hidden, with its whole contents.
	window->Hide();
	TheInterfaceMgr->AddElement(window);

	std::string dump;
	TheInterfaceMgr->DumpTree(&dump);
	// Children are indented two spaces further than their parent. The line break inside the text
	// is written as a backslash and an n, so that each element keeps to one line. The value is the
	// check state for the box and the selected index for the list.
	EXPECT_EQ(dump,
			"window Window at 0,0 size 100x60 hidden \"Dump\"\n"
			"  text TextElement at 4,2 \"Line one\\nline two\"\n"
			"  checkbox CheckBoxElement at 0,0 disabled \"Tick\" value 1\n"
			"  listbox ListBoxElement at 0,0 size 50x26 value 0\n"
			"    item \"Arena\"\n");
	delete window;
}
