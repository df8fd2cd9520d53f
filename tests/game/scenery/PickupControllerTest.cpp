// Pickups: what each kind gives, who may collect one, collecting once when two fighters reach it in one frame, the
// speed boost's timer, respawning, and what a joining player is told.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/C4Text.h"
#include "core/C4Time.h"
#include "effects/C4Sound.h"
#include "world/C4Entity.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"
#include "support/ArenaGameTest.h"

#include "game/actors/SoldierController.h"
#include "network/C4Compression.h"
#include "game/scenery/PickupController.h"
#include "game/scenery/WindController.h"

using namespace C4;

namespace
{
	constexpr int32 kHealthUnit = 1 << 16;

	class PickupTest : public ArenaTest::ArenaGameTest
	{
		protected:

			void SetUp() override
			{
				ArenaGameTest::SetUp();
				ASSERT_EQ(application->HostGame("world/Scenery", 0), kEngineOkay);
				RunFrames(1);
			}

			PickupController *FindPickup(const char *name) const
			{
				Zone *root = GetWorld()->GetRootNode();
				for (Node *node = root; node; node = node->GetNextNode(root))
				{
					if ((Text::CompareText(node->GetNodeName(), name)) && (node->GetController()) && (node->GetController()->GetControllerType() == kControllerPickup)) return (static_cast<PickupController *>(node->GetController()));
				}

				return (nullptr);
			}

			// A soldier of the player standing at a world position, put into the world as the create handler would.
			SoldierController *AddSoldier(const Point3D& position, ArenaPlayer *player)
			{
				Entity *entity = Entity::Get(kControllerSoldier);
				if (!entity) return (nullptr);

				ArenaWorld *world = GetWorld();
				SoldierController *soldier = new SoldierController(position);
				soldier->SetControllerIndex(world->NewControllerIndex());
				entity->SetController(soldier);
				if (player) player->AttachController(soldier);

				Zone *zone = world->FindZone(position);
				entity->SetNodePosition(zone->GetInverseWorldTransform() * position);
				zone->AppendNewSubnode(entity);
				return (soldier);
			}

			// What a pickup sent a machine, as controller message types with their fields.
			std::vector<std::vector<uint8>> PickupMessagesTo(const NetworkAddress& address, const PickupController *pickup, int32 type) const
			{
				std::vector<std::vector<uint8>> result;
				for (const ArenaTest::SentMessage& sent : SentTo(address))
				{
					if ((sent.type == kMessageController) && (sent.controllerIndex == pickup->GetControllerIndex()) && (sent.controllerType == type)) result.push_back(sent.controllerData);
				}

				return (result);
			}
	};
}

