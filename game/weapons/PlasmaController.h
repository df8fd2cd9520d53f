/*
 * Declares the plasma ball as a final MissileController with its own numbers, message codes and
 * two pieces of state: the time it has left and the light it carries. The base class handles
 * flight, contacts and messages and calls the overrides here for what is particular to this ball.
 */
#pragma once

#include "game/weapons/MissileController.h"

constexpr C4::Type kControllerPlasma = 'plas';

// The plasma ball's messages.
enum : C4::ControllerMessageType
{
	kPlasmaMessageTeleport = 0,
	kPlasmaMessageExplode = 1,
	kPlasmaMessageBurst = 2
};

// The plasma gun's ball: a green glowing ball that flies straight and bursts on its first hit with a splat, green
// sparks and a scorch mark.
class PlasmaController final : public MissileController
{
	public:

		static constexpr float kRadius = 0.1F;
		static constexpr float kImpulse = 40.0F;
		static constexpr C4::int32 kLifetime = 6000;               // ms
		// In 16.16 fixed point: 15 << 16 is 983040, which stands for 15 whole points.
		static constexpr C4::int32 kDamage = 15 << 16;
		static constexpr C4::int32 kBloodCount = 60;

		PlasmaController();
		PlasmaController(const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey);
		~PlasmaController() override;

		static C4::Controller *Construct();

		C4::int32 GetLifetime() const { return (lifetime); }
		C4::Node *GetLight() const { return (light); }

		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		void SendInitialStateMessages(C4::Player *player) const override;

		void Preprocess() override;
		void EnterWorld(C4::Zone *zone, const C4::Point3D& position) override;
		void Move() override;

		C4::int32 HandleGeometryHit(const C4::Point3D& position) override;
		C4::int32 HandleColliderHit(const C4::Point3D& position) override;
		void Explode(const C4::Point3D& point) override;

	protected:

		void ShowExplode(const C4::Point3D& point, const C4::Vector3D& direction) override;
		void ShowBurst(const C4::Point3D& point, C4::int32 bloodCount) const override;

	private:

		// Milliseconds left. It starts at kLifetime for a launched ball and at 0 for one built by
		// Construct, which gets its value from Unpack.
		C4::int32 lifetime = 0;
		C4::Link<C4::Node> light;
};
