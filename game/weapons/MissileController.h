#pragma once

#include "network/C4ControllerMessage.h"
#include "physics/C4Projectile.h"

namespace C4
{
	class OmniSource;
	class Zone;
}

class ActorController;

// A projectile's arrival through a portal: where it goes on, at what velocity, and where the flash of its entry shows.
class MissileTeleportMessage : public C4::ControllerMessage
{
	public:

		MissileTeleportMessage(C4::ControllerMessageType type, C4::int32 index);
		MissileTeleportMessage(C4::ControllerMessageType type, C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity, const C4::Point3D& effectPoint);
		~MissileTeleportMessage() override;

		const C4::Point3D& GetPosition() const { return (position); }
		const C4::Vector3D& GetVelocity() const { return (velocity); }
		const C4::Point3D& GetEffectPoint() const { return (effectPoint); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D position;
		C4::Vector3D velocity;
		C4::Point3D effectPoint;
};

// The end of a projectile in an explosion at a point, its effects turned along a direction.
class MissileExplodeMessage : public C4::ControllerMessage
{
	public:

		MissileExplodeMessage(C4::ControllerMessageType type, C4::int32 index);
		MissileExplodeMessage(C4::ControllerMessageType type, C4::int32 index, const C4::Point3D& point, const C4::Vector3D& direction);
		~MissileExplodeMessage() override;

		const C4::Point3D& GetPoint() const { return (point); }
		const C4::Vector3D& GetDirection() const { return (direction); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D point;
		C4::Vector3D direction;
};

// The end of a projectile in a character: a burst of blood drops at a point (the count travels in 16 bits).
class MissileBurstMessage : public C4::ControllerMessage
{
	public:

		MissileBurstMessage(C4::ControllerMessageType type, C4::int32 index);
		MissileBurstMessage(C4::ControllerMessageType type, C4::int32 index, const C4::Point3D& point, C4::int32 bloodCount);
		~MissileBurstMessage() override;

		const C4::Point3D& GetPoint() const { return (point); }
		C4::int32 GetBloodCount() const { return (bloodCount); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D point;
		C4::int32 bloodCount = 0;
};

// The codes of the messages every projectile has, in the projectile's own numbering: the arrival through a portal,
// the end in an explosion and the end in a character's burst.
struct MissileMessageCodes
{
	C4::ControllerMessageType teleport;
	C4::ControllerMessageType explode;
	C4::ControllerMessageType burst;
};


// What a hit handler tells Travel.
enum : C4::int32
{
	kMissileHitHandled = 0,        // the projectile stays where it was before this step
	kMissileHitIgnored = 1,        // it moves on as if nothing was hit
	kMissileHitDestroyed = 2       // it is spent: it stays, without a trail step, until the message it sent removes it
};

// The base of the game's projectiles: the shooter that a projectile passes through, the push it gives pendulums, the
// secret doors it opens, the portals it passes, the dispatch of its contacts, the messages every projectile has and
// the chunks that save all that.
// Hits and the end of a life are decided on the server, which alone enters projectiles into the collision pass; each
// projectile ends once (its spent latch), and every machine applies the server's messages.
class MissileController : public C4::ProjectileController
{
	public:

		~MissileController() override;

		// The projectile controller of a collider when it is one of the game's projectiles; null for anything else
		// (the engine's resting sphere included).
		static MissileController *Get(C4::Collider *collider) { return (dynamic_cast<MissileController *>(collider)); }

		float GetImpulse() const { return (impulse); }
		C4::int32 GetShooterKey() const { return (shooterKey); }
		bool FirstPositionPending() const { return (firstPositionPending); }
		const C4::Point3D& GetFirstPosition() const { return (firstPosition); }

		// The share of a splash's full damage (16.16) at a distance: full at 0, none at radius or beyond, the
		// fraction truncated toward zero in fixed-point units.
		static C4::int32 GetSplashDamage(float distance, C4::int32 damage, float radius);

		// True once the projectile's explosion or burst has been sent; it then hits, explodes and sends nothing more.
		bool Spent() const { return (spent); }

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		// The teleport, explode and burst messages under the projectile's codes; a projectile with messages of its
		// own builds and applies those first. On every machine a teleport is the arrival, an explosion or a burst
		// shows its effects, then the projectile goes.
		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;

		void Move() override;
		void Travel() override;
		bool DetectColliderCollision(C4::Collider *other) override;

		// The projectile touched level geometry or another collider at the contact position (its centre then);
		// each returns one of the kMissileHit codes.
		virtual C4::int32 HandleGeometryHit(const C4::Point3D& position) = 0;
		virtual C4::int32 HandleColliderHit(const C4::Point3D& position) = 0;

		// Once a frame after the step; nothing by default.
		virtual void UpdateTrail();

		// Ends the projectile in its explosion at a point (on the server); nothing once it is spent.
		virtual void Explode(const C4::Point3D& point) = 0;

	protected:

		// For the registration: the rest comes from Unpack.
		MissileController(C4::Type type, float radius, const MissileMessageCodes& codes);

		// A new projectile.
		MissileController(C4::Type type, float radius, const MissileMessageCodes& codes, C4::uint32 flags, const C4::Point3D& position, const C4::Vector3D& velocity, float impulse, C4::int32 shooterKey);

		// Sets the spent latch; false when it was set already, and then the caller does nothing.
		bool Spend();

