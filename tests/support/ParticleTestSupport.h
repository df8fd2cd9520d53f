#pragma once

#include "cameras/C4Camera.h"
#include "core/C4Math.h"
#include "core/C4Time.h"
#include "support/CodeWorldTest.h"

namespace TestSupport
{
	// Scripts the engine's random numbers while it lives: by default Random(n) = n − 1 and RandomFloat(x) = x / 2,
	// the ends of the ranges that edge cases need.
	class ScriptedRandom
	{
		public:

			static C4::int32 Highest(C4::int32 n) { return (n - 1); }
			static C4::int32 Lowest(C4::int32) { return (0); }
			static float Half(float x) { return (x * 0.5F); }

			explicit ScriptedRandom(C4::Math::RandomScriptProc *integerProc = &Highest, C4::Math::RandomFloatScriptProc *floatProc = &Half) { C4::Math::SetRandomScript(integerProc, floatProc); }
			~ScriptedRandom() { C4::Math::SetRandomScript(nullptr, nullptr); }

			ScriptedRandom(const ScriptedRandom&) = delete;
			ScriptedRandom& operator =(const ScriptedRandom&) = delete;
	};

	// A world built in code and seen from a camera at its origin, stepped one frame at a time with a chosen frame time.
	class ParticleWorldTest : public CodeWorldTest
	{
		protected:

			C4::Camera *camera = nullptr;

			void SetUp() override
			{
				CodeWorldTest::SetUp();
				camera = AddNode(new C4::Camera('tcam'));
				world->SetCamera(camera);
			}

			// A frame of dt ms: the world moves, then is rendered unless unseen.
			void Frame(C4::int32 dt, bool seen = true)
			{
				C4::TheTimeMgr->SetDeltaTime(dt, static_cast<float>(dt));
				world->Move();
				if (seen) world->Render();
			}
	};
}
