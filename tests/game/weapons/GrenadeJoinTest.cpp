// A machine that joins while a grenade lies still or sinks is told so after the grenade's create message, so that
// its copy does not start a new flight from there.

#include <memory>

#include <gtest/gtest.h>

#include "world/C4Entity.h"
#include "world/C4Registration.h"
#include "support/ArenaGameTest.h"

#include "game/weapons/CreateMissileMessage.h"
#include "game/weapons/GrenadeController.h"

using namespace C4;

namespace
{
	class GrenadeJoinTest : public ArenaTest::ArenaGameTest
	{
	};
}

TEST_F(GrenadeJoinTest, RestingAndSinkingStateFollowsTheCreateMessage)
{
	EntityRegistration grenadeEntity(kControllerGrenade, "model/Ball");
	Host();
	ArenaPlayer *joiner = Join(1, "joiner");
	ASSERT_NE(joiner, nullptr);

	World *world = TheWorldMgr->GetWorld();
	int32 index = world->NewControllerIndex();
	TheMessageMgr->SendMessageAll(CreateGrenadeMessage(index, Point3D(0.0F, 0.0F, 3.0F), Vector3D(0.0F, 0.0F, 0.0F), 0));
	RunFrames(1);
	GrenadeController *grenade = dynamic_cast<GrenadeController *>(world->GetController(index));
	ASSERT_NE(grenade, nullptr);

	// In flight only the create message goes.
	ClearSent();
	grenade->SendInitialStateMessages(joiner);
	RunFrames(1);
	EXPECT_EQ(GameTypesSentTo(ClientAddress(1)), std::vector<MessageType>{kMessageCreateObject});
	EXPECT_TRUE(ControllerTypesSentTo(ClientAddress(1), index).empty());

	// Sinking, then lying on the bottom: the splash, then the rest.
	const GrenadeSplashMessage splash(index, Point3D(0.0F, 0.0F, 2.0F), Vector3D(0.0F, 0.0F, -0.001F), 0);
	grenade->ReceiveMessage(&splash);
	EXPECT_TRUE(grenade->InWater());
	ClearSent();
	grenade->SendInitialStateMessages(joiner);
	RunFrames(1);
	EXPECT_EQ(ControllerTypesSentTo(ClientAddress(1), index), std::vector<int32>{kGrenadeMessageSplash});

	const GrenadeRestMessage lie(index, Point3D(0.0F, 0.0F, 1.0F), 64);
	grenade->ReceiveMessage(&lie);
	ASSERT_TRUE(grenade->AtRest());
	ClearSent();
	grenade->SendInitialStateMessages(joiner);
	RunFrames(1);
	EXPECT_EQ(GameTypesSentTo(ClientAddress(1)), std::vector<MessageType>{kMessageCreateObject});
	EXPECT_EQ(ControllerTypesSentTo(ClientAddress(1), index), (std::vector<int32>{kGrenadeMessageSplash, kGrenadeMessageRest}));

	// The rest it sends puts a copy where the original lies, at the same heading.
	for (const ArenaTest::SentMessage& sent : SentTo(ClientAddress(1)))
	{
		if ((sent.controllerIndex != index) || (sent.controllerType != kGrenadeMessageRest)) continue;

		GrenadeRestMessage rest(index);
		Decompressor data(sent.controllerData.data(), static_cast<uint32>(sent.controllerData.size()));
		ASSERT_TRUE(rest.Decompress(data));
		EXPECT_EQ(rest.GetHeading(), 64);
		EXPECT_NEAR(rest.GetPosition().z - 0.035F, grenade->GetTargetNode()->GetWorldPosition().z, 1.0e-6F);
	}

	// A restored resting grenade keeps the orientation it was saved with.
	const Matrix3D lying = grenade->GetTargetNode()->GetWorldTransform().m;
	grenade->Preprocess();
	EXPECT_EQ(grenade->GetTargetNode()->GetWorldTransform().m[2], lying[2]);
}
