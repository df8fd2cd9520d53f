// The pop-up menu: opening, choosing by click or by drag, closing by a press elsewhere, keys, and what the tree
// dump shows of it.

#include <string>
#include <vector>

#include "interface/C4InterfaceMgr.h"
#include "interface/C4Widgets.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	class PopupMenuTest : public TestSupport::EngineTest
	{
		protected:

			static void Press(float x, float y) { TheInterfaceMgr->MoveMouse(Point3D(x, y, 0.0F)); TheInterfaceMgr->PressMouse(Point3D(x, y, 0.0F)); }
			static void Release(float x, float y) { TheInterfaceMgr->ReleaseMouse(Point3D(x, y, 0.0F)); }
			static void Click(float x, float y) { Press(x, y); Release(x, y); }
	};

	// A window at the display's origin holding a three-item menu at (50, 40) and, appended after it so that it lies
	// over the menu's open list, a check box.
	class MenuWindow : public Window
	{
		public:

			std::vector<Element *> triggers;
			PopupMenuElement *menu;
			CheckBoxElement *box;

			MenuWindow() : Window(300.0F, 200.0F, "Menu")
			{
				menu = new PopupMenuElement(60.0F, 13.0F);
				menu->SetElementPosition(Point3D(50.0F, 40.0F, 0.0F));
				for (const char *item : {"High", "Medium", "Low"}) menu->AddMenuItem(item);
				menu->SetSelection(0);
				AppendSubElement(menu);

				box = new CheckBoxElement("Over the list", Font::Get("font/Gui"), 0);
				box->SetElementPosition(Point3D(70.0F, 66.0F, 0.0F));
				AppendSubElement(box);
			}

			void HandleElementTrigger(Element *element) override { triggers.push_back(element); }
	};
}

TEST_F(PopupMenuTest, AClickOpensTheListAndAClickOnAnItemChoosesItEvenWhereAnotherElementLies)
{
	MenuWindow *window = new MenuWindow;
	TheInterfaceMgr->AddElement(window);
	PopupMenuElement *menu = window->menu;

	Click(55.0F, 45.0F);
	EXPECT_TRUE(menu->MenuOpen());
	EXPECT_TRUE(window->triggers.empty());

	// Row 1 ("Medium") spans y 40 + 13 + 13 to + 26; the check box lies over it but the open list takes the press.
	Click(75.0F, 40.0F + 13.0F + 18.0F);
	EXPECT_FALSE(menu->MenuOpen());
	EXPECT_EQ(menu->GetSelection(), 1);
	EXPECT_STREQ(menu->GetDisplayText(), "Medium");
	ASSERT_EQ(window->triggers.size(), 1U);
	EXPECT_EQ(window->triggers[0], menu);
	EXPECT_EQ(window->box->GetValue(), 0);

	// Choosing the selected item again does not trigger; a press on the box itself once the list closed does.
	Click(55.0F, 45.0F);
	Click(55.0F, 40.0F + 13.0F + 18.0F);
	EXPECT_EQ(window->triggers.size(), 1U);
	Click(75.0F, 70.0F);
	EXPECT_EQ(window->box->GetValue(), 1);

	// Press, drag to an item and release: chosen in one gesture.
	Press(55.0F, 45.0F);
	Release(55.0F, 40.0F + 13.0F + 5.0F);
	EXPECT_EQ(menu->GetSelection(), 0);
	EXPECT_FALSE(menu->MenuOpen());

	delete window;
	EXPECT_EQ(TheInterfaceMgr->GetPopupElement(), nullptr);
}

TEST_F(PopupMenuTest, APressOutsideTheOpenListClosesItAndGoesOnToWhatLiesThere)
{
	MenuWindow *window = new MenuWindow;
	TheInterfaceMgr->AddElement(window);
	PopupMenuElement *menu = window->menu;

	// Outside the list (right of it, on the box's label), below its last row, and on its own box.
	struct Case { float x, y; int32 boxValue; };
	const Case cases[] = {{140.0F, 70.0F, 1}, {55.0F, 40.0F + 13.0F + 39.5F, 1}, {55.0F, 45.0F, 1}};
	for (const Case& c : cases)
	{
		Click(55.0F, 45.0F);
		ASSERT_TRUE(menu->MenuOpen());
		Click(c.x, c.y);
		EXPECT_FALSE(menu->MenuOpen()) << c.x << ", " << c.y;
		EXPECT_EQ(TheInterfaceMgr->GetPopupElement(), nullptr);
		EXPECT_EQ(menu->GetSelection(), 0);
		EXPECT_EQ(window->box->GetValue(), c.boxValue) << c.x << ", " << c.y;
	}

	EXPECT_TRUE(window->triggers.size() == 1U && window->triggers[0] == window->box);

	// A disabled menu does not open.
	menu->Disable();
	Click(55.0F, 45.0F);
	EXPECT_FALSE(menu->MenuOpen());
	delete window;
}

TEST_F(PopupMenuTest, UpAndDownStepTheSelectionWithinTheItemsAndTheDumpListsThem)
{
	MenuWindow *window = new MenuWindow;
	TheInterfaceMgr->AddElement(window);
	PopupMenuElement *menu = window->menu;
	window->SetFocusElement(menu);

	struct Case { uint32 key; int32 selection; std::size_t triggers; };
	const Case cases[] = {{kKeyCodeUpArrow, 0, 0}, {kKeyCodeDownArrow, 1, 1}, {kKeyCodeDownArrow, 2, 2}, {kKeyCodeDownArrow, 2, 2}, {kKeyCodeUpArrow, 1, 3}};
	for (const Case& c : cases)
	{
		EXPECT_TRUE(TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, c.key, 0));
		TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, c.key, 0);
		EXPECT_EQ(menu->GetSelection(), c.selection);
		EXPECT_EQ(window->triggers.size(), c.triggers);
	}

	menu->SetSelection(7);
	EXPECT_EQ(menu->GetSelection(), -1);
	EXPECT_EQ(menu->GetMenuItemText(3), nullptr);
	menu->SetSelection(1);

	std::string tree;
	InterfaceMgr::DumpElement(menu, 0, &tree);
	EXPECT_EQ(tree,
			"popup PopupMenuElement at 50,40 size 60x13 focus \"Medium\" value 1\n"
			"  item \"High\"\n"
			"  item \"Medium\"\n"
			"  item \"Low\"\n");
	delete window;
}
