/*
 * Builds the start menu from coloured quads, images and text items, and turns a triggered item
 * into the next window. Open keeps to one menu at a time by testing theMainMenuWindow before it
 * builds another. The new game and settings branches of HandleElementTrigger share one order: open
 * the window, give it ReopenMainMenu as its completion procedure, then delete the menu. Control
 * returns through that procedure, which has to build a new menu because the old one is gone by
 * then.
 */
#include "game/interface/MainMenuWindow.h"

#include <new>

#include "interface/C4InterfaceMgr.h"
#include "interface/C4Widgets.h"

#include "game/interface/ControlSettingsWindow.h"
#include "game/interface/GraphicsSettingsWindow.h"
#include "game/interface/MenuTextElement.h"
#include "game/interface/PlayerSettingsWindow.h"
#include "game/interface/SoundSettingsWindow.h"
#include "game/interface/WorldPickerWindow.h"
#include "game/interface/ArenaInterface.h"
#include "game/world/GameServices.h"

using namespace C4;

MainMenuWindow *theMainMenuWindow = nullptr;

namespace
{
	// The two strip colours differ only in opacity, so a quad that mixes them at its corners fades
	// from solid to half transparent without changing hue.
	constexpr ColorRGBA kStripColorA(0.5F, 0.0F, 0.0F, 1.0F);
	constexpr ColorRGBA kStripColorB(0.5F, 0.0F, 0.0F, 0.5F);
	constexpr ColorRGBA kBarColorA(0.0F, 0.0F, 0.0F, 0.5F);
	constexpr ColorRGBA kBarColorB(0.0F, 0.0F, 0.0F, 0.25F);
	constexpr ColorRGBA kItemColor(0.875F, 0.5F, 0.0F, 1.0F);
	constexpr ColorRGBA kItemHoverColor(1.0F, 1.0F, 0.0F, 1.0F);

	QuadElement *AddQuad(Element *window, float width, float height, float x, float y, const ColorRGBA& c0, const ColorRGBA& c1, const ColorRGBA& c2, const ColorRGBA& c3)
	{
		QuadElement *quad = new QuadElement(width, height);
		quad->SetElementPosition(Point3D(x, y, 0.0F));
		quad->SetVertexColor(0, c0);
		quad->SetVertexColor(1, c1);
		quad->SetVertexColor(2, c2);
		quad->SetVertexColor(3, c3);
		window->AppendSubElement(quad);
		return (quad);
	}

	void AddImage(Element *window, float width, float height, float x, float y, const char *texture)
	{
		ImageElement *image = new ImageElement(width, height, texture);
		image->SetElementPosition(Point3D(x, y, 0.0F));
		window->AppendSubElement(image);
	}

	void AddHeading(Element *window, float x, float y, const StringID& label)
	{
		TextElement *text = new TextElement(ArenaWindow::GetLabel(label), Font::Get("font/Sword"));
		text->SetElementPosition(Point3D(x, y, 0.0F));
		text->SetTextColor(K::yellow);
		window->AppendSubElement(text);
	}

	// Returns the item so that the constructor can keep the pointer, which HandleElementTrigger
	// later compares with the triggered element to tell the items apart.
	MenuTextElement *AddItem(Element *window, float x, float y, const StringID& label)
	{
		MenuTextElement *item = new MenuTextElement(ArenaWindow::GetLabel(label), Font::Get("font/Sword"));
		item->SetElementPosition(Point3D(x, y, 0.0F));
		item->SetColors(kItemColor, kItemHoverColor);
		window->AppendSubElement(item);
		return (item);
	}
}

// Goes through Open instead of building directly, so a menu that already exists is activated and
// none appears once the game is not running. The window and cookie are not needed.
void ReopenMainMenu(Window *, void *)
{
	MainMenuWindow::Open();
}

