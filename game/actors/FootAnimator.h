#pragma once

#include "animation/C4Animation.h"

enum : C4::Type
{
	kAnimatorFoot = 'foot',
	kLocatorFoot = 'foot'
};

// Puts a foot on the ground under it: a two-bone solve bends the upper and lower leg so that the foot's locator
// reaches the ground found below it, and the foot turns to lie flat on that ground. The target node is the upper
// leg; its first subnode is the lower leg, whose first subnode is the foot, which holds a 'foot' locator.
class FootAnimator : public C4::Animator
{
	public:

		static constexpr C4::int32 kLegNodeCount = 3;

		FootAnimator(C4::Entity *entity, C4::Node *upperLeg);
		~FootAnimator() override;

		C4::int32 GetUpperIndex() const { return (upperIndex); }
		C4::int32 GetLowerIndex() const { return (lowerIndex); }
		C4::int32 GetFootIndex() const { return (footIndex); }

		// The foot's locator marker; null when the foot has none, and the animator then keeps the leg as it is.
		C4::Node *GetFootLocator() const { return (footLocator); }

		void Preprocess() override;
		void Configure() override;
		void Move() override;

	private:

		C4::Link<C4::Node> footLocator;
		C4::int32 upperIndex = -1;
		C4::int32 lowerIndex = -1;
		C4::int32 footIndex = -1;
		C4::int32 parentIndex = -1;
		C4::int32 grandparentIndex = -1;

		// The node-table index of the first model node below a node; −1 for none.
		C4::int32 FindFirstChild(C4::int32 index) const;

		void CopyInput();
};
