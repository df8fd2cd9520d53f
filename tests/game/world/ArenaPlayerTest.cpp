// The player record: scores, damage, death, weapons and the speed boost, and exactly what each sends to whom.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "network/C4ControllerMessage.h"
#include "support/MessageTestSession.h"

#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/actors/FighterController.h"

using namespace C4;
using MessageTest::Bytes;
using MessageTest::Packet;
using MessageTest::Session;

namespace
{
	Player *NewRecord(PlayerKey key, void *)
	{
		return (new ArenaPlayer(key));
	}

	// A fighter that remembers the weapon changes the record asks of it.
	class TestFighter : public FighterController
	{
		public:

			std::vector<std::pair<int32, int32>> weaponChanges;

			TestFighter() : FighterController('sold') {}

			void HandleWeaponChange(int32 weapon, int32 flags) override { weaponChanges.emplace_back(weapon, flags); }
	};

	// A timer that tells when it is destroyed.
	class WatchedTimer : public Timer
	{
		public:

			bool *destroyed;

			WatchedTimer(int32 time, bool *flag, void *cookie) : Timer(time, &ArenaPlayer::ExpireSpeedBoost, cookie), destroyed(flag) {}
			~WatchedTimer() override { *destroyed = true; }
	};

	// A host with two joined clients, every record an ArenaPlayer.
	class ArenaPlayerTest : public ::testing::Test
	{
		protected:

			std::unique_ptr<Session> session;
			PlayerKey firstKey = kPlayerNone;
			PlayerKey secondKey = kPlayerNone;

			void SetUp() override
			{
				session = std::make_unique<Session>();
				session->messages->SetPlayerConstructor(&NewRecord);
				session->application.constructor = &ConstructArenaMessage;
				firstKey = session->Join(Session::ClientAddress(1), "first");
				secondKey = session->Join(Session::ClientAddress(2), "second");
				session->transport.ClearSent();
			}

			void TearDown() override
			{
				session.reset();
			}

			ArenaPlayer *Record(PlayerKey key) const { return (ArenaPlayer::Get(session->messages->GetPlayer(key))); }
			ArenaPlayer *First() const { return (Record(firstKey)); }
			ArenaPlayer *Second() const { return (Record(secondKey)); }

			// Everything sent reliably to client n since the last ClearSent, as one run of bytes.
			Bytes SentTo(int n)
			{
				session->Frame();
				Bytes all;
				for (const Bytes& packet : session->Sent(Session::ClientAddress(n))) all.insert(all.end(), packet.begin(), packet.end());
				return (all);
			}

			void ClearSent()
			{
				session->Frame();
				session->transport.ClearSent();
			}
	};
}

TEST_F(ArenaPlayerTest, EveryFieldHasAValueBeforeTheFirstCharacter)
{
	ArenaPlayer record(7);
	const ArenaPlayerState& state = record.GetPlayerState();

	EXPECT_EQ(record.GetPlayerController(), nullptr);
	EXPECT_EQ(state.score, 0);
	EXPECT_EQ(state.scoreFraction, 0);
	EXPECT_EQ(state.health, 0);
	EXPECT_EQ(state.weaponMask, 0U);
	EXPECT_EQ(state.currentWeapon, kWeaponBlaster);
	EXPECT_EQ(state.pendingWeapon, 0);
	for (int32 w = 0; w < kWeaponCount; w++) EXPECT_EQ(state.ammo[w], kWeaponGivenAmmo[w]) << "weapon " << w;
	EXPECT_EQ(state.speedState, kSpeedStateNormal);
	EXPECT_EQ(record.GetPlayerFlags(), 0U);
	EXPECT_EQ(record.GetPlayerPing(), -1);
	EXPECT_EQ(record.GetScoreTimer(), 0);
	EXPECT_EQ(record.GetScoreboardTimer(), 0);
	EXPECT_EQ(record.GetRespawnTimer(), -1);
	EXPECT_EQ(record.GetProtectionTimer(), -1);
	EXPECT_EQ(record.GetSpeedBoostTimer(), nullptr);

	// Weapon indices outside 0..7 neither read nor write outside the table.
	record.SetCurrentWeapon(8);
	record.SetPendingWeapon(-1);
	EXPECT_EQ(record.GetCurrentWeapon(), kWeaponBlaster);
	EXPECT_EQ(record.GetPendingWeapon(), 0);
	EXPECT_EQ(record.GetAmmo(8), 0);
	EXPECT_EQ(record.GetAmmo(-1), 0);
}

