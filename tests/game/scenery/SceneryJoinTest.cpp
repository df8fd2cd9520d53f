// A player who joins a hosted game in the scenery world while everything moves gets every controller's state: the
// server's messages to it, handed to this machine as a client, leave each controller as the server's.

#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "core/C4Text.h"
#include "support/ArenaGameTest.h"
#include "SceneryTestSupport.h"

#include "game/scenery/DoorController.h"
#include "game/scenery/PendulumController.h"
#include "game/scenery/PortalController.h"
#include "game/scenery/RotorController.h"
#include "game/scenery/WindController.h"
#include "world/C4Cloth.h"

using namespace C4;

namespace
{
	// What a client can know of a controller: its moving state and where its node is.
	std::vector<float> ClientState(const Controller *controller)
	{
		std::vector<float> state;
		switch (controller->GetControllerType())
		{
			case kControllerRotor:
			{
				const RotorController *rotor = static_cast<const RotorController *>(controller);
				state = {rotor->GetRotorAngle(), rotor->GetRotorSpeed() * 1000.0F, rotor->GetSpeedRate() * 1.0e6F, static_cast<float>(rotor->GetRotorFlags())};
				if (rotor->GetSpeedRate() != 0.0F) state.push_back(rotor->GetTargetSpeed() * 1000.0F);
				break;
			}

			case kControllerPendulum:
			{
				const PendulumController *pendulum = static_cast<const PendulumController *>(controller);
				state = {pendulum->GetSwingPhase().x, pendulum->GetSwingPhase().y, pendulum->GetSwingAmplitude().x, pendulum->GetSwingAmplitude().y};
				break;
			}

			case kControllerDoor:
			{
				const DoorController *door = static_cast<const DoorController *>(controller);
				state = {static_cast<float>(door->GetDoorState()), door->GetLegPosition(), (door->MoveSoundPlaying()) ? 1.0F : 0.0F};
				break;
			}

			case kControllerPortal:

				state = {static_cast<const PortalController *>(controller)->GetWobbleTime()};
				break;

			case kControllerWind:
			{
				// Only the server sends gusts: a joiner's banner waits for its first one unless told the wind.
				const ClothController *cloth = static_cast<const WindController *>(controller)->GetClothController();
				const Vector3D wind = (cloth) ? cloth->GetWindVector() : Vector3D(-1.0F, -1.0F, -1.0F);
				state = {wind.x * 1000.0F, wind.y * 1000.0F, wind.z * 1000.0F};
				break;
			}
		}

		const Point3D& position = controller->GetTargetNode()->GetWorldPosition();
		state.insert(state.end(), {position.x, position.y, position.z});
		return (state);
	}

