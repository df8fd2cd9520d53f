/*
 * Gives the computer's characters their shared base: placing and facing the node, the animator
 * tree, movement, collision, damage and the periodic snapshot. Move turns the node to the heading
 * before the engine character moves, and Travel then writes the resulting position back or hands a
 * collision on. On the deciding machine Move also enters the monster as a snapshot sender;
 * SendSnapshot then packs position, velocity and heading, and ReceiveMessage on a client feeds
 * them to the correction state. A subclass says what dead means and adds its states by overriding
 * SetCharacterState, through which Kill works.
 */
#include "game/actors/MonsterController.h"

#include <cmath>
#include <new>

#include "network/C4Compression.h"
#include "network/C4Messages.h"
#include "world/C4Entity.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	constexpr float kGroundDamping = 0.015F;
	constexpr float kSecondaryDamping = 0.03F;

	// A monster starts asleep and stands on the ground it finds; the flags are saved with the character.
	constexpr uint32 kMonsterCharacterFlags = kMonsterAsleep | kCharacterGroundProbe;
	// Both flags together make 9, a value already written in saved games, so a change to either
	// bit stops the build here.
	static_assert(kMonsterCharacterFlags == 9, "a monster's character flags in a saved game");
}

MonsterStateMessage::MonsterStateMessage(ControllerMessageType type, int32 index) : CharacterStateMessage(type, index)
{
}

MonsterStateMessage::MonsterStateMessage(ControllerMessageType type, int32 index, const Point3D& position, const Vector3D& velocity, float az, uint32 flags) : CharacterStateMessage(type, index, position, velocity, flags), azimuth(az)
{
}

MonsterStateMessage::~MonsterStateMessage() = default;

void MonsterStateMessage::Compress(Compressor& data) const
{
	CharacterStateMessage::Compress(data);
	data << azimuth;
}

// Reads in the order Compress writes: the base's part first, then the heading. The range check
// here is what lets ReceiveMessage ignore the result of ReadAzimuth.
bool MonsterStateMessage::Decompress(Decompressor& data)
{
	if (!CharacterStateMessage::Decompress(data)) return (false);

	data >> azimuth;
	return ((!data.Failed()) && (InWorldRange(azimuth)));
}

MonsterController::MonsterController(Type controllerType, float radius, float height) : ActorController(kCharacterMonster, controllerType, radius, height)
{
	SetExclusionMask(kColliderLivingExclusionMask);
	SetGroundDamping(kGroundDamping);
	SetSecondaryDamping(kSecondaryDamping);
}

MonsterController::~MonsterController() = default;

// Brings a heading into the half turn either side of zero: 7.0 becomes 7.0 - 6.283 = 0.717. On a
// refused value the result is left untouched, so the caller keeps its old heading.
bool MonsterController::ReadAzimuth(float value, float *result)
{
	if (!InWorldRange(value)) return (false);

	*result = std::remainder(value, K::two_pi);
	return (true);
}

ControllerMessage *MonsterController::ConstructMessage(ControllerMessageType type) const
{
	if (type == kMonsterMessageSnapshot) return (new MonsterStateMessage(type, GetControllerIndex()));
	return (ActorController::ConstructMessage(type));
}

void MonsterController::ReceiveMessage(const ControllerMessage *message)
{
	if (message->GetControllerMessageType() != kMonsterMessageSnapshot)
	{
		ActorController::ReceiveMessage(message);
		return;
	}

	// Only a client follows; a sleeping or dead monster has nothing to catch up with.
	const MonsterStateMessage *snapshot = static_cast<const MonsterStateMessage *>(message);
	if ((!Active()) || (!TheMessageMgr) || (TheMessageMgr->Server())) return;

	ReadAzimuth(snapshot->GetAzimuth(), &azimuth);
	SetCorrectionState(snapshot->GetPosition(), snapshot->GetVelocity());
}

void MonsterController::SendSnapshot()
{
	// Sent unreliably because a lost snapshot is made good by the next one. The flag travels
	// through the message's last constructor argument.
	if ((Active()) && (TheMessageMgr)) TheMessageMgr->SendMessageClients(MonsterStateMessage(kMonsterMessageSnapshot, GetControllerIndex(), GetFinalPosition(), GetVelocity(GetStateTime()), azimuth, kMessageUnreliable));
}

