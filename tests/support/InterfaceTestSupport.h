#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "core/C4Engine.h"
#include "interface/C4Display.h"
#include "interface/C4InterfaceMgr.h"

// What a player does to the interface in tests of windows: keys, clicks on elements, and the variables and
// their saved file.
namespace InterfaceTest
{
	// A key pressed and released.
	inline void PressKey(C4::uint32 key)
	{
		C4::TheInterfaceMgr->HandleKeyboardEvent(C4::kEventKeyDown, key, 0);
		C4::TheInterfaceMgr->HandleKeyboardEvent(C4::kEventKeyUp, key, 0);
	}

	// Moves the pointer to a point in an element's own coordinates and clicks there (or double-clicks).
	inline void ClickAt(const C4::Element *element, float x, float y, bool doubleClick = false)
	{
		C4::Point3D p = element->GetGlobalPosition();
		p.x += x;
		p.y += y;
		C4::TheInterfaceMgr->MoveMouse(p);
		C4::TheInterfaceMgr->PressMouse(p, doubleClick);
		C4::TheInterfaceMgr->ReleaseMouse(p);
	}

	// The value of an engine variable that exists.
	inline std::string VariableValue(const char *name)
	{
		return (C4::TheEngine->GetVariable(name)->GetValue());
	}

	// The text of "Engine/variables" in the user folder; empty when nothing was saved.
	inline std::string SavedVariables()
	{
		std::ifstream file(C4::TheEngine->GetUserFilePath("Engine/variables", ".cfg"));
		std::stringstream text;
		text << file.rdbuf();
		return (text.str());
	}

	// Counts the display-change events the display sends once Install put it on the running display.
	class DisplayChangeCounter
	{
		public:

			C4::int32 count = 0;

			void Install() { C4::TheDisplayMgr->InstallDisplayEventHandler(&handler); }

		private:

			C4::DisplayEventHandler handler{&Count, this};

			static void Count(C4::DisplayEventType eventType, C4::int32, void *cookie)
			{
				if (eventType == C4::kEventDisplayChange) static_cast<DisplayChangeCounter *>(cookie)->count++;
			}
	};
}
