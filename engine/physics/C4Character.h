#pragma once

#include "physics/C4CapsuleCollider.h"
#include "world/C4Controller.h"
#include "network/C4ControllerMessage.h"

namespace C4
{
	// The engine's controller messages of a character, sent by the server (to all, or to the clients for a
	// correction); a subclass numbers its own from kCharacterMessageBaseCount.
	enum : ControllerMessageType
	{
		kCharacterMessageState = 0,          // CharacterStateMessage: the path restarts at the position with the velocity
		kCharacterMessageCorrection,         // CharacterStateMessage: SetCorrectionState toward the position and velocity
		kCharacterMessageMotion,             // CharacterMotionMessage: the state of 0 and a new motion vector
		kCharacterMessageFlags,              // CharacterFlagsMessage: new character flags
		kCharacterMessageStop,               // CharacterStateMessage: rest at the position, velocity and motion zero
		kCharacterMessageBaseCount
	};

	// A character's position and velocity (units per ms) after the controller-message header, three floats each.
	// A value that is not a finite number makes decompression fail.
	class CharacterStateMessage : public ControllerMessage
	{
		public:

			CharacterStateMessage(ControllerMessageType type, int32 index);
			CharacterStateMessage(ControllerMessageType type, int32 index, const Point3D& position, const Vector3D& velocity, uint32 flags = 0);
			~CharacterStateMessage() override;

			const Point3D& GetPosition() const { return (statePosition); }
			const Vector3D& GetVelocity() const { return (stateVelocity); }

			void Compress(Compressor& data) const override;
			bool Decompress(Decompressor& data) override;

		private:

			Point3D statePosition;
			Vector3D stateVelocity;
	};

	// The state and then the motion vector (units per ms², three floats).
	class CharacterMotionMessage : public CharacterStateMessage
	{
		public:

			explicit CharacterMotionMessage(int32 index);
			CharacterMotionMessage(int32 index, const Point3D& position, const Vector3D& velocity, const Vector3D& motion);
			~CharacterMotionMessage() override;

			const Vector3D& GetMotionVector() const { return (motionVector); }

			void Compress(Compressor& data) const override;
			bool Decompress(Decompressor& data) override;

		private:

			Vector3D motionVector;
	};

	// New character flags as one 32-bit word.
	class CharacterFlagsMessage : public ControllerMessage
	{
		public:

			explicit CharacterFlagsMessage(int32 index, uint32 flags = 0);
			~CharacterFlagsMessage() override;

			uint32 GetCharacterFlags() const { return (characterFlags); }

			void Compress(Compressor& data) const override;
			bool Decompress(Decompressor& data) override;

		private:

			uint32 characterFlags;
	};

	// Character flags: the low bits choose the physics, the high bits are state the engine keeps.
	enum : uint32
	{
		kCharacterAsleep = 1 << 0,                 // asleep until its controller wakes it; the engine only keeps it
		kCharacterGravity = 1 << 1,                // falls under K::gravity while off the ground
		kCharacterSecondaryDamping = 1 << 2,       // damps with the second coefficient instead of the ground one
		kCharacterGroundProbe = 1 << 3,            // looks for ground every frame; without it a character never stands
		kCharacterGround = 1 << 16,                // stands on ground
		kCharacterGeometryContact = 1 << 24        // touched level geometry in the last collision pass
	};

	constexpr uint32 kCharacterDefaultFlags = kCharacterGravity;

	// A character: a capsule collider of kind kColliderCharacter whose node position is the capsule's lowest point,
	// moved by a closed-form state. From a start position p0 and velocity v0 at state time 0, under a constant propulsion (the
	// motion vector, units per ms²) and gravity while off the ground, the horizontal velocity follows
	// dv/dt = a − k·v with the damping k and the vertical velocity dv/dt = a, exactly. The state restarts (at the
	// current position and velocity, state time 0) whenever anything that shapes the path changes, so the path
	// stays exact between frames. Contact normals of the ground and of up to two walls take the push into them
	// out of the propulsion and the velocity, so a character stands on a floor and slides along a wall.
	//
	// Each frame a subclass calls Premove first in its Move (ground and wall contacts are probed again), sets its
	// motion vector, then calls CharacterController::Move, which sets the collider's step. After the world's
	// collision pass its Travel places the node at GetFinalPosition() or passes the contact to HandleCollision.
	class CharacterController : public Controller, public CapsuleCollider
	{
		public:

