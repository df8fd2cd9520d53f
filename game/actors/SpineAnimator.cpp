/*
 * Lays one given rotation over three consecutive spine nodes. Preprocess looks up the spine's two
 * nearest ancestors, Configure reserves three slots from the spine's index on, and Move reads the
 * super animator's table and fills those slots. The rotation stays in force until it is set again
 * or Preprocess resets it.
 */
#include "game/actors/SpineAnimator.h"

#include "world/C4Entity.h"

#include "game/actors/AnimatorSupport.h"

using namespace C4;

SpineAnimator::SpineAnimator(Entity *entity, Node *spine) : Animator(kAnimatorSpine, entity, spine)
{
}

SpineAnimator::~SpineAnimator() = default;

bool SpineAnimator::ValidSpine(const Entity *entity, const Node *spine)
{
	if ((!entity) || (!spine)) return (false);

	int32 index = entity->GetModelNodeIndex(spine);
	// Three nodes must fit from the spine on: in a model of 20 nodes, index 17 passes and 18
	// fails.
	if ((index < 0) || (index + kSpineNodeCount > entity->GetModelNodeCount())) return (false);

	int32 parent = entity->GetModelTree().GetNode(index).parentIndex;
	return ((parent >= 0) && (entity->GetModelTree().GetNode(parent).parentIndex >= 0));
}

void SpineAnimator::Preprocess()
{
	Animator::Preprocess();

	parentIndex = -1;
	grandparentIndex = -1;
	targetRotation = Quaternion();

	const Entity *entity = GetTargetEntity();
	int32 index = GetTargetIndex();
	if ((entity) && (index >= 0))
	{
		const Model& model = entity->GetModelTree();
		parentIndex = model.GetNode(index).parentIndex;
		if (parentIndex >= 0) grandparentIndex = model.GetNode(parentIndex).parentIndex;
	}
}

void SpineAnimator::Configure()
{
	int32 index = GetTargetIndex();
	if (index >= 0) AllocateStorage(index, kSpineNodeCount, kSpineNodeCount);
	else AllocateStorage(0, 0, 0);
}

void SpineAnimator::Move()
{
	const Animator *super = GetSuperAnimator();
	// An ancestor index of -1, left when the spine sits too near the root, ends the work here,
	// before the table is read with it.
	if ((!super) || (grandparentIndex < 0) || (GetNodeCount() < kSpineNodeCount) || (GetTransformCount() < kSpineNodeCount)) return;

	// What the earlier animators of the tree made of this frame, in the super animator's table.
	AnimatorTable input(super);
	int32 start = GetNodeStart();
	if ((!input.Covers(grandparentIndex)) || (!input.Covers(parentIndex)) || (!input.Covers(start)) || (!input.Covers(start + kSpineNodeCount - 1))) return;

	// The twist is given in model space; carried into the space of the spine's parent, it applies to each node.
	Quaternion parent = input[grandparentIndex].rotation * input[parentIndex].rotation;
	// For unit quaternions the conjugate is the inverse, so this is the same turn expressed in the
	// parent's axes.
	Quaternion twist = Conjugate(parent) * targetRotation * parent;

	AnimatorTransform *output = GetTransformTable();
	for (int32 i = 0; i < kSpineNodeCount; i++)
	{
		const AnimatorTransform& node = input[start + i];
		// Multiplied from the left, the twist acts after the node's own animated rotation;
		// positions pass through unchanged.
		output[i].rotation = twist * node.rotation;
		output[i].position = node.position;
	}
}
