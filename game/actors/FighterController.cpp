#include "game/actors/FighterController.h"

#include <cmath>
#include <new>

#include "physics/C4Collision.h"
#include "core/C4Engine.h"
#include "world/C4Entity.h"
#include "effects/C4FlashController.h"
#include "world/C4Geometry.h"
#include "interface/C4Input.h"
#include "world/C4Packing.h"
#include "effects/C4Sound.h"
#include "core/C4Time.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

#include "game/effects/MaterializeParticleSystem.h"
#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/interface/FadingMessageInterface.h"
#include "game/interface/HeadsUpDisplay.h"
#include "game/scenery/JumpPadProperty.h"
#include "game/weapons/MissileController.h"
#include "game/scenery/PortalController.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	// Node flags of the view node and the flash light: non-persistent, and passed over by SetModelExclusionMask, so
	// the light in the hand stays however the model is shown; bit 3 is the engine's, as on the character cameras.
	constexpr uint32 kViewNodeFlags = kNodeNonpersistent | kNodeKeepExclusionMask | (1 << 3);

	// The fighter's own saved chunks, after the character's.
	constexpr ChunkLayout kFighterFlagsChunk = {'flag', 4};
	constexpr ChunkLayout kFighterOrientationChunk = {'ornt', 12};        // body azimuth, view azimuth, view altitude
	constexpr ChunkLayout kFighterChunks[] = {kFighterFlagsChunk, kFighterOrientationChunk};

	constexpr float kGroundDamping = 0.015F;
	constexpr float kSecondaryDamping = 0.03F;

	// The renderable state word every effect of the game uses.
	constexpr uint32 kEffectRenderableState = 181;

	const char *const iconTextureTable[kFighterIconCount] = {"game/Chat"};
	constexpr float kIconSize = 0.25F;
	constexpr float kIconHeight = 2.0F;

	constexpr float kShellSize = 0.03125F;
	constexpr ColorRGBA kShellColor(0.25F, 0.25F, 0.0F, 0.0F);

	constexpr float kSpawnSoundRange = 32.0F;
	constexpr ColorRGB kSpawnRingColor(0.2F, 1.0F, 0.3F);
	constexpr float kSpawnRingRadius = 0.5F;
	constexpr float kSpawnRingRiseSpeed = 0.002F;     // units per ms
	constexpr float kEngageSoundRange = 10.0F;
	constexpr float kTeleportSoundRange = 80.0F;
	constexpr float kClickSoundRange = 20.0F;
	constexpr float kTeleportEffectDistance = 0.4F;      // the entry flash stands this far out from the portal
	constexpr ColorRGB kTeleportFlashColor(2.0F, 2.0F, 2.0F);
	constexpr float kTeleportFlashRange = 4.0F;
	constexpr uint32 kTeleportFlashLightFlags = 2;
	constexpr float kTeleportFlashIntensity = 0.75F;
	constexpr int32 kTeleportFlashTime = 300;

	constexpr ColorRGB kFlashLightColor(2.0F, 2.0F, 2.0F);
	constexpr float kFlashLightRange = 20.0F;
	constexpr float kFlashLightApex = 2.0F;
	constexpr uint32 kFlashLightObjectFlags = 32;

	// Offsets of the view node from the eye, in the view's own axes: along the view, to the right, and down.
	constexpr float kHandForward = 0.5F;
	constexpr float kHandRight = 0.25F;
	constexpr float kHandDown = 0.45F;

	// Direction of travel by the four direction bits (forward, backward, left, right); kNoDirection where nothing is
	// held or opposite bits cancel.
	constexpr int32 kNoDirection = 8;
	constexpr int32 directionTable[16] = {8, 0, 1, 8, 2, 4, 6, 2, 3, 5, 7, 3, 8, 0, 1, 8};

	// Per direction: the angle from the view in eighths of a turn (counter-clockwise), the body's lean in sixteenths
	// of a turn, and the state it runs in.
	constexpr float directionAngle[8] = {0.0F, 4.0F, 2.0F, -2.0F, 1.0F, -1.0F, 3.0F, -3.0F};
	constexpr float directionLean[8] = {0.0F, 0.0F, 2.0F, -2.0F, 1.0F, -1.0F, -1.0F, 1.0F};
	constexpr int32 directionState[8] = {kFighterStateRun, kFighterStateRunBackward, kFighterStateRun, kFighterStateRun, kFighterStateRun, kFighterStateRun, kFighterStateRunBackward, kFighterStateRunBackward};

	// View angles from another machine: a number, within a turn, and the pitch within its limits. False leaves the
	// angles as they were.
	bool ValidateView(float *azimuth, float *altitude)
	{
		if ((!InWorldRange(*azimuth)) || (!InWorldRange(*altitude))) return (false);

		// Within half a turn the remainder is the angle itself, exactly; machines send their angles wrapped already.
		if (!(std::fabs(*azimuth) <= K::two_pi * 0.5F)) *azimuth = std::remainder(*azimuth, K::two_pi);
		*altitude = Math::Clamp(*altitude, -FighterController::kMaxAltitude, FighterController::kMaxAltitude);
		return (true);
	}

	// Puts a one-shot sound into the zone that holds a world position.
	void PlaySound(Zone *zone, const char *name, float range, const Point3D& worldPosition, const Vector3D *velocity = nullptr)
	{
		if (!zone) return;

		OmniSource *source = new (std::nothrow) OmniSource(name, range);
		if (!source) return;

		if (velocity) source->SetSourceVelocity(*velocity);
		source->SetNodePosition(zone->GetInverseWorldTransform() * worldPosition);
		zone->AppendNewSubnode(source);
	}

	void PlaySound(const World *world, const char *name, float range, const Point3D& worldPosition)
	{
		if (world) PlaySound(world->FindZone(worldPosition), name, range, worldPosition);
	}

	// The next node of a depth-first walk below root that is not inside node's own subtree.
	Node *NextNodeAfterSubtree(const Node *node, const Node *root)
	{
		while ((node) && (node != root))
		{
			Node *next = node->GetNextSubnode();
			if (next) return (next);
			node = node->GetSuperNode();
		}

		return (nullptr);
	}
}

