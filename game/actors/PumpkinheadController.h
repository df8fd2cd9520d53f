#pragma once

#include "network/C4ControllerMessage.h"
#include "world/C4Entity.h"

#include "game/actors/MonsterController.h"

constexpr C4::Type kControllerPumpkinhead = 'pmkn';

// The pumpkin head's messages, after the monster's. The server decides; every machine applies them, the clients
// alone the chase, which the server has taken already.
enum : C4::ControllerMessageType
{
	kPumpkinheadMessageThrow = 7,       // CharacterStateMessage: a throw is asked for
	kPumpkinheadMessageWake = 8,        // the monster wakes
	kPumpkinheadMessageDeath = 9,       // the monster dies
	kPumpkinheadMessageChase = 10,      // PumpkinheadChaseMessage, to the clients: it starts or stops running
	kPumpkinheadMessageRemove = 11      // the body goes
};

// Character states of the pumpkin head.
enum : C4::int32
{
	kPumpkinheadStand = 1,
	kPumpkinheadReady = 2,
	kPumpkinheadRun = 3,
	kPumpkinheadThrow = 4,
	kPumpkinheadDeath = kMonsterStateDeath
};

// What the pumpkin head is doing.
enum : C4::int32
{
	kPumpkinheadAsleep = 0,
	kPumpkinheadActive = 1,
	kPumpkinheadThrowRequested = 2,
	kPumpkinheadDead = 3
};

// Where the pumpkin head is, which way it faces (MonsterStateMessage) and then, as one byte, whether it now runs
// or stands ready; any other state makes decompression fail.
class PumpkinheadChaseMessage : public MonsterStateMessage
{
	public:

		explicit PumpkinheadChaseMessage(C4::int32 index);
		PumpkinheadChaseMessage(C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity, float azimuth, C4::int32 state);
		~PumpkinheadChaseMessage() override;

		C4::int32 GetChaseState() const { return (chaseState); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 chaseState = kPumpkinheadReady;
};

// The game's monster: asleep until something wakes it, then it faces the nearest living fighter, runs toward it
// when it is farther than 10 units and throws fireballs in an arc when it is within 25 and in sight. The server
// takes every decision (waking, whom it hunts, running, throwing, the fireball, death); its body goes 10 s after
// its death. A body that has gone stays as a hidden, sleeping controller, so that a player who joins later is told.
class PumpkinheadController final : public MonsterController
{
	public:

		static constexpr float kRadius = 0.33F;
		static constexpr float kHeight = 1.8F;
		static constexpr float kChaseDistance = 10.0F;
		static constexpr float kThrowDistance = 25.0F;
		static constexpr float kRunAcceleration = 0.00008F;       // units per ms²
		static constexpr float kAirFactor = 0.02F;
		static constexpr C4::int32 kReleaseTime = 416;            // ms into the throw
		static constexpr C4::int32 kDeathTime = 10000;            // ms from death to the removal of the body
		static constexpr float kMinReleaseDistance = 1.0F;        // a nearer target still gets a throw up and forward

		PumpkinheadController();
		~PumpkinheadController() override;

		static C4::Controller *Construct();
		static bool ValidNode(const C4::Node *node);

		C4::int32 GetAIState() const { return (aiState); }
		C4::int32 GetThrowTimer() const { return (throwTimer); }
		C4::int32 GetReleaseTimer() const { return (releaseTimer); }
		C4::int32 GetDeathTimer() const { return (deathTimer); }
		float GetTargetDistance() const { return (targetDistance); }

		// True once the body has gone: its node is disabled and the controller sleeps for good.
		bool Removed() const { return (removed); }

		C4::Node *GetHand() const { return (hand); }
		C4::Entity *GetHeldFireball() const { return (static_cast<C4::Entity *>(heldFireball.GetTarget())); }

		// The fireball's start velocity for a target at a distance, leaving the hand in the direction azimuth (the
		// random spread left out), so that it comes back to the release height a unit short of the target.
		static C4::Vector3D GetReleaseVelocity(float distance, float azimuth);

		bool Dead() const override { return (aiState == kPumpkinheadDead); }

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void Wake() override;
		void Move() override;
		void Kill(C4::int32 attackerKey) override;
		void SetCharacterState(C4::int32 state) override;

	private:

		C4::Link<C4::Node> hand;
		C4::Link<C4::Node> heldFireball;
		C4::int32 throwTimer = 0;
		C4::int32 releaseTimer = 0;
		C4::int32 deathTimer = 0;
		C4::int32 aiState = kPumpkinheadAsleep;
		float targetDistance = 0.0F;

		// Set by Unpack: Preprocess then keeps the restored state instead of starting asleep.
		bool restored = false;
		bool removed = false;

		// On the server: the node of the nearest living fighter, whoever's it is; null when there is none.
		const C4::Node *FindQuarry(const C4::Point3D& position) const;

		// On the server: turns to the quarry and starts or stops running after it.
		void Hunt(const C4::Node *node, const C4::Node *quarry);
		void ChangeChase(C4::int32 state);

		void ApplyChase(const PumpkinheadChaseMessage *message);
		void ApplyWake();
		void ApplyRemoval();
		void Release();
		void ArmThrowTimer();
		void ClearCompletions();

		// Move's countdowns: the body's until it goes, the armed throw timer's (a throw is asked for when the quarry
		// is near and in sight), and the throw's until the fireball leaves the hand.
		void CountDownToRemoval(C4::int32 dt);
		void CountDownToThrow(const C4::Node *node, const C4::Node *quarry, C4::int32 dt);
		void CountDownToRelease(C4::int32 dt);

		// The motion of a run toward the heading, or none; a fraction of it in the air.
		void UpdateRunMotion();

		// The animations of each character state. An action played once makes the monster ready at its end.
		void PlayActionOnce(C4::FrameAnimator *action, const char *name);
		void StartReady(C4::FrameAnimator *pose, C4::FrameAnimator *action);
		void StartRun(C4::FrameAnimator *pose, C4::FrameAnimator *action);
		void StartThrow(C4::FrameAnimator *pose, C4::FrameAnimator *action);
		void StartDeath(C4::FrameAnimator *pose, C4::FrameAnimator *action);

		// A body moves no more and living characters pass through it.
		void LieStill();
		void ShowHeldFireball(bool show);

		static void HandleActionComplete(C4::Interpolator *interpolator, void *cookie);
		static void HandlePoseWeightComplete(C4::Interpolator *interpolator, void *cookie);
};
