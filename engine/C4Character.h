#pragma once

#include "C4CapsuleCollider.h"
#include "C4Controller.h"

namespace C4
{
	// Character flags: the low bits choose the physics, the high bits are state the engine keeps.
	enum : uint32
	{
		kCharacterGravity = 1 << 1,                // falls under K::gravity while off the ground
		kCharacterSecondaryDamping = 1 << 2,       // damps with the second coefficient instead of the ground one
		kCharacterGroundProbe = 1 << 3,            // looks for ground every frame; without it a character never stands
		kCharacterGround = 1 << 16,                // stands on ground
		kCharacterGeometryContact = 1 << 24        // touched level geometry in the last collision pass
	};

	constexpr uint32 kCharacterDefaultFlags = kCharacterGravity;

	// A character: a capsule collider of kind 2 whose node position is the capsule's lowest point, moved by a
	// closed-form state. From a start position p0 and velocity v0 at state time 0, under a constant propulsion (the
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
			const Vector3D& GetContactNormal(int32 index) const;
			int32 GetContactCount() const { return (contactCount); }

			// The state: where and how fast the path started, and the time along it of the current position.
			const Point3D& GetInitialPosition() const { return (initialPosition); }
			const Vector3D& GetInitialVelocity() const { return (initialVelocity); }
			float GetStateTime() const { return (stateTime); }

			// Position and velocity (units per ms) on the path at a state time in ms.
			Point3D GetPosition(float time) const;
			Vector3D GetVelocity(float time) const;

			// The current position: where this frame's step ends.
			Point3D GetFinalPosition() const { return (GetPosition(stateTime)); }

			// Restarts the path at a position with a velocity, state time 0. Contacts stay until Premove finds them gone.
			void SetCharacterState(const Point3D& position, const Vector3D& velocity);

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

			Node *GetColliderNode() const override;

			void Preprocess() override;
			void Neutralize() override;

			// Advances the state time by the frame time and sets the collider's step along the path.
			void Move() override;

			// The engine's part of Travel does nothing; subclasses place the node or call HandleCollision.
			void Travel() override;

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
			Vector3D contactNormal[kMaxContactCount];
			int32 contactCount = 0;

			float GetDamping() const;
			Vector3D GetAcceleration() const;
			Vector3D Constrain(const Vector3D& v) const;
			void RestartState();
			bool ProbeGeometry(const Point3D& start, const Vector3D& motion, CollisionHit *hit) const;
			void AddContact(const Vector3D& normal);
			void PlaceNode(const Point3D& position);
	};
}
