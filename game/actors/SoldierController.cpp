/*
 * Gives a fighter its soldier model: a body state picks an animation from a table, and the view
 * angles become a rotation for the spine. Preprocess hangs a SpineAnimator on the base class's
 * merge animator, Move hands it a new rotation once the base class has moved, and
 * SetCharacterState switches the frame animator once the base class has taken the state. Where
 * either animator is absent, its step is skipped.
 */
#include "game/actors/SoldierController.h"

#include <cmath>
#include <new>

#include "world/C4Entity.h"
#include "animation/C4Interpolator.h"
#include "network/C4Messages.h"

#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaWorld.h"
#include "game/actors/CreateFighterMessage.h"

using namespace C4;

namespace
{
	const char kSpineNodeName[] = "Soldier Bip01 Spine";

	// The animation of each body state, with the interpolator's range and start value in ms of animation time (a
	// negative range keeps the animation's whole length) and its mode.
	struct StateAnimation
	{
		int32 state;
		const char *name;
		float rangeMin;
		float rangeMax;
		float value;
		uint32 mode;
	};

	constexpr uint32 kLoopForward = kInterpolatorForward | kInterpolatorLoop;
	constexpr uint32 kLoopBackward = kInterpolatorBackward | kInterpolatorLoop;

	// Both run states share one animation and loop over its stretch from 320 to 944 ms; the jump
	// enters its animation 272 ms in.
	const StateAnimation stateAnimationTable[] =
	{
		{kFighterStateStand, "model/Soldier/Stand", -1.0F, -1.0F, 0.0F, kLoopForward},
		{kFighterStateRun, "model/Soldier/Run", 320.0F, 944.0F, 0.0F, kLoopForward},
		{kFighterStateRunBackward, "model/Soldier/Run", 320.0F, 944.0F, 1440.0F, kLoopBackward},
		{kFighterStateTurnLeft, "model/Soldier/TurnLeft", -1.0F, -1.0F, 0.0F, kInterpolatorForward},
		{kFighterStateTurnRight, "model/Soldier/TurnRight", -1.0F, -1.0F, 0.0F, kInterpolatorForward},
		{kFighterStateJump, "model/Soldier/Jump1", -1.0F, -1.0F, 272.0F, kInterpolatorForward},
		{kFighterStateDeath, "model/Soldier/Death", -1.0F, -1.0F, 0.0F, kInterpolatorForward}
	};
}

SoldierController::SoldierController() : FighterController(kControllerSoldier)
{
}

SoldierController::SoldierController(const Point3D& position) : FighterController(kControllerSoldier, position)
{
}

SoldierController::~SoldierController() = default;

Controller *SoldierController::Construct()
{
	return (new (std::nothrow) SoldierController);
}

bool SoldierController::ValidNode(const Node *node)
{
	const Entity *entity = ((node) && (node->GetNodeType() == kNodeEntity)) ? dynamic_cast<const Entity *>(node) : nullptr;
	return ((entity) && (entity->GetEntityType() == kEntitySoldier));
}

void SoldierController::SendInitialStateMessages(Player *player) const
{
	const ArenaPlayer *owner = GetFighterPlayer();
	if ((!player) || (!owner)) return;

	const Node *node = GetTargetNode();
	Point3D position = (node) ? node->GetWorldPosition() : GetFinalPosition();
	// The message that creates the soldier goes out before the base class's state messages, which
	// concern a controller the receiver must already have. A soldier without an owning player
	// sends neither.
	player->SendMessage(CreateSoldierMessage(GetControllerIndex(), position, GetViewAzimuth(), GetViewAltitude(), GetGroundNormal(), GetContactNormal(0), GetContactNormal(1), GetCharacterFlags(), GetMovementFlags(), owner->GetCurrentWeapon(), owner->GetPlayerKey()));

	FighterController::SendInitialStateMessages(player);
}

