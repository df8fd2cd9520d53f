#pragma once

#include "C4Node.h"

namespace C4
{
	struct CollisionHit;

	enum : Type
	{
		kGeometryBox = 'BOX ',
		kGeometryPlane = 'PLAN'
	};

	// Level geometry: the solid shapes colliders bounce off. A box spans boxMin..boxMax in the node's space; a plane
	// passes through the node's origin with a normal in the node's space and is solid on the side away from it.
	class Geometry : public Node, public ListElement<Geometry>
	{
		public:

			// A box.
			Geometry(const Vector3D& boxMin, const Vector3D& boxMax);

			// A plane through the node origin.
			explicit Geometry(const Vector3D& planeNormal);

			~Geometry() override;

			Type GetGeometryType() const { return (geometryType); }
			Type GetNodeSubtype() const override { return (geometryType); }

			const Vector3D& GetBoxMin() const { return (boxMin); }
			const Vector3D& GetBoxMax() const { return (boxMax); }
			const Vector3D& GetPlaneNormal() const { return (planeNormal); }

			// The earliest contact of a sphere moving p1 -> p2 (world space) with this geometry; false for none.
			bool SweepSphere(const Point3D& p1, const Point3D& p2, float radius, CollisionHit *hit) const;

			void Preprocess() override;
			void Neutralize() override;

		private:

			Type geometryType;
			Vector3D boxMin;
			Vector3D boxMax;
			Vector3D planeNormal;
			World *geometryWorld = nullptr;
	};
}
