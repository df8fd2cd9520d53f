/*
 * Flies the blaster shot in a straight line, leaving one spark for each whole unit of path, until
 * a hit or its lifetime ends it. A reflection is split in two: HandleGeometryHit() works out the
 * new velocity and sends a message, and ReceiveMessage() restarts the path from what that message
 * carries. trailDistance counts from the start of the current path, so code that restarts the path
 * must also set it back to 0.
 */
#include "game/weapons/BlastController.h"

#include <algorithm>
#include <new>

#include "core/C4Time.h"
#include "effects/C4Sound.h"
#include "world/C4Packing.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

#include "game/effects/BlastTrailParticleSystem.h"
#include "game/effects/SparksParticleSystem.h"
#include "game/weapons/CreateMissileMessage.h"

using namespace C4;

namespace
{
	// Four values of 4 bytes each: Pack() and Unpack() must keep this size and one common order.
	constexpr ChunkLayout kDataChunk = {'data', 16};
	constexpr ChunkLayout kBlastChunks[] = {kDataChunk};

	constexpr ColorRGB kLightColor(1.0F, 1.0F, 0.2F);
	constexpr float kLightRange = 4.0F;
	constexpr float kLaunchSoundRange = 64.0F;
	constexpr float kHitSoundRange = 80.0F;
	constexpr float kScorchRadius = 0.5F;

	constexpr MissileMessageCodes kBlastMessageCodes = {kBlastMessageTeleport, kBlastMessageExplode, kBlastMessageBurst};
}

BlastReflectMessage::BlastReflectMessage(int32 index) : ControllerMessage(kBlastMessageReflect, index)
{
}

BlastReflectMessage::BlastReflectMessage(int32 index, const Point3D& p, const Vector3D& v) : ControllerMessage(kBlastMessageReflect, index), position(p), velocity(v)
{
}

BlastReflectMessage::~BlastReflectMessage() = default;

void BlastReflectMessage::Compress(Compressor& data) const
{
	data << position << velocity;
}

// The failure test comes first, since values from a failed read mean nothing; a position or
// velocity out of range would spoil the path that is restarted from them.
bool BlastReflectMessage::Decompress(Decompressor& data)
{
	data >> position >> velocity;
	return ((!data.Failed()) && (InWorldRange(position, velocity)));
}

BlastController::BlastController() : MissileController(kControllerBlast, kRadius, kBlastMessageCodes)
{
}

// The 0 stands where the fireball passes kProjectileGravity: without it the path stays straight,
// and UpdateTrail() relies on that.
BlastController::BlastController(bool plain, const Point3D& position, const Vector3D& velocity, int32 shooterKey) : MissileController(kControllerBlast, kRadius, kBlastMessageCodes, 0, position, velocity, kImpulse, shooterKey), lifetime(kLifetime), blastFlags((plain) ? 0 : kBlastReflecting)
{
}

BlastController::~BlastController()
{
	// The trail outlives the shot and goes once its last spark has faded.
	ReleaseTrail(GetTrail());
}

Controller *BlastController::Construct()
{
	return (new (std::nothrow) BlastController);
}

// The link holds a plain node; the cast is valid because Preprocess() stores nothing but a
// BlastTrailParticleSystem in it.
BlastTrailParticleSystem *BlastController::GetTrail() const
{
	return (static_cast<BlastTrailParticleSystem *>(trail.GetTarget()));
}

void BlastController::Pack(Packer& data, uint32 packFlags) const
{
	MissileController::Pack(data, packFlags);

	data << kDataChunk << lifetime << trailDistance << blastFlags << reflectCount;
	data.WriteTerminator();
}

bool BlastController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!MissileController::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kBlastChunks, [this](const ChunkHeader&, Unpacker& chunk)
	{
		// Reading into locals leaves the fields untouched when the chunk is refused. A negative
		// distance would make UpdateTrail() emit a flood of sparks, and a negative count would
		// allow extra reflections.
		int32 time, distance, count;
		uint32 flags;
		chunk >> time >> distance >> flags >> count;
		if ((distance < 0) || (count < 0)) return (false);

		lifetime = ReadCountdown(time, kLifetime);
		trailDistance = distance;
		blastFlags = flags & kBlastReflecting;
		// A larger count becomes 5, so the next surface hit still bursts the shot.
		reflectCount = std::min(count, kMaxReflectCount);
		return (true);
	}));
}

ControllerMessage *BlastController::ConstructMessage(ControllerMessageType type) const
{
	if (type == kBlastMessageReflect) return (new BlastReflectMessage(GetControllerIndex()));

	return (MissileController::ConstructMessage(type));
}

void BlastController::ReceiveMessage(const ControllerMessage *message)
{
	if (message->GetControllerMessageType() != kBlastMessageReflect)
	{
		MissileController::ReceiveMessage(message);
		return;
	}

	const BlastReflectMessage *reflect = static_cast<const BlastReflectMessage *>(message);
	const Point3D& position = reflect->GetPosition();
	RestartPath(position, reflect->GetVelocity());
	PlaceNode(position);

	PlaySound("model/Blaster/Reflect", kHitSoundRange, position);
	// The old count belongs to the path that has just ended.
	trailDistance = 0;
}

