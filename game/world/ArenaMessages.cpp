/*
 * Packs the game's messages into a byte stream and rebuilds them from one. Many int32 fields are
 * narrowed to 8 or 16 bits on the way, and a Decompress must read the same widths in the same
 * order as its Compress wrote them. On the receiving side ConstructArenaMessage turns the type
 * into an empty object, whose Decompress then fills it and returns false when a read fails or a
 * checked limit is broken.
 */
#include "game/world/ArenaMessages.h"

#include "core/C4Text.h"

#include "game/world/ArenaRequestMessages.h"
#include "game/world/CreateObjectMessage.h"

using namespace C4;

ServerInfoMessage::ServerInfoMessage() : Message(kMessageServerInfo), playerCount(0), maxPlayerCount(0)
{
	gameName[0] = 0;
	worldName[0] = 0;
}

ServerInfoMessage::ServerInfoMessage(int32 players, int32 maxPlayers, const char *game, const char *world) : Message(kMessageServerInfo), playerCount(players), maxPlayerCount(maxPlayers)
{
	// A null name becomes an empty string. The arrays hold one char more than the limit passed
	// here, which leaves room for the terminator.
	Text::CopyText((game) ? game : "", gameName, kMaxGameNameLength);
	Text::CopyText((world) ? world : "", worldName, kMaxWorldNameLength);
}

void ServerInfoMessage::Compress(Compressor& data) const
{
	data << static_cast<uint16>(playerCount) << static_cast<uint16>(maxPlayerCount);
	data.WriteString(gameName, kMaxGameNameLength);
	data.WriteString(worldName, kMaxWorldNameLength);
}

bool ServerInfoMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint16>(playerCount) >> Narrow<uint16>(maxPlayerCount);
	// The counts are checked before the strings are read: 5 players of 4 is refused, 4 of 4
	// passes.
	if ((data.Failed()) || (playerCount > maxPlayerCount)) return (false);

	return ((data.ReadString(gameName, kMaxGameNameLength)) && (data.ReadString(worldName, kMaxWorldNameLength)));
}

WorldLoadMessage::WorldLoadMessage() : Message(kMessageWorldLoad), gameFlags(0)
{
	worldName[0] = 0;
}

WorldLoadMessage::WorldLoadMessage(int32 flags, const char *world) : Message(kMessageWorldLoad), gameFlags(flags)
{
	Text::CopyText((world) ? world : "", worldName, kMaxWorldNameLength);
}

void WorldLoadMessage::Compress(Compressor& data) const
{
	data << gameFlags;
	data.WriteString(worldName, kMaxWorldNameLength);
}

bool WorldLoadMessage::Decompress(Decompressor& data)
{
	data >> gameFlags;
	return (data.ReadString(worldName, kMaxWorldNameLength));
}

void ScoreMessage::Compress(Compressor& data) const
{
	// The score crosses as a full int32, since ArenaPlayer::AddScore lets whole points run to both
	// ends of that range.
	data << score;
}

bool ScoreMessage::Decompress(Decompressor& data)
{
	data >> score;
	return (!data.Failed());
}

void HealthMessage::Compress(Compressor& data) const
{
	data << static_cast<uint16>(health);
}

bool HealthMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint16>(health);
	return (!data.Failed());
}

void SpeedStateMessage::Compress(Compressor& data) const
{
	data << static_cast<uint16>(speedState);
}

bool SpeedStateMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint16>(speedState);
	return (!data.Failed());
}

void WeaponAmmoMessage::Compress(Compressor& data) const
{
	// The ammunition is signed on the wire so that -1, unlimited, survives the trip; the largest
	// count that fits is 32767.
	data << static_cast<uint8>(weapon) << static_cast<int16>(ammo);
}

bool WeaponAmmoMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint8>(weapon);
	// The index comes from an unsigned byte, so only the upper bound needs a test: 7 passes, 8 is
	// refused before the ammunition is read.
	if ((data.Failed()) || (weapon >= kWeaponSlotCount)) return (false);

	data >> Narrow<int16>(ammo);
	return (!data.Failed());
}

void BeamStartMessage::Compress(Compressor& data) const
{
	data << static_cast<int16>(playerKey) << static_cast<int16>(ammo);
}

