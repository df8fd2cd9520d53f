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

	// Display flags.
	enum : uint32
	{
		kDisplayFullScreen = 1 << 0,
		kDisplaySync = 1 << 1
	};

	constexpr EngineResult kDisplayModeRefused = 'DMOD';

	// A size the display offers.
	struct DisplayMode
	{
		int32 width;
		int32 height;
	};

	// The headless display: a fixed list of modes, the current size, sample count and flags, and the handlers told
	// when they change. It creates the display variables ("displayWidth", "displayHeight", "displaySamples",
	// "displayFull", "displaySync"), which the settings write and ApplyDisplayVariables reads.
	class DisplayMgr
	{
		public:

			static constexpr int32 kDisplayModeCount = 12;
			static constexpr int32 kDefaultMaxSamples = 8;

			DisplayMgr();
			~DisplayMgr();

			DisplayMgr(const DisplayMgr&) = delete;
			DisplayMgr& operator =(const DisplayMgr&) = delete;

			void InstallDisplayEventHandler(DisplayEventHandler *handler) { if (handler) handlerList.Append(handler); }
			void RemoveDisplayEventHandler(DisplayEventHandler *handler) { if (handler) handlerList.Remove(handler); }
			const List<DisplayEventHandler>& GetHandlerList() const { return (handlerList); }

			int32 GetDisplayWidth() const { return (displayWidth); }
			int32 GetDisplayHeight() const { return (displayHeight); }
			int32 GetDisplaySamples() const { return (displaySamples); }
			uint32 GetDisplayFlags() const { return (displayFlags); }

			// The modes offered, smallest first; null outside 0..kDisplayModeCount − 1.
			static int32 GetDisplayModeCount() { return (kDisplayModeCount); }
			static const DisplayMode *GetDisplayMode(int32 index);

			// Changes the size, the sample count (1, 2, 4 or 8, at most GetMaxSamples) and the flags, then sends
			// kEventDisplayChange with parameter 0 to every handler. Returns 0, or kDisplayModeRefused for a size that
			// is not positive or larger than the largest mode taken, or a sample count the device lacks: then nothing
			// changes and no event is sent.
			EngineResult SetDisplayMode(const DisplayMode& mode, int32 samples, uint32 flags);

			// The same size change with the current samples and flags.
			EngineResult SetDisplayMode(int32 width, int32 height);

			// The largest size the headless monitor takes (a test or the host narrows it to see a mode refused);
			// 0 by 0, the default, takes any.
			void SetLargestMode(int32 width, int32 height) { largestWidth = width; largestHeight = height; }

			// The most samples per pixel the device supports (kDefaultMaxSamples unless a test narrows it); the
			// graphics manager reads it when it starts.
			int32 GetMaxSamples() const { return (maxSamples); }
			void SetMaxSamples(int32 samples) { maxSamples = (samples > 1) ? samples : 1; }

			// Sets the mode the display variables name, as at start-up once the configuration was read. A mode the
			// display refuses leaves the current one. Returns what SetDisplayMode returned.
			EngineResult ApplyDisplayVariables();

			// Sends an event to every handler in list order; a handler may remove itself.
			void SendDisplayEvent(DisplayEventType eventType, int32 param);

		private:

			List<DisplayEventHandler> handlerList;
			int32 displayWidth = 1280;
			int32 displayHeight = 720;
			int32 displaySamples = 1;
			uint32 displayFlags = 0;
			int32 largestWidth = 0;
			int32 largestHeight = 0;
			int32 maxSamples = kDefaultMaxSamples;
	};

	extern DisplayMgr *TheDisplayMgr;
}
