/*
 * Steers a rocket's look and its end on top of the base missile's flight. AlignToPath derives a
 * fixed orientation and trail offset from the initial velocity, and UpdateTrail spins the node
 * about that orientation and drops smoke by distance flown. Move counts the lifetime down before
 * the base class moves the rocket. Hits on geometry or colliders return a code saying what became
 * of the missile, and the explosion itself is shown through ShowExplode.
 */
#include "game/weapons/RocketController.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/C4Time.h"
#include "world/C4Packing.h"
#include "world/C4Zone.h"

#include "game/effects/ExplosionParticleSystem.h"
#include "game/effects/SmokeTrailParticleSystem.h"
#include "game/weapons/CreateMissileMessage.h"

using namespace C4;

namespace
{
	// Eight bytes are the int32 lifetime and the float trail distance that Pack writes, so a new
	// field must change this size, Pack and Unpack together.
	constexpr ChunkLayout kDataChunk = {'data', 8};
	constexpr ChunkLayout kRocketChunks[] = {kDataChunk};

	constexpr ColorRGBA kTrailColor(1.0F, 1.0F, 1.0F, 0.3F);
	constexpr ColorRGB kLightColor(1.0F, 0.5F, 0.1F);
	constexpr float kLightRange = 5.0F;
	constexpr float kLaunchSoundRange = 64.0F;
	constexpr int32 kPuffLifetime = 1500;
	constexpr int32 kPuffLifetimeRange = 1000;
	constexpr float kPuffRadius = 0.4F;

	constexpr MissileMessageCodes kRocketMessageCodes = {kRocketMessageTeleport, kRocketMessageExplode, kRocketMessageBurst};
}

RocketController::RocketController() : MissileController(kControllerRocket, kRadius, kRocketMessageCodes)
{
}

RocketController::RocketController(const Point3D& position, const Vector3D& velocity, int32 shooterKey) : MissileController(kControllerRocket, kRadius, kRocketMessageCodes, 0, position, velocity, kImpulse, shooterKey), lifetime(kLifetime)
{
}

RocketController::~RocketController()
{
	ReleaseTrail(trailSystem);
}

Controller *RocketController::Construct()
{
	return (new (std::nothrow) RocketController);
}

SmokeTrailParticleSystem *RocketController::GetTrail() const
{
	return (static_cast<SmokeTrailParticleSystem *>(trailSystem.GetTarget()));
}

void RocketController::AlignToPath()
{
	const Vector3D& v = GetInitialVelocity();
	float horizontal2 = v.x * v.x + v.y * v.y;
	// Written as a negated comparison so that a NaN velocity is rejected too; a vertical path
	// would otherwise divide by zero below.
	if ((!(horizontal2 > K::min_float)) || (!InWorldRange(horizontal2))) return;

	Vector3D d = GetDirection(v);
	float h = 1.0F / std::sqrt(horizontal2);
	// A horizontal unit vector at right angles to the flight. Velocity (3, 4, 0) gives h = 0.2, s
	// = (0.8, -0.6, 0) and d = (0.6, 0.8, 0), and d % s completes the right-handed basis.
	Vector3D s(v.y * h, -v.x * h, 0.0F);
	baseOrientation.Set(s, d % s, d);
	trailOffset = d * kTrailStart;
}

void RocketController::Pack(Packer& data, uint32 packFlags) const
{
	MissileController::Pack(data, packFlags);

	data << kDataChunk << lifetime << trailDistance;
	data.WriteTerminator();
}

bool RocketController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!MissileController::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kRocketChunks, [this](const ChunkHeader&, Unpacker& chunk)
	{
		int32 time;
		float distance;
		chunk >> time >> distance;
		// Rejects the chunk before either field is assigned. UpdateTrail carries less than one
		// spacing between frames, so twice that, 1.6, leaves room for rounding while keeping the
		// puff count small.
		if ((!std::isfinite(distance)) || (distance < 0.0F) || (distance > kPuffSpacing * 2.0F)) return (false);
		lifetime = ReadCountdown(time, kLifetime);
		trailDistance = distance;
		return (true);
	}));
}

void RocketController::Teleport(const Point3D& position, const Vector3D& velocity, const Point3D& effectPoint)
{
	MissileController::Teleport(position, velocity, effectPoint);
	// Runs after the base call because it reads the initial velocity, not the arguments.
	AlignToPath();
}

