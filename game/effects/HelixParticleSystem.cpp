/*
 * Makes strands of kStrandLength records and turns them about the system's vertical axis.
 * AnimateParticles ages and moves what exists, then, if the helix was drawn lately, counts
 * emitTimer down and has EmitStrand add a strand. The records of one strand share lifetime,
 * turning rate and growth, so they stay in step and are freed in the same frame. Horizontal
 * positions are recomputed from the angle and the current centre, so strands follow a system that
 * moves sideways; height is only added up.
 */
#include "game/effects/HelixParticleSystem.h"

#include <cmath>

#include "core/C4Time.h"
#include "game/effects/ParticleSupport.h"
#include "world/C4Packing.h"

using namespace C4;

namespace
{
	constexpr int32 kStrandTime = 500;           // ms: strands start only while the helix was drawn this recently
	constexpr float kGrowthRate = 0.001F;        // units per ms away from the axis
	constexpr float kStrandLife = 1000.0F;       // ms
}

void HelixParticle::Pack(Packer& data) const
{
	Particle::Pack(data);
	data << angle << angularSpeed << helixRadius;
}

void HelixParticle::Unpack(Unpacker& data)
{
	Particle::Unpack(data);
	data >> angle >> angularSpeed >> helixRadius;
}

HelixParticleSystem::HelixParticleSystem(const ColorRGB& color, float radius, float speed) : ParticleSystem(kParticleSystemType, &particlePool, 4), particlePool(kMaxParticleCount, particleArray), helixColor(color), helixRadius(radius), riseSpeed(speed)
{
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
}

HelixParticleSystem::~HelixParticleSystem() = default;

bool HelixParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	// A strand drifts outward for its whole life.
	ParticleSupport::GetRisingBounds(this, riseSpeed, helixRadius + kGrowthRate * kStrandLife, 0.05F, sphere);
	return (true);
}

// The caller must have checked for kStrandLength free records, because NewParticle's result is
// used here without a test.
void HelixParticleSystem::EmitStrand(const Point3D& center)
{
	int32 k = Math::Random(256);
	float w = 0.005F + Math::RandomFloat(0.005F);

	for (int32 j = 0; j < kStrandLength; j++)
	{
		HelixParticle *particle = particlePool.NewParticle();

		particle->lifeTime = 1000;
		particle->radius = 0.05F;
		particle->color.Set(helixColor.red, helixColor.green, helixColor.blue, 1.0F);

		// Each record trails the one before by 4/256 of a turn, and the mask wraps values below
		// zero: k = 10 and j = 3 give -2, which becomes 254.
		int32 q = (k - 4 * j) & 255;
		particle->position.Set(center.x + helixRadius * Math::cosineTable[q], center.y + helixRadius * Math::sineTable[q], center.z - 0.01F * static_cast<float>(j));
		// Must match the position just set, or the strand would jump at its first animation step.
		particle->angle = ParticleSupport::GetTableAngle(q);
		particle->angularSpeed = w;
		particle->helixRadius = helixRadius;
		particle->velocity.z = riseSpeed;
		particle->direction.Set(Math::sineTable[q], -Math::cosineTable[q], 0.0F);

		bool last = (j == kStrandLength - 1);
		particle->texcoord = (j == 0) ? 0.09375F : ((last) ? 0.96875F : 0.53125F);
		particle->strandEnd = (last) ? 1 : 0;
		AddParticle(particle);
	}
}

bool HelixParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();
	const Point3D& center = GetWorldPosition();

	bool alive = ParticleSupport::AgeParticles<HelixParticle>(this, dt, [&](HelixParticle *particle)
	{
		particle->angle += dtf * particle->angularSpeed;
		float c = std::cos(particle->angle);
		float s = std::sin(particle->angle);
		particle->helixRadius += dtf * kGrowthRate;
		particle->position.x = center.x + particle->helixRadius * c;
		particle->position.y = center.y + particle->helixRadius * s;
		particle->position.z += particle->velocity.z * dtf;
		particle->direction.x = s;
		particle->direction.y = -c;

		if (particle->lifeTime < 250) particle->color.alpha = static_cast<float>(particle->lifeTime) * 0.004F;
		return (true);
	});

	if (GetTimeSinceRender() < kStrandTime)
	{
		emitTimer -= dt;
		if (emitTimer < 0)
		{
			// Restarted before the pool is checked, so a strand that finds no room is dropped and
			// the next try waits for a new countdown.
			emitTimer = Math::Random(250);

			// A strand is whole or not made at all: a short one would have no end record for the renderer.
			if (particlePool.GetFreeCount() >= kStrandLength)
			{
				EmitStrand(center);
				// The walk may just have freed the last old strand, and the new one must still
				// count.
				alive = true;
			}
		}
	}

	return (alive);
}
