/*
 * Forwards window construction to the engine and gives labels a fallback, so GetLabel's callers
 * need no null test of their own.
 */
#include "game/interface/ArenaWindow.h"

#include "core/C4StringTable.h"

#include "game/world/GameServices.h"

ArenaWindow::ArenaWindow(float width, float height, const char *title, C4::uint32 flags) : Window(width, height, title, flags)
{
}

ArenaWindow::~ArenaWindow() = default;

const char *ArenaWindow::GetLabel(const C4::StringID& id)
{
	const char *text = Game::GetString(id);
	return ((text) ? text : C4::StringTable::kMissingString);
}
