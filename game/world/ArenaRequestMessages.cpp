/*
 * Packs and unpacks the requests a player makes, with the receiving half refusing view angles,
 * points and weapon slots that are out of range. Movement puts its bits ahead of the view angles,
 * which the base class writes and reads.
 */
#include "game/world/ArenaRequestMessages.h"

using namespace C4;

void ViewAngleMessage::Compress(Compressor& data) const
{
	data << azimuth << altitude;
}

bool ViewAngleMessage::Decompress(Decompressor& data)
{
	data >> azimuth >> altitude;
	return ((!data.Failed()) && (InWorldRange(azimuth, altitude)));
}

void MovementMessage::Compress(Compressor& data) const
{
	data << static_cast<uint8>(movementBits);
	ViewAngleMessage::Compress(data);
}

bool MovementMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint8>(movementBits);
	return (ViewAngleMessage::Decompress(data));
}

void InteractionMessage::Compress(Compressor& data) const
{
	data << point;
}

bool InteractionMessage::Decompress(Decompressor& data)
{
	data >> point;
	return ((!data.Failed()) && (InWorldRange(point)));
}

void WeaponSwitchMessage::Compress(Compressor& data) const
{
	data << static_cast<uint8>(weapon);
}

bool WeaponSwitchMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint8>(weapon);
	// A value read from an unsigned byte cannot be negative, so this leaves slots 0 to 7.
	return ((!data.Failed()) && (weapon < kWeaponSlotCount));
}
