#pragma once

#include "core/C4Math.h"
#include "effects/C4Particles.h"

namespace C4
{
	// The material attribute of burning surfaces and flame particles: how the noise texture of a flame drifts.
	class FireAttribute
	{
		public:

			// Fills the FlameParticle::kNoiseVelocityCount drift velocities (texture units per ms) of a flame for a
			// noise scale above 0: one per noise layer, each finer layer drifting faster and turned further, all of
			// them upward. The same scale always gives the same velocities; a scale of 0 or below gives none moving.
			static void CalculateNoiseVelocities(int32 noiseScale, Vector2D *velocity);
	};
}
