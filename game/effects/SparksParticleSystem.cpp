/*
 * Fills a pool once with sparks leaving a single point, then lets gravity and a countdown finish
 * them. Preprocess makes the whole burst, and AnimateParticles moves and fades it without adding
 * more. Both read the same SparksStyle, which also sizes the pool.
 */
#include "game/effects/SparksParticleSystem.h"

#include "core/C4Time.h"
#include "game/effects/ParticleSupport.h"

using namespace C4;

// The fade factor is the reciprocal of the fade time (250 × 0.004 = 1, 200 × 0.005 = 1), so alpha
// leaves 1 without a jump; change the two together. The count must not exceed kMaxParticleCount,
// the length of the array behind the pool.
const SparksStyle BlastSparksParticleSystem::style = {kParticleSystemType, 50, false, 250, 0.004F};
const SparksStyle PlasmaSparksParticleSystem::style = {kParticleSystemType, 100, true, 200, 0.005F};

// The style is held by reference and read again in each animation step, so it must outlive the
// system, as the static styles do.
SparksParticleSystem::SparksParticleSystem(const SparksStyle& s, const Point3D& point, const Vector3D& d) : ParticleSystem(s.type, &particlePool, 0), sparksStyle(s), origin(point), direction(d), particlePool(s.particleCount, particleArray)
{
	SetParticleSystemFlags(kParticleSystemSelfDestruct | kParticleSystemSoftDepth);
	SetRangeCheckedInAnimation();
}

SparksParticleSystem::~SparksParticleSystem() = default;

void SparksParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();
	if (GetFirstParticle()) return;

	// A direction of no length (from a projectile at rest) still throws its sparks upward.
	Vector3D axis = (SquaredMag(direction) > K::min_float) ? Normalize(direction) : Vector3D(0.0F, 0.0F, 1.0F);
	// p1 and p2 span the plane across the axis, so a turn through o sweeps a full circle round it.
	Vector3D p1 = Normalize(Math::CreatePerpendicular(axis));
	Vector3D p2 = Normalize(axis % p1);

	for (int32 i = 0; i < sparksStyle.particleCount; i++)
	{
		Particle *particle = particlePool.NewParticle();
		if (!particle) break;

		particle->lifeTime = 200 + Math::Random(800);
		particle->radius = 0.02F + Math::RandomFloat(0.1F);

		float r = Math::RandomFloat(1.0F);
		if (sparksStyle.plasma) particle->color.Set(r, 1.0F, r, 1.0F);
		else particle->color.Set(1.0F, 0.5F + 0.5F * r, r, 1.0F);
		particle->position = origin;

		// With 256 table steps to a turn, m stays below a quarter turn. Its sine and cosine are
		// therefore never negative, and no spark starts out against the axis.
		int32 m = Math::Random(64);
		int32 o = Math::Random(256);
		float s = 0.005F + Math::RandomFloat(0.01F);
		Vector3D around = p1 * Math::cosineTable[o] + p2 * Math::sineTable[o];
		// The swapped tables give the two shapes: m = 0 sends a plasma spark straight along the
		// axis, but a blast spark flat across it.
		if (sparksStyle.plasma) particle->velocity = (around * Math::sineTable[m] + axis * Math::cosineTable[m]) * s;
		else particle->velocity = (around * Math::cosineTable[m] + axis * Math::sineTable[m]) * s;

		AddParticle(particle);
	}
}

bool SparksParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	sphere->center.Set(0.0F, 0.0F, 0.0F);
	sphere->radius = 15.12F;
	return (true);
}

bool SparksParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();
	int32 fadeTime = sparksStyle.fadeTime;
	float fadeFactor = sparksStyle.fadeFactor;

	// The busiest walk of a battle: the range check is made in it, not in a second one.
	return (ParticleSupport::AgeParticlesInRange<Particle>(this, dt, [&](Particle *particle)
	{
		particle->velocity.z += K::gravity * dtf;
		particle->position += particle->velocity * dtf;
		if (particle->lifeTime < fadeTime) particle->color.alpha = static_cast<float>(particle->lifeTime) * fadeFactor;
		return (true);
	}));
}
