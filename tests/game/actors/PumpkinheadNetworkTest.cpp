// The pumpkin head of the scenery world in a hosted game: the server's hunts, the clients' follow it, and a player
// who joins finds it as the server has it.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ArenaGameTest.h"

#include "game/actors/CreateFighterMessage.h"
#include "game/actors/FighterMessages.h"
#include "game/actors/PumpkinheadController.h"
#include "game/actors/SoldierController.h"

using namespace C4;
using MessageTest::Packet;

namespace
{
	constexpr PlayerKey kOwnKey = 2;
	constexpr int32 kOwnSoldierIndex = 900;

	class PumpkinheadNetworkTest : public ArenaTest::ArenaGameTest
	{
		protected:

			PumpkinheadController *FindPumpkinhead() const
			{
				for (Controller *controller = GetWorld()->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
				{
					if (controller->GetControllerType() == kControllerPumpkinhead) return (static_cast<PumpkinheadController *>(controller));
				}

				return (nullptr);
			}

			// On the server: a soldier of a player standing at a world position.
			SoldierController *AddSoldier(const Point3D& position, ArenaPlayer *player)
			{
				Entity *entity = Entity::Get(kControllerSoldier);
				if (!entity) return (nullptr);

				SoldierController *soldier = new SoldierController(position);
				soldier->SetControllerIndex(GetWorld()->NewControllerIndex());
				entity->SetController(soldier);
				player->AttachController(soldier);
				Zone *zone = GetWorld()->FindZone(position);
				entity->SetNodePosition(zone->GetInverseWorldTransform() * position);
				zone->AppendNewSubnode(entity);
				return (soldier);
			}

			// This machine as a client in the server's scenery world.
			void JoinScenery()
			{
				BecomeClient(kOwnKey);
				Inject(ServerAddress(), Packet(WorldLoadMessage(0, "world/Scenery")));
				RunFrames(1);
				ASSERT_NE(GetWorld(), nullptr);
				ASSERT_FALSE(TheMessageMgr->Server());
			}

			// The controller-message types sent to the first client for the controller.
			std::vector<int32> SentToClient(int32 index) const { return (ControllerTypesSentTo(ClientAddress(1), index)); }

			static bool Has(const std::vector<int32>& types, int32 type) { return (std::find(types.begin(), types.end(), type) != types.end()); }
	};
}

TEST_F(PumpkinheadNetworkTest, AHostWhoOnlyWatchesHasAMonsterThatHuntsTheNearestLivingFighter)
{
	ASSERT_EQ(application->HostGame("world/Scenery", 0), kEngineOkay);
	RunFrames(1);
	ArenaPlayer *far = Join(1, "far");
	ArenaPlayer *near = Join(2, "near");
	ASSERT_NE(far, nullptr);
	ASSERT_NE(near, nullptr);
	PumpkinheadController *pumpkinhead = FindPumpkinhead();
	ASSERT_NE(pumpkinhead, nullptr);
	ASSERT_EQ(GetLocalPlayer()->GetPlayerController(), nullptr) << "the host has no fighter of its own";

	// Twelve units east and nine north of it.
	Point3D home = pumpkinhead->GetTargetNode()->GetWorldPosition();
	ASSERT_NE(AddSoldier(home + Vector3D(12.0F, 0.0F, 0.0F), far), nullptr);
	SoldierController *nearSoldier = AddSoldier(home + Vector3D(0.0F, 9.0F, 0.0F), near);
	ASSERT_NE(nearSoldier, nullptr);

	// Asleep it says nothing; awake it tells the clients where it is.
	ClearSent();
	RunFrames(20);
	EXPECT_FALSE(Has(SentToClient(pumpkinhead->GetControllerIndex()), kMonsterMessageSnapshot));
	pumpkinhead->Wake();
	RunFrames(100);
	ASSERT_EQ(pumpkinhead->GetAIState(), kPumpkinheadActive);
	EXPECT_TRUE(Has(SentToClient(pumpkinhead->GetControllerIndex()), kMonsterMessageSnapshot));

	// The nearer one, within ten: it turns to it and stays.
	EXPECT_NEAR(pumpkinhead->GetAzimuth(), K::pi * 0.5F, 1.0e-3F);
	EXPECT_NEAR(pumpkinhead->GetTargetDistance(), 9.0F, 0.05F);
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadReady);