TEST_F(ArenaPlayerTest, AddScoreCarriesTheFraction)
{
	struct Case
	{
		std::vector<int32> points;
		int repeat;
		int32 score;
		int32 fraction;
	};

	const Case cases[] =
	{
		{{0x18000, 0x18000}, 1, 3, 0},                 // 1.5 twice
		{{0x8000}, 3, 1, 0x8000},
		{{0x0001, 0xFFFF}, 1, 1, 0},
		{{0x140000}, 1, 20, 0},
		{{-0x10000}, 1, -1, 0},
		{{0x7FFF0000}, 65540, 0x7FFFFFFF, 0}          // whole points saturate instead of wrapping
	};

	for (const Case& c : cases)
	{
		ArenaPlayer record(7);
		for (int i = 0; i < c.repeat; i++)
		{
			for (int32 points : c.points) record.AddScore(points);
		}

		EXPECT_EQ(record.GetScore(), c.score) << c.points[0];
		EXPECT_EQ(record.GetScoreFraction(), c.fraction) << c.points[0];
		EXPECT_EQ(record.GetPlayerFlags() & kPlayerScoreChanged, kPlayerScoreChanged);
	}

	// The score goes out with the server task, never from AddScore.
	First()->AddScore(0x50000);
	EXPECT_TRUE(SentTo(1).empty());
}

TEST_F(ArenaPlayerTest, DamageOnTheServer)
{
	constexpr int32 kUnknownKey = 999;

	struct Case
	{
		const char *name;
		int32 amount;
		int attacker;                  // 0 none, 1 the victim itself, 2 the second player, 3 a key of nobody
		bool protection;
		bool accepted;
		int32 health;                  // of the victim afterwards, 16.16
		int32 attackerScore;
		int32 attackerFraction;
	};

	const Case cases[] =
	{
		{"overkill by another player", 30 << 16, 2, false, true, 0, 20, 0},
		{"a hit by another player", 10 << 16, 2, false, true, 10 << 16, 10, 0},
		{"half a point", 0x8000, 2, false, true, (20 << 16) - 0x8000, 0, 0x8000},
		{"self damage scores nothing", 10 << 16, 1, false, true, 10 << 16, 0, 0},
		{"an attacker who is nobody", 10 << 16, 3, false, true, 10 << 16, 0, 0},
		{"spawn protection", 10 << 16, 2, true, false, 20 << 16, 0, 0},
		{"no damage", 0, 2, false, true, 20 << 16, 0, 0},
		{"negative damage heals nobody", -(5 << 16), 2, false, true, 20 << 16, 0, 0}
	};

	for (const Case& c : cases)
	{
		TearDown();
		SetUp();
		ArenaPlayer *victim = First();
		ArenaPlayer *other = Second();
		victim->SetHealth(20 << 16);
		if (c.protection) victim->SetProtectionTimer(0);
		ClearSent();

		PlayerKey attackerKey = (c.attacker == 1) ? firstKey : ((c.attacker == 2) ? secondKey : kUnknownKey);
		EXPECT_EQ(victim->Damage(c.amount, attackerKey), c.accepted) << c.name;
		EXPECT_EQ(victim->GetHealth(), c.health) << c.name;
		EXPECT_EQ(other->GetScore(), c.attackerScore) << c.name;
		EXPECT_EQ(other->GetScoreFraction(), c.attackerFraction) << c.name;
		EXPECT_EQ(victim->GetScore(), 0) << c.name;

		// The victim hears of its new health (integer part) only when it changed.
		Bytes expected;
		if (c.health != (20 << 16))
		{
			HealthMessage health(c.health >> 16);
			expected = Packet(health);
		}

		EXPECT_EQ(SentTo(1), expected) << c.name;
		EXPECT_TRUE(SentTo(2).empty()) << c.name;
	}
}

TEST_F(ArenaPlayerTest, ClientsNeitherTakeDamageNorDie)
{
	session.reset();
	session = std::make_unique<Session>();
	session->messages->SetPlayerConstructor(&NewRecord);
	session->Accept(5);

	ArenaPlayer *local = ArenaPlayer::Get(session->messages->GetLocalPlayer());
	ASSERT_NE(local, nullptr);
	local->SetHealth(50 << 16);

	EXPECT_FALSE(local->Damage(10 << 16, kPlayerServer));
	local->Kill(kPlayerServer);
	EXPECT_EQ(local->GetHealth(), 50 << 16);
}

