#pragma once

#include "effects/C4Particles.h"

struct StarRecord;

// The night sky: one particle per star of the catalogue "star/Earth" on the unit sphere around the system, z toward
// the north celestial pole and x toward right ascension 0, shaded by magnitude. The stars are not packed; the sky is
// built from the catalogue whenever the system is preprocessed for play and has none yet.
class StarFieldParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'star';
		static constexpr C4::int32 kMaxParticleCount = 12000;
		static constexpr const char *kCatalogueName = "star/Earth";

		StarFieldParticleSystem();
		~StarFieldParticleSystem() override;

		static C4::ParticleSystem *Construct();

		// Builds the sky unless the node is open in the world editor or already holds its stars.
		void Preprocess() override;

		// Stars neither move, age nor die.
		bool AnimateParticles() override;

		// Adds a particle for each of the stars while the pool has records.
		void AddStars(const StarRecord *star, C4::int32 count);

	private:

		C4::ParticlePool<> particlePool;
		C4::Particle particleArray[kMaxParticleCount];
};
