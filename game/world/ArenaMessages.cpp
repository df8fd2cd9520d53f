#include "ArenaMessages.h"

#include "C4Text.h"

#include "ArenaRequestMessages.h"
#include "CreateObjectMessage.h"

using namespace C4;

ServerInfoMessage::ServerInfoMessage() : Message(kMessageServerInfo), playerCount(0), maxPlayerCount(0)
{
	gameName[0] = 0;
	worldName[0] = 0;
}

ServerInfoMessage::ServerInfoMessage(int32 players, int32 maxPlayers, const char *game, const char *world) : Message(kMessageServerInfo), playerCount(players), maxPlayerCount(maxPlayers)
{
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
	uint16 players, maxPlayers;
	data >> players >> maxPlayers;
	playerCount = players;
	maxPlayerCount = maxPlayers;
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
	uint16 value;
	data >> value;
	health = value;
	return (!data.Failed());
}

void SpeedStateMessage::Compress(Compressor& data) const
{
	data << static_cast<uint16>(speedState);
}

bool SpeedStateMessage::Decompress(Decompressor& data)
{
	uint16 value;
	data >> value;
	speedState = value;
	return (!data.Failed());
}

void WeaponAmmoMessage::Compress(Compressor& data) const
{
	data << static_cast<uint8>(weapon) << static_cast<int16>(ammo);
}

bool WeaponAmmoMessage::Decompress(Decompressor& data)
{
	uint8 index;
	data >> index;
	weapon = index;
	if ((data.Failed()) || (weapon >= kWeaponSlotCount)) return (false);

	int16 value;
	data >> value;
	ammo = value;
	return (!data.Failed());
}

void BeamStartMessage::Compress(Compressor& data) const
{
	data << static_cast<int16>(playerKey) << static_cast<int16>(ammo);
}

bool BeamStartMessage::Decompress(Decompressor& data)
{
	int16 key, value;
	data >> key >> value;
	playerKey = key;
	ammo = value;
	return (!data.Failed());
}

void BeamStopMessage::Compress(Compressor& data) const
{
	data << static_cast<int16>(playerKey);
}

bool BeamStopMessage::Decompress(Decompressor& data)
{
	int16 key;
	data >> key;
	playerKey = key;
	return (!data.Failed());
}

void KillMessage::Compress(Compressor& data) const
{
	data << static_cast<int16>(victimKey) << static_cast<int16>(killerKey);
}

bool KillMessage::Decompress(Decompressor& data)
{
	int16 victim, killer;
	data >> victim >> killer;
	victimKey = victim;
	killerKey = killer;
	return (!data.Failed());
}

ScoreboardMessage::ScoreboardMessage() : Message(kMessageScoreboard), entryCount(0), entry{}
{
}

ScoreboardMessage::ScoreboardMessage(int32 count) : Message(kMessageScoreboard, kMessageUnreliable), entry{}
{
	entryCount = (count < 0) ? 0 : ((count > kMaxScoreboardEntryCount) ? kMaxScoreboardEntryCount : count);
}

void ScoreboardMessage::Compress(Compressor& data) const
{
	data << static_cast<uint16>(entryCount);
	for (int32 i = 0; i < entryCount; i++)
	{
		data << static_cast<int16>(entry[i].playerKey) << static_cast<int16>(entry[i].ping) << entry[i].score;
	}
}

bool ScoreboardMessage::Decompress(Decompressor& data)
{
	uint16 count;
	data >> count;
	entryCount = count;
	if ((data.Failed()) || (entryCount > kMaxScoreboardEntryCount)) return (false);

	for (int32 i = 0; i < entryCount; i++)
	{
		int16 key, ping;
		data >> key >> ping >> entry[i].score;
		entry[i].playerKey = key;
		entry[i].ping = ping;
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
