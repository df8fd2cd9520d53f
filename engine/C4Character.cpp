/*
 * Moves a capsule character along a path computed from a start position, a start velocity and the
 * time since then. Flags, damping, motion vector and contacts are read whenever the path is
 * evaluated, so changing one of them must first fold the elapsed time into a new start, which
 * RestartState does. In a frame, Premove renews the contacts, Move advances the time and gives the
 * step to the collider, and HandleCollision restarts the path at a contact. Constrain keeps
 * propulsion and velocity from pushing into the surfaces touched.
 */
#include "C4Character.h"

#include <cmath>

#include "C4Collision.h"
#include "C4Geometry.h"
#include "C4Node.h"
#include "C4Time.h"
#include "C4World.h"

namespace C4
{
	namespace
	{
		// Moving off a surface faster than this (units per ms) is leaving it, not standing on it.
		constexpr float kLeaveSpeed = 1.0e-4F;

		// Two wall probes finding normals this close to each other found the same wall.
		constexpr float kSameSurface = 0.9F;

		// GetContactNormal returns this by reference, so it has to outlive the call.
		const Vector3D zeroVector(0.0F, 0.0F, 0.0F);
	}

	CharacterController::CharacterController(Type type, float radius, float height) : Controller(type), CapsuleCollider(radius, height, kColliderCharacter), characterFlags(kCharacterDefaultFlags), startGiven(false)
	{
	}

	CharacterController::CharacterController(Type type, float radius, float height, uint32 flags, const Point3D& position) : Controller(type), CapsuleCollider(radius, height, kColliderCharacter), characterFlags(flags), startGiven(true), initialPosition(position)
	{
		SetColliderStep(position, zeroVector);
	}

	CharacterController::~CharacterController() = default;

	void CharacterController::SetCharacterFlags(uint32 flags)
	{
		// Gravity and damping follow the flags, so the path so far is kept as it was.
		RestartState();
		characterFlags = flags;
		if (!(flags & kCharacterGround)) groundNormal = zeroVector;
	}

	void CharacterController::SetGroundDamping(float damping)
	{
		RestartState();
		// Zero, a negative value and a NaN all end up as 0, which selects the undamped formulas
		// and keeps the division by the damping away from zero.
		groundDamping = (damping > 0.0F) ? damping : 0.0F;
	}

	void CharacterController::SetSecondaryDamping(float damping)
	{
		RestartState();
		secondaryDamping = (damping > 0.0F) ? damping : 0.0F;
	}

	const Vector3D& CharacterController::GetContactNormal(int32 index) const
	{
		return (((index >= 0) && (index < contactCount)) ? contactNormal[index] : zeroVector);
	}

	float CharacterController::GetDamping() const
	{
		// The secondary coefficient wins even on the ground.
		if (characterFlags & kCharacterSecondaryDamping) return (secondaryDamping);
		return ((characterFlags & kCharacterGround) ? groundDamping : 0.0F);
	}

	Vector3D CharacterController::Constrain(const Vector3D& v) const
	{
		// One slot for the ground and one for each wall. With the ground normal (0, 0, 1), a
		// vector (1, 0, -0.5) gives d = -0.5 and comes out as (1, 0, 0).
		const Vector3D *normal[kMaxContactCount + 1];
		int32 count = 0;
		if (characterFlags & kCharacterGround) normal[count++] = &groundNormal;
		for (int32 k = 0; k < contactCount; k++) normal[count++] = &contactNormal[k];

		// Taking out the part into one surface can push into another at a corner; a second round settles that,
		// and what still pushes in after it is stopped.
		Vector3D result = v;
		for (int32 pass = 0; pass < 2; pass++)
		{
			for (int32 k = 0; k < count; k++)
			{
				float d = result * *normal[k];
				if (d < 0.0F) result -= *normal[k] * d;
			}
		}

		// The tolerance grows with the length of the result, so a rounding remainder does not
		// count as a push and stop the character.
		float tolerance = 1.0e-5F * Magnitude(result);
		for (int32 k = 0; k < count; k++)
		{
			if (result * *normal[k] < -tolerance) return (zeroVector);
		}

		return (result);
	}

	Vector3D CharacterController::GetAcceleration() const
	{
		Vector3D a = motionVector;
		// Gravity counts only with the gravity flag set and the ground flag clear.
		if ((characterFlags & (kCharacterGravity | kCharacterGround)) == kCharacterGravity) a.z += K::gravity;
		return (Constrain(a));
	}