void BlastController::Teleport(const Point3D& position, const Vector3D& velocity, const Point3D& effectPoint)
{
	MissileController::Teleport(position, velocity, effectPoint);
	trailDistance = 0;
}

void BlastController::ShowExplode(const Point3D& point, const Vector3D& direction)
{
	// For a surface hit the direction is the normal, so stepping back by the radius moves the
	// scorch from the shot's centre onto the surface.
	ShowSplat(point, new (std::nothrow) BlastSparksParticleSystem(point, direction), point - direction * kRadius, direction, kScorchRadius);
}

void BlastController::ShowBurst(const Point3D& point, int32 bloodCount) const
{
	ShowSplatBurst(point, bloodCount);
}

void BlastController::SendInitialStateMessages(Player *player) const
{
	const Node *node = GetTargetNode();
	if ((!player) || (!node)) return;

	// The variant travels as the subtype, from which NewMissile() sets the flag again. Lifetime
	// and reflect count are not in the message, so the copy starts with kLifetime and 0.
	int32 subtype = (blastFlags & kBlastReflecting) ? kCreateReflectingBlast : kCreateBlast;
	player->SendMessage(CreateBlastMessage(subtype, GetControllerIndex(), node->GetWorldPosition(), GetCurrentVelocity(), GetShooterKey()));
}

void BlastController::Preprocess()
{
	MissileController::Preprocess();

	Node *node = GetTargetNode();
	Zone *zone = (node) ? node->GetOwningZone() : nullptr;
	if ((zone) && (!trail))
	{
		BlastTrailParticleSystem *system = new (std::nothrow) BlastTrailParticleSystem;
		if (system)
		{
			// The trail hangs on the zone and not on the shot, so sparks stay where they were shed
			// and can outlast it.
			zone->AppendNewSubnode(system);
			trail = system;
		}
	}

	if (!light) light = AddLight(kLightColor, kLightRange, GetShooterNode());
}

void BlastController::EnterWorld(Zone *zone, const Point3D& position)
{
	PlayLaunchSound(zone, position, "model/Blaster/Blast", kLaunchSoundRange);
}

void BlastController::EnterZone(Zone *zone)
{
	BlastTrailParticleSystem *system = GetTrail();
	if (system) system->AddEffectReference(zone);
}

void BlastController::Move()
{
	if (CountLifetime(&lifetime)) return;

	MissileController::Move();
}

int32 BlastController::HandleGeometryHit(const Point3D& position)
{
	// A portal is tried first, so passing through one uses up no reflection.
	if (PassPortal()) return (kMissileHitHandled);

	ApplyHitProperties();

	const CollisionData& data = GetCollisionData();
	if (blastFlags & kBlastReflecting)
	{
		// Hits one to four leave the count at 1 to 4 and reflect; the fifth makes it 5 and falls
		// through to the explosion.
		if (++reflectCount < kMaxReflectCount)
		{
			const Vector3D& v = GetContactVelocity();
			const Vector3D& n = data.normal;
			// Mirrors the velocity about the surface and keeps its speed, given a unit normal: v
			// (3, 0, -4) on n (0, 0, 1) has v * n = -4 and gives (3, 0, 4).
			Vector3D r = v - n * (2.0F * (v * n));
			if (TheMessageMgr) TheMessageMgr->SendMessageAll(BlastReflectMessage(GetControllerIndex(), position, r));
			return (kMissileHitHandled);
		}
	}

	SendExplode(position, data.normal);
	return (kMissileHitDestroyed);
}

int32 BlastController::HandleColliderHit(const Point3D&)
{
	return (StrikeCollider(kDamage, GetShooterKey(), kBloodCount));
}

void BlastController::UpdateTrail()
{
	BlastTrailParticleSystem *system = GetTrail();
	const TimeMgr *timeMgr = TheTimeMgr;
	if ((!system) || (!timeMgr)) return;

	const Vector3D& v = GetInitialVelocity();
	Point3D p = GetInitialPosition() + v * GetPathTime();
	Vector3D s = v * timeMgr->GetFloatDeltaTime();

	float crossed = Magnitude(p - GetInitialPosition());
	// Truncating the whole distance, not each frame's step, loses no fractions: with 2 counted and
	// 5.2 crossed, k is 5 and three sparks are due. A distance out of range keeps the old count,
	// because casting it to an integer would be undefined.
	int32 k = (InWorldRange(crossed)) ? static_cast<int32>(crossed) : trailDistance;
	int32 n = k - trailDistance;
	trailDistance = k;
	if (n > 0) system->EmitTrail(n, p, s);
}

void BlastController::Explode(const Point3D& point)
{
	// There is no surface normal here, so the burst faces back along the flight.
	SendExplode(point, -GetInitialVelocity());
}