			static constexpr float kDefaultDamping = 0.015625F;          // per ms
			static constexpr float kDefaultSlopeThreshold = 0.5F;        // least z of a ground normal
			static constexpr float kGroundProbeDistance = 0.0625F;       // ground this far below the feet is stood on
			static constexpr float kContactProbeDistance = 0.03125F;     // a wall this close is still touched
			static constexpr int32 kMaxContactCount = 2;

			// A character that starts at rest where its node is when it is preprocessed.
			CharacterController(Type type, float radius, float height);

			// A character that starts at rest at a world position; its node is put there when it is preprocessed.
			CharacterController(Type type, float radius, float height, uint32 characterFlags, const Point3D& position);

			~CharacterController() override;

			uint32 GetCharacterFlags() const { return (characterFlags); }
			void SetCharacterFlags(uint32 flags);

			// Damping coefficients per ms: the ground one, and the one used while kCharacterSecondaryDamping is set.
			// Off the ground without that flag the horizontal velocity is not damped.
			float GetGroundDamping() const { return (groundDamping); }
			void SetGroundDamping(float damping);
			float GetSecondaryDamping() const { return (secondaryDamping); }
			void SetSecondaryDamping(float damping);

			float GetSlopeThreshold() const { return (slopeThreshold); }
			void SetSlopeThreshold(float threshold) { slopeThreshold = threshold; }

			// The normal of the ground stood on (zero off the ground), and of the walls touched (zero when fewer).
			const Vector3D& GetGroundNormal() const { return (groundNormal); }

			// The level geometry stood on, as the last ground probe or landing found it; null off the ground. A
			// character standing on ground touches it without a collision, so this is how it knows what is below.
			Node *GetGroundNode() const { return (groundNode); }
			const Vector3D& GetContactNormal(int32 index) const;
			int32 GetContactCount() const { return (contactCount); }

			// The state: where and how fast the path started, and the time along it of the current position.
			const Point3D& GetInitialPosition() const { return (initialPosition); }
			const Vector3D& GetInitialVelocity() const { return (initialVelocity); }
			float GetStateTime() const { return (stateTime); }

			// Position and velocity (units per ms) on the path at a state time in ms; at time 0 exactly the start state.
			Point3D GetPosition(float time) const;
			Vector3D GetVelocity(float time) const;

			// The current position: where this frame's step ends.
			Point3D GetFinalPosition() const { return (GetPosition(stateTime)); }

			// Restarts the path at a position with a velocity, state time 0. Contacts stay until Premove finds them gone.
			void SetCharacterState(const Point3D& position, const Vector3D& velocity);

			// The server's word on where the character is (a snapshot): the velocity is taken at once; a position
			// within kMaxCorrectionDistance of the current one is approached over kCorrectionTime ms by shifting the
			// path a little each Move (the shift is part of the collider's step, so it still meets geometry), and
			// one farther off is jumped to at once. Values that are not finite are ignored.
			void SetCorrectionState(const Point3D& position, const Vector3D& velocity);

			// The part of the server's position not yet taken up by the path.
			const Vector3D& GetCorrectionOffset() const { return (correctionOffset); }

			// Sets the ground and wall contacts as another machine had them (a character built from a create message),
			// so the first frames behave the same everywhere. A zero vector means no contact of that kind; the others
			// must be unit within rounding and are kept as given, or nothing is set. The ground normal is kept only
			// while kCharacterGround is set, so set the flags first.
			void SetContacts(const Vector3D& ground, const Vector3D& firstContact, const Vector3D& secondContact);

