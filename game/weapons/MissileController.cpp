/*
 * Flies the shared part of a missile's life, from each frame's step through hits, portals and
 * splash damage to its removal. Travel asks the derived class's hit handlers what a collision
 * means, and those can use the helpers here to strike, teleport or explode. Outcomes are not
 * applied on the spot but sent as messages, and ReceiveMessage then moves the missile or shows the
 * effect and deletes its node. The derived class supplies the message codes, so several missile
 * kinds share these message classes under their own numbers. The spent flag ties it together: once
 * an explosion or burst has been sent, the missile hits nothing more and sends no second ending.
 */
#include "game/weapons/MissileController.h"

#include <cmath>
#include <new>

#include "core/C4Time.h"
#include "effects/C4FlashController.h"
#include "effects/C4Light.h"
#include "effects/C4Marking.h"
#include "effects/C4Sound.h"
#include "network/C4Messages.h"
#include "world/C4Packing.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

#include "game/actors/ActorController.h"
#include "game/actors/FighterController.h"
#include "game/effects/BloodParticleSystem.h"
#include "game/effects/ScorchMark.h"
#include "game/effects/SmokeTrailParticleSystem.h"
#include "game/scenery/DoorController.h"
#include "game/scenery/PendulumController.h"
#include "game/scenery/PortalController.h"
#include "game/world/ArenaPlayer.h"

using namespace C4;

namespace
{
	// Projectiles pass through bodies, the view probe and the reserved kind (no collider's yet); every saved
	// projectile holds this mask.
	constexpr uint32 kMissileExclusionMask = kColliderDeadBody | kColliderViewProbe | kColliderReserved;

	// The number beside each tag matches the bytes Pack writes after it: 4 for a float or an
	// int32, 12 for the three floats of a point. Saved games hold these tags, so changing one
	// makes older saves lose that value.
	constexpr ChunkLayout kImpulseChunk = {'ipls', 4};
	constexpr ChunkLayout kShooterChunk = {'shot', 4};
	constexpr ChunkLayout kFirstPositionChunk = {'frst', 12};
	constexpr ChunkLayout kMissileChunks[] = {kImpulseChunk, kShooterChunk, kFirstPositionChunk};

	constexpr float kTeleportSoundRange = 80.0F;
	constexpr ColorRGB kTeleportFlashColor(2.0F, 2.0F, 2.0F);
	constexpr float kTeleportFlashRange = 4.0F;
	constexpr float kTeleportFlashIntensity = 0.75F;
	constexpr int32 kTeleportFlashTime = 300;
	constexpr float kTeleportEffectDistance = 0.5F;

	constexpr uint32 kEffectLightFlags = 2;
	// A light carried by a projectile is left out of saved games and out of a model's exclusion-mask changes.
	constexpr uint32 kCarriedLightNodeFlags = kNodeNonpersistent | kNodeKeepExclusionMask;
	constexpr int32 kScorchLifeTime = 30000;

	constexpr float kExplodeSoundRange = 160.0F;
	constexpr float kExplodeReflection = 0.5F;
	constexpr ColorRGB kExplodeFlashColor(2.0F, 1.0F, 0.2F);
	constexpr float kExplodeFlashRange = 8.0F;
	constexpr float kExplodeFlashIntensity = 0.5F;
	constexpr int32 kExplodeFlashTime = 300;
	constexpr float kExplodeFlashHeight = 0.4F;
	constexpr float kExplodeScorchRadius = 1.5F;

	constexpr float kSplatSoundRange = 80.0F;
	constexpr float kSplatReflection = 0.25F;

	// What the enumeration of a splash carries to each node.
	struct SplashData
	{
		Point3D center;
		int32 damage;
		float radius;
		int32 attackerKey;
	};