void SoldierController::Preprocess()
{
	FighterController::Preprocess();

	Node *node = GetTargetNode();
	MergeAnimator *merge = GetMergeAnimator();
	// The test of spineAnimator keeps a repeated Preprocess from appending a second twist to the
	// merge.
	if ((!spineAnimator) && (merge) && (node) && (node->GetNodeType() == kNodeEntity))
	{
		// A model without a proper spine is shown without the twist.
		Entity *entity = static_cast<Entity *>(node);
		Node *spine = entity->FindNode(kSpineNodeName);
		if (SpineAnimator::ValidSpine(entity, spine))
		{
			SpineAnimator *animator = new (std::nothrow) SpineAnimator(entity, spine);
			if (animator)
			{
				merge->AppendSubanimator(animator);
				// The base class's Preprocess has already run, so the new animator is prepared
				// here; until then its ancestor indices are -1 and its Move writes nothing.
				animator->Preprocess();
				spineAnimator = animator;
			}
		}
	}

	ArenaWorld *world = dynamic_cast<ArenaWorld *>(GetControllerWorld());
	if (world) world->UpdateFirstPersonModel();
}

void SoldierController::Move()
{
	FighterController::Move();
	// A dead fighter gets no new twist; the spine animator keeps the last rotation it was given.
	if (GetFighterFlags() & kFighterDead) return;

	SpineAnimator *animator = spineAnimator;
	if (animator) animator->SetTargetRotation(CalculateSpineTwist());
}

Quaternion SoldierController::CalculateSpineTwist() const
{
	float azimuth = GetInterpolatedAzimuth();
	// Three spine nodes each apply the rotation, so each gets a third: a view pitched by 30
	// degrees bends each node by 10.
	float pitch = GetInterpolatedAltitude() * (1.0F / 3.0F);
	float facing = GetModelAzimuth();

	Quaternion bend;
	bool followRoot = false;
	int32 state = GetCharacterState();

	const Node *node = GetTargetNode();
	const Entity *entity = ((node) && (node->GetNodeType() == kNodeEntity)) ? static_cast<const Entity *>(node) : nullptr;
	const Node *root = (entity) ? entity->GetModelNode(0) : nullptr;
	if ((state != kFighterStateStand) && (state != kFighterStateRun) && (state != kFighterStateRunBackward) && (root))
	{
		// The turn, jump and death animations turn the model's root; the twist follows the root's animated facing,
		// its turn away from the rest pose.
		Matrix3D rest = entity->GetModelTree().GetNode(0).rotation.GetRotationMatrix();
		// The transpose of a rotation matrix is its inverse, so this product is what the animation
		// adds to the rest pose. Its first column is where the x axis ends up, and the angle of
		// that column in the xy plane is the added facing.
		Matrix3D turn = root->GetNodeTransform().GetMatrix3D() * rest.Transposed();
		float c = turn(0, 0);
		float s = turn(1, 0);
		float length = std::sqrt(c * c + s * s);
		// When the turned x axis points almost straight up or down it has no usable heading; the
		// plain bend below is used then.
		if (length > 1.0e-6F)
		{
			facing += std::atan2(s, c);
			// The axis is horizontal and at right angles to the root's heading. With no turn (c =
			// 1, s = 0) it is (0, -1, 0), which gives the same bend as the plain case's -pitch
			// about (0, 1, 0).
			bend.SetRotationAboutAxis(pitch, Vector3D(s / length, -c / length, 0.0F));
			followRoot = true;
		}
	}

	if (!followRoot) bend.SetRotationAboutAxis(-pitch, Vector3D(0.0F, 1.0F, 0.0F));

	Quaternion twist;
	// The difference is wrapped before it is divided: a surplus full turn would otherwise leave
	// 120 degrees too much in each third.
	twist.SetRotationAboutAxis(WrapAngle(azimuth - facing) * (1.0F / 3.0F), Vector3D(0.0F, 0.0F, 1.0F));
	// The bend acts first, then the turn about the vertical axis.
	return (twist * bend);
}

void SoldierController::SetCharacterState(int32 state)
{
	FighterController::SetCharacterState(state);

	FrameAnimator *animator = GetFrameAnimator();
	if (!animator) return;

	for (const StateAnimation& entry : stateAnimationTable)
	{
		// A state without an entry in the table leaves the current animation playing.
		if (entry.state != state) continue;

		// A missing animation leaves the one that plays; the interpolator stays as it was.
		if (animator->SetAnimation(entry.name) == kEngineOkay)
		{
			Interpolator *interpolator = animator->GetFrameInterpolator();
			if (entry.rangeMin >= 0.0F) interpolator->SetRange(entry.rangeMin, entry.rangeMax);
			interpolator->SetValue(entry.value);
			interpolator->SetMode(entry.mode);
		}

		break;
	}
}
