#include "world/C4World.h"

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

		for (Collider *collider = colliderList.First(); collider; collider = WorldList<Collider>::Next(collider))
		{
			if ((collider == excludedCollider) || (kind & collider->GetExclusionMask())) continue;

			const Node *node = collider->GetColliderNode();
			if ((node) && (!node->Enabled())) continue;

			Point3D rest = GetColliderRestPosition(collider);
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
