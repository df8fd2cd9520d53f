/*
 * Moves a sphere along a closed-form path: position and velocity are computed from the start state
 * and the path time, not by adding up steps. Preprocess settles the start and chooses whether the
 * collider joins the world's collision pass. Each frame Move advances the path time and gives the
 * collider its step, then Travel turns the collision result into a contact position and velocity.
 * Travel reads the times and step that Move stored, so Move must run first.
 */
#include "physics/C4Projectile.h"

#include <cmath>
#include <new>

#include "network/C4Messages.h"
#include "world/C4Node.h"
#include "world/C4Packing.h"
#include "world/C4Registration.h"
#include "core/C4Time.h"
#include "world/C4World.h"

namespace C4
{
	namespace
	{
		constexpr float kMaxRadius = 1.0e4F;
		constexpr float kMaxCoordinate = 1.0e6F;

		constexpr ChunkLayout kRadiusChunk = {'PRAD', 4};
		constexpr ChunkLayout kFlagsChunk = {'PFLG', 4};
		constexpr ChunkLayout kPathChunk = {'PATH', 28};      // start, velocity (units per ms), path time (ms)
		constexpr ChunkLayout kMaskChunk = {'PMSK', 4};       // collider exclusion mask
		constexpr ChunkLayout kDragChunk = {'PDRG', 4};       // drag coefficient (1/ms)
		// Unpack's handler reads a type that has no case of its own as a path, so a layout added
		// here needs a case there too.
		constexpr ChunkLayout kProjectileChunks[] = {kRadiusChunk, kFlagsChunk, kPathChunk, kMaskChunk, kDragChunk};

		// Above this a drag coefficient would stop the path within a float's step of time.
		constexpr float kMaxDragCoefficient = 1.0e3F;

		bool InRange(const Vector3D& v)
		{
			for (int k = 0; k < 3; k++)
			{
				// The finite test is needed beside the limit because a NaN compares false and
				// would pass it. The limit itself is allowed.
				if ((!std::isfinite(v[k])) || (std::fabs(v[k]) > kMaxCoordinate)) return (false);
			}

			return (true);
		}

		// Radius and flags are starting values that Unpack can replace; without a path chunk the
		// sphere takes its node's position in Preprocess. Returns null when memory runs out.
		Controller *ConstructRestingSphere()
		{
			return (new (std::nothrow) ProjectileController(kControllerRestingSphere, 0.5F, kProjectileNoMotion));
		}

		const ControllerRegistration restingSphereRegistration(kControllerRestingSphere, nullptr, &ConstructRestingSphere);
	}

	ProjectileController::ProjectileController(Type type, float radius, uint32 flags) : Controller(type), SphereCollider(radius, kColliderProjectile), projectileFlags(flags), pathGiven(false)
	{
	}

	ProjectileController::ProjectileController(Type type, float radius, uint32 flags, const Point3D& position, const Vector3D& velocity) : Controller(type), SphereCollider(radius, kColliderProjectile), projectileFlags(flags), pathGiven(true), initialPosition(position), initialVelocity(velocity)
	{
		SetColliderStep(position, Vector3D(0.0F, 0.0F, 0.0F));
		contactPosition = position;
		contactVelocity = velocity;
	}

	ProjectileController::~ProjectileController() = default;

	void ProjectileController::Pack(Packer& data, uint32 packFlags) const
	{
		Controller::Pack(data, packFlags);

		data << kRadiusChunk << GetColliderRadius();
		data << kFlagsChunk << projectileFlags;
		data << kMaskChunk << GetExclusionMask();
		data << kDragChunk << dragCoefficient;
		// A path that has not started is left out, so after loading Preprocess still takes the
		// start from the node.
		if (pathGiven) data << kPathChunk << initialPosition << initialVelocity << pathTime;
		data.WriteTerminator();
	}

	bool ProjectileController::Unpack(Unpacker& data, uint32 unpackFlags)
	{
		if (!Controller::Unpack(data, unpackFlags)) return (false);

		return (UnpackChunkList(data, kProjectileChunks, [this](const ChunkHeader& header, Unpacker& chunk)
		{
			switch (header.type)
			{
				case kRadiusChunk.type:
				{
					float radius;
					chunk >> radius;
					if ((!std::isfinite(radius)) || (!(radius > 0.0F)) || (radius > kMaxRadius)) return (false);
					SetColliderRadius(radius);
					return (true);
				}

				case kFlagsChunk.type:
					chunk >> projectileFlags;
					return (true);

				case kMaskChunk.type:
				{
					uint32 mask;
					chunk >> mask;
					SetExclusionMask(mask);
					return (true);
				}

				case kDragChunk.type:
				{
					float k;
					chunk >> k;
					return (SetDragCoefficient(k));
				}
			}

			// Only the path chunk gets here. It is read into locals first, so a refused path
			// leaves the current one as it was.
			Point3D position;
			Vector3D velocity;
			float time;
			chunk >> position >> velocity >> time;
			if ((!InRange(position)) || (!InRange(velocity)) || (!std::isfinite(time)) || (time < 0.0F)) return (false);

			initialPosition = position;
			initialVelocity = velocity;
			pathTime = time;
			previousPathTime = time;
			pathGiven = true;
			return (true);
		}));
	}

