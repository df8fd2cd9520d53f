#pragma once

#include "core/C4Time.h"

// Lets an effect that a message makes (a sound, a flash, a ring) happen at most once a frame. A peer that repeats the
// message many times in one frame still gets the state each one sets, but one effect; an honest peer never sends
// the same change twice in a frame. Without a clock every call passes.
class EffectGate
{
	public:

		// True for the first call in a frame, false for every later one in the same frame.
		bool Pass()
		{
			if (!C4::TheTimeMgr) return (true);

			C4::int32 frame = C4::TheTimeMgr->GetFrameCount();
			if ((passed) && (frame == passFrame)) return (false);

			passed = true;
			passFrame = frame;
			return (true);
		}

	private:

		C4::int32 passFrame = 0;
		bool passed = false;
};
