#include "effects/C4FireAttribute.h"

namespace C4
{
	void FireAttribute::CalculateNoiseVelocities(int32 noiseScale, Vector2D *velocity)
	{
		constexpr int32 count = FlameParticle::kNoiseVelocityCount;
		if (noiseScale <= 0)
		{
			for (int32 k = 0; k < count; k++) velocity[k].Set(0.0F, 0.0F);
			return;
		}

		// Layer k drifts at (k + 1) / (scale · 1000) per ms, leaning 1/8 turn further from straight up per layer,
		// alternately left and right, so the layers never move together.
		float base = 1.0e-3F / static_cast<float>(noiseScale);
		for (int32 k = 0; k < count; k++)
		{
			float speed = base * static_cast<float>(k + 1);
			int32 step = ((k & 1) ? -1 : 1) * (k + 1) * 4;
			int32 index = (64 + step) & 255;
			velocity[k].Set(Math::cosineTable[index] * speed, Math::sineTable[index] * speed);
		}
	}
}
