/*
 * Runs an item that spins and bobs in place, is taken by a player's fighter and may come back
 * after a wait. On the deciding machine a trigger beside the entity leads to Activate, which
 * grants the gift and sends a collect message; Move later counts down and sends the respawn
 * message. Collect and Respawn, run by those messages, hide and show the entity. The entity's
 * disabled flag says whether the item can be seen, kPickupCollecting covers the gap between the
 * grant and the message, and kPickupGone marks an item that will not return. The home position,
 * taken once, anchors the motion, the trigger and the sounds.
 */
#include "game/scenery/PickupController.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/C4Engine.h"
#include "core/C4Time.h"
#include "core/C4Timer.h"
#include "effects/C4Sound.h"
#include "network/C4Compression.h"
#include "world/C4Entity.h"
#include "world/C4Packing.h"

#include "game/actors/FighterController.h"
#include "game/effects/HelixParticleSystem.h"
#include "game/effects/MaterializeParticleSystem.h"
#include "game/scenery/ScenerySupport.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	constexpr ChunkLayout kParameterChunk = {'parm', 4};       // flags
	constexpr ChunkLayout kRespawnTimeChunk = {'rtim', 4};
	constexpr ChunkLayout kStateChunk = {'stat', 8};           // countdown, spin phase
	constexpr ChunkLayout kCenterChunk = {'cent', 12};         // home position
	constexpr ChunkLayout kPickupChunks[] = {kParameterChunk, kRespawnTimeChunk, kStateChunk, kCenterChunk};

	constexpr Type kSettingRespawn = 'RSPN';
	constexpr Type kSettingRespawnTime = 'RTIM';

	constexpr float kSoundRange = 50.0F;
	constexpr float kHelixDrop = 0.5F;
	constexpr float kRingShare = 0.85F;                        // of the entity's radius
	constexpr float kRiseRate = 0.002F;                        // of the ring radius, per ms

	constexpr ColorRGB kHelixColor(1.0F, 0.875F, 0.25F);
	constexpr ColorRGB kDefaultColor(1.0F, 0.9F, 0.2F);
	constexpr ColorRGB kRedColor(1.0F, 0.3F, 0.0F);
	constexpr ColorRGB kGreenColor(0.2F, 1.0F, 0.3F);
	constexpr ColorRGB kOrangeColor(1.0F, 0.5F, 0.0F);

	// Health is held in 16.16 fixed point: 35 points are 35 × 65536 = 2293760. The table's health
	// amounts and maxima go through here, while ammunition is in plain rounds.
	constexpr int32 kHealth(int32 points) { return (points << 16); }

	using Gift = PickupKind::Gift;

	// Each row gives the entity type, gift, weapon, amount, maximum, whether it is refused at the
	// maximum, and the colour of the respawn ring. The assertion below finds its rows by index, 8
	// and 11, so a row put in before them shifts what it tests.
	constexpr PickupKind kPickupKindTable[] =
	{
		{'bigh', Gift::kHealth, 0, kHealth(35), kHealth(100), true, kRedColor},
		{'medh', Gift::kHealth, 0, kHealth(20), kHealth(100), true, kDefaultColor},
		{'lith', Gift::kHealth, 0, kHealth(10), kHealth(200), true, kGreenColor},
		{'suph', Gift::kHealth, 0, kHealth(100), kHealth(200), false, kOrangeColor},
		{'glch', Gift::kWeapon, kWeaponGrenadeLauncher, 0, 0, false, kDefaultColor},
		{'rlch', Gift::kWeapon, kWeaponRocketLauncher, 0, 0, false, kDefaultColor},
		{'pgun', Gift::kWeapon, kWeaponPlasmaGun, 0, 0, false, kGreenColor},
		{'pcan', Gift::kWeapon, kWeaponProtonCannon, 0, 0, false, kDefaultColor},
		{'gram', Gift::kAmmo, kWeaponGrenadeLauncher, 15, 40, false, kDefaultColor},
		{'rkam', Gift::kAmmo, kWeaponRocketLauncher, 10, 40, false, kDefaultColor},
		{'plam', Gift::kAmmo, kWeaponPlasmaGun, 25, 100, false, kGreenColor},
		{'pram', Gift::kAmmo, kWeaponProtonCannon, 25, 200, false, kDefaultColor},
		{'spdb', Gift::kSpeedBoost, 0, 0, 0, false, kDefaultColor}
	};

	// The ammunition maxima are the player record's.
	static_assert(kPickupKindTable[8].maximum == 40 && kPickupKindTable[11].maximum == 200);
}