void RocketController::ShowExplode(const Point3D& point, const Vector3D& direction)
{
	// Steps 0.12 units against the direction; for a geometry hit that direction is the surface
	// normal, so the step goes toward the surface.
	ShowExplosion(point, new (std::nothrow) RocketExplosionParticleSystem, point - direction * kRadius, direction);
}

void RocketController::SendInitialStateMessages(Player *player) const
{
	const Node *node = GetTargetNode();
	if ((!player) || (!node)) return;

	// Sends the present position and velocity rather than those at launch, so the player's copy
	// starts where the rocket is now.
	player->SendMessage(CreateRocketMessage(GetControllerIndex(), node->GetWorldPosition(), GetCurrentVelocity(), GetShooterKey()));
}

void RocketController::Preprocess()
{
	MissileController::Preprocess();

	// Links that are already set are kept, so a repeated call adds no second trail or light.
	if (!trailSystem) trailSystem = AddTrail(kTrailColor, "texture/Trail");
	if (!light) light = AddLight(kLightColor, kLightRange, GetShooterNode());

	AlignToPath();
	rollAngle = 0.0F;
	OrientNode(baseOrientation);
}

void RocketController::EnterWorld(Zone *zone, const Point3D& position)
{
	PlayLaunchSound(zone, position, "model/RocketLauncher/Rocket", kLaunchSoundRange);
}

void RocketController::EnterZone(Zone *zone)
{
	SmokeTrailParticleSystem *system = GetTrail();
	if (system) system->AddEffectReference(zone);
}

void RocketController::Move()
{
	if (CountLifetime(&lifetime)) return;

	MissileController::Move();
}

void RocketController::UpdateTrail()
{
	float dtf = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;

	// Wrapped with a remainder, so a long frame cannot leave the angle out of range.
	rollAngle = std::fmod(dtf * kRollRate + rollAngle, K::two_pi);
	if (rollAngle < 0.0F) rollAngle += K::two_pi;
	// Always built from the unrolled orientation, so rounding does not pile up over frames;
	// multiplying on the right rolls about the rocket's own z axis.
	OrientNode(baseOrientation * Matrix3D::RotationAboutZ(rollAngle));

	Vector3D velocity = GetCurrentVelocity();
	Vector3D u = GetDirection(velocity);
	// Adds the distance left over from earlier frames. With 0.5 carried and 2.0 flown, total is
	// 2.5, which makes 3 puffs and carries 0.1 on.
	float total = Magnitude(velocity) * dtf + trailDistance;

	int32 n = static_cast<int32>(total * (1.0F / kPuffSpacing));
	if (n <= 0)
	{
		trailDistance = total;
		return;
	}

	// Uses the count before the cap, so puffs dropped in a long frame are not owed to the next
	// one: a total of 8.0 gives n = 10 but lays 4.
	trailDistance = total - static_cast<float>(n) * kPuffSpacing;
	n = std::min(n, kMaxPuffsPerFrame);

	SmokeTrailParticleSystem *system = GetTrail();
	const Node *node = GetTargetNode();
	if ((!system) || (!node)) return;

	Point3D base = node->GetWorldPosition() - trailOffset;
	for (int32 k = 0; k < n; k++)
	{
		// Each puff lands at a random point of the stretch behind the rocket, not at a fixed step.
		float r = Math::RandomFloat(1.0F) * total;
		system->AddTrailParticle(base - u * r, kPuffLifetime + Math::Random(kPuffLifetimeRange), kPuffRadius);
	}
}

int32 RocketController::HandleGeometryHit(const Point3D& position)
{
	// A portal passage ends the handling here, before damage or explosion.
	if (PassPortal()) return (kMissileHitHandled);

	const CollisionData& data = GetCollisionData();
	// A spent rocket deals no splash damage but still sends its explosion.
	if (!Spent()) DealSplashDamage(data.point, kDamage, kSplashRadius, GetShooterKey());
	ApplyHitProperties();
	SendExplode(position, data.normal);
	return (kMissileHitDestroyed);
}

int32 RocketController::HandleColliderHit(const Point3D&)
{
	return (StrikeCollider(kDamage, GetShooterKey(), kBloodCount));
}

void RocketController::Explode(const Point3D& point)
{
	// There is no surface normal here, so the reverse of the initial velocity gives the direction.
	SendExplode(point, -GetInitialVelocity());
}
