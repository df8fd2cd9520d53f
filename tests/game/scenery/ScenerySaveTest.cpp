// A quick save in the scenery world while everything moves, and a quick load after play went on: every controller
// comes back exactly as it was saved, and moves on from there as it did the first time.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interface/C4Input.h"
#include "world/C4Packing.h"
#include "support/ArenaGameTest.h"
#include "SceneryTestSupport.h"

#include "scenery/DoorController.h"
#include "scenery/PendulumController.h"
#include "scenery/PortalController.h"
#include "scenery/RotorController.h"

using namespace C4;

namespace
{
	struct SavedController
	{
		std::string nodeName;
		std::vector<uint8> packed;
		Point3D position;
	};

	bool Scenery(Type type)
	{
		return ((type == kControllerRotor) || (type == kControllerPendulum) || (type == kControllerDoor) || (type == kControllerPortal));
	}

	// Every scenery controller by its index: its node's name, what it packs and where its node is.
	std::map<int32, SavedController> SceneryState(const World *world)
	{
		std::map<int32, SavedController> states;
		for (const Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
		{
			if (!Scenery(controller->GetControllerType())) continue;

			SavedController& state = states[controller->GetControllerIndex()];
			state.nodeName = controller->GetTargetNode()->GetNodeName();
			Packer data(&state.packed);
			controller->Pack(data, 0);
			state.position = controller->GetTargetNode()->GetWorldPosition();
		}

		return (states);
	}

	class ScenerySaveTest : public ArenaTest::ArenaGameTest
	{
		protected:

			void Press(Type action)
			{
				TheInputMgr->BeginAction(action);
				TheInputMgr->EndAction(action);
				RunFrames(1);
			}
	};
}

TEST_F(ScenerySaveTest, QuickLoadBringsBackEveryControllerAsItWasSaved)
{
	ASSERT_EQ(application->LoadWorld("world/Scenery"), kEngineOkay);
	RunFrames(1);
	World *world = GetWorld();

	// Everything in motion: the gate, the fan, the door and the pendulum.
	ASSERT_NO_FATAL_FAILURE(SceneryTest::SetSceneryMoving(world));
	RunFrames(20);

	Press('save');
	std::map<int32, SavedController> saved = SceneryState(GetWorld());
	ASSERT_EQ(saved.size(), 5U);
	ASSERT_EQ(SceneryTest::FindController<DoorController>(world, kControllerDoor)->GetDoorState(), kDoorOpening);

	// Play goes on: the door opens fully, the gate reaches its limit, the fan speeds up further.
	RunFrames(80);
	std::map<int32, SavedController> later = SceneryState(GetWorld());
	int32 changed = 0;
	for (const auto& entry : saved) changed += (later[entry.first].packed != entry.second.packed);
	EXPECT_EQ(changed, 5) << "every controller moved on";

	Press('load');
	ASSERT_NE(GetWorld(), nullptr);
	std::map<int32, SavedController> restored = SceneryState(GetWorld());
	ASSERT_EQ(restored.size(), saved.size());
	for (const auto& entry : saved)
	{
		SCOPED_TRACE(entry.second.nodeName);
		const SavedController& back = restored[entry.first];
		EXPECT_EQ(back.nodeName, entry.second.nodeName) << "the same index";
		EXPECT_EQ(back.packed, entry.second.packed);
		EXPECT_LT(Magnitude(back.position - entry.second.position), 1.0e-5F);
	}

	// From there each moves on as it did the first time (a rotor that lost its centre would stand still).
	RunFrames(80);
	std::map<int32, SavedController> again = SceneryState(GetWorld());
	for (const auto& entry : later)
	{
		SCOPED_TRACE(entry.second.nodeName);
		EXPECT_EQ(again[entry.first].packed, entry.second.packed);
		EXPECT_LT(Magnitude(again[entry.first].position - entry.second.position), 1.0e-4F);
	}

	// The restored door closes again after its open time.
	DoorController *door = SceneryTest::FindController<DoorController>(GetWorld(), kControllerDoor);
	EXPECT_EQ(door->GetDoorState(), kDoorOpen);
	RunFrames(300);
	EXPECT_EQ(door->GetDoorState(), kDoorClosed);
}

TEST_F(ScenerySaveTest, ASoldierStandingInATriggerAtTheSaveDoesNotSetItOffAfterTheLoad)
{
	ASSERT_EQ(application->LoadWorld("world/Scenery"), kEngineOkay);
	RunFrames(1);
	DoorController *door = SceneryTest::FindController<DoorController>(GetWorld(), kControllerDoor);
	ASSERT_EQ(door->GetDoorState(), kDoorClosed);

	// The soldier walks into the door's trigger and stops there; the door opens, waits and closes round it.
	TheInputMgr->BeginAction('frwd');
	int32 frames = 0;
	while ((door->GetDoorState() == kDoorClosed) && (frames++ < 300)) RunFrames(1);
	TheInputMgr->EndAction('frwd');
	ASSERT_EQ(door->GetDoorState(), kDoorOpening);
	frames = 0;
	while ((door->GetDoorState() != kDoorClosed) && (frames++ < 1000)) RunFrames(1);
	ASSERT_EQ(door->GetDoorState(), kDoorClosed);

	Press('save');
	Press('load');
	door = SceneryTest::FindController<DoorController>(GetWorld(), kControllerDoor);
	ASSERT_NE(door, nullptr);
	RunFrames(30);
	EXPECT_EQ(door->GetDoorState(), kDoorClosed) << "the soldier was inside already";

	// Stepping out and back in opens it again.
	TheInputMgr->BeginAction('bkwd');
	RunFrames(60);
	TheInputMgr->EndAction('bkwd');
	TheInputMgr->BeginAction('frwd');
	frames = 0;
	while ((door->GetDoorState() == kDoorClosed) && (frames++ < 300)) RunFrames(1);
	TheInputMgr->EndAction('frwd');
	EXPECT_EQ(door->GetDoorState(), kDoorOpening);
}