// Returns a row of the constant table, which lives as long as the program, or null for a type that
// is not listed. Grant and Respawn both allow for the null.
const PickupKind *PickupKind::Find(Type entityType)
{
	for (const PickupKind& kind : kPickupKindTable)
	{
		if (kind.entityType == entityType) return (&kind);
	}

	return (nullptr);
}

PickupStateMessage::PickupStateMessage(int32 index, bool enabled) : ControllerMessage(kPickupMessageState, index), pickupEnabled(enabled)
{
}

PickupStateMessage::~PickupStateMessage() = default;

void PickupStateMessage::Compress(Compressor& data) const
{
	data << static_cast<uint8>((pickupEnabled) ? 1 : 0);
}

bool PickupStateMessage::Decompress(Decompressor& data)
{
	uint8 enabled = 0;
	data >> enabled;
	pickupEnabled = (enabled != 0);
	return (!data.Failed());
}

// A random start keeps pickups that load together from turning in step. The range is 4π because
// the bob runs at half the phase: the spin repeats after 2π, the bob only after 4π.
PickupController::PickupController() : Controller(kControllerPickup), spinPhase(Math::RandomFloat(K::four_pi))
{
}

PickupController::~PickupController()
{
	// The trigger is a sibling of the entity, so it would not go with the entity's subtree. The
	// link is empty where none was built, and deleting null does nothing.
	delete pickupTrigger.GetTarget();
}

Controller *PickupController::Construct()
{
	return (new (std::nothrow) PickupController);
}

bool PickupController::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeEntity));
}

const PickupKind *PickupController::GetKind() const
{
	const Node *target = GetTargetNode();
	return (((target) && (target->GetNodeType() == kNodeEntity)) ? PickupKind::Find(static_cast<const Entity *>(target)->GetEntityType()) : nullptr);
}

// Whether the item can still be taken. The collecting flag counts as absent although the entity is
// enabled until the collect message arrives.
bool PickupController::Present() const
{
	const Node *target = GetTargetNode();
	return ((target) && (target->Enabled()) && (!(pickupFlags & (kPickupGone | kPickupCollecting))));
}

ControllerMessage *PickupController::ConstructMessage(ControllerMessageType type) const
{
	switch (type)
	{
		case kPickupMessageCollect:
		case kPickupMessageRespawn:
			return (new ControllerMessage(type, GetControllerIndex()));

		case kPickupMessageState:
			return (new PickupStateMessage(GetControllerIndex()));
	}

	return (Controller::ConstructMessage(type));
}

// Hides or shows the entity and its trigger together, so that a hidden item cannot be touched. The
// trigger may be absent, as only the deciding machine builds one.
void PickupController::SetPresent(bool present)
{
	Node *target = GetTargetNode();
	if (!target) return;

	// The disabled bit is cleared and then set as wanted, which leaves the other node flags alone
	// and makes a repeated call harmless.
	uint32 disabled = (present) ? 0U : static_cast<uint32>(kNodeDisabled);
	target->SetNodeFlags((target->GetNodeFlags() & ~kNodeDisabled) | disabled);
	target->Invalidate();

	if (Node *trigger = pickupTrigger.GetTarget()) trigger->SetNodeFlags((trigger->GetNodeFlags() & ~kNodeDisabled) | disabled);
}

