/*
 * Keeps one collider's step for the frame and the earliest contact found along it, and sweeps
 * spheres against geometry and other colliders. SetColliderStep stores the step,
 * BeginCollisionPass forgets the old contact, the Detect methods sweep, and the Record methods
 * decide whether a hit replaces the one held. The result stays readable through GetCollisionData
 * until the next pass begins. Changes to step, mask or contact also go to the world through
 * ColliderChanged, which does nothing while the collider is in no world.
 */
#include "physics/C4Collider.h"

#include <cmath>

#include "physics/C4CapsuleCollider.h"
#include "physics/C4Collision.h"
#include "world/C4Geometry.h"
#include "world/C4World.h"

namespace C4
{
	Collider::Collider(ColliderShape shape, uint32 kind) : colliderShape(shape), colliderKind(kind)
	{
	}

	Collider::~Collider()
	{
		ExitCollisionPass();
	}

	void Collider::EnterCollisionPass(World *world)
	{
		if (world == colliderWorld) return;

		// A collider holds a single world pointer, so it leaves the old world before joining
		// another; a null world means leaving only.
		ExitCollisionPass();
		if (world) world->AddCollider(this);
	}

	void Collider::ExitCollisionPass()
	{
		if (colliderWorld) colliderWorld->RemoveCollider(this);
	}

	void Collider::SetExclusionMask(uint32 mask)
	{
		exclusionMask = mask;
		ColliderChanged();
	}

	void Collider::SetColliderStep(const Point3D& start, const Vector3D& motion)
	{
		colliderPosition = start;
		colliderMotion = motion;
		ColliderChanged();
	}

	void Collider::ColliderChanged()
	{
		if (colliderWorld) colliderWorld->ColliderChanged();
	}

	void Collider::BeginCollisionPass()
	{
		ColliderChanged();
		collisionState = kCollisionNone;
		// A fraction of 1 stands for the whole step travelled. Position, point and normal keep
		// their old values, so they mean something only while the state is not kCollisionNone.
		collisionData.param = 1.0F;
		collisionData.geometryNode = nullptr;
		collisionData.collider = nullptr;
		collisionData.colliderMotion.Set(0.0F, 0.0F, 0.0F);
	}

	void Collider::GetSweptBound(const Point3D& position, const Vector3D& motion, Point3D *center, float *radius) const
	{
		// Every point of the shape at any time of the step is within half of its length and half of the motion
		// of the middle of both.
		float halfMotion = Magnitude(motion) * 0.5F;
		if (colliderShape == kColliderShapeCapsule)
		{
			// The cast relies on the shape tag matching the class. A capsule's position is its
			// lowest point, so the middle is half the height above it: height 2 at the origin
			// moving 4 along x gives centre (2, 0, 1) and radius 1 + 2 = 3.
			float halfHeight = static_cast<const CapsuleCollider *>(this)->GetCapsuleHeight() * 0.5F;
			*center = Point3D(position.x, position.y, position.z + halfHeight) + motion * 0.5F;
			*radius = halfHeight + halfMotion;
		}
		else
		{
			*center = position + motion * 0.5F;
			*radius = std::fabs(static_cast<const SphereCollider *>(this)->GetColliderRadius()) + halfMotion;
		}
	}

	bool Collider::SweptBoundsMeet(const Collider *other) const
	{
		Point3D center, otherCenter;
		float radius, otherRadius;
		GetSweptBound(colliderPosition, colliderMotion, &center, &radius);
		other->GetSweptBound(other->colliderPosition, other->colliderMotion, &otherCenter, &otherRadius);

		// Distances too large for a float never rule out.
		float reach = radius + otherRadius + GetBoundSlack(center, radius) + GetBoundSlack(otherCenter, otherRadius);
		float d2 = SquaredMag(center - otherCenter);
		// Written as a negated comparison so that a reach that is not a number also goes on to the
		// exact sweep.
		return ((!std::isfinite(d2)) || (!(d2 > reach * reach)));
	}

	bool Collider::DetectGeometryCollision(const Geometry *)
	{
		return (false);
	}

	bool Collider::DetectColliderCollision(Collider *)
	{
		return (false);
	}

	void Collider::Travel()
	{
	}