TEST_F(PickupTest, EachKindGivesWhatItShouldUpToItsCap)
{
	struct Row
	{
		Type kind;
		int32 health;              // whole points before
		int32 weapon;              // the weapon whose ammunition is set before and read after; 0 for none
		int32 ammo;
		bool taken;
		int32 healthAfter;
		int32 ammoAfter;
		bool owned;                // the weapon is owned after
	};

	const Row rows[] =
	{
		{'bigh', 50, 0, 0, true, 85, 0, false},
		{'bigh', 80, 0, 0, true, 100, 0, false},
		{'bigh', 100, 0, 0, false, 100, 0, false},
		{'medh', 90, 0, 0, true, 100, 0, false},
		{'medh', 150, 0, 0, false, 150, 0, false},
		{'lith', 150, 0, 0, true, 160, 0, false},
		{'lith', 195, 0, 0, true, 200, 0, false},
		{'lith', 200, 0, 0, false, 200, 0, false},
		{'suph', 50, 0, 0, true, 150, 0, false},
		{'suph', 200, 0, 0, true, 200, 0, false},
		{'glch', 100, kWeaponGrenadeLauncher, 0, true, 100, 20, true},
		{'glch', 100, kWeaponGrenadeLauncher, 30, true, 100, 40, true},
		{'rlch', 100, kWeaponRocketLauncher, 0, true, 100, 15, true},
		{'pgun', 100, kWeaponPlasmaGun, 0, true, 100, 50, true},
		{'pcan', 100, kWeaponProtonCannon, 0, true, 100, 100, true},
		{'gram', 100, kWeaponGrenadeLauncher, 0, true, 100, 15, false},
		{'gram', 100, kWeaponGrenadeLauncher, 40, true, 100, 40, false},
		{'rkam', 100, kWeaponRocketLauncher, 35, true, 100, 40, false},
		{'plam', 100, kWeaponPlasmaGun, 90, true, 100, 100, false},
		{'pram', 100, kWeaponProtonCannon, 190, true, 100, 200, false},
		{'xxxx', 100, 0, 0, true, 100, 0, false}
	};

	ArenaPlayer *player = GetLocalPlayer();
	ASSERT_NE(player, nullptr);
	SoldierController *soldier = AddSoldier(Point3D(-9.0F, 0.0F, 0.0F), player);
	ASSERT_NE(soldier, nullptr);

	for (const Row& row : rows)
	{
		char code[5];
		SCOPED_TRACE(TypeToText(row.kind, code));
		player->AttachController(soldier);
		player->SetHealth(row.health * kHealthUnit);
		if (row.weapon != 0) player->SetAmmo(row.weapon, row.ammo);

		EXPECT_EQ(PickupController::Grant(PickupKind::Find(row.kind), player), row.taken);
		EXPECT_EQ(player->GetHealth(), row.healthAfter * kHealthUnit);
		if (row.weapon != 0)
		{
			EXPECT_EQ(player->GetAmmo(row.weapon), row.ammoAfter);
			EXPECT_EQ(player->HasWeapon(row.weapon), row.owned);
		}
	}

	// The speed boost lasts "speedTimer" seconds.
	EXPECT_TRUE(PickupController::Grant(PickupKind::Find('spdb'), player));
	EXPECT_EQ(player->GetSpeedState(), kSpeedStateBoosted);
	ASSERT_NE(player->GetSpeedBoostTimer(), nullptr);
	EXPECT_EQ(player->GetSpeedBoostTimer()->GetTime(), 5000);
	EXPECT_TRUE(player->GetSpeedBoostTimer()->Running());
}

TEST_F(PickupTest, TwoFightersInOneFrameCollectItOnce)
{
	ArenaPlayer *host = GetLocalPlayer();
	ArenaPlayer *alice = Join(1, "alice");
	ASSERT_NE(alice, nullptr);
	SoldierController *hostSoldier = AddSoldier(Point3D(-9.0F, 2.0F, 0.0F), host);
	SoldierController *aliceSoldier = AddSoldier(Point3D(-9.0F, -2.0F, 0.0F), alice);
	PickupController *pickup = FindPickup("RocketLauncher");
	ASSERT_NE(pickup, nullptr);
	ASSERT_NE(pickup->GetPickupTrigger(), nullptr);
	RunFrames(1);
	ClearSent();

	// The trigger pass calls both in the same frame, before the collect message of the first has come back.
	pickup->Activate(pickup->GetPickupTrigger(), hostSoldier->GetTargetNode());
	pickup->Activate(pickup->GetPickupTrigger(), aliceSoldier->GetTargetNode());
	EXPECT_FALSE(pickup->Present());
	EXPECT_FALSE(pickup->GetPickupTrigger()->Enabled());
	RunFrames(1);

	EXPECT_TRUE(host->HasWeapon(kWeaponRocketLauncher));
	EXPECT_FALSE(alice->HasWeapon(kWeaponRocketLauncher));
	EXPECT_EQ(PickupMessagesTo(ClientAddress(1), pickup, kPickupMessageCollect).size(), 1U);
	EXPECT_FALSE(pickup->GetTargetNode()->Enabled());
	EXPECT_EQ(pickup->GetRespawnCountdown(), PickupController::kDefaultRespawnTime - 16);
}

