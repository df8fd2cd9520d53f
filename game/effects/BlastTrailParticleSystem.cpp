/*
 * Strews short-lived, slowly drifting particles along the path of something that moves. EmitTrail
 * takes them from a fixed pool and AnimateParticles moves, fades and ages them by the frame's
 * time.
 */
#include "game/effects/BlastTrailParticleSystem.h"

#include "core/C4Time.h"
#include "game/effects/ParticleSupport.h"

using namespace C4;

BlastTrailParticleSystem::BlastTrailParticleSystem() : ParticleSystem(kParticleSystemType, &particlePool, 0), particlePool(kMaxParticleCount, particleArray)
{
	// A trail reaches far from its node, so it is drawn wherever the camera looks.
	SetVisibilityProc(&Node::AlwaysVisible);
	SetOcclusionProc(&Node::NeverOccluded);
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
	SetActiveUpdateFlags(GetActiveUpdateFlags() & ~kUpdateVisibility);
	SetParticleSystemFlags(kParticleSystemSoftDepth);
}

BlastTrailParticleSystem::~BlastTrailParticleSystem() = default;

void BlastTrailParticleSystem::EmitTrail(int32 count, const Point3D& position, const Vector3D& step)
{
	for (int32 i = 0; i < count; i++)
	{
		Particle *particle = particlePool.NewParticle();
		// With the pool used up, the rest of the count is dropped.
		if (!particle) break;

		particle->lifeTime = 500 + Math::Random(750);
		particle->radius = 0.015F;
		particle->color.Set(1.0F, 1.0F, Math::RandomFloat(1.0F), 1.0F);
		// A random point between position and position - step, so the particles spread over the
		// whole stretch instead of clumping at its end.
		particle->position = position - step * Math::RandomFloat(1.0F);

		int32 a = Math::Random(256);
		int32 b = Math::Random(128);
		float e = Math::RandomFloat(0.0001F);
		particle->velocity = ParticleSupport::GetTableVelocity(e, b, a);
		AddParticle(particle);
	}
}

bool BlastTrailParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();

	return (ParticleSupport::AgeParticles<Particle>(this, dt, [&](Particle *particle)
	{
		particle->position += particle->velocity * dtf;
		// The fade joins without a jump: 250 ms times 0.004 is 1.0, and 125 ms left gives 0.5.
		if (particle->lifeTime < 250) particle->color.alpha = static_cast<float>(particle->lifeTime) * 0.004F;
		return (true);
	}));
}
