#pragma once

#include "effects/C4Particles.h"

// The smoke or vapour trail behind a flying projectile, fed one puff at a time by its owner. It never deletes itself:
// the owner removes it, or sets the engine's self-destruct flag so that it goes once its last puff has faded.
class SmokeTrailParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'smtr';
		static constexpr C4::int32 kMaxParticleCount = 160;

		// textureName is kept, not copied: a name that lives as long as the trail.
		SmokeTrailParticleSystem(const C4::ColorRGBA& color, const char *textureName);
		~SmokeTrailParticleSystem() override;

		const C4::ColorRGBA& GetTrailColor() const { return (trailColor); }

		// Adds a puff at a world position, drawn behind the others; nothing when the pool is full.
		void AddTrailParticle(const C4::Point3D& position, C4::int32 lifeTime, float radius);

		bool AnimateParticles() override;

	private:

		C4::ParticlePool<> particlePool;
		C4::Particle particleArray[kMaxParticleCount];
		C4::ColorRGBA trailColor;
};
