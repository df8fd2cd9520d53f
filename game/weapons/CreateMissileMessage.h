#pragma once

#include "game/world/CreateObjectMessage.h"

class MissileController;

// What makes a projectile on every machine: after the base fields its start velocity and, for every projectile but
// the fireball, the shooter's key (16 bits on the wire, read back with its sign).
class CreateMissileMessage : public CreateObjectMessage
{
	public:

		~CreateMissileMessage() override;

		const C4::Vector3D& GetVelocity() const { return (velocity); }

		// The projectile of the subtype, built from the fields; null for a subtype without one or when it cannot be made.
		MissileController *NewMissile() const;
		C4::int32 GetShooterKey() const { return (shooterKey); }

		void Compress(C4::Compressor& data) const override;

		// Refuses a velocity that is not finite or out of the world's range.
		bool Decompress(C4::Decompressor& data) override;

	protected:

		CreateMissileMessage(C4::int32 subtype, bool hasShooter);
		CreateMissileMessage(C4::int32 subtype, C4::int32 controllerIndex, const C4::Point3D& position, const C4::Vector3D& velocity, bool hasShooter, C4::int32 shooterKey);

	private:

		C4::Vector3D velocity;
		bool shooterCarried;
		C4::int32 shooterKey = 0;
};

// A blaster shot: subtype 0 plain, 1 reflecting.
class CreateBlastMessage final : public CreateMissileMessage
{
	public:

		explicit CreateBlastMessage(C4::int32 subtype) : CreateMissileMessage(subtype, true) {}
		CreateBlastMessage(C4::int32 subtype, C4::int32 controllerIndex, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey) : CreateMissileMessage(subtype, controllerIndex, position, velocity, true, shooterKey) {}
};

// A grenade (subtype 2).
class CreateGrenadeMessage final : public CreateMissileMessage
{
	public:

		CreateGrenadeMessage() : CreateMissileMessage(kCreateGrenade, true) {}
		CreateGrenadeMessage(C4::int32 controllerIndex, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey) : CreateMissileMessage(kCreateGrenade, controllerIndex, position, velocity, true, shooterKey) {}
};

// A rocket (subtype 3).
class CreateRocketMessage final : public CreateMissileMessage
{
	public:

		CreateRocketMessage() : CreateMissileMessage(kCreateRocket, true) {}
		CreateRocketMessage(C4::int32 controllerIndex, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey) : CreateMissileMessage(kCreateRocket, controllerIndex, position, velocity, true, shooterKey) {}
};

// A plasma ball (subtype 4).
class CreatePlasmaMessage final : public CreateMissileMessage
{
	public:

		CreatePlasmaMessage() : CreateMissileMessage(kCreatePlasma, true) {}
		CreatePlasmaMessage(C4::int32 controllerIndex, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey) : CreateMissileMessage(kCreatePlasma, controllerIndex, position, velocity, true, shooterKey) {}
};

// A fireball (subtype 5): it belongs to no player, so it carries no key.
class CreateFireballMessage final : public CreateMissileMessage
{
	public:

		CreateFireballMessage() : CreateMissileMessage(kCreateFireball, false) {}
		CreateFireballMessage(C4::int32 controllerIndex, const C4::Point3D& position, const C4::Vector3D& velocity) : CreateMissileMessage(kCreateFireball, controllerIndex, position, velocity, false, 0) {}
};
