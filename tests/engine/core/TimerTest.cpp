// Timers run by the time manager: when they fire, and what their procedures may do to the timer list.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/C4Time.h"
#include "core/C4Timer.h"

using namespace C4;

namespace
{
	// A timer that counts its firings and may act on other timers when it fires.
	class CountingTimer : public Timer
	{
		public:

			int fired = 0;
			int firedAtFrame = -1;
			TimeMgr *timeMgr;
			CountingTimer *deleteOnFire = nullptr;
			bool restartOnFire = false;

			CountingTimer(TimeMgr *manager, int32 timeMs) : Timer(timeMs, &Fire, this), timeMgr(manager) {}

			static void Fire(DeferredEvent *event, void *cookie)
			{
				CountingTimer *timer = static_cast<CountingTimer *>(cookie);
				EXPECT_EQ(event, static_cast<DeferredEvent *>(timer));
				EXPECT_FALSE(timer->Running()) << "a timer leaves the list before its procedure runs";

				timer->fired++;
				timer->firedAtFrame = timer->timeMgr->GetFrameCount();
				if (timer->deleteOnFire) delete timer->deleteOnFire;
				if (timer->restartOnFire) timer->timeMgr->AddTimer(timer);
			}
	};
}

TEST(Timer, FiresOnceInTheFrameItsTimeRunsOut)
{
	struct Case
	{
		int32 frameTime;
		int32 timerTime;
		int expectedFrame;
	};

	const Case cases[] =
	{
		{16, 40, 3},       // 16, 32 remain; 48 has run past
		{16, 48, 3},       // exactly used up
		{16, 0, 1},        // no wait: the next frame
		{10, 1000, 100}
	};

	for (const Case& c : cases)
	{
		TimeMgr timeMgr(c.frameTime);
		CountingTimer timer(&timeMgr, c.timerTime);
		timeMgr.AddTimer(&timer);

		for (int frame = 0; frame < c.expectedFrame + 20; frame++) timeMgr.TimeTask();

		EXPECT_EQ(timer.fired, 1) << "time " << c.timerTime;
		EXPECT_EQ(timer.firedAtFrame, c.expectedFrame) << "time " << c.timerTime;
		EXPECT_TRUE(timeMgr.GetTimerList().Empty());
	}
}

TEST(Timer, RestartedRemovedAndDestroyedTimers)
{
	TimeMgr timeMgr(16);

	// Restarting from its own procedure counts from the next frame, so a zero-length timer fires once a frame.
	CountingTimer repeating(&timeMgr, 0);
	repeating.restartOnFire = true;
	timeMgr.AddTimer(&repeating);

	CountingTimer removed(&timeMgr, 16);
	timeMgr.AddTimer(&removed);
	timeMgr.RemoveTimer(&removed);

	// Adding a running timer again starts it over.
	CountingTimer restarted(&timeMgr, 48);
	timeMgr.AddTimer(&restarted);
	timeMgr.TimeTask();
	timeMgr.TimeTask();
	timeMgr.AddTimer(&restarted);

	{
		CountingTimer destroyed(&timeMgr, 16);
		timeMgr.AddTimer(&destroyed);
	}

	for (int frame = 0; frame < 3; frame++) timeMgr.TimeTask();

	EXPECT_EQ(repeating.fired, 5);
	EXPECT_EQ(removed.fired, 0);
	EXPECT_EQ(restarted.fired, 1);
	EXPECT_EQ(restarted.firedAtFrame, 5);
	EXPECT_EQ(timeMgr.GetTimerList().GetElementCount(), 1);
	timeMgr.RemoveTimer(&repeating);
}

TEST(Timer, ProcedureMayDeleteATimerThatRunsOutInTheSameFrame)
{
	TimeMgr timeMgr(16);

	CountingTimer *first = new CountingTimer(&timeMgr, 16);
	CountingTimer *second = new CountingTimer(&timeMgr, 16);
	CountingTimer *third = new CountingTimer(&timeMgr, 16);
	first->deleteOnFire = second;
	second->deleteOnFire = first;
	timeMgr.AddTimer(first);
	timeMgr.AddTimer(second);
	timeMgr.AddTimer(third);

	timeMgr.TimeTask();

	EXPECT_EQ(first->fired, 1);
	EXPECT_EQ(third->fired, 1);
	EXPECT_TRUE(timeMgr.GetTimerList().Empty());

	delete first;
	delete third;
}
