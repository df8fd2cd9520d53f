/*
 * Advances the game clock by a fixed step per TimeTask call, whatever real time has passed, and
 * then counts the running timers down by that step.
 */
#include "core/C4Time.h"

namespace C4
{
	TimeMgr *TheTimeMgr = nullptr;

	TimeMgr::TimeMgr(int32 frameTimeMs)
	{
		frameTime = (frameTimeMs > 0) ? frameTimeMs : 0;
		deltaTime = frameTime;
		floatDeltaTime = static_cast<float>(frameTime);
	}

	TimeMgr::~TimeMgr()
	{
		// The timers belong to their owners; only the links go.
		timerList.RemoveAll();
	}

	void TimeMgr::SetFrameTime(int32 frameTimeMs)
	{
		frameTime = (frameTimeMs > 0) ? frameTimeMs : 0;
		deltaTime = frameTime;
		floatDeltaTime = static_cast<float>(frameTime);
	}

	void TimeMgr::SetDeltaTime(int32 dt, float dtf)
	{
		// Lasts only until the next TimeTask or SetFrameTime; the absolute time is not touched.
		deltaTime = dt;
		floatDeltaTime = dtf;
	}

	void TimeMgr::TimeTask()
	{
		deltaTime = frameTime;
		floatDeltaTime = static_cast<float>(frameTime);
		absoluteTime += frameTime;
		frameCount++;

		// Comes last, so timer procedures already see the new time and frame count.
		RunTimers(deltaTime);
	}
}
