// The Varnu game module's one export: the engine calls it once to create the game.

#include <new>

#include "game/world/ArenaApplication.h"

extern "C" __attribute__((visibility("default"))) C4::Application *ConstructApplication()
{
	return (new (std::nothrow) ArenaApplication);
}
