#pragma once

#include "core/C4Types.h"

namespace C4
{
	// Interpolator mode bits. Neither direction bit set means stopped.
	enum : uint32
	{
		kInterpolatorStop = 0,
		kInterpolatorForward = 1 << 0,
		kInterpolatorBackward = 1 << 1,
		kInterpolatorLoop = 1 << 2,          // wraps round at either end and never stops
		kInterpolatorOscillate = 1 << 3      // turns round at the far end; stops back at the near end unless looping
	};

	// A value that runs through a range at a rate (units per ms) under the mode bits. A run that is not looping
	// stops at its end: the value stays there, GetMode reads 0 and the completion procedure is called once.
	// With oscillation the end of a forward run is the maximum turned into a backward run that ends at the
	// minimum; looping oscillation turns at both ends. Every value set is clamped into the range.
	class Interpolator
	{
		public:

			using CompletionProc = void (Interpolator *interpolator, void *cookie);

			Interpolator() = default;
			Interpolator(float value, float rate, uint32 mode);

			float GetValue() const { return (value); }
			void SetValue(float v);

			float GetRate() const { return (rate); }
			void SetRate(float r) { rate = r; }

			uint32 GetMode() const { return (mode); }
			void SetMode(uint32 m) { mode = m; }

			float GetMinValue() const { return (minValue); }
			float GetMaxValue() const { return (maxValue); }

			// Sets the range (given either way round) and clamps the value into it. Default 0 .. 1.
			void SetRange(float min, float max);

			void Set(float v, float r, uint32 m);

			// Called when a run that does not loop reaches its end; the procedure may set the interpolator again.
			void SetCompletionProc(CompletionProc *proc, void *cookie = nullptr) { completionProc = proc; completionCookie = cookie; }
			CompletionProc *GetCompletionProc() const { return (completionProc); }
			void *GetCompletionCookie() const { return (completionCookie); }

			// Advances the value by the time manager's frame time (0 without one), or by dt ms. Returns the new value.
			float UpdateValue();
			float UpdateValue(float dt);

		private:

			float value = 0.0F;
			float rate = 1.0F;
			uint32 mode = kInterpolatorStop;
			float minValue = 0.0F;
			float maxValue = 1.0F;

			CompletionProc *completionProc = nullptr;
			void *completionCookie = nullptr;

			void Stop(float v);
	};
}