FighterInteractor::~FighterInteractor() = default;

void FighterInteractor::HandleInteractionEvent(InteractionEventType, Node *, const Point3D *)
{
}

FighterController::FighterController(Type type) : ActorController(kCharacterPlayer, type, kFighterRadius, kFighterHeight), fighterInteractor(this)
{
	Reset();
}

FighterController::FighterController(Type type, const Point3D& position) : ActorController(kCharacterPlayer, type, kFighterRadius, kFighterHeight, kSpawnCharacterFlags, position), fighterInteractor(this)
{
	fighterFlags = 0;
	bodyAzimuth = 0.0F;
	viewAzimuth = 0.0F;
	viewAltitude = 0.0F;
	Reset();
}

FighterController::~FighterController()
{
	// The frame animator belongs to the entity and may outlive the fighter when the entity gets another controller.
	FrameAnimator *animator = frameAnimator;
	if (animator) animator->GetFrameInterpolator()->SetCompletionProc(nullptr, nullptr);

	World *world = fighterInteractor.GetInteractorWorld();
	if (world) world->RemoveInteractor(&fighterInteractor);

	delete viewNode.GetTarget();
}

void FighterController::Reset()
{
	fighterPlayer = nullptr;

	iconIndex = -1;
	iconEffect = nullptr;
	shellEffect = nullptr;
	flashLight = nullptr;

	viewAzimuthOffset = 0.0F;
	viewAltitudeOffset = 0.0F;
	viewInterpolation = 0.0F;
	movementFlags = 0;
	characterState = kFighterStateNone;
	animationDone = false;
	targetDistance = 0.0F;
	SetViewAngles(viewAzimuth, viewAltitude);

	SetExclusionMask(kColliderLivingExclusionMask);
	SetGroundDamping(kGroundDamping);
	SetSecondaryDamping(kSecondaryDamping);

	Node *node = new (std::nothrow) Node;
	if (node)
	{
		node->SetNodeFlags(kViewNodeFlags);
		viewNode = node;
	}
}

void FighterController::SetFighterPlayer(ArenaPlayer *player)
{
	fighterPlayer = player;
}

void FighterController::SetViewAngles(float azimuth, float altitude)
{
	viewAzimuth = azimuth;
	viewAltitude = altitude;

	float ct = std::cos(altitude);
	viewDirection.Set(std::cos(azimuth) * ct, std::sin(azimuth) * ct, std::sin(altitude));
}

bool FighterController::LocalFighter() const
{
	const ArenaPlayer *player = fighterPlayer;
	return ((player) && (TheMessageMgr) && (static_cast<const Player *>(player) == TheMessageMgr->GetLocalPlayer()));
}

int32 FighterController::GetSpeedState() const
{
	// A fighter without a player (an unknown key, or a body) runs at the normal speed.
	const ArenaPlayer *player = fighterPlayer;
	return ((player) ? player->GetSpeedState() : kSpeedStateNormal);
}

ControllerMessage *FighterController::ConstructMessage(ControllerMessageType type) const
{
	int32 index = GetControllerIndex();
	switch (type)
	{
		case kFighterMessageEngage:

			return (new FighterEngageMessage(index));

		case kFighterMessageDisengage:

			return (new FighterDisengageMessage(index));

		case kFighterMessageBeginMotion:
		case kFighterMessageEndMotion:

			return (new FighterMotionMessage(type, index));

		case kFighterMessageEnableProtection:
		case kFighterMessageDisableProtection:
		case kFighterMessageEmptyClick:
		case kFighterMessageDeath:

			return (new ControllerMessage(type, index));

		case kFighterMessageBeginIcon:
		case kFighterMessageEndIcon:

			return (new FighterIconMessage(type, index));

		case kFighterMessageTeleport:

			return (new FighterTeleportMessage(index));

		case kFighterMessageLaunch:

			return (new CharacterStateMessage(type, index));

		case kFighterMessageSnapshot:

			return (new FighterSnapshotMessage(index));

		case kFighterMessageWeapon:

			return (new FighterWeaponMessage(index));

		default:
			break;
	}

	return (CharacterController::ConstructMessage(type));
}

