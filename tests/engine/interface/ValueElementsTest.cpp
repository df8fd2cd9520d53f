// Sliders, progress bars and colour boxes: ranges, what a click or drag sets, when they trigger; the colour
// picker as a subwindow and its completion; colours as six hexadecimal digits.

#include <string>
#include <vector>

#include "interface/C4ColorPicker.h"
#include "interface/C4InterfaceMgr.h"
#include "interface/C4ValueElements.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	class ValueElementsTest : public TestSupport::EngineTest
	{
		protected:

			static void Click(float x, float y)
			{
				TheInterfaceMgr->MoveMouse(Point3D(x, y, 0.0F));
				TheInterfaceMgr->PressMouse(Point3D(x, y, 0.0F));
				TheInterfaceMgr->ReleaseMouse(Point3D(x, y, 0.0F));
			}
	};

	// A window at the display's origin that records its triggers and the colour its picker completed with.
	class HolderWindow : public Window
	{
		public:

			std::vector<Element *> triggers;
			std::vector<ColorRGBA> picked;

			HolderWindow() : Window(400.0F, 300.0F, "Holder") {}
			void HandleElementTrigger(Element *element) override { triggers.push_back(element); }

			static void Picked(Window *picker, void *cookie)
			{
				static_cast<HolderWindow *>(cookie)->picked.push_back(static_cast<ColorPicker *>(picker)->GetColor());
			}
	};
}

TEST_F(ValueElementsTest, ASliderTakesTheValueUnderThePointerWithinItsRangeAndTriggersOnlyOnAChange)
{
	HolderWindow *window = new HolderWindow;
	SliderElement *slider = new SliderElement(100.0F, 0, 40, 10);
	slider->SetElementPosition(Point3D(50.0F, 50.0F, 0.0F));
	window->AppendSubElement(slider);
	TheInterfaceMgr->AddElement(window);

	struct Case { float x; int32 value; };
	const Case cases[] = {{50.0F, 0}, {100.0F, 20}, {150.0F, 40}, {149.0F, 40}, {75.0F, 10}, {51.0F, 0}};
	for (const Case& c : cases)
	{
		std::size_t before = window->triggers.size();
		int32 previous = slider->GetValue();
		Click(c.x, 55.0F);
		EXPECT_EQ(slider->GetValue(), c.value) << "at x " << c.x;
		EXPECT_EQ(window->triggers.size() - before, (c.value != previous) ? 1U : 0U) << "at x " << c.x;
	}

	// Set values are kept in range; a range given upside down is empty.
	slider->SetValue(-5);
	EXPECT_EQ(slider->GetValue(), 0);
	slider->SetValue(99);
	EXPECT_EQ(slider->GetValue(), 40);
	SliderElement flat(100.0F, 5, 2, 9);
	EXPECT_EQ(flat.GetMaxValue(), 5);
	EXPECT_EQ(flat.GetValue(), 5);

	// The arrow keys step it while it has the focus.
	window->SetFocusElement(slider);
	slider->SetValue(20);
	EXPECT_TRUE(TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, kKeyCodeRightArrow));
	EXPECT_EQ(slider->GetValue(), 21);
	delete window;
}

TEST_F(ValueElementsTest, AProgressBarStaysWithinZeroAndAMaximumThatIsNeverNegative)
{
	ProgressBarElement bar(384.0F, 8.0F, -10);
	EXPECT_EQ(bar.GetMaxValue(), 0);
	bar.SetValue(5);
	EXPECT_EQ(bar.GetValue(), 0);

	bar.SetMaxValue(4500);
	bar.SetValue(5000);
	EXPECT_EQ(bar.GetValue(), 4500);
	bar.SetValue(-1);
	EXPECT_EQ(bar.GetValue(), 0);

	// A smaller maximum pulls the value down with it.
	bar.SetValue(3000);
	bar.SetMaxValue(1000);
	EXPECT_EQ(bar.GetValue(), 1000);
	bar.SetMaxValue(-3);
	EXPECT_EQ(bar.GetMaxValue(), 0);
	EXPECT_EQ(bar.GetValue(), 0);
}

