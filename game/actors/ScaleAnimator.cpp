/*
 * Reads one node's transform from the super animator's table and writes it, multiplied by the
 * weight, into a single output slot; without a valid target index Configure reserves no slot and
 * Move does nothing.
 */
#include "game/actors/ScaleAnimator.h"

#include "game/actors/AnimatorSupport.h"

using namespace C4;

ScaleAnimator::ScaleAnimator(Entity *entity, Node *target) : Animator(kAnimatorScale, entity, target)
{
}

ScaleAnimator::~ScaleAnimator() = default;

void ScaleAnimator::Configure()
{
	int32 index = GetTargetIndex();
	if (index >= 0) AllocateStorage(index, 1, 1);
	else AllocateStorage(0, 0, 0);
}

void ScaleAnimator::Move()
{
	const Animator *super = GetSuperAnimator();
	if ((!super) || (GetNodeCount() < 1) || (GetTransformCount() < 1)) return;

	AnimatorTable input(super);
	int32 index = GetNodeStart();
	if (!input.Covers(index)) return;

	const AnimatorTransform& node = input[index];
	AnimatorTransform& output = GetTransformTable()[0];
	// All four components are scaled, so the result has length weight, not 1.
	output.rotation = Quaternion(node.rotation.x * weight, node.rotation.y * weight, node.rotation.z * weight, node.rotation.w * weight);
	output.position = node.position * weight;
}
