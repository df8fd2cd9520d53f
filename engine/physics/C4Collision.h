#pragma once

#include "core/C4Math.h"

namespace C4
{
	namespace K
	{
		// A shape that starts this close to a surface, or this far into it, is touching it (units).
		constexpr float collision_tolerance = 1.0e-4F;
	}

	// Where a moving sphere first touches a surface.
	struct CollisionHit
	{
		float		fraction;		// 0..1 along the sweep p1 -> p2
		Point3D		position;		// the sphere's centre at contact
		Vector3D	normal;			// unit, pointing away from the surface, towards the sphere
	};

	// The sweeps below share one contract. Each returns true and fills *hit only for a contact with fraction in
	// [0, 1]; otherwise it returns false and leaves *hit untouched. A zero-length sweep never hits. Radius 0 is
	// allowed for every moving sphere and capsule, and makes the sphere sweeps segment (ray) tests.
	// A shape that starts touching a surface (within K::collision_tolerance) or overlapping it hits at fraction 0
	// when its motion pushes into the surface, and does not hit at all when it moves away or slides along it
	// (into it by less than 1e-5 of the motion's length, which absorbs the rounding of a projected slide), so it
	// can always leave. None of them allocates; all may be called from any per-frame path.

	// A sphere of radius (0 for a ray) moving p1 -> p2 against an oriented box: boxMin and boxMax are in the box's
	// space, boxToWorld has orthonormal axes. Exact rounded-box contact: faces, edges and corners. A sphere whose
	// centre starts inside the box hits at 0 with the nearest face's normal only if it moves further in.
	bool SweepSphereBox(const Point3D& p1, const Point3D& p2, float radius, const Transform4D& boxToWorld, const Vector3D& boxMin, const Vector3D& boxMax, CollisionHit *hit);

	// An infinite one-sided plane: only a sphere approaching from the normal's side hits; planeNormal need not be unit.
	bool SweepSpherePlane(const Point3D& p1, const Point3D& p2, float radius, const Point3D& planePoint, const Vector3D& planeNormal, CollisionHit *hit);

	// A fixed sphere. Contact needs radius + otherRadius > 0.
	bool SweepSphereSphere(const Point3D& p1, const Point3D& p2, float radius, const Point3D& centre, float otherRadius, CollisionHit *hit);

	// A fixed capsule around the segment a -> b (a == b makes it a sphere). Contact needs radius + capsuleRadius > 0.
	bool SweepSphereCapsule(const Point3D& p1, const Point3D& p2, float radius, const Point3D& a, const Point3D& b, float capsuleRadius, CollisionHit *hit);

	// Capsules: the bottom sphere's centre moves p1 -> p2; axis goes from the bottom sphere's centre to the top sphere's centre.
	// position in the hit is the bottom sphere centre at contact.
	// SweepCapsulePlane, SweepCapsuleSphere and SweepCapsuleCapsule are exact. SweepCapsuleBox sweeps a chain of
	// spheres spaced at most one radius apart along the axis (at most 16 spheres, so longer or zero-radius capsules
	// are sampled more coarsely) and takes the earliest hit; between spheres the surface may sink into the capsule
	// by up to 0.14 of its radius.
	bool SweepCapsuleBox(const Point3D& p1, const Point3D& p2, float radius, const Vector3D& axis, const Transform4D& boxToWorld, const Vector3D& boxMin, const Vector3D& boxMax, CollisionHit *hit);
	bool SweepCapsulePlane(const Point3D& p1, const Point3D& p2, float radius, const Vector3D& axis, const Point3D& planePoint, const Vector3D& planeNormal, CollisionHit *hit);
	bool SweepCapsuleSphere(const Point3D& p1, const Point3D& p2, float radius, const Vector3D& axis, const Point3D& centre, float otherRadius, CollisionHit *hit);
	bool SweepCapsuleCapsule(const Point3D& p1, const Point3D& p2, float radius, const Vector3D& axis, const Point3D& a, const Point3D& b, float otherRadius, CollisionHit *hit);

	// Closest points of the segments p -> p + dp and q -> q + dq; either may have zero length.
	void ClosestSegmentPoints(const Point3D& p, const Vector3D& dp, const Point3D& q, const Vector3D& dq, Point3D *onP, Point3D *onQ);
}