void PickupController::AddSound(const char *name) const
{
	Node *target = GetTargetNode();
	Node *parent = (target) ? target->GetSuperNode() : nullptr;
	if (!parent) return;

	OmniSource *source = new (std::nothrow) OmniSource(name, kSoundRange, false);
	if (!source) return;

	// The sound goes under the parent at the home position, not under the entity, which Collect
	// disables right after.
	source->SetNodePosition(homePosition);
	parent->AppendNewSubnode(source);
}

void PickupController::Collect()
{
	// Only what is there is taken: a collect repeated, or for a pickup already hidden, changes nothing.
	Node *target = GetTargetNode();
	// Without this test a repeated collect would set the respawn countdown back to its full time.
	if ((!target) || (!target->Enabled()) || (pickupFlags & kPickupGone)) return;

	if (collectEffect.Pass()) AddSound("sound/Collect");
	// The gap is over: from here the disabled flag set below says that the item is taken.
	pickupFlags &= ~kPickupCollecting;

	// A pickup without respawn stays in the world hidden, so that a player who joins later is told it is gone.
	if (pickupFlags & kPickupNoRespawn) pickupFlags |= kPickupGone;
	else respawnCountdown = respawnTime;

	SetPresent(false);
}

void PickupController::Respawn()
{
	// Only what is hidden comes back: a respawn of a pickup that is there makes no second ring.
	Node *target = GetTargetNode();
	if ((!target) || (target->Enabled()) || (pickupFlags & kPickupGone)) return;

	pickupFlags &= ~kPickupCollecting;
	// Shown before the effect test, so the item returns even when the sound and the ring are held
	// back.
	SetPresent(true);
	if (!respawnEffect.Pass()) return;

	AddSound("sound/Respawn");

	Node *parent = target->GetSuperNode();
	if (!parent) return;

	const PickupKind *kind = GetKind();
	// For an entity radius of 1 the ring measures 0.85 and the rate is 0.0017 per ms, which covers
	// the ring's own radius in 500 ms.
	float radius = static_cast<Entity *>(target)->GetModel().radius * kRingShare;
	MaterializeParticleSystem *ring = new (std::nothrow) MaterializeParticleSystem((kind) ? kind->respawnColor : kDefaultColor, radius, radius * kRiseRate);
	if (!ring) return;

	ring->SetNodeFlags(ring->GetNodeFlags() | kNodeNonpersistent);
	// Move does not place a disabled entity, so this is the spot in the bob where the item was
	// hidden and now shows again.
	ring->SetNodePosition(target->GetNodePosition());
	parent->AppendNewSubnode(ring);
}

void PickupController::ReceiveMessage(const ControllerMessage *message)
{
	switch (message->GetControllerMessageType())
	{
		case kPickupMessageCollect:

			Collect();
			return;

		case kPickupMessageRespawn:

			Respawn();
			return;

		case kPickupMessageState:
		{
			bool enabled = static_cast<const PickupStateMessage *>(message)->GetEnabled();
			// A hidden item that respawns is only waiting and needs no mark; one without respawn
			// is gone, and the flag keeps Move and Respawn from touching it.
			if ((!enabled) && (pickupFlags & kPickupNoRespawn)) pickupFlags |= kPickupGone;
			SetPresent(enabled);
			return;
		}
	}

	Controller::ReceiveMessage(message);
}

void PickupController::SendInitialStateMessages(Player *player) const
{
	const Node *target = GetTargetNode();
	player->SendMessage(PickupStateMessage(GetControllerIndex(), (target) && (target->Enabled()) && (!(pickupFlags & kPickupGone))));
}

