#include "world/C4Geometry.h"

#include <cmath>
#include <limits>
#include <utility>

#include "physics/C4Collision.h"
#include "world/C4World.h"

namespace C4
{
	Geometry::Geometry(const Vector3D& minimum, const Vector3D& maximum) : Node(kNodeGeometry), geometryType(kGeometryBox), boxMin(minimum), boxMax(maximum), planeNormal(0.0F, 0.0F, 1.0F)
	{
	}

	Geometry::Geometry(const Vector3D& normal) : Node(kNodeGeometry), geometryType(kGeometryPlane), planeNormal(NormalizeStable(normal))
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
		const Transform4D& transform = GetWorldTransform();
		if (geometryType == kGeometryPrimitive)
		{
			if (!surfaceSolid) return (false);

			CollisionHit surfaceHit;
			Point3D top = transform * Point3D(0.0F, 0.0F, boxMax.z);
			if (!SweepSpherePlane(p1, p2, radius, top, transform * Vector3D(0.0F, 0.0F, 1.0F), &surfaceHit)) return (false);

			// The face ends at the box's x-y span.
			Point3D p = GetInverseWorldTransform() * surfaceHit.position;
			if ((p.x < boxMin.x) || (p.x > boxMax.x) || (p.y < boxMin.y) || (p.y > boxMax.y)) return (false);
			*hit = surfaceHit;
			return (true);
		}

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

	void Geometry::UpdateWorldBounds() const
	{
		const Transform4D& transform = GetWorldTransform();
		Vector3D half = (boxMax - boxMin) * 0.5F;
		Point3D center = transform * Point3D((boxMin + boxMax) * 0.5F);

		// The box's axes may turn and stretch: each world axis takes the projections of all three.
		Vector3D reach;
		for (int32 i = 0; i < 3; i++)
		{
			reach[i] = std::fabs(transform[0][i] * half.x) + std::fabs(transform[1][i] * half.y) + std::fabs(transform[2][i] * half.z);
		}

		float slack = 1.0F / 64.0F + (std::fabs(center.x) + std::fabs(center.y) + std::fabs(center.z) + reach.x + reach.y + reach.z) * 1.0e-5F;
		reach += Vector3D(slack, slack, slack);
		worldBoundMin = center - reach;
		worldBoundMax = center + reach;

		// A box placed where a float cannot say rules nothing out.
		if (!std::isfinite(worldBoundMin.x + worldBoundMin.y + worldBoundMin.z + worldBoundMax.x + worldBoundMax.y + worldBoundMax.z))
		{
			worldBoundMin.Set(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
			worldBoundMax.Set(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
		}

		WorldBoundUpdated();
	}

	bool Geometry::SegmentWithinReach(const Point3D& p1, const Point3D& p2, float reach) const
	{
		if ((geometryType != kGeometryBox) || (!std::isfinite(p1.x + p1.y + p1.z + p2.x + p2.y + p2.z)) || (!std::isfinite(reach))) return (true);
		if (WorldBoundStale()) UpdateWorldBounds();

		// The segment clipped to each slab of the bounds grown by reach: a box beside the capsule of the segment
		// may still pass, one apart from it never does.
		float enter = 0.0F;
		float leave = 1.0F;
		for (int32 i = 0; i < 3; i++)
		{
			float low = worldBoundMin[i] - reach;
			float high = worldBoundMax[i] + reach;
			float start = p1[i];
			float delta = p2[i] - start;
			if (std::fabs(delta) < 1.0e-12F)
			{
				if ((start < low) || (start > high)) return (false);
				continue;
			}

			float t1 = (low - start) / delta;
			float t2 = (high - start) / delta;
			if (t1 > t2) std::swap(t1, t2);
			if (t1 > enter) enter = t1;
			if (t2 < leave) leave = t2;
			if (enter > leave) return (false);
		}

		return (true);
	}

	void Geometry::WorldTransformInvalidated()
	{
		if (geometryWorld) geometryWorld->GeometryMoved(this);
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
			WatchWorldTransform(world != nullptr);
		}
	}

	void Geometry::Neutralize()
	{
		if (geometryWorld) geometryWorld->RemoveGeometry(this);
		geometryWorld = nullptr;
		WatchWorldTransform(false);

		Node::Neutralize();
	}
}
