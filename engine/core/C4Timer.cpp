#include "core/C4Timer.h"

#include "core/C4Time.h"

namespace C4
{
	DeferredEvent::~DeferredEvent() = default;

	Timer::Timer(int32 timeMs, EventProc *proc, void *cookie) : DeferredEvent(proc, cookie), timerTime(timeMs), remainingTime(timeMs)
	{
	}

	Timer::~Timer() = default;

	void TimeMgr::AddTimer(Timer *timer)
	{
		if (!timer) return;

		timer->remainingTime = timer->timerTime;
		timerList.Append(timer);
	}

	void TimeMgr::RemoveTimer(Timer *timer)
	{
		if (timer) timerList.Remove(timer);
	}

	void TimeMgr::RunTimers(int32 dt)
	{
		// Expired timers leave the list before any of them runs, so a procedure can delete any timer, or add one
		// again (it then counts from the next frame), without disturbing this walk.
		List<Timer> expiredList;
		Timer *timer = timerList.First();
		while (timer)
		{
			Timer *next = timer->ListElement<Timer>::Next();
			timer->remainingTime -= dt;
			if (timer->remainingTime <= 0) expiredList.Append(timer);
			timer = next;
		}

		while (Timer *expired = expiredList.First())
		{
			expiredList.Remove(expired);
			expired->Trigger();
		}
	}
}
