#pragma once

#include "core/C4List.h"
#include "core/C4Types.h"

namespace C4
{
	using DisplayEventType = int32;

	// Display event sent to every handler after the display mode changed (parameter 0).
	constexpr DisplayEventType kEventDisplayChange = 12;

	// Receives display events; it leaves the display manager's list when destroyed.
	class DisplayEventHandler : public ListElement<DisplayEventHandler>
	{
		public:

			using HandlerProc = void (DisplayEventType eventType, int32 param, void *cookie);

			DisplayEventHandler(HandlerProc *proc, void *cookie = nullptr) : handlerProc(proc), handlerCookie(cookie) {}

			void *GetCookie() const { return (handlerCookie); }
			void HandleEvent(DisplayEventType eventType, int32 param) { if (handlerProc) (*handlerProc)(eventType, param, handlerCookie); }

		private:

			HandlerProc *handlerProc;
			void *handlerCookie;
	};

	// The headless display: a size and the handlers told when it changes.
	class DisplayMgr
	{
		public:

			DisplayMgr();
			~DisplayMgr();

			DisplayMgr(const DisplayMgr&) = delete;
			DisplayMgr& operator =(const DisplayMgr&) = delete;

			void InstallDisplayEventHandler(DisplayEventHandler *handler) { if (handler) handlerList.Append(handler); }
			void RemoveDisplayEventHandler(DisplayEventHandler *handler) { if (handler) handlerList.Remove(handler); }
			const List<DisplayEventHandler>& GetHandlerList() const { return (handlerList); }

			int32 GetDisplayWidth() const { return (displayWidth); }
			int32 GetDisplayHeight() const { return (displayHeight); }

			// Changes the size and sends kEventDisplayChange with parameter 0 to every handler.
			void SetDisplayMode(int32 width, int32 height);

			// Sends an event to every handler in list order; a handler may remove itself.
			void SendDisplayEvent(DisplayEventType eventType, int32 param);

		private:

			List<DisplayEventHandler> handlerList;
			int32 displayWidth = 1280;
			int32 displayHeight = 720;
	};

	extern DisplayMgr *TheDisplayMgr;
}
