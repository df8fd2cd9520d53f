/*
 * Runs a plasma ball from launch to its end. Move counts the lifetime down before the base class
 * moves the ball, and contacts come in through the two hit handlers. The handlers show nothing
 * themselves: they send a message or leave the choice to the base, and the sparks, scorch mark and
 * blood appear in ShowExplode and ShowBurst when that message is applied. Pack and Unpack save the
 * remaining lifetime after the base's own data.
 */
#include "game/weapons/PlasmaController.h"

#include <new>

#include "effects/C4Sound.h"
#include "world/C4Packing.h"
#include "world/C4Zone.h"

#include "game/effects/SparksParticleSystem.h"
#include "game/weapons/CreateMissileMessage.h"

using namespace C4;

namespace
{
	constexpr ChunkLayout kDataChunk = {'data', 4};
	constexpr ChunkLayout kPlasmaChunks[] = {kDataChunk};

	constexpr ColorRGB kLightColor(0.5F, 1.0F, 0.25F);
	constexpr float kLightRange = 4.0F;
	constexpr float kLaunchSoundRange = 64.0F;
	constexpr float kScorchRadius = 1.0F;

	constexpr MissileMessageCodes kPlasmaMessageCodes = {kPlasmaMessageTeleport, kPlasmaMessageExplode, kPlasmaMessageBurst};
}

PlasmaController::PlasmaController() : MissileController(kControllerPlasma, kRadius, kPlasmaMessageCodes)
{
}

PlasmaController::PlasmaController(const Point3D& position, const Vector3D& velocity, int32 shooterKey) : MissileController(kControllerPlasma, kRadius, kPlasmaMessageCodes, 0, position, velocity, kImpulse, shooterKey), lifetime(kLifetime)
{
}

PlasmaController::~PlasmaController() = default;

Controller *PlasmaController::Construct()
{
	return (new (std::nothrow) PlasmaController);
}

void PlasmaController::Pack(Packer& data, uint32 packFlags) const
{
	MissileController::Pack(data, packFlags);

	data << kDataChunk << lifetime;
	data.WriteTerminator();
}

bool PlasmaController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!MissileController::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kPlasmaChunks, [this](const ChunkHeader&, Unpacker& chunk)
	{
		int32 time;
		chunk >> time;
		// Held to 0 through 6000 ms: a stored 9000 reads as 6000, a stored -20 as 0.
		lifetime = ReadCountdown(time, kLifetime);
		return (true);
	}));
}

void PlasmaController::ShowExplode(const Point3D& point, const Vector3D& direction)
{
	// The contact position is the ball's centre, so the scorch goes one radius back along the
	// normal: a floor hit at height 0.1 is marked at height 0.
	ShowSplat(point, new (std::nothrow) PlasmaSparksParticleSystem(point, direction), point - direction * kRadius, direction, kScorchRadius);
}

void PlasmaController::ShowBurst(const Point3D& point, int32 bloodCount) const
{
	ShowSplatBurst(point, bloodCount);
}

void PlasmaController::SendInitialStateMessages(Player *player) const
{
	const Node *node = GetTargetNode();
	if ((!player) || (!node)) return;

	// Sends the present position and velocity, so the player gets the ball where it is now, not
	// where it was launched.
	player->SendMessage(CreatePlasmaMessage(GetControllerIndex(), node->GetWorldPosition(), GetCurrentVelocity(), GetShooterKey()));
}

void PlasmaController::Preprocess()
{
	MissileController::Preprocess();

	// The test keeps a repeated call from adding a second light.
	if (!light) light = AddLight(kLightColor, kLightRange, GetShooterNode());
}

void PlasmaController::EnterWorld(Zone *zone, const Point3D& position)
{
	PlayLaunchSound(zone, position, "model/PlasmaGun/Plasma", kLaunchSoundRange);
}

void PlasmaController::Move()
{
	// Explode has already been called when this returns true, so the ball must not move as well.
	if (CountLifetime(&lifetime)) return;

	MissileController::Move();
}

int32 PlasmaController::HandleGeometryHit(const Point3D& position)
{
	// The portal comes first, because a ball that passes one lives on and must neither push what
	// it touched nor explode.
	if (PassPortal()) return (kMissileHitHandled);

	ApplyHitProperties();
	SendExplode(position, GetCollisionData().normal);
	return (kMissileHitDestroyed);
}

int32 PlasmaController::HandleColliderHit(const Point3D&)
{
	return (StrikeCollider(kDamage, GetShooterKey(), kBloodCount));
}

void PlasmaController::Explode(const Point3D& point)
{
	// There is no surface normal here, so the effects face back against the path's starting
	// velocity.
	SendExplode(point, -GetInitialVelocity());
}
