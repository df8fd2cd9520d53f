/*
 * Runs the proton beam and what it leaves behind. Preprocess builds the strands, light, flare,
 * sounds and the flame and spark systems. UpdateBeam then casts a ray along the beam, hands a hit
 * to HitGeometry or HitCollider, stretches the strands to the point reached, and moves and
 * flickers the light. AnimateParticles only runs down the timers that space out scorch marks,
 * flames and crackles. The flames and sparks hang on the owner node instead of the beam, because
 * they go on after it is gone.
 */
#include "game/weapons/ProtonBeamParticleSystem.h"

#include <cmath>
#include <new>

#include "core/C4Time.h"
#include "effects/C4FireAttribute.h"
#include "effects/C4Light.h"
#include "effects/C4Sound.h"
#include "physics/C4Collider.h"
#include "world/C4Geometry.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

#include "game/actors/ActorController.h"
#include "game/effects/ParticleSupport.h"
#include "game/effects/ScorchMark.h"
#include "game/weapons/MissileController.h"

using namespace C4;
using namespace ProtonStrands;

namespace
{
	constexpr int32 kFlameLife = 8000;               // ms
	constexpr int32 kFlameLifeRange = 4000;
	constexpr int32 kFlameShrinkTime = 4000;         // ms before its end a flame starts to shrink
	constexpr float kFlameRadius = 0.125F;
	constexpr float kFlameHeight = 0.5F;
	constexpr float kFlameIntensity = 0.25F;
	constexpr int32 kFlameNoiseScale = 16;

	constexpr int32 kSparkLife = 900;                // ms
	constexpr int32 kSparkLifeRange = 600;
	constexpr float kSparkRadius = 0.025F;
	constexpr float kSparkMinSpeed = 0.003F;         // units per ms
	constexpr float kSparkSpeedRange = 0.007F;
	constexpr int32 kSparkFadeTime = 100;            // ms

	constexpr ColorRGB kLightColor(4.0F, 4.0F, 4.0F);
	constexpr float kLightRange = 6.0F;
	constexpr uint32 kBeamLightFlags = 34;
	constexpr uint32 kHumSourceFlags = 76;
	constexpr uint32 kShockSourceFlags = 72;
	constexpr uint32 kFlickerMode = kInterpolatorForward | kInterpolatorOscillate;

	constexpr float kScorchRadius = 1.0F;
	constexpr int32 kScorchLife = 20000;             // ms
	constexpr int32 kFlameIntervalRange = 80;        // ms
	// Surfaces that face downward at least this much get no flames.
	constexpr float kCeilingNormalZ = -0.25F;
	constexpr float kCrackleRange = 64.0F;
	constexpr float kShockSetBack = 0.25F;
	// Sixty-three steps come to 0.999999, so a strand's 64th record lies at the far end of the
	// curve.
	constexpr float kCurveStep = 0.015873F;

	// The far control points of a beam that hits nothing (these two constants, not exact thirds).
	constexpr float kOpenFirstThird = 0.333333F;
	constexpr float kOpenSecondThird = 0.666667F;

	// Marks a system to delete itself when its particles are gone, where deleting it at once would
	// cut off flames still burning. A null node is accepted, as the system may never have been
	// made.
	void ReleaseSystem(Node *node)
	{
		ParticleSystem *system = static_cast<ParticleSystem *>(node);
		if (system) system->SetParticleSystemFlags(system->GetParticleSystemFlags() | kParticleSystemSelfDestruct);
	}
}

ProtonFlameParticleSystem::ProtonFlameParticleSystem() : ParticleSystem(kParticleSystemType, &particlePool, 3, "texture/Flame"), particlePool(kMaxParticleCount, particleArray)
{
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
}

ProtonFlameParticleSystem::~ProtonFlameParticleSystem() = default;

