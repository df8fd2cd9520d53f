/*
 * Carries a fighter's creation state between machines on top of the base creation message. The
 * sender fills the fields through the long constructor and Compress writes them; the receiver
 * starts from the constructor that takes only a subtype, and Decompress fills the fields in. The
 * soldier message adds only its subtype, so both share one wire layout.
 */
#include "game/actors/CreateFighterMessage.h"

#include "game/actors/FighterMessages.h"

using namespace C4;

CreateFighterMessage::CreateFighterMessage(int32 subtype) : CreateObjectMessage(subtype), azimuth(0.0F), altitude(0.0F), characterFlags(0), movementFlags(0), weapon(0), playerKey(0)
{
}

CreateFighterMessage::CreateFighterMessage(int32 subtype, int32 controllerIndex, const Point3D& position, float az, float alt, const Vector3D& ground, const Vector3D& firstContact, const Vector3D& secondContact, uint32 character, uint32 movement, int32 w, int32 key) :
		CreateObjectMessage(subtype, controllerIndex, position),
		azimuth(az),
		altitude(alt),
		groundNormal(ground),
		firstContactNormal(firstContact),
		secondContactNormal(secondContact),
		characterFlags(character),
		movementFlags(movement),
		weapon(w),
		playerKey(key)
{
}

CreateFighterMessage::~CreateFighterMessage() = default;

void CreateFighterMessage::Compress(Compressor& data) const
{
	CreateObjectMessage::Compress(data);
	data << azimuth << altitude << groundNormal << firstContactNormal << secondContactNormal << characterFlags;
	// These three are narrowed on the wire: movement bits above 0xFF are dropped, so 0x104 would
	// arrive as 0x04, and the key must fit -32768 to 32767.
	data << static_cast<uint8>(movementFlags) << static_cast<uint8>(weapon) << static_cast<int16>(playerKey);
}

bool CreateFighterMessage::Decompress(Decompressor& data)
{
	if (!CreateObjectMessage::Decompress(data)) return (false);

	// Order and widths must mirror Compress, or the fields that follow are misread.
	data >> azimuth >> altitude >> groundNormal >> firstContactNormal >> secondContactNormal >> characterFlags;
	data >> Narrow<uint8>(movementFlags) >> Narrow<uint8>(weapon) >> Narrow<int16>(playerKey);

	// A failed read is caught first, so the range check judges only values that arrived.
	if (data.Failed()) return (false);
	return (InWorldRange(azimuth, altitude, groundNormal, firstContactNormal, secondContactNormal));
}

CreateSoldierMessage::CreateSoldierMessage() : CreateFighterMessage(kCreateSoldier)
{
}

CreateSoldierMessage::CreateSoldierMessage(int32 controllerIndex, const Point3D& position, float az, float alt, const Vector3D& ground, const Vector3D& firstContact, const Vector3D& secondContact, uint32 character, uint32 movement, int32 w, int32 key) :
		CreateFighterMessage(kCreateSoldier, controllerIndex, position, az, alt, ground, firstContact, secondContact, character, movement, w, key)
{
}

CreateSoldierMessage::~CreateSoldierMessage() = default;
