#include "world/C4World.h"

#include <algorithm>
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

		// The ball that holds the collider at rest: its centre and, returned, its radius.
		float GetRestBall(const Collider *collider, const Point3D& rest, Point3D *center)
		{
			*center = rest;
			if (collider->GetColliderShape() == kColliderShapeCapsule)
			{
				float half = static_cast<const CapsuleCollider *>(collider)->GetCapsuleHeight() * 0.5F;
				center->z += half;
				return (half);
			}

			return (std::fabs(static_cast<const SphereCollider *>(collider)->GetColliderRadius()));
		}

		// False only when the collider resting in the ball at center is surely out of reach of the sphere moving from
		// p1 along the first fraction of motion; distances too large for a float never rule out.
		bool WithinSweep(const Point3D& center, float colliderRadius, const Point3D& p1, const Vector3D& motion, float fraction, float radius)
		{
			float mm = motion * motion;
			float t = (mm > K::min_float) ? Math::Clamp(((center - p1) * motion) / mm, 0.0F, fraction) : 0.0F;
			Point3D closest = p1 + motion * t;
			float reach = std::fabs(radius) + colliderRadius + Collider::GetBoundSlack(center, colliderRadius) + Collider::GetBoundSlack(closest, std::fabs(radius));
			float d2 = SquaredMag(center - closest);
			return ((!std::isfinite(d2)) || (!(d2 > reach * reach)));
		}

		// The part of WithinSweep's reach that comes from a collider's side, with both slacks at their largest and a
		// margin for rounding; SweepBox adds its own side.
		float GetBallReach(const Point3D& center, float colliderRadius)
		{
			return ((colliderRadius + 1.0F / 64.0F + (std::fabs(center.x) + std::fabs(center.y) + std::fabs(center.z) + colliderRadius) * 1.0e-5F) * 1.01F);
		}

		// The box around the first fraction of a sphere's sweep, for a coarser test than WithinSweep that is cheaper:
		// Apart is true only where WithinSweep is false by a wide margin, and false for what a float cannot place.
		class SweepBox
		{
			public:

				SweepBox(const Point3D& p1, const Vector3D& motion, float fraction, float radius)
				{
					float sweepRadius = std::fabs(radius);
					float magnitude = 0.0F;
					Point3D end = p1 + motion * fraction;
					for (int32 i = 0; i < 3; i++)
					{
						low[i] = std::min(p1[i], end[i]);
						high[i] = std::max(p1[i], end[i]);
						magnitude += std::max(std::fabs(low[i]), std::fabs(high[i]));
					}

					float reach = (sweepRadius + 1.0F / 64.0F + (magnitude + sweepRadius) * 1.0e-5F) * 1.01F + 1.0e-3F;
					for (int32 i = 0; i < 3; i++)
					{
						low[i] -= reach;
						high[i] += reach;
					}
				}

				// The ball's bounds are its centre less and plus its reach.
				bool Apart(const float *ballLow, const float *ballHigh) const
				{
					for (int32 i = 0; i < 3; i++)
					{
						if ((ballHigh[i] < low[i]) || (ballLow[i] > high[i])) return (true);
					}

					return (false);
				}

			private:

				float low[3];
				float high[3];
		};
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
		SweepBox box(p1, motion, std::min(best, 1.0F), radius);

		if (queryBallsStale) BuildQueryBalls();
		for (const QueryBall& ball : queryBalls)
		{
			Collider *collider = ball.collider;
			if ((collider == excludedCollider) || (kind & ball.exclusionMask)) continue;
			if (box.Apart(ball.low, ball.high)) continue;

			const Node *node = collider->GetColliderNode();
			if ((node) && (!node->Enabled())) continue;

			if (!WithinSweep(ball.center, ball.radius, p1, motion, std::fmin(best, 1.0F), radius)) continue;

			const Point3D& rest = ball.rest;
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
				box = SweepBox(p1, motion, std::min(best, 1.0F), radius);
			}
		}

		return (state);
	}

	void World::BuildQueryBalls() const
	{
		queryBalls.clear();
		for (Collider *collider = colliderList.First(); collider; collider = WorldList<Collider>::Next(collider))
		{
			QueryBall ball;
			ball.collider = collider;
			ball.rest = GetColliderRestPosition(collider);
			ball.radius = GetRestBall(collider, ball.rest, &ball.center);
			ball.exclusionMask = collider->GetExclusionMask();

			float reach = GetBallReach(ball.center, ball.radius);
			for (int32 i = 0; i < 3; i++)
			{
				ball.low[i] = ball.center[i] - reach;
				ball.high[i] = ball.center[i] + reach;
			}

			queryBalls.push_back(ball);
		}

		queryBallsStale = false;
	}

	Zone *World::FindZone(const Point3D& position, bool includeDisabled) const
	{
		// Zones hold the projectiles, effects and sounds placed in them as subnodes too: the walk stops once it has
		// seen every sub-zone, which come first in a world as loaded.
		Zone *zone = rootZone;
		while (zone)
		{
			Zone *inner = nullptr;
			int32 unseen = zone->GetSubzoneCount();
			for (Node *node = zone->GetFirstSubnode(); (node) && (unseen > 0); node = node->GetNextSubnode())
			{
				if (node->GetNodeType() != kNodeZone) continue;

				unseen--;
				Zone *subzone = static_cast<Zone *>(node);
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

	bool World::HasTouchableGeometry() const
	{
		for (const Geometry *geometry = geometryList.First(); geometry; geometry = geometry->ListElement<Geometry>::Next())
		{
			if (geometry->GetController()) return (true);
		}

		return (false);
	}

	void World::Interact()
	{
		// Only geometry with a controller is touched, so where there is none the probes need not be swept; an event
		// handler may give one a controller, so the answer is taken again after each.
		bool touchable = HasTouchableGeometry();
		interactorList.Walk([this, &touchable](Interactor *interactor)
		{
			Node *touched = nullptr;
			CollisionHit hit;
			Geometry *geometry = nullptr;
			if ((touchable) && (DetectCollision(interactor->probeStart, interactor->probeEnd, 0.0F, &hit, &geometry)) && (geometry->GetController()))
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
				touchable = HasTouchableGeometry();

				// The event may have taken the interactor out of the pass.
				if (interactor->interactorWorld != this) return;
			}

			if (touched)
			{
				interactor->interactionNode = touched;
				interactor->interactionPosition = hit.position;
				interactor->HandleInteractionEvent(kInteractionEventEngage, touched, &interactor->interactionPosition);
				touchable = HasTouchableGeometry();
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
