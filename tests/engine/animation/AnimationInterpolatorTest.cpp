// The interpolator that drives animation time: directions, looping, oscillation, stopping and clamping.

#include "animation/C4Interpolator.h"
#include "core/C4Time.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// Steps an interpolator by given times and checks its value, its mode and its completion
	// calls. A table of cases covers the mode bits, and separate tests cover the rate, the global
	// time manager, clamping and empty ranges. The completion procedures report back through the
	// cookie pointer given with them, which must outlive the interpolator's updates.
	struct CompletionCount
	{
		int calls = 0;
		// Lies outside the range 0 to 100 used by the cases, so a value that was not written
		// stands out; the 99 below does the same for the mode.
		float valueAtCall = -1.0F;
		uint32 modeAtCall = 99;
	};

	// Reads the interpolator from inside the call, which shows the state a completion procedure
	// finds. The cookie must point to a CompletionCount.
	void CountCompletion(Interpolator *interpolator, void *cookie)
	{
		CompletionCount *count = static_cast<CompletionCount *>(cookie);
		count->calls++;
		count->valueAtCall = interpolator->GetValue();
		count->modeAtCall = interpolator->GetMode();
	}

	struct StepCase
	{
		const char *name;
		float start;
		uint32 mode;
		float step;              // ms at rate 1 over the range 0 .. 100
		float value;
		// Zero means stopped. An oscillation without a loop also swaps its direction bit when it
		// turns.
		uint32 modeAfter;
		int completions;
	};

	constexpr uint32 F = kInterpolatorForward, B = kInterpolatorBackward, L = kInterpolatorLoop, O = kInterpolatorOscillate;

	// Wraps subtract the range: 90 + 30 = 120 becomes 20, and 1050 becomes 50. Turns reflect: 120
	// becomes 80 going backward. In the longest case, 330 from 30 is spent as 70 up, 100 down, 100
	// up and 60 down, which ends at 40 going backward.
	const StepCase stepCases[] =
	{
		{"forward inside the range", 10.0F, F, 30.0F, 40.0F, F, 0},
		{"forward stops at the end", 90.0F, F, 30.0F, 100.0F, 0, 1},
		{"backward stops at the start", 10.0F, B, 30.0F, 0.0F, 0, 1},
		{"forward loop wraps to the start", 90.0F, F | L, 30.0F, 20.0F, F | L, 0},
		{"backward loop wraps to the end", 10.0F, B | L, 30.0F, 80.0F, B | L, 0},
		{"a loop wraps many ranges in one step", 0.0F, F | L, 1050.0F, 50.0F, F | L, 0},
		{"oscillation turns back at the end", 90.0F, F | O, 30.0F, 80.0F, B | O, 0},
		{"oscillation stops back at the start", 90.0F, F | O, 150.0F, 0.0F, 0, 1},
		{"looping oscillation turns at the end", 90.0F, F | O | L, 30.0F, 80.0F, B | O | L, 0},
		{"looping oscillation turns at the start", 10.0F, B | O | L, 30.0F, 20.0F, F | O | L, 0},
		{"looping oscillation over more than a cycle", 30.0F, F | O | L, 330.0F, 40.0F, B | O | L, 0},
		{"a stopped interpolator stays", 40.0F, 0, 30.0F, 40.0F, 0, 0},
		{"a loop bit alone does not run", 40.0F, L, 30.0F, 40.0F, L, 0}
	};
}

TEST(AnimationInterpolatorTest, StepsFollowTheModeBits)
{
	for (const StepCase& c : stepCases)
	{
		SCOPED_TRACE(c.name);

		Interpolator interpolator;
		CompletionCount count;
		interpolator.SetRange(0.0F, 100.0F);
		// Must come after SetRange: a start of 90 would be clamped to 1 in the default range from
		// 0 to 1.
		interpolator.Set(c.start, 1.0F, c.mode);
		interpolator.SetCompletionProc(&CountCompletion, &count);

		EXPECT_NEAR(interpolator.UpdateValue(c.step), c.value, 1.0e-4F);
		EXPECT_EQ(interpolator.GetMode(), c.modeAfter);
		EXPECT_EQ(count.calls, c.completions);
		if (c.completions != 0)
		{
			// The procedure sees the run already over, at its end.
			EXPECT_EQ(count.modeAtCall, 0U);
			EXPECT_FLOAT_EQ(count.valueAtCall, c.value);
		}

		// Once stopped, further frames change nothing and call nothing.
		if (c.modeAfter == 0)
		{
			interpolator.UpdateValue(50.0F);
			EXPECT_FLOAT_EQ(interpolator.GetValue(), c.value);
			EXPECT_EQ(count.calls, c.completions);
		}
	}
}

