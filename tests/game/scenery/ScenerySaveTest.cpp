// A quick save in the scenery world while everything moves, and a quick load after play went on: every controller
// comes back exactly as it was saved, and moves on from there as it did the first time.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/C4Light.h"
#include "interface/C4Input.h"
#include "world/C4Entity.h"
#include "world/C4Geometry.h"
#include "world/C4Packing.h"
#include "support/ArenaGameTest.h"
#include "support/UserFolder.h"
#include "SceneryTestSupport.h"

#include "game/scenery/DoorController.h"
#include "game/scenery/FlickerController.h"
#include "game/scenery/PendulumController.h"
#include "game/scenery/PickupController.h"
#include "game/scenery/PortalController.h"
#include "game/scenery/RotorController.h"
#include "game/scenery/TorchController.h"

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

	using SceneryEdgeTest = SceneryTest::SceneryWorldTest;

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

TEST_F(SceneryEdgeTest, WhatMovesAtTheEdgeOfTheWorldStaysInItAndIsSavedAndRestored)
{
	constexpr float edge = kMaxWorldValue;

	// A pickup whose home is at the edge, bobbing up from it.
	PickupController *pickup = new PickupController;
	GetRoot()->AppendNewSubnode(AddControlled(Entity::New("model/Ball"), pickup, Point3D(0.0F, 0.0F, edge)));

	// A rotor a quarter turn from passing the edge, turning a quarter turn a second.
	RotorController *rotor = new RotorController;
	SceneryTest::Configure(rotor, {{'SPED', "0.25"}});
	Node *rotorNode = AddControlled(new Node, rotor, Point3D(edge, 0.0F, 0.0F));
	Node *centre = NodeAt(Point3D(edge, 1.0F, 0.0F));
	GetRoot()->AppendNewSubnode(centre);
	rotorNode->SetConnectedNode(kConnectorRotorCenter, centre);
	GetRoot()->AppendNewSubnode(rotorNode);

	// A pendulum hanging from a pivot 2 above it, pushed both ways, and a flicker trembling about the edge.
	PendulumController *pendulums[2];
	for (int k = 0; k < 2; k++)
	{
		pendulums[k] = new PendulumController;
		Node *node = AddControlled(new Node, pendulums[k], Point3D(edge, edge, 0.0F));
		node->AppendSubnode(LocatorAt('cent', Point3D(0.0F, 0.0F, 2.0F)));
		node->AppendSubnode(LocatorAt('mass', Point3D(0.0F, 0.0F, 0.0F)));
		node->AppendSubnode(new Geometry(Vector3D(-0.3F, -0.3F, -0.3F), Vector3D(0.3F, 0.3F, 0.3F)));
		GetRoot()->AppendNewSubnode(node);
	}

	// The flicker's light is as bright as a light may be, and flares brighter still.
	FlickerController *flicker = new FlickerController;
	SceneryTest::Configure(flicker, {{'AMPL', "0.05"}, {'INTS', "1"}});
	PointLight *light = new PointLight(ColorRGB(edge, edge, edge), 5.0F);
	GetRoot()->AppendNewSubnode(AddControlled(light, flicker, Point3D(edge, -edge, edge)));

	// A door and a torch each at one edge with what they go by at the other: their offsets span the world.
	DoorController *door = new DoorController;
	Node *doorNode = AddControlled(new Node, door, Point3D(edge, 0.0F, 0.0F));
	Node *closed = NodeAt(Point3D(-edge, 0.0F, 0.0F));
	Node *open = NodeAt(Point3D(-edge, 0.0F, 2.0F));
	GetRoot()->AppendNewSubnode(closed);
	GetRoot()->AppendNewSubnode(open);
	doorNode->SetConnectedNode(kConnectorDoorClosed, closed);
	doorNode->SetConnectedNode(kConnectorDoorOpen, open);
	GetRoot()->AppendNewSubnode(doorNode);

	Node *torchFrame = NodeAt(Point3D(0.0F, 0.0F, 0.0F));
	torchFrame->AppendSubnode(LocatorAt('fire', Point3D(-edge, edge, 0.0F)));
	torchFrame->AppendSubnode(AddControlled(new PointLight(ColorRGB(1.0F, 1.0F, 1.0F), 5.0F), new TorchController, Point3D(edge, edge, 0.0F)));
	GetRoot()->AppendNewSubnode(torchFrame);

	RunFrames(1);
	pendulums[0]->Impulse(Point3D(edge, edge, 0.0F), Vector3D(0.5F, 0.5F, 0.0F));
	pendulums[1]->Impulse(Point3D(edge, edge, 0.0F), Vector3D(-0.5F, -0.5F, 0.0F));

	// Over one bob of the pickup, every node stays where a saved game may put it.
	const Node *nodes[] = {pickup->GetTargetNode(), rotorNode, pendulums[0]->GetTargetNode(), pendulums[1]->GetTargetNode(), flicker->GetTargetNode()};
	bool inWorld[5] = {true, true, true, true, true};
	for (int frame = 0; frame < 320; frame++)
	{
		RunFrames(1);
		for (int k = 0; k < 5; k++) inWorld[k] = (inWorld[k]) && (InWorldRange(Vector3D(nodes[k]->GetNodePosition())));
		inWorld[4] = (inWorld[4]) && (ValidColor(light->GetLightColor()));
	}

	for (int k = 0; k < 5; k++) EXPECT_TRUE(inWorld[k]) << "pickup, rotor, pendulums, flicker: " << k;

	// At the top of its bob, saved and restored.
	TestSupport::UserFolder folder;
	TheEngine->SetUserFolder(folder.GetPath().c_str());
	for (int frame = 0; (frame < 320) && (std::sin(pickup->GetSpinPhase() * 0.5F) < 0.9F); frame++) RunFrames(1);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("edge"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->CheckDeltaWorld("edge"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("edge"), kEngineOkay);
	world = nullptr;
	RunFrames(5);
}
