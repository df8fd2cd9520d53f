/*
 * Moves the direct subanimators in list order; what they compute stays with them, as nothing is
 * combined here.
 */
#include "C4BlendAnimator.h"

namespace C4
{
	BlendAnimator::BlendAnimator(Entity *entity, Node *target) : Animator(kAnimatorBlend, entity, target)
	{
	}

	BlendAnimator::~BlendAnimator() = default;

	void BlendAnimator::Move()
	{
		for (Animator *animator = GetFirstSubanimator(); animator; animator = animator->GetNextSubanimator())
		{
			animator->Move();
		}
	}
}