	// Called for each node near the blast, with the cookie pointing to a SplashData. It returns
	// true in every case, so a node that takes no damage does not cut the enumeration short for
	// the rest.
	bool SplashNode(Node *node, void *cookie)
	{
		const SplashData& splash = *static_cast<const SplashData *>(cookie);

		// The body's middle stands a unit above its feet.
		ActorController *actor = dynamic_cast<ActorController *>(node->GetController());
		// A node without a controller, or with one that is not an actor, gives null from the cast
		// and is passed over, as is an actor whose collider is not of the character kind.
		if ((!actor) || (!(actor->GetColliderKind() & kColliderCharacter))) return (true);

		const Point3D& p = node->GetWorldPosition();
		float d2 = SquaredMag(Point3D(p.x, p.y, p.z + 1.0F) - splash.center);
		// Squares are compared first, so the root is taken only for bodies in range. A body
		// exactly at the radius is out.
		if (!(d2 < splash.radius * splash.radius)) return (true);

		int32 damage = MissileController::GetSplashDamage(std::sqrt(d2), splash.damage, splash.radius);
		if (damage > 0) actor->Damage(damage, splash.attackerKey);
		return (true);
	}

	// The fighter of the player with the key; null when either is gone.
	FighterController *GetPlayerFighter(int32 key)
	{
		// Key 0 stands for no shooter. Looking the fighter up by key at each use, instead of
		// keeping a pointer, means a player who has left gives null and not a dangling pointer.
		if ((key == 0) || (!TheMessageMgr)) return (nullptr);

		ArenaPlayer *player = ArenaPlayer::Get(TheMessageMgr->GetPlayer(key));
		return ((player) ? player->GetPlayerController() : nullptr);
	}
}

// Builds the message without its payload, for ConstructMessage on the receiving side; Decompress
// fills in the rest.
MissileTeleportMessage::MissileTeleportMessage(ControllerMessageType type, int32 index) : ControllerMessage(type, index)
{
}

MissileTeleportMessage::MissileTeleportMessage(ControllerMessageType type, int32 index, const Point3D& p, const Vector3D& v, const Point3D& e) : ControllerMessage(type, index), position(p), velocity(v), effectPoint(e)
{
}

MissileTeleportMessage::~MissileTeleportMessage() = default;

void MissileTeleportMessage::Compress(Compressor& data) const
{
	data << position << velocity << effectPoint;
}

bool MissileTeleportMessage::Decompress(Decompressor& data)
{
	data >> position >> velocity >> effectPoint;
	// A false return covers both data that ran out and values outside the world's range, so bad
	// coordinates do not reach RestartPath. The fields are already overwritten by then, so the
	// message must not be used after a failure.
	return ((!data.Failed()) && (InWorldRange(position, velocity, effectPoint)));
}

MissileExplodeMessage::MissileExplodeMessage(ControllerMessageType type, int32 index) : ControllerMessage(type, index)
{
}

MissileExplodeMessage::MissileExplodeMessage(ControllerMessageType type, int32 index, const Point3D& p, const Vector3D& d) : ControllerMessage(type, index), point(p), direction(d)
{
}

MissileExplodeMessage::~MissileExplodeMessage() = default;

void MissileExplodeMessage::Compress(Compressor& data) const
{
	data << point << direction;
}

bool MissileExplodeMessage::Decompress(Decompressor& data)
{
	data >> point >> direction;
	return ((!data.Failed()) && (InWorldRange(point, direction)));
}

MissileBurstMessage::MissileBurstMessage(ControllerMessageType type, int32 index) : ControllerMessage(type, index)
{
}

MissileBurstMessage::MissileBurstMessage(ControllerMessageType type, int32 index, const Point3D& p, int32 count) : ControllerMessage(type, index), point(p), bloodCount(count)
{
}

MissileBurstMessage::~MissileBurstMessage() = default;

void MissileBurstMessage::Compress(Compressor& data) const
{
	// The count travels in 16 bits, so it must lie between 0 and 65535; 65536 would be sent as 0.
	// Decompress has to read the same width.
	data << point << static_cast<uint16>(bloodCount);
}

bool MissileBurstMessage::Decompress(Decompressor& data)
{
	data >> point >> Narrow<uint16>(bloodCount);
	return ((!data.Failed()) && (InWorldRange(point)));
}

// Makes a missile with no flags, position or velocity, to be filled in afterwards, for example by
// Unpack.
MissileController::MissileController(Type type, float radius, const MissileMessageCodes& codes) : ProjectileController(type, radius, 0), messageCodes(codes)
{
	SetExclusionMask(kMissileExclusionMask);
}