void PickupController::Preprocess()
{
	Controller::Preprocess();

	Node *target = GetTargetNode();
	Node *parent = (target) ? target->GetSuperNode() : nullptr;
	if (!target) return;

	// Taken once, because Move shifts the entity up and down. Were a save made 0.1 above home and
	// the position taken again on loading, home would creep up by 0.1.
	if (!(pickupFlags & kPickupInitialized))
	{
		pickupFlags |= kPickupInitialized;
		homePosition = target->GetNodePosition();
	}

	if (!parent) return;

	// The helix is the entity's sibling, so it glows on while the weapon is taken.
	const PickupKind *kind = GetKind();
	// The link test keeps a second Preprocess from adding another helix. The node is marked
	// nonpersistent, so a loaded world has none until this builds it.
	if ((kind) && (kind->gift == Gift::kWeapon) && (!helixSystem.GetTarget()))
	{
		HelixParticleSystem *helix = new (std::nothrow) HelixParticleSystem(kHelixColor, 0.2F, 0.001F);
		if (helix)
		{
			helix->SetNodeFlags(helix->GetNodeFlags() | kNodeNonpersistent);
			helix->SetNodePosition(Point3D(homePosition.x, homePosition.y, homePosition.z - kHelixDrop));
			helixSystem = helix;
			parent->AppendNewSubnode(helix);
		}
	}

	BuildTrigger();
}

void PickupController::BuildTrigger()
{
	Node *target = GetTargetNode();
	Node *parent = (target) ? target->GetSuperNode() : nullptr;
	// Builds at most one trigger, and only on the deciding machine. The initialized flag is needed
	// because the trigger is placed at the home position, which means nothing before Preprocess
	// has taken it.
	if ((!parent) || (!Game::Deciding()) || (pickupTrigger.GetTarget()) || (!(pickupFlags & kPickupInitialized))) return;

	SphereTrigger *trigger = new (std::nothrow) SphereTrigger(Vector3D(kTriggerSize, kTriggerSize, kTriggerSize));
	if (!trigger) return;

	// Copies the entity's disabled bit, so that an item loaded while it waits to respawn does not
	// get a live trigger.
	trigger->SetNodeFlags((target->GetNodeFlags() & kNodeDisabled) | kNodeNonpersistent);
	trigger->SetNodePosition(homePosition);
	// With the entity as its target, the trigger's activation comes to this controller's Activate.
	trigger->SetTriggerTarget(target);
	// The link is what later calls test; if it were not set, Move would build another trigger each
	// frame.
	pickupTrigger = trigger;
	parent->AppendNewSubnode(trigger);
}

void PickupController::Move()
{
	Node *target = GetTargetNode();
	if ((!target) || (pickupFlags & kPickupGone)) return;

	// A world loads before its game begins, so the server may learn only now that the trigger is its to make.
	if (!pickupTrigger.GetTarget()) BuildTrigger();

	if (!target->Enabled())
	{
		// Other machines keep the item hidden and wait for the respawn message. They set a
		// countdown in Collect too, but do not run it.
		if (!Game::Deciding()) return;

		// Sent again each frame until the pickup is back.
		int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
		// Held at 0 once due, as a saved game holds it.
		respawnCountdown = (respawnCountdown > dt) ? respawnCountdown - dt : 0;
		if (respawnCountdown <= 0) Game::SendToAll(ControllerMessage(kPickupMessageRespawn, GetControllerIndex()));
		return;
	}

	float dt = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
	// Wrapped at 4π, the period shared by the spin and the bob. A wrap at 2π would take the bob
	// from sin(π) on its way down to sin(0) on its way up, a visible jerk.
	spinPhase = std::fmod(dt * kSpinRate + spinPhase, K::four_pi);

	Matrix3D spin;
	spin.SetRotationAboutZ(spinPhase);
	// Placed from the home position each frame, not from where the entity was, so the bob cannot
	// drift.
	Scenery::PlaceNode(target, Transform4D(spin, Point3D(homePosition.x, homePosition.y, homePosition.z + kBobHeight * std::sin(spinPhase * 0.5F))));
}

