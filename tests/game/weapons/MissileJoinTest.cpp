// A machine that joins while projectiles are in flight is sent each one's create message with where it is and how
// fast it goes now, and its copies go on where the server's go.

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/C4Time.h"
#include "world/C4Entity.h"
#include "world/C4Registration.h"
#include "support/ArenaGameTest.h"

#include "MissileTestSupport.h"

using namespace C4;

namespace
{
	// Entity types for the projectiles, which the game itself does not register, so that their create messages
	// build them through the game's own handler on both sides.
	class MissileJoinTest : public ArenaTest::ArenaGameTest
	{
		protected:

			std::vector<std::unique_ptr<EntityRegistration>> entities;

			void SetUp() override
			{
				ArenaGameTest::SetUp();
				for (Type type : {kControllerBlast, kControllerPlasma, kControllerFireball, kControllerGrenade, kControllerRocket}) entities.push_back(std::make_unique<EntityRegistration>(type, "model/Ball"));
			}

			void TearDown() override
			{
				application.reset();
				entities.clear();
				ArenaGameTest::TearDown();
			}
	};

	// Where each projectile is, by controller index.
	std::map<int32, Point3D> MissilePositions(const World *world)
	{
		std::map<int32, Point3D> positions;
		for (const Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
		{
			const MissileController *missile = dynamic_cast<const MissileController *>(controller);
			if (missile) positions[missile->GetControllerIndex()] = missile->GetTargetNode()->GetWorldPosition();
		}

		return (positions);
	}
}

TEST_F(MissileJoinTest, AJoiningPlayerGetsEveryProjectileInFlight)
{
	struct Row
	{
		const char *name;
		int32 subtype;
		Point3D start;
		Vector3D velocity;
		int32 shooterKey;
	};

	// Slow enough to stay clear of the east room's walls for the whole test, the fireball and grenade falling from
	// under its ceiling.
	const Row rows[] =
	{
		{"blast", kCreateBlast, Point3D(3.0F, -4.0F, 2.0F), Vector3D(0.004F, 0.0F, 0.0F), -1},
		{"reflecting blast", kCreateReflectingBlast, Point3D(3.0F, -2.5F, 2.0F), Vector3D(0.004F, 0.001F, 0.0F), 0},
		{"grenade", kCreateGrenade, Point3D(3.0F, -1.0F, 5.5F), Vector3D(0.003F, 0.0F, 0.001F), -1},
		{"rocket", kCreateRocket, Point3D(3.0F, 0.5F, 2.0F), Vector3D(0.005F, 0.0F, 0.0F), -1},
		{"plasma", kCreatePlasma, Point3D(3.0F, 2.0F, 2.0F), Vector3D(0.004F, -0.001F, 0.0005F), -1},
		{"fireball", kCreateFireball, Point3D(3.0F, 3.5F, 5.5F), Vector3D(0.003F, 0.0F, 0.0F), 0}
	};

	ASSERT_EQ(application->HostGame("world/Scenery", 0), kEngineOkay);
	ArenaWorld *world = GetWorld();
	ASSERT_NE(world, nullptr);
	RunFrames(1);

	std::map<int32, const Row *> launched;
	for (const Row& row : rows)
	{
		int32 index = world->NewControllerIndex();
		TheMessageMgr->SendMessageAll(*MissileTest::NewCreateMessage(row.subtype, index, row.start, row.velocity, row.shooterKey));
		launched[index] = &row;
	}

	// Well into their flights, the falling ones gathering speed.
	RunFrames(10);
	ASSERT_EQ(MissilePositions(world).size(), launched.size());

	ClearSent();
	ArenaPlayer *joiner = Join(1, "joiner");
	ASSERT_NE(joiner, nullptr);
	PlayerKey key = joiner->GetPlayerKey();
	std::map<int32, Point3D> server = MissilePositions(world);
	ASSERT_EQ(server.size(), launched.size()) << "all still in flight when the joiner came";

	// One create message each, of the projectile's own subtype, index and shooter, with the velocity of its path now.
	std::vector<uint8> packet;
	std::map<int32, int32> creates;
	for (const ArenaTest::SentMessage& sent : SentTo(ClientAddress(1)))
	{
		if ((sent.type == kMessageConnectionAccepted) || (sent.type == kMessagePlayerJoined)) continue;
		packet.insert(packet.end(), sent.bytes.begin(), sent.bytes.end());

		const CreateMissileMessage *create = sent.As<CreateMissileMessage>();
		if (!create) continue;

		int32 index = create->GetControllerIndex();
		ASSERT_EQ(launched.count(index), 1U) << index;
		const Row& row = *launched[index];
		SCOPED_TRACE(row.name);
		creates[index]++;
		EXPECT_EQ(create->GetSubtype(), row.subtype);
		EXPECT_EQ(create->GetShooterKey(), row.shooterKey);

		// It was sent before the server's last step: its position and velocity are those of the path a frame ago.
		const MissileController *missile = static_cast<const MissileController *>(world->GetController(index));
		float sentTime = missile->GetPathTime() - static_cast<float>(TheTimeMgr->GetDeltaTime());
		EXPECT_NE(create->GetPosition(), row.start) << "it has flown since it was made";
		EXPECT_LT(Magnitude(create->GetPosition() - missile->GetPathPosition(sentTime)), 1.0e-4F);
		EXPECT_LT(Magnitude(create->GetVelocity() - missile->GetVelocity(sentTime)), 1.0e-7F);
	}

	for (const auto& entry : launched) EXPECT_EQ(creates[entry.first], 1) << entry.second->name;

	// The server goes on; where its projectiles are half a second later.
	constexpr int kLaterFrames = 30;
	RunFrames(kLaterFrames);
	std::map<int32, Point3D> serverLater = MissilePositions(world);
	ASSERT_EQ(serverLater.size(), launched.size());

	// This machine becomes the joiner and takes what the server sent it in one frame.
	TheMessageMgr->EndGame();
	BecomeClient(key);
	Inject(ServerAddress(), packet);
	RunFrames(1);
	ASSERT_NE(GetWorld(), nullptr);
	ASSERT_FALSE(TheMessageMgr->Server());

	// Its copies are where the server's were, and half a second later they are where the server's were then: a
	// projectile gets no correction, so its copy must start on the server's path, not a frame off it.
	constexpr float kBound = 1.0e-3F;
	std::map<int32, Point3D> client = MissilePositions(GetWorld());
	ASSERT_EQ(client.size(), server.size());
	for (const auto& entry : server)
	{
		SCOPED_TRACE(launched[entry.first]->name);
		EXPECT_LT(Magnitude(client[entry.first] - entry.second), kBound);
	}

	RunFrames(kLaterFrames);
	std::map<int32, Point3D> clientLater = MissilePositions(GetWorld());
	ASSERT_EQ(clientLater.size(), serverLater.size());
	for (const auto& entry : serverLater)
	{
		SCOPED_TRACE(launched[entry.first]->name);
		EXPECT_LT(Magnitude(clientLater[entry.first] - entry.second), kBound);
	}
}
