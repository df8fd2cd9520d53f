#pragma once

#include "animation/C4Animation.h"

namespace C4
{
	enum : Type
	{
		kAnimatorMerge = 'MERG'
	};

	// Runs its subanimators in order and lays each one's output over its own table (the target node's run, or the
	// whole model without one), so a later subanimator overrides an earlier one where their runs overlap and reads
	// the earlier ones' result of this frame in its super animator's table. Nodes that no subanimator covers keep
	// the model's rest transforms.
	class MergeAnimator : public Animator
	{
		public:

			explicit MergeAnimator(Entity *entity, Node *target = nullptr);
			~MergeAnimator() override;

			void Move() override;
	};
}