TEST_F(ArenaPlayerTest, ChangesAreSentToThePlayerOnlyWhenTheyShouldBe)
{
	ArenaPlayer *record = First();
	record->SetAmmo(kWeaponGrenadeLauncher, 0);
	ClearSent();

	record->SetHealth(50 << 16);
	record->SetHealth(50 << 16);             // the same: nothing
	record->SetHealth((50 << 16) + 0x4000);  // the same integer part, but a change
	record->SetSpeedState(kSpeedStateBoosted);
	record->SetSpeedState(kSpeedStateBoosted);     // always sent
	record->GrantWeapon(kWeaponGrenadeLauncher);
	record->SetAmmo(kWeaponGrenadeLauncher, 20);   // the same: nothing
	record->SetAmmo(kWeaponGrenadeLauncher, 7);
	record->SetAmmo(kWeaponCount, 3);              // no such slot: nothing

	HealthMessage health(50);
	SpeedStateMessage speed(kSpeedStateBoosted);
	WeaponAmmoMessage grant(kMessageGrantWeapon, kWeaponGrenadeLauncher, 20);
	WeaponAmmoMessage ammo(kMessageAmmo, kWeaponGrenadeLauncher, 7);
	EXPECT_EQ(SentTo(1), Packet(health, health, speed, speed, grant, ammo));
	EXPECT_TRUE(SentTo(2).empty());
}

TEST_F(ArenaPlayerTest, GrantWeaponSaturatesAtTheMaximum)
{
	ArenaPlayer *record = First();
	record->SetAmmo(kWeaponGrenadeLauncher, 0);
	record->SetAmmo(kWeaponBlaster, -1);
	ClearSent();

	struct Step
	{
		int32 weapon;
		int32 ammo;
	};

	const Step steps[] = {{kWeaponGrenadeLauncher, 20}, {kWeaponGrenadeLauncher, 40}, {kWeaponGrenadeLauncher, 40}, {kWeaponBlaster, -1}};

	Bytes expected;
	for (const Step& step : steps)
	{
		record->GrantWeapon(step.weapon);
		EXPECT_EQ(record->GetAmmo(step.weapon), step.ammo) << step.weapon;
		EXPECT_TRUE(record->HasWeapon(step.weapon));

		WeaponAmmoMessage message(kMessageGrantWeapon, step.weapon, step.ammo);
		Bytes part = Packet(message);
		expected.insert(expected.end(), part.begin(), part.end());
	}

	record->GrantWeapon(kWeaponCount);
	record->GrantWeapon(-1);
	EXPECT_EQ(SentTo(1), expected);

	EXPECT_EQ(record->GetWeaponMask(), (1U << kWeaponGrenadeLauncher) | (1U << kWeaponBlaster));
	EXPECT_TRUE(record->HasWeapon(kWeaponGrenadeLauncher + 32));
	EXPECT_FALSE(record->HasWeapon(kWeaponRocketLauncher));
}

TEST_F(ArenaPlayerTest, KillWithAndWithoutACharacter)
{
	// Without a character: only the health goes to 0.
	ArenaPlayer *other = Second();
	other->SetHealth(50 << 16);
	ClearSent();
	other->Kill(firstKey);

	HealthMessage dead(0);
	EXPECT_EQ(other->GetHealth(), 0);
	EXPECT_EQ(other->GetRespawnTimer(), -1);
	EXPECT_EQ(SentTo(2), Packet(dead));
	EXPECT_TRUE(SentTo(1).empty());

	// With one: everyone is told of the death and the kill, and the respawn delay starts.
	TestFighter fighter;
	fighter.SetControllerIndex(7);
	ArenaPlayer *victim = First();
	victim->AttachController(&fighter);
	victim->SetPendingWeapon(kWeaponRocketLauncher);
	ClearSent();

	victim->Kill(secondKey);

	ControllerMessage death(kFighterMessageDeath, 7);
	KillMessage kill(firstKey, secondKey);
	EXPECT_EQ(SentTo(1), Packet(dead, death, kill));
	EXPECT_EQ(SentTo(2), Packet(death, kill));
	EXPECT_EQ(victim->GetHealth(), 0);
	EXPECT_EQ(victim->GetPendingWeapon(), 0);
	EXPECT_EQ(victim->GetRespawnTimer(), kRespawnDelay);
	EXPECT_EQ(victim->GetScore(), 0);
	EXPECT_EQ(Second()->GetScore(), 0);

	// A second kill of the dead player changes and sends nothing.
	ClearSent();
	victim->SetRespawnTimer(100);
	victim->Kill(secondKey);
	EXPECT_EQ(victim->GetRespawnTimer(), 100);
	EXPECT_TRUE(SentTo(1).empty());
	EXPECT_TRUE(SentTo(2).empty());

	victim->AttachController(nullptr);
}

