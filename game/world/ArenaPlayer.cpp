/*
 * Keeps one participant's score, health, weapons and timers, and sends that player's machine the
 * changes it has to see. On the server, Damage credits the attacker through AddScore and then ends
 * in SetHealth or Kill. AddScore only raises a flag, while SetHealth, SetAmmo, GrantWeapon and
 * SetSpeedState send their message themselves. Health, damage and added points are 16.16 fixed
 * point; the stored score is split into whole points and a separate fraction.
 */
#include "game/world/ArenaPlayer.h"

#include <climits>

#include "network/C4ControllerMessage.h"
#include "core/C4Engine.h"
#include "core/C4Time.h"

#include "game/world/ArenaMessages.h"
#include "game/actors/FighterController.h"

using namespace C4;

const int32 kWeaponGivenAmmo[kWeaponCount] = {-1, -1, -1, -1, 20, 15, 50, 100};
// The 0 entries belong to the unlimited weapons; GrantWeapon tests the given amount first and does
// not read them.
const int32 kWeaponMaxAmmo[kWeaponCount] = {0, 0, 0, 0, 40, 40, 100, 200};

namespace
{
	bool LocalServer()
	{
		return ((TheMessageMgr) && (TheMessageMgr->Server()));
	}
}

ArenaPlayer::ArenaPlayer(PlayerKey key) : Player(key)
{
	// Everything has a value before the first character: no health, the blaster in hand, ammunition as a new
	// weapon brings it.
	playerState.score = 0;
	playerState.scoreFraction = 0;
	playerState.health = 0;
	playerState.weaponMask = 0;
	playerState.currentWeapon = kWeaponBlaster;
	playerState.pendingWeapon = 0;
	for (int32 w = 0; w < kWeaponCount; w++) playerState.ammo[w] = kWeaponGivenAmmo[w];
	playerState.speedState = kSpeedStateNormal;
}

ArenaPlayer::~ArenaPlayer()
{
	// A running boost must not call back into a record that is gone.
	SetSpeedBoostTimer(nullptr);
}

bool ArenaPlayer::MakePlayerName(const char *text, char (&name)[kMaxPlayerNameLength + 1])
{
	if (!text) text = "";

	int32 start = 0;
	while (text[start] == ' ') start++;

	// end stays one past the last character that is not a space, so inner spaces survive: "  Ann
	// Lee " gives start 2, end 9 and a length of 7. Spaces alone leave end at start, hence an
	// empty name and false.
	int32 end = start;
	for (int32 i = start; text[i] != 0; i++)
	{
		if (text[i] != ' ') end = i + 1;
	}

	int32 length = end - start;
	if (length > kMaxPlayerNameLength) length = kMaxPlayerNameLength;
	for (int32 i = 0; i < length; i++) name[i] = text[start + i];
	name[length] = 0;
	return (length != 0);
}

FighterController *ArenaPlayer::GetLocalController()
{
	const ArenaPlayer *player = GetLocal();
	return ((player) ? player->GetPlayerController() : nullptr);
}

void ArenaPlayer::AttachController(FighterController *controller, const ArenaPlayerState *state)
{
	playerController = controller;
	if (!controller) return;

	controller->SetFighterPlayer(this);
	if (state)
	{
		playerState = *state;

		// A saved block is outside data: the weapon indices must still name a slot.
		if (!ValidWeapon(playerState.currentWeapon)) playerState.currentWeapon = kWeaponBlaster;
		if (!ValidWeapon(playerState.pendingWeapon)) playerState.pendingWeapon = 0;
		// AddScore relies on a fraction of 0 to 65535, so that at most 1 is carried from it.
		playerState.scoreFraction &= 0xFFFF;

		controller->HandleWeaponChange(playerState.currentWeapon, 1);
	}
	else
	{
		playerState.health = kFullHealth;
		playerState.weaponMask = 1 << kWeaponBlaster;
		playerState.pendingWeapon = 0;
		for (int32 w = 0; w < kWeaponCount; w++) playerState.ammo[w] = 0;
		playerState.ammo[kWeaponBlaster] = -1;
	}
}

void ArenaPlayer::SetSpeedBoostTimer(Timer *timer)
{
	// Setting the timer already held must do nothing, or it would be deleted and then stored
	// again.
	if (timer == speedBoostTimer) return;

	if (speedBoostTimer)
	{
		if (TheTimeMgr) TheTimeMgr->RemoveTimer(speedBoostTimer);
		delete speedBoostTimer;
	}

	speedBoostTimer = timer;
}

int32 ArenaPlayer::GetSpeedBoostTime()
{
	const Variable *variable = (TheEngine) ? TheEngine->GetVariable("speedTimer") : nullptr;
	int32 seconds = (variable) ? variable->GetIntegerValue() : 5;

	constexpr int32 kMaxSeconds = INT_MAX / 1000;
	if (seconds < 0) seconds = 0;
	else if (seconds > kMaxSeconds) seconds = kMaxSeconds;
	return (seconds * 1000);
}

