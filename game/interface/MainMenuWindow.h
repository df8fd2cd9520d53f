#pragma once

#include "game/interface/ArenaWindow.h"

class MainMenuWindow;
class MenuTextElement;

// Non-null exactly while the main menu exists.
extern MainMenuWindow *theMainMenuWindow;

// The completion procedure that the menu gives the windows it opens: they bring the menu back when they are
// closed without starting a game.
void ReopenMainMenu(C4::Window *window, void *cookie);

// The game's start and pause menu: a new game, the four settings windows (disabled until they exist) and quitting.
class MainMenuWindow : public C4::Singleton<MainMenuWindow>, public ArenaWindow
{
	public:

		static constexpr float kWindowWidth = 464.0F;
		static constexpr float kWindowHeight = 438.0F;

		// No frame, no background, centred.
		static constexpr C4::uint32 kMainMenuWindowFlags = C4::kWindowNoFrame | C4::kWindowNoBackground | C4::kWindowCenter;

		MainMenuWindow();
		~MainMenuWindow() override;

		// Opens the menu, or activates the one that is open.
		static void Open();

		MenuTextElement *GetNewGameItem() const { return (newGameItem); }
		MenuTextElement *GetQuitItem() const { return (quitItem); }
		MenuTextElement *GetSettingsItem(C4::int32 index) const { return (settingsItem[index & 3]); }

		// Escape closes the menu.
		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;

		void HandleElementTrigger(C4::Element *element) override;

	private:

		MenuTextElement *newGameItem;
		MenuTextElement *settingsItem[4];         // player, control, graphics, sound
		MenuTextElement *quitItem;
};
