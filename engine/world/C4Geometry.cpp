#include "world/C4Geometry.h"

#include "physics/C4Collision.h"
#include "world/C4World.h"

namespace C4
{
	Geometry::Geometry(const Vector3D& minimum, const Vector3D& maximum) : Node(kNodeGeometry), geometryType(kGeometryBox), boxMin(minimum), boxMax(maximum), planeNormal(0.0F, 0.0F, 1.0F)
	{
	}

	Geometry::Geometry(const Vector3D& normal) : Node(kNodeGeometry), geometryType(kGeometryPlane), planeNormal(Normalize(normal))
	{
	}

	Geometry::Geometry(Type type, const Vector3D& minimum, const Vector3D& maximum) : Node(kNodeGeometry), geometryType(type), boxMin(minimum), boxMax(maximum), planeNormal(0.0F, 0.0F, 1.0F), geometryObjectFlags(kGeometryObjectModel)
	{
	}

	Geometry::~Geometry()
	{
		if (geometryWorld) geometryWorld->RemoveGeometry(this);
	}

	bool Geometry::SweepSphere(const Point3D& p1, const Point3D& p2, float radius, CollisionHit *hit) const
	{
		if (geometryType == kGeometryPrimitive) return (false);

		const Transform4D& transform = GetWorldTransform();
		if (geometryType == kGeometryBox)
		{
			return (SweepSphereBox(p1, p2, radius, transform, boxMin, boxMax, hit));
		}

		// Transforms from world files are rigid, so the normal turns with the 3×3 part.
		return (SweepSpherePlane(p1, p2, radius, transform.GetTranslation(), transform * planeNormal, hit));
	}

	bool Geometry::SphereTouches(const Point3D& center, float radius) const
	{
		if (geometryType == kGeometryPrimitive) return (false);

		const Transform4D& transform = GetWorldTransform();
		if (geometryType == kGeometryBox)
		{
			// The nearest point of the box, found in its own space (its axes are orthonormal).
			Point3D p = GetInverseWorldTransform() * center;
			Vector3D d(p.x - Math::Clamp(p.x, boxMin.x, boxMax.x), p.y - Math::Clamp(p.y, boxMin.y, boxMax.y), p.z - Math::Clamp(p.z, boxMin.z, boxMax.z));
			return (SquaredMag(d) <= radius * radius);
		}

		float distance = (center - transform.GetTranslation()) * (transform * planeNormal);
		return (std::fabs(distance) <= radius);
	}

	void Geometry::Preprocess()
	{
		Node::Preprocess();

		// A model's shape is seen, not run into: it stays out of the world's collision geometry.
		World *world = (geometryObjectFlags & kGeometryObjectModel) ? nullptr : GetWorld();
		if (world != geometryWorld)
		{
			if (geometryWorld) geometryWorld->RemoveGeometry(this);
			geometryWorld = world;
			if (world) world->AddGeometry(this);
		}
	}

	void Geometry::Neutralize()
	{
		if (geometryWorld) geometryWorld->RemoveGeometry(this);
		geometryWorld = nullptr;

		Node::Neutralize();
	}
}