TEST_F(PickupTest, OnlyALivingFighterWithARecordCollects)
{
	ArenaPlayer *host = GetLocalPlayer();
	PickupController *pickup = FindPickup("RocketLauncher");
	ASSERT_NE(pickup, nullptr);

	// A body whose player is dead, a soldier of no player, and a node that is no fighter at all.
	SoldierController *dead = AddSoldier(Point3D(-9.0F, 2.0F, 0.0F), host);
	host->SetHealth(0);
	SoldierController *stray = AddSoldier(Point3D(-9.0F, -2.0F, 0.0F), nullptr);
	Node *plain = new Node;
	GetWorld()->GetRootNode()->AppendNewSubnode(plain);

	for (Node *activator : {dead->GetTargetNode(), stray->GetTargetNode(), plain, static_cast<Node *>(nullptr)}) pickup->Activate(pickup->GetPickupTrigger(), activator);
	RunFrames(1);
	EXPECT_TRUE(pickup->Present());
	EXPECT_FALSE(host->HasWeapon(kWeaponRocketLauncher));

	// A health pickup refused at full health stays, and the next one who needs it gets it.
	PickupController *health = FindPickup("MediumHealth");
	ASSERT_NE(health, nullptr);
	host->AttachController(dead);
	health->Activate(health->GetPickupTrigger(), dead->GetTargetNode());
	RunFrames(1);
	EXPECT_TRUE(health->Present());
	host->SetHealth(50 * kHealthUnit);
	health->Activate(health->GetPickupTrigger(), dead->GetTargetNode());
	RunFrames(1);
	EXPECT_FALSE(health->Present());
	EXPECT_EQ(host->GetHealth(), 70 * kHealthUnit);
}

TEST_F(PickupTest, ASecondBoostRestartsTheTimeAndTheBoostEnds)
{
	ArenaPlayer *alice = Join(1, "alice");
	ASSERT_NE(alice, nullptr);
	AddSoldier(Point3D(-9.0F, 2.0F, 0.0F), alice);
	ClearSent();

	const PickupKind *boost = PickupKind::Find('spdb');
	ASSERT_TRUE(PickupController::Grant(boost, alice));
	RunFrames(125);                                              // 2 s of the 5
	ASSERT_TRUE(PickupController::Grant(boost, alice));
	ASSERT_NE(alice->GetSpeedBoostTimer(), nullptr);
	EXPECT_EQ(alice->GetSpeedBoostTimer()->GetRemainingTime(), 5000);

	// The first boost would have ended 3 s after the second; the second's full 5 s count.
	RunFrames(250);
	EXPECT_EQ(alice->GetSpeedState(), kSpeedStateBoosted);
	RunFrames(70);
	EXPECT_EQ(alice->GetSpeedState(), kSpeedStateNormal);

	// The player's machine was told each change: boosted, boosted again, normal.
	std::vector<int32> states;
	for (const ArenaTest::SentMessage& sent : SentTo(ClientAddress(1)))
	{
		if (const SpeedStateMessage *message = sent.As<SpeedStateMessage>()) states.push_back(message->GetSpeedState());
	}

	EXPECT_EQ(states, (std::vector<int32>{kSpeedStateBoosted, kSpeedStateBoosted, kSpeedStateNormal}));
}

TEST_F(PickupTest, ItComesBackAfterItsTimeWithTheRing)
{
	ArenaPlayer *host = GetLocalPlayer();
	SoldierController *soldier = AddSoldier(Point3D(-9.0F, 2.0F, 0.0F), host);
	PickupController *pickup = FindPickup("RocketLauncher");
	ASSERT_NE(pickup, nullptr);
	Node *entity = pickup->GetTargetNode();

	// A time that is no whole number of frames.
	ASSERT_EQ(ApplySettingText(pickup, 'RTIM', "12.01"), kEngineOkay);
	pickup->Activate(pickup->GetPickupTrigger(), soldier->GetTargetNode());
	RunFrames(1);
	ASSERT_FALSE(entity->Enabled());

	auto rings = [entity]()
	{
		int count = 0;
		for (Node *node = entity->GetSuperNode()->GetFirstSubnode(); node; node = node->GetNextSubnode()) count += (node->GetNodeSubtype() == 'mtlz');
		return (count);
	};

	RunFrames(PickupController::kDefaultRespawnTime / 16 - 2);
	EXPECT_FALSE(entity->Enabled());

	// Due, the countdown rests at 0 rather than below, so a game saved then restores and saves the same.
	for (int frame = 0; frame < 3; frame++)
	{
		RunFrames(1);
		EXPECT_GE(pickup->GetRespawnCountdown(), 0);
	}

	EXPECT_TRUE(entity->Enabled());
	EXPECT_TRUE(pickup->Present());
	EXPECT_TRUE(pickup->GetPickupTrigger()->Enabled());
	EXPECT_EQ(rings(), 1);
}

