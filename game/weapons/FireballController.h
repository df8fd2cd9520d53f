#pragma once

#include "game/weapons/MissileController.h"

class SmokeTrailParticleSystem;

constexpr C4::Type kControllerFireball = 'frbl';

// The fireball's messages.
enum : C4::ControllerMessageType
{
	kFireballMessageTeleport = 0,
	kFireballMessageExplode = 1,
	kFireballMessageBurst = 2
};

// The pumpkin head's missile: a glowing ball that falls in an arc, turns along its flight, trails smoke and explodes
// where it strikes, hurting every character near a surface it hits. It belongs to no player (shooter key 0).
class FireballController final : public MissileController
{
	public:

		static constexpr float kRadius = 0.075F;
		static constexpr float kImpulse = 50.0F;
		static constexpr C4::int32 kLifetime = 10000;              // ms
		static constexpr C4::int32 kDamage = 30 << 16;
		static constexpr C4::int32 kBloodCount = 60;
		static constexpr float kSplashRadius = 5.0F;
		static constexpr float kPuffSpacing = 0.8F;
		static constexpr C4::int32 kMaxPuffCount = 4;              // per frame

		FireballController();
		FireballController(const C4::Point3D& position, const C4::Vector3D& velocity);
		~FireballController() override;

		static C4::Controller *Construct();

		C4::int32 GetLifetime() const { return (lifetime); }
		float GetPuffDistance() const { return (puffDistance); }
		SmokeTrailParticleSystem *GetTrail() const;
		C4::Node *GetLight() const { return (light); }

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void EnterZone(C4::Zone *zone) override;
		void Move() override;

		C4::int32 HandleGeometryHit(const C4::Point3D& position) override;
		C4::int32 HandleColliderHit(const C4::Point3D& position) override;
		void UpdateTrail() override;
		void Explode(const C4::Point3D& point) override;

	protected:

		// The base's arrival without the second sound at the exit.
		void Teleport(const C4::Point3D& position, const C4::Vector3D& velocity, const C4::Point3D& effectPoint) override;
		void ShowExplode(const C4::Point3D& point, const C4::Vector3D& direction) override;

	private:

		C4::int32 lifetime = 0;
		float puffDistance = 0.0F;

		C4::Link<C4::Node> trail;
		C4::Link<C4::Node> light;
};