// False leaves the item where it is, and only health at its limit gives that. An entity type that
// is not in the table is used up without giving anything.
bool PickupController::Grant(const PickupKind *kind, ArenaPlayer *player)
{
	if (!kind) return (true);

	switch (kind->gift)
	{
		case Gift::kHealth:
		{
			int32 health = player->GetHealth();
			// Also protects a player above the maximum: at 150 points a 'bigh' is refused, where
			// the minimum below would cut the health to 100. At 90 points it is taken, and 90 + 35
			// stops at 100.
			if ((kind->onlyBelowMaximum) && (health >= kind->maximum)) return (false);

			// Added in 64 bits, so the sum cannot overflow before the maximum is applied.
			player->SetHealth(static_cast<int32>(std::min<int64>(static_cast<int64>(health) + kind->amount, kind->maximum)));
			return (true);
		}

		case Gift::kWeapon:

			player->GrantWeapon(kind->weapon);
			return (true);

		case Gift::kAmmo:
		{
			// Unlimited ammunition stays unlimited.
			int32 ammo = player->GetAmmo(kind->weapon);
			// Full ammunition does not refuse the item: 40 grenades and 15 more stay 40, and the
			// pickup is still used up.
			if (ammo >= 0) player->SetAmmo(kind->weapon, std::min(ammo + kind->amount, kind->maximum));
			return (true);
		}

		case Gift::kSpeedBoost:
		{
			// A boost that is running starts again from the full time; the record drops the old timer.
			player->SetSpeedState(kSpeedStateBoosted);
			Timer *timer = new (std::nothrow) Timer(ArenaPlayer::GetSpeedBoostTime(), &ArenaPlayer::ExpireSpeedBoost, player);
			player->SetSpeedBoostTimer(timer);
			if ((timer) && (TheTimeMgr)) TheTimeMgr->AddTimer(timer);
			return (true);
		}
	}

	return (true);
}

void PickupController::Activate(Node *, Node *activator)
{
	// Present must hold before anything is granted. It also assures that the target node exists,
	// which the trace below relies on.
	if ((!Game::Deciding()) || (!activator) || (!Present())) return;

	// Only a living fighter of a player collects: not a body, a monster or a stray node.
	FighterController *fighter = dynamic_cast<FighterController *>(activator->GetController());
	if ((!fighter) || (fighter->GetFighterFlags() & kFighterDead)) return;

	ArenaPlayer *player = fighter->GetFighterPlayer();
	if ((!player) || (player->GetHealth() <= 0)) return;

	// The last test, as it is the one that changes the player. After it succeeds nothing may
	// return early, or the item could be granted again.
	if (!Grant(GetKind(), player)) return;

	if (TheEngine)
	{
		// Four characters of the type and the terminator.
		char code[5];
		const ArenaPlayerState& state = player->GetPlayerState();
		TheEngine->Reportf(kReportTrace, "pickup %s taken by player %d: health %d weapons 0x%X ammo %d %d %d %d speed %d", TypeToText(static_cast<Entity *>(GetTargetNode())->GetEntityType(), code), player->GetPlayerKey(), state.health >> 16, state.weaponMask, state.ammo[kWeaponGrenadeLauncher], state.ammo[kWeaponRocketLauncher], state.ammo[kWeaponPlasmaGun], state.ammo[kWeaponProtonCannon], state.speedState);
	}

	// Taken at once: a second fighter in the same frame finds nothing, before the collect message hides it.
	pickupFlags |= kPickupCollecting;
	// The entity itself stays enabled on purpose of the protocol: Collect ignores a disabled one,
	// and would then neither start the countdown nor set kPickupGone.
	if (Node *trigger = pickupTrigger.GetTarget()) trigger->SetNodeFlags(trigger->GetNodeFlags() | kNodeDisabled);

	Game::SendToAll(ControllerMessage(kPickupMessageCollect, GetControllerIndex()));
}

void PickupController::Pack(Packer& data, uint32 packFlags) const
{
	Controller::Pack(data, packFlags);

	// A collect message on its way is not part of the saved game; the pickup comes back present.
	data << kParameterChunk << (pickupFlags & ~kPickupCollecting);
	data << kRespawnTimeChunk << respawnTime;
	data << kStateChunk << respawnCountdown << spinPhase;
	// Left out before Preprocess has taken a position; Unpack then clears the initialized flag.
	if (pickupFlags & kPickupInitialized) data << kCenterChunk << homePosition;

	data.WriteTerminator();
}

