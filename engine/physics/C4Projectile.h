#pragma once

#include "physics/C4Collider.h"
#include "world/C4Controller.h"
#include "world/C4Node.h"
#include "core/C4Math.h"

namespace C4
{
	// The engine's own projectile type that world files may name: a sphere collider that rests where it is placed.
	// It is registered without a label, so a saved game can build it again.
	constexpr Type kControllerRestingSphere = 'proj';

	enum : uint32
	{
		kProjectileNoMotion = 1 << 0,    // stays where it is
		kProjectileGravity = 1 << 1,     // the path falls: z − 4.9e-6 × t², t in ms
		kProjectileDrag = 1 << 2         // the start velocity is damped by e^(−k·t); under gravity it tends to g/k
	};

	// A sphere that follows a ballistic path p(t) = p0 + v0·t (+ ½·g·t² on z with gravity), t in ms since the path
	// started. With drag the velocity is v(t) = g/k + (v0 − g/k)·e^(−k·t) (g zero without gravity) and the position
	// its integral, p0 + (g/k)·t + (v0 − g/k)·(1 − e^(−k·t))/k. Move advances the path by the frame time and sets the
	// collider's step; a path that reaches the edge of ±kMaxWorldValue restarts on it without the velocity's part
	// that points out. After the world's collision pass Travel records where the step ended (at the contact when it
	// collided) and the velocity there. The node is left where it is; subclasses move it and react to the contact.
	class ProjectileController : public Controller, public SphereCollider
	{
		public:

			// A projectile whose path starts at its node's world position at rest when it is preprocessed.
			ProjectileController(Type type, float radius, uint32 flags);

			// A projectile with a path of its own.
			ProjectileController(Type type, float radius, uint32 flags, const Point3D& position, const Vector3D& velocity);

			~ProjectileController() override;

			uint32 GetProjectileFlags() const { return (projectileFlags); }
			void SetProjectileFlags(uint32 flags) { projectileFlags = flags; }

			// The drag coefficient k in 1/ms, used while kProjectileDrag is set. A value that is not finite or not
			// above 0 is refused (false) and changes nothing.
			static constexpr float kDefaultDragCoefficient = 0.015625F;
			float GetDragCoefficient() const { return (dragCoefficient); }
			bool SetDragCoefficient(float k);

			// Starts the path again at a position with a velocity (units per ms) and path time 0.
			void RestartPath(const Point3D& position, const Vector3D& velocity);

			const Point3D& GetInitialPosition() const { return (initialPosition); }
			const Vector3D& GetInitialVelocity() const { return (initialVelocity); }
			float GetPathTime() const { return (pathTime); }

			// Position and velocity on the path at a path time in ms.
			Point3D GetPathPosition(float time) const;
			Vector3D GetVelocity(float time) const;

			// After Travel: where the step ended (the contact position when it collided) and the velocity there.
			const Point3D& GetContactPosition() const { return (contactPosition); }
			const Vector3D& GetContactVelocity() const { return (contactVelocity); }

			Node *GetColliderNode() const override;

			// After the engine's controller data: the radius, the projectile flags, the collider exclusion mask, the
			// drag coefficient and, once the path has started, its start, velocity and time. Unpack refuses a radius or path that is not finite or out of range.
			void Pack(Packer& data, uint32 packFlags) const override;
			bool Unpack(Unpacker& data, uint32 unpackFlags) override;

			void Preprocess() override;
			void Neutralize() override;
			void Move() override;
			void Travel() override;

		private:

			uint32 projectileFlags;
			bool pathGiven;
			float dragCoefficient = kDefaultDragCoefficient;

			Point3D initialPosition;
			Vector3D initialVelocity;
			float pathTime = 0.0F;
			float previousPathTime = 0.0F;

			Point3D contactPosition;
			Vector3D contactVelocity;

			// The zone EnterZone was last called with.
			Link<Node> currentZone;

			// Only a client of a multiplayer game leaves its projectiles out of the collision pass.
			bool inCollisionPass = false;
	};
}
