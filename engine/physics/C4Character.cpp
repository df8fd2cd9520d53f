/*
 * Moves a capsule-shaped character along a path held in closed form: a start position, a start
 * velocity and the time since, from which position and velocity are worked out on demand. Move
 * advances the time and hands the frame's step to the collider, HandleCollision cuts the path at a
 * contact, and Premove probes which ground and walls still touch. Flags, damping, motion and
 * contacts all shape the path, so it has to be restarted at the present moment when one of them
 * changes, or the time already past would be recomputed under the new values. Messages and saved
 * chunks carry the state in and out.
 */
#include "physics/C4Character.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "physics/C4Collision.h"
#include "world/C4Geometry.h"
#include "world/C4Node.h"
#include "world/C4Packing.h"
#include "core/C4Time.h"
#include "world/C4World.h"

namespace C4
{
	namespace
	{
		// Moving off a surface faster than this (units per ms) is leaving it, not standing on it.
		constexpr float kLeaveSpeed = 1.0e-4F;

		// Two wall probes finding normals this close to each other found the same wall.
		constexpr float kSameSurface = 0.9F;

		const Vector3D zeroVector(0.0F, 0.0F, 0.0F);

		// The second value is the payload in bytes and has to match what Pack writes and Unpack
		// reads: STAT is a position and a velocity, 12 bytes each. A new chunk also needs an entry
		// in kCharacterChunks, the table Unpack goes by.
		constexpr ChunkLayout kFlagsChunk = {'FLAG', 4};
		constexpr ChunkLayout kDampingChunk = {'DAMP', 8};
		constexpr ChunkLayout kSlopeChunk = {'SLOP', 4};
		constexpr ChunkLayout kColliderChunk = {'COLL', 8};
		constexpr ChunkLayout kStateChunk = {'STAT', 24};
		constexpr ChunkLayout kMotionChunk = {'MOTN', 12};
		constexpr ChunkLayout kGroundChunk = {'GRND', 12};
		constexpr ChunkLayout kContactChunk = {'CTCT', kChunkSizeVariable};     // a count, then that many normals
		constexpr ChunkLayout kCharacterChunks[] = {kFlagsChunk, kDampingChunk, kSlopeChunk, kColliderChunk, kStateChunk, kMotionChunk, kGroundChunk, kContactChunk};

		// How far from 1 the length of a normal read from outside may be: rounding, not a different direction.
		constexpr float kUnitTolerance = 1.0e-4F;

		// A contact normal from outside is zero (no contact) or unit within rounding, and is kept exactly as read, so
		// a restored character saves the same bytes; false for anything else.
		bool ValidNormal(const Vector3D& v)
		{
			if (!InWorldRange(v)) return (false);
			// A length of 1.00005 passes, 1.001 is refused.
			return ((v == zeroVector) || (std::fabs(Magnitude(v) - 1.0F) < kUnitTolerance));
		}

		// A normal the collision pass found, made unit, since geometry under a scaled transform gives longer or shorter
		// ones and the character keeps and saves only unit normals; one unit within rounding is kept as it is, and
		// one too short to have a direction is zero.
		Vector3D SurfaceNormal(const Vector3D& v)
		{
			float m = Magnitude(v);
			// The negated comparison also catches a NaN length. A normal of (0, 0, 2) comes out as
			// (0, 0, 1).
			if ((!(m > 1.0e-12F)) || (!std::isfinite(m))) return (zeroVector);
			return ((std::fabs(m - 1.0F) < kUnitTolerance) ? v : v / m);
		}
	}

	// Leaves position and velocity for Decompress to fill; ConstructMessage uses this form.
	CharacterStateMessage::CharacterStateMessage(ControllerMessageType type, int32 index) : ControllerMessage(type, index)
	{
	}

	CharacterStateMessage::CharacterStateMessage(ControllerMessageType type, int32 index, const Point3D& position, const Vector3D& velocity, uint32 flags) : ControllerMessage(type, index, flags), statePosition(position), stateVelocity(velocity)
	{
	}

	CharacterStateMessage::~CharacterStateMessage() = default;

	void CharacterStateMessage::Compress(Compressor& data) const
	{
		data << statePosition << stateVelocity;
	}

