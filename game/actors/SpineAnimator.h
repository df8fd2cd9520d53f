#pragma once

#include "animation/C4Animation.h"

enum : C4::Type
{
	kAnimatorSpine = 'spin'
};

// Twists the upper body toward the view: the rotation it is given (in model space) is laid over each of three
// successive spine nodes, so each carries a share of the turn.
class SpineAnimator : public C4::Animator
{
	public:

		static constexpr C4::int32 kSpineNodeCount = 3;

		SpineAnimator(C4::Entity *entity, C4::Node *spine);
		~SpineAnimator() override;

		// Whether the spine node of an entity can carry the animator: it has a parent and a grandparent in the node
		// table, and two further nodes follow it there.
		static bool ValidSpine(const C4::Entity *entity, const C4::Node *spine);

		const C4::Quaternion& GetTargetRotation() const { return (targetRotation); }
		void SetTargetRotation(const C4::Quaternion& rotation) { targetRotation = rotation; }

		C4::int32 GetParentIndex() const { return (parentIndex); }
		C4::int32 GetGrandparentIndex() const { return (grandparentIndex); }

		void Preprocess() override;
		void Configure() override;
		void Move() override;

	private:

		C4::int32 parentIndex = -1;
		C4::int32 grandparentIndex = -1;
		C4::Quaternion targetRotation;
};