	std::map<int32, std::vector<float>> SceneryState(const World *world)
	{
		std::map<int32, std::vector<float>> states;
		for (const Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
		{
			Type type = controller->GetControllerType();
			if ((type == kControllerRotor) || (type == kControllerPendulum) || (type == kControllerDoor) || (type == kControllerPortal) || (type == kControllerWind)) states[controller->GetControllerIndex()] = ClientState(controller);
		}

		return (states);
	}

	using SceneryJoinTest = ArenaTest::ArenaGameTest;
}

TEST_F(SceneryJoinTest, AJoiningPlayerGetsEveryControllersState)
{
	ASSERT_EQ(application->HostGame("world/Scenery", 0), kEngineOkay);
	ArenaWorld *world = GetWorld();
	ASSERT_NE(world, nullptr);
	RunFrames(1);

	// Everything in motion: the gate, the fan, the door and the pendulum.
	ASSERT_NO_FATAL_FAILURE(SceneryTest::SetSceneryMoving(world));
	RunFrames(20);

	ClearSent();
	ArenaPlayer *joiner = Join(1, "joiner");
	ASSERT_NE(joiner, nullptr);
	PlayerKey key = joiner->GetPlayerKey();
	std::map<int32, std::vector<float>> server = SceneryState(GetWorld());
	ASSERT_EQ(server.size(), 6U);

	// Everything is in motion: the door on its way, the gate between its limits, the fan in its ramp.
	EXPECT_EQ(SceneryTest::FindController<DoorController>(world, kControllerDoor)->GetDoorState(), kDoorOpening);
	EXPECT_NE(SceneryTest::FindController<RotorController>(world, kControllerRotor)->GetSpeedRate(), 0.0F);

	// What the server said to the joiner after the connection: the world, the players, the controllers.
	std::vector<uint8> packet;
	int32 controllerMessages = 0;
	for (const ArenaTest::SentMessage& sent : SentTo(ClientAddress(1)))
	{
		if ((sent.type == kMessageConnectionAccepted) || (sent.type == kMessagePlayerJoined)) continue;
		packet.insert(packet.end(), sent.bytes.begin(), sent.bytes.end());
		controllerMessages += (sent.type == kMessageController);
	}

	EXPECT_GE(controllerMessages, 6);

	// This machine becomes the joiner: it loads the world the server names and takes the controllers' states in the
	// same frame, then moves as the server did in the frame it sent them.
	TheMessageMgr->EndGame();
	BecomeClient(key);
	Inject(ServerAddress(), packet);
	RunFrames(1);
	ASSERT_NE(GetWorld(), nullptr);
	ASSERT_FALSE(TheMessageMgr->Server());

	std::map<int32, std::vector<float>> client = SceneryState(GetWorld());
	ASSERT_EQ(client.size(), server.size());
	for (const auto& entry : server)
	{
		SCOPED_TRACE(entry.first);
		const std::vector<float>& expected = entry.second;
		const std::vector<float>& actual = client[entry.first];
		ASSERT_EQ(actual.size(), expected.size());
		for (size_t k = 0; k < expected.size(); k++) EXPECT_NEAR(actual[k], expected[k], 1.0e-4F) << k;
	}
}

TEST_F(SceneryJoinTest, AJoinerFindsAGateAtRestWhereTheServerLeftIt)
{
	ASSERT_EQ(application->HostGame("world/Scenery", 0), kEngineOkay);
	RunFrames(1);

	// The gate swings to its far limit and stops there, disabled.
	const Type disable = 'DSAB';
	const char *zero = "0";
	ASSERT_EQ(TheWorldMgr->CallFunction("Gate", kFunctionRotorState, &disable, &zero, 1), kEngineOkay);
	RunFrames(120);
	const RotorController *gate = nullptr;
	for (const Controller *controller = GetWorld()->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
	{
		if (Text::CompareText(controller->GetTargetNode()->GetNodeName(), "Gate")) gate = static_cast<const RotorController *>(controller);
	}

	ASSERT_NE(gate, nullptr);
	ASSERT_EQ(gate->GetRotorFlags() & (kRotorDisabled | kRotorReversed), kRotorDisabled | kRotorReversed);
	int32 index = gate->GetControllerIndex();
	Point3D server = gate->GetTargetNode()->GetWorldPosition();

	ClearSent();
	ArenaPlayer *joiner = Join(1, "joiner");
	ASSERT_NE(joiner, nullptr);
	PlayerKey key = joiner->GetPlayerKey();
	std::vector<uint8> packet = JoinerPacket(1);

	TheMessageMgr->EndGame();
	BecomeClient(key);
	Inject(ServerAddress(), packet);
	RunFrames(1);
	ASSERT_NE(GetWorld(), nullptr);
	const RotorController *joined = static_cast<const RotorController *>(GetWorld()->GetController(index));
	ASSERT_NE(joined, nullptr);
	EXPECT_EQ(joined->GetRotorAngle(), 0.25F);
	Point3D client = joined->GetTargetNode()->GetWorldPosition();
	EXPECT_NEAR(Magnitude(client - server), 0.0F, 1.0e-4F);
}

TEST_F(SceneryJoinTest, AClientDecidesNothingForItsScenery)
{
	BecomeClient(3);
	Inject(ServerAddress(), MessageTest::Packet(WorldLoadMessage(0, "world/Scenery")));
	RunFrames(2);
	ASSERT_NE(GetWorld(), nullptr);
	ASSERT_FALSE(TheMessageMgr->Server());

	// The client's own trigger, script or hit opens no door and pushes nothing: only the server's messages do.
	DoorController *door = SceneryTest::FindController<DoorController>(GetWorld(), kControllerDoor);
	PendulumController *pendulum = SceneryTest::FindController<PendulumController>(GetWorld(), kControllerPendulum);
	RotorController *fan = SceneryTest::FindController<RotorController>(GetWorld(), kControllerRotor);
	ASSERT_EQ(door->GetDoorState(), kDoorClosed);
	ClearSent();
	door->Activate(nullptr, nullptr);
	pendulum->Impulse(pendulum->GetTargetNode()->GetWorldPosition(), Vector3D(5.0F, 0.0F, 0.0F));
	const Type disable = 'DSAB';
	const char *zero = "0";
	TheWorldMgr->CallFunction(fan->GetTargetNode()->GetNodeName(), kFunctionRotorState, &disable, &zero, 1);
	RunFrames(5);
	EXPECT_EQ(door->GetDoorState(), kDoorClosed);
	EXPECT_EQ(pendulum->GetSwingAmplitude().x, 0.0F);
	EXPECT_EQ(fan->GetRotorFlags() & kRotorRestricted, 0U) << "no state message reached the fan";
	for (const ArenaTest::SentMessage& sent : SentTo(ServerAddress())) EXPECT_NE(sent.type, kMessageController);

	// The server's open does.
	std::vector<uint8> open = MessageTest::Packet(ControllerMessage(kDoorMessageOpen, door->GetControllerIndex()));
	Inject(ServerAddress(), open);
	RunFrames(1);
	EXPECT_EQ(door->GetDoorState(), kDoorOpening);
}
