#pragma once

#include <typeinfo>

#include "network/C4Messages.h"
#include "world/C4Node.h"
#include "core/C4Timer.h"

class FighterController;

constexpr C4::int32 kWeaponCount = 8;

enum : C4::int32
{
	kWeaponBlaster = 1,
	kWeaponGrenadeLauncher = 4,
	kWeaponRocketLauncher = 5,
	kWeaponPlasmaGun = 6,
	kWeaponProtonCannon = 7
};

enum : C4::uint32
{
	kPlayerObserver = 1 << 0,           // never gets a character
	kPlayerScoreChanged = 1 << 1,       // the score changed since the last score message
	kPlayerScoreboardOpen = 1 << 2
};

enum : C4::int32
{
	kSpeedStateNormal = 1,
	kSpeedStateBoosted = 2
};

constexpr C4::int32 kFullHealth = 100 << 16;       // health and score are 16.16 fixed point
constexpr C4::int32 kRespawnDelay = 1500;          // ms from a death until a new character may be asked for

// Ammunition by weapon index: what a weapon comes with (−1 unlimited), and the most a player can carry.
extern const C4::int32 kWeaponGivenAmmo[kWeaponCount];
extern const C4::int32 kWeaponMaxAmmo[kWeaponCount];

// The part of a player record that a saved game keeps: fifteen 32-bit words, copied as one block.
struct ArenaPlayerState
{
	C4::int32 score;
	C4::int32 scoreFraction;           // the low 16 bits of the score, 0 to 65535
	C4::int32 health;                  // 16.16
	C4::uint32 weaponMask;             // bit w: weapon w is owned
	C4::int32 currentWeapon;
	C4::int32 pendingWeapon;           // taken when firing ends; 0 none
	C4::int32 ammo[kWeaponCount];      // −1 unlimited
	C4::int32 speedState;
};

static_assert(sizeof(ArenaPlayerState) == 15 * 4, "the saved player block is fifteen 32-bit words");

// The game's record of one participant. On the server it is the authority: damage, death, pickups and scores
// change it there, and each change the player must see is sent to that player's machine.
class ArenaPlayer final : public C4::Player
{
	public:

		explicit ArenaPlayer(C4::PlayerKey key);
		~ArenaPlayer() override;

		// The record of an engine player, or null for a player that is not one of the game's.
		// The class is final, so comparing the dynamic type says what a dynamic_cast would, without walking the hierarchy.
		static ArenaPlayer *Get(C4::Player *player) { return (((player) && (typeid(*player) == typeid(ArenaPlayer))) ? static_cast<ArenaPlayer *>(player) : nullptr); }

		// The name a player takes from a text, as the player settings take it: without the spaces before and after,
		// at most kMaxPlayerNameLength characters. False when nothing is left, which is no name.
		static bool MakePlayerName(const char *text, char (&name)[C4::kMaxPlayerNameLength + 1]);

		// This machine's record; null without a message manager or while the local player is not one of the game's.
		static ArenaPlayer *GetLocal() { return ((C4::TheMessageMgr) ? Get(C4::TheMessageMgr->GetLocalPlayer()) : nullptr); }

		// The local player's character; null while there is none.
		static FighterController *GetLocalController();

		// The player's character; null while it has none.
		FighterController *GetPlayerController() const { return (playerController); }

		// Gives the record its character: with a saved state block the state comes back as it was saved, without
		// one the character starts fresh (full health, the blaster only). A null controller only lets go.
		void AttachController(FighterController *controller, const ArenaPlayerState *state = nullptr);

		const ArenaPlayerState& GetPlayerState() const { return (playerState); }

		C4::int32 GetScore() const { return (playerState.score); }
		C4::int32 GetScoreFraction() const { return (playerState.scoreFraction); }
		C4::int32 GetHealth() const { return (playerState.health); }
		C4::uint32 GetWeaponMask() const { return (playerState.weaponMask); }
		C4::int32 GetSpeedState() const { return (playerState.speedState); }

		// Bit w of the weapon mask, w taken modulo 32.
		bool HasWeapon(C4::int32 weapon) const { return (((playerState.weaponMask >> (static_cast<C4::uint32>(weapon) & 31)) & 1) != 0); }

		// Weapon indices outside 0..7 read 0 and change nothing.
		C4::int32 GetAmmo(C4::int32 weapon) const { return ((ValidWeapon(weapon)) ? playerState.ammo[weapon] : 0); }
		C4::int32 GetCurrentWeapon() const { return (playerState.currentWeapon); }
		void SetCurrentWeapon(C4::int32 weapon) { if (ValidWeapon(weapon)) playerState.currentWeapon = weapon; }
		C4::int32 GetPendingWeapon() const { return (playerState.pendingWeapon); }
		void SetPendingWeapon(C4::int32 weapon) { if (ValidWeapon(weapon)) playerState.pendingWeapon = weapon; }

		C4::uint32 GetPlayerFlags() const { return (playerFlags); }
		void SetPlayerFlags(C4::uint32 flags) { playerFlags = flags; }