TEST_F(PickupTest, OneWithoutRespawnStaysGoneAlsoForAPlayerWhoJoinsLater)
{
	ArenaPlayer *host = GetLocalPlayer();
	SoldierController *soldier = AddSoldier(Point3D(-9.0F, 2.0F, 0.0F), host);
	PickupController *gone = FindPickup("SuperHealth");
	PickupController *present = FindPickup("BigHealth");
	ASSERT_NE(gone, nullptr);
	ASSERT_NE(present, nullptr);
	ASSERT_TRUE(gone->GetPickupFlags() & kPickupNoRespawn);

	gone->Activate(gone->GetPickupTrigger(), soldier->GetTargetNode());
	RunFrames(1);
	EXPECT_TRUE(gone->GetPickupFlags() & kPickupGone);
	RunFrames(1000);
	EXPECT_FALSE(gone->Present());

	ClearSent();
	ASSERT_NE(Join(2, "bob"), nullptr);
	EXPECT_EQ(PickupMessagesTo(ClientAddress(2), gone, kPickupMessageState), (std::vector<std::vector<uint8>>{{0}}));
	EXPECT_EQ(PickupMessagesTo(ClientAddress(2), present, kPickupMessageState), (std::vector<std::vector<uint8>>{{1}}));
}

TEST_F(PickupTest, AClientHidesWhatTheServerSaysIsTaken)
{
	TheMessageMgr->EndGame();
	BecomeClient(3);
	ASSERT_EQ(application->ClientLoadWorld("world/Scenery", 0), kEngineOkay);
	RunFrames(1);
	PickupController *gone = FindPickup("SuperHealth");
	PickupController *present = FindPickup("BigHealth");
	ASSERT_NE(gone, nullptr);
	EXPECT_EQ(gone->GetPickupTrigger(), nullptr);

	// Any byte but 0 reads as there.
	std::vector<uint8> packet = MessageTest::Packet(PickupStateMessage(gone->GetControllerIndex(), false), PickupStateMessage(present->GetControllerIndex(), true));
	Inject(ServerAddress(), packet);
	RunFrames(1);
	EXPECT_FALSE(gone->GetTargetNode()->Enabled());
	EXPECT_TRUE(gone->GetPickupFlags() & kPickupGone);
	EXPECT_TRUE(present->GetTargetNode()->Enabled());

	// A client never counts down: only the server brings a pickup back.
	RunFrames(1000);
	EXPECT_FALSE(gone->GetTargetNode()->Enabled());
}

TEST_F(PickupTest, AServerThatRepeatsItselfMakesNoEffectAndAtMostOneOfEachAFrame)
{
	TheMessageMgr->EndGame();
	BecomeClient(3);
	ASSERT_EQ(application->ClientLoadWorld("world/Scenery", 0), kEngineOkay);
	RunFrames(1);
	PickupController *pickup = FindPickup("RocketLauncher");
	ASSERT_NE(pickup, nullptr);
	Node *entity = pickup->GetTargetNode();
	ASSERT_TRUE(entity->Enabled());

	// What the pickup has put beside its entity: rings, and sounds by name.
	struct Effects
	{
		int rings = 0;
		int collectSounds = 0;
		int respawnSounds = 0;
	};

	auto effects = [entity]()
	{
		Effects result;
		for (Node *node = entity->GetSuperNode()->GetFirstSubnode(); node; node = node->GetNextSubnode())
		{
			result.rings += (node->GetNodeSubtype() == 'mtlz');
			const OmniSource *source = dynamic_cast<const OmniSource *>(node);
			result.collectSounds += ((source) && (Text::CompareText(source->GetSoundName(), "sound/Collect")));
			result.respawnSounds += ((source) && (Text::CompareText(source->GetSoundName(), "sound/Respawn")));
		}

		return (result);
	};

	int32 index = pickup->GetControllerIndex();
	const ControllerMessage collect(kPickupMessageCollect, index);
	const ControllerMessage respawn(kPickupMessageRespawn, index);
	using MessageTest::Repeated;

	// A pickup that is there does not come back again, and one that is taken is not taken again.
	Inject(ServerAddress(), Repeated(100, respawn));
	RunFrames(1);
	EXPECT_TRUE(entity->Enabled());
	EXPECT_EQ(effects().rings, 0);
	EXPECT_EQ(effects().respawnSounds, 0);

	Inject(ServerAddress(), Repeated(100, collect));
	RunFrames(1);
	Inject(ServerAddress(), Repeated(100, collect));
	RunFrames(1);
	EXPECT_FALSE(entity->Enabled());
	EXPECT_EQ(effects().collectSounds, 1);

	// Changes back and forth in one frame: the state follows every one, the effects come once.
	Inject(ServerAddress(), Repeated(100, respawn, collect));
	RunFrames(1);
	EXPECT_FALSE(entity->Enabled());
	EXPECT_EQ(effects().rings, 1);
	EXPECT_EQ(effects().respawnSounds, 1);
	EXPECT_EQ(effects().collectSounds, 2);

	// The next frame has effects of its own.
	Inject(ServerAddress(), Repeated(1, respawn));
	RunFrames(1);
	EXPECT_TRUE(entity->Enabled());
	EXPECT_EQ(effects().rings, 2);
}