bool BeamStartMessage::Decompress(Decompressor& data)
{
	data >> Narrow<int16>(playerKey) >> Narrow<int16>(ammo);
	return (!data.Failed());
}

void BeamStopMessage::Compress(Compressor& data) const
{
	data << static_cast<int16>(playerKey);
}

bool BeamStopMessage::Decompress(Decompressor& data)
{
	data >> Narrow<int16>(playerKey);
	return (!data.Failed());
}

void KillMessage::Compress(Compressor& data) const
{
	data << static_cast<int16>(victimKey) << static_cast<int16>(killerKey);
}

bool KillMessage::Decompress(Decompressor& data)
{
	data >> Narrow<int16>(victimKey) >> Narrow<int16>(killerKey);
	return (!data.Failed());
}

ScoreboardMessage::ScoreboardMessage() : Message(kMessageScoreboard), entryCount(0), entry{}
{
}

ScoreboardMessage::ScoreboardMessage(int32 count) : Message(kMessageScoreboard, kMessageUnreliable), entry{}
{
	// The count is held to 0..8, so -3 becomes 0 and 12 becomes 8; Compress loops up to it and
	// would otherwise read past the array.
	entryCount = (count < 0) ? 0 : ((count > kMaxScoreboardEntryCount) ? kMaxScoreboardEntryCount : count);
}

void ScoreboardMessage::Compress(Compressor& data) const
{
	data << static_cast<uint16>(entryCount);
	for (int32 i = 0; i < entryCount; i++)
	{
		// The wire order is key, ping, score, unlike the order in ScoreboardEntry. Ping is cut to
		// 16 bits, score keeps 32.
		data << static_cast<int16>(entry[i].playerKey) << static_cast<int16>(entry[i].ping) << entry[i].score;
	}
}

bool ScoreboardMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint16>(entryCount);
	// This test has to come before the loop, which writes into an array of eight entries: a count
	// of 9 would run past its end.
	if ((data.Failed()) || (entryCount > kMaxScoreboardEntryCount)) return (false);

	for (int32 i = 0; i < entryCount; i++)
	{
		data >> Narrow<int16>(entry[i].playerKey) >> Narrow<int16>(entry[i].ping) >> entry[i].score;
	}

	return (!data.Failed());
}

Message *ConstructArenaMessage(MessageType type, Decompressor& data)
{
	switch (type)
	{
		case kMessageServerInfo:
			return (new ServerInfoMessage);
		case kMessageWorldLoad:
			return (new WorldLoadMessage);
		case kMessageCreateObject:
		{
			// The subtype byte is consumed here, so the created object's Decompress starts at the
			// byte after it.
			uint8 subtype;
			data >> subtype;
			return ((data.Failed()) ? nullptr : CreateObjectMessage::ConstructCreateMessage(subtype));
		}
		case kMessageScore:
			return (new ScoreMessage);
		case kMessageHealth:
			return (new HealthMessage);
		case kMessageSpeedState:
			return (new SpeedStateMessage);
		case kMessageAmmo:
		case kMessageGrantWeapon:
			// Two types share this class, so the type is passed on to keep an ammunition update
			// apart from a granted weapon.
			return (new WeaponAmmoMessage(type));
		case kMessageBeamStart:
			return (new BeamStartMessage);
		case kMessageBeamStop:
			return (new BeamStopMessage);
		case kMessageKill:
			return (new KillMessage);
		case kMessageScoreboard:
			return (new ScoreboardMessage);
		case kMessageView:
			return (new ViewMessage);
		case kMessageBeginMovement:
		case kMessageEndMovement:
			return (new MovementMessage(type));
		case kMessageBeginPrimaryFire:
		case kMessageBeginSecondaryFire:
		case kMessageEndFire:
			return (new FireMessage(type));
		case kMessageBeginInteraction:
		case kMessageEndInteraction:
			return (new InteractionMessage(type));
		case kMessageSwitchWeapon:
		case kMessageAutoSwitchWeapon:
			return (new WeaponSwitchMessage(type));
		case kMessageRequestSpawn:
		case kMessageScoreboardOpen:
		case kMessageScoreboardClose:
		case kMessageChatTypingBegin:
		case kMessageChatTypingEnd:
			return (new RequestMessage(type));
		default:
			break;
	}

	return (nullptr);
}
