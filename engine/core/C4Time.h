#pragma once

#include "core/C4Timer.h"
#include "core/C4Types.h"

namespace C4
{
	// The engine clock. Time advances by a fixed frame step, so a run with the same seed and inputs is the same run.
	class TimeMgr
	{
		public:

			static constexpr int32 kDefaultFrameTime = 16;     // ms

			explicit TimeMgr(int32 frameTimeMs = kDefaultFrameTime);
			~TimeMgr();

			TimeMgr(const TimeMgr&) = delete;
			TimeMgr& operator =(const TimeMgr&) = delete;

			// The step of the current frame: whole milliseconds and the same as a float.
			int32 GetDeltaTime() const { return (deltaTime); }
			float GetFloatDeltaTime() const { return (floatDeltaTime); }

			// Milliseconds of game time since the manager was created, and frames run.
			int32 GetAbsoluteTime() const { return (absoluteTime); }
			int32 GetFrameCount() const { return (frameCount); }

			// Sets the step of every following frame; a negative value counts as 0.
			void SetFrameTime(int32 frameTimeMs);

			// For tests: the integer and float steps of the current frame, set independently.
			void SetDeltaTime(int32 dt, float dtf);

			// Starts a frame: advances the clock by the frame step, then runs the timers that have run out.
			void TimeTask();

			// Starts a timer (again) from its full time; a timer already running restarts. The caller keeps the timer.
			void AddTimer(Timer *timer);

			// Stops a timer without triggering it; a timer that is not running is left alone.
			void RemoveTimer(Timer *timer);

			const List<Timer>& GetTimerList() const { return (timerList); }

		private:

			int32 frameTime;
			int32 deltaTime;
			float floatDeltaTime;
			int32 absoluteTime = 0;
			int32 frameCount = 0;
			List<Timer> timerList;

			void RunTimers(int32 dt);
	};

	extern TimeMgr *TheTimeMgr;
}
