#pragma once

#include "interface/C4InterfaceMgr.h"

// Keys and clicks as a player gives them, through the interface manager.
namespace InterfaceTest
{
	inline void PressKey(C4::uint32 key)
	{
		C4::TheInterfaceMgr->HandleKeyboardEvent(C4::kEventKeyDown, key, 0);
		C4::TheInterfaceMgr->HandleKeyboardEvent(C4::kEventKeyUp, key, 0);
	}

	// Clicks an element at a point in its own coordinates.
	inline void ClickAt(const C4::Element *element, float x, float y)
	{
		C4::Point3D p = element->GetGlobalPosition();
		p.x += x;
		p.y += y;
		C4::TheInterfaceMgr->MoveMouse(p);
		C4::TheInterfaceMgr->PressMouse(p);
		C4::TheInterfaceMgr->ReleaseMouse(p);
	}
}
