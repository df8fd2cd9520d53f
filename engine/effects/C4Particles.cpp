#include "effects/C4Particles.h"

#include "world/C4World.h"

namespace C4
{
	Particle *ParticlePoolBase::NewParticle()
	{
		Particle *particle = freeParticle;
		if (particle)
		{
			freeParticle = particle->nextParticle;
		}
		else if (unusedIndex < particleCount)
		{
			particle = reinterpret_cast<Particle *>(firstRecord + static_cast<std::ptrdiff_t>(unusedIndex) * recordSize);
			unusedIndex++;
		}
		else
		{
			return (nullptr);
		}

		particle->prevParticle = nullptr;
		particle->nextParticle = nullptr;
		return (particle);
	}

	void ParticlePoolBase::ReleaseParticle(Particle *particle)
	{
		particle->prevParticle = nullptr;
		particle->nextParticle = freeParticle;
		freeParticle = particle;
	}

	ParticleSystem::ParticleSystem(Type type, ParticlePoolBase *pool, int32 style, const char *texture) : Effect(kEffectParticleSystem), particleSystemType(type), particlePool(pool), particleStyle(style), textureName(texture)
	{
	}

	ParticleSystem::~ParticleSystem()
	{
		if (particleWorld) particleWorld->RemoveParticleSystem(this);
	}

	void ParticleSystem::AddParticle(Particle *particle)
	{
		if (!particle) return;

		particle->prevParticle = lastParticle;
		particle->nextParticle = nullptr;
		if (lastParticle) lastParticle->nextParticle = particle;
		else firstParticle = particle;
		lastParticle = particle;
		liveParticleCount++;
	}

	void ParticleSystem::FreeParticle(Particle *particle)
	{
		if (!particle) return;

		if (particle->prevParticle) particle->prevParticle->nextParticle = particle->nextParticle;
		else firstParticle = particle->nextParticle;
		if (particle->nextParticle) particle->nextParticle->prevParticle = particle->prevParticle;
		else lastParticle = particle->prevParticle;
		liveParticleCount--;

		if (particlePool) particlePool->ReleaseParticle(particle);
	}

	void ParticleSystem::FreeAllParticles()
	{
		while (firstParticle) FreeParticle(firstParticle);
	}

	bool ParticleSystem::AnimateParticles()
	{
		return (firstParticle != nullptr);
	}

	bool ParticleSystem::CalculateBoundingSphere(BoundingSphere *) const
	{
		return (false);
	}

	void ParticleSystem::Preprocess()
	{
		Effect::Preprocess();

		World *world = GetWorld();
		if (world != particleWorld)
		{
			if (particleWorld) particleWorld->RemoveParticleSystem(this);
			if (world) world->AddParticleSystem(this);
		}
	}

	void ParticleSystem::Neutralize()
	{
		if (particleWorld) particleWorld->RemoveParticleSystem(this);
		Effect::Neutralize();
	}
}
