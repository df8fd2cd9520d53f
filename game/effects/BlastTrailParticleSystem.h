#pragma once

#include "effects/C4Particles.h"

// The sparks a blaster shot leaves along its way, one per whole unit it crosses. It is owned by its zone; the shot
// sets the engine's self-destruct flag when it goes, so the trail dies out after it.
class BlastTrailParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'bltr';
		static constexpr C4::int32 kMaxParticleCount = 128;

		BlastTrailParticleSystem();
		~BlastTrailParticleSystem() override;

		// count sparks somewhere on this frame's step, which ends at position and was step long (world space);
		// fewer when the pool runs out.
		void EmitTrail(C4::int32 count, const C4::Point3D& position, const C4::Vector3D& step);

		bool AnimateParticles() override;

	private:

		C4::ParticlePool<> particlePool;
		C4::Particle particleArray[kMaxParticleCount];
};
