#pragma once

#include "effects/C4Particles.h"

namespace Ruvello
{
	// A burst of sparks that fly out from the system's position, fall, bounce off the plane z = 0 and fade.
	class SparkParticleSystem : public C4::ParticleSystem
	{
		public:

			static constexpr C4::Type kParticleSystemSparks = 'sprk';
			static constexpr int32_t kMaxParticleCount = 100;

			// The burst of a system that the engine creates through the registration (one placed in a world file).
			static constexpr int32_t kDefaultSparkCount = 20;

			// A one-shot burst of count sparks that deletes itself when the last one dies.
			explicit SparkParticleSystem(int32_t count);

			// For the registration: a burst of kDefaultSparkCount that stays after its sparks are gone.
			SparkParticleSystem();

			~SparkParticleSystem() override;

			int32_t GetSparkCount() const { return (sparkCount); }

			void Preprocess() override;
			bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
			bool AnimateParticles() override;

		private:

			C4::ParticlePool<> particlePool;
			C4::Particle particleArray[kMaxParticleCount];
			int32_t sparkCount;
	};
}
