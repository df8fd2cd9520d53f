/*
 * Turns held movement bits and mouse motion into a push on the character, and the outcome of the
 * physics step back into a node position. Preprocess makes the frame animator that SetMotion later
 * drives. Move handles the input side: it updates the view angles, derives the push and motion
 * state from the bits, and hands over to the base class. Travel handles the result side: it runs
 * the base step first, then places the node or handles the collision, and advances the animation.
 */
#include "WalkerController.h"

#include <cmath>
#include <new>

#include "world/C4Entity.h"
#include "interface/C4Input.h"

using namespace C4;

namespace Kelvane
{
	namespace
	{
		// Walking direction by the low four movement bits (1 forward, 2 backward, 4 left, 8 right); kNoDirection where
		// nothing is held or opposite keys cancel.
		constexpr int32 kNoDirection = 8;
		// Forward with left is 1 + 4 = 5, entry 4, one eighth of a turn to the left. Forward,
		// backward and left together are 7, entry 2, plain left, because the opposite pair
		// cancels.
		constexpr int32 directionTable[16] = {8, 0, 1, 8, 2, 4, 6, 2, 3, 5, 7, 3, 8, 0, 1, 8};

		// Each direction's angle from the view in eighths of a turn, counter-clockwise: forward, backward, left, right,
		// forward left, forward right, backward left, backward right.
		constexpr float directionAngle[8] = {0.0F, 4.0F, 2.0F, -2.0F, 1.0F, -1.0F, 3.0F, -3.0F};

		bool Backward(int32 direction)
		{
			return ((direction == 1) || (direction == 6) || (direction == 7));
		}
	}

	WalkerController::WalkerController(const Point3D& position) : CharacterController(kControllerType, 0.33F, 1.8F, kCharacterGravity | kCharacterGroundProbe, position)
	{
		SetGroundDamping(0.015F);
		SetSecondaryDamping(0.03F);
	}

	WalkerController::~WalkerController() = default;

	void WalkerController::Preprocess()
	{
		CharacterController::Preprocess();

		// Preprocess may run again for a node already in the world; the animator is made once.
		Node *node = GetTargetNode();
		// The node type test is what makes the cast to Entity below valid.
		if ((!frameAnimator) && (node) && (node->GetNodeType() == kNodeEntity))
		{
			Entity *entity = static_cast<Entity *>(node);
			FrameAnimator *animator = new (std::nothrow) FrameAnimator(entity);
			if (animator)
			{
				entity->SetRootAnimator(animator);
				frameAnimator = animator;
			}
		}
	}

	void WalkerController::SetMotion(int32 state)
	{
		FrameAnimator *animator = frameAnimator;
		if (animator)
		{
			Interpolator *interpolator = animator->GetFrameInterpolator();
			switch (state)
			{
				case kMotionStand:

					if (animator->SetAnimation("model/Soldier/Stand") == kEngineOkay)
					{
						interpolator->SetMode(kInterpolatorForward | kInterpolatorLoop);
					}

					break;

				case kMotionRun:

					if (animator->SetAnimation("model/Soldier/Run") == kEngineOkay)
					{
						interpolator->SetRange(320.0F, 944.0F);
						interpolator->SetMode(kInterpolatorForward | kInterpolatorLoop);
					}

					break;

				case kMotionRunBackward:

					if (animator->SetAnimation("model/Soldier/Run") == kEngineOkay)
					{
						interpolator->SetRange(320.0F, 944.0F);
						interpolator->SetValue(1440.0F);
						interpolator->SetMode(kInterpolatorBackward | kInterpolatorLoop);
					}

					break;
			}
		}

		// Recorded even without an animator or when the animation did not load, so Move does not
		// ask for the same state again every frame.
		motionState = state;
	}

	void WalkerController::Move()
	{
		Premove();

		const InputMgr *input = TheInputMgr;
		if (input)
		{
			azimuth += input->GetHorizontalMouseMotion();
			// One turn is enough to bring the angle back into -pi to pi as long as a single
			// frame's motion stays within a full turn.
			if (azimuth < -K::pi) azimuth += K::two_pi;
			else if (azimuth > K::pi) azimuth -= K::two_pi;

			altitude = Math::Clamp(altitude + input->GetVerticalMouseMotion(), -kMaxAltitude, kMaxAltitude);
		}

		Vector3D walk(0.0F, 0.0F, 0.0F);
		int32 state = kMotionStand;
		int32 direction = directionTable[movementFlags & kMovementDirectionMask];
		if (direction != kNoDirection)
		{
			float angle = directionAngle[direction] * (K::pi * 0.25F) + azimuth;
			walk.Set(std::cos(angle) * kRunAcceleration, std::sin(angle) * kRunAcceleration, 0.0F);
			state = (Backward(direction)) ? kMotionRunBackward : kMotionRun;
		}

		// Off the ground only a fiftieth of the push remains, 0.000003 instead of 0.00015, so the
		// keys barely steer a jump or fall.
		if (!(GetCharacterFlags() & kCharacterGround)) walk *= kAirControl;

		if (walk != GetMotionVector())
		{
			// The velocity is read before the new push is stored, so the new motion carries on
			// from the speed reached under the old one.
			SetCharacterState(GetFinalPosition(), GetVelocity(GetStateTime()));
			SetMotionVector(walk);
		}

		// The body faces the view in world space, whatever the parent's turn.
		Node *node = GetTargetNode();
		if (node)
		{
			Matrix3D rotation = Matrix3D::RotationAboutZ(azimuth);
			const Node *parent = node->GetSuperNode();
			// The parent's inverse cancels the parent's own transform when the two are combined,
			// which leaves just the azimuth rotation in world space.
			node->SetNodeMatrix3D((parent) ? parent->GetInverseWorldTransform().GetMatrix3D() * rotation : rotation);
		}

		// Calling this every frame would keep resetting the interpolator's value while running
		// backward.
		if (state != motionState) SetMotion(state);

		CharacterController::Move();
	}

	void WalkerController::Travel()
	{
		// The collision state and final position read below are results of this call, so it has to
		// come first.
		CharacterController::Travel();

		Node *node = GetTargetNode();
		if (!node) return;

		if (GetCollisionState() == kCollisionNone)
		{
			const Node *parent = node->GetSuperNode();
			Point3D position = GetFinalPosition();
			node->SetNodePosition((parent) ? parent->GetInverseWorldTransform() * position : position);
		}
		else
		{
			HandleCollision(GetCollisionData());
		}

		if (node->GetNodeType() == kNodeEntity) static_cast<Entity *>(node)->Animate();
	}
}
