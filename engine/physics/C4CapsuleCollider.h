#pragma once

#include "physics/C4Collider.h"

namespace C4
{
	struct CollisionHit;

	// An upright capsule: its position is the lowest point (a character's feet), its height the whole length from
	// the bottom to the top, so the bottom sphere's centre is radius above the position and the top sphere's
	// centre radius below the top.
	class CapsuleCollider : public Collider
	{
		public:

			// A height below twice the radius is raised to it (the capsule is then a sphere).
			CapsuleCollider(float radius, float height, uint32 kind);
			~CapsuleCollider() override;

			float GetCapsuleRadius() const { return (capsuleRadius); }
			float GetCapsuleHeight() const { return (capsuleHeight); }

			// From the bottom sphere's centre to the top sphere's centre.
			Vector3D GetCapsuleAxis() const { return (Vector3D(0.0F, 0.0F, capsuleHeight - capsuleRadius * 2.0F)); }

			// The bottom sphere's centre for a capsule whose lowest point is at position.
			Point3D GetBottomCentre(const Point3D& position) const { return (Point3D(position.x, position.y, position.z + capsuleRadius)); }

			// The earliest contact of this capsule, its lowest point moving start -> start + motion, with one piece of
			// level geometry; false for none. hit->position is the lowest point at the contact.
			bool SweepGeometry(const Geometry *geometry, const Point3D& start, const Vector3D& motion, CollisionHit *hit) const;

			bool DetectGeometryCollision(const Geometry *geometry) override;
			bool DetectColliderCollision(Collider *other) override;

		private:

			float capsuleRadius;
			float capsuleHeight;
	};
}
