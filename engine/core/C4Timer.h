#pragma once

#include "core/C4List.h"
#include "core/C4Types.h"

namespace C4
{
	// Something that happens later: a procedure and its cookie, triggered by whoever holds the event.
	class DeferredEvent
	{
		public:

			using EventProc = void (DeferredEvent *event, void *cookie);

			DeferredEvent(EventProc *proc, void *cookie = nullptr) : eventProc(proc), eventCookie(cookie) {}
			virtual ~DeferredEvent();

			DeferredEvent(const DeferredEvent&) = delete;
			DeferredEvent& operator =(const DeferredEvent&) = delete;

			void *GetCookie() const { return (eventCookie); }
			void SetEventProc(EventProc *proc, void *cookie = nullptr) { eventProc = proc; eventCookie = cookie; }

			void Trigger() { if (eventProc) (*eventProc)(this, eventCookie); }

		private:

			EventProc *eventProc;
			void *eventCookie;
	};

	// A countdown in game milliseconds, run by the time manager once added to it (TimeMgr::AddTimer). When it runs out
	// the time manager takes it out of its list first and then triggers it, so the procedure may delete the timer or
	// add it again. The owner keeps the timer; destroying a running timer simply cancels it.
	class Timer : public DeferredEvent, public ListElement<Timer>
	{
		friend class TimeMgr;

		public:

			Timer(int32 timeMs, EventProc *proc, void *cookie = nullptr);
			~Timer() override;

			// The length the timer counts down from each time it is added.
			int32 GetTime() const { return (timerTime); }
			void SetTime(int32 timeMs) { timerTime = timeMs; }

			int32 GetRemainingTime() const { return (remainingTime); }

			// True while it is in the time manager's list.
			bool Running() const { return (GetOwningList() != nullptr); }

		private:

			int32 timerTime;
			int32 remainingTime;
	};
}