MissileController::MissileController(Type type, float radius, const MissileMessageCodes& codes, uint32 flags, const Point3D& position, const Vector3D& velocity, float push, int32 key) : ProjectileController(type, radius, flags, position, velocity), messageCodes(codes), impulse(push), shooterKey(key)
{
	SetExclusionMask(kMissileExclusionMask);
}

MissileController::~MissileController() = default;

void MissileController::Pack(Packer& data, uint32 packFlags) const
{
	ProjectileController::Pack(data, packFlags);

	data << kImpulseChunk << impulse;
	data << kShooterChunk << shooterKey;
	// Written only while Move has yet to use it, so a missile saved again before its first step
	// keeps its true starting point. Without the chunk, Unpack leaves the pending flag alone.
	if (firstPositionPending) data << kFirstPositionChunk << firstPosition;
	data.WriteTerminator();
}

bool MissileController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!ProjectileController::Unpack(data, unpackFlags)) return (false);

	// Each value read with a range check goes into a local first, so a rejected chunk leaves the
	// member as it was.
	return (UnpackChunkList(data, kMissileChunks, [this](const ChunkHeader& header, Unpacker& chunk)
	{
		switch (header.type)
		{
			case kImpulseChunk.type:
			{
				float value;
				chunk >> value;
				if (!InWorldRange(value)) return (false);
				impulse = value;
				return (true);
			}

			case kShooterChunk.type:
				chunk >> shooterKey;
				return (true);
		}

		// Everything but the two types above lands here and is read as a position. A new entry in
		// kMissileChunks therefore needs its own case in the switch.
		Point3D position;
		chunk >> position;
		if (!InWorldRange(position)) return (false);
		firstPosition = position;
		firstPositionPending = true;
		return (true);
	}));
}

ControllerMessage *MissileController::ConstructMessage(ControllerMessageType type) const
{
	// The codes are members set at construction, not constants, which rules out a switch. Each
	// code must yield the class that ReceiveMessage casts to, since that cast is not checked.
	int32 index = GetControllerIndex();
	if (type == messageCodes.teleport) return (new MissileTeleportMessage(type, index));
	if (type == messageCodes.explode) return (new MissileExplodeMessage(type, index));
	if (type == messageCodes.burst) return (new MissileBurstMessage(type, index));

	return (ProjectileController::ConstructMessage(type));
}

void MissileController::ReceiveMessage(const ControllerMessage *message)
{
	ControllerMessageType type = message->GetControllerMessageType();
	if (type == messageCodes.teleport)
	{
		const MissileTeleportMessage *teleport = static_cast<const MissileTeleportMessage *>(message);
		Teleport(teleport->GetPosition(), teleport->GetVelocity(), teleport->GetEffectPoint());
	}
	else if (type == messageCodes.explode)
	{
		const MissileExplodeMessage *explode = static_cast<const MissileExplodeMessage *>(message);
		// The direction is normalized again on receipt, because the transmitted vector is only
		// known to be in range, not to have unit length. Effects come before Remove, while the
		// node and its world are still there to place them.
		ShowExplode(explode->GetPoint(), GetDirection(explode->GetDirection()));
		Remove();
	}
	else if (type == messageCodes.burst)
	{
		const MissileBurstMessage *burst = static_cast<const MissileBurstMessage *>(message);
		ShowBurst(burst->GetPoint(), burst->GetBloodCount());
		Remove();
	}
	else
	{
		ProjectileController::ReceiveMessage(message);
	}
}

bool MissileController::Spend()
{
	if (spent) return (false);

	spent = true;
	return (true);
}

// Counts down on the server only and returns true once the time is up, after exploding the missile
// where it stands. With 20 ms left and frames of 16 ms, the first call leaves 4 and returns false;
// the second stops at 0 and explodes. A spent missile no longer counts, so it cannot run out while
// its ending is on the way.
bool MissileController::CountLifetime(int32 *lifetime)
{
	if ((spent) || (!TheMessageMgr) || (!TheMessageMgr->Server())) return (false);

	int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	*lifetime = (*lifetime > dt) ? *lifetime - dt : 0;
	if (*lifetime > 0) return (false);

	Node *node = GetTargetNode();
	if (node) Explode(node->GetWorldPosition());
	return (true);
}

