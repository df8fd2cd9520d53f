#include "interface/C4Display.h"

namespace C4
{
	DisplayMgr *TheDisplayMgr = nullptr;

	DisplayMgr::DisplayMgr() = default;

	DisplayMgr::~DisplayMgr()
	{
		handlerList.RemoveAll();
	}

	void DisplayMgr::SetDisplayMode(int32 width, int32 height)
	{
		if ((width > 0) && (height > 0))
		{
			displayWidth = width;
			displayHeight = height;
		}

		SendDisplayEvent(kEventDisplayChange, 0);
	}

	void DisplayMgr::SendDisplayEvent(DisplayEventType eventType, int32 param)
	{
		DisplayEventHandler *handler = handlerList.First();
		while (handler)
		{
			DisplayEventHandler *next = handler->Next();
			handler->HandleEvent(eventType, param);
			handler = next;
		}
	}
}
