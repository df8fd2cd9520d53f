/*
 * Throws one burst of drops when the node is preprocessed, then moves them under gravity frame by
 * frame. Preprocess takes records from the member pool and makes the first few large.
 * AnimateParticles ages the records through ParticleSupport and hands a large drop that hits
 * something to Splash before its record is freed. Splash keeps nothing in the system: it works on
 * the world and its zones.
 */
#include "game/effects/BloodParticleSystem.h"

#include <new>

#include "core/C4Time.h"
#include "game/effects/ParticleSupport.h"
#include "physics/C4Collision.h"
#include "world/C4World.h"

using namespace C4;

BloodParticleSystem::BloodParticleSystem(int32 count) : ParticleSystem(kParticleSystemType, &particlePool, 0), particlePool(kMaxParticleCount, particleArray), dropCount(count)
{
	SetParticleSystemFlags(kParticleSystemSelfDestruct | kParticleSystemSoftDepth);

	// Nothing registers the blood, so a saved game could not build it again.
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
}

BloodParticleSystem::~BloodParticleSystem() = default;

void BloodParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();
	if (GetFirstParticle()) return;

	Point3D center = ParticleSupport::GetEmissionCenter(this);
	// An eighth of the request, rounded down: 40 drops give 5 large ones, 7 give none. It ignores
	// the pool's limit, so a request of 2000 makes all 128 drops large.
	int32 largeCount = dropCount >> 3;
	for (int32 i = 0; i < dropCount; i++)
	{
		Particle *particle = particlePool.NewParticle();
		if (!particle) break;

		particle->lifeTime = 1000 + Math::Random(1000);
		particle->color.Set(0.5F, 0.0F, 0.0F, 1.0F);
		particle->position = center;

		float s = 0.005F + Math::RandomFloat(0.02F);
		int32 e = Math::Random(128);
		int32 f = Math::Random(256);
		particle->velocity = ParticleSupport::GetTableVelocity(s, e, f);
		// Small drops stay at or below 0.25, under kLargeDropRadius, so AnimateParticles can tell
		// the kinds apart by radius alone.
		particle->radius = Math::RandomFloat(0.2F) + ((i < largeCount) ? kLargeDropRadius : 0.05F);

		AddParticle(particle);
	}
}

bool BloodParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	sphere->center.Set(0.0F, 0.0F, 0.0F);
	sphere->radius = 60.5F;
	return (true);
}

void BloodParticleSystem::Splash(const Point3D& position, const Vector3D& normal) const
{
	World *world = GetWorld();
	Zone *root = world->GetRootNode();
	if (!root) return;

	MarkingData markingData;
	markingData.center = position;
	markingData.normal = normal;
	markingData.tangent = Math::CreatePerpendicular(normal).RotateAboutAxis(Math::RandomFloat(K::two_pi), normal);
	markingData.radius = 0.25F + Math::RandomFloat(0.5F);
	markingData.textureName = (Math::Random(2) == 0) ? "texture/Blood1" : "texture/Blood2";
	markingData.color.Set(1.0F, 1.0F, 1.0F, 0.5F);
	markingData.lifeTime = 30000;
	root->EnumerateGeometries(markingData.center, markingData.radius, &MarkingEffect::MarkGeometry, &markingData);

	// A point outside every zone has no zone to sound in.
	Zone *zone = world->FindZone(position, false);
	if (!zone) return;

	OmniSource *source = new (std::nothrow) OmniSource("sound/Blood", 80.0F, false);
	if (!source) return;

	// The source becomes a child of the zone, so the world position is first brought into the
	// zone's space.
	source->SetNodePosition(zone->GetInverseWorldTransform() * position);
	zone->AppendNewSubnode(source);
}

bool BloodParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();
	const World *world = GetWorld();

	return (ParticleSupport::AgeParticles<Particle>(this, dt, [&](Particle *particle)
	{
		particle->velocity.z += K::gravity * dtf;
		Point3D destination = particle->position + particle->velocity * dtf;

		// Only the few large drops pay for a test of their path.
		CollisionHit hit;
		if ((particle->radius >= kLargeDropRadius) && (world) && (world->DetectCollision(particle->position, destination, 0.0F, &hit)))
		{
			Splash(hit.position, hit.normal);
			FreeParticle(particle);
			// Tells the walk that the record is already freed and must not count as a survivor.
			return (false);
		}

		particle->position = destination;
		// Starts from 250 * 0.004 = 1, so the fade begins without a jump; at 125 ms alpha is 0.5.
		if (particle->lifeTime < 250) particle->color.alpha = static_cast<float>(particle->lifeTime) * 0.004F;
		return (true);
	}));
}