void FighterController::ReceiveMessage(const ControllerMessage *message)
{
	switch (message->GetControllerMessageType())
	{
		case kFighterMessageEngage:

			HandleEngagement(message, true);
			break;

		case kFighterMessageDisengage:

			HandleEngagement(message, false);
			break;

		case kFighterMessageBeginMotion:

			ApplyMotion(static_cast<const FighterMotionMessage *>(message), true);
			break;

		case kFighterMessageEndMotion:

			ApplyMotion(static_cast<const FighterMotionMessage *>(message), false);
			break;

		case kFighterMessageEnableProtection:

			EnableProtection();
			break;

		case kFighterMessageDisableProtection:

			DisableProtection();
			break;

		case kFighterMessageBeginIcon:

			ShowIcon(static_cast<const FighterIconMessage *>(message)->GetIconIndex());
			break;

		case kFighterMessageEndIcon:

			HideIcon();
			break;

		case kFighterMessageTeleport:

			ApplyTeleport(static_cast<const FighterTeleportMessage *>(message));
			break;

		case kFighterMessageLaunch:

			ApplyLaunch(static_cast<const CharacterStateMessage *>(message));
			break;

		case kFighterMessageSnapshot:
		{
			const FighterSnapshotMessage *snapshot = static_cast<const FighterSnapshotMessage *>(message);
			if (!LocalFighter()) StartViewInterpolation(snapshot->GetAzimuth(), snapshot->GetAltitude());
			SetCorrectionState(snapshot->GetPosition(), snapshot->GetVelocity());
			break;
		}

		case kFighterMessageWeapon:

			HandleWeaponChange(static_cast<const FighterWeaponMessage *>(message)->GetWeapon(), 1);
			break;

		case kFighterMessageEmptyClick:

			HandleEmptyClick();
			break;

		case kFighterMessageDeath:

			ApplyDeath();
			break;

		default:

			CharacterController::ReceiveMessage(message);
			break;
	}
}

void FighterController::HandleEngagement(const ControllerMessage *message, bool engage)
{
	World *world = GetControllerWorld();
	if (!world) return;

	Controller *target = nullptr;
	const Point3D *point = nullptr;
	if (engage)
	{
		const FighterEngageMessage *m = static_cast<const FighterEngageMessage *>(message);
		target = world->GetController(m->GetTargetIndex());
		point = &m->GetEngagePoint();
	}
	else
	{
		target = world->GetController(static_cast<const FighterDisengageMessage *>(message)->GetTargetIndex());
	}

	if (!target) return;

	target->HandleInteractionEvent((engage) ? kInteractionEventEngage : kInteractionEventDisengage, point, nullptr);

	Node *node = target->GetTargetNode();
	const Effect *effect = ((node) && (node->GetNodeType() == kNodeEffect)) ? static_cast<const Effect *>(node) : nullptr;
	if ((effect) && (effect->GetEffectType() == kEffectPanel))
	{
		if (((engage) ? engageEffect : disengageEffect).Pass()) PlaySound(node->GetOwningZone(), (engage) ? "sound/Engage" : "sound/Disengage", kEngageSoundRange, node->GetWorldPosition());
	}
	else if (theUsePromptInterface)
	{
		theUsePromptInterface->SetFadeState((engage) ? FadingMessageInterface::kFadeIn : FadingMessageInterface::kFadeOut);
		if (engage) theUsePromptInterface->Show();
	}

	if (!Game::Deciding())
	{
		// A client follows the server's word on what its player uses. The engine tracks the touched node itself,
		// so a client only joins or leaves the interaction pass.
		if (engage)
		{
			world->AddInteractor(&fighterInteractor);
		}
		else
		{
			fighterInteractor.ClearInteractionNode();
			world->RemoveInteractor(&fighterInteractor);
		}
	}
}

bool FighterController::JumpAllowed(const Point3D& position) const
{
	uint32 flags = GetCharacterFlags();
	if (flags & kCharacterGround) return (true);
	if (!(flags & kCharacterGeometryContact)) return (false);

	// Touching geometry without standing on it: a jump is allowed only with walkable ground just below the feet.
	const World *world = GetControllerWorld();
	if (!world) return (false);

	float radius = GetCapsuleRadius();
	CollisionHit hit;
	if (!world->DetectCollision(position + Vector3D(0.0F, 0.0F, radius), position - Vector3D(0.0F, 0.0F, kJumpGroundDistance), radius, &hit)) return (false);
	return (hit.normal.z >= GetSlopeThreshold());
}

void FighterController::ApplyMotion(const FighterMotionMessage *message, bool begin)
{
	const Point3D& position = message->GetPosition();
	const Vector3D& velocity = message->GetVelocity();
	uint32 motion = message->GetMotionBits();

	if ((begin) && (motion == kMovementJump))
	{
		if (JumpAllowed(position))
		{
			SetCharacterFlags(GetCharacterFlags() & ~(kCharacterGround | kCharacterGeometryContact));
			SetCharacterState(position, Vector3D(velocity.x, velocity.y, velocity.z + kJumpSpeed));
		}
	}
	else
	{
		SetCharacterState(position, velocity);
	}

	// The local fighter's own mouse drives its view.
	if (!LocalFighter()) TakeView(message->GetAzimuth(), message->GetAltitude());

	if (begin) movementFlags |= motion;
	else movementFlags &= ~motion;
}

void FighterController::EnableProtection()
{
	if (LocalFighter())
	{
		if (theHeadsUpDisplay) theHeadsUpDisplay->ShowShieldIcon(true);
		return;
	}

	if (shellEffect) return;

	Node *node = GetTargetNode();
	for (Node *subnode = (node) ? node->GetFirstSubnode() : nullptr; subnode; subnode = subnode->GetNextSubnode())
	{
		if (subnode->GetNodeType() == kNodeGeometry)
		{
			ShellEffect *shell = new (std::nothrow) ShellEffect(subnode, kShellSize, kShellColor);
			if (shell)
			{
				subnode->AppendNewSubnode(shell);
				shellEffect = shell;
			}

			break;
		}
	}
}