		// Round trip in ms as the server's scoreboard last reported it; −1 before the first report.
		C4::int32 GetPlayerPing() const { return (playerPing); }
		void SetPlayerPing(C4::int32 ping) { playerPing = ping; }

		// The server's countdowns, in ms; −1 means none for the respawn and protection timers.
		C4::int32 GetScoreTimer() const { return (scoreTimer); }
		void SetScoreTimer(C4::int32 time) { scoreTimer = time; }
		C4::int32 GetScoreboardTimer() const { return (scoreboardTimer); }
		void SetScoreboardTimer(C4::int32 time) { scoreboardTimer = time; }
		C4::int32 GetRespawnTimer() const { return (respawnTimer); }
		void SetRespawnTimer(C4::int32 time) { respawnTimer = time; }
		C4::int32 GetProtectionTimer() const { return (protectionTimer); }
		void SetProtectionTimer(C4::int32 time) { protectionTimer = time; }

		// True from the server's spawn of a soldier for the player until the soldier's create message is handled, so
		// a second spawn request in between makes no second soldier.
		bool GetSpawnPending() const { return (spawnPending); }
		void SetSpawnPending(bool pending) { spawnPending = pending; }

		// On the server: the node whose use the player began, so that the end of the use reaches it even when the
		// aim has left it since. Null while nothing is in use.
		C4::Node *GetUsedNode() const { return (usedNode); }
		void SetUsedNode(C4::Node *node) { usedNode = node; }

		// A client stores what the server tells it about its own player; nothing is sent. Weapon indices outside 0..7
		// change nothing.
		void ReceiveScore(C4::int32 score) { playerState.score = score; }
		void ReceiveHealth(C4::int32 health) { playerState.health = health; }
		void ReceiveSpeedState(C4::int32 state) { playerState.speedState = state; }
		void ReceiveAmmo(C4::int32 weapon, C4::int32 count) { if (ValidWeapon(weapon)) playerState.ammo[weapon] = count; }
		void ReceiveWeapon(C4::int32 weapon, C4::int32 count) { if (ValidWeapon(weapon)) { playerState.weaponMask |= 1U << weapon; playerState.ammo[weapon] = count; } }

		// The timer of a running speed boost. The record owns it: a new one replaces and deletes the old one (which
		// is taken out of the time manager first), and the record's destructor deletes whatever it holds.
		C4::Timer *GetSpeedBoostTimer() const { return (speedBoostTimer); }
		void SetSpeedBoostTimer(C4::Timer *timer);

		// The length of a speed boost from "speedTimer" (seconds) in ms, held to 0..2147483 s so it cannot overflow.
		static C4::int32 GetSpeedBoostTime();

		// Adds 16.16 points: the fraction carries into the whole points. Marks the score as changed; the server task
		// sends it.
		void AddScore(C4::int32 points);

		// Store the value and tell the player: health only when it changed, the speed state always.
		void SetHealth(C4::int32 health);
		void SetSpeedState(C4::int32 state);

		// Gives a weapon with its ammunition, up to the weapon's maximum, and tells the player.
		void GrantWeapon(C4::int32 weapon);

		// Stores a weapon's ammunition and tells the player when it changed.
		void SetAmmo(C4::int32 weapon, C4::int32 count);

		// On the server: takes 16.16 damage from the player with the attacker key, who scores what it takes; kills
		// when nothing is left. False when the damage is refused (not the server, spawn protection).
		bool Damage(C4::int32 amount, C4::PlayerKey attackerKey);

		// On the server: the player dies, everyone is told, and the respawn delay starts. A player already dead
		// (no health left) is left alone.
		void Kill(C4::PlayerKey attackerKey);

		// The speed-boost timer's procedure (cookie: the record): back to normal speed.
		static void ExpireSpeedBoost(C4::DeferredEvent *event, void *cookie);

		// Lines of the message log that the player's chat and renames write, held as the engine holds error lines
		// about one connection: at most ReportThrottle::kMaxPerSecond in the second from the first, then one line with
		// the count left out. True when the player may write one more line now; otherwise it is counted as left out.
		bool TakeLogLine();

		// Advances the player's second of lines by dt ms: once it is over, the count of the lines left out in it
		// (0 for none), and the next line starts a new second.
		C4::int32 AgeLogLines(C4::int32 dt);

		// The lines left out in the second that runs now, which end with it.
		C4::int32 GetLeftOutLines() const { return (logLineThrottle.GetLeftOutCount()); }

	private:

		C4::Link<FighterController> playerController;
		ArenaPlayerState playerState;
		C4::uint32 playerFlags = 0;
		C4::int32 playerPing = -1;
		C4::int32 scoreTimer = 0;
		C4::int32 scoreboardTimer = 0;
		C4::int32 respawnTimer = -1;
		C4::int32 protectionTimer = -1;
		C4::Timer *speedBoostTimer = nullptr;
		bool spawnPending = false;
		C4::Link<C4::Node> usedNode;
		C4::ReportThrottle logLineThrottle;      // its second runs only from the first line

		static bool ValidWeapon(C4::int32 weapon) { return ((weapon >= 0) && (weapon < kWeaponCount)); }
};
