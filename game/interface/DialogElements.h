#pragma once

#include <new>

#include "core/C4StringTable.h"
#include "interface/C4ValueElements.h"
#include "interface/C4InterfaceMgr.h"
#include "interface/C4Widgets.h"

#include "game/interface/ArenaWindow.h"
#include "game/world/GameServices.h"

// Builders of the elements the settings and network windows share: each places the new element, labels it from
// "game/Game" and appends it to the window, which owns it.
namespace DialogElements
{
	const C4::Font *GuiFont();
	const C4::Font *HeadingFont();

	C4::TextElement *AddLabel(C4::Element *window, float x, float y, const C4::StringID& label, const C4::Font *font = nullptr);
	C4::TextElement *AddText(C4::Element *window, float x, float y, const char *text);
	C4::PushButtonElement *AddButton(C4::Element *window, const C4::Point3D& position, const C4::StringID& label, bool defaultButton = false);

	// A dialog's default button (OK, Join, Start, Host), marked as the default, and its Cancel button, each where the
	// window's conventions put it (ArenaWindow).
	C4::PushButtonElement *AddDefaultButton(ArenaWindow *window, const C4::StringID& label);
	C4::PushButtonElement *AddCancelButton(ArenaWindow *window);
	C4::CheckBoxElement *AddCheckBox(C4::Element *window, float x, float y, const C4::StringID& label, bool ticked);
	C4::SliderElement *AddSlider(C4::Element *window, float x, float y, float width, C4::int32 maxValue, C4::int32 value);

	// A list box of 13-pixel items in "font/Gui" inside a border of the same box (style 0 inset, 1 outline).
	C4::ListBoxElement *AddListBox(C4::Element *window, float x, float y, float width, float height, C4::int32 visibleItems, C4::int32 borderStyle);

	// A bar under a heading in the interface's heading colours, with the heading over it in "font/Heading".
	void AddHeading(C4::Element *window, float x, float y, float width, const C4::StringID& label);

	// Sets a text element to a decimal number.
	void SetNumberText(C4::TextElement *text, C4::int32 value);

	// The integer value of an engine variable; the fallback when it does not exist.
	C4::int32 GetIntegerVariable(const char *name, C4::int32 fallback = 0);
	void SetIntegerVariable(const char *name, C4::int32 value);

	// Saves the engine's permanent variables to "Engine/variables", or the input bindings to "Engine/engine". A file
	// not saved is reported once, with its path and why; the settings stay in force for this run either way.
	void SaveVariables();
	void SaveBindings();

	// A dialog's keys: a key press of Enter triggers the default button, Escape the Cancel button (either may be
	// null). True when the key was one of them; the window may be gone then.
	bool HandleDialogKey(C4::EventType eventType, C4::uint32 key, C4::Element *defaultButton, C4::Element *cancelButton);

	// Opening a singleton window from a menu: the existing one becomes the active window, else a new one is added.
	template <class T> void OpenWindow(T *existing)
	{
		if (existing)
		{
			if (C4::TheInterfaceMgr) C4::TheInterfaceMgr->SetActiveWindow(existing);
			return;
		}

		if (!Game::Running()) return;

		T *window = new (std::nothrow) T;
		if (window) Game::AddWindow(window);
	}
}