void ProtonFlameParticleSystem::AddFlame(const Point3D& position)
{
	// With the pool used up the flame is simply left out.
	FlameParticle *particle = particlePool.NewParticle();
	if (!particle) return;

	particle->emitTime = 1;
	// Gives a life between 4001 and 8000 ms, so each flame starts at full size and shrinks later.
	particle->lifeTime = kFlameLife - Math::Random(kFlameLifeRange);
	particle->radius = kFlameRadius;
	particle->SetFlameHeight(kFlameHeight);
	particle->color.Set(1.0F, 1.0F, 1.0F, 1.0F);
	particle->position = position;
	particle->flameIntensity = kFlameIntensity;
	// A random place in the noise keeps neighbouring flames from flickering alike.
	float s = Math::RandomFloat(1.0F);
	float t = Math::RandomFloat(1.0F);
	particle->noiseOffset.Set(s, t);
	FireAttribute::CalculateNoiseVelocities(kFlameNoiseScale, particle->noiseVelocity);
	AddParticle(particle);
}

bool ProtonFlameParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	sphere->center.Set(0.0F, 0.0F, 0.0F);
	sphere->radius = 104.0F;
	return (true);
}

bool ProtonFlameParticleSystem::AnimateParticles()
{
	int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	return (ParticleSupport::AgeParticles<FlameParticle>(this, dt, [](FlameParticle *particle)
	{
		particle->emitTime = 0;
		if (particle->lifeTime >= kFlameShrinkTime)
		{
			particle->radius = kFlameRadius;
			particle->SetFlameHeight(kFlameHeight);
		}
		else
		{
			// The flame shrinks to nothing over its last four seconds.
			float h = static_cast<float>(particle->lifeTime) * 0.000125F;
			// Meets the full size without a jump: at 4000 ms h is 0.5 and the radius 0.125, at
			// 2000 ms they are 0.25 and 0.0625.
			particle->SetFlameHeight(h);
			particle->radius = h * 0.25F;
		}

		return (true);
	}));
}

ProtonSparksParticleSystem::ProtonSparksParticleSystem() : ParticleSystem(kParticleSystemType, &particlePool, 1), particlePool(kMaxParticleCount, particleArray)
{
}

ProtonSparksParticleSystem::~ProtonSparksParticleSystem() = default;

// Throws count sparks from a point into the half space around direction, which must have unit
// length: it is used unscaled beside two normalized perpendiculars, and the speeds would be wrong
// otherwise.
void ProtonSparksParticleSystem::AddSparks(const Point3D& position, const Vector3D& direction, int32 count)
{
	Vector3D a = Normalize(Math::CreatePerpendicular(direction));
	Vector3D b = Normalize(direction % a);

	for (int32 k = 0; k < count; k++)
	{
		Particle *particle = particlePool.NewParticle();
		// An empty pool ends the whole batch, since later sparks would find it empty too.
		if (!particle) return;

		particle->lifeTime = kSparkLife - Math::Random(kSparkLifeRange);
		particle->radius = kSparkRadius;
		particle->color.Set(1.0F, 1.0F, 0.1F, 1.0F);
		particle->position = position;

		// The first index tilts the spark from the direction by less than a quarter turn, so none
		// flies into the surface; the second turns it anywhere around the direction.
		int32 e = Math::Random(64);
		int32 f = Math::Random(256);
		float s = kSparkMinSpeed + Math::RandomFloat(kSparkSpeedRange);
		// The three axes are perpendicular unit vectors, so the spark's speed is s, from 0.003 to
		// 0.01 units per ms, whatever its angles.
		particle->velocity = direction * (s * Math::cosineTable[e]) + (a * Math::cosineTable[f] + b * Math::sineTable[f]) * (s * Math::sineTable[e]);
		AddParticle(particle);
	}
}

bool ProtonSparksParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	sphere->center.Set(0.0F, 0.0F, 0.0F);
	sphere->radius = 33.0F;
	return (true);
}