	bool CharacterStateMessage::Decompress(Decompressor& data)
	{
		data >> statePosition >> stateVelocity;
		// ReceiveMessage passes state and motion messages on with no range check of its own, so
		// bad values have to be refused here.
		return ((!data.Failed()) && (InWorldRange(statePosition, stateVelocity)));
	}

	CharacterMotionMessage::CharacterMotionMessage(int32 index) : CharacterStateMessage(kCharacterMessageMotion, index)
	{
	}

	CharacterMotionMessage::CharacterMotionMessage(int32 index, const Point3D& position, const Vector3D& velocity, const Vector3D& motion) : CharacterStateMessage(kCharacterMessageMotion, index, position, velocity), motionVector(motion)
	{
	}

	CharacterMotionMessage::~CharacterMotionMessage() = default;

	void CharacterMotionMessage::Compress(Compressor& data) const
	{
		// The base part goes first, the order in which Decompress reads it.
		CharacterStateMessage::Compress(data);
		data << motionVector;
	}

	bool CharacterMotionMessage::Decompress(Decompressor& data)
	{
		if (!CharacterStateMessage::Decompress(data)) return (false);

		data >> motionVector;
		return ((!data.Failed()) && (InWorldRange(motionVector)));
	}

	CharacterFlagsMessage::CharacterFlagsMessage(int32 index, uint32 flags) : ControllerMessage(kCharacterMessageFlags, index), characterFlags(flags)
	{
	}

	CharacterFlagsMessage::~CharacterFlagsMessage() = default;

	void CharacterFlagsMessage::Compress(Compressor& data) const
	{
		data << characterFlags;
	}

	bool CharacterFlagsMessage::Decompress(Decompressor& data)
	{
		data >> characterFlags;
		return (!data.Failed());
	}

	CharacterController::CharacterController(Type type, float radius, float height) : Controller(type), CapsuleCollider(radius, height, kColliderCharacter), characterFlags(kCharacterDefaultFlags), startGiven(false)
	{
	}

	// A given position counts as the start, so Preprocess moves the node there instead of reading
	// the start from the node.
	CharacterController::CharacterController(Type type, float radius, float height, uint32 flags, const Point3D& position) : Controller(type), CapsuleCollider(radius, height, kColliderCharacter), characterFlags(flags), startGiven(true), initialPosition(position)
	{
		SetColliderStep(position, zeroVector);
	}

	// A copy takes the settings but not the path, the motion or the contacts. With startGiven
	// false, Preprocess starts it at its own node's world position.
	CharacterController::CharacterController(const CharacterController& character) : Controller(character), CapsuleCollider(character.GetCapsuleRadius(), character.GetCapsuleHeight(), character.GetColliderKind()), characterFlags(character.characterFlags), groundDamping(character.groundDamping), secondaryDamping(character.secondaryDamping), slopeThreshold(character.slopeThreshold), startGiven(false)
	{
	}

	CharacterController::~CharacterController() = default;

	void CharacterController::SetCharacterFlags(uint32 flags)
	{
		// Gravity and damping follow the flags, so the path so far is kept as it was.
		RestartState();
		characterFlags = flags;
		// Normal and node mean something only while the ground flag is set. Premove also compares
		// its new normal with this one to tell whether anything changed.
		if (!(flags & kCharacterGround))
		{
			groundNormal = zeroVector;
			groundNode = nullptr;
		}
	}

