#include "game/actors/FootAnimator.h"

#include <cmath>

#include "physics/C4Collision.h"
#include "world/C4Entity.h"
#include "world/C4Marker.h"
#include "world/C4World.h"

#include "game/actors/AnimatorSupport.h"

using namespace C4;

namespace
{
	// The ground is looked for this far above and below the foot's locator.
	constexpr float kGroundSearchUp = 1.0F;
	constexpr float kGroundSearchDown = 2.0F;

	// Vectors shorter than this have no direction to solve with.
	constexpr float kMinLength = 1.0e-6F;

	float SafeAcos(float x)
	{
		return (std::acos(Math::Clamp(x, -1.0F, 1.0F)));
	}

	float SafeAsin(float x)
	{
		return (std::asin(Math::Clamp(x, -1.0F, 1.0F)));
	}

	// The rotation by angle about an axis; none for an axis too short to have a direction.
	Quaternion AxisRotation(const Vector3D& axis, float angle)
	{
		Quaternion q;
		if (Magnitude(axis) > kMinLength) q.SetRotationAboutAxis(angle, axis);
		return (q);
	}
}

FootAnimator::FootAnimator(Entity *entity, Node *upperLeg) : Animator(kAnimatorFoot, entity, upperLeg)
{
}

FootAnimator::~FootAnimator() = default;

int32 FootAnimator::FindFirstChild(int32 index) const
{
	const Entity *entity = GetTargetEntity();
	if ((!entity) || (index < 0)) return (-1);

	// Subnodes follow their parent in the table, so the first one is the next entry when it is one.
	int32 next = index + 1;
	if ((next < entity->GetModelNodeCount()) && (entity->GetModelTree().GetNode(next).parentIndex == index)) return (next);
	return (-1);
}

void FootAnimator::Preprocess()
{
	upperIndex = GetTargetIndex();
	lowerIndex = FindFirstChild(upperIndex);
	footIndex = FindFirstChild(lowerIndex);

	const Entity *entity = GetTargetEntity();
	parentIndex = -1;
	grandparentIndex = -1;
	if ((entity) && (upperIndex >= 0))
	{
		parentIndex = entity->GetModelTree().GetNode(upperIndex).parentIndex;
		if (parentIndex >= 0) grandparentIndex = entity->GetModelTree().GetNode(parentIndex).parentIndex;
	}

	footLocator = nullptr;
	Node *foot = (entity) ? entity->GetModelNode(footIndex) : nullptr;
	for (Node *node = (foot) ? foot->GetFirstSubnode() : nullptr; node; node = node->GetNextSubnode())
	{
		const Marker *marker = (node->GetNodeType() == kNodeMarker) ? dynamic_cast<const Marker *>(node) : nullptr;
		const LocatorMarker *locator = (marker) ? marker->GetLocatorMarker() : nullptr;
		if ((locator) && (locator->GetLocatorType() == kLocatorFoot))
		{
			footLocator = node;
			break;
		}
	}

	Animator::Preprocess();
}

void FootAnimator::Configure()
{
	// The leg must be three successive entries of the table for one run to hold it.
	if ((upperIndex >= 0) && (lowerIndex == upperIndex + 1) && (footIndex == upperIndex + 2)) AllocateStorage(upperIndex, kLegNodeCount, kLegNodeCount);
	else AllocateStorage(0, 0, 0);
}

void FootAnimator::CopyInput()
{
	AnimatorTable input(GetSuperAnimator());
	AnimatorTransform *output = GetTransformTable();
	for (int32 i = 0; i < kLegNodeCount; i++) output[i] = input[upperIndex + i];
}

