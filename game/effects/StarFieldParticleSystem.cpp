/*
 * Converts catalogue records into particles that stay fixed for the life of the system. Preprocess
 * borrows the catalogue for the length of one AddStars call, which maps angles to positions and
 * magnitudes to size and grey. After that AnimateParticles has nothing to do.
 */
#include "game/effects/StarFieldParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "game/effects/StarResource.h"

using namespace C4;

StarFieldParticleSystem::StarFieldParticleSystem() : ParticleSystem(kParticleSystemType, &particlePool, 0), particlePool(kMaxParticleCount, particleArray)
{
	SetVisibilityProc(&Node::AlwaysVisible);
	SetOcclusionProc(&Node::NeverOccluded);
	SetParticleSystemFlags(kParticleSystemSoftDepth | kParticleSystemPointSprite | kParticleSystemNonpersistent);
}

StarFieldParticleSystem::~StarFieldParticleSystem() = default;

ParticleSystem *StarFieldParticleSystem::Construct()
{
	return (new StarFieldParticleSystem);
}

void StarFieldParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();

	// A second preprocess finds the sky built: the stars would only be doubled or, with the pool full, cut short.
	if ((GetManipulator()) || (GetFirstParticle())) return;

	StarResource *resource = StarResource::Get(kCatalogueName);
	// Without a catalogue the sky stays empty, and a later Preprocess tries again.
	if (!resource) return;

	AddStars(resource->GetStarData(), resource->GetStarCount());
	// The particles hold computed values and no pointer into the table, so the resource can go
	// now.
	resource->Release();
}

bool StarFieldParticleSystem::AnimateParticles()
{
	return (true);
}

void StarFieldParticleSystem::AddStars(const StarRecord *star, int32 count)
{
	for (int32 index = 0; index < count; index++, star++)
	{
		Particle *particle = particlePool.NewParticle();
		if (!particle) break;

		// Theta is measured from the pole and 12 hours make half a turn: declination 0 at 6 hours
		// gives theta 90°, phi 90° and the position (0, 1, 0).
		float theta = (90.0F - star->declination) * K::radians;
		float phi = star->rightAscension * K::pi / 12.0F;
		float sinTheta = std::sin(theta);
		particle->position.Set(sinTheta * std::cos(phi), sinTheta * std::sin(phi), std::cos(theta));

		// Bright stars differ in size, faint ones in grey. Magnitude 0 gives brightness 0.6, full
		// white and radius 0.006; magnitude 4 gives 0.12, grey 0.48 and the smallest radius,
		// 0.0025. Grey never drops below 0.15.
		float brightness = (1.0F - star->magnitude * 0.2F) * 0.6F;
		float grey = (brightness >= 0.25F) ? 1.0F : std::max(brightness * 4.0F, 0.15F);
		particle->color.Set(grey, grey, grey, 1.0F);
		particle->radius = std::max(brightness, 0.25F) * 0.01F;

		// Never counted down.
		particle->lifeTime = 2147483647;
		AddParticle(particle);
	}
}