TEST(AnimationInterpolatorTest, RateScalesTheStepAndTheFrameTimeDrivesIt)
{
	Interpolator interpolator(0.0F, 0.5F, kInterpolatorForward);
	interpolator.SetRange(0.0F, 1000.0F);
	// 100 ms at rate 0.5 moves the value by 50.
	EXPECT_FLOAT_EQ(interpolator.UpdateValue(100.0F), 50.0F);

	// Without a time manager there is no frame time, so nothing moves.
	TimeMgr *saved = TheTimeMgr;
	TheTimeMgr = nullptr;
	EXPECT_FLOAT_EQ(interpolator.UpdateValue(), 50.0F);

	TimeMgr time(16);
	// The global now points at a local object, so it is put back before the test ends.
	TheTimeMgr = &time;
	time.SetDeltaTime(20, 20.0F);
	// The manager's 20 ms at rate 0.5 adds 10 to the 50 already reached.
	EXPECT_FLOAT_EQ(interpolator.UpdateValue(), 60.0F);
	TheTimeMgr = saved;

	// A step of no time, or backwards in time, is not a step.
	EXPECT_FLOAT_EQ(interpolator.UpdateValue(0.0F), 60.0F);
	EXPECT_FLOAT_EQ(interpolator.UpdateValue(-30.0F), 60.0F);
}

TEST(AnimationInterpolatorTest, ValuesAreClampedIntoTheRange)
{
	Interpolator interpolator;
	EXPECT_FLOAT_EQ(interpolator.GetMinValue(), 0.0F);
	EXPECT_FLOAT_EQ(interpolator.GetMaxValue(), 1.0F);

	interpolator.SetRange(320.0F, 944.0F);
	// The value was 0, below the new range, and is pulled up to its minimum.
	EXPECT_FLOAT_EQ(interpolator.GetValue(), 320.0F);

	// Setting a value clamps it even in loop mode; only a step wraps.
	interpolator.Set(1440.0F, 1.0F, kInterpolatorBackward | kInterpolatorLoop);
	EXPECT_FLOAT_EQ(interpolator.GetValue(), 944.0F);
	interpolator.SetValue(-5.0F);
	EXPECT_FLOAT_EQ(interpolator.GetValue(), 320.0F);

	// A narrower range pulls the value in; a range given the wrong way round is the same range.
	interpolator.SetValue(900.0F);
	interpolator.SetRange(800.0F, 100.0F);
	EXPECT_FLOAT_EQ(interpolator.GetMinValue(), 100.0F);
	EXPECT_FLOAT_EQ(interpolator.GetMaxValue(), 800.0F);
	EXPECT_FLOAT_EQ(interpolator.GetValue(), 800.0F);
}

TEST(AnimationInterpolatorTest, EmptyRangeFinishesASingleRunAndHoldsALoop)
{
	CompletionCount count;
	Interpolator once(0.0F, 1.0F, kInterpolatorForward);
	once.SetRange(5.0F, 5.0F);
	once.SetCompletionProc(&CountCompletion, &count);
	// The start value 0 was pulled to 5 by the range. Start and end coincide, so the first step
	// already completes the run.
	EXPECT_FLOAT_EQ(once.UpdateValue(16.0F), 5.0F);
	EXPECT_EQ(once.GetMode(), 0U);
	EXPECT_EQ(count.calls, 1);

	// A loop over no length has nothing to wrap by, so it must hold its value and go on running
	// without a completion.
	Interpolator loop(0.0F, 1.0F, kInterpolatorForward | kInterpolatorLoop);
	loop.SetRange(5.0F, 5.0F);
	EXPECT_FLOAT_EQ(loop.UpdateValue(16.0F), 5.0F);
	EXPECT_EQ(loop.GetMode(), kInterpolatorForward | kInterpolatorLoop);
}

namespace
{
	// Starts a second run from the completion procedure, as a turn animation handing over to another would.
	void RestartBackward(Interpolator *interpolator, void *cookie)
	{
		(*static_cast<int *>(cookie))++;
		// Runs inside UpdateValue, so the mode and value set here must survive the rest of that
		// call.
		interpolator->Set(interpolator->GetMaxValue(), 1.0F, kInterpolatorBackward);
	}
}

TEST(AnimationInterpolatorTest, CompletionProcedureMayStartANewRun)
{
	int calls = 0;
	Interpolator interpolator(0.0F, 1.0F, kInterpolatorForward);
	interpolator.SetRange(0.0F, 100.0F);
	interpolator.SetCompletionProc(&RestartBackward, &calls);

	// Overshoots the end by 20. That remainder is dropped and not spent on the new run, which
	// therefore stands at 100.
	interpolator.UpdateValue(120.0F);
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(interpolator.GetMode(), kInterpolatorBackward);
	EXPECT_FLOAT_EQ(interpolator.GetValue(), 100.0F);

	interpolator.UpdateValue(30.0F);
	EXPECT_FLOAT_EQ(interpolator.GetValue(), 70.0F);
	// The second run has reached only 70, short of its end at 0, so there is no second completion.
	EXPECT_EQ(calls, 1);
}
