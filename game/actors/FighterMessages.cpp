/*
 * Carries a fighter's engagements, motion changes, icons, teleports, snapshots and weapon switches
 * over the network. The constructors that take values build a message to send, and Compress writes
 * those values to the stream. On the receiving end a message made with its type and index is
 * filled by Decompress, whose false result marks the data as unusable. Each Decompress must read
 * the same fields, in the same order and widths, as its Compress writes, so the two change
 * together.
 */
#include "game/actors/FighterMessages.h"

using namespace C4;

FighterEngageMessage::FighterEngageMessage(int32 index) : ControllerMessage(kFighterMessageEngage, index), targetIndex(0)
{
}

FighterEngageMessage::FighterEngageMessage(int32 index, int32 target, const Point3D& point) : ControllerMessage(kFighterMessageEngage, index), targetIndex(target), engagePoint(point)
{
}

FighterEngageMessage::~FighterEngageMessage() = default;

void FighterEngageMessage::Compress(Compressor& data) const
{
	// The target travels as 16 bits, so only an index from 0 to 65535 arrives unchanged; 65536
	// would arrive as 0.
	data << static_cast<uint16>(targetIndex) << engagePoint;
}

bool FighterEngageMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint16>(targetIndex) >> engagePoint;
	// The stream is tested first, so the range check judges the point only after every read has
	// succeeded.
	return ((!data.Failed()) && (InWorldRange(engagePoint)));
}

FighterDisengageMessage::FighterDisengageMessage(int32 index) : ControllerMessage(kFighterMessageDisengage, index), targetIndex(0)
{
}

FighterDisengageMessage::FighterDisengageMessage(int32 index, int32 target) : ControllerMessage(kFighterMessageDisengage, index), targetIndex(target)
{
}

FighterDisengageMessage::~FighterDisengageMessage() = default;

void FighterDisengageMessage::Compress(Compressor& data) const
{
	data << static_cast<uint16>(targetIndex);
}

bool FighterDisengageMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint16>(targetIndex);
	return (!data.Failed());
}

FighterMotionMessage::FighterMotionMessage(ControllerMessageType type, int32 index) : CharacterStateMessage(type, index), azimuth(0.0F), altitude(0.0F), motionBits(0)
{
}

// The type is a parameter because one layout serves both the start and the end of a motion; the
// bits say which keys changed.
FighterMotionMessage::FighterMotionMessage(ControllerMessageType type, int32 index, const Point3D& position, const Vector3D& velocity, float az, float alt, uint32 motion) : CharacterStateMessage(type, index, position, velocity), azimuth(az), altitude(alt), motionBits(motion)
{
}

FighterMotionMessage::~FighterMotionMessage() = default;

void FighterMotionMessage::Compress(Compressor& data) const
{
	CharacterStateMessage::Compress(data);
	// One byte holds the movement bits, the highest of which is 1 << 5: forward with jump is 1 +
	// 16 = 17. A movement bit above 1 << 7 would be lost here.
	data << azimuth << altitude << static_cast<uint8>(motionBits);
}

bool FighterMotionMessage::Decompress(Decompressor& data)
{
	// The base part was written first, so it is read first; if it fails, the fighter's own fields
	// are left unread.
	if (!CharacterStateMessage::Decompress(data)) return (false);

	data >> azimuth >> altitude >> Narrow<uint8>(motionBits);
	return ((!data.Failed()) && (InWorldRange(azimuth, altitude)));
}

FighterIconMessage::FighterIconMessage(ControllerMessageType type, int32 index, int32 icon) : ControllerMessage(type, index), iconIndex(icon)
{
}

FighterIconMessage::~FighterIconMessage() = default;

void FighterIconMessage::Compress(Compressor& data) const
{
	data << static_cast<uint8>(iconIndex);
}

bool FighterIconMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint8>(iconIndex);
	// An index equal to the count is already refused, so an accepted icon can index a table of
	// kFighterIconCount entries.
	return ((!data.Failed()) && (iconIndex < kFighterIconCount));
}

FighterTeleportMessage::FighterTeleportMessage(int32 index) : CharacterStateMessage(kFighterMessageTeleport, index), azimuth(0.0F), altitude(0.0F)
{
}

FighterTeleportMessage::FighterTeleportMessage(int32 index, const Point3D& position, const Vector3D& velocity, float az, float alt, const Point3D& point) : CharacterStateMessage(kFighterMessageTeleport, index, position, velocity), azimuth(az), altitude(alt), effectPoint(point)
{
}

FighterTeleportMessage::~FighterTeleportMessage() = default;

void FighterTeleportMessage::Compress(Compressor& data) const
{
	CharacterStateMessage::Compress(data);
	data << azimuth << altitude << effectPoint;
}

bool FighterTeleportMessage::Decompress(Decompressor& data)
{
	if (!CharacterStateMessage::Decompress(data)) return (false);

	data >> azimuth >> altitude >> effectPoint;
	// The effect point is separate from the position in the base part, so it needs its own range
	// check.
	return ((!data.Failed()) && (InWorldRange(azimuth, altitude, effectPoint)));
}

FighterSnapshotMessage::FighterSnapshotMessage(int32 index) : ControllerMessage(kFighterMessageSnapshot, index), azimuth(0.0F), altitude(0.0F)
{
}

// Sent unreliable, since snapshots are periodic and a later one brings newer state. Position and
// velocity are this message's own fields, not a base part as in the motion and teleport messages.
FighterSnapshotMessage::FighterSnapshotMessage(int32 index, const Point3D& p, const Vector3D& v, float az, float alt) : ControllerMessage(kFighterMessageSnapshot, index, kMessageUnreliable), position(p), velocity(v), azimuth(az), altitude(alt)
{
}

FighterSnapshotMessage::~FighterSnapshotMessage() = default;

void FighterSnapshotMessage::Compress(Compressor& data) const
{
	data << position << velocity << azimuth << altitude;
}

bool FighterSnapshotMessage::Decompress(Decompressor& data)
{
	data >> position >> velocity >> azimuth >> altitude;
	return ((!data.Failed()) && (InWorldRange(position, velocity, azimuth, altitude)));
}

FighterWeaponMessage::FighterWeaponMessage(int32 index, int32 w) : ControllerMessage(kFighterMessageWeapon, index), weapon(w)
{
}

FighterWeaponMessage::~FighterWeaponMessage() = default;

void FighterWeaponMessage::Compress(Compressor& data) const
{
	data << static_cast<uint8>(weapon);
}

bool FighterWeaponMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint8>(weapon);
	// The weapon must be below the count, and it crosses as one byte, so weapon numbers have to
	// stay within 255.
	return ((!data.Failed()) && (weapon < kFighterWeaponCount));
}
