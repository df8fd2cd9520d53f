#pragma once

#include "network/C4Messages.h"

// The game's network messages. The engine writes each one's type byte; Compress writes the fields in wire order.
// The requests a player's machine sends to the server are in ArenaRequestMessages.h, object creation in
// CreateObjectMessage.h.

enum : C4::MessageType
{
	kMessageServerInfo = 16,
	kMessageWorldLoad = 17,
	kMessageCreateObject = 19,
	kMessageScore = 20,
	kMessageHealth = 21,
	kMessageSpeedState = 22,
	kMessageAmmo = 23,
	kMessageGrantWeapon = 24,
	kMessageBeamStart = 25,
	kMessageBeamStop = 26,
	kMessageKill = 27,
	kMessageScoreboard = 28,
	kMessageView = 29,
	kMessageBeginMovement = 30,
	kMessageEndMovement = 31,
	kMessageBeginPrimaryFire = 32,
	kMessageBeginSecondaryFire = 33,
	kMessageEndFire = 34,
	kMessageBeginInteraction = 35,
	kMessageEndInteraction = 36,
	kMessageSwitchWeapon = 37,
	kMessageAutoSwitchWeapon = 38,
	kMessageRequestSpawn = 39,
	kMessageScoreboardOpen = 40,
	kMessageScoreboardClose = 41,
	kMessageChatTypingBegin = 42,
	kMessageChatTypingEnd = 43
};

constexpr C4::int32 kMaxGameNameLength = 63;
constexpr C4::int32 kMaxWorldNameLength = 95;
constexpr C4::int32 kWeaponSlotCount = 8;
constexpr C4::int32 kMaxScoreboardEntryCount = 8;

// A server's answer to a server query, sent without a connection.
class ServerInfoMessage : public C4::Message
{
	public:

		ServerInfoMessage();
		ServerInfoMessage(C4::int32 playerCount, C4::int32 maxPlayerCount, const char *gameName, const char *worldName);

		C4::int32 GetPlayerCount() const { return (playerCount); }
		C4::int32 GetMaxPlayerCount() const { return (maxPlayerCount); }
		const char *GetGameName() const { return (gameName); }
		const char *GetWorldName() const { return (worldName); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 playerCount;
		C4::int32 maxPlayerCount;
		char gameName[kMaxGameNameLength + 1];
		char worldName[kMaxWorldNameLength + 1];
};

// The server tells a newly initialized player which world to load.
class WorldLoadMessage : public C4::Message
{
	public:

		WorldLoadMessage();
		WorldLoadMessage(C4::int32 gameFlags, const char *worldName);

		C4::int32 GetGameFlags() const { return (gameFlags); }
		const char *GetWorldName() const { return (worldName); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 gameFlags;
		char worldName[kMaxWorldNameLength + 1];
};

// A player's whole points, sent to that player.
class ScoreMessage : public C4::Message
{
	public:

		ScoreMessage() : C4::Message(kMessageScore), score(0) {}
		explicit ScoreMessage(C4::int32 points) : C4::Message(kMessageScore), score(points) {}

		C4::int32 GetScore() const { return (score); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 score;
};

// The integer part of a player's health, sent to that player.
class HealthMessage : public C4::Message
{
	public:

		HealthMessage() : C4::Message(kMessageHealth), health(0) {}
		explicit HealthMessage(C4::int32 value) : C4::Message(kMessageHealth), health(value) {}

		// The most whole points a 16.16 value holds: the wire carries up to 65535, which would wrap to a negative health.
		static constexpr C4::int32 kMaxWholeHealth = 0x7FFF;

		C4::int32 GetHealth() const { return (health); }

		// The health as the receiver holds it, in 16.16; a value past kMaxWholeHealth saturates there.
		C4::int32 GetFixedHealth() const { return (((health < kMaxWholeHealth) ? health : kMaxWholeHealth) << 16); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 health;
};

// A player's speed state (1 normal, 2 boosted), sent to that player.
class SpeedStateMessage : public C4::Message
{
	public:

		SpeedStateMessage() : C4::Message(kMessageSpeedState), speedState(0) {}
		explicit SpeedStateMessage(C4::int32 state) : C4::Message(kMessageSpeedState), speedState(state) {}

		C4::int32 GetSpeedState() const { return (speedState); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 speedState;
};

// A weapon slot's ammunition (23) or a weapon granted with its ammunition (24); -1 is unlimited.
class WeaponAmmoMessage : public C4::Message
{
	public:

		explicit WeaponAmmoMessage(C4::MessageType type) : C4::Message(type), weapon(0), ammo(0) {}
		WeaponAmmoMessage(C4::MessageType type, C4::int32 weaponIndex, C4::int32 ammunition) : C4::Message(type), weapon(weaponIndex), ammo(ammunition) {}

		C4::int32 GetWeapon() const { return (weapon); }
		C4::int32 GetAmmo() const { return (ammo); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 weapon;
		C4::int32 ammo;
};

// A player's proton beam starts, with the ammunition left.
class BeamStartMessage : public C4::Message
{
	public:

		BeamStartMessage() : C4::Message(kMessageBeamStart), playerKey(0), ammo(0) {}
		BeamStartMessage(C4::int32 key, C4::int32 ammunition) : C4::Message(kMessageBeamStart), playerKey(key), ammo(ammunition) {}

		C4::int32 GetPlayerKey() const { return (playerKey); }
		C4::int32 GetAmmo() const { return (ammo); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 playerKey;
		C4::int32 ammo;
};

// A player's proton beam stops.
class BeamStopMessage : public C4::Message
{
	public:

		BeamStopMessage() : C4::Message(kMessageBeamStop), playerKey(0) {}
		explicit BeamStopMessage(C4::int32 key) : C4::Message(kMessageBeamStop), playerKey(key) {}

		C4::int32 GetPlayerKey() const { return (playerKey); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 playerKey;
};

// A death, told to every machine; the killer key may name nobody.
class KillMessage : public C4::Message
{
	public:

		KillMessage() : C4::Message(kMessageKill), victimKey(0), killerKey(0) {}
		KillMessage(C4::int32 victim, C4::int32 killer) : C4::Message(kMessageKill), victimKey(victim), killerKey(killer) {}

		C4::int32 GetVictimKey() const { return (victimKey); }
		C4::int32 GetKillerKey() const { return (killerKey); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 victimKey;
		C4::int32 killerKey;
};

struct ScoreboardEntry
{
	C4::int32 playerKey;
	C4::int32 score;
	C4::int32 ping;
};

// Up to eight players' scores and pings, for a player who has the scoreboard open. Sent unreliably.
class ScoreboardMessage : public C4::Message
{
	public:

		ScoreboardMessage();

		// The sender fills the entries afterwards; a count above the capacity is held at it.
		explicit ScoreboardMessage(C4::int32 count);

		C4::int32 GetEntryCount() const { return (entryCount); }
		ScoreboardEntry *GetEntry(C4::int32 index) { return (&entry[index]); }
		const ScoreboardEntry *GetEntry(C4::int32 index) const { return (&entry[index]); }

		void Compress(C4::Compressor& data) const override;
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::int32 entryCount;
		ScoreboardEntry entry[kMaxScoreboardEntryCount];
};

// Builds the empty message of a received game type, or null for a type the game does not have (the engine then
// drops the rest of the packet). Type 19 reads its create subtype first.
C4::Message *ConstructArenaMessage(C4::MessageType type, C4::Decompressor& data);
