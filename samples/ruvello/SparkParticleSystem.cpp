/*
 * Fills a fixed pool with one burst of sparks and moves them until their lifetimes run out.
 * Preprocess creates the particles in world space, and AnimateParticles then ages, moves, bounces
 * and frees them each time it is called.
 */
#include "SparkParticleSystem.h"

#include "core/C4Time.h"

using namespace C4;

namespace Ruvello
{
	SparkParticleSystem::SparkParticleSystem(int32 count) : ParticleSystem(kParticleSystemSparks, &particlePool, 1), particlePool(kMaxParticleCount, particleArray), sparkCount(count)
	{
		SetParticleSystemFlags(kParticleSystemSelfDestruct);
	}

	SparkParticleSystem::SparkParticleSystem() : ParticleSystem(kParticleSystemSparks, &particlePool, 1), particlePool(kMaxParticleCount, particleArray), sparkCount(kDefaultSparkCount)
	{
	}

	SparkParticleSystem::~SparkParticleSystem() = default;

	void SparkParticleSystem::Preprocess()
	{
		ParticleSystem::Preprocess();
		// A system that still has particles keeps them, so a repeated Preprocess does not add a
		// second burst.
		if (GetFirstParticle()) return;

		const Node *parent = GetSuperNode();
		Point3D center = (parent) ? parent->GetWorldTransform() * GetNodePosition() : GetNodePosition();

		for (int32 i = 0; i < sparkCount; i++)
		{
			Particle *particle = particlePool.NewParticle();
			// The pool holds 100 particles, so a larger spark count is cut off there.
			if (!particle) break;

			particle->emitTime = 0;
			particle->lifeTime = 500 + Math::Random(750);
			particle->radius = 0.025F;
			particle->color.Set(1.0F, 1.0F, 0.1F, 1.0F);
			particle->orientation = 0;
			particle->position = center;

			float s = Math::RandomFloat(0.004F);
			int32 e = Math::Random(128);
			int32 f = Math::Random(256);
			// Spherical coordinates: e is the angle from the z axis and f the angle around it, so
			// the spark's speed is s whatever its direction.
			particle->velocity.Set(s * Math::sineTable[e] * Math::cosineTable[f], s * Math::sineTable[e] * Math::sineTable[f], s * Math::cosineTable[e]);

			AddParticle(particle);
		}
	}

	bool SparkParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
	{
		sphere->center.Set(0.0F, 0.0F, 0.0F);
		sphere->radius = 20.0F;
		return (true);
	}

	bool SparkParticleSystem::AnimateParticles()
	{
		int32 dt = TheTimeMgr->GetDeltaTime();
		float dtf = TheTimeMgr->GetFloatDeltaTime();

		bool alive = false;
		Particle *particle = GetFirstParticle();
		while (particle)
		{
			// Fetched before the particle may be freed, because its link cannot be relied on
			// afterwards.
			Particle *next = particle->Next();

			int32 life = particle->lifeTime - dt;
			if (life <= 0)
			{
				FreeParticle(particle);
			}
			else
			{
				particle->lifeTime = life;
				particle->velocity.z += K::gravity * dtf;

				float before = particle->position.z - particle->radius;
				particle->position += particle->velocity * dtf;
				float after = particle->position.z - particle->radius;

				// The spark's lowest point crossed or touched the plane z = 0.
				if (before * after <= 0.0F)
				{
					particle->position.z = 0.05F - after;
					// The bounce keeps half the vertical speed, so a fall at 0.004 turns into a
					// rise at 0.002.
					particle->velocity.z *= -0.5F;
				}

				// Opacity falls in a line over the last 100 ms: 50 ms left gives 0.5.
				if (life < 100) particle->color.alpha = static_cast<float>(life) * 0.01F;
				alive = true;
			}

			particle = next;
		}

		// False once no spark survived this step, including when the list was empty to begin with.
		return (alive);
	}
}