void FighterController::DisableProtection()
{
	if (LocalFighter())
	{
		if (theHeadsUpDisplay) theHeadsUpDisplay->ShowShieldIcon(false);
		return;
	}

	delete shellEffect.GetTarget();
	shellEffect = nullptr;
}

void FighterController::ShowIcon(int32 index)
{
	if ((index == iconIndex) || (index < 0) || (index >= kFighterIconCount)) return;

	iconIndex = index;
	delete iconEffect.GetTarget();
	iconEffect = nullptr;

	Node *node = GetTargetNode();
	if (!node) return;

	QuadEffect *quad = new (std::nothrow) QuadEffect(kIconSize, K::opaque, iconTextureTable[index]);
	if (!quad) return;

	quad->SetNodePosition(Point3D(0.0F, 0.0F, kIconHeight));
	node->AppendNewSubnode(quad);
	quad->SetRenderableState(kEffectRenderableState);
	iconEffect = quad;
}

void FighterController::HideIcon()
{
	delete iconEffect.GetTarget();
	iconEffect = nullptr;
	iconIndex = -1;
}

void FighterController::PlaceEntity(const Point3D& position)
{
	Node *node = GetTargetNode();
	if (!node) return;

	const Node *parent = node->GetSuperNode();
	node->SetNodePosition((parent) ? parent->GetInverseWorldTransform() * position : position);
}

void FighterController::ApplyTeleport(const FighterTeleportMessage *message)
{
	const Point3D& position = message->GetPosition();
	SetCharacterState(position, message->GetVelocity());

	float azimuth = message->GetAzimuth();
	float altitude = message->GetAltitude();
	ValidateView(&azimuth, &altitude);

	bodyAzimuth = azimuth;
	modelAzimuth = azimuth;
	SetViewAngles(azimuth, altitude);
	viewInterpolation = 0.0F;

	Node *node = GetTargetNode();
	if (node)
	{
		PlaceEntity(position);

		// The body faces the new heading in world space, whatever its parent's turn.
		Matrix3D rotation = Matrix3D::RotationAboutZ(azimuth);
		const Node *parent = node->GetSuperNode();
		node->SetNodeMatrix3D((parent) ? parent->GetInverseWorldTransform().GetMatrix3D() * rotation : rotation);
		node->Invalidate();
	}

	// Every teleport moves the fighter; a flood of them in one frame flashes once.
	const World *world = GetControllerWorld();
	if ((!world) || (!teleportEffect.Pass())) return;

	const Point3D& effectPoint = message->GetEffectPoint();
	Zone *zone = world->FindZone(effectPoint);
	if (zone)
	{
		PointLight *light = new (std::nothrow) PointLight(kTeleportFlashColor, kTeleportFlashRange);
		if (light)
		{
			light->SetLightFlags(kTeleportFlashLightFlags);
			FlashController *flash = new (std::nothrow) FlashController(kTeleportFlashColor, kTeleportFlashIntensity, kTeleportFlashTime);
			if (flash) light->SetController(flash);
			light->SetNodePosition(zone->GetInverseWorldTransform() * effectPoint);
			zone->AppendNewSubnode(light);
		}

		PlaySound(zone, "sound/Teleport", kTeleportSoundRange, effectPoint);
	}

	PlaySound(world, "sound/Teleport", kTeleportSoundRange, position);
}

void FighterController::ApplyLaunch(const CharacterStateMessage *message)
{
	const Point3D& position = message->GetPosition();
	launchSent = false;
	SetCharacterFlags(GetCharacterFlags() & ~(kCharacterGround | kCharacterGeometryContact));
	SetCharacterState(position, message->GetVelocity());
	PlaceEntity(position);

	if (launchEffect.Pass()) PlaySound(GetControllerWorld(), "sound/Launch", kTeleportSoundRange, position);
}

void FighterController::HandleEmptyClick()
{
	fighterFlags |= kFighterEmptyClick;

	// One click a frame is heard, and asks the server for another weapon.
	if (!clickEffect.Pass()) return;

	const Node *node = clickNode;
	if (node) PlaySound(node->GetOwningZone(), "sound/Click", kClickSoundRange, node->GetWorldPosition(), &currentVelocity);

	if (!LocalFighter()) return;

	const Variable *variable = (TheEngine) ? TheEngine->GetVariable("weaponAmmoSwitch") : nullptr;
	if ((!variable) || (variable->GetIntegerValue() == 0)) return;

	// The best owned weapon that still has ammunition is asked for.
	const ArenaPlayer *player = fighterPlayer;
	for (int32 weapon = kWeaponProtonCannon; weapon >= kWeaponBlaster; weapon--)
	{
		if ((player->HasWeapon(weapon)) && (player->GetAmmo(weapon) != 0))
		{
			TheMessageMgr->SendMessage(kPlayerServer, WeaponSwitchMessage(kMessageSwitchWeapon, weapon));
			break;
		}
	}
}

