/*
 * Turns positions handed in by an owner into fading puffs. AddTrailParticle fills a record from a
 * fixed pool, and AnimateParticles ages, widens and fades the records on the frame's clock.
 * Nothing is emitted here, so the trail stops growing once the owner stops calling.
 */
#include "game/effects/SmokeTrailParticleSystem.h"

#include "core/C4Time.h"
#include "game/effects/ParticleSupport.h"

using namespace C4;

SmokeTrailParticleSystem::SmokeTrailParticleSystem(const ColorRGBA& color, const char *texture) : ParticleSystem(kParticleSystemType, &particlePool, 0, texture), particlePool(kMaxParticleCount, particleArray), trailColor(color)
{
	GetEffectRenderable()->SetBlendState(kBlendInterpolate);

	// A trail reaches far from its node, so it is drawn wherever the camera looks.
	SetVisibilityProc(&Node::AlwaysVisible);
	SetOcclusionProc(&Node::NeverOccluded);
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
	SetActiveUpdateFlags(GetActiveUpdateFlags() & ~kUpdateVisibility);
}

SmokeTrailParticleSystem::~SmokeTrailParticleSystem() = default;

void SmokeTrailParticleSystem::AddTrailParticle(const Point3D& position, int32 lifeTime, float radius)
{
	Particle *particle = particlePool.NewParticle();
	if (!particle) return;

	particle->lifeTime = lifeTime;
	particle->radius = radius;
	particle->color = trailColor;
	particle->orientation = ParticleSupport::GetRandomOrientation();
	particle->position = position;
	AddFarthestParticle(particle);
}

bool SmokeTrailParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();

	return (ParticleSupport::AgeParticles<Particle>(this, dt, [&](Particle *particle)
	{
		particle->radius += dtf * 0.0005F;
		// The fade takes the last second. With a trail alpha of 0.5 and 400 ms left, 400 × 0.5 ×
		// 0.001 gives 0.2. Working from trailColor, not from the particle's present alpha, keeps
		// the fall linear at any frame rate.
		if (particle->lifeTime < 1000) particle->color.alpha = static_cast<float>(particle->lifeTime) * trailColor.alpha * 0.001F;
		return (true);
	}));
}