Vector3D MissileController::GetDirection(const Vector3D& v)
{
	// A projectile at rest (or one restored without a velocity) still needs an axis for its effects.
	float m2 = SquaredMag(v);
	// The negated comparison also catches NaN, which would pass a plain test for small values. For
	// (0, 3, 4) the square is 25 and the result (0, 0.6, 0.8); a zero vector gives straight up.
	if ((!(m2 > K::min_float)) || (!InWorldRange(m2))) return (Vector3D(0.0F, 0.0F, 1.0F));
	return (v / std::sqrt(m2));
}

void MissileController::Move()
{
	ProjectileController::Move();

	if (firstPositionPending)
	{
		firstPositionPending = false;

		// The step ends where the engine's path puts it; it starts where the saved projectile stood.
		const Point3D& start = GetColliderPosition();
		// The added difference keeps the end point fixed while the start moves back. With a saved
		// position at 0, a start at 2 and a motion of 3, the step becomes 5 long from 0 and still
		// ends at 5, so whatever lies between 0 and 2 is tested too.
		SetColliderStep(firstPosition, GetColliderMotion() + (start - firstPosition));
	}
}

// Runs after Move and collision detection have settled this frame's step. The handler's result
// decides who places the node: ignored means this method does, destroyed means nothing more is
// done, and any other result leaves the position to the handler and only updates the trail.
void MissileController::Travel()
{
	ProjectileController::Travel();

	Node *node = GetTargetNode();
	if (!node) return;

	// A spent projectile waits for its message and strikes nothing more.
	int32 state = (spent) ? kCollisionNone : GetCollisionState();
	int32 result = kMissileHitIgnored;
	if (state == kCollisionGeometry) result = HandleGeometryHit(GetContactPosition());
	else if (state == kCollisionCollider) result = HandleColliderHit(GetContactPosition());

	if (result == kMissileHitDestroyed) return;

	if (result == kMissileHitIgnored)
	{
		// With no hit, or one the handler ignored, the missile covers its whole step.
		PlaceNode(GetColliderPosition() + GetColliderMotion());
	}

	UpdateTrail();
}

// Lets a missile pass through the player who fired it, which matters at launch, when it starts
// close to that body. The match is by player key, so it holds for whichever fighter that player
// currently has. If any link from collider to player is missing, or the key is 0, the ordinary
// test decides.
bool MissileController::DetectColliderCollision(Collider *other)
{
	if ((other->GetColliderKind() & kColliderCharacter) && (shooterKey != 0))
	{
		const ActorController *actor = ActorController::Get(other);
		if ((actor) && (actor->GetCharacterType() == kCharacterPlayer))
		{
			const FighterController *fighter = dynamic_cast<const FighterController *>(actor);
			const ArenaPlayer *player = (fighter) ? fighter->GetFighterPlayer() : nullptr;
			if ((player) && (player->GetPlayerKey() == shooterKey)) return (false);
		}
	}

	return (ProjectileController::DetectColliderCollision(other));
}

void MissileController::UpdateTrail()
{
}

// Lets the struck geometry react: a pendulum is pushed at the point of impact, and a secret door
// opens. The push is the contact velocity times impulse, so a velocity of (0.02, 0, 0) with an
// impulse of 5 gives (0.1, 0, 0). Properties whose controller is null are skipped.
void MissileController::ApplyHitProperties()
{
	Node *geometry = GetCollisionData().geometryNode;
	if (!geometry) return;

	const Point3D& point = GetCollisionData().point;
	for (Property *property = geometry->GetFirstProperty(); property; property = property->ListElement<Property>::Next())
	{
		Type type = property->GetPropertyType();
		if (type == kPropertyPendulum)
		{
			PendulumController *pendulum = static_cast<PendulumProperty *>(property)->GetController();
			if (pendulum) pendulum->Impulse(point, GetContactVelocity() * impulse);
		}
		else if (type == kPropertySecretDoor)
		{
			DoorController *door = static_cast<SecretDoorProperty *>(property)->GetController();
			if (door) door->Activate(nullptr, nullptr);
		}
	}
}