void MonsterController::Preprocess()
{
	CharacterController::Preprocess();

	Node *node = GetTargetNode();
	if (!node) return;

	if (!stateRestored)
	{
		// The heading is the direction of the node's x axis on the ground plane: an axis of (0, 1,
		// 0) gives a quarter turn.
		const Vector3D& x = node->GetWorldTransform().GetMatrix3D()[0];
		azimuth = std::atan2(x.y, x.x);
		SetCharacterFlags(GetCharacterFlags() | kMonsterCharacterFlags);
		// The class name is needed: the one-argument SetCharacterState of this class hides the
		// engine's, which takes a position and a velocity.
		CharacterController::SetCharacterState(node->GetWorldPosition(), Vector3D(0.0F, 0.0F, 0.0F));
	}

	// Preprocess may run again for a node already in the world; the animators are made once.
	if ((blendAnimator) || (node->GetNodeType() != kNodeEntity)) return;

	Entity *entity = static_cast<Entity *>(node);
	BlendAnimator *blend = new (std::nothrow) BlendAnimator(entity);
	FrameAnimator *pose = new (std::nothrow) FrameAnimator(entity);
	FrameAnimator *action = new (std::nothrow) FrameAnimator(entity);
	// All three or none: a partial set is deleted, and blendAnimator stays null so that a later
	// Preprocess tries again.
	if ((!blend) || (!pose) || (!action))
	{
		delete blend;
		delete pose;
		delete action;
		return;
	}

	blend->AppendSubanimator(pose);
	blend->AppendSubanimator(action);
	// The pose starts without weight; a subclass fades it in when it wants it.
	pose->GetWeightInterpolator()->SetValue(0.0F);
	blendAnimator = blend;
	poseAnimator = pose;
	actionAnimator = action;
	entity->SetRootAnimator(blend);
}

void MonsterController::ApplyAzimuth()
{
	Node *node = GetTargetNode();
	if (!node) return;

	Matrix3D rotation = Matrix3D::RotationAboutZ(azimuth);
	const Node *parent = node->GetSuperNode();
	// The parent's inverse rotation cancels what the parent adds. Under a parent turned by 90
	// degrees, a heading of 90 degrees needs no rotation of the node itself.
	node->SetNodeMatrix3D((parent) ? parent->GetInverseWorldTransform().GetMatrix3D() * rotation : rotation);
}

void MonsterController::Move()
{
	// A monster of the world file is there before the game that makes this machine the server begins.
	if ((!SnapshotSender::GetOwningList()) && Game::Deciding()) TheMessageMgr->AddSnapshotSender(this);

	// The order matters: the heading is applied before the character moves, and the model is
	// animated last. A subclass that changes azimuth in its own Move must do so before calling
	// this one.
	Premove();
	ApplyAzimuth();
	CharacterController::Move();

	Node *node = GetTargetNode();
	if ((node) && (node->GetNodeType() == kNodeEntity)) static_cast<Entity *>(node)->Animate();
}

void MonsterController::Travel()
{
	CharacterController::Travel();

	Node *node = GetTargetNode();
	if (!node) return;

	// Projectiles do not stop a character; they act on it themselves.
	int32 state = GetCollisionState();
	const CollisionData& data = GetCollisionData();
	if ((state == kCollisionNone) || ((state == kCollisionCollider) && (data.collider) && (data.collider->GetColliderKind() & kColliderProjectile)))
	{
		// The final position is in world space, so it is taken into the parent's space before the
		// node gets it. In the other cases the node is left where it is and HandleCollision
		// decides.
		Point3D position = GetFinalPosition();
		const Node *parent = node->GetSuperNode();
		node->SetNodePosition((parent) ? parent->GetInverseWorldTransform() * position : position);
		node->Invalidate();
		return;
	}

	HandleCollision(data);
}

bool MonsterController::Damage(int32 amount, int32 attackerKey)
{
	// Hits are the server's to decide; a body takes no more.
	if ((Dead()) || !Game::Deciding()) return (false);

	// Health is 16.16 fixed point: a full 100 is 6553600, and a hit of 25 takes 1638400. True
	// means that the hit was counted, the killing one included.
	health -= amount;
	if (health < 1) Kill(attackerKey);
	return (true);
}

// Goes through the virtual SetCharacterState, so a subclass's death animation starts here unless
// it overrides Kill as well.
void MonsterController::Kill(int32)
{
	if (!Dead()) SetCharacterState(kMonsterStateDeath);
}

void MonsterController::SetCharacterState(int32 state)
{
	characterState = state;
}
