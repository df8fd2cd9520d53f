#pragma once

#include "animation/C4Animation.h"

// The transforms of an animator's table addressed by node-table index, for the subanimators that read their super
// animator's output.
class AnimatorTable
{
	public:

		explicit AnimatorTable(const C4::Animator *animator) : table(animator->GetTransformTable()), start(animator->GetNodeStart()), count(animator->GetTableNodeCount()) {}

		bool Covers(C4::int32 index) const { return ((index >= start) && (index < start + count)); }
		const C4::AnimatorTransform& operator [](C4::int32 index) const { return (table[index - start]); }

	private:

		const C4::AnimatorTransform *table;
		C4::int32 start;
		C4::int32 count;
};

// The inverse of a unit quaternion.
inline C4::Quaternion Conjugate(const C4::Quaternion& q)
{
	return (C4::Quaternion(-q.x, -q.y, -q.z, q.w));
}

// A node transform as a matrix transform.
inline C4::Transform4D GetAnimatorMatrix(const C4::AnimatorTransform& transform)
{
	return (C4::Transform4D(transform.rotation.GetRotationMatrix(), transform.position));
}