	// Once that one is dead the other is the nearest living fighter: it turns and runs, and the clients hear of it.
	ClearSent();
	ControllerMessage death(kFighterMessageDeath, nearSoldier->GetControllerIndex());
	nearSoldier->ReceiveMessage(&death);
	RunFrames(2);
	EXPECT_NEAR(pumpkinhead->GetAzimuth(), 0.0F, 1.0e-3F);
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadRun);
	EXPECT_TRUE(Has(SentToClient(pumpkinhead->GetControllerIndex()), kPumpkinheadMessageChase));
	for (int frame = 0; (frame < 300) && (pumpkinhead->GetCharacterState() == kPumpkinheadRun); frame++) RunFrames(1);
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadReady);
	EXPECT_LT(pumpkinhead->GetTargetDistance(), 10.0F);
	EXPECT_GT(pumpkinhead->GetTargetNode()->GetWorldPosition().x, home.x + 1.0F);
}

TEST_F(PumpkinheadNetworkTest, AClientsMonsterFollowsTheServerAndNotItsOwnFighter)
{
	ASSERT_NO_FATAL_FAILURE(JoinScenery());
	PumpkinheadController *pumpkinhead = FindPumpkinhead();
	ASSERT_NE(pumpkinhead, nullptr);
	int32 index = pumpkinhead->GetControllerIndex();
	Point3D home = pumpkinhead->GetTargetNode()->GetWorldPosition();

	// This machine's own soldier twelve and a half units off, where it would run to if it decided for itself.
	Inject(ServerAddress(), Packet(CreateSoldierMessage(kOwnSoldierIndex, home + Vector3D(10.0F, 7.5F, 0.0F), 0.0F, 0.0F, Vector3D(0.0F, 0.0F, 1.0F), Vector3D(), Vector3D(), kCharacterGround | FighterController::kSpawnCharacterFlags, 0, kWeaponBlaster, kOwnKey)));
	Inject(ServerAddress(), Packet(ControllerMessage(kPumpkinheadMessageWake, index)));
	RunFrames(100);
	ASSERT_NE(GetLocalPlayer()->GetPlayerController(), nullptr);
	ASSERT_EQ(pumpkinhead->GetAIState(), kPumpkinheadActive);
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadReady);
	EXPECT_NEAR(pumpkinhead->GetAzimuth(), 0.0F, 1.0e-6F);
	EXPECT_EQ(pumpkinhead->GetMotionVector(), Vector3D(0.0F, 0.0F, 0.0F));

	// The server says it runs north from where it stands: it does.
	Point3D start = pumpkinhead->GetFinalPosition();
	Inject(ServerAddress(), Packet(PumpkinheadChaseMessage(index, start, Vector3D(0.0F, 0.0F, 0.0F), K::pi * 0.5F, kPumpkinheadRun)));
	RunFrames(30);
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadRun);
	EXPECT_NEAR(pumpkinhead->GetAzimuth(), K::pi * 0.5F, 1.0e-6F);
	Point3D running = pumpkinhead->GetFinalPosition();
	EXPECT_GT(running.y, start.y + 0.1F);
	EXPECT_NEAR(running.x, start.x, 1.0e-3F);

	// A snapshot half a unit east is taken up within the correction time, and the heading with it.
	Vector3D velocity = pumpkinhead->GetVelocity(pumpkinhead->GetStateTime());
	Inject(ServerAddress(), Packet(MonsterStateMessage(kMonsterMessageSnapshot, index, running + Vector3D(0.5F, 0.0F, 0.0F), velocity, K::pi * 0.5F, kMessageUnreliable)));
	RunFrames(12);
	EXPECT_NEAR(pumpkinhead->GetFinalPosition().x, running.x + 0.5F, 1.0e-3F);

	// And it stops when the server says so.
	Inject(ServerAddress(), Packet(PumpkinheadChaseMessage(index, pumpkinhead->GetFinalPosition(), Vector3D(0.0F, 0.0F, 0.0F), K::pi * 0.5F, kPumpkinheadReady)));
	RunFrames(1);
	EXPECT_EQ(pumpkinhead->GetCharacterState(), kPumpkinheadReady);
	EXPECT_EQ(pumpkinhead->GetMotionVector(), Vector3D(0.0F, 0.0F, 0.0F));
}

