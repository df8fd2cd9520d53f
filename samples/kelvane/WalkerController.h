#pragma once

#include "animation/C4Animation.h"
#include "physics/C4Character.h"

namespace Kelvane
{
	// The soldier's movement bits, as the walk actions set them.
	enum : C4::uint32
	{
		kMovementForward = 1 << 0,
		kMovementBackward = 1 << 1,
		kMovementLeft = 1 << 2,
		kMovementRight = 1 << 3,
		kMovementJump = 1 << 4,
		kMovementDown = 1 << 5,
		kMovementDirectionMask = kMovementForward | kMovementBackward | kMovementLeft | kMovementRight
	};

	// The soldier's motion states, each with its animation.
	enum : C4::int32
	{
		kMotionNone = 0,
		kMotionStand = 1,
		kMotionRun = 2,
		kMotionRunBackward = 3
	};

	// The walking soldier: mouse motion turns its view, the movement keys push it relative to the view, and a frame
	// animator on its entity plays the stand, run and run-backward animations.
	class WalkerController : public C4::CharacterController
	{
		public:

			static constexpr C4::Type kControllerType = 'sold';
			static constexpr float kRunAcceleration = 0.00015F;     // units per ms²
			static constexpr float kAirControl = 0.02F;             // share of the push that acts off the ground
			static constexpr float kMaxAltitude = 1.45F;            // radians

			explicit WalkerController(const C4::Point3D& position);
			~WalkerController() override;

			C4::uint32 GetMovementFlags() const { return (movementFlags); }
			void SetMovementFlags(C4::uint32 flags) { movementFlags = flags; }

			C4::int32 GetMotionState() const { return (motionState); }
			float GetAzimuth() const { return (azimuth); }
			float GetAltitude() const { return (altitude); }

			// Null until Preprocess; the entity owns it as its root animator.
			C4::FrameAnimator *GetFrameAnimator() const { return (frameAnimator); }

			// Plays the animation of a motion state (1 stand, 2 run, 3 run backward) and records the state.
			void SetMotion(C4::int32 state);

			void Preprocess() override;
			void Move() override;
			void Travel() override;

		private:

			C4::uint32 movementFlags = 0;
			C4::int32 motionState = kMotionNone;
			float azimuth = 0.0F;
			float altitude = 0.0F;
			C4::Link<C4::FrameAnimator> frameAnimator;
	};
}
