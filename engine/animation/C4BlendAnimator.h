#pragma once

#include <vector>

#include "animation/C4Animation.h"

namespace C4
{
	enum : Type
	{
		kAnimatorBlend = 'BLND'
	};

	// Mixes the outputs of its subanimators by their weights: each frame it advances every subanimator's weight
	// interpolator (Animator::GetWeightInterpolator), runs the subanimator, and gives each node the weighted mean of
	// the rotations and positions of the subanimators that cover it. A node whose weights add up to 0 keeps the
	// model's rest transform.
	class BlendAnimator : public Animator
	{
		public:

			explicit BlendAnimator(Entity *entity, Node *target = nullptr);
			~BlendAnimator() override;

			// The default run, and room for the weight sums of its nodes.
			void Configure() override;

			void Move() override;

		private:

			std::vector<float> weightTable;
	};
}
