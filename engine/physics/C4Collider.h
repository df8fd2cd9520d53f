#pragma once

#include "core/C4List.h"
#include "core/C4Math.h"

namespace C4
{
	class Node;
	class Geometry;
	class World;

	// What the last collision pass found for a collider.
	enum : int32
	{
		kCollisionNone = 0,
		kCollisionGeometry = 1,      // level geometry
		kCollisionCollider = 2       // another collider
	};

	// Collider kinds; a collider of one kind passes through those whose exclusion mask has a bit of it.
	enum : uint32
	{
		kColliderCharacter = 1 << 1,
		kColliderProjectile = 1 << 2
	};

	// Exclusion mask bit 0: the collider passes through level geometry.
	constexpr uint32 kColliderExcludeGeometry = 1 << 0;

	// Kinds that no collider of the engine's own has, for a module's colliders and for the kind of a QueryWorld: a
	// collider with one of them in its exclusion mask is passed through by colliders and queries of that kind.
	enum : uint32
	{
		kColliderSight = 1 << 13,        // a line of sight or view probe cast with QueryWorld
		kColliderReserved = 1 << 15,     // given to no collider yet; a mask may hold it all the same
		kColliderCorpse = 1 << 16        // a dead character: it still rests on level geometry, the living pass through it
	};

	enum ColliderShape : int32
	{
		kColliderShapeSphere,
		kColliderShapeCapsule
	};

	class Collider;

	struct CollisionData
	{
		float param = 1.0F;              // fraction of the step at the contact
		Point3D position;                // the collider's position at the contact
		Point3D point;                   // the point touched on the surface or collider that was hit
		Vector3D normal;                 // unit, pointing away from the surface that was hit
		Link<Node> geometryNode;         // the level geometry hit, for kCollisionGeometry
		Collider *collider = nullptr;    // the other collider, for kCollisionCollider; cleared if it leaves the world
		Vector3D colliderMotion;         // the other collider's motion of the same step

		void SetGeometryHit(const Geometry *geometry, float fraction, const Point3D& contact, const Vector3D& surfaceNormal);
		void SetColliderHit(Collider *other, float fraction, const Point3D& contact, const Vector3D& surfaceNormal, const Vector3D& otherMotion);
	};

	// A shape that the world sweeps every frame from its step start along its motion, against level geometry and the
	// other colliders, keeping the earliest contact. The owner sets the step in Move and reads the result in Travel.
	class Collider : public ListElement<Collider>
	{
		friend class World;

		public:

			Collider(ColliderShape shape, uint32 kind);
			~Collider() override;

			Collider(const Collider&) = delete;
			Collider& operator =(const Collider&) = delete;

			ColliderShape GetColliderShape() const { return (colliderShape); }

			uint32 GetColliderKind() const { return (colliderKind); }
			void SetColliderKind(uint32 kind) { colliderKind = kind; }
			uint32 GetExclusionMask() const { return (exclusionMask); }
			void SetExclusionMask(uint32 mask);

			// True when the pair is skipped: one side's kind shares a bit with the other's exclusion mask.
			bool Excludes(const Collider *other) const
			{
				return (((colliderKind & other->exclusionMask) | (other->colliderKind & exclusionMask)) != 0);
			}

			// The step of this frame in world space.
			const Point3D& GetColliderPosition() const { return (colliderPosition); }
			const Vector3D& GetColliderMotion() const { return (colliderMotion); }
			void SetColliderStep(const Point3D& start, const Vector3D& motion);

			// A sphere around the whole shape placed at position and swept along motion: the broad phase of the
			// collision pass and the world's queries. Its centre and radius go to *center and *radius.
			void GetSweptBound(const Point3D& position, const Vector3D& motion, Point3D *center, float *radius) const;

			// What the bound tests add to a reach so that the rounding of any sweep near center never drops a contact.
			static float GetBoundSlack(const Point3D& center, float radius)
			{
				return (1.0F / 64.0F + (std::fabs(center.x) + std::fabs(center.y) + std::fabs(center.z) + radius) * 1.0e-5F);
			}

			int32 GetCollisionState() const { return (collisionState); }
			const CollisionData& GetCollisionData() const { return (collisionData); }

			// The node that the collider moves; null when it has none.
			virtual Node *GetColliderNode() const = 0;

			// Tests this frame's step against one piece of geometry or one other collider and keeps the contact when it
			// is earlier than the one found so far. True when it was kept.
			virtual bool DetectGeometryCollision(const Geometry *geometry);
			virtual bool DetectColliderCollision(Collider *other);

			// Called once a frame after the collision pass, to act on its result.
			virtual void Travel();

		protected:

			// Joins or leaves a world's collision pass.
			void EnterCollisionPass(World *world);
			void ExitCollisionPass();
			World *GetColliderWorld() const { return (colliderWorld); }

			// False when the bounds of this frame's steps are too far apart for the two shapes to touch: the cheap test
			// before a sweep.
			bool SweptBoundsMeet(const Collider *other) const;

			// Records a contact when it comes before the one found so far.
			bool RecordGeometryHit(const Geometry *geometry, float param, const Point3D& position, const Vector3D& normal);
			bool RecordColliderHit(Collider *other, float param, const Point3D& position, const Vector3D& normal);

			// After a Record that was kept: the point touched on the other surface (the contact position by default).
			void SetContactPoint(const Point3D& point) { collisionData.point = point; }

			// Tells the world that where the collider rests for its queries may have changed.
			void ColliderChanged();

		private:

			ColliderShape colliderShape;
			uint32 colliderKind;
			uint32 exclusionMask = 0;

			Point3D colliderPosition;
			Vector3D colliderMotion;

			int32 collisionState = kCollisionNone;
			CollisionData collisionData;

			World *colliderWorld = nullptr;

			// What the previous pass hit, compared only, so statistics count a resting contact once.
			const void *previousContact = nullptr;

			void BeginCollisionPass();
	};

	// A collider that is a sphere of fixed radius around its position.
	class SphereCollider : public Collider
	{
		public:

			SphereCollider(float radius, uint32 kind);
			~SphereCollider() override;

			float GetColliderRadius() const { return (colliderRadius); }
			void SetColliderRadius(float radius)
			{
				colliderRadius = radius;
				ColliderChanged();
			}

			bool DetectGeometryCollision(const Geometry *geometry) override;
			bool DetectColliderCollision(Collider *other) override;

		private:

			float colliderRadius;
	};
}