	void ProjectileController::RestartPath(const Point3D& position, const Vector3D& velocity)
	{
		initialPosition = position;
		initialVelocity = velocity;
		pathTime = 0.0F;
		previousPathTime = 0.0F;
		pathGiven = true;
	}

	bool ProjectileController::SetDragCoefficient(float k)
	{
		// Zero is refused because the drag formulas divide by k.
		if ((!std::isfinite(k)) || (!(k > 0.0F)) || (k > kMaxDragCoefficient)) return (false);

		dragCoefficient = k;
		return (true);
	}

	Point3D ProjectileController::GetPathPosition(float time) const
	{
		if (projectileFlags & kProjectileNoMotion) return (initialPosition);

		float g = (projectileFlags & kProjectileGravity) ? K::gravity : 0.0F;
		if (projectileFlags & kProjectileDrag)
		{
			// The closed form of dv/dt = g − k·v: a terminal velocity g/k, approached as e^(−k·t).
			float k = dragCoefficient;
			Vector3D terminal(0.0F, 0.0F, g / k);
			// expm1 keeps the digits that 1 − e^(−k·t) would lose when k·t is small. With k =
			// 0.015625 and t = 64, k·t is 1 and decay is about 40.5, so without gravity the sphere
			// gets as far as 40.5 ms of undamped flight would take it.
			float decay = -std::expm1(-k * time) / k;
			return (initialPosition + terminal * time + (initialVelocity - terminal) * decay);
		}

		Point3D position = initialPosition + initialVelocity * time;
		position.z += 0.5F * g * time * time;
		return (position);
	}

	Vector3D ProjectileController::GetVelocity(float time) const
	{
		if (projectileFlags & kProjectileNoMotion) return (initialVelocity);

		float g = (projectileFlags & kProjectileGravity) ? K::gravity : 0.0F;
		if (projectileFlags & kProjectileDrag)
		{
			float k = dragCoefficient;
			Vector3D terminal(0.0F, 0.0F, g / k);
			return (terminal + (initialVelocity - terminal) * std::exp(-k * time));
		}

		Vector3D velocity = initialVelocity;
		velocity.z += g * time;
		return (velocity);
	}

	Node *ProjectileController::GetColliderNode() const
	{
		return (GetTargetNode());
	}

	void ProjectileController::Preprocess()
	{
		Controller::Preprocess();

		Node *node = GetTargetNode();
		// A start from the constructor, RestartPath or Unpack wins over the node's position.
		// Setting pathGiven keeps a later Preprocess from taking the start again.
		if ((!pathGiven) && (node))
		{
			initialPosition = node->GetWorldPosition();
			initialVelocity.Set(0.0F, 0.0F, 0.0F);
			pathGiven = true;
		}

		// pathTime can be above 0 after Unpack, so the collider is placed at the current point of
		// the path, not at its start.
		SetColliderStep(GetPathPosition(pathTime), Vector3D(0.0F, 0.0F, 0.0F));
		contactPosition = GetColliderPosition();
		contactVelocity = GetVelocity(pathTime);

		const MessageMgr *messageMgr = TheMessageMgr;
		inCollisionPass = ((!messageMgr) || (!messageMgr->Multiplayer()) || (messageMgr->Server()));
		if (inCollisionPass) EnterCollisionPass(GetControllerWorld());
		else ExitCollisionPass();
	}

	void ProjectileController::Neutralize()
	{
		ExitCollisionPass();
		Controller::Neutralize();
	}

	void ProjectileController::Move()
	{
		// The zone is the one the node stood in at the end of the last frame.
		const Node *node = GetTargetNode();
		const World *world = GetControllerWorld();
		if ((node) && (world))
		{
			Zone *zone = world->FindZone(node->GetWorldPosition(), false);
			// EnterZone is called only on a change of zone. When no zone is found currentZone
			// stays, so a return to the same zone makes no second call.
			if ((zone) && (zone != currentZone.GetTarget()))
			{
				currentZone = zone;
				EnterZone(zone);
			}
		}

		previousPathTime = pathTime;
		Point3D start = GetPathPosition(pathTime);

		Point3D end = start;
		if (!(projectileFlags & kProjectileNoMotion))
		{
			pathTime += (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
			end = GetPathPosition(pathTime);

			// A projectile that reaches the edge of the world's range stops on it, where its life runs out as
			// anywhere else, rather than flying on to a position no save or message reader takes.
			if (AtWorldEdge(end))
			{
				Vector3D velocity = GetVelocity(pathTime);
				// RestartPath sets both path times to 0, so Travel reports the restart velocity
				// for this step, while the collider's step still runs from the old start to the
				// edge.
				if (HoldInWorldRange(&end, &velocity)) RestartPath(end, velocity);
			}
		}

		SetColliderStep(start, end - start);

		// Outside the collision pass nothing else will call Travel.
		if (!inCollisionPass) Travel();
	}

	void ProjectileController::Travel()
	{
		float contactTime = pathTime;
		if ((inCollisionPass) && (GetCollisionState() != kCollisionNone))
		{
			const CollisionData& data = GetCollisionData();
			contactPosition = data.position;
			// param is the fraction of the step at contact: with path times 100 and 116 and a
			// param of 0.25 the contact time is 104 ms.
			contactTime = previousPathTime + (pathTime - previousPathTime) * data.param;
		}
		else
		{
			contactPosition = GetColliderPosition() + GetColliderMotion();
		}

		contactVelocity = GetVelocity(contactTime);
	}
}
