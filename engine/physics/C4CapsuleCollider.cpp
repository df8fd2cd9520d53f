/*
 * Sweeps an upright capsule against level geometry and other colliders for its first contact. The
 * sweeps follow the bottom sphere's centre: the lowest point is raised by the radius, moved along
 * with the capsule's axis, and a geometry contact is lowered again. SweepGeometry changes no
 * member, so it also serves to try a step without taking it, while the two Detect methods record
 * what they find.
 */
#include "physics/C4CapsuleCollider.h"

#include "physics/C4Collision.h"
#include "world/C4Geometry.h"

namespace C4
{
	CapsuleCollider::CapsuleCollider(float radius, float height, uint32 kind) : Collider(kColliderShapeCapsule, kind), capsuleRadius((radius > 0.0F) ? radius : 0.0F)
	{
		// Uses the radius already clamped above: radius 0.5 with height 0.6 gives height 1.
		capsuleHeight = (height > capsuleRadius * 2.0F) ? height : capsuleRadius * 2.0F;
	}

	CapsuleCollider::~CapsuleCollider() = default;

	bool CapsuleCollider::SweepGeometry(const Geometry *geometry, const Point3D& start, const Vector3D& motion, CollisionHit *hit) const
	{
		Point3D p1 = GetBottomCentre(start);
		Point3D p2 = p1 + motion;
		Vector3D axis = GetCapsuleAxis();
		const Transform4D& transform = geometry->GetWorldTransform();

		bool contact;
		if (geometry->GetGeometryType() == kGeometryBox)
		{
			contact = SweepCapsuleBox(p1, p2, capsuleRadius, axis, transform, geometry->GetBoxMin(), geometry->GetBoxMax(), hit);
		}
		else
		{
			contact = SweepCapsulePlane(p1, p2, capsuleRadius, axis, transform.GetTranslation(), transform * geometry->GetPlaneNormal(), hit);
		}

		// Back from the bottom sphere's centre to the lowest point: a centre at z 1.5 with radius
		// 0.5 is reported as 1.
		if (contact) hit->position.z -= capsuleRadius;
		return (contact);
	}

	bool CapsuleCollider::DetectGeometryCollision(const Geometry *geometry)
	{
		CollisionHit hit;
		if (!SweepGeometry(geometry, GetColliderPosition(), GetColliderMotion(), &hit)) return (false);

		return (RecordGeometryHit(geometry, hit.fraction, hit.position, hit.normal));
	}

	bool CapsuleCollider::DetectColliderCollision(Collider *other)
	{
		if (!SweptBoundsMeet(other)) return (false);

		// Sweep in the other collider's frame, where it stands still; then carry the contact back into the world.
		const Point3D& start = GetColliderPosition();
		const Vector3D& motion = GetColliderMotion();
		Vector3D relative = motion - other->GetColliderMotion();
		Point3D p1 = GetBottomCentre(start);

		CollisionHit hit;
		bool contact = false;
		if (other->GetColliderShape() == kColliderShapeSphere)
		{
			const SphereCollider *sphere = static_cast<const SphereCollider *>(other);
			contact = SweepCapsuleSphere(p1, p1 + relative, capsuleRadius, GetCapsuleAxis(), sphere->GetColliderPosition(), sphere->GetColliderRadius(), &hit);
		}
		else if (other->GetColliderShape() == kColliderShapeCapsule)
		{
			const CapsuleCollider *capsule = static_cast<const CapsuleCollider *>(other);
			Point3D a = capsule->GetBottomCentre(capsule->GetColliderPosition());
			contact = SweepCapsuleCapsule(p1, p1 + relative, capsuleRadius, GetCapsuleAxis(), a, a + capsule->GetCapsuleAxis(), capsule->capsuleRadius, &hit);
		}

		if (!contact) return (false);

		// hit.position belongs to the relative motion, so the place is worked out from this
		// capsule's own: motion 4 against the other's 1, at fraction 0.5, puts it 2 along, not
		// 1.5.
		return (RecordColliderHit(other, hit.fraction, start + motion * hit.fraction, hit.normal));
	}
}