void FighterController::ApplyDeath()
{
	if (fighterFlags & kFighterDead) return;

	// The body uses nothing any more, whether or not the probe touched something.
	Node *touched = fighterInteractor.GetInteractionNode();
	if (touched) fighterInteractor.HandleInteractionEvent(kInteractionEventDisengage, touched, nullptr);
	World *world = fighterInteractor.GetInteractorWorld();
	if (world) world->RemoveInteractor(&fighterInteractor);

	EndFiring(viewAzimuth, viewAltitude);
	fighterPlayer = nullptr;

	Node *node = GetTargetNode();
	SetModelExclusionMask(node, 0);

	SetCharacterState(GetFinalPosition(), GetVelocity(GetStateTime()));
	SetMotionVector(Vector3D(0.0F, 0.0F, 0.0F));

	SetColliderKind(kColliderDeadBody);
	SetExclusionMask(kColliderDeadExclusionMask);

	fighterFlags |= kFighterDead;
	deathTimer = kDeathTime;
	SetCharacterState(kFighterStateDeath);
}

void FighterController::SendInitialStateMessages(Player *player) const
{
	if (!player) return;

	int32 index = GetControllerIndex();
	const ArenaPlayer *owner = fighterPlayer;
	if ((owner) && (owner->GetProtectionTimer() >= 0)) player->SendMessage(ControllerMessage(kFighterMessageEnableProtection, index));
	if (iconEffect) player->SendMessage(FighterIconMessage(kFighterMessageBeginIcon, index, iconIndex));
}

void FighterController::SendSnapshot()
{
	if (!TheMessageMgr) return;

	TheMessageMgr->SendMessageClients(FighterSnapshotMessage(GetControllerIndex(), GetFinalPosition(), GetVelocity(GetStateTime()), viewAzimuth, viewAltitude));
}

void FighterController::Pack(Packer& data, uint32 packFlags) const
{
	CharacterController::Pack(data, packFlags);

	// A restored fighter never comes back firing, and skipping the triggers of its first Travel is what Preprocess
	// sets again, not state: a restored fighter saves the flag word it was restored from.
	data << kFighterFlagsChunk << (fighterFlags & ~(kFighterFiring | kFighterSkipTriggers));
	data << kFighterOrientationChunk << bodyAzimuth << viewAzimuth << viewAltitude;
	data.WriteTerminator();
}

bool FighterController::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!CharacterController::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, kFighterChunks, [this](const ChunkHeader& header, Unpacker& chunk) -> bool
	{
		if (header.type == kFighterFlagsChunk.type)
		{
			uint32 flags;
			chunk >> flags;
			fighterFlags = flags & ~kFighterFiring;
			return (true);
		}

		float body, azimuth, altitude;
		chunk >> body >> azimuth >> altitude;
		if ((!InWorldRange(body)) || (!ValidateView(&azimuth, &altitude))) return (false);

		bodyAzimuth = std::remainder(body, K::two_pi);
		modelAzimuth = bodyAzimuth;
		SetViewAngles(azimuth, altitude);
		return (true);
	}));
}

void FighterController::Preprocess()
{
	CharacterController::Preprocess();

	// The first Travel after joining the world activates no triggers.
	fighterFlags |= kFighterSkipTriggers;

	Node *node = GetTargetNode();
	if (!node) return;

	Node *view = viewNode;
	if ((view) && (view->GetSuperNode() != node)) node->AppendNewSubnode(view);

	// Preprocess may run again for a node already in the world; the animators are made once.
	if ((!mergeAnimator) && (node->GetNodeType() == kNodeEntity))
	{
		Entity *entity = static_cast<Entity *>(node);
		MergeAnimator *merge = new (std::nothrow) MergeAnimator(entity);
		FrameAnimator *frame = new (std::nothrow) FrameAnimator(entity);
		if ((merge) && (frame))
		{
			frame->GetFrameInterpolator()->SetCompletionProc(&HandleAnimationComplete, this);
			merge->AppendSubanimator(frame);
			mergeAnimator = merge;
			frameAnimator = frame;
			entity->SetRootAnimator(merge);
		}
		else
		{
			delete merge;
			delete frame;
		}
	}

	if (Game::Deciding())
	{
		TheMessageMgr->AddSnapshotSender(this);

		World *world = GetControllerWorld();
		if ((world) && (!(fighterFlags & kFighterDead))) world->AddInteractor(&fighterInteractor);
	}
}

void FighterController::HandleAnimationComplete(Interpolator *, void *cookie)
{
	static_cast<FighterController *>(cookie)->animationDone = true;
}

void FighterController::EnterWorld(Zone *zone, const Point3D& position)
{
	if (!zone) return;

	// The spawn sound plays a unit above the feet; the position is in the zone's space, and so is the up axis. The
	// materialize ring rises at the feet.
	OmniSource *source = new (std::nothrow) OmniSource("sound/Spawn", kSpawnSoundRange);
	if (source)
	{
		source->SetNodePosition(position + zone->GetInverseWorldTransform() * Vector3D(0.0F, 0.0F, 1.0F));
		zone->AppendNewSubnode(source);
	}

	MaterializeParticleSystem *ring = new (std::nothrow) MaterializeParticleSystem(kSpawnRingColor, kSpawnRingRadius, kSpawnRingRiseSpeed);
	if (ring)
	{
		ring->SetNodePosition(position);
		zone->AppendNewSubnode(ring);
	}
}

void FighterController::SetCharacterState(int32 state)
{
	characterState = state;
	animationDone = false;
}

