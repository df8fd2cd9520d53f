/*
 * Runs a drip in which lifeTime counts up while a drop falls and down once it has landed.
 * AnimateParticles first moves the existing drops in world space, taking the fall direction and
 * the base plane from the emitter's transform, then adds new ones at the emitter's top. A drop
 * that crosses the plane becomes a splash if it is near the system and is freed otherwise. Pack
 * and Unpack must keep the same field order.
 */
#include "game/effects/DropletParticleSystem.h"

#include "core/C4Time.h"
#include "effects/C4Emitter.h"
#include "game/effects/ParticleSupport.h"
#include "world/C4Packing.h"

using namespace C4;

namespace
{
	constexpr float kLandingRange = 5.5F;          // squared distance from the system within which a drop splashes
}

void DropletParticle::Pack(Packer& data) const
{
	Particle::Pack(data);
	data << static_cast<uint32>(landed ? 1 : 0);
}

void DropletParticle::Unpack(Unpacker& data)
{
	Particle::Unpack(data);

	uint32 value = 0;
	data >> value;
	landed = (value != 0);
}

DropletParticleSystem::DropletParticleSystem() : ParticleSystem(kParticleSystemType, &particlePool, 1), particlePool(kMaxParticleCount, particleArray)
{
}

DropletParticleSystem::~DropletParticleSystem() = default;

ParticleSystem *DropletParticleSystem::Construct()
{
	return (new DropletParticleSystem);
}

bool DropletParticleSystem::AnimateParticles()
{
	const Emitter *emitter = GetConnectedEmitter();
	// Leaving here also skips the emission count, so undrawn time is not saved up and no burst of
	// drops follows when the system is seen again.
	if ((GetTimeSinceRender() != 0) || (!emitter)) return (true);

	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();

	const Transform4D& transform = emitter->GetWorldTransform();
	Vector3D up = transform[2];

	// The base plane: a world point's height in the emitter's own space.
	const Transform4D& inverse = emitter->GetInverseWorldTransform();
	Vector3D planeNormal(inverse.m(2, 0), inverse.m(2, 1), inverse.m(2, 2));
	float planeOffset = inverse.t.z;

	const Point3D& center = GetWorldPosition();

	Particle *next = nullptr;
	for (Particle *record = GetFirstParticle(); record; record = next)
	{
		next = record->Next();
		DropletParticle *particle = static_cast<DropletParticle *>(record);

		if (!particle->landed)
		{
			particle->velocity -= up * (dtf * 0.00002F);
			particle->position += particle->velocity * dtf;
			// Signed height over the base, which is the drop's z in the emitter's space; a tilted
			// emitter gets a tilted floor.
			float h = planeNormal * particle->position + planeOffset;

			if (h >= 0.0F)
			{
				// Held short of overflow for a drop that a saved game sent upward and that falls for weeks.
				if (particle->lifeTime < Particle::kMaxPackedTime) particle->lifeTime += dt;
				// Fades in from the alpha of 0 set at emission: 0.5 after 250 ms, full from 500
				// ms.
				particle->color.alpha = (particle->lifeTime < 500) ? static_cast<float>(particle->lifeTime) * 0.002F : 1.0F;
			}
			else if (SquaredMag(particle->position - center) < kLandingRange)
			{
				// h is negative here, so this lifts the drop back onto the plane.
				particle->position -= planeNormal * h;
				particle->landed = true;
				// From now on the field counts down: the dot widens from 0.02 to about 0.64 in 250
				// ms and fades over the last 100.
				particle->lifeTime = 250;
				particle->radius = 0.02F;
				particle->velocity.Set(0.0F, 0.0F, 0.0F);
				particle->color.Set(1.0F, 1.0F, 1.0F, 1.0F);
			}
			else
			{
				FreeParticle(particle);
			}
		}
		else if (ParticleSupport::AgeParticle(this, particle, dt))
		{
			particle->radius += dtf * 0.0025F;
			if (particle->lifeTime < 100) particle->color.alpha = static_cast<float>(particle->lifeTime) * 0.01F;
		}
	}

	// With 1 ms kept over, a 6 ms frame gives 7 / 2 = 3 drops and keeps 1 ms again.
	int32 count = ParticleSupport::TakeEmissionCount(&emitAccumulator, dt, kEmitInterval, kMaxEmitCount);
	for (int32 k = 0; k < count; k++)
	{
		DropletParticle *particle = particlePool.NewParticle();
		if (!particle) break;

		particle->radius = 0.03F + Math::RandomFloat(0.03F);
		float b = 0.5F + Math::RandomFloat(0.5F);
		particle->color.Set(b, 1.0F, b, 0.0F);

		Point3D local = emitter->GetRandomTopPoint();
		particle->position = transform * local;
		// One draw a statement, y first as runs have always taken them: the compiler orders the draws of one expression.
		float pushY = Math::RandomFloat(0.001F);
		float pushX = Math::RandomFloat(0.001F);
		// Speed grows with distance from the axis, so at a push of 0.0005 a drop needs 2000 ms to
		// close that coordinate wherever it began.
		particle->velocity = transform[0] * (-local.x * pushX) + transform[1] * (-local.y * pushY);
		AddParticle(particle);
	}

	return (true);
}
