// A soldier on a jump pad in the arena: thrown up by the pad's height and down onto the pad's target, whether it
// meets the pad in a collision or stands on it, and a pad without height is only ground.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/C4Character.h"
#include "support/SoldierTestWorld.h"

#include "game/scenery/JumpPadProperty.h"

using namespace C4;

namespace
{
	class JumpPadLaunchTest : public SoldierTest::SoldierWorldTest
	{
		protected:

			Node *target = nullptr;

			// A pad 0.2 high on the hall's floor around (−2, 0), aimed at a landing mark on the floor at (4, 1).
			void AddPad(float height)
			{
				Geometry *pad = AddBox(Point3D(-3.0F, -1.0F, 0.0F), Point3D(-1.0F, 1.0F, 0.2F));
				JumpPadProperty *property = new JumpPadProperty;
				property->SetJumpHeight(height);
				ASSERT_TRUE(pad->AddProperty(property));

				target = new Node;
				target->SetNodePosition(Point3D(4.0F, 1.0F, 0.0F));
				world->FindZone(Point3D(4.0F, 1.0F, 0.0F))->AppendNewSubnode(target);
				pad->SetConnectedNode(kConnectorJumpTarget, target);
			}

			static Vector3D Velocity(const SoldierController *soldier)
			{
				return (soldier->GetVelocity(soldier->GetStateTime()));
			}
	};
}

TEST_F(JumpPadLaunchTest, SoldierLandsOnTheTargetAfterTheFlightTime)
{
	const float height = 1.5F;
	AddPad(height);
	SoldierController *soldier = AddSoldier(Point3D(-2.0F, 0.0F, 2.5F), 0.0F, LocalPlayer());
	ASSERT_NE(soldier, nullptr);

	// Dropped from high enough that it meets the pad in the collision pass (a soldier that steps down onto
	// ground close below touches it without a collision), it is thrown.
	int frame = 0;
	while ((frame < 60) && (Velocity(soldier).z < 0.001F))
	{
		RunFrames(1);
		frame++;
	}

	ASSERT_LT(frame, 60);

	// The pad's formula: vz from the height, the drop from the pad's top (0.2) to the target taken up by k. The
	// soldier left the top with that speed: v² − 2 g Δz gives it back from where it is now.
	const float padTop = 0.2F;
	float vz = std::sqrt(-2.0F * K::gravity * height);
	float k = -0.5F * K::gravity / vz;
	float launch = vz + (0.0F - padTop) * k;
	float now = Velocity(soldier).z;
	EXPECT_NEAR(std::sqrt(now * now - 2.0F * K::gravity * (soldier->GetFinalPosition().z - padTop)), launch, 1.0e-5F);

	float flightTime = 2.0F * vz / -K::gravity;
	float top = padTop;
	int flightFrames = 0;
	while ((flightFrames < 200) && ((flightFrames < 5) || (!(soldier->GetCharacterFlags() & kCharacterGround))))
	{
		RunFrames(1);
		flightFrames++;
		top = std::fmax(top, soldier->GetFinalPosition().z);
	}

	EXPECT_NEAR(top - padTop, launch * launch / (-2.0F * K::gravity), 0.02F);
	EXPECT_NEAR(flightFrames * FrameTime(), flightTime, 3.0F * FrameTime());

	const Point3D& landing = soldier->GetFinalPosition();
	EXPECT_NEAR(landing.x, 4.0F, 0.1F);
	EXPECT_NEAR(landing.y, 1.0F, 0.1F);
	EXPECT_NEAR(landing.z, 0.0F, 0.01F);
}

TEST_F(JumpPadLaunchTest, PadWithoutHeightIsGround)
{
	AddPad(0.0F);
	SoldierController *soldier = AddSoldier(Point3D(-2.0F, 0.0F, 2.5F), 0.0F, LocalPlayer());
	ASSERT_NE(soldier, nullptr);

	RunFrames(90);
	EXPECT_TRUE(soldier->GetCharacterFlags() & kCharacterGround);
	EXPECT_NEAR(soldier->GetFinalPosition().z, 0.2F, 0.01F);
	EXPECT_NEAR(soldier->GetFinalPosition().x, -2.0F, 1.0e-3F);
	EXPECT_LT(std::fabs(Velocity(soldier).z), 1.0e-6F);
}

TEST_F(JumpPadLaunchTest, PadReachedOnTheGroundLaunchesOnce)
{
	struct Row
	{
		const char *name;
		Point3D start;
		bool walks;
	};

	// The ground probe, not the collision pass, finds a pad walked onto from ground flush with it, or one stepped down
	// to from close above.
	const Row rows[] =
	{
		{"walks on from a walkway flush with the pad", Point3D(-6.0F, 0.0F, 0.2F), true},
		{"drops half a unit onto it", Point3D(-2.0F, 0.0F, 0.7F), false}
	};

	for (const Row& row : rows)
	{
		RestartArena();
		std::unique_ptr<MessageTest::Session> session(NewHostSession());
		NetworkAddress client = MessageTest::Session::ClientAddress(1);
		ASSERT_NE(session->Join(client, "client"), kPlayerNone) << row.name;

		AddPad(1.5F);
		AddBox(Point3D(-8.0F, -1.0F, 0.0F), Point3D(-3.0F, 1.0F, 0.2F));
		SoldierController *soldier = AddSoldier(row.start);
		ASSERT_NE(soldier, nullptr) << row.name;
		if (row.walks) soldier->BeginMotion(kMovementForward, 0.0F, 0.0F);

		// A frame of the host, optionally without taking in what it sent itself, counting the launches it sends.
		const std::string launch = "controller " + std::to_string(soldier->GetControllerIndex()) + " " + std::to_string(kFighterMessageLaunch);
		int launches = 0;
		auto frame = [&](bool receive)
		{
			TheTimeMgr->TimeTask();
			if (receive) session->messages->ReceiveMessages();

			// The walker lets go of forward once it is thrown, so only the launch carries it.
			if (Velocity(soldier).z > 0.001F) soldier->SetMovementFlags(0);

			TheWorldMgr->Move();
			session->messages->SendMessages();
			std::vector<std::string> sent = ObjectMessages(*session, client);
			launches += static_cast<int>(std::count(sent.begin(), sent.end(), launch));
			session->transport.ClearSent();
		};

		int frames = 0;
		while ((launches == 0) && (++frames < 120)) frame(true);
		ASSERT_EQ(launches, 1) << row.name;
		EXPECT_EQ(soldier->GetCollisionState(), kCollisionNone) << row.name;
		EXPECT_TRUE(soldier->GetCharacterFlags() & kCharacterGround) << row.name;

		// Until its own launch comes back the host still finds the pad under the soldier's feet.
		for (int held = 0; held < 3; held++) frame(false);
		EXPECT_EQ(launches, 1) << row.name;

		frame(true);
		ASSERT_GT(Velocity(soldier).z, 0.001F) << row.name;
		EXPECT_FALSE(soldier->GetCharacterFlags() & kCharacterGround) << row.name;

		int flightFrames = 0;
		while ((flightFrames < 200) && ((flightFrames < 5) || (!(soldier->GetCharacterFlags() & kCharacterGround))))
		{
			frame(true);
			flightFrames++;
		}

		const Point3D& landing = soldier->GetFinalPosition();
		EXPECT_NEAR(landing.x, 4.0F, 0.1F) << row.name;
		EXPECT_NEAR(landing.y, 1.0F, 0.1F) << row.name;
		EXPECT_NEAR(landing.z, 0.0F, 0.01F) << row.name;
		EXPECT_EQ(launches, 1) << row.name;
	}
}
