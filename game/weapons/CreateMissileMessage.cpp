/*
 * Carries what is needed to start a projectile and builds the matching controller from it. The
 * subtype chooses the controller in NewMissile(), while shooterCarried decides whether a key
 * follows the velocity in the stream.
 */
#include "game/weapons/CreateMissileMessage.h"

#include <new>

#include "game/weapons/BlastController.h"
#include "game/weapons/FireballController.h"
#include "game/weapons/GrenadeController.h"
#include "game/weapons/PlasmaController.h"
#include "game/weapons/RocketController.h"

using namespace C4;

CreateMissileMessage::CreateMissileMessage(int32 subtype, bool hasShooter) : CreateObjectMessage(subtype), shooterCarried(hasShooter)
{
}

CreateMissileMessage::CreateMissileMessage(int32 subtype, int32 index, const Point3D& position, const Vector3D& v, bool hasShooter, int32 key) : CreateObjectMessage(subtype, index, position), velocity(v), shooterCarried(hasShooter), shooterKey(key)
{
}

CreateMissileMessage::~CreateMissileMessage() = default;

void CreateMissileMessage::Compress(Compressor& data) const
{
	CreateObjectMessage::Compress(data);
	data << velocity;
	// Nothing in the stream says whether a key follows, so sender and receiver must construct the
	// message with the same hasShooter. Only keys from -32768 to 32767 survive the 16 bits.
	if (shooterCarried) data << static_cast<int16>(shooterKey);
}

bool CreateMissileMessage::Decompress(Decompressor& data)
{
	if (!CreateObjectMessage::Decompress(data)) return (false);

	data >> velocity;
	if (shooterCarried) data >> Narrow<int16>(shooterKey);
	return ((!data.Failed()) && (InWorldRange(velocity)));
}

MissileController *CreateMissileMessage::NewMissile() const
{
	const Point3D& position = GetPosition();
	switch (GetSubtype())
	{
		case kCreateBlast:
		case kCreateReflectingBlast:

			// Both blaster subtypes share one controller; the comparison yields its plain
			// argument, so kCreateReflectingBlast passes false.
			return (new (std::nothrow) BlastController(GetSubtype() == kCreateBlast, position, velocity, shooterKey));

		case kCreateGrenade:

			return (new (std::nothrow) GrenadeController(position, velocity, shooterKey));

		case kCreateRocket:

			return (new (std::nothrow) RocketController(position, velocity, shooterKey));

		case kCreatePlasma:

			return (new (std::nothrow) PlasmaController(position, velocity, shooterKey));

		case kCreateFireball:

			// No key is passed: the fireball's constructor gives the base 0 itself.
			return (new (std::nothrow) FireballController(position, velocity));

		default:
			break;
	}

	return (nullptr);
}
