/*
 * Runs two kinds of record from one pool and tells them apart by the sign of velocity.z: ring
 * points rise, sparkles do not. Preprocess places the ring points with staggered start times.
 * AnimateParticles walks the list by hand, since a point still waiting must not age, and lets each
 * started point shed sparkles along the stretch it just covered. The rise speed must be above 0,
 * or ring points would be handled as sparkles and neither circle nor shed.
 */
#include "game/effects/MaterializeParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/C4Time.h"
#include "game/effects/ParticleSupport.h"
#include "world/C4Packing.h"

using namespace C4;

namespace
{
	constexpr int32 kSparkleTime = 500;             // ms: sparkles are shed only while the ring was drawn this recently
	constexpr float kSparkleJitter = 0.01F;         // units each way per axis
}

void MaterializeParticle::Pack(Packer& data) const
{
	Particle::Pack(data);
	data << angle;
}

void MaterializeParticle::Unpack(Unpacker& data)
{
	Particle::Unpack(data);
	data >> angle;
}

MaterializeParticleSystem::MaterializeParticleSystem(const ColorRGB& color, float radius, float speed) : ParticleSystem(kParticleSystemType, &particlePool, 0), particlePool(kMaxParticleCount, particleArray), sparkleColor(color), ringRadius(radius), riseSpeed(speed)
{
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
	SetParticleSystemFlags(kParticleSystemSelfDestruct | kParticleSystemSoftDepth);
}

MaterializeParticleSystem::~MaterializeParticleSystem() = default;

void MaterializeParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();

	// A second Preprocess (the node moved to another zone) keeps the ring it has.
	if (GetFirstParticle()) return;

	Point3D center = ParticleSupport::GetEmissionCenter(this);
	for (int32 i = 0; i < kRingParticleCount; i++)
	{
		MaterializeParticle *particle = particlePool.NewParticle();
		if (!particle) break;

		// One point starts at once and the rest up to 999 ms later; a point's lifetime does not
		// run while it waits.
		particle->emitTime = (i == 0) ? 0 : Math::Random(1000);
		particle->lifeTime = 1000;
		particle->radius = 0.2F;
		particle->color.Set(1.0F, 1.0F, 1.0F, 1.0F);

		int32 k = Math::Random(256);
		particle->position.Set(center.x + ringRadius * Math::cosineTable[k], center.y + ringRadius * Math::sineTable[k], center.z);
		particle->angle = ParticleSupport::GetTableAngle(k);
		particle->velocity.z = riseSpeed;
		AddParticle(particle);
	}
}

bool MaterializeParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	// The sparkles stray from the ring by their jitter on every axis, at most √2 of it sideways.
	ParticleSupport::GetRisingBounds(this, riseSpeed, ringRadius, kSparkleJitter * 2.0F, sphere);
	return (true);
}

bool MaterializeParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();
	const Point3D& center = GetWorldPosition();
	bool shed = (GetTimeSinceRender() < kSparkleTime);
	// Sparkles per rising point: 16 ms gives 4, and 3 ms still gives 1. With all ten points rising
	// at 16 ms a frame, that is 40 a frame, so the 1014 other records last about 25 frames and
	// shedding then depends on records being freed.
	int32 sparkleCount = std::max(dt / 4, 1);

	bool alive = false;
	Particle *next = nullptr;
	for (Particle *record = GetFirstParticle(); record; record = next)
	{
		next = record->Next();
		MaterializeParticle *particle = static_cast<MaterializeParticle *>(record);

		if (particle->emitTime > 0)
		{
			particle->emitTime -= dt;
			if (particle->emitTime > 0)
			{
				// A waiting point counts as alive; otherwise the system could report itself empty
				// before the point has shown.
				alive = true;
				continue;
			}
		}

		if (!ParticleSupport::AgeParticle(this, particle, dt)) continue;

		if (particle->velocity.z > 0.0F)
		{
			Point3D start = particle->position;
			// At 0.02 radians per ms a point turns 20 radians in its 1000 ms, a little over three
			// times round.
			particle->angle += dtf * 0.02F;
			particle->position.x = center.x + ringRadius * std::cos(particle->angle);
			particle->position.y = center.y + ringRadius * std::sin(particle->angle);
			particle->position.z += particle->velocity.z * dtf;

			if (shed)
			{
				Vector3D path = particle->position - start;
				for (int32 k = 0; k < sparkleCount; k++)
				{
					MaterializeParticle *sparkle = particlePool.NewParticle();
					if (!sparkle) break;

					sparkle->lifeTime = 1000;
					sparkle->radius = 0.02F;
					sparkle->color.Set(sparkleColor.red, sparkleColor.green, sparkleColor.blue, 1.0F);

					Point3D p = start + path * Math::RandomFloat(1.0F);
					p.x += Math::RandomFloat(kSparkleJitter * 2.0F) - kSparkleJitter;
					p.y += Math::RandomFloat(kSparkleJitter * 2.0F) - kSparkleJitter;
					p.z += Math::RandomFloat(kSparkleJitter * 2.0F) - kSparkleJitter;
					sparkle->position = p;
					// Never above 0, so the sparkle takes the other branch and sheds nothing
					// itself. It sinks at most 1 unit in its 1000 ms, the depth that
					// GetRisingBounds allows for.
					sparkle->velocity.z = -Math::RandomFloat(0.001F);
					AddParticle(sparkle);
				}
			}
		}
		else
		{
			particle->position.z += particle->velocity.z * dtf;
		}

		if (particle->lifeTime < 250) particle->color.alpha = static_cast<float>(particle->lifeTime) * 0.004F;
		alive = true;
	}

	return (alive);
}
