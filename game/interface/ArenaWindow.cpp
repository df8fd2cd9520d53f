#include "interface/ArenaWindow.h"

ArenaWindow::ArenaWindow(float width, float height, const char *title, C4::uint32 flags) : windowWidth(width), windowHeight(height), windowTitle((title) ? title : ""), windowFlags(flags)
{
}

ArenaWindow::~ArenaWindow() = default;
