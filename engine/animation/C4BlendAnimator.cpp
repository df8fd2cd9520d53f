/*
 * Blends the subanimators' tables into this animator's own in three passes: clear the sums, add
 * each subanimator's weighted output, then turn the sums into means. Configure has to run before
 * Move, since it sizes both the output table and the weight sums that Move indexes together.
 */
#include "animation/C4BlendAnimator.h"

#include "world/C4Entity.h"

namespace C4
{
	BlendAnimator::BlendAnimator(Entity *entity, Node *target) : Animator(kAnimatorBlend, entity, target)
	{
	}

	BlendAnimator::~BlendAnimator() = default;

	void BlendAnimator::Configure()
	{
		Animator::Configure();
		weightTable.assign(GetTransformCount(), 0.0F);
	}

	void BlendAnimator::Move()
	{
		AnimatorTransform *table = GetTransformTable();
		int32 start = GetNodeStart();
		int32 count = GetTableNodeCount();

		for (int32 i = 0; i < count; i++)
		{
			table[i].rotation = Quaternion(0.0F, 0.0F, 0.0F, 0.0F);
			table[i].position.Set(0.0F, 0.0F, 0.0F);
			weightTable[i] = 0.0F;
		}

		for (Animator *animator = GetFirstSubanimator(); animator; animator = animator->GetNextSubanimator())
		{
			// Weight and pose both advance before the weight is tested, so a subanimator at weight
			// 0 keeps its place in time.
			float weight = animator->GetWeightInterpolator()->UpdateValue();
			animator->Move();
			if (!(weight > 0.0F)) continue;

			const AnimatorTransform *output = animator->GetTransformTable();
			int32 subStart = animator->GetNodeStart();
			int32 subCount = animator->GetTableNodeCount();

			// Only the overlap of the two runs is summed: nodes 2 to 6 blended into a run of 4 to
			// 9 touch 4, 5 and 6.
			int32 first = (subStart > start) ? subStart : start;
			int32 last = (subStart + subCount < start + count) ? subStart + subCount : start + count;
			for (int32 node = first; node < last; node++)
			{
				AnimatorTransform& sum = table[node - start];
				const Quaternion& q = output[node - subStart].rotation;

				// q and −q are the same rotation; the one nearer the sum so far keeps the mean from cancelling out.
				float w = ((sum.rotation.x * q.x + sum.rotation.y * q.y + sum.rotation.z * q.z + sum.rotation.w * q.w) < 0.0F) ? -weight : weight;
				sum.rotation.x += q.x * w;
				sum.rotation.y += q.y * w;
				sum.rotation.z += q.z * w;
				sum.rotation.w += q.w * w;
				sum.position += output[node - subStart].position * weight;
				weightTable[node - start] += weight;
			}
		}

		for (int32 i = 0; i < count; i++)
		{
			float total = weightTable[i];
			if (total > 0.0F)
			{
				// Normalizing makes dividing the rotation by the total unnecessary; positions need
				// it, so weights 1 and 3 count as a quarter and three quarters.
				table[i].rotation.Normalize();
				table[i].position = table[i].position * (1.0F / total);
			}
			else
			{
				// A run of nodes exists only for an animator with an entity.
				const ModelNode& node = GetTargetEntity()->GetModelTree().GetNode(start + i);
				table[i].rotation = node.rotation;
				table[i].position = node.position;
			}
		}
	}
}
