#pragma once

#include "effects/C4Effect.h"
#include "world/C4Interactor.h"
#include "effects/C4Light.h"
#include "animation/C4MergeAnimator.h"
#include "network/C4Messages.h"

#include "game/actors/ActorController.h"
#include "game/effects/EffectGate.h"
#include "game/actors/FighterMessages.h"

class ArenaPlayer;
class FighterController;

// Bits of FighterController::GetFighterFlags.
enum : C4::uint32
{
	kFighterDead = 1 << 0,
	kFighterFiringPrimary = 1 << 1,
	kFighterFiringSecondary = 1 << 2,
	kFighterSkipTriggers = 1 << 3,          // the next Travel sweeps no triggers
	kFighterEmptyClick = 1 << 4,
	kFighterFiring = kFighterFiringPrimary | kFighterFiringSecondary
};

// Movement bits, as the movement requests carry them.
enum : C4::uint32
{
	kMovementForward = 1 << 0,
	kMovementBackward = 1 << 1,
	kMovementLeft = 1 << 2,
	kMovementRight = 1 << 3,
	kMovementJump = 1 << 4,
	kMovementDown = 1 << 5,
	kMovementDirectionMask = kMovementForward | kMovementBackward | kMovementLeft | kMovementRight,
	kMovementMask = kMovementDirectionMask | kMovementJump | kMovementDown
};

// A node flag the game gives: a node with it keeps its geometry's exclusion masks, with its whole subtree, when
// SetModelExclusionMask shows or hides the model it is in.
constexpr C4::uint32 kNodeKeepExclusionMask = C4::kNodeCarried;

// The body's states; the soldier plays an animation for each.
enum : C4::int32
{
	kFighterStateNone = 0,
	kFighterStateStand = 1,
	kFighterStateRun = 2,
	kFighterStateRunBackward = 3,
	kFighterStateTurnLeft = 4,
	kFighterStateTurnRight = 5,
	kFighterStateJump = 6,
	kFighterStateDeath = 7
};

// The fighter's use probe: the world sets it every frame and the engine tracks the node it touches, which the use and
// fire requests read.
class FighterInteractor : public C4::Interactor
{
	public:

		explicit FighterInteractor(FighterController *fighter) : fighterController(fighter) {}
		~FighterInteractor() override;

		FighterController *GetFighterController() const { return (fighterController); }

		// The probe only holds what it touches; using it is the fighter's request.
		void HandleInteractionEvent(C4::InteractionEventType type, C4::Node *node, const C4::Point3D *position) override;

	private:

		FighterController *fighterController;
};

// The player character: an engine character driven by its player's requests on the server and by the server's
// messages everywhere. It keeps the view, the movement bits, the body's state, the death countdown, the spawn
// protection shell, the chat icon and the flash light, and sends periodic snapshots to the clients.
class FighterController : public ActorController, public C4::SnapshotSender
{
	public:

		static constexpr float kFighterRadius = 0.33F;
		static constexpr float kFighterHeight = 1.8F;
		static constexpr float kRunAcceleration = 0.00015F;      // units per ms², before the speed factor
		static constexpr float kBoostedSpeedFactor = 2.5F;
		static constexpr float kAirControl = 0.02F;              // share of the push that acts off the ground
		static constexpr float kMaxAltitude = 1.45F;             // radians either way
		static constexpr float kJumpSpeed = 0.005F;              // units per ms added upward by a jump
		static constexpr float kJumpGroundDistance = 0.25F;      // ground this far below still allows a jump
		static constexpr float kEyeHeight = 1.6F;
		static constexpr C4::int32 kDeathTime = 10000;           // ms from death until the body is removed

		// The engine's character flags of a spawned fighter: gravity and the ground probe.
		static constexpr C4::uint32 kSpawnCharacterFlags = C4::kCharacterGravity | C4::kCharacterGroundProbe;

		// For registration: the character's flags and the fighter's state come from unpacking.
		explicit FighterController(C4::Type type);

		// A fighter spawned at a world position.
		FighterController(C4::Type type, const C4::Point3D& position);

		~FighterController() override;

		C4::uint32 GetFighterFlags() const { return (fighterFlags); }

		// The record of the player who owns the fighter; null before it is attached, after death, or once the record
		// is gone.
		ArenaPlayer *GetFighterPlayer() const { return (fighterPlayer); }
		void SetFighterPlayer(ArenaPlayer *player);

