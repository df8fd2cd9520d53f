#pragma once

#include <cmath>

#include "world/C4Node.h"

namespace C4
{
	struct CollisionHit;

	enum : Type
	{
		kGeometryBox = 'BOX ',
		kGeometryPlane = 'PLAN',
		kGeometryPrimitive = 'PRIM'          // a shape of its own kind (GetPrimitiveType), seen and never collided with
	};

	// Geometry exclusion mask bits: the camera kinds that do not draw the geometry.
	constexpr uint32 kGeometryExcludeEyeCamera = 1 << 0;     // a character's own eyes (the first-person view)

	// Geometry object flags: hints about a piece of geometry that the engine keeps with it.
	enum : uint32
	{
		kGeometryObjectMoving = 1 << 19,     // moved by a controller (a rotor, a door), so nothing may be baked into it
		kGeometryObjectModel = 1 << 20       // part of a model's visible shape: never collided with (set before it joins a world)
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

			// The cameras that do not draw the geometry: a bit per camera kind (kGeometryExcludeEyeCamera a character's
			// own eyes), 0 for none. The headless engine draws nothing, so it only keeps the mask.
			uint32 GetGeometryExclusionMask() const { return (geometryExclusionMask); }
			void SetGeometryExclusionMask(uint32 mask) { geometryExclusionMask = mask; }

			// The kind of a primitive ('CLTH', 'FLUD'); 0 for a box or plane.
			virtual Type GetPrimitiveType() const { return (0); }

			uint32 GetGeometryObjectFlags() const { return (geometryObjectFlags); }
			void SetGeometryObjectFlags(uint32 flags) { geometryObjectFlags = flags; }

			// The earliest contact of a sphere moving p1 -> p2 (world space) with this geometry; false for none.
			bool SweepSphere(const Point3D& p1, const Point3D& p2, float radius, CollisionHit *hit) const;

			// Whether a sphere at a world point reaches the box or lies within radius of the plane (either side).
			bool SphereTouches(const Point3D& center, float radius) const;

			// The broad phase of the sweeps against level geometry, world space, the rounding of the sweep already added
			// to reach. WithinReach: false only when nothing inside the sphere around center with radius reach can touch
			// the geometry. SegmentWithinReach: false only when no sphere of radius reach centred on the segment p1 -> p2
			// can. A plane, and positions too large for a float, never rule out. The box's world bounds are kept
			// until it moves.
			bool WithinReach(const Point3D& center, float reach) const
			{
				if ((geometryType != kGeometryBox) || (!std::isfinite(center.x + center.y + center.z))) return (true);
				if (WorldBoundStale()) UpdateWorldBounds();

				float dx = (center.x < worldBoundMin.x) ? worldBoundMin.x - center.x : ((center.x > worldBoundMax.x) ? center.x - worldBoundMax.x : 0.0F);
				float dy = (center.y < worldBoundMin.y) ? worldBoundMin.y - center.y : ((center.y > worldBoundMax.y) ? center.y - worldBoundMax.y : 0.0F);
				float dz = (center.z < worldBoundMin.z) ? worldBoundMin.z - center.z : ((center.z > worldBoundMax.z) ? center.z - worldBoundMax.z : 0.0F);
				return (!(dx * dx + dy * dy + dz * dz > reach * reach));
			}

			bool SegmentWithinReach(const Point3D& p1, const Point3D& p2, float reach) const;

			// A box's world bounds, as WithinReach tests them: false for a plane or a primitive, which has none.
			bool GetWorldBounds(Point3D *minimum, Point3D *maximum) const
			{
				if (geometryType != kGeometryBox) return (false);
				if (WorldBoundStale()) UpdateWorldBounds();

				*minimum = worldBoundMin;
				*maximum = worldBoundMax;
				return (true);
			}

			void Preprocess() override;
			void Neutralize() override;

		protected:

			// A primitive spanning boxMin..boxMax in the node's space; it is never collided with unless its top face
			// is made a solid surface.
			Geometry(Type type, const Vector3D& boxMin, const Vector3D& boxMax);

			// A primitive's top face (z = boxMax.z in its space, within its x-y span) stops spheres sweeping down onto
			// it from above, one-sided like a plane.
			void SetSurfaceSolid(bool solid) { surfaceSolid = solid; }

			// The world's broad phase files the geometry again when it moves.
			void WorldTransformInvalidated() override;

		private:

			friend class GeometryGrid;

			Type geometryType;
			Vector3D boxMin;
			Vector3D boxMax;
			Vector3D planeNormal;
			uint32 geometryExclusionMask = 0;
			uint32 geometryObjectFlags = 0;
			bool surfaceSolid = false;
			World *geometryWorld = nullptr;

			// A box's bounds in world space, grown by what rounding may add near them.
			mutable Point3D worldBoundMin;
			mutable Point3D worldBoundMax;

			// The geometry's place in its world's list, for the broad phase.
			int32 gridIndex = -1;

			void UpdateWorldBounds() const;
	};
}
