#include "interface/MainMenuWindow.h"

#include <new>

#include "world/ArenaApplication.h"

MainMenuWindow *theMainMenuWindow = nullptr;

MainMenuWindow::MainMenuWindow() : Singleton<MainMenuWindow>(theMainMenuWindow), ArenaWindow(0.0F, 0.0F, nullptr, kMainMenuWindowFlags)
{
}

MainMenuWindow::~MainMenuWindow() = default;

void MainMenuWindow::Open()
{
	if ((theMainMenuWindow) || (!TheArenaApplication)) return;

	MainMenuWindow *window = new (std::nothrow) MainMenuWindow;
	if (window) TheArenaApplication->AddWindow(window);
}