	void CollisionData::SetGeometryHit(const Geometry *geometry, float fraction, const Point3D& contact, const Vector3D& surfaceNormal)
	{
		param = fraction;
		position = contact;
		point = contact;
		normal = surfaceNormal;
		geometryNode = const_cast<Geometry *>(geometry);
		collider = nullptr;
		colliderMotion.Set(0.0F, 0.0F, 0.0F);
	}

	void CollisionData::SetColliderHit(Collider *other, float fraction, const Point3D& contact, const Vector3D& surfaceNormal, const Vector3D& otherMotion)
	{
		param = fraction;
		position = contact;
		point = contact;
		normal = surfaceNormal;
		geometryNode = nullptr;
		collider = other;
		colliderMotion = otherMotion;
	}

	bool Collider::RecordGeometryHit(const Geometry *geometry, float param, const Point3D& position, const Vector3D& normal)
	{
		// The first contact is taken even at fraction 1; after that only a strictly earlier one
		// is. Of hits at 0.5, 0.25 and 0.25 the second wins and the third is refused.
		if ((collisionState != kCollisionNone) && (param >= collisionData.param)) return (false);

		ColliderChanged();
		collisionState = kCollisionGeometry;
		collisionData.SetGeometryHit(geometry, param, position, normal);
		return (true);
	}

	bool Collider::RecordColliderHit(Collider *other, float param, const Point3D& position, const Vector3D& normal)
	{
		if ((collisionState != kCollisionNone) && (param >= collisionData.param)) return (false);

		ColliderChanged();
		collisionState = kCollisionCollider;
		collisionData.SetColliderHit(other, param, position, normal, other->colliderMotion);
		return (true);
	}

	SphereCollider::SphereCollider(float radius, uint32 kind) : Collider(kColliderShapeSphere, kind), colliderRadius(radius)
	{
	}

	SphereCollider::~SphereCollider() = default;

	bool SphereCollider::DetectGeometryCollision(const Geometry *geometry)
	{
		const Point3D& p1 = GetColliderPosition();
		CollisionHit hit;
		if (!geometry->SweepSphere(p1, p1 + GetColliderMotion(), colliderRadius, &hit)) return (false);

		// Recording comes first because it resets the touched point to the centre, and a refused
		// hit must leave the earlier contact's point alone.
		if (!RecordGeometryHit(geometry, hit.fraction, hit.position, hit.normal)) return (false);

		SetContactPoint(hit.position - hit.normal * colliderRadius);
		return (true);
	}

	bool SphereCollider::DetectColliderCollision(Collider *other)
	{
		if (!SweptBoundsMeet(other)) return (false);

		// Sweep in the other collider's frame, where it stands still; then carry the contact back into the world.
		const Point3D& p1 = GetColliderPosition();
		const Vector3D& motion = GetColliderMotion();
		const Vector3D& otherMotion = other->GetColliderMotion();
		// Two colliders with equal motions get a zero relative step, which the sweeps report as no
		// contact.
		Point3D p2 = p1 + (motion - otherMotion);

		CollisionHit hit;
		bool contact = false;
		if (other->GetColliderShape() == kColliderShapeSphere)
		{
			const SphereCollider *sphere = static_cast<const SphereCollider *>(other);
			contact = SweepSphereSphere(p1, p2, colliderRadius, sphere->GetColliderPosition(), sphere->GetColliderRadius(), &hit);
		}
		else if (other->GetColliderShape() == kColliderShapeCapsule)
		{
			const CapsuleCollider *capsule = static_cast<const CapsuleCollider *>(other);
			Point3D bottom = capsule->GetBottomCentre(capsule->GetColliderPosition());
			contact = SweepSphereCapsule(p1, p2, colliderRadius, bottom, bottom + capsule->GetCapsuleAxis(), capsule->GetCapsuleRadius(), &hit);
		}

		if (!contact) return (false);

		// The fraction holds in both frames, but hit.position is in the other's. Unit spheres at x
		// = 0 and 6 moving +4 and −4 meet at fraction 0.5: the relative sweep ends at 4, the true
		// centre is at 2 and the touched point at 3.
		Point3D position = p1 + motion * hit.fraction;
		if (!RecordColliderHit(other, hit.fraction, position, hit.normal)) return (false);

		SetContactPoint(position - hit.normal * colliderRadius);
		return (true);
	}
}