// Returns true when the struck geometry is a portal with a transit transform, and false when the
// caller should treat the hit as an ordinary one. The missile itself does not move here; that
// waits for the teleport message to reach Teleport.
bool MissileController::PassPortal()
{
	const CollisionData& data = GetCollisionData();
	const Node *geometry = data.geometryNode;
	const Controller *controller = (geometry) ? geometry->GetController() : nullptr;
	// This type check is what makes the static_cast below valid.
	if ((!controller) || (controller->GetControllerType() != kControllerPortal)) return (false);

	const PortalController *portal = static_cast<const PortalController *>(controller);
	const Transform4D *transit = portal->GetTransitTransform();
	if (!transit) return (false);

	// The transform carries the contact position to the far side and turns the velocity to match.
	// The effect point stays on the near side, half a unit out from the surface along its normal,
	// so the flash is not buried in the geometry.
	Point3D position = *transit * GetContactPosition();
	Vector3D velocity = *transit * GetContactVelocity();
	Point3D effectPoint = data.point + data.normal * kTeleportEffectDistance;
	if (TheMessageMgr) TheMessageMgr->SendMessageAll(MissileTeleportMessage(messageCodes.teleport, GetControllerIndex(), position, velocity, effectPoint));
	return (true);
}

void MissileController::Teleport(const Point3D& position, const Vector3D& velocity, const Point3D& effectPoint)
{
	// The path is restarted as well as the node moved; moving the node alone would let the next
	// step continue from the near side. The sound plays at both ends, the flash only where the
	// missile went in.
	RestartPath(position, velocity);
	PlaceNode(position);

	AddTeleportFlash(effectPoint);
	PlayTeleportSound(effectPoint);
	PlayTeleportSound(position);
}

void MissileController::PlayTeleportSound(const Point3D& point) const
{
	PlaySound("sound/Teleport", kTeleportSoundRange, point);
}

void MissileController::AddTeleportFlash(const Point3D& point) const
{
	AddFlash(point, kTeleportFlashColor, kTeleportFlashRange, kTeleportFlashIntensity, kTeleportFlashTime);
}

Node *MissileController::GetShooterNode() const
{
	FighterController *fighter = GetPlayerFighter(shooterKey);
	return ((fighter) ? fighter->GetTargetNode() : nullptr);
}

void MissileController::ApplyShooterVelocity(OmniSource *source) const
{
	const FighterController *fighter = GetPlayerFighter(shooterKey);
	if ((source) && (fighter)) source->SetSourceVelocity(fighter->GetCurrentVelocity());
}

void MissileController::PlayLaunchSound(Zone *zone, const Point3D& position, const char *name, float range) const
{
	if (!zone) return;

	OmniSource *source = new (std::nothrow) OmniSource(name, range);
	if (!source) return;

	ApplyShooterVelocity(source);
	// The position is used as it is, so it must be in the zone's own coordinates, unlike the world
	// points that AddToZone converts.
	source->SetNodePosition(position);
	zone->AppendNewSubnode(source);
}

// Settles a direct hit, and always reports the missile as destroyed. The damage is dealt at once;
// the visible ending follows by message, a burst if Damage returned true and otherwise an
// explosion facing along the contact normal.
int32 MissileController::StrikeCollider(int32 damage, int32 attackerKey, int32 bloodCount)
{
	const CollisionData& data = GetCollisionData();
	Collider *other = data.collider;
	const Point3D& point = data.point;

	if ((other) && (other->GetColliderKind() & kColliderProjectile))
	{
		// Another of the game's projectiles goes up with this one; the engine's resting sphere only stops it.
		MissileController *missile = Get(other);
		if (missile) missile->Explode(point);
		Explode(point);
		return (kMissileHitDestroyed);
	}

	ActorController *actor = ((other) && (other->GetColliderKind() & kColliderCharacter)) ? ActorController::Get(other) : nullptr;
	if ((actor) && (actor->Damage(damage, attackerKey))) SendBurst(point, bloodCount);
	else SendExplode(point, data.normal);

	return (kMissileHitDestroyed);
}