bool ProtonSparksParticleSystem::AnimateParticles()
{
	int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	float dtf = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
	return (ParticleSupport::AgeParticles<Particle>(this, dt, [dtf](Particle *particle)
	{
		particle->velocity.z += K::gravity * dtf;
		particle->position += particle->velocity * dtf;
		// Fades over the last 100 ms: 50 ms before the end alpha is 0.5.
		if (particle->lifeTime < kSparkFadeTime) particle->color.alpha = static_cast<float>(particle->lifeTime) * 0.01F;
		return (true);
	}));
}

ProtonBeamParticleSystem::ProtonBeamParticleSystem(Node *owner, int32 key) : ParticleSystem(kParticleSystemType, &particlePool, 4), ownerNode(owner), attackerKey(key), particlePool(kMaxParticleCount, particleArray)
{
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
	// Strand records are in the node's space, which is why UpdateBeam converts the end point
	// before shaping them.
	SetNodeSpaceParticles(true);
}

ProtonBeamParticleSystem::~ProtonBeamParticleSystem()
{
	// The light, flare and sounds are subnodes and go with the beam; the flames and sparks outlive it.
	ReleaseSystem(flameSystem);
	ReleaseSystem(sparksSystem);
}

// The links hold plain nodes, so this cast and those below rely on Preprocess having stored the
// matching type. Each getter can return null when an allocation failed, and callers test for that.
ProtonFlameParticleSystem *ProtonBeamParticleSystem::GetFlameSystem() const
{
	return (static_cast<ProtonFlameParticleSystem *>(flameSystem.GetTarget()));
}

ProtonSparksParticleSystem *ProtonBeamParticleSystem::GetSparksSystem() const
{
	return (static_cast<ProtonSparksParticleSystem *>(sparksSystem.GetTarget()));
}

PointLight *ProtonBeamParticleSystem::GetBeamLight() const
{
	return (static_cast<PointLight *>(beamLight.GetTarget()));
}

FlareEffect *ProtonBeamParticleSystem::GetBeamFlare() const
{
	return (static_cast<FlareEffect *>(beamFlare.GetTarget()));
}

OmniSource *ProtonBeamParticleSystem::GetHumSource() const
{
	return (static_cast<OmniSource *>(humSource.GetTarget()));
}

OmniSource *ProtonBeamParticleSystem::GetShockSource() const
{
	return (static_cast<OmniSource *>(shockSource.GetTarget()));
}

// Sets where the strands leave the muzzle, a quarter turn apart: phase 0 gives 0, π/2, π and −π/2.
// ShapeStrands leaves these angles alone, so they hold until the next call. Preprocess zeroes them
// when it first makes the strands, so a phase set before that is lost.
void ProtonBeamParticleSystem::SetStrandPhase(float phase)
{
	for (int32 k = 0; k < kStrandCount; k++) strandAngle[k][0] = phase + K::pi_over_2 * static_cast<float>(k);

	// The last one is given as a quarter turn back, as the others are kept in (−π, π].
	strandAngle[3][0] = phase - K::pi_over_2;
}

void ProtonBeamParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();

	Node *owner = ownerNode;
	// Without an owner there is nothing to hang these systems on, and the beam runs without flames
	// and sparks. The link test prevents a second pair on a repeated call.
	if ((owner) && (!flameSystem))
	{
		ProtonFlameParticleSystem *flames = new (std::nothrow) ProtonFlameParticleSystem;
		ProtonSparksParticleSystem *sparks = new (std::nothrow) ProtonSparksParticleSystem;
		if (flames)
		{
			// A node position is relative to the parent, so this matches the beam's place when the
			// beam hangs on the same owner.
			flames->SetNodePosition(GetNodePosition());
			owner->AppendNewSubnode(flames);
			flameSystem = flames;
		}

		if (sparks)
		{
			sparks->SetNodePosition(GetNodePosition());
			owner->AppendNewSubnode(sparks);
			sparksSystem = sparks;
		}
	}

	// This one test covers the light, the flare and both sounds.
	if (!beamLight)
	{
		PointLight *light = new (std::nothrow) PointLight(kLightColor, kLightRange);
		if (light)
		{
			light->SetLightFlags(kBeamLightFlags);
			AppendNewSubnode(light);
			beamLight = light;

			FlareEffect *flare = new (std::nothrow) FlareEffect(1.0F, 0.25F, 0.0F, "texture/LightFlare");
			if (flare)
			{
				light->AppendNewSubnode(flare);
				beamFlare = flare;
			}
		}

		OmniSource *hum = new (std::nothrow) OmniSource("model/ProtonCannon/Proton", 40.0F, true);
		if (hum)
		{
			hum->SetSourceFlags(kHumSourceFlags);
			AppendNewSubnode(hum);
			humSource = hum;
		}

		OmniSource *shock = new (std::nothrow) OmniSource("model/ProtonCannon/Shock", 80.0F, true);
		if (shock)
		{
			shock->SetSourceFlags(kShockSourceFlags);
			AppendNewSubnode(shock);
			shockSource = shock;
		}
	}

	// Strands that exist keep their amplitudes, speeds and angles.
	if (GetFirstParticle()) return;

	for (int32 k = 0; k < kStrandCount; k++)
	{
		// Point 0 lies on a small ring at the muzzle. Points 1 and 2 swing 0.25 to 1.25 off the
		// axis. Point 3 has no amplitude or speed, because the strands meet there at the beam's
		// end.
		strandAmplitude[k][0] = 0.077F;
		strandAmplitude[k][1] = 0.25F + Math::RandomFloat(1.0F);
		strandAmplitude[k][2] = 0.25F + Math::RandomFloat(1.0F);
		strandAmplitude[k][3] = 0.0F;
		// The x of points 1 and 2 is not set here, as it depends on the beam's reach; UpdateBeam
		// fills it in before each shaping.
		strandControlX[k][0] = 0.0F;
		strandSpeed[k][0] = 0.0F;
		strandSpeed[k][1] = 0.01F + Math::RandomFloat(0.01F);
		strandSpeed[k][2] = 0.01F + Math::RandomFloat(0.01F);
		strandSpeed[k][3] = 0.0F;
		for (int32 l = 0; l < kControlCount; l++) strandAngle[k][l] = 0.0F;

		// Thin at the muzzle.
		EmitStrand(this, &particlePool, k, kStrandLength, [](int32 m) { return ((m == 0) ? 0.075F : ((m == 1) ? 0.15F : 0.2F)); });
	}
}

bool ProtonBeamParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	// Always spans the full length, also while a hit cuts the beam short.
	sphere->center.Set(kBeamLength * 0.5F, 0.0F, 0.0F);
	sphere->radius = kBeamLength * 0.5F;
	return (true);
}

// Leaves the strands to UpdateBeam. A timer can end below zero (10 ms left less a 16 ms frame is
// -6), so HitGeometry tests for zero or less.
bool ProtonBeamParticleSystem::AnimateParticles()
{
	int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	if (scorchTimer > 0) scorchTimer -= dt;
	if (flameTimer > 0) flameTimer -= dt;
	if (crackleTimer > 0) crackleTimer -= dt;
	return (true);
}

