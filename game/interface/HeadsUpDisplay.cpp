#include "interface/HeadsUpDisplay.h"

#include <new>

#include "interface/C4Display.h"

#include "world/ArenaApplication.h"

using namespace C4;

HeadsUpDisplay *theHeadsUpDisplay = nullptr;

HeadsUpDisplay::HeadsUpDisplay() : Singleton<HeadsUpDisplay>(theHeadsUpDisplay)
{
}

HeadsUpDisplay::~HeadsUpDisplay() = default;

void HeadsUpDisplay::New()
{
	if ((theHeadsUpDisplay) || (!TheArenaApplication)) return;

	HeadsUpDisplay *display = new (std::nothrow) HeadsUpDisplay;
	if (!display) return;

	display->Place();
	TheArenaApplication->AddInterface(display);
}

void HeadsUpDisplay::Place()
{
	float height = (TheDisplayMgr) ? static_cast<float>(TheDisplayMgr->GetDisplayHeight()) : 0.0F;
	SetInterfacePosition(Point3D(kLeftMargin, height - kBottomOffset, 0.0F));
}