void MissileController::SendExplode(const Point3D& point, const Vector3D& direction)
{
	// Spend comes first, so that of several endings in one frame, such as a hit and an expired
	// lifetime, only the first is sent.
	if ((!Spend()) || (!TheMessageMgr)) return;

	TheMessageMgr->SendMessageAll(MissileExplodeMessage(messageCodes.explode, GetControllerIndex(), point, GetDirection(direction)));
}

void MissileController::SendBurst(const Point3D& point, int32 bloodCount)
{
	if ((!Spend()) || (!TheMessageMgr)) return;

	TheMessageMgr->SendMessageAll(MissileBurstMessage(messageCodes.burst, GetControllerIndex(), point, bloodCount));
}

// Takes ownership of the node: it either joins the zone containing the world point or is deleted
// when there is none. Callers must finish setting it up beforehand and not touch it afterwards.
void MissileController::AddToZone(Node *node, const Point3D& point) const
{
	const World *world = GetControllerWorld();
	Zone *zone = (world) ? world->FindZone(point, false) : nullptr;
	if (!zone)
	{
		delete node;
		return;
	}

	node->SetNodePosition(zone->GetInverseWorldTransform() * point);
	zone->AppendNewSubnode(node);
}

void MissileController::PlaySound(const char *name, float range, const Point3D& point, float reflectionVolume, float reflectionHFVolume) const
{
	// Effects are optional, so the nothrow form is used and a failed allocation just leaves the
	// sound out.
	OmniSource *source = new (std::nothrow) OmniSource(name, range);
	if (!source) return;

	source->SetReflectionVolume(reflectionVolume);
	source->SetReflectionHFVolume(reflectionHFVolume);
	AddToZone(source, point);
}

void MissileController::AddFlash(const Point3D& point, const ColorRGB& color, float range, float intensity, int32 timeMs) const
{
	PointLight *light = new (std::nothrow) PointLight(color, range);
	if (!light) return;

	light->SetLightFlags(kEffectLightFlags);
	FlashController *flash = new (std::nothrow) FlashController(color, intensity, timeMs);
	if (flash) light->SetController(flash);
	AddToZone(light, point);
}

// The leading :: in the body picks the free function; without it the name would find this method,
// which takes fewer arguments.
void MissileController::MarkScorch(const Point3D& center, const Vector3D& normal, float radius) const
{
	::MarkScorch(GetControllerWorld(), center, normal, radius, kScorchLifeTime);
}

// The light hangs below the missile's node, so it moves with it and goes when that node is
// deleted. The returned pointer does not pass ownership and may be null.
Node *MissileController::AddLight(const ColorRGB& color, float range, Node *excludedNode)
{
	Node *node = GetTargetNode();
	if (!node) return (nullptr);

	PointLight *light = new (std::nothrow) PointLight(color, range);
	if (!light) return (nullptr);

	light->SetNodeFlags(kCarriedLightNodeFlags);
	light->SetLightFlags(kEffectLightFlags);
	if (excludedNode) light->SetExcludedNode(excludedNode);
	node->AppendNewSubnode(light);
	return (light);
}

// Takes a world position and converts it to the parent's space, since a node stores its position
// relative to its parent. Invalidate follows the change so that the world transform is worked out
// anew.
void MissileController::PlaceNode(const Point3D& position)
{
	Node *node = GetTargetNode();
	if (!node) return;

	const Node *parent = node->GetSuperNode();
	node->SetNodePosition((parent) ? parent->GetInverseWorldTransform() * position : position);
	node->Invalidate();
}

void MissileController::OrientNode(const Matrix3D& orientation)
{
	Node *node = GetTargetNode();
	if (!node) return;

	const Node *parent = node->GetSuperNode();
	// Only the 3x3 part of the inverse is needed for a rotation. If the parent is turned a quarter
	// about z and the wanted world orientation is that same turn, the node's own matrix becomes
	// the identity.
	node->SetNodeMatrix3D((parent) ? parent->GetInverseWorldTransform().m * orientation : orientation);
	node->Invalidate();
}