namespace
{
	enum class Situation
	{
		kAwake,
		kDead,
		kGone
	};

	std::string SituationName(const ::testing::TestParamInfo<Situation>& info)
	{
		switch (info.param)
		{
			case Situation::kAwake: return ("Awake");
			case Situation::kDead: return ("Dead");
			case Situation::kGone: break;
		}

		return ("Gone");
	}

	class PumpkinheadJoinTest : public PumpkinheadNetworkTest, public ::testing::WithParamInterface<Situation>
	{
	};
}

TEST_P(PumpkinheadJoinTest, AJoinerFindsTheMonsterAsTheServerHasIt)
{
	ASSERT_EQ(application->HostGame("world/Scenery", 0), kEngineOkay);
	RunFrames(1);
	ArenaPlayer *hunted = Join(1, "hunted");
	ASSERT_NE(hunted, nullptr);
	PumpkinheadController *pumpkinhead = FindPumpkinhead();
	ASSERT_NE(pumpkinhead, nullptr);
	int32 index = pumpkinhead->GetControllerIndex();

	// Awake, it has run at the fighter and turned to it; dead, it lies where it fell; gone, its time is up.
	ASSERT_NE(AddSoldier(pumpkinhead->GetTargetNode()->GetWorldPosition() + Vector3D(12.0F, 4.0F, 0.0F), hunted), nullptr);
	pumpkinhead->Wake();
	RunFrames(120);
	if (GetParam() != Situation::kAwake)
	{
		pumpkinhead->Kill(0);
		RunFrames((GetParam() == Situation::kDead) ? 50 : 10000 / 16 + 10);
	}

	ASSERT_EQ(pumpkinhead->Dead(), GetParam() != Situation::kAwake);
	ASSERT_EQ(pumpkinhead->Removed(), GetParam() == Situation::kGone);
	ASSERT_GT(Magnitude(pumpkinhead->GetTargetNode()->GetWorldPosition() - Point3D(26.0F, -4.5F, 0.0F)), 0.5F) << "it has left its place in the world file";

	ClearSent();
	ArenaPlayer *joiner = Join(2, "joiner");
	ASSERT_NE(joiner, nullptr);
	PlayerKey key = joiner->GetPlayerKey();
	std::vector<uint8> packet = JoinerPacket(2);
	int32 aiState = pumpkinhead->GetAIState();
	int32 characterState = pumpkinhead->GetCharacterState();
	float azimuth = pumpkinhead->GetAzimuth();
	Point3D position = pumpkinhead->GetTargetNode()->GetWorldPosition();

	TheMessageMgr->EndGame();
	BecomeClient(key);
	Inject(ServerAddress(), packet);
	RunFrames(1);
	ASSERT_NE(GetWorld(), nullptr);
	const PumpkinheadController *joined = dynamic_cast<const PumpkinheadController *>(GetWorld()->GetController(index));
	ASSERT_NE(joined, nullptr);
	EXPECT_EQ(joined->GetAIState(), aiState);
	EXPECT_EQ(joined->Removed(), GetParam() == Situation::kGone);
	EXPECT_EQ(joined->GetTargetNode()->Enabled(), GetParam() != Situation::kGone);
	if (GetParam() == Situation::kGone) return;

	EXPECT_EQ((joined->GetControllerFlags() & kControllerAsleep) != 0, false);
	EXPECT_EQ(joined->GetCharacterState(), characterState);
	EXPECT_NEAR(joined->GetAzimuth(), azimuth, 1.0e-4F);
	EXPECT_LT(Magnitude(joined->GetTargetNode()->GetWorldPosition() - position), 0.05F);
}

INSTANTIATE_TEST_SUITE_P(Situations, PumpkinheadJoinTest, ::testing::Values(Situation::kAwake, Situation::kDead, Situation::kGone), SituationName);
