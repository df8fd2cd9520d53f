/*
 * Keeps the current display mode and tells the installed handlers when one is set. The constructor
 * publishes the defaults as engine variables and ApplyDisplayVariables reads them back. It and the
 * two-argument SetDisplayMode both end in the three-argument one, where the values are checked and
 * stored. TheEngine must exist before the manager for the variables to be created.
 */
#include "interface/C4Display.h"

#include <cstdio>

#include "core/C4Engine.h"

namespace C4
{
	DisplayMgr *TheDisplayMgr = nullptr;

	namespace
	{
		constexpr DisplayMode displayModeTable[DisplayMgr::kDisplayModeCount] =
		{
			{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1280, 1024},
			{1366, 768}, {1600, 900}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}
		};

		int32 GetVariableValue(const char *name, int32 fallback)
		{
			const Variable *variable = (TheEngine) ? TheEngine->GetVariable(name) : nullptr;
			return ((variable) ? variable->GetIntegerValue() : fallback);
		}
	}

	DisplayMgr::DisplayMgr()
	{
		if (!TheEngine) return;

		char number[16];
		std::snprintf(number, sizeof(number), "%d", displayWidth);
		TheEngine->InitVariable("displayWidth", number, kVariablePermanent);
		std::snprintf(number, sizeof(number), "%d", displayHeight);
		TheEngine->InitVariable("displayHeight", number, kVariablePermanent);
		TheEngine->InitVariable("displaySamples", "1", kVariablePermanent);
		TheEngine->InitVariable("displayFull", "0", kVariablePermanent);
		TheEngine->InitVariable("displaySync", "0", kVariablePermanent);
	}

	DisplayMgr::~DisplayMgr()
	{
		handlerList.RemoveAll();
	}

	const DisplayMode *DisplayMgr::GetDisplayMode(int32 index)
	{
		return (((index >= 0) && (index < kDisplayModeCount)) ? &displayModeTable[index] : nullptr);
	}

	EngineResult DisplayMgr::SetDisplayMode(const DisplayMode& mode, int32 samples, uint32 flags)
	{
		if ((mode.width <= 0) || (mode.height <= 0)) return (kDisplayModeRefused);
		// A limit of 0 leaves that side free, and each side is tested alone: with 1280 by 0, 1366
		// by 768 is refused and 1280 by 1024 taken. The mode table is not consulted.
		if (((largestWidth > 0) && (mode.width > largestWidth)) || ((largestHeight > 0) && (mode.height > largestHeight))) return (kDisplayModeRefused);
		if (((samples != 1) && (samples != 2) && (samples != 4) && (samples != 8)) || (samples > maxSamples)) return (kDisplayModeRefused);

		displayWidth = mode.width;
		displayHeight = mode.height;
		displaySamples = samples;
		displayFlags = flags & (kDisplayFullScreen | kDisplaySync);

		// Sent after the new values are stored, so a handler reads the new mode; it goes out even
		// when nothing differs from before.
		SendDisplayEvent(kEventDisplayChange, 0);
		return (kEngineOkay);
	}

	EngineResult DisplayMgr::SetDisplayMode(int32 width, int32 height)
	{
		return (SetDisplayMode(DisplayMode{width, height}, displaySamples, displayFlags));
	}

	EngineResult DisplayMgr::ApplyDisplayVariables()
	{
		DisplayMode mode = {GetVariableValue("displayWidth", displayWidth), GetVariableValue("displayHeight", displayHeight)};
		uint32 flags = 0;
		// A missing variable counts as 0 here and clears the flag, while a missing size or sample
		// count keeps the current value.
		if (GetVariableValue("displayFull", 0) != 0) flags |= kDisplayFullScreen;
		if (GetVariableValue("displaySync", 0) != 0) flags |= kDisplaySync;
		return (SetDisplayMode(mode, GetVariableValue("displaySamples", displaySamples), flags));
	}

	void DisplayMgr::SendDisplayEvent(DisplayEventType eventType, int32 param)
	{
		DisplayEventHandler *handler = handlerList.First();
		while (handler)
		{
			// Fetched before the call, since a handler that removes itself no longer has a usable
			// link.
			DisplayEventHandler *next = handler->Next();
			handler->HandleEvent(eventType, param);
			handler = next;
		}
	}
}
