#pragma once

#include "effects/C4Particles.h"

// An ember or a smoke puff of an explosion.
struct ExplosionParticle : C4::Particle
{
	static constexpr C4::int32 kSmokePuff = -1;

	C4::int32 smokeTimer;        // an ember's ms toward its next puff (0 to 31), or kSmokePuff

	void Pack(C4::Packer& data) const;
	void Unpack(C4::Unpacker& data);
};

// The fiery burst of an exploding projectile: embers thrown out from the system's position, each shedding smoke
// puffs that grow, darken and fade. The engine deletes the system once the last particle is gone. Each projectile's
// explosion is its own type (below); they share everything else.
class ExplosionParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::int32 kMaxParticleCount = 768;
		static constexpr C4::int32 kEmberCount = 40;
		static constexpr C4::int32 kSmokeInterval = 32;      // ms of frame time per puff of an ember

		~ExplosionParticleSystem() override;

		// The burst, unless the system already holds particles.
		void Preprocess() override;

		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	protected:

		explicit ExplosionParticleSystem(C4::Type type);

	private:

		C4::ParticlePool<ExplosionParticle> particlePool;
		ExplosionParticle particleArray[kMaxParticleCount];
};

class FireballExplosionParticleSystem final : public ExplosionParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'frex';

		FireballExplosionParticleSystem() : ExplosionParticleSystem(kParticleSystemType) {}
};

class GrenadeExplosionParticleSystem final : public ExplosionParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'grex';

		GrenadeExplosionParticleSystem() : ExplosionParticleSystem(kParticleSystemType) {}
};

class RocketExplosionParticleSystem final : public ExplosionParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'rkex';

		RocketExplosionParticleSystem() : ExplosionParticleSystem(kParticleSystemType) {}
};