	Point3D CharacterController::GetPosition(float t) const
	{
		Vector3D a = GetAcceleration();
		float k = GetDamping();
		const Vector3D& v0 = initialVelocity;

		Point3D p = initialPosition;
		// Only x and y are damped. With no propulsion, decay approaches 1/k, so at k = 0.015625 a
		// character starting at 1 unit per ms coasts towards 64 units in all.
		if (k > 0.0F)
		{
			// x(t) = x0 + (a/k)·t + (v0 − a/k)·(1 − e^(−kt))/k, with expm1 keeping precision for small k·t.
			float decay = -std::expm1(-k * t) / k;
			float ax = a.x / k, ay = a.y / k;
			p.x += ax * t + (v0.x - ax) * decay;
			p.y += ay * t + (v0.y - ay) * decay;
		}
		else
		{
			p.x += (v0.x + 0.5F * a.x * t) * t;
			p.y += (v0.y + 0.5F * a.y * t) * t;
		}

		p.z += (v0.z + 0.5F * a.z * t) * t;
		return (p);
	}

	Vector3D CharacterController::GetVelocity(float t) const
	{
		// This is the exact derivative of GetPosition, so a change to one formula needs the same
		// change in the other.
		Vector3D a = GetAcceleration();
		float k = GetDamping();
		const Vector3D& v0 = initialVelocity;

		Vector3D v;
		if (k > 0.0F)
		{
			float e = std::exp(-k * t);
			float ax = a.x / k, ay = a.y / k;
			v.x = ax + (v0.x - ax) * e;
			v.y = ay + (v0.y - ay) * e;
		}
		else
		{
			v.x = v0.x + a.x * t;
			v.y = v0.y + a.y * t;
		}

		v.z = v0.z + a.z * t;
		return (v);
	}

	void CharacterController::SetCharacterState(const Point3D& position, const Vector3D& velocity)
	{
		initialPosition = position;
		initialVelocity = velocity;
		stateTime = 0.0F;
		// Both times go back to zero together, so a second contact in the same frame computes
		// contact time 0 on the new path.
		previousStateTime = 0.0F;
	}

	void CharacterController::RestartState()
	{
		// Must run before the flags, damping or motion vector change, since both arguments are
		// evaluated with their current values. At time 0 the start already is the current state.
		if (stateTime != 0.0F) SetCharacterState(GetPosition(stateTime), GetVelocity(stateTime));
	}

	void CharacterController::SetMotionVector(const Vector3D& motion)
	{
		// Setting the same propulsion every frame leaves the path running without a restart.
		if (motion == motionVector) return;

		RestartState();
		motionVector = motion;
	}

	bool CharacterController::ProbeGeometry(const Point3D& start, const Vector3D& motion, CollisionHit *hit) const
	{
		const World *world = GetControllerWorld();
		if ((!world) || (GetExclusionMask() & kColliderExcludeGeometry)) return (false);

		bool found = false;
		for (const Geometry *geometry = world->GetGeometryList().First(); geometry; geometry = geometry->ListElement<Geometry>::Next())
		{
			if (!geometry->Enabled()) continue;

			CollisionHit candidate;
			// The found test comes first because hit holds nothing to compare with until a sweep
			// succeeds. On equal fractions the geometry earlier in the list stays.
			if ((SweepGeometry(geometry, start, motion, &candidate)) && ((!found) || (candidate.fraction < hit->fraction)))
			{
				*hit = candidate;
				found = true;
			}
		}

		return (found);
	}

	void CharacterController::AddContact(const Vector3D& normal)
	{
		for (int32 k = 0; k < contactCount; k++)
		{
			// For unit normals 0.9 is an angle of about 26 degrees; within it the newer normal
			// replaces the old one in place.
			if (normal * contactNormal[k] > kSameSurface)
			{
				contactNormal[k] = normal;
				return;
			}
		}

		// A third wall takes the place of the oldest.
		if (contactCount == kMaxContactCount)
		{
			for (int32 k = 1; k < kMaxContactCount; k++) contactNormal[k - 1] = contactNormal[k];
			contactCount--;
		}

		contactNormal[contactCount++] = normal;
	}