		float GetBodyAzimuth() const { return (bodyAzimuth); }
		void SetBodyAzimuth(float azimuth) { bodyAzimuth = azimuth; }
		float GetModelAzimuth() const { return (modelAzimuth); }
		float GetViewAzimuth() const { return (viewAzimuth); }
		float GetViewAltitude() const { return (viewAltitude); }

		// Sets both view angles and the unit view direction that follows from them.
		void SetViewAngles(float azimuth, float altitude);
		const C4::Vector3D& GetViewDirection() const { return (viewDirection); }

		// The angles as shown: the stored ones plus what is left of the slide from the previous ones.
		float GetInterpolatedAzimuth() const { return (viewAzimuth + viewAzimuthOffset * viewInterpolation); }
		float GetInterpolatedAltitude() const { return (viewAltitude + viewAltitudeOffset * viewInterpolation); }
		float GetViewInterpolation() const { return (viewInterpolation); }

		const C4::Vector3D& GetCurrentVelocity() const { return (currentVelocity); }

		C4::uint32 GetMovementFlags() const { return (movementFlags); }
		void SetMovementFlags(C4::uint32 flags) { movementFlags = toldMovement = flags; }

		C4::int32 GetCharacterState() const { return (characterState); }
		bool GetAnimationDone() const { return (animationDone); }

		// Distance to what the view points at (0 for nothing), written by the world every frame.
		float GetTargetDistance() const { return (targetDistance); }
		void SetTargetDistance(float distance) { targetDistance = distance; }

		C4::int32 GetDeathTimer() const { return (deathTimer); }

		// The node of a continuous beam the fighter fires; null while there is none.
		C4::Node *GetBeamNode() const { return (beamNode); }

		// The node at which the empty click sounds; null for none.
		C4::Node *GetClickNode() const { return (clickNode); }
		void SetClickNode(C4::Node *node) { clickNode = node; }

		C4::int32 GetIconIndex() const { return (iconIndex); }
		C4::QuadEffect *GetIconEffect() const { return (iconEffect); }
		C4::ShellEffect *GetShellEffect() const { return (shellEffect); }
		C4::Node *GetViewNode() const { return (viewNode); }
		C4::SpotLight *GetFlashLight() const { return (flashLight); }
		C4::MergeAnimator *GetMergeAnimator() const { return (mergeAnimator); }
		C4::FrameAnimator *GetFrameAnimator() const { return (frameAnimator); }

		FighterInteractor *GetFighterInteractor() { return (&fighterInteractor); }
		const FighterInteractor *GetFighterInteractor() const { return (&fighterInteractor); }

		// One turn either way brings an angle that is at most a turn outside back into [−π, π].
		static float WrapAngle(float angle)
		{
			if (angle < -C4::K::pi) angle += C4::K::two_pi;
			else if (angle > C4::K::pi) angle -= C4::K::two_pi;
			return (angle);
		}

		// The fighter of the machine's own player: its mouse drives the view, and the view of messages is not its.
		bool LocalFighter() const;

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		void Preprocess() override;
		void EnterWorld(C4::Zone *zone, const C4::Point3D& position) override;

		void Move() override;
		bool DetectColliderCollision(C4::Collider *other) override;
		void Travel() override;

		// On the server, for a fighter put back where a saved game had it: counts it inside the triggers it stands in,
		// as it was at the save, so that they do not go off again.
		void OccupyTriggers();

		// Forwarded to the player record; without one the fighter takes no damage and cannot be killed this way.
		bool Damage(C4::int32 amount, C4::int32 attackerKey) override;
		void Kill(C4::int32 attackerKey) override;

		// The body's state; the soldier plays its animation. The engine's state of position and velocity keeps its
		// own name.
		using C4::CharacterController::SetCharacterState;
		virtual void SetCharacterState(C4::int32 state);

		// The server's snapshot of the fighter for the clients.
		void SendSnapshot() override;

		// On the server: a view request of the fighter's player, or on a client a remote fighter's snapshot. The
		// shown angles slide from where they were to the new ones over one snapshot interval.
		void StartViewInterpolation(float azimuth, float altitude);

		// On the server: a movement key of the fighter's player went down or up. Every machine applies the change
		// when the message this sends arrives; bits that are held already, or not held, send nothing.
		void BeginMotion(C4::uint32 motion, float azimuth, float altitude);
		void EndMotion(C4::uint32 motion, float azimuth, float altitude);