// Leaves the beam's traces on a surface, with point and normal in world space. Scorch marks,
// flames and crackles each wait for their timer, while sparks fly on every call.
void ProtonBeamParticleSystem::HitGeometry(const Point3D& point, const Vector3D& normal, const Node *geometryNode, int32 dt)
{
	World *world = GetWorld();

	if (scorchTimer <= 0)
	{
		scorchTimer = kScorchInterval;
		MarkScorch(world, point, normal, kScorchRadius, kScorchLife);
	}

	const Geometry *geometry = dynamic_cast<const Geometry *>(geometryNode);
	// Flames stay at the world point where they were lit, so on a moving geometry they would be
	// left hanging in the air. A node that is null or no Geometry counts as still.
	bool moving = ((geometry) && (geometry->GetGeometryObjectFlags() & kGeometryObjectMoving));
	if ((flameTimer <= 0) && (!moving) && (normal.z > kCeilingNormalZ))
	{
		// The next flame may follow after 0 to 79 ms.
		flameTimer = Math::Random(kFlameIntervalRange);

		// A random direction within the surface; the normal's perpendicular is turned about the
		// normal, so the scatter of up to 0.25 never lifts the flame off or sinks it in.
		Vector3D v = Normalize(Math::CreatePerpendicular(normal)).RotateAboutAxis(Math::RandomFloat(K::two_pi), normal);
		float scatter = Math::RandomFloat(0.25F);
		ProtonFlameParticleSystem *flames = GetFlameSystem();
		// The offset suits the slope: none on a floor (normal.z 1), where the flame stands on the
		// surface, and 0.125 on a wall (normal.z 0), which is the flame's own radius.
		if (flames) flames->AddFlame(point + normal * (0.125F - 0.125F * normal.z) + v * scatter);

		// Sits inside the flame branch, so a crackle is heard only together with a flame attempt.
		// The timer restarts even when no zone is found and no sound is made.
		if (crackleTimer <= 0)
		{
			crackleTimer = kCrackleInterval;

			// Moved off the surface so that the zone search looks in the open space in front of
			// it.
			Point3D p = point + normal * 0.25F;
			Zone *zone = (world) ? world->FindZone(p, false) : nullptr;
			OmniSource *crackle = (zone) ? new (std::nothrow) OmniSource("sound/Crackle", kCrackleRange, false) : nullptr;
			if (crackle)
			{
				// The source becomes a child of the zone, so its world point has to be expressed
				// in the zone's space.
				crackle->SetNodePosition(zone->GetInverseWorldTransform() * p);
				zone->AppendNewSubnode(crackle);
				crackle->Invalidate();
			}
		}
	}

	ProtonSparksParticleSystem *sparks = GetSparksSystem();
	// One spark for each millisecond: a 16 ms frame asks for 16, a frame without elapsed time for
	// none.
	if (sparks) sparks->AddSparks(point, normal, dt);
}

void ProtonBeamParticleSystem::HitCollider(Collider *collider, const Point3D& point, int32 dt) const
{
	if (!collider) return;

	// Projectiles are settled first and always return, so one that is not a MissileController is
	// left alone and never treated as a character.
	if (collider->GetColliderKind() & kColliderProjectile)
	{
		MissileController *missile = MissileController::Get(collider);
		if (missile) missile->Explode(point);
		return;
	}

	ActorController *actor = ActorController::Get(collider);
	// Scaled by the elapsed time, so the damage per second does not depend on the frame rate.
	if (actor) actor->Damage(dt * kDamagePerMs, attackerKey);
}

// Lays the strand records along their curves for this frame, with end in the node's space.
// UpdateBeam must have set the x of the inner control points first. Records are taken in list
// order, kStrandLength to a strand as Preprocess emitted them, and a list that runs out ends the
// work early.
void ProtonBeamParticleSystem::ShapeStrands(const Point3D& end, float dtf)
{
	Particle *particle = GetFirstParticle();
	for (int32 k = 0; (k < kStrandCount) && (particle); k++)
	{
		// The muzzle point does not turn by itself.
		Point3D control[kControlCount];
		control[0].Set(0.0F, strandAmplitude[k][0] * std::cos(strandAngle[k][0]), strandAmplitude[k][0] * std::sin(strandAngle[k][0]));
		for (int32 l = 1; l <= 2; l++)
		{
			strandAngle[k][l] = TurnAngle(strandAngle[k][l], strandSpeed[k][l], dtf);
			float a = strandAngle[k][l];
			control[l].Set(strandControlX[k][l], strandAmplitude[k][l] * std::cos(a), strandAmplitude[k][l] * std::sin(a));
		}

		control[3] = end;

		for (int32 m = 0; (m < kStrandLength) && (particle); m++)
		{
			PlaceOnCurve(static_cast<StrandParticle *>(particle), control[0], control[1], control[2], control[3], static_cast<float>(m) * kCurveStep);
			particle = particle->Next();
		}
	}
}

