// The game module with two console commands more, "hostwindow" and "joinwindow", which open the host and the join
// windows as a menu item would (the game's own menu offers neither), so that host runs reach both windows and
// drive them with scripted clicks and keys.

#include <new>

#include "core/C4Engine.h"

#include "game/interface/JoinGameWindow.h"
#include "game/interface/MainMenuWindow.h"
#include "game/interface/WorldPickerWindow.h"
#include "game/world/ArenaApplication.h"

using namespace C4;

namespace
{
	// Opens a window in the menu's place: closing it brings the menu back.
	template <class WindowType> void OpenFromMenu(WindowType *const& singleton)
	{
		WindowType::Open();
		if (singleton) singleton->SetCompletionProc(&ReopenMainMenu);
		delete theMainMenuWindow;
	}

	class LobbyApplication : public ArenaApplication
	{
		public:

			LobbyApplication()
			{
				TheEngine->AddCommand(&hostCommand);
				TheEngine->AddCommand(&joinCommand);
			}

		private:

			static void OpenHostWindow(Command *, const char *) { OpenFromMenu(theHostGameWindow); }
			static void OpenJoinWindow(Command *, const char *) { OpenFromMenu(theJoinGameWindow); }

			Command hostCommand {"hostwindow", &OpenHostWindow};
			Command joinCommand {"joinwindow", &OpenJoinWindow};
	};
}

extern "C" __attribute__((visibility("default"))) Application *ConstructApplication()
{
	return (new (std::nothrow) LobbyApplication);
}