void FighterController::StartViewInterpolation(float azimuth, float altitude)
{
	if (!ValidateView(&azimuth, &altitude)) return;

	viewAzimuthOffset = WrapAngle(GetInterpolatedAzimuth() - azimuth);
	viewAltitudeOffset = GetInterpolatedAltitude() - altitude;
	SetViewAngles(azimuth, altitude);
	viewInterpolation = 1.0F;
}

void FighterController::BeginMotion(uint32 motion, float azimuth, float altitude)
{
	motion &= kMovementMask;
	if ((!Game::Deciding()) || ((toldMovement | motion) == toldMovement) || (!ValidateView(&azimuth, &altitude))) return;

	toldMovement |= motion;
	TheMessageMgr->SendMessageAll(FighterMotionMessage(kFighterMessageBeginMotion, GetControllerIndex(), GetFinalPosition(), GetVelocity(GetStateTime()), azimuth, altitude, motion));
}

void FighterController::EndMotion(uint32 motion, float azimuth, float altitude)
{
	motion &= kMovementMask;
	if ((!Game::Deciding()) || ((toldMovement & motion) == 0) || (!ValidateView(&azimuth, &altitude))) return;

	toldMovement &= ~motion;
	TheMessageMgr->SendMessageAll(FighterMotionMessage(kFighterMessageEndMotion, GetControllerIndex(), GetFinalPosition(), GetVelocity(GetStateTime()), azimuth, altitude, motion));
}

void FighterController::SwitchWeapon(int32 weapon)
{
	int32 told = (toldWeapon >= 0) ? toldWeapon : weaponInHand;
	if ((!Game::Deciding()) || (weapon == told)) return;

	toldWeapon = weapon;
	TheMessageMgr->SendMessageAll(FighterWeaponMessage(GetControllerIndex(), weapon));
}

void FighterController::ShowChatIcon(bool shown)
{
	int32 icon = (shown) ? 0 : -1;
	if ((!Game::Deciding()) || (icon == toldIcon)) return;

	toldIcon = icon;
	TheMessageMgr->SendMessageAll(FighterIconMessage((shown) ? kFighterMessageBeginIcon : kFighterMessageEndIcon, GetControllerIndex(), 0));
}

void FighterController::TakeView(float azimuth, float altitude)
{
	if (ValidateView(&azimuth, &altitude))
	{
		SetViewAngles(azimuth, altitude);
		viewInterpolation = 0.0F;
	}
}

const ArenaPlayer *FighterController::GetBeamPlayer() const
{
	const ArenaPlayer *player = fighterPlayer;
	return (((player) && (player->GetCurrentWeapon() == kWeaponProtonCannon)) ? player : nullptr);
}

void FighterController::BeginFiring(bool primary, float azimuth, float altitude)
{
	// The server takes the view the shot goes along and tells the clients of a beam that starts; every machine marks
	// the firing.
	uint32 firing = (primary) ? kFighterFiringPrimary : kFighterFiringSecondary;
	if (Game::Deciding())
	{
		TakeView(azimuth, altitude);
		const ArenaPlayer *player = GetBeamPlayer();
		if ((player) && ((fighterFlags & kFighterFiring) != firing)) TheMessageMgr->SendMessageClients(BeamStartMessage(player->GetPlayerKey(), player->GetAmmo(kWeaponProtonCannon)));
	}

	fighterFlags = (fighterFlags & ~kFighterFiring) | firing;
}

void FighterController::EndFiring(float azimuth, float altitude)
{
	if (Game::Deciding())
	{
		TakeView(azimuth, altitude);
		const ArenaPlayer *player = GetBeamPlayer();
		if ((player) && (fighterFlags & kFighterFiring)) TheMessageMgr->SendMessageClients(BeamStopMessage(player->GetPlayerKey()));
	}

	fighterFlags &= ~(kFighterFiring | kFighterEmptyClick);
	delete beamNode.GetTarget();
	beamNode = nullptr;
}

void FighterController::HandleWeaponChange(int32 weapon, int32)
{
	// The fighter holds no weapon model yet; it only knows which weapon it holds.
	weaponInHand = weapon;
}

void FighterController::ToggleFlashLight()
{
	if (flashLight)
	{
		delete flashLight.GetTarget();
		flashLight = nullptr;
		return;
	}

	Node *view = viewNode;
	if (!view) return;

	SpotLight *light = new (std::nothrow) SpotLight(kFlashLightColor, kFlashLightRange, kFlashLightApex, "game/FlashLight");
	if (!light) return;

	// The spot shines along its z axis; a quarter turn about y points it along the view node's x axis.
	Matrix3D rotation;
	rotation.SetRotationAboutY(K::pi_over_2);
	light->SetNodeTransform(Transform4D(rotation, Point3D(0.25F, 0.0F, 0.0F)));
	light->SetNodeFlags(kViewNodeFlags);
	light->SetExcludedNode(GetTargetNode());
	light->SetLightFlags(kFlashLightObjectFlags);
	view->AppendNewSubnode(light);
	flashLight = light;
}

bool FighterController::Damage(int32 amount, int32 attackerKey)
{
	ArenaPlayer *player = fighterPlayer;
	return ((player) ? player->Damage(amount, attackerKey) : false);
}

void FighterController::Kill(int32 attackerKey)
{
	ArenaPlayer *player = fighterPlayer;
	if (player) player->Kill(attackerKey);
}

