/*
 * Bursts embers once and lets them seed smoke, with both kinds in one pool and one list. The sign
 * of smokeTimer tells them apart: an ember's is 0 or more, a puff's is kSmokePuff. Preprocess
 * makes the embers; AnimateParticles then moves them in straight lines and takes puffs from the
 * same pool, while puffs stay where they were made. When the pool is empty, embers fly on without
 * smoke.
 */
#include "game/effects/ExplosionParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/C4Time.h"
#include "game/effects/ParticleSupport.h"
#include "world/C4Packing.h"

using namespace C4;

void ExplosionParticle::Pack(Packer& data) const
{
	Particle::Pack(data);
	data << smokeTimer;
}

void ExplosionParticle::Unpack(Unpacker& data)
{
	Particle::Unpack(data);
	data >> smokeTimer;

	// Held to what a frame can leave, so the next frame's sum cannot overflow.
	smokeTimer = (smokeTimer < 0) ? kSmokePuff : std::min(smokeTimer, ExplosionParticleSystem::kSmokeInterval - 1);
}

ExplosionParticleSystem::ExplosionParticleSystem(Type type) : ParticleSystem(type, &particlePool, 0, "texture/Trail"), particlePool(kMaxParticleCount, particleArray)
{
	GetEffectRenderable()->SetBlendState(kBlendInterpolate);
	SetParticleSystemFlags(kParticleSystemSelfDestruct);

	// Nothing registers the explosions, so a saved game could not build one again.
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
}

ExplosionParticleSystem::~ExplosionParticleSystem() = default;

void ExplosionParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();
	if (GetFirstParticle()) return;

	Point3D center = ParticleSupport::GetEmissionCenter(this);
	for (int32 i = 0; i < kEmberCount; i++)
	{
		ExplosionParticle *particle = particlePool.NewParticle();
		if (!particle) break;

		particle->lifeTime = 200 + Math::Random(800);
		particle->radius = 0.1F + Math::RandomFloat(0.5F);
		particle->color.Set(1.0F, 0.25F + Math::RandomFloat(0.5F), 0.0F, 1.0F);
		particle->orientation = ParticleSupport::GetRandomOrientation();
		particle->position = center;

		float s = 0.001F + Math::RandomFloat(0.015F);
		int32 e = Math::Random(128);
		int32 f = Math::Random(256);
		particle->velocity = ParticleSupport::GetTableVelocity(s, e, f);
		particle->smokeTimer = 0;

		AddParticle(particle);
	}
}

bool ExplosionParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	sphere->center.Set(0.0F, 0.0F, 0.0F);
	sphere->radius = 25.15F;
	return (true);
}

bool ExplosionParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();

	// The same for every puff this frame.
	float darken = std::exp(-0.007F * dtf);

	return (ParticleSupport::AgeParticles<ExplosionParticle>(this, dt, [&](ExplosionParticle *particle)
	{
		int32 life = particle->lifeTime;
		// The min keeps a puff from brightening: one shed by an ember at alpha 0.2 holds 0.2 until
		// its own life falls under 100 ms, where a plain assignment would lift it to almost 1 at
		// 499 ms.
		if (life < 500) particle->color.alpha = std::min(particle->color.alpha, static_cast<float>(life) * 0.002F);

		if (particle->smokeTimer < 0)
		{
			particle->radius += dtf * 0.001F;
			// The factor is exponential in time, so two frames of 10 ms darken as much as one of
			// 20. Blue is left out because embers start with 0 and puffs copy their colour.
			particle->color.red *= darken;
			particle->color.green *= darken;
			return (true);
		}

		Vector3D displacement = particle->velocity * dtf;
		particle->position += displacement;

		// A timer at 20 and a 50 ms frame give t = 70: two puffs, with 6 ms carried over to the
		// next frame.
		int32 t = particle->smokeTimer + dt;
		int32 count = t / kSmokeInterval;
		particle->smokeTimer = t - kSmokeInterval * count;

		for (int32 k = 0; k < count; k++)
		{
			ExplosionParticle *puff = particlePool.NewParticle();
			if (!puff) break;

			puff->lifeTime = 500 + Math::Random(750);
			puff->radius = 0.2F;
			puff->color = particle->color;
			puff->orientation = ParticleSupport::GetRandomOrientation();
			// A random point on this frame's step, so the puffs of a long frame spread along the
			// path instead of bunching at its end.
			puff->position = particle->position - displacement * Math::RandomFloat(1.0F);
			puff->smokeTimer = ExplosionParticle::kSmokePuff;
			AddParticle(puff);
		}

		return (true);
	}));
}
