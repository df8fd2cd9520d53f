/*
 * Builds one frame of node transforms by moving each subanimator in turn and copying its table
 * into this one, matched by node index.
 */
#include "animation/C4MergeAnimator.h"

#include <algorithm>

namespace C4
{
	MergeAnimator::MergeAnimator(Entity *entity, Node *target) : Animator(kAnimatorMerge, entity, target)
	{
	}

	MergeAnimator::~MergeAnimator() = default;

	void MergeAnimator::Move()
	{
		AnimatorTransform *table = GetTransformTable();
		int32 start = GetNodeStart();
		int32 count = GetTableNodeCount();

		for (Animator *animator = GetFirstSubanimator(); animator; animator = animator->GetNextSubanimator())
		{
			animator->Move();

			const AnimatorTransform *output = animator->GetTransformTable();
			int32 subStart = animator->GetNodeStart();
			int32 subCount = animator->GetTableNodeCount();

			// Only the part of the subanimator's run that lies in this animator's run is taken.
			int32 first = (subStart > start) ? subStart : start;
			// With this run at nodes 4 to 9 and a subanimator's at 2 to 6, first is 4 and last is
			// 7, so output[2..4] lands in table[0..2].
			int32 last = (subStart + subCount < start + count) ? subStart + subCount : start + count;
			if (first < last) std::copy(output + (first - subStart), output + (last - subStart), table + (first - start));
		}
	}
}