void FighterController::Move()
{
	Premove();

	if (fighterFlags & kFighterDead)
	{
		// The server removes the body once, when its time is up; the message takes it away on every machine.
		if ((Game::Deciding()) && (!removalSent))
		{
			deathTimer -= (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
			if (deathTimer < 0)
			{
				removalSent = true;
				TheMessageMgr->SendMessageAll(ControllerMessage(kControllerMessageDeleteNode, GetControllerIndex()));
				return;
			}
		}

		CharacterController::Move();
		return;
	}

	currentVelocity = GetVelocity(GetStateTime());

	if (LocalFighter())
	{
		float azimuth = viewAzimuth;
		float altitude = viewAltitude;
		if (TheInputMgr)
		{
			azimuth = WrapAngle(azimuth + TheInputMgr->GetHorizontalMouseMotion());
			altitude = Math::Clamp(altitude + TheInputMgr->GetVerticalMouseMotion(), -kMaxAltitude, kMaxAltitude);
		}

		if ((azimuth != viewAzimuth) || (altitude != viewAltitude))
		{
			viewAzimuth = azimuth;
			viewAltitude = altitude;

			// The server is told the new view; on the server itself the fighter already has it.
			if (!Game::Deciding()) TheMessageMgr->SendMessage(kPlayerServer, ViewMessage(azimuth, altitude));
		}

		// The local player hears the world from its own fighter.
		if (TheSoundMgr) TheSoundMgr->SetListenerVelocity(currentVelocity);
	}

	int32 state = characterState;
	Vector3D motion(0.0F, 0.0F, 0.0F);
	float lean = 0.0F;

	int32 direction = directionTable[movementFlags & kMovementDirectionMask];
	if (direction != kNoDirection)
	{
		float angle = directionAngle[direction] * (K::pi * 0.25F) + viewAzimuth;
		float factor = (GetSpeedState() == kSpeedStateBoosted) ? kBoostedSpeedFactor : 1.0F;
		motion.Set(std::cos(angle), std::sin(angle), 0.0F);
		motion *= factor * kRunAcceleration;

		bodyAzimuth = viewAzimuth;
		lean = directionLean[direction];
		state = directionState[direction];
	}
	else if (state <= kFighterStateRunBackward)
	{
		state = kFighterStateStand;
	}

	if (!(GetCharacterFlags() & kCharacterGround)) motion *= kAirControl;

	if (motion != GetMotionVector())
	{
		SetCharacterState(GetFinalPosition(), currentVelocity);
		SetMotionVector(motion);
	}

	float interval = (TheMessageMgr) ? static_cast<float>(TheMessageMgr->GetSnapshotInterval()) : 1.0F;
	float dt = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
	viewInterpolation = std::fmax(viewInterpolation - dt / interval, 0.0F);

	UpdateBody(state, lean);
	UpdateViewNode();

	CharacterController::Move();
}

void FighterController::UpdateBody(int32 state, float lean)
{
	// The body turns in place only once the view has turned well away from it, and is dragged along past a
	// quarter turn.
	float body = bodyAzimuth;
	if ((state == kFighterStateStand) || (state == kFighterStateTurnLeft) || (state == kFighterStateTurnRight))
	{
		float azimuth = GetInterpolatedAzimuth();
		float delta = WrapAngle(azimuth - body);
		if (delta > K::pi * 0.25F)
		{
			state = kFighterStateTurnLeft;
			if (delta > K::pi_over_2) body = WrapAngle(azimuth - K::pi_over_2);
		}
		else if (delta < K::pi * -0.25F)
		{
			state = kFighterStateTurnRight;
			if (delta < -K::pi_over_2) body = WrapAngle(azimuth + K::pi_over_2);
		}
	}

	if (animationDone)
	{
		if (characterState == kFighterStateTurnLeft) body = WrapAngle(body + K::pi_over_2);
		else if (characterState == kFighterStateTurnRight) body = WrapAngle(body - K::pi_over_2);
		state = kFighterStateStand;
	}

	bodyAzimuth = body;
	modelAzimuth = body + lean * (K::pi * 0.125F);

	Node *node = GetTargetNode();
	if (node)
	{
		Matrix3D rotation = Matrix3D::RotationAboutZ(modelAzimuth);
		const Node *parent = node->GetSuperNode();
		node->SetNodeMatrix3D((parent) ? parent->GetInverseWorldTransform().GetMatrix3D() * rotation : rotation);
	}

	if (state != characterState) SetCharacterState(state);
}

void FighterController::UpdateViewNode()
{
	float cp = std::cos(viewAltitude);
	float sp = std::sin(viewAltitude);
	viewDirection.Set(std::cos(viewAzimuth) * cp, std::sin(viewAzimuth) * cp, sp);

	Node *view = viewNode;
	if (!view) return;

	// In the model's space: the view along f, its right side q and its down u; the node's x axis looks along the
	// view and its z axis up, at the hand.
	float r = viewAzimuth - modelAzimuth;
	float cr = std::cos(r);
	float sr = std::sin(r);
	Vector3D f(cr * cp, sr * cp, sp);
	Vector3D q(sr, -cr, 0.0F);
	Vector3D u = f % q;

	Point3D position = Point3D(0.0F, 0.0F, kEyeHeight) + f * kHandForward + q * kHandRight + u * kHandDown;
	view->SetNodeTransform(Transform4D(f, -q, -u, position));
}

bool FighterController::DetectColliderCollision(Collider *other)
{
	// A fighter's own shots pass through it.
	if (other->GetColliderKind() == kColliderProjectile)
	{
		const ArenaPlayer *player = fighterPlayer;
		const MissileController *missile = dynamic_cast<const MissileController *>(other);
		if ((player) && (missile) && (missile->GetShooterKey() == player->GetPlayerKey())) return (false);
	}

	return (CharacterController::DetectColliderCollision(other));
}

bool FighterController::TravelPortal(const CollisionData& data)
{
	const Node *geometry = data.geometryNode;
	const Controller *controller = (geometry) ? geometry->GetController() : nullptr;
	if ((!controller) || (controller->GetControllerType() != kControllerPortal)) return (false);

	const PortalController *portal = dynamic_cast<const PortalController *>(controller);
	const Transform4D *transit = (portal) ? portal->GetTransitTransform() : nullptr;
	if (!transit) return (false);

	fighterFlags |= kFighterSkipTriggers;

	// The view, the position and the velocity are carried through the portal.
	float cp = std::cos(viewAltitude);
	Vector3D view = *transit * Vector3D(std::cos(viewAzimuth) * cp, std::sin(viewAzimuth) * cp, std::sin(viewAltitude));
	float azimuth = std::atan2(view.y, view.x);
	float altitude = Math::Clamp(std::atan2(view.z, std::sqrt(view.x * view.x + view.y * view.y)), -kMaxAltitude, kMaxAltitude);

	Point3D position = *transit * data.position;
	Vector3D velocity = *transit * GetVelocity(GetStateTime());
	Point3D effectPoint = data.position + data.normal * kTeleportEffectDistance;

	TheMessageMgr->SendMessageAll(FighterTeleportMessage(GetControllerIndex(), position, velocity, azimuth, altitude, effectPoint));
	return (true);
}

bool FighterController::TravelJumpPad(const Node *geometry, const Point3D& position)
{
	// Until the launch arrives the fighter is still on the pad; one launch is enough.
	if ((!geometry) || (launchSent)) return (false);

	const JumpPadProperty *pad = static_cast<const JumpPadProperty *>(geometry->GetProperty(kPropertyJumpPad));
	const Node *target = geometry->GetConnectedNode(kConnectorJumpTarget);
	if ((!pad) || (!target)) return (false);

	Vector3D velocity;
	if (!pad->GetLaunchVelocity(position, target->GetWorldPosition(), &velocity)) return (false);

	TheMessageMgr->SendMessageAll(CharacterStateMessage(kFighterMessageLaunch, GetControllerIndex(), position, velocity));
	launchSent = true;
	return (true);
}

Vector3D FighterController::GetTriggerOffset() const
{
	// The sweep's sphere sits at the middle of the capsule.
	float radius = GetCapsuleRadius();
	return (Vector3D(0.0F, 0.0F, radius + GetCapsuleAxis().z * 0.5F));
}

void FighterController::OccupyTriggers()
{
	Node *node = GetTargetNode();
	World *world = GetControllerWorld();
	if ((!node) || (!world) || (!Game::Deciding()) || (!fighterPlayer)) return;

	world->OccupyTriggers(node->GetWorldPosition() + GetTriggerOffset(), GetCapsuleRadius(), node);
}

void FighterController::Travel()
{
	CharacterController::Travel();

	Node *node = GetTargetNode();
	if (!node) return;

	int32 state = GetCollisionState();
	const CollisionData& data = GetCollisionData();

	// Projectiles do not stop a character; they act on it themselves.
	bool free = ((state == kCollisionNone) || ((state == kCollisionCollider) && (data.collider) && (data.collider->GetColliderKind() == kColliderProjectile)));
	bool server = Game::Deciding();

	if ((server) && (fighterPlayer))
	{
		if (fighterFlags & kFighterSkipTriggers)
		{
			fighterFlags &= ~kFighterSkipTriggers;
		}
		else
		{
			World *world = GetControllerWorld();
			if (world)
			{
				Vector3D middle = GetTriggerOffset();
				Point3D end = (free) ? GetFinalPosition() : data.position;
				world->ActivateTriggers(node->GetWorldPosition() + middle, end + middle, GetCapsuleRadius(), node);
			}
		}
	}

	if (free)
	{
		// Ground that is stood on is touched through the ground probe, not a collision: a pad walked onto or stepped
		// down to is found there.
		if (server) TravelJumpPad(GetGroundNode(), GetFinalPosition());
		PlaceEntity(GetFinalPosition());
	}
	else
	{
		// Teleporters and jump pads are the server's to decide; everywhere else they are a wall or the ground until
		// the server's message arrives.
		bool handled = ((server) && (state == kCollisionGeometry) && ((TravelPortal(data)) || (TravelJumpPad(data.geometryNode, data.position))));
		if (!handled) HandleCollision(data);
	}

	if (node->GetNodeType() == kNodeEntity) static_cast<Entity *>(node)->Animate();
}

void SetModelExclusionMask(Node *model, uint32 mask)
{
	if (!model) return;

	Node *node = model->GetFirstSubnode();
	while (node)
	{
		if (node->GetNodeFlags() & kNodeKeepExclusionMask)
		{
			node = NextNodeAfterSubtree(node, model);
			continue;
		}

		if (node->GetNodeType() == kNodeGeometry) static_cast<Geometry *>(node)->SetGeometryExclusionMask(mask);
		node = node->GetNextNode(model);
	}
}
