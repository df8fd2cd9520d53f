/*
 * Moves a value through a range by elapsed time, with the mode bits choosing direction and what
 * happens at an end. Running past an end wraps, reflects or goes through Stop, which clears the
 * mode before it calls the completion procedure. The procedure may therefore restart the
 * interpolator, and UpdateValue returns the value as it stands afterwards.
 */
#include "animation/C4Interpolator.h"

#include <cmath>

#include "core/C4Time.h"

namespace C4
{
	Interpolator::Interpolator(float v, float r, uint32 m) : rate(r), mode(m)
	{
		SetValue(v);
	}

	void Interpolator::SetValue(float v)
	{
		value = (v < minValue) ? minValue : ((v > maxValue) ? maxValue : v);
	}

	void Interpolator::SetRange(float min, float max)
	{
		if (min > max)
		{
			float t = min;
			min = max;
			max = t;
		}

		minValue = min;
		maxValue = max;
		// Clamps the current value again, as it may lie outside the new range.
		SetValue(value);
	}

	void Interpolator::Set(float v, float r, uint32 m)
	{
		SetValue(v);
		rate = r;
		mode = m;
	}

	void Interpolator::Stop(float v)
	{
		value = v;
		mode = kInterpolatorStop;

		// Last, because the procedure may start a new run.
		if (completionProc) (*completionProc)(this, completionCookie);
	}

	float Interpolator::UpdateValue()
	{
		return (UpdateValue((TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F));
	}

	float Interpolator::UpdateValue(float dt)
	{
		if ((!(mode & (kInterpolatorForward | kInterpolatorBackward))) || (!(dt > 0.0F))) return (value);

		// Direction comes from the mode bits alone, so the sign of the rate has no effect.
		float step = std::fabs(rate) * dt;
		float range = maxValue - minValue;
		bool forward = ((mode & kInterpolatorForward) != 0);
		bool loop = ((mode & kInterpolatorLoop) != 0);
		bool oscillate = ((mode & kInterpolatorOscillate) != 0);

		if (!(range > 0.0F))
		{
			// An empty range has nowhere to run: a loop stays put, a single run is over at once.
			if (!loop) Stop((forward) ? maxValue : minValue);
			return (value);
		}

		if ((loop) && (oscillate))
		{
			// Unfold the back-and-forth into one run over twice the range.
			float cycle = range * 2.0F;
			// With range 0 to 1, a backward value of 0.75 unfolds to 1.25; a step of 0.5 gives
			// 1.75, which folds back to 0.25, still backward.
			float u = (forward) ? value - minValue : cycle - (value - minValue);
			u = std::fmod(u + step, cycle);
			if (u <= range)
			{
				value = minValue + u;
				mode = (mode & ~kInterpolatorBackward) | kInterpolatorForward;
			}
			else
			{
				value = minValue + (cycle - u);
				mode = (mode & ~kInterpolatorForward) | kInterpolatorBackward;
			}

			return (value);
		}

		if (forward)
		{
			float v = value + step;
			// Landing exactly on the end does not stop the run; the next update does.
			if (v <= maxValue)
			{
				value = v;
			}
			else if (loop)
			{
				value = minValue + std::fmod(v - minValue, range);
			}
			else if (oscillate)
			{
				// The overshoot is reflected: 1.25 in a range of 0 to 1 becomes 0.75. One longer
				// than the range finishes the return trip too.
				v = maxValue - (v - maxValue);
				mode = (mode & ~kInterpolatorForward) | kInterpolatorBackward;
				if (v < minValue) Stop(minValue);
				else value = v;
			}
			else
			{
				Stop(maxValue);
			}
		}
		else
		{
			float v = value - step;
			if (v >= minValue)
			{
				value = v;
			}
			else if (loop)
			{
				value = maxValue - std::fmod(maxValue - v, range);
			}
			else
			{
				Stop(minValue);
			}
		}

		return (value);
	}
}