// Varies the brightness in pulses that rise from 0 and fall back. A new height and rate are drawn
// only once a pulse has stopped, when the value is back at 0, so the change causes no jump.
void ProtonBeamParticleSystem::Flicker()
{
	if (flicker.GetMode() == kInterpolatorStop)
	{
		flickerAmplitude = Math::RandomFloat(2.0F);
		flicker.Set(0.0F, 0.01F + Math::RandomFloat(0.05F), kFlickerMode);
	}

	// Ranges from 2 at rest to just under 4 at the peak of the strongest pulse.
	float b = flicker.UpdateValue() * flickerAmplitude + 2.0F;
	PointLight *light = GetBeamLight();
	if (light) light->SetLightColor(ColorRGB(b, b, b));

	FlareEffect *flare = GetBeamFlare();
	// Maps that range to the flare: 2 gives 0.75 and 4 gives 1.
	float f = 0.125F * b + 0.5F;
	if (flare) flare->SetFlareColor(ColorRGBA(f, f, f, 1.0F));
}

// Does a frame's work for the beam. The direction must be a unit vector in world space, as it is
// scaled by kBeamLength, and should run along the node's x axis, where the strands' control points
// are placed.
void ProtonBeamParticleSystem::UpdateBeam(const Vector3D& direction)
{
	int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	float dtf = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;

	const Transform4D& transform = GetWorldTransform();
	Point3D start = transform.GetTranslation();
	Point3D end = start + direction * kBeamLength;

	Node *owner = ownerNode;
	// Handed to the query so that a beam starting inside its owner does not hit the owner. It is
	// null when there is no owner or its controller is no collider.
	const Collider *ownCollider = (owner) ? dynamic_cast<const Collider *>(owner->GetController()) : nullptr;

	CollisionData data;
	const World *world = GetWorld();
	// Without a world the beam counts as hitting nothing and is drawn at full length.
	int32 state = (world) ? world->QueryWorld(start, end, 0.0F, kColliderProjectile, &data, ownCollider) : kCollisionNone;

	Point3D endLocal;
	Point3D q;
	OmniSource *shock = GetShockSource();
	if (state != kCollisionNone)
	{
		endLocal = GetInverseWorldTransform() * data.position;
		// The param is the fraction of the ray travelled, so the inner points divide the shortened
		// beam into thirds: a hit at 0.5 puts them at a sixth and a third of kBeamLength.
		float third = data.param * kBeamLength * K::third;
		for (int32 k = 0; k < kStrandCount; k++)
		{
			strandControlX[k][1] = third;
			strandControlX[k][2] = third * 2.0F;
		}

		if (state == kCollisionGeometry) HitGeometry(data.position, data.normal, data.geometryNode.GetTarget(), dt);
		else HitCollider(data.collider, data.position, dt);

		// Pulls the light and the shock sound back toward the muzzle, so that they stand in front
		// of the surface and not in it.
		q.Set(endLocal.x - kShockSetBack, endLocal.y, endLocal.z);
		if (shock)
		{
			shock->SetNodePosition(q);
			shock->Invalidate();
			// Tested because the beam may rest on its target for many frames, and the sound should
			// run on through them.
			if (!shock->Playing()) shock->Play();
		}
	}
	else
	{
		endLocal = GetInverseWorldTransform() * end;
		for (int32 k = 0; k < kStrandCount; k++)
		{
			strandControlX[k][1] = kBeamLength * kOpenFirstThird;
			strandControlX[k][2] = kBeamLength * kOpenSecondThird;
		}

		q = endLocal;
		// A beam that strikes nothing falls silent at its end, though the hum goes on.
		if ((shock) && (shock->Playing())) shock->Stop();
	}

	// Has to come after both branches, which supply the end point and the inner control points.
	ShapeStrands(endLocal, dtf);

	PointLight *light = GetBeamLight();
	if (light)
	{
		light->SetNodePosition(q);
		light->Invalidate();
	}

	Flicker();
}