	void CharacterController::SetGroundDamping(float damping)
	{
		RestartState();
		// The comparison turns NaN into 0 as well, and a damping of 0 selects the undamped
		// formulas, which do not divide by it.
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

	// Secondary damping wins over ground damping and works in the air too; without it only a
	// character on the ground is slowed.
	float CharacterController::GetDamping() const
	{
		if (characterFlags & kCharacterSecondaryDamping) return (secondaryDamping);
		return ((characterFlags & kCharacterGround) ? groundDamping : 0.0F);
	}

	// Returns v without the parts that push into the ground or a held wall, which leaves sliding
	// along them; motion away from a surface is untouched. For v (0, 0, -2) and normal (0.6, 0,
	// 0.8) the product is -1.6 and the result (0.96, 0, -0.72), straight down the slope. One
	// subtraction removes the whole part only because the normals are unit. A zero normal has no
	// effect.
	Vector3D CharacterController::Constrain(const Vector3D& v) const
	{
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

		// Scaled by the length, so rounding is forgiven alike in slow and fast vectors.
		float tolerance = 1.0e-5F * Magnitude(result);
		for (int32 k = 0; k < count; k++)
		{
			if (result * *normal[k] < -tolerance) return (zeroVector);
		}

		return (result);
	}

	Vector3D CharacterController::GetAcceleration() const
	{
		// Only the ground flag, the ground normal and the contacts reach Constrain; gravity and the motion make a.
		AccelerationMemo& memo = accelerationMemo;
		uint32 flags = characterFlags & (kCharacterGravity | kCharacterGround);
		// Bytes are compared, not values, so a match means identical inputs and an identical
		// result; 0 against -0 merely costs a recomputation. Contacts are compared only up to
		// contactCount, as later slots hold leftovers.
		auto same = [](const void *a, const void *b, size_t size) { return (std::memcmp(a, b, size) == 0); };
		if ((memo.valid) && (memo.flags == flags) && (memo.contactCount == contactCount) && (same(&memo.motion, &motionVector, sizeof(Vector3D))) && (same(&memo.ground, &groundNormal, sizeof(Vector3D))) && (same(memo.contact, contactNormal, sizeof(Vector3D) * static_cast<size_t>(contactCount))))
		{
			return (memo.acceleration);
		}

		// The motion vector acts as an acceleration, not a velocity. Gravity is left out on the
		// ground; added there, its part along a slope would survive Constrain and make a standing
		// character creep downhill.
		Vector3D a = motionVector;
		if ((characterFlags & (kCharacterGravity | kCharacterGround)) == kCharacterGravity) a.z += K::gravity;

		memo.valid = true;
		memo.flags = flags;
		memo.contactCount = contactCount;
		memo.motion = motionVector;
		memo.ground = groundNormal;
		for (int32 k = 0; k < contactCount; k++) memo.contact[k] = contactNormal[k];
		memo.acceleration = Constrain(a);
		return (memo.acceleration);
	}

	Point3D CharacterController::GetPosition(float t) const
	{
		// At the start of the path its start exactly, so a restored character saves the state it read.
		if (t == 0.0F) return (initialPosition);

		Vector3D a = GetAcceleration();
		float k = GetDamping();
		const Vector3D& v0 = initialVelocity;

		Point3D p = initialPosition;
		if (k > 0.0F)
		{
			// x(t) = x0 + (a/k)·t + (v0 − a/k)·(1 − e^(−kt))/k, with expm1 keeping precision for small k·t.
			uint32 damping = std::bit_cast<uint32>(k), time = std::bit_cast<uint32>(t);
			// The memo is reused only for the very same bits of k and t. With k 0.01 and t 100 the
			// decay is about 63.2, so a start velocity of 1 without acceleration covers 63.2 units
			// instead of 100.
			if ((!decayMemo.valid) || (decayMemo.damping != damping) || (decayMemo.time != time))
			{
				decayMemo.decay = -std::expm1(-k * t) / k;
				decayMemo.damping = damping;
				decayMemo.time = time;
				decayMemo.valid = true;
			}

			float decay = decayMemo.decay;
			float ax = a.x / k, ay = a.y / k;
			p.x += ax * t + (v0.x - ax) * decay;
			p.y += ay * t + (v0.y - ay) * decay;
		}
		else
		{
			p.x += (v0.x + 0.5F * a.x * t) * t;
			p.y += (v0.y + 0.5F * a.y * t) * t;
		}

		// Height is not damped, so a fall gathers speed freely while the sideways motion is
		// slowed.
		p.z += (v0.z + 0.5F * a.z * t) * t;
		return (p);
	}

	Vector3D CharacterController::GetVelocity(float t) const
	{
		// The damped form gives back the start velocity only within a rounding at time 0.
		if (t == 0.0F) return (initialVelocity);

		Vector3D a = GetAcceleration();
		float k = GetDamping();
		const Vector3D& v0 = initialVelocity;

		Vector3D v;
		if (k > 0.0F)
		{
			// Sideways velocity tends to a / k whatever it started from: acceleration 0.002 with
			// damping 0.01 settles at 0.2.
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

	// Begins a new path at time 0; motion, flags and contacts stay as they are. Both times are
	// cleared together because HandleCollision interpolates between them, and a previous time left
	// from the old path would give a wrong contact time.
	void CharacterController::SetCharacterState(const Point3D& position, const Vector3D& velocity)
	{
		initialPosition = position;
		initialVelocity = velocity;
		stateTime = 0.0F;
		previousStateTime = 0.0F;
	}

	// Takes the velocity at once but closes the gap in position gradually: the path restarts where
	// the character is now, and Move adds the offset share by share. A gap beyond
	// kMaxCorrectionDistance is jumped in one go, and an offset still waiting is dropped. Values
	// out of range change nothing.
	void CharacterController::SetCorrectionState(const Point3D& position, const Vector3D& velocity)
	{
		if (!InWorldRange(position, velocity)) return;

		Point3D current = GetPosition(stateTime);
		Vector3D offset = position - current;
		if (SquaredMag(offset) > kMaxCorrectionDistance * kMaxCorrectionDistance)
		{
			SetCharacterState(position, velocity);
			correctionOffset = zeroVector;
			correctionTime = 0.0F;
			return;
		}

		SetCharacterState(current, velocity);
		correctionOffset = offset;
		correctionTime = kCorrectionTime;
	}

	void CharacterController::SetContacts(const Vector3D& ground, const Vector3D& firstContact, const Vector3D& secondContact)
	{
		// All three are tested before anything changes, so one bad normal leaves the present
		// contacts whole.
		if ((!ValidNormal(ground)) || (!ValidNormal(firstContact)) || (!ValidNormal(secondContact))) return;
		const Vector3D normal[3] = {ground, firstContact, secondContact};

		RestartState();
		groundNormal = (characterFlags & kCharacterGround) ? normal[0] : zeroVector;
		contactCount = 0;
		for (int32 k = 1; k <= kMaxContactCount; k++)
		{
			// Skipping zeros packs the walls to the front: a zero first and a wall second give one
			// contact in slot 0. The loop's bound has to stay within the three-entry array above.
			if (normal[k] != zeroVector) contactNormal[contactCount++] = normal[k];
		}
	}

	// Makes the present moment time 0 of a new path; position and velocity are both worked out
	// before either start value is overwritten. It has to run before damping, flags, motion or
	// contacts change, since GetPosition applies their current values to the whole time since the
	// start and a late call would shift the character.
	void CharacterController::RestartState()
	{
		if (stateTime != 0.0F) SetCharacterState(GetPosition(stateTime), GetVelocity(stateTime));
	}

	void CharacterController::SetMotionVector(const Vector3D& motion)
	{
		if (motion == motionVector) return;

		RestartState();
		motionVector = motion;
	}

	// Tries a step without taking it: the world looks for geometry around the swept bound, with
	// SweepGeometry testing each candidate. The hit position is therefore a lowest point, which
	// Premove can use directly as the character's position. Use hit only when the result is true;
	// hitGeometry may be null.
	bool CharacterController::ProbeGeometry(const Point3D& start, const Vector3D& motion, CollisionHit *hit, const Geometry **hitGeometry) const
	{
		const World *world = GetControllerWorld();
		if ((!world) || (GetExclusionMask() & kColliderExcludeGeometry)) return (false);

		Point3D center;
		float radius;
		GetSweptBound(start, motion, &center, &radius);
		float reach = radius + GetBoundSlack(center, radius);
		const Geometry *geometry = world->FindGeometryHit(center, reach, [&](const Geometry *candidate, CollisionHit *candidateHit) { return (SweepGeometry(candidate, start, motion, candidateHit)); }, hit);
		if (!geometry) return (false);

		// Premove compares normal.z and products of normals with fixed limits, which hold only for
		// unit length.
		hit->normal = SurfaceNormal(hit->normal);
		if (hitGeometry) *hitGeometry = geometry;
		return (true);
	}

	void CharacterController::AddContact(const Vector3D& normal)
	{
		if (normal == zeroVector) return;

		for (int32 k = 0; k < contactCount; k++)
		{
			// For unit normals 0.9 means an angle of about 26 degrees. A wall found again gets the
			// new normal but keeps its slot, and so its age.
			if (normal * contactNormal[k] > kSameSurface)
			{
				contactNormal[k] = normal;
				return;
			}
		}

		// A third wall takes the place of the oldest.
		if (contactCount == kMaxContactCount)
		{
			// Slots run from oldest to newest: with A and B held, adding C leaves B and C.
			for (int32 k = 1; k < kMaxContactCount; k++) contactNormal[k - 1] = contactNormal[k];
			contactCount--;
		}

		contactNormal[contactCount++] = normal;
	}

	void CharacterController::Premove()
	{
		// Cleared before each new look; HandleCollision sets it again when geometry is hit.
		characterFlags &= ~kCharacterGeometryContact;
		if (!GetControllerWorld()) return;

		Point3D position = GetPosition(stateTime);
		Vector3D velocity = GetVelocity(stateTime);

		bool ground = false;
		Vector3D newGround;
		Point3D groundPosition = position;
		const Geometry *groundGeometry = nullptr;
		if (characterFlags & kCharacterGroundProbe)
		{
			CollisionHit hit;
			// Ground has to be near, flat enough and not being left. In a jump from level ground
			// at 0.005 upward, the product 0.005 is above kLeaveSpeed, so the probe does not pull
			// the character back down.
			if ((ProbeGeometry(position, Vector3D(0.0F, 0.0F, -kGroundProbeDistance), &hit, &groundGeometry)) && (hit.normal.z >= slopeThreshold) && (velocity * hit.normal <= kLeaveSpeed))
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
			// Each held wall is probed against its own normal and dropped if nothing, or a surface
			// facing another way, is found. This loop finds no additional walls, which come from
			// HandleCollision, so newCount cannot exceed contactCount.
			if ((ProbeGeometry(position, contactNormal[k] * -kContactProbeDistance, &hit)) && (hit.normal * contactNormal[k] > kSameSurface)) newContact[newCount++] = hit.normal;
		}

		// Walking from one piece of ground onto another that lies flush with it changes nothing else.
		groundNode = (ground) ? const_cast<Geometry *>(groundGeometry) : nullptr;

		bool wasGround = ((characterFlags & kCharacterGround) != 0);
		bool changed = ((ground != wasGround) || (newGround != groundNormal) || (newCount != contactCount) || (groundPosition != position));
		for (int32 k = 0; (!changed) && (k < newCount); k++) changed = (newContact[k] != contactNormal[k]);
		// An unchanged path runs on without a restart, so a steady walk does not gather a rounding
		// error every frame.
		if (!changed) return;

		// The position and velocity were taken under the old contacts; the path goes on from them under the new.
		characterFlags = (ground) ? characterFlags | kCharacterGround : characterFlags & ~kCharacterGround;
		groundNormal = newGround;
		contactCount = newCount;
		for (int32 k = 0; k < newCount; k++) contactNormal[k] = newContact[k];

		// Constrain reads the ground and contacts stored just above, so it has to come after them;
		// on landing it removes the speed into the ground.
		SetCharacterState(groundPosition, Constrain(velocity));
	}

	void CharacterController::HandleCollision(const CollisionData& data)
	{
		// The hit's share of the step becomes a time on the path: times 40 and 56 with param 0.25
		// give 44. The velocity is read here, before the branches below change the contacts it
		// depends on.
		float contactTime = previousStateTime + (stateTime - previousStateTime) * data.param;
		Vector3D velocity = GetVelocity(contactTime);
		const Vector3D normal = SurfaceNormal(data.normal);

		if (data.geometryNode)
		{
			characterFlags |= kCharacterGeometryContact;
			// A surface too steep to stand on, or any surface when the ground probe is off, is
			// kept as a wall instead.
			if ((normal.z >= slopeThreshold) && (characterFlags & kCharacterGroundProbe))
			{
				characterFlags |= kCharacterGround;
				groundNormal = normal;
				groundNode = data.geometryNode;
			}
			else
			{
				AddContact(normal);
			}
		}

		float d = velocity * normal;
		// For a hit on something other than geometry this is the only use of the normal. Nothing
		// is stored, so such a hit takes speed away now but does not restrain later motion.
		if (d < 0.0F) velocity -= normal * d;

		SetCharacterState(data.position, Constrain(velocity));
		// The rest of the frame's step is given up: the collider stands at the contact, and the
		// next Move goes on from there.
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
		// A node's position is relative to its parent, while the character works in world space.
		node->SetNodePosition((parent) ? parent->GetInverseWorldTransform() * position : position);
	}

	void CharacterController::Preprocess()
	{
		Controller::Preprocess();

		Node *node = GetTargetNode();
		if (node)
		{
			// Without a start of its own the character takes the node's place, once. After that,
			// or with a position given or unpacked, the character decides where the node goes.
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

		// The collider gets its place and a zero step before it enters the pass, so it does not
		// enter with an old step.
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
		// A float time loses precision as it grows, so a long path is restarted now and then.
		if (stateTime > kMaxStateTime) RestartState();

		// Taken before the correction shifts the path, so the step given to the collider includes
		// the shift and a correction is swept for collisions like any other motion.
		Point3D start = GetPosition(stateTime);
		float dt = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;

		// A correction shifts the whole path, which the closed form allows, by the share of this frame.
		if (correctionTime > 0.0F)
		{
			// A share of what is left gives equal shifts: with 100 ms left and frames of 25, a
			// quarter of the offset is followed by a third of the remaining three quarters. A
			// frame as long as the rest or longer takes it all.
			float share = (dt < correctionTime) ? dt / correctionTime : 1.0F;
			Vector3D shift = correctionOffset * share;
			initialPosition += shift;
			correctionOffset -= shift;
			correctionTime -= dt;
			if (correctionTime <= 0.0F)
			{
				correctionOffset = zeroVector;
				correctionTime = 0.0F;
			}
		}

		previousStateTime = stateTime;
		stateTime += dt;
		Point3D end = GetPosition(stateTime);

		// Every reader of a position refuses one past the world's range, so a character that reaches its edge is
		// stopped there rather than carried out of what a save can restore.
		if (AtWorldEdge(end))
		{
			Vector3D velocity = GetVelocity(stateTime);
			if (HoldInWorldRange(&end, &velocity)) SetCharacterState(end, velocity);

			// What the edge cannot hold (a character flung far too fast) stops where the frame began.
			if (!InWorldRange(end, velocity))
			{
				// Start was the character's place before this frame's shift. The waiting
				// correction is dropped too, or the next frames would go on pushing from here.
				SetCharacterState(start, zeroVector);
				correctionOffset = zeroVector;
				correctionTime = 0.0F;
				end = start;
			}
		}

		SetColliderStep(start, end - start);
	}

	ControllerMessage *CharacterController::ConstructMessage(ControllerMessageType type) const
	{
		int32 index = GetControllerIndex();
		switch (type)
		{
			case kCharacterMessageState:
			case kCharacterMessageCorrection:
			case kCharacterMessageStop:
				// These three share one layout and differ only in what ReceiveMessage does with
				// them.
				return (new CharacterStateMessage(type, index));

			case kCharacterMessageMotion:
				return (new CharacterMotionMessage(index));

			case kCharacterMessageFlags:
				return (new CharacterFlagsMessage(index));
		}

		return (Controller::ConstructMessage(type));
	}

	void CharacterController::ReceiveMessage(const ControllerMessage *message)
	{
		// The casts below rely on ConstructMessage pairing each type with its class, so a new type
		// has to be added in both.
		switch (message->GetControllerMessageType())
		{
			case kCharacterMessageState:
			{
				const CharacterStateMessage *m = static_cast<const CharacterStateMessage *>(message);
				SetCharacterState(m->GetPosition(), m->GetVelocity());
				return;
			}

			case kCharacterMessageCorrection:
			{
				const CharacterStateMessage *m = static_cast<const CharacterStateMessage *>(message);
				SetCorrectionState(m->GetPosition(), m->GetVelocity());
				return;
			}

			case kCharacterMessageMotion:
			{
				const CharacterMotionMessage *m = static_cast<const CharacterMotionMessage *>(message);
				SetCharacterState(m->GetPosition(), m->GetVelocity());
				// SetCharacterState has just put the path at time 0, so the motion can be replaced
				// without RestartState.
				motionVector = m->GetMotionVector();
				return;
			}

			case kCharacterMessageFlags:
				SetCharacterFlags(static_cast<const CharacterFlagsMessage *>(message)->GetCharacterFlags());
				return;

			case kCharacterMessageStop:
				// The velocity in a stop message is ignored, and clearing the motion keeps the
				// character from speeding up again.
				SetCharacterState(static_cast<const CharacterStateMessage *>(message)->GetPosition(), zeroVector);
				motionVector = zeroVector;
				return;
		}

		Controller::ReceiveMessage(message);
	}

	void CharacterController::Pack(Packer& data, uint32 packFlags) const
	{
		Controller::Pack(data, packFlags);

		data << kFlagsChunk << characterFlags;
		data << kDampingChunk << groundDamping << secondaryDamping;
		data << kSlopeChunk << slopeThreshold;
		data << kColliderChunk << GetColliderKind() << GetExclusionMask();
		// The present moment is saved rather than the start of the path, so no time has to be
		// stored; Unpack makes it time 0 of a new path.
		data << kStateChunk << GetPosition(stateTime) << GetVelocity(stateTime);
		data << kMotionChunk << motionVector;
		data << kGroundChunk << groundNormal;
		// 4 bytes for the count and 12 for each normal, so 28 for two contacts; Unpack insists on
		// exactly this size.
		data << ChunkHeader(kContactChunk.type, 4 + 12 * contactCount) << contactCount;
		for (int32 k = 0; k < contactCount; k++) data << contactNormal[k];
		data.WriteTerminator();
	}

	bool CharacterController::Unpack(Unpacker& data, uint32 unpackFlags)
	{
		if (!Controller::Unpack(data, unpackFlags)) return (false);

		return (UnpackChunkList(data, kCharacterChunks, [this](const ChunkHeader& header, Unpacker& chunk)
		{
			switch (header.type)
			{
				case kFlagsChunk.type:
				{
					chunk >> characterFlags;
					return (true);
				}

				case kDampingChunk.type:
				{
					// Read into locals first, so a refused chunk leaves the members alone.
					// Negative damping becomes 0, as in the setters.
					float ground, secondary;
					chunk >> ground >> secondary;
					if (!InWorldRange(ground, secondary)) return (false);
					groundDamping = (ground > 0.0F) ? ground : 0.0F;
					secondaryDamping = (secondary > 0.0F) ? secondary : 0.0F;
					return (true);
				}

				case kSlopeChunk.type:
				{
					float threshold;
					chunk >> threshold;
					if (!InWorldRange(threshold)) return (false);
					slopeThreshold = threshold;
					return (true);
				}

				case kColliderChunk.type:
				{
					uint32 kind, mask;
					chunk >> kind >> mask;
					SetColliderKind(kind);
					SetExclusionMask(mask);
					return (true);
				}

				case kStateChunk.type:
				{
					Point3D position;
					Vector3D velocity;
					chunk >> position >> velocity;
					if (!InWorldRange(position, velocity)) return (false);
					SetCharacterState(position, velocity);
					// Makes Preprocess move the node to the restored position instead of taking
					// the start from the node.
					startGiven = true;
					return (true);
				}

				case kMotionChunk.type:
				{
					Vector3D motion;
					chunk >> motion;
					if (!InWorldRange(motion)) return (false);
					motionVector = motion;
					return (true);
				}

				case kGroundChunk.type:
				{
					Vector3D normal;
					chunk >> normal;
					if (!ValidNormal(normal)) return (false);
					groundNormal = normal;
					return (true);
				}

				case kContactChunk.type:
				{
					int32 count;
					if (header.size < 4) return (false);
					chunk >> count;
					// The count is bounded before it serves as loop limit and array size, and has
					// to agree with the chunk: one contact means 16 bytes.
					if ((count < 0) || (count > kMaxContactCount) || (header.size != static_cast<uint32>(4 + 12 * count))) return (false);

					Vector3D normal[kMaxContactCount];
					for (int32 k = 0; k < count; k++)
					{
						chunk >> normal[k];
						// No method here stores a zero contact, so one in the data is refused,
						// whereas a zero ground normal is valid and means no ground.
						if ((!ValidNormal(normal[k])) || (normal[k] == zeroVector)) return (false);
					}

					// Stored only after every normal has passed, so a bad one leaves the old
					// contacts in place.
					contactCount = count;
					for (int32 k = 0; k < count; k++) contactNormal[k] = normal[k];
					return (true);
				}
			}

			return (false);
		}));
	}

	void CharacterController::Travel()
	{
	}
}