void FootAnimator::Move()
{
	const Animator *super = GetSuperAnimator();
	const Entity *entity = GetTargetEntity();
	if ((!super) || (!entity) || (GetNodeCount() < kLegNodeCount) || (GetTransformCount() < kLegNodeCount) || (grandparentIndex < 0)) return;

	AnimatorTable input(super);
	if ((!input.Covers(grandparentIndex)) || (!input.Covers(parentIndex)) || (!input.Covers(upperIndex)) || (!input.Covers(footIndex))) return;

	const Node *locator = footLocator;
	const World *world = entity->GetWorld();
	if ((!locator) || (!world))
	{
		CopyInput();
		return;
	}

	const AnimatorTransform& upper = input[upperIndex];
	const AnimatorTransform& lower = input[lowerIndex];
	const AnimatorTransform& foot = input[footIndex];
	Transform4D legBase = GetAnimatorMatrix(input[grandparentIndex]) * GetAnimatorMatrix(input[parentIndex]);
	Transform4D upperFrame = legBase * GetAnimatorMatrix(upper);
	Transform4D lowerFrame = GetAnimatorMatrix(lower);

	// The locator in the lower leg's space, the upper leg's space, the model's and the world's.
	Point3D locatorLower = GetAnimatorMatrix(foot) * locator->GetNodeTransform().GetTranslation();
	Point3D locatorUpper = lowerFrame * locatorLower;
	Point3D locatorModel = upperFrame * locatorUpper;
	const Transform4D& entityTransform = entity->GetWorldTransform();
	Point3D w = entityTransform * locatorModel;

	CollisionHit hit;
	if (!world->DetectCollision(w + Vector3D(0.0F, 0.0F, kGroundSearchUp), w - Vector3D(0.0F, 0.0F, kGroundSearchDown), 0.0F, &hit))
	{
		CopyInput();
		return;
	}

	// The target stands on the ground as high above it as the locator stands above the model's origin.
	Transform4D upperWorld = entityTransform * upperFrame;
	Point3D target = Inverse(upperWorld) * Point3D(w.x, w.y, hit.position.z + locatorModel.z);

	Vector3D d = lower.position;
	Vector3D e = locatorUpper;
	float dLength = Magnitude(d);
	float eLength = Magnitude(e);
	float footLength = Magnitude(locatorLower);
	float targetLength = Magnitude(target);
	Vector3D knee = d - e;
	float kneeLength = Magnitude(knee);
	if ((dLength < kMinLength) || (eLength < kMinLength) || (footLength < kMinLength) || (targetLength < kMinLength) || (kneeLength < kMinLength))
	{
		CopyInput();
		return;
	}

	// The leg bends in the plane of the thigh and the locator; a straight leg bends about an axis across the thigh.
	Vector3D axis = d % e;
	if (Magnitude(axis) < kMinLength * dLength * eLength)
	{
		axis = d % Vector3D(1.0F, 0.0F, 0.0F);
		if (Magnitude(axis) < kMinLength * dLength) axis = d % Vector3D(0.0F, 1.0F, 0.0F);
	}

	axis.Normalize();

	float alpha = SafeAcos((d * e) / (dLength * eLength));
	float beta = SafeAcos((d * knee) / (kneeLength * dLength));
	float kappa = SafeAcos((dLength * dLength + footLength * footLength - targetLength * targetLength) / (2.0F * dLength * footLength));
	float eta = SafeAsin(std::sin(kappa) * footLength / targetLength);

	// The knee opens or closes to the angle the target's distance needs, then the hip turns the leg back onto it.
	AnimatorTransform *output = GetTransformTable();
	output[0].rotation = upper.rotation * AxisRotation(axis, alpha - eta);
	output[0].position = upper.position;
	output[1].rotation = AxisRotation(axis, beta - kappa) * lower.rotation;
	output[1].position = lower.position;

	// The foot turns so that its locator's z axis stands along the ground's normal.
	Matrix3D toFoot = entityTransform.GetMatrix3D() * legBase.GetMatrix3D() * output[0].rotation.GetRotationMatrix() * output[1].rotation.GetRotationMatrix() * foot.rotation.GetRotationMatrix();
	Vector3D normal = toFoot.Transposed() * hit.normal;
	Vector3D z = Normalize(locator->GetNodeTransform().GetMatrix3D()[2]);
	output[2].rotation = foot.rotation * AxisRotation(z % normal, SafeAcos(normal * z));
	output[2].position = foot.position;
}