void ArenaPlayer::AddScore(int32 points)
{
	// Adding 1.5 (0x18000) to a fraction of 0.75 (0xC000) makes sum 0x14000: one point is carried,
	// the score grows by 2 and 0x4000 (0.25) stays. Negative points work too, as -0.5 splits into
	// -1 whole and +0.5.
	int32 sum = playerState.scoreFraction + (points & 0xFFFF);

	// Whole points saturate instead of wrapping at the int32 range.
	int64 score = static_cast<int64>(playerState.score) + (points >> 16) + (sum >> 16);
	playerState.score = (score > INT_MAX) ? INT_MAX : ((score < INT_MIN) ? INT_MIN : static_cast<int32>(score));
	playerState.scoreFraction = sum & 0xFFFF;
	playerFlags |= kPlayerScoreChanged;
}

void ArenaPlayer::SetHealth(int32 health)
{
	if (health == playerState.health) return;

	playerState.health = health;
	// Only whole points are sent, so a player with 0.5 left is told 0 while still alive here.
	SendMessage(HealthMessage(health >> 16));
}

void ArenaPlayer::SetSpeedState(int32 state)
{
	playerState.speedState = state;
	SendMessage(SpeedStateMessage(state));
}

void ArenaPlayer::GrantWeapon(int32 weapon)
{
	if (!ValidWeapon(weapon)) return;

	playerState.weaponMask |= 1U << weapon;

	// A weapon with unlimited ammunition stays unlimited; adding the tables' −1 would make it −2.
	int32 given = kWeaponGivenAmmo[weapon];
	int32& ammo = playerState.ammo[weapon];
	if (given < 0)
	{
		ammo = -1;
	}
	else
	{
		int64 count = static_cast<int64>(ammo) + given;
		// A grenade launcher granted to a player holding 30 rounds gives 30 + 20 = 50, which is
		// held at 40.
		ammo = (count < kWeaponMaxAmmo[weapon]) ? static_cast<int32>(count) : kWeaponMaxAmmo[weapon];
	}

	SendMessage(WeaponAmmoMessage(kMessageGrantWeapon, weapon, ammo));
}

void ArenaPlayer::SetAmmo(int32 weapon, int32 count)
{
	if ((!ValidWeapon(weapon)) || (count == playerState.ammo[weapon])) return;

	playerState.ammo[weapon] = count;
	SendMessage(WeaponAmmoMessage(kMessageAmmo, weapon, count));
}

bool ArenaPlayer::Damage(int32 amount, PlayerKey attackerKey)
{
	// A protection timer of 0 still protects; only a negative one lets damage in.
	if ((!LocalServer()) || (protectionTimer >= 0)) return (false);

	// The amount is cut to the health left, so 25 points of damage against 10 of health score the
	// attacker 10.
	if (amount > playerState.health) amount = playerState.health;
	if (amount > 0)
	{
		int32 remaining = playerState.health - amount;

		ArenaPlayer *attacker = Get(TheMessageMgr->GetPlayer(attackerKey));
		if ((attacker) && (attacker != this)) attacker->AddScore(amount);

		// Kill sets the health to 0 itself and returns early when none is left, so it must be
		// called with the old health still in place.
		if (remaining > 0) SetHealth(remaining);
		else Kill(attackerKey);
	}

	return (true);
}

void ArenaPlayer::Kill(PlayerKey attackerKey)
{
	if ((!LocalServer()) || (playerState.health <= 0)) return;

	SetHealth(0);
	playerState.pendingWeapon = 0;

	FighterController *controller = playerController;
	// Without a character no death messages go out and the respawn timer is left as it was.
	if (controller)
	{
		TheMessageMgr->SendMessageAll(ControllerMessage(kFighterMessageDeath, controller->GetControllerIndex()));
		TheMessageMgr->SendMessageAll(KillMessage(GetPlayerKey(), attackerKey));
		respawnTimer = kRespawnDelay;
	}
}

void ArenaPlayer::ExpireSpeedBoost(DeferredEvent *event, void *cookie)
{
	ArenaPlayer *player = static_cast<ArenaPlayer *>(cookie);
	player->SetSpeedState(kSpeedStateNormal);

	// The record keeps the timer (it deletes it when replaced or when the player goes).
	if (TheTimeMgr) TheTimeMgr->RemoveTimer(static_cast<Timer *>(event));
}

bool ArenaPlayer::TakeLogLine()
{
	return (logLineThrottle.Take());
}

int32 ArenaPlayer::AgeLogLines(int32 dt)
{
	if ((logLineThrottle.Idle()) || (!logLineThrottle.Age(dt))) return (0);

	// The count is read before Reset starts the throttle over.
	int32 count = logLineThrottle.GetLeftOutCount();
	logLineThrottle.Reset();
	return (count);
}
