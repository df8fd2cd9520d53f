#pragma once

#include "animation/C4Animation.h"

enum : C4::Type
{
	kAnimatorScale = 'scal'
};

// A weighted copy of one node's transform from the super animator: rotation and position scaled by the weight, so
// a blend above it can fade the node's motion in or out.
class ScaleAnimator : public C4::Animator
{
	public:

		ScaleAnimator(C4::Entity *entity, C4::Node *target);
		~ScaleAnimator() override;

		float GetWeight() const { return (weight); }
		void SetWeight(float w) { weight = w; }

		void Configure() override;
		void Move() override;

	private:

		float weight = 1.0F;
};