			// The propulsion, units per ms². Setting a different one restarts the path where the character is.
			const Vector3D& GetMotionVector() const { return (motionVector); }
			void SetMotionVector(const Vector3D& motion);

			// Start of a frame: probes the ground below and the walls touched, updates kCharacterGround and the
			// contact normals (restarting the path when they change), and clears kCharacterGeometryContact.
			void Premove();

			// The engine's answer to a contact of the last collision pass: the path restarts at the contact with the
			// velocity there, less its part into the normal; a surface of level geometry becomes the ground or a wall
			// contact and sets kCharacterGeometryContact; the node is put at the contact.
			void HandleCollision(const CollisionData& data);

			static constexpr float kMaxCorrectionDistance = 1.0F;     // units
			static constexpr float kCorrectionTime = 100.0F;          // ms

			// Messages 0 to 4 (see kCharacterMessageState); other types go to the Controller.
			ControllerMessage *ConstructMessage(ControllerMessageType type) const override;
			void ReceiveMessage(const ControllerMessage *message) override;

			// After the Controller's chunk list, a chunk list of the character's own: flags, damping, slope
			// threshold, collider kind and mask, the current position and velocity (the path restarts there when
			// unpacked), the motion vector and the contacts. Unpack refuses sizes, counts and values that do not fit.
			void Pack(Packer& data, uint32 packFlags) const override;
			bool Unpack(Unpacker& data, uint32 unpackFlags) override;

			Node *GetColliderNode() const override;

			void Preprocess() override;
			void Neutralize() override;

			// Advances the state time by the frame time and sets the collider's step along the path. A path that
			// reaches the edge of ±kMaxWorldValue restarts on it without the velocity's part that points out.
			void Move() override;

			// The engine's part of Travel does nothing; subclasses place the node or call HandleCollision.
			void Travel() override;

		protected:

			// For a subclass's Replicate: the type, the capsule, the character flags and the damping, none of the path.
			CharacterController(const CharacterController& character);

		private:

			// A path longer than this restarts, so the state time keeps its precision.
			static constexpr float kMaxStateTime = 65536.0F;

			uint32 characterFlags;
			float groundDamping = kDefaultDamping;
			float secondaryDamping = kDefaultDamping;
			float slopeThreshold = kDefaultSlopeThreshold;

			bool startGiven;
			Point3D initialPosition;
			Vector3D initialVelocity;
			float stateTime = 0.0F;
			float previousStateTime = 0.0F;
			Vector3D motionVector;

			Vector3D groundNormal;
			Link<Node> groundNode;
			Vector3D contactNormal[kMaxContactCount];
			int32 contactCount = 0;

			Vector3D correctionOffset;
			float correctionTime = 0.0F;

			// The constrained acceleration, read several times a frame, with the state it was worked out from: it is
			// taken again only when that state differs in any bit.
			struct AccelerationMemo
			{
				bool valid = false;
				uint32 flags = 0;
				int32 contactCount = 0;
				Vector3D motion;
				Vector3D ground;
				Vector3D contact[kMaxContactCount];
				Vector3D acceleration;
			};

			mutable AccelerationMemo accelerationMemo;

			// (1 − e^(−kt)) / k for the last damping and time it was asked for, bit for bit: the position is read
			// several times a frame at one time.
			struct DecayMemo
			{
				uint32 damping = 0;
				uint32 time = 0;
				float decay = 0.0F;
				bool valid = false;
			};

			mutable DecayMemo decayMemo;

			float GetDamping() const;
			Vector3D GetAcceleration() const;
			Vector3D Constrain(const Vector3D& v) const;
			void RestartState();
			bool ProbeGeometry(const Point3D& start, const Vector3D& motion, CollisionHit *hit, const Geometry **hitGeometry = nullptr) const;
			void AddContact(const Vector3D& normal);
			void PlaceNode(const Point3D& position);
	};
}
