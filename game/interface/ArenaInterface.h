#pragma once

#include "core/C4List.h"
#include "interface/C4Window.h"

// The background of the chat window, the scoreboard and the main menu's panel.
extern const C4::ColorRGBA translucentBlack;

// Base of the game's windowless overlays (heads-up display, centred messages, message log, scoreboard). The
// application keeps every open one in a list of its own so that its destructor can delete whatever is still open;
// deleting one takes it off the interface manager and out of that list.
class ArenaInterface : public C4::Interface, public C4::ListElement<ArenaInterface>
{
	public:

		ArenaInterface();
		~ArenaInterface() override;
};