TEST_F(ValueElementsTest, AScrollBarStepsByOneAtItsArrowsAndByAPageOnItsTrack)
{
	// A maximum below 0 is 0, and then nothing moves it.
	ScrollBarElement empty(100.0F, -4, 3);
	EXPECT_EQ(empty.GetMaxValue(), 0);
	EXPECT_EQ(empty.GetValue(), 0);
	EXPECT_EQ(empty.GetPageStep(), 1);

	HolderWindow *window = new HolderWindow;
	ScrollBarElement *bar = new ScrollBarElement(200.0F, 20);
	bar->SetElementPosition(Point3D(10.0F, 10.0F, 0.0F));
	bar->SetPageStep(5);
	window->AppendSubElement(bar);
	TheInterfaceMgr->AddElement(window);

	// The arrows are the 16 pixels at each end; the thumb starts just under the top arrow.
	struct Case { float y; int32 value; };
	const Case cases[] = {{200.0F, 1}, {205.0F, 2}, {190.0F, 7}, {190.0F, 12}, {190.0F, 17}, {190.0F, 20}, {205.0F, 20}, {30.0F, 15}, {12.0F, 14}};
	for (const Case& c : cases)
	{
		std::size_t before = window->triggers.size();
		int32 previous = bar->GetValue();
		Click(15.0F, c.y);
		EXPECT_EQ(bar->GetValue(), c.value) << "at y " << c.y;
		EXPECT_EQ(window->triggers.size() - before, (c.value != previous) ? 1U : 0U) << "at y " << c.y;
	}

	// Set values and a smaller maximum keep the value in range.
	bar->SetValue(-2);
	EXPECT_EQ(bar->GetValue(), 0);
	bar->SetValue(18);
	bar->SetMaxValue(6);
	EXPECT_EQ(bar->GetValue(), 6);
	bar->SetMaxValue(-1);
	EXPECT_EQ(bar->GetMaxValue(), 0);
	EXPECT_EQ(bar->GetValue(), 0);
	bar->SetPageStep(0);
	EXPECT_EQ(bar->GetPageStep(), 1);
	delete window;
}

TEST_F(ValueElementsTest, ColoursReadAndWriteSixHexDigits)
{
	struct Case { const char *text; bool read; const char *written; };
	const Case cases[] = {
		{"FFFFFF", true, "FFFFFF"}, {"ff8000", true, "FF8000"}, {"000000", true, "000000"}, {"12AbEf", true, "12ABEF"},
		{"FFF", false, "336699"}, {"FFFFFFFF", false, "336699"}, {"GG0000", false, "336699"}, {"", false, "336699"}};

	for (const Case& c : cases)
	{
		ColorRGBA color(0.2F, 0.4F, 0.6F, 0.5F);
		EXPECT_EQ(color.SetHexString(c.text), c.read) << c.text;
		char hex[7];
		color.GetHexString(hex);
		EXPECT_STREQ(hex, c.written) << c.text;
		EXPECT_EQ(color.alpha, (c.read) ? 1.0F : 0.5F) << c.text;
	}

	// Channels out of range are clamped, not wrapped.
	char hex[7];
	ColorRGBA(2.0F, -1.0F, 0.5F).GetHexString(hex);
	EXPECT_STREQ(hex, "FF0080");
}

TEST_F(ValueElementsTest, TheColourPickerReportsItsColourOnOkAndNothingOnCancel)
{
	HolderWindow *window = new HolderWindow;
	ColorBoxElement *box = new ColorBoxElement(20.0F, 13.0F, ColorRGBA(1.0F, 0.0F, 0.0F));
	box->SetElementPosition(Point3D(10.0F, 10.0F, 0.0F));
	window->AppendSubElement(box);
	TheInterfaceMgr->AddElement(window);
	EXPECT_STREQ(box->GetDisplayText(), "FF0000");

	// A click on the box triggers it.
	Click(15.0F, 15.0F);
	ASSERT_EQ(window->triggers.size(), 1U);
	EXPECT_EQ(window->triggers[0], box);

	for (bool confirm : {true, false})
	{
		ColorPicker *picker = new ColorPicker("Pick", box->GetColor());
		picker->SetCompletionProc(&HolderWindow::Picked, window);
		window->AddSubwindow(picker);
		EXPECT_EQ(window->GetActiveSubwindow(), picker);

		// The green slider dragged to its right end: the picker's colour follows.
		SliderElement *green = picker->GetChannelSlider(1);
		Point3D end = green->GetGlobalPosition();
		Click(end.x + green->GetElementWidth(), end.y + 5.0F);
		EXPECT_EQ(picker->GetColor(), ColorRGBA(1.0F, 1.0F, 0.0F));

		// Enter confirms and Escape cancels; either way the picker is gone and its holder stays.
		TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, (confirm) ? kKeyCodeEnter : kKeyCodeEscape);
		EXPECT_EQ(window->GetActiveSubwindow(), nullptr);
		EXPECT_EQ(window->picked.size(), 1U) << ((confirm) ? "OK" : "Cancel");
	}

	EXPECT_EQ(window->picked[0], ColorRGBA(1.0F, 1.0F, 0.0F));
	delete window;
}