TEST_F(PickupTest, SettingsAndSavedDataComeBack)
{
	struct Row
	{
		const char *text;
		int32 respawnTime;
	};

	const Row rows[] = {{"12.0", 12000}, {"0.0004", 0}, {"1.5", 1500}, {"-3", 0}, {"9999999", PickupController::kMaxRespawnTime}};
	for (const Row& row : rows)
	{
		PickupController pickup;
		EXPECT_EQ(ApplySettingText(&pickup, 'RTIM', row.text), kEngineOkay) << row.text;
		EXPECT_EQ(pickup.GetRespawnTime(), row.respawnTime) << row.text;
	}

	PickupController pickup;
	EXPECT_EQ(ApplySettingText(&pickup, 'RSPN', "0"), kEngineOkay);
	EXPECT_EQ(ApplySettingText(&pickup, 'RTIM', "7.25"), kEngineOkay);
	EXPECT_TRUE(pickup.GetPickupFlags() & kPickupNoRespawn);

	std::vector<uint8> bytes;
	Packer packer(&bytes);
	pickup.Pack(packer, 0);

	PickupController copy;
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(copy.Unpack(unpacker, 0));
	EXPECT_EQ(unpacker.GetRemaining(), 0U);
	EXPECT_EQ(copy.GetPickupFlags(), pickup.GetPickupFlags());
	EXPECT_EQ(copy.GetRespawnTime(), 7250);
	EXPECT_EQ(copy.GetSpinPhase(), pickup.GetSpinPhase());

	// A settings window shows seconds and whether it respawns.
	std::unique_ptr<Setting> shown(copy.GetSetting(1));
	ASSERT_NE(shown, nullptr);
	EXPECT_STREQ(static_cast<TextSetting *>(shown.get())->GetText(), "7.25");
}

TEST(SceneryControllerMessages, GoldenBytes)
{
	struct Row
	{
		const char *name;
		std::function<void (Compressor&)> write;
		std::vector<uint8> bytes;
	};

	const Row rows[] =
	{
		{"pickup there", [](Compressor& data) { PickupStateMessage(4, true).Compress(data); }, {0x01}},
		{"pickup taken", [](Compressor& data) { PickupStateMessage(4, false).Compress(data); }, {0x00}},
		{"wind", [](Compressor& data) { WindMessage(3, Vector3D(1.0F, -2.0F, 0.5F)).Compress(data); }, {0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0}}
	};

	for (const Row& row : rows)
	{
		uint8 buffer[32];
		Compressor data(buffer, sizeof(buffer));
		row.write(data);
		EXPECT_EQ(std::vector<uint8>(buffer, buffer + data.GetSize()), row.bytes) << row.name;
	}

	// Read back: any byte but 0 is there; a wind needs all three floats.
	const uint8 seven = 7;
	PickupStateMessage state(4, false);
	Decompressor stateData(&seven, 1);
	EXPECT_TRUE(state.Decompress(stateData));
	EXPECT_TRUE(state.GetEnabled());

	const uint8 wind[12] = {0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0};
	WindMessage gust(3);
	Decompressor windData(wind, sizeof(wind));
	EXPECT_TRUE(gust.Decompress(windData));
	EXPECT_EQ(gust.GetWind(), Vector3D(1.0F, -2.0F, 0.5F));
	WindMessage cut(3);
	Decompressor cutData(wind, 8);
	EXPECT_FALSE(cut.Decompress(cutData));
}
