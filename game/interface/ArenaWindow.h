#pragma once

#include "core/C4List.h"
#include "core/C4StringTable.h"
#include "interface/C4Window.h"

// Base of the game's windows. The application keeps every open one in a list of its own so that its destructor can
// delete whatever is still open; deleting one takes it off the interface manager and out of that list.
//
// Conventions of the game's windows: a key press (event 9) of Enter triggers the default button, Escape cancels;
// the default button stands at (width − 38, height − 28), Cancel at (width − 108, height − 28).
class ArenaWindow : public C4::Window, public C4::ListElement<ArenaWindow>
{
	public:

		static constexpr C4::uint32 kDialogWindowFlags = C4::kWindowTitleBar | C4::kWindowCenter;

		ArenaWindow(float width, float height, const char *title, C4::uint32 flags);
		~ArenaWindow() override;

		// Where the default and the Cancel button of a window of this size stand.
		C4::Point3D GetDefaultButtonPosition() const { return (C4::Point3D(GetWindowWidth() - 38.0F, GetWindowHeight() - 28.0F, 0.0F)); }
		C4::Point3D GetCancelButtonPosition() const { return (C4::Point3D(GetWindowWidth() - 108.0F, GetWindowHeight() - 28.0F, 0.0F)); }

		// A label of "game/Game"; the table's placeholder without an application.
		static const char *GetLabel(const C4::StringID& id);
};
