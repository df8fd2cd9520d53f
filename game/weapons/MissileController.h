#pragma once

#include "physics/C4Projectile.h"

// The base of the game's projectiles. So far it holds only what a character asks of a projectile that strikes it:
// the key of the player who fired it (0 for none).
class MissileController : public C4::ProjectileController
{
	public:

		MissileController(C4::Type type, float radius, C4::uint32 flags, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooterKey);
		~MissileController() override;

		C4::int32 GetShooterKey() const { return (shooterKey); }

	private:

		C4::int32 shooterKey;
};
