#pragma once

#include "interface/ArenaWindow.h"

class MainMenuWindow;

// Non-null exactly while the main menu exists.
extern MainMenuWindow *theMainMenuWindow;

// The game's main menu.
class MainMenuWindow : public C4::Singleton<MainMenuWindow>, public ArenaWindow
{
	public:

		// No frame, no background, centred.
		static constexpr C4::uint32 kMainMenuWindowFlags = 28;

		MainMenuWindow();
		~MainMenuWindow() override;

		// Opens the menu, or keeps the one that is open.
		static void Open();
};