// Falls off linearly from full damage at the center to 0 at the radius. Damage of 50 << 16 with
// radius 5 at distance 2 loses 20 << 16 and leaves 30 << 16. A negative or NaN distance gives 0,
// and a radius of 0 does too, before the division is reached.
int32 MissileController::GetSplashDamage(float distance, int32 damage, float radius)
{
	if ((!(distance >= 0.0F)) || (!(distance < radius))) return (0);

	return (damage - static_cast<int32>(distance * static_cast<float>(damage) / radius));
}

void MissileController::DealSplashDamage(const Point3D& point, int32 damage, float radius, int32 attackerKey) const
{
	const World *world = GetControllerWorld();
	if (!world) return;

	// Lives on this method's stack, so the cookie is valid only during the enumeration. The
	// attacker's key is passed on to Damage; nothing here leaves the shooter out of the blast.
	SplashData splash = {point, damage, radius, attackerKey};
	world->EnumerateZoneNodes(point, radius, &SplashNode, &splash);
}

// Takes over the explosion node, which may be null; AddToZone then keeps or deletes it. The flash
// sits 0.4 above the point, so an explosion on the floor lights the ground around it.
void MissileController::ShowExplosion(const Point3D& point, Node *explosion, const Point3D& scorchCenter, const Vector3D& scorchNormal) const
{
	PlaySound("sound/Explode", kExplodeSoundRange, point, kExplodeReflection, kExplodeReflection);
	AddFlash(Point3D(point.x, point.y, point.z + kExplodeFlashHeight), kExplodeFlashColor, kExplodeFlashRange, kExplodeFlashIntensity, kExplodeFlashTime);
	if (explosion) AddToZone(explosion, point);
	MarkScorch(scorchCenter, scorchNormal, kExplodeScorchRadius);
}

void MissileController::ShowBurst(const Point3D& point, int32 bloodCount) const
{
	PlaySound("sound/Explode", kExplodeSoundRange, point, kExplodeReflection, kExplodeReflection);
	AddBlood(point, bloodCount);
}

void MissileController::ShowSplat(const Point3D& point, Node *sparks, const Point3D& scorchCenter, const Vector3D& scorchNormal, float scorchRadius) const
{
	PlaySound("sound/Splat", kSplatSoundRange, point, kSplatReflection);
	if (sparks) AddToZone(sparks, point);
	MarkScorch(scorchCenter, scorchNormal, scorchRadius);
}

void MissileController::ShowSplatBurst(const Point3D& point, int32 bloodCount) const
{
	PlaySound("sound/Splat", kSplatSoundRange, point, kSplatReflection);
	AddBlood(point, bloodCount);
}

void MissileController::AddBlood(const Point3D& point, int32 bloodCount) const
{
	BloodParticleSystem *blood = new (std::nothrow) BloodParticleSystem(bloodCount);
	if (blood) AddToZone(blood, point);
}

// The trail goes into the zone, not below the missile, so deleting the missile leaves the smoke in
// the air. The caller must keep the returned node, null on failure, and hand it to ReleaseTrail at
// the end.
Node *MissileController::AddTrail(const ColorRGBA& color, const char *textureName) const
{
	Node *node = GetTargetNode();
	Zone *zone = (node) ? node->GetOwningZone() : nullptr;
	if (!zone) return (nullptr);

	SmokeTrailParticleSystem *system = new (std::nothrow) SmokeTrailParticleSystem(color, textureName);
	if (system) zone->AppendNewSubnode(system);
	return (system);
}

void MissileController::ReleaseTrail(Node *trail)
{
	// The cast is unchecked, so only a particle system, such as AddTrail returns, or null may be
	// passed. The flag is added to those already set, and the system removes itself once its
	// particles are gone instead of vanishing at once.
	ParticleSystem *system = static_cast<ParticleSystem *>(trail);
	if (system) system->SetParticleSystemFlags(system->GetParticleSystemFlags() | kParticleSystemSelfDestruct);
}

void MissileController::Remove()
{
	// Marked spent before the deletion, so anything that runs during it finds the missile
	// finished. Callers do nothing with the missile after this.
	spent = true;
	delete GetTargetNode();
}