		// Firing starts or ends. On the server the view is taken and the proton beam is told to the clients when
		// the firing starts, changes or ends; on every machine the firing bits follow.
		void BeginFiring(bool primary, float azimuth, float altitude);
		void EndFiring(float azimuth, float altitude);

		// Puts a weapon in hand (flags 1: restored from a saved game). The fighter shows no weapon yet.
		virtual void HandleWeaponChange(C4::int32 weapon, C4::int32 flags);
		C4::int32 GetWeaponInHand() const { return (weaponInHand); }

		// On the server: tells every machine of a weapon switch of the fighter's player, unless that weapon is in
		// hand already or on its way there.
		void SwitchWeapon(C4::int32 weapon);

		// On the server: shows or hides the chat icon of the fighter's player on every machine, unless it is so
		// already or on its way there.
		void ShowChatIcon(bool shown);

		// A local action: switches the flash light on or off.
		void ToggleFlashLight();

	protected:

		// The player's speed state; normal for a fighter without a player.
		C4::int32 GetSpeedState() const;

	private:

		C4::uint32 fighterFlags = 0;
		C4::Link<ArenaPlayer> fighterPlayer;

		float bodyAzimuth = 0.0F;
		float modelAzimuth = 0.0F;
		float viewAzimuth = 0.0F;
		float viewAltitude = 0.0F;
		float viewAzimuthOffset;
		float viewAltitudeOffset;
		float viewInterpolation;

		C4::Vector3D currentVelocity;
		C4::uint32 movementFlags;
		C4::uint32 toldMovement = 0;       // on the server: the bits every machine holds once its messages arrive
		C4::int32 characterState;
		bool animationDone;
		C4::Vector3D viewDirection = C4::Vector3D(1.0F, 0.0F, 0.0F);
		float targetDistance;
		C4::int32 deathTimer = 0;
		bool removalSent = false;
		bool launchSent = false;         // on the server: a launch is on its way back

		C4::Link<C4::Node> beamNode;
		C4::Link<C4::Node> clickNode;

		C4::int32 iconIndex;
		C4::int32 toldIcon = -1;           // on the server: the icon every machine shows once its messages arrive
		C4::int32 weaponInHand = 0;
		C4::int32 toldWeapon = -1;         // on the server: the weapon last switched to; −1 before the first switch
		C4::Link<C4::QuadEffect> iconEffect;
		C4::Link<C4::ShellEffect> shellEffect;
		C4::Link<C4::Node> viewNode;
		C4::Link<C4::SpotLight> flashLight;
		C4::Link<C4::MergeAnimator> mergeAnimator;
		C4::Link<C4::FrameAnimator> frameAnimator;

		FighterInteractor fighterInteractor;

		// The sounds, flashes and requests that the server's messages make, each at most once a frame.
		EffectGate teleportEffect;
		EffectGate launchEffect;
		EffectGate engageEffect;
		EffectGate disengageEffect;
		EffectGate clickEffect;

		void Reset();

		// Takes a view from a message or a request, with no slide from the one before.
		void TakeView(float azimuth, float altitude);

		// The player whose proton cannon's beam the clients are told of; null for any other weapon.
		const ArenaPlayer *GetBeamPlayer() const;

		static void HandleAnimationComplete(C4::Interpolator *interpolator, void *cookie);

		bool JumpAllowed(const C4::Point3D& position) const;
		void ApplyMotion(const FighterMotionMessage *message, bool begin);
		void ApplyTeleport(const FighterTeleportMessage *message);
		void ApplyLaunch(const C4::CharacterStateMessage *message);
		void ApplyDeath();
		void EnableProtection();
		void DisableProtection();
		void ShowIcon(C4::int32 index);
		void HideIcon();
		void HandleEmptyClick();
		void HandleEngagement(const C4::ControllerMessage *message, bool engage);

		void UpdateBody(C4::int32 state, float lean);
		void UpdateViewNode();
		void PlaceEntity(const C4::Point3D& position);

		// Where the sphere that sweeps triggers sits above the fighter's position.
		C4::Vector3D GetTriggerOffset() const;

		bool TravelPortal(const C4::CollisionData& data);

		// On the server: sends the launch when the geometry touched at the position is a jump pad with a target.
		bool TravelJumpPad(const C4::Node *geometry, const C4::Point3D& position);
};

// Hides or shows a character model's geometry for one kind of camera (1 while seen from its own eyes): every
// geometry below the model gets the mask, except in subtrees of nodes with kNodeKeepExclusionMask.
void SetModelExclusionMask(C4::Node *model, C4::uint32 mask);
