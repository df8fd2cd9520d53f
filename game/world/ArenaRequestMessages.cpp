#include "ArenaRequestMessages.h"

using namespace C4;

void ViewMessage::Compress(Compressor& data) const
{
	data << azimuth << altitude;
}

bool ViewMessage::Decompress(Decompressor& data)
{
	data >> azimuth >> altitude;
	return (!data.Failed());
}

void MovementMessage::Compress(Compressor& data) const
{
	data << static_cast<uint8>(movementBits) << azimuth << altitude;
}

bool MovementMessage::Decompress(Decompressor& data)
{
	uint8 bits;
	data >> bits >> azimuth >> altitude;
	movementBits = bits;
	return (!data.Failed());
}

void FireMessage::Compress(Compressor& data) const
{
	data << azimuth << altitude;
}

bool FireMessage::Decompress(Decompressor& data)
{
	data >> azimuth >> altitude;
	return (!data.Failed());
}

void InteractionMessage::Compress(Compressor& data) const
{
	data << point;
}

bool InteractionMessage::Decompress(Decompressor& data)
{
	data >> point;
	return (!data.Failed());
}

void WeaponSwitchMessage::Compress(Compressor& data) const
{
	data << static_cast<uint8>(weapon);
}

bool WeaponSwitchMessage::Decompress(Decompressor& data)
{
	uint8 index;
	data >> index;
	weapon = index;
	return ((!data.Failed()) && (weapon < kWeaponSlotCount));
}
