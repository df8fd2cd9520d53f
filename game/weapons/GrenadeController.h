#pragma once

#include "game/weapons/MissileController.h"

class SmokeTrailParticleSystem;

constexpr C4::Type kControllerGrenade = 'gren';

// The grenade's messages.
enum : C4::ControllerMessageType
{
	kGrenadeMessageBounce = 0,
	kGrenadeMessageSplash = 1,
	kGrenadeMessageTeleport = 2,
	kGrenadeMessageRest = 3,
	kGrenadeMessageExplode = 4,
	kGrenadeMessageBurst = 5
};

// A bounce off level geometry or another grenade: the path starts again there with the new velocity.
class GrenadeBounceMessage : public C4::ControllerMessage
{
	public:

		explicit GrenadeBounceMessage(C4::int32 index);
		GrenadeBounceMessage(C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity);
		~GrenadeBounceMessage() override;

		const C4::Point3D& GetPosition() const { return (position); }
		const C4::Vector3D& GetVelocity() const { return (velocity); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D position;
		C4::Vector3D velocity;
};

// The fall into water: the path starts again there, and the fluid with that controller index (16 bits) ripples.
class GrenadeSplashMessage : public C4::ControllerMessage
{
	public:

		explicit GrenadeSplashMessage(C4::int32 index);
		GrenadeSplashMessage(C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 fluidIndex);
		~GrenadeSplashMessage() override;

		const C4::Point3D& GetPosition() const { return (position); }
		const C4::Vector3D& GetVelocity() const { return (velocity); }
		C4::int32 GetFluidIndex() const { return (fluidIndex); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D position;
		C4::Vector3D velocity;
		C4::int32 fluidIndex = 0;
};

// Coming to rest at a contact position, lying at a heading of 256ths of a turn (one byte).
class GrenadeRestMessage : public C4::ControllerMessage
{
	public:

		explicit GrenadeRestMessage(C4::int32 index);
		GrenadeRestMessage(C4::int32 index, const C4::Point3D& position, C4::int32 heading);
		~GrenadeRestMessage() override;

		const C4::Point3D& GetPosition() const { return (position); }
		C4::int32 GetHeading() const { return (heading); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D position;
		C4::int32 heading = 0;
};

// The grenade's explosion at a point; it has no direction.
class GrenadeExplodeMessage : public C4::ControllerMessage
{
	public:

		explicit GrenadeExplodeMessage(C4::int32 index);
		GrenadeExplodeMessage(C4::int32 index, const C4::Point3D& point);
		~GrenadeExplodeMessage() override;

		const C4::Point3D& GetPoint() const { return (point); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Point3D point;
};

// The grenade launcher's grenade: flies under gravity, tumbles, smokes, bounces with loss, comes to rest on its
// side, sinks in water and explodes on its fuse with splash damage. A direct hit on a character bursts at once.
class GrenadeController final : public MissileController
{
	public:

		static constexpr float kRadius = 0.075F;
		static constexpr float kImpulse = 5.0F;
		static constexpr C4::int32 kLifetime = 10000;             // ms
		static constexpr C4::int32 kFuseTime = 3000;              // ms after the first bounce
		static constexpr C4::int32 kFirstTrailTime = 250;         // ms
		static constexpr C4::int32 kTrailInterval = 30;           // ms
		static constexpr C4::int32 kMaxBounceCount = 1 << 16;
		static constexpr C4::int32 kDamage = 50 << 16;
		static constexpr C4::int32 kBloodCount = 100;
		static constexpr float kSplashRadius = 5.0F;
		static constexpr float kTangentFactor = 0.9F;
		static constexpr float kNormalFactor = 0.7F;
		static constexpr float kRestNormalZ = 0.8F;
		static constexpr float kRestVerticalSpeed = 0.0015F;      // units per ms
		static constexpr float kRestTangentSpeed2 = 0.0002F;      // squared, units² per ms²
		static constexpr float kRestDrop = 0.035F;                // the radius less 0.04
		static constexpr float kWaterDrag = 0.005F;               // 1/ms
		static constexpr float kSpinRate = 0.002F;                // radians per ms
		static constexpr float kFluidDisplacement = 0.05F;

		GrenadeController();
		GrenadeController(const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey);
		~GrenadeController() override;

		static C4::Controller *Construct();

		C4::int32 GetLifetime() const { return (lifetime); }
		C4::int32 GetBounceCount() const { return (bounceCount); }
		C4::int32 GetTrailTimer() const { return (trailTimer); }
		float GetSpinAngle() const { return (spinAngle); }
		float GetSpinRate() const { return (spinRate); }
		const C4::Vector3D& GetSpinAxis() const { return (spinAxis); }
		SmokeTrailParticleSystem *GetTrail() const;

		bool AtRest() const { return ((GetProjectileFlags() & C4::kProjectileNoMotion) != 0); }
		bool InWater() const { return ((GetProjectileFlags() & C4::kProjectileDrag) != 0); }

		// The velocity after a contact with a surface of unit normal n, and whether it makes the grenade rest.
		static C4::Vector3D BounceVelocity(const C4::Vector3D& v, const C4::Vector3D& n);
		static bool Rests(const C4::Vector3D& v, const C4::Vector3D& n);

		// The velocity off another grenade: v keeps its part across the unit normal n and takes the other's speed
		// along it, its motion this frame over the frame time (none when the frame took no time).
		static C4::Vector3D ReboundVelocity(const C4::Vector3D& v, const C4::Vector3D& n, const C4::Vector3D& otherMotion, float dtf);

		// Sets the tumble axis across the path's start velocity and, when rotate is true, turns the model's z axis
		// into the direction of flight. A path without horizontal speed keeps the axis and orientation it has.
		void AlignToPath(bool rotate);

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		C4::ControllerMessage *ConstructMessage(C4::ControllerMessageType type) const override;
		void ReceiveMessage(const C4::ControllerMessage *message) override;
		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void EnterWorld(C4::Zone *zone, const C4::Point3D& position) override;
		void EnterZone(C4::Zone *zone) override;
		void Move() override;

		C4::int32 HandleGeometryHit(const C4::Point3D& position) override;
		C4::int32 HandleColliderHit(const C4::Point3D& position) override;
		void UpdateTrail() override;
		void Explode(const C4::Point3D& point) override;

	protected:

		void Teleport(const C4::Point3D& position, const C4::Vector3D& velocity, const C4::Point3D& effectPoint) override;
		void ShowExplode(const C4::Point3D& point, const C4::Vector3D& direction) override;

		// The grenade's explosion carries no direction.
		void SendExplode(const C4::Point3D& point, const C4::Vector3D& direction) override;

	private:

		C4::int32 lifetime = 0;
		C4::int32 bounceCount = 0;
		C4::int32 trailTimer = 0;
		C4::Link<C4::Node> trailSystem;
		float spinAngle = 0.0F;
		float spinRate = kSpinRate;
		C4::Vector3D spinAxis = C4::Vector3D(1.0F, 0.0F, 0.0F);

		void Bounce(const C4::Point3D& position, const C4::Vector3D& velocity);
		void Splash(const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 fluidIndex);
		void Rest(const C4::Point3D& position, C4::int32 heading);
		void SetTumble(float angle);
};