		// The server's count of a lifetime in ms: true when it ran out this frame, and Explode has been called. A
		// lifetime that ran out stays at 0.
		bool CountLifetime(C4::int32 *lifetime);

		// A countdown in ms read from a saved game, held to what the projectile can hold: one that ran out reads as
		// 0 (it ends in the next server frame), and none is longer than it is when it starts.
		static C4::int32 ReadCountdown(C4::int32 value, C4::int32 maximum) { return ((value < 0) ? 0 : ((value > maximum) ? maximum : value)); }

		// The velocity of the path now, and a unit direction from a vector with a fallback for a zero one.
		C4::Vector3D GetCurrentVelocity() const { return (GetVelocity(GetPathTime())); }
		static C4::Vector3D GetDirection(const C4::Vector3D& v);

		// Pushes pendulums and opens secret doors on the geometry that was hit.
		void ApplyHitProperties();

		// Sends the teleport message when the geometry hit is a portal that leads somewhere.
		bool PassPortal();

		// Arrival through a portal: the path restarts, flashes and sounds at both ends. A projectile that turns or
		// counts along its path adds to it.
		virtual void Teleport(const C4::Point3D& position, const C4::Vector3D& velocity, const C4::Point3D& effectPoint);

		// The teleport's sound and flash at a point.
		void PlayTeleportSound(const C4::Point3D& point) const;
		void AddTeleportFlash(const C4::Point3D& point) const;

		// The effects of the projectile's explosion at a point, turned along a unit direction, on every machine.
		virtual void ShowExplode(const C4::Point3D& point, const C4::Vector3D& direction) = 0;

		// The effects of a burst in a character: the blast sound and the blood drops; a light shot splats.
		virtual void ShowBurst(const C4::Point3D& point, C4::int32 bloodCount) const;

		// A launch sound takes the velocity of the shooter's fighter.
		void ApplyShooterVelocity(C4::OmniSource *source) const;

		// The launch sound at a position in the zone's space, moving with the shooter.
		void PlayLaunchSound(C4::Zone *zone, const C4::Point3D& position, const char *name, float range) const;

		// The node of the shooter's fighter; null when the player or the fighter is gone.
		C4::Node *GetShooterNode() const;

		// The hit rule for another collider: another projectile explodes with this one; a character that takes the
		// damage makes a burst, one that refuses it (or anything else) an explosion with the contact normal.
		C4::int32 StrikeCollider(C4::int32 damage, C4::int32 attackerKey, C4::int32 bloodCount);

		// Sends an explosion or a burst, once.
		virtual void SendExplode(const C4::Point3D& point, const C4::Vector3D& direction);
		void SendBurst(const C4::Point3D& point, C4::int32 bloodCount);

		// Effects at a world point, each in the zone that holds it; nothing outside every zone.
		void PlaySound(const char *name, float range, const C4::Point3D& point, float reflectionVolume = 1.0F, float reflectionHFVolume = 1.0F) const;
		void AddFlash(const C4::Point3D& point, const C4::ColorRGB& color, float range, float intensity, C4::int32 timeMs) const;
		void AddToZone(C4::Node *node, const C4::Point3D& point) const;
		void MarkScorch(const C4::Point3D& center, const C4::Vector3D& normal, float radius) const;

		// A light that moves with the projectile, not lighting excludedNode.
		C4::Node *AddLight(const C4::ColorRGB& color, float range, C4::Node *excludedNode);

		// Moves the node to a world position, or turns it to a world orientation, in its parent's space.
		void PlaceNode(const C4::Point3D& position);
		void OrientNode(const C4::Matrix3D& orientation);

		// Splash damage of an explosion at a point: every character whose middle (a unit above its origin) lies
		// within radius takes damage falling linearly from the full amount (16.16) at the point to 0 at radius.
		void DealSplashDamage(const C4::Point3D& point, C4::int32 damage, float radius, C4::int32 attackerKey) const;

		// The effects of an explosion at a point, each in the zone that holds it: the blast sound, a flash raised
		// 0.4 above it, the explosion system (taken over; null for none) and a scorch mark turned to a normal.
		void ShowExplosion(const C4::Point3D& point, C4::Node *explosion, const C4::Point3D& scorchCenter, const C4::Vector3D& scorchNormal) const;

		// The same for a light shot, with the splat sound: sparks (taken over; null for none) and a scorch mark at
		// a hit, blood drops at a burst.
		void ShowSplat(const C4::Point3D& point, C4::Node *sparks, const C4::Point3D& scorchCenter, const C4::Vector3D& scorchNormal, float scorchRadius) const;
		void ShowSplatBurst(const C4::Point3D& point, C4::int32 bloodCount) const;

		// A smoke trail for the projectile in the zone that owns its node; null when there is none.
		C4::Node *AddTrail(const C4::ColorRGBA& color, const char *textureName) const;

		// Lets a trail die out on its own once its last particle has faded.
		static void ReleaseTrail(C4::Node *trail);

		// Deletes the projectile's node (with this controller).
		void Remove();

	private:

		void AddBlood(const C4::Point3D& point, C4::int32 bloodCount) const;

		MissileMessageCodes messageCodes;

		float impulse = 0.0F;
		C4::int32 shooterKey = 0;
		bool firstPositionPending = false;
		C4::Point3D firstPosition;

		bool spent = false;
};
