#pragma once

#include "game/weapons/MissileController.h"

class SmokeTrailParticleSystem;

constexpr C4::Type kControllerRocket = 'rock';

// The rocket's messages.
enum : C4::ControllerMessageType
{
	kRocketMessageTeleport = 0,
	kRocketMessageExplode = 1,
	kRocketMessageBurst = 2
};

// The rocket launcher's rocket: flies straight, rolling about its axis, lit and laying smoke puffs evenly along its
// path, and explodes on the first level geometry it touches with splash damage. A direct hit on a character does
// fixed damage only.
class RocketController final : public MissileController
{
	public:

		static constexpr float kRadius = 0.12F;
		static constexpr float kImpulse = 100.0F;
		static constexpr C4::int32 kLifetime = 10000;            // ms
		static constexpr float kRollRate = 0.013F;               // radians per ms
		static constexpr float kPuffSpacing = 0.8F;              // units flown per puff
		static constexpr C4::int32 kMaxPuffsPerFrame = 4;
		static constexpr float kTrailStart = 0.3F;               // units behind the node
		static constexpr C4::int32 kDamage = 50 << 16;
		static constexpr C4::int32 kBloodCount = 100;
		static constexpr float kSplashRadius = 5.0F;

		RocketController();
		RocketController(const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey);
		~RocketController() override;

		static C4::Controller *Construct();

		C4::int32 GetLifetime() const { return (lifetime); }
		float GetTrailDistance() const { return (trailDistance); }
		float GetRollAngle() const { return (rollAngle); }
		const C4::Matrix3D& GetBaseOrientation() const { return (baseOrientation); }
		const C4::Vector3D& GetTrailOffset() const { return (trailOffset); }
		SmokeTrailParticleSystem *GetTrail() const;
		C4::Node *GetLight() const { return (light); }

		// Sets the orientation before the roll (z along the flight) and the trail's offset from the path's start
		// velocity. A path without horizontal speed keeps the orientation it has.
		void AlignToPath();

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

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

	private:

		C4::int32 lifetime = 0;
		float trailDistance = 0.0F;
		C4::Link<C4::Node> trailSystem;
		C4::Link<C4::Node> light;
		C4::Matrix3D baseOrientation;
		C4::Vector3D trailOffset;
		float rollAngle = 0.0F;
};