bool PickupController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Controller::Unpack(data, unpackFlags)) return (false);

	bool hasCenter = false;
	bool okay = UnpackChunkList(data, kPickupChunks, [this, &hasCenter](const ChunkHeader& header, Unpacker& chunk) -> bool
	{
		switch (header.type)
		{
			case kParameterChunk.type:

				chunk >> pickupFlags;
				// Cleared on loading too, since with the flag set Present would say no, and no
				// collect message is coming to clear it.
				pickupFlags &= ~kPickupCollecting;
				return (true);

			case kRespawnTimeChunk.type:
			{
				int32 time;
				chunk >> time;
				// A time out of bounds is brought into range and not refused, unlike a bad phase
				// or position, which fails the load.
				respawnTime = std::clamp(time, 0, kMaxRespawnTime);
				return (true);
			}

			case kStateChunk.type:
			{
				int32 countdown;
				float phase;
				chunk >> countdown >> phase;
				if (!InWorldRange(phase)) return (false);
				respawnCountdown = std::clamp(countdown, 0, kMaxRespawnTime);
				// Brought into the range that Move keeps, 0 up to 4π: a saved phase of 13 becomes
				// about 0.434.
				spinPhase = std::fmod(std::fabs(phase), K::four_pi);
				return (true);
			}
		}

		// Only the centre chunk gets here, as the other three layouts return from the switch. A
		// new layout needs a case of its own.
		Point3D position;
		chunk >> position;
		if (!InWorldRange(position)) return (false);
		homePosition = position;
		hasCenter = true;
		return (true);
	});

	// Tested after the whole list, so the order of the flags and centre chunks does not matter.
	// With no centre read, the cleared flag makes Preprocess take the node's position as home.
	if (!hasCenter) pickupFlags &= ~kPickupInitialized;
	return (okay);
}

int32 PickupController::GetSettingCount() const
{
	return (2);
}

Setting *PickupController::GetSetting(int32 index) const
{
	switch (index)
	{
		// The flag is stored the other way round from the setting: the box is ticked when
		// kPickupNoRespawn is clear.
		case 0: return (new (std::nothrow) BooleanSetting(kSettingRespawn, !(pickupFlags & kPickupNoRespawn), Scenery::SettingTitle(kControllerPickup, kSettingRespawn)));
		// Shown in seconds and kept in ms; SetSetting turns it back.
		case 1: return (Scenery::NewNumberSetting(kControllerPickup, kSettingRespawnTime, static_cast<float>(respawnTime) * 0.001F));
	}

	return (nullptr);
}

void PickupController::SetSetting(const Setting *setting)
{
	if (!setting) return;

	Type identifier = setting->GetSettingIdentifier();
	if (identifier == kSettingRespawn)
	{
		bool respawn;
		if (!Scenery::ReadBooleanSetting(setting, &respawn)) return;
		// Touches the respawn flag only, so an item already marked as gone stays gone.
		if (respawn) pickupFlags &= ~kPickupNoRespawn;
		else pickupFlags |= kPickupNoRespawn;
	}
	else if (identifier == kSettingRespawnTime)
	{
		// Held so that ×1000 stays within 32 bits; a negative time returns at once.
		float seconds;
		if (!Scenery::ReadNumberSetting(setting, &seconds)) return;
		// Rounded to the nearest ms: 0.0016 s is 1.6, and the floor of 2.1 gives 2. The clamp
		// comes before the cast because converting a double outside the int32 range is undefined.
		// A countdown already running keeps its old length.
		double ms = std::floor(static_cast<double>(seconds) * 1000.0 + 0.5);
		respawnTime = static_cast<int32>(std::clamp(ms, 0.0, static_cast<double>(kMaxRespawnTime)));
	}
}