	void CharacterController::Premove()
	{
		characterFlags &= ~kCharacterGeometryContact;
		if (!GetControllerWorld()) return;

		// Both are sampled before any contact changes, because the ground flag and the normals
		// alter what the path formulas return.
		Point3D position = GetPosition(stateTime);
		Vector3D velocity = GetVelocity(stateTime);

		bool ground = false;
		Vector3D newGround;
		Point3D groundPosition = position;
		if (characterFlags & kCharacterGroundProbe)
		{
			CollisionHit hit;
			// With the default threshold of 0.5, slopes up to 60 degrees count as ground. The
			// velocity test lets a jump get away while the floor is still within probe distance.
			if ((ProbeGeometry(position, Vector3D(0.0F, 0.0F, -kGroundProbeDistance), &hit)) && (hit.normal.z >= slopeThreshold) && (velocity * hit.normal <= kLeaveSpeed))
			{
				ground = true;
				newGround = hit.normal;

				// Ground a little below is stepped down to; ground touched already is left as it is.
				if (hit.fraction > 0.0F) groundPosition = hit.position;
			}
		}

		Vector3D newContact[kMaxContactCount];
		int32 newCount = 0;
		for (int32 k = 0; k < contactCount; k++)
		{
			CollisionHit hit;
			// Each wall is probed against its own normal, and a hit on a differently facing
			// surface does not keep the contact alive.
			if ((ProbeGeometry(position, contactNormal[k] * -kContactProbeDistance, &hit)) && (hit.normal * contactNormal[k] > kSameSurface)) newContact[newCount++] = hit.normal;
		}

		bool wasGround = ((characterFlags & kCharacterGround) != 0);
		bool changed = ((ground != wasGround) || (newGround != groundNormal) || (newCount != contactCount) || (groundPosition != position));
		for (int32 k = 0; (!changed) && (k < newCount); k++) changed = (newContact[k] != contactNormal[k]);
		// With the same contacts and no step down, the path runs on and its state time keeps
		// growing.
		if (!changed) return;

		// The position and velocity were taken under the old contacts; the path goes on from them under the new.
		characterFlags = (ground) ? characterFlags | kCharacterGround : characterFlags & ~kCharacterGround;
		groundNormal = newGround;
		contactCount = newCount;
		for (int32 k = 0; k < newCount; k++) contactNormal[k] = newContact[k];

		// Constrain has to come after the new normals are stored, as it reads them from the
		// members.
		SetCharacterState(groundPosition, Constrain(velocity));
	}

	void CharacterController::HandleCollision(const CollisionData& data)
	{
		// The param scales the last step: from 100 to 116 ms with 0.25, the contact was at 104 ms.
		float contactTime = previousStateTime + (stateTime - previousStateTime) * data.param;
		Vector3D velocity = GetVelocity(contactTime);
		const Vector3D& normal = data.normal;

		if (data.geometryNode)
		{
			characterFlags |= kCharacterGeometryContact;
			// A surface too steep to stand on, or any surface while ground probing is off, is kept
			// as a wall.
			if ((normal.z >= slopeThreshold) && (characterFlags & kCharacterGroundProbe))
			{
				characterFlags |= kCharacterGround;
				groundNormal = normal;
			}
			else
			{
				AddContact(normal);
			}
		}

		// This applies to contacts without geometry as well, whose normals are not stored and so
		// are unknown to Constrain.
		float d = velocity * normal;
		if (d < 0.0F) velocity -= normal * d;

		SetCharacterState(data.position, Constrain(velocity));
		// The rest of this frame's step is dropped; the next Move starts from the contact.
		SetColliderStep(data.position, zeroVector);
		PlaceNode(data.position);
	}

	Node *CharacterController::GetColliderNode() const
	{
		return (GetTargetNode());
	}

	void CharacterController::PlaceNode(const Point3D& position)
	{
		Node *node = GetTargetNode();
		if (!node) return;

		const Node *parent = node->GetSuperNode();
		// The path is in world space, while a node's position is relative to its parent.
		node->SetNodePosition((parent) ? parent->GetInverseWorldTransform() * position : position);
	}

	void CharacterController::Preprocess()
	{
		// The base call comes first because the collision pass below is entered with the
		// controller's world.
		Controller::Preprocess();

		Node *node = GetTargetNode();
		if (node)
		{
			// The node's position is taken once; a later Preprocess puts the node back on the path
			// instead.
			if (!startGiven)
			{
				SetCharacterState(node->GetWorldPosition(), zeroVector);
				startGiven = true;
			}
			else
			{
				PlaceNode(GetPosition(stateTime));
			}
		}

		SetColliderStep(GetPosition(stateTime), zeroVector);
		EnterCollisionPass(GetControllerWorld());
	}

	void CharacterController::Neutralize()
	{
		ExitCollisionPass();
		Controller::Neutralize();
	}

	void CharacterController::Move()
	{
		// Past 65536 ms a float resolves only 1/128 ms, so the time is folded in before this step
		// is measured.
		if (stateTime > kMaxStateTime) RestartState();

		Point3D start = GetPosition(stateTime);
		previousStateTime = stateTime;
		stateTime += (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
		SetColliderStep(start, GetPosition(stateTime) - start);
	}

	void CharacterController::Travel()
	{
	}
}
