#pragma once

#include "animation/C4Animation.h"
#include "animation/C4BlendAnimator.h"

#include "actors/ActorController.h"

// The base of the computer's characters: its own health, a fixed heading, a model driven by a pose and an action
// animation under a blend, and the simplest movement of a character. Death is final: once dead it takes no damage
// and is not killed again.
class MonsterController : public ActorController
{
	public:

		~MonsterController() override;

		float GetAzimuth() const { return (azimuth); }
		C4::int32 GetCharacterState() const { return (characterState); }
		C4::int32 GetHealth() const { return (health); }

		// True once the monster has died (its subclass says when).
		virtual bool Dead() const = 0;

		void Preprocess() override;
		void Move() override;
		void Travel() override;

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
};
