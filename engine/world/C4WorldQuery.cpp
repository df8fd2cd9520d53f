#include "world/C4World.h"

#include <cmath>

#include "physics/C4CapsuleCollider.h"
#include "physics/C4Collision.h"
#include "world/C4Interactor.h"

// The world's queries for modules: segment and sphere casts, zone lookup and the interaction pass.

namespace C4
{
	namespace
	{
		// Where a collider stands after the last collision pass: the end of its step, or its contact.
		Point3D GetColliderRestPosition(const Collider *collider)
		{
			float t = (collider->GetCollisionState() != kCollisionNone) ? collider->GetCollisionData().param : 1.0F;
			return (collider->GetColliderPosition() + collider->GetColliderMotion() * t);
		}

		// False only when the collider at rest is surely out of reach of the sphere moving from p1 along the first
		// fraction of motion; distances too large for a float never rule out.
		bool WithinSweep(const Collider *collider, const Point3D& rest, const Point3D& p1, const Vector3D& motion, float fraction, float radius)
		{
			Point3D center = rest;
			float colliderRadius;
			if (collider->GetColliderShape() == kColliderShapeCapsule)
			{
				colliderRadius = static_cast<const CapsuleCollider *>(collider)->GetCapsuleHeight() * 0.5F;
				center.z += colliderRadius;
			}
			else
			{
				colliderRadius = std::fabs(static_cast<const SphereCollider *>(collider)->GetColliderRadius());
			}

			float mm = motion * motion;
			float t = (mm > K::min_float) ? Math::Clamp(((center - p1) * motion) / mm, 0.0F, fraction) : 0.0F;
			Point3D closest = p1 + motion * t;
			float reach = std::fabs(radius) + colliderRadius + Collider::GetBoundSlack(center, colliderRadius) + Collider::GetBoundSlack(closest, std::fabs(radius));
			float d2 = SquaredMag(center - closest);
			return ((!std::isfinite(d2)) || (!(d2 > reach * reach)));
		}
	}

	int32 World::QueryWorld(const Point3D& p1, const Point3D& p2, float radius, uint32 kind, CollisionData *data, const Collider *excludedCollider) const
	{
		int32 state = kCollisionNone;
		float best = 2.0F;

		CollisionHit hit;
		Geometry *geometry = nullptr;
		if (DetectCollision(p1, p2, radius, &hit, &geometry))
		{
			state = kCollisionGeometry;
			best = hit.fraction;
			data->SetGeometryHit(geometry, hit.fraction, hit.position, hit.normal);
		}

		// Only a contact before the best so far counts, so a collider out of reach of the sweep up to there is
		// passed over.
		Vector3D motion = p2 - p1;

		for (Collider *collider = colliderList.First(); collider; collider = WorldList<Collider>::Next(collider))
		{
			if ((collider == excludedCollider) || (kind & collider->GetExclusionMask())) continue;

			const Node *node = collider->GetColliderNode();
			if ((node) && (!node->Enabled())) continue;

			Point3D rest = GetColliderRestPosition(collider);
			if (!WithinSweep(collider, rest, p1, motion, std::fmin(best, 1.0F), radius)) continue;

			bool contact = false;
			if (collider->GetColliderShape() == kColliderShapeSphere)
			{
				const SphereCollider *sphere = static_cast<const SphereCollider *>(collider);
				contact = SweepSphereSphere(p1, p2, radius, rest, sphere->GetColliderRadius(), &hit);
			}
			else if (collider->GetColliderShape() == kColliderShapeCapsule)
			{
				const CapsuleCollider *capsule = static_cast<const CapsuleCollider *>(collider);
				Point3D bottom = capsule->GetBottomCentre(rest);
				contact = SweepSphereCapsule(p1, p2, radius, bottom, bottom + capsule->GetCapsuleAxis(), capsule->GetCapsuleRadius(), &hit);
			}

			if ((contact) && (hit.fraction < best))
			{
				state = kCollisionCollider;
				best = hit.fraction;
				data->SetColliderHit(collider, hit.fraction, hit.position, hit.normal, collider->GetColliderMotion());
			}
		}

		return (state);
	}

	Zone *World::FindZone(const Point3D& position, bool includeDisabled) const
	{
		Zone *zone = rootZone;
		while (zone)
		{
			Zone *inner = nullptr;
			for (Zone *subzone = zone->GetFirstSubzone(); subzone; subzone = zone->GetNextSubzone(subzone))
			{
				if (((includeDisabled) || (subzone->Enabled())) && (subzone->ContainsPoint(position)))
				{
					inner = subzone;
					break;
				}
			}

			if (!inner) break;
			zone = inner;
		}

		return (zone);
	}

	void World::AddInteractor(Interactor *interactor)
	{
		if (!interactor) return;

		if ((interactor->interactorWorld) && (interactor->interactorWorld != this)) interactor->interactorWorld->RemoveInteractor(interactor);
		interactorList.Add(interactor);
		interactor->interactorWorld = this;
	}

	void World::RemoveInteractor(Interactor *interactor)
	{
		if ((!interactor) || (interactor->interactorWorld != this)) return;

		interactorList.Remove(interactor);
		interactor->interactorWorld = nullptr;
	}

	void World::Interact()
	{
		interactorList.Walk([this](Interactor *interactor)
		{
			Node *touched = nullptr;
			CollisionHit hit;
			Geometry *geometry = nullptr;
			if ((DetectCollision(interactor->probeStart, interactor->probeEnd, 0.0F, &hit, &geometry)) && (geometry->GetController()))
			{
				touched = geometry;
			}

			Node *previous = interactor->interactionNode;
			if (touched == previous)
			{
				if (touched) interactor->interactionPosition = hit.position;
				return;
			}

			if (previous)
			{
				interactor->interactionNode = nullptr;
				interactor->HandleInteractionEvent(kInteractionEventDisengage, previous, nullptr);

				// The event may have taken the interactor out of the pass.
				if (interactor->interactorWorld != this) return;
			}

			if (touched)
			{
				interactor->interactionNode = touched;
				interactor->interactionPosition = hit.position;
				interactor->HandleInteractionEvent(kInteractionEventEngage, touched, &interactor->interactionPosition);
			}
		});
	}

	void World::BeginRendering()
	{
	}

	void World::EndRendering()
	{
	}
}