TEST_F(ArenaPlayerTest, AttachControllerFreshOrFromASavedState)
{
	ArenaPlayer *record = First();
	record->AddScore(5 << 16);
	record->SetSpeedState(kSpeedStateBoosted);
	record->SetCurrentWeapon(kWeaponPlasmaGun);

	// Fresh: full health and the blaster; score, weapon in hand and speed state stay.
	TestFighter fresh;
	record->AttachController(&fresh);
	const ArenaPlayerState& state = record->GetPlayerState();
	EXPECT_EQ(record->GetPlayerController(), &fresh);
	EXPECT_EQ(fresh.GetFighterPlayer(), record);
	EXPECT_EQ(state.health, kFullHealth);
	EXPECT_EQ(state.weaponMask, 1U << kWeaponBlaster);
	for (int32 w = 0; w < kWeaponCount; w++) EXPECT_EQ(state.ammo[w], (w == kWeaponBlaster) ? -1 : 0) << "weapon " << w;
	EXPECT_EQ(state.score, 5);
	EXPECT_EQ(state.currentWeapon, kWeaponPlasmaGun);
	EXPECT_EQ(state.speedState, kSpeedStateBoosted);
	EXPECT_TRUE(fresh.weaponChanges.empty());

	// From a saved block, which is outside data: weapon indices and the fraction are kept in range.
	ArenaPlayerState saved = {12, 0x1FFFF, 30 << 16, 0x30, 9, -3, {-1, -1, -1, -1, 7, 0, 0, 0}, kSpeedStateNormal};
	TestFighter restored;
	record->AttachController(&restored, &saved);
	EXPECT_EQ(state.score, 12);
	EXPECT_EQ(state.scoreFraction, 0xFFFF);
	EXPECT_EQ(state.health, 30 << 16);
	EXPECT_EQ(state.weaponMask, 0x30U);
	EXPECT_EQ(state.currentWeapon, kWeaponBlaster);
	EXPECT_EQ(state.pendingWeapon, 0);
	EXPECT_EQ(state.ammo[4], 7);
	ASSERT_EQ(restored.weaponChanges.size(), 1U);
	EXPECT_EQ(restored.weaponChanges[0], std::make_pair(int32(kWeaponBlaster), int32(1)));

	// Letting go changes nothing else, and a character that goes leaves no pointer behind.
	record->AttachController(nullptr);
	EXPECT_EQ(record->GetPlayerController(), nullptr);
	EXPECT_EQ(state.health, 30 << 16);
	{
		TestFighter shortLived;
		record->AttachController(&shortLived);
	}

	EXPECT_EQ(record->GetPlayerController(), nullptr);
}

TEST_F(ArenaPlayerTest, TheRecordOwnsItsSpeedBoostTimer)
{
	struct Case
	{
		const char *text;
		int32 time;
	};

	const Case cases[] = {{"5", 5000}, {"0", 0}, {"-3", 0}, {"abc", 0}, {"2147483", 2147483000}, {"99999999", 2147483000}};
	for (const Case& c : cases)
	{
		TheEngine->InitVariable("speedTimer", "5", kVariablePermanent)->SetValue(c.text);
		EXPECT_EQ(ArenaPlayer::GetSpeedBoostTime(), c.time) << c.text;
	}

	TheEngine->GetVariable("speedTimer")->SetValue("1");

	ArenaPlayer *record = First();
	bool firstGone = false, secondGone = false;
	WatchedTimer *first = new WatchedTimer(ArenaPlayer::GetSpeedBoostTime(), &firstGone, record);
	record->SetSpeedBoostTimer(first);
	TheTimeMgr->AddTimer(first);

	// A second boost replaces the first: taken out of the time manager and deleted.
	WatchedTimer *second = new WatchedTimer(ArenaPlayer::GetSpeedBoostTime(), &secondGone, record);
	record->SetSpeedBoostTimer(second);
	TheTimeMgr->AddTimer(second);
	EXPECT_TRUE(firstGone);
	EXPECT_EQ(TheTimeMgr->GetTimerList().GetElementCount(), 1);

	// It runs out: normal speed again, the timer leaves the time manager but stays the record's.
	record->SetSpeedState(kSpeedStateBoosted);
	ClearSent();
	for (int frame = 0; frame < 1000 / TheTimeMgr->GetDeltaTime() + 1; frame++) TheTimeMgr->TimeTask();
	EXPECT_EQ(record->GetSpeedState(), kSpeedStateNormal);
	EXPECT_FALSE(secondGone);
	EXPECT_EQ(record->GetSpeedBoostTimer(), second);
	EXPECT_TRUE(TheTimeMgr->GetTimerList().Empty());

	SpeedStateMessage normal(kSpeedStateNormal);
	EXPECT_EQ(SentTo(1), Packet(normal));

	// A player who leaves while a boost runs takes the timer with it; nothing calls back into the gone record.
	bool thirdGone = false;
	WatchedTimer *third = new WatchedTimer(5000, &thirdGone, Second());
	Second()->SetSpeedBoostTimer(third);
	TheTimeMgr->AddTimer(third);
	session->messages->EndGame();
	EXPECT_TRUE(thirdGone);
	EXPECT_TRUE(secondGone);
	EXPECT_TRUE(TheTimeMgr->GetTimerList().Empty());
}
