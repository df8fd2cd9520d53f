#pragma once

#include "animation/C4Animation.h"
#include "animation/C4BlendAnimator.h"

#include "network/C4Messages.h"
#include "physics/C4Character.h"

#include "game/actors/ActorController.h"

// The monster's own message, after the engine character's; a subclass numbers its own from kMonsterMessageBaseCount.
enum : C4::ControllerMessageType
{
	kMonsterMessageSnapshot = C4::kCharacterMessageBaseCount,      // MonsterStateMessage, unreliable, to the clients
	kMonsterMessageBaseCount
};

// A monster's sleep: the engine's asleep flag, set when the monster is placed and cleared when it wakes.
constexpr C4::uint32 kMonsterAsleep = C4::kCharacterAsleep;

// The character state a monster dies into, whatever its other states are.
constexpr C4::int32 kMonsterStateDeath = 5;

// Where a monster is and which way it faces: the engine character's position and velocity, then the heading in
// radians. A heading beyond the world's range makes decompression fail.
class MonsterStateMessage : public C4::CharacterStateMessage
{
	public:

		MonsterStateMessage(C4::ControllerMessageType type, C4::int32 index);
		MonsterStateMessage(C4::ControllerMessageType type, C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity, float azimuth, C4::uint32 flags = 0);
		~MonsterStateMessage() override;

		float GetAzimuth() const { return (azimuth); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		float azimuth = 0.0F;
};

// The base of the computer's characters: its own health, a fixed heading, a model driven by a pose and an action
// animation under a blend, and the simplest movement of a character. Death is final: once dead it takes no damage
// and is not killed again. The server's monster is the one that counts: while it is awake and alive it tells the
// clients every snapshot interval where it is and which way it faces, and theirs follow.
class MonsterController : public ActorController, public C4::SnapshotSender
{
	public:

		~MonsterController() override;

		float GetAzimuth() const { return (azimuth); }
		C4::int32 GetCharacterState() const { return (characterState); }
		C4::int32 GetHealth() const { return (health); }

		// True once the monster has died (its subclass says when).
		virtual bool Dead() const = 0;

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;

		void Preprocess() override;
		void Move() override;
		void Travel() override;

		void SendSnapshot() override;

		// Lowers the 16.16 health (on the server) and kills the monster when it reaches zero; true while it lives.
		bool Damage(C4::int32 amount, C4::int32 attackerKey) override;
		void Kill(C4::int32 attackerKey) override;

		virtual void SetCharacterState(C4::int32 state);

	protected:

		static constexpr C4::int32 kInitialHealth = 100 << 16;

		MonsterController(C4::Type controllerType, float radius, float height);

		float azimuth = 0.0F;
		C4::int32 characterState = 0;

		// Set by a subclass's Unpack: Preprocess then keeps the restored heading and motion.
		bool stateRestored = false;
		C4::int32 health = kInitialHealth;

		C4::Link<C4::Animator> blendAnimator;
		C4::Link<C4::Animator> poseAnimator;
		C4::Link<C4::Animator> actionAnimator;

		C4::FrameAnimator *GetPoseAnimator() const { return (static_cast<C4::FrameAnimator *>(poseAnimator.GetTarget())); }
		C4::FrameAnimator *GetActionAnimator() const { return (static_cast<C4::FrameAnimator *>(actionAnimator.GetTarget())); }

		// The node's rotation in its parent's space that turns the model to azimuth in world space.
		void ApplyAzimuth();

		// Whether the monster moves and is seen to: awake and alive.
		bool Active() const { return ((!Dead()) && (!(GetControllerFlags() & C4::kControllerAsleep))); }

		// A heading from another machine, within a turn; false for one beyond the world's range.
		static bool ReadAzimuth(float value, float *azimuth);
};