MainMenuWindow::MainMenuWindow() : Singleton<MainMenuWindow>(theMainMenuWindow), ArenaWindow(kWindowWidth, kWindowHeight, nullptr, kMainMenuWindowFlags)
{
	constexpr float w = kWindowWidth;
	constexpr float h = kWindowHeight;

	// The strip and the panel beside it share the window's width without overlap: 106 for the
	// strip, then 464 - 106 = 358 starting at x = 106.
	AddQuad(this, 106.0F, h, 0.0F, 0.0F, kStripColorA, kStripColorB, kStripColorB, kStripColorA);
	AddQuad(this, w - 106.0F, h, 106.0F, 0.0F, translucentBlack, translucentBlack, translucentBlack, translucentBlack);
	AddImage(this, 90.0F, 320.0F, 8.0F, h / 2.0F - 200.0F, "game/C4Engine");
	// With a height of 438 the top lands at 219 - 525 = -306, so this image deliberately reaches
	// above and to the left of the window.
	AddImage(this, 512.0F, 512.0F, -25.0F, h / 2.0F - 525.0F, "Varnu");

	AddQuad(this, 302.0F, 25.0F, 136.0F, 12.0F, kBarColorA, kBarColorA, kBarColorB, kBarColorB);
	AddHeading(this, 140.0F, 12.0F, StringID('MAIN', 'SNGL'));
	newGameItem = AddItem(this, 152.0F, 44.0F, StringID('MAIN', 'SNGL', 'NGAM'));

	AddQuad(this, 302.0F, 25.0F, 136.0F, 196.0F, kBarColorA, kBarColorA, kBarColorB, kBarColorB);
	AddHeading(this, 140.0F, 196.0F, StringID('MAIN', 'SETT'));

	// The order of these codes must match the indices tested in HandleElementTrigger, where 0
	// opens the player settings and 3 the sound settings. The rows land at y = 228, 256, 284 and
	// 312.
	static const Type settingsCode[4] = {'PLAY', 'CTRL', 'GRAF', 'SOND'};
	for (int32 i = 0; i < 4; i++) settingsItem[i] = AddItem(this, 152.0F, 228.0F + 28.0F * static_cast<float>(i), StringID('MAIN', 'SETT', settingsCode[i]));

	AddQuad(this, 302.0F, 25.0F, 136.0F, 400.0F, kBarColorA, kBarColorA, kBarColorB, kBarColorB);
	// Once right-aligned, the text extends leftwards from x = 434, which leaves 4 units before the
	// bar's right edge at 136 + 302 = 438.
	quitItem = AddItem(this, 434.0F, 400.0F, StringID('MAIN', 'QUIT'));
	quitItem->SetTextAlignment(kTextAlignRight);
}

MainMenuWindow::~MainMenuWindow() = default;

void MainMenuWindow::Open()
{
	if (theMainMenuWindow)
	{
		if (TheInterfaceMgr) TheInterfaceMgr->SetActiveWindow(theMainMenuWindow);
		return;
	}

	if (!Game::Running()) return;

	// A failed allocation of the menu gives null here instead of throwing, and then no menu is
	// added.
	MainMenuWindow *window = new (std::nothrow) MainMenuWindow;
	if (window) Game::AddWindow(window);
}

bool MainMenuWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	if ((eventType == kEventKeyDown) && (key == kKeyCodeEscape))
	{
		// The object is gone after this, so the method returns at once and must not reach the base
		// class call below.
		delete this;
		return (true);
	}

	return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void MainMenuWindow::HandleElementTrigger(Element *element)
{
	if (element == newGameItem)
	{
		NewGameWindow::Open();
		// The pointer is tested because it is null when no window was built. Deleting the menu
		// comes last in each branch, as no member may be used afterwards.
		if (theNewGameWindow) theNewGameWindow->SetCompletionProc(&ReopenMainMenu);
		delete this;
	}
	else if (element == settingsItem[0])
	{
		PlayerSettingsWindow::Open();
		if (thePlayerSettingsWindow) thePlayerSettingsWindow->SetCompletionProc(&ReopenMainMenu);
		delete this;
	}
	else if (element == settingsItem[1])
	{
		ControlSettingsWindow::Open();
		if (theControlSettingsWindow) theControlSettingsWindow->SetCompletionProc(&ReopenMainMenu);
		delete this;
	}
	else if (element == settingsItem[2])
	{
		GraphicsSettingsWindow::Open();
		if (theGraphicsSettingsWindow) theGraphicsSettingsWindow->SetCompletionProc(&ReopenMainMenu);
		delete this;
	}
	else if (element == settingsItem[3])
	{
		SoundSettingsWindow::Open();
		if (theSoundSettingsWindow) theSoundSettingsWindow->SetCompletionProc(&ReopenMainMenu);
		delete this;
	}
	else if (element == quitItem)
	{
		// The menu is not deleted here; this only asks the engine to quit.
		if (TheEngine) TheEngine->Quit();
	}
}
