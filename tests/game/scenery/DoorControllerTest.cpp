// The door: opening and closing along one or two legs, its open time, the portals it blocks, where a state message
// places it, and what may decide to open it.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "world/C4Geometry.h"
#include "world/C4Packing.h"
#include "world/C4Portal.h"

#include "game/scenery/DoorController.h"
#include "SceneryTestSupport.h"

using namespace C4;
using SceneryTest::Configure;

namespace
{
	class DoorTest : public SceneryTest::SceneryWorldTest
	{
		protected:

			Zone *room = nullptr;
			Portal *portals[2] = {};

			void SetUp() override
			{
				SceneryWorldTest::SetUp();

				// A room of its own with two portals, away from the world's scenery.
				room = new Zone;
				room->SetNodePosition(Point3D(100.0F, 0.0F, 0.0F));
				for (Portal *&portal : portals)
				{
					portal = new Portal('DOOR');
					room->AppendSubnode(portal);
				}

				GetRoot()->AppendNewSubnode(room);
			}

			// A door in the room (or below a given parent) moving from CLOS at the parent's origin up to OPEN at 2, by
			// way of SHFT when one is given; all positions in the parent's space, the door's offset from CLOS kept.
			DoorController *AddDoor(SceneryTest::Settings settings, const Point3D *shaft = nullptr, Node *parent = nullptr, const Point3D& position = Point3D(0.0F, 0.0F, 0.0F))
			{
				if (!parent) parent = room;

				DoorController *door = new DoorController;
				Configure(door, settings);

				Node *open = NodeAt(Point3D(0.0F, 0.0F, 2.0F));
				Node *closed = NodeAt(Point3D(0.0F, 0.0F, 0.0F));
				parent->AppendSubnode(open);
				parent->AppendSubnode(closed);

				Node *node = AddControlled(new Node, door, position);
				node->AppendSubnode(new Geometry(Vector3D(-0.1F, -1.0F, 0.0F), Vector3D(0.1F, 1.0F, 2.0F)));
				node->SetConnectedNode(kConnectorDoorOpen, open);
				node->SetConnectedNode(kConnectorDoorClosed, closed);
				if (shaft)
				{
					Node *s = NodeAt(*shaft);
					parent->AppendSubnode(s);
					node->SetConnectedNode(kConnectorDoorShaft, s);
				}

				parent->AppendSubnode(node);
				parent->Preprocess();
				return (door);
			}

			// The door's height above its parent's origin.
			static float Height(const DoorController *door)
			{
				return (door->GetTargetNode()->GetNodePosition().z);
			}

			bool PortalsBlocked() const
			{
				return (((portals[0]->GetNodeFlags() & kNodeDisabled) != 0) && ((portals[1]->GetNodeFlags() & kNodeDisabled) != 0));
			}

			bool PortalsOpen() const
			{
				return (((portals[0]->GetNodeFlags() & kNodeDisabled) == 0) && ((portals[1]->GetNodeFlags() & kNodeDisabled) == 0));
			}

			// Frames until the door is in a state, at most a limit; the states it passed through on the way.
			std::vector<int32> RunUntil(const DoorController *door, int32 state, int limit)
			{
				std::vector<int32> states = {door->GetDoorState()};
				for (int frame = 0; (frame < limit) && (door->GetDoorState() != state); frame++)
				{
					RunFrames(1);
					if (door->GetDoorState() != states.back()) states.push_back(door->GetDoorState());
					EXPECT_TRUE(std::isfinite(Height(door)));
				}

				return (states);
			}
	};
}

TEST_F(DoorTest, OpensWaitsAndClosesBlockingEveryPortalOfItsZoneWhileClosed)
{
	// 4 units a second: half a second (32 frames) to open; open for one second; 2 units a second to close.
	DoorController *door = AddDoor({{'OTIM', "1"}, {'OSPD', "4"}, {'CSPD', "2"}, {'BLCK', "1"}, {'OPEN', "sound/DoorOpen"}, {'CLOS', "sound/DoorClose"}, {'MOVE', "sound/DoorMove"}});
	EXPECT_EQ(door->GetDoorState(), kDoorClosedUnblocked);
	EXPECT_TRUE(PortalsOpen()) << "until its first frame";
	int32 invalidations = room->GetLightRegionInvalidationCount();

	RunFrames(1);
	EXPECT_EQ(door->GetDoorState(), kDoorClosed);
	EXPECT_TRUE(PortalsBlocked()) << "both portals, not only one in the doorway";
	EXPECT_GT(room->GetLightRegionInvalidationCount(), invalidations);

	door->Activate(nullptr, nullptr);
	RunFrames(1);
	EXPECT_EQ(door->GetDoorState(), kDoorOpening);
	EXPECT_TRUE(PortalsOpen());
	EXPECT_TRUE(door->MoveSoundPlaying());

	EXPECT_EQ(RunUntil(door, kDoorOpen, 40), (std::vector<int32>{kDoorOpening, kDoorOpen}));
	EXPECT_EQ(Height(door), 2.0F);
	EXPECT_FALSE(door->MoveSoundPlaying());
	EXPECT_EQ(door->GetCloseCountdown(), 1000);

	// Activating an open door keeps it open longer.
	RunFrames(30);
	door->Activate(nullptr, nullptr);
	EXPECT_EQ(door->GetCloseCountdown(), 1000);
	EXPECT_EQ(RunUntil(door, kDoorClosing, 70), (std::vector<int32>{kDoorOpen, kDoorClosing}));
	EXPECT_EQ(RunUntil(door, kDoorClosed, 70), (std::vector<int32>{kDoorClosing, kDoorClosed}));
	EXPECT_EQ(Height(door), 0.0F);
	EXPECT_TRUE(PortalsBlocked());

	// A door that closed by its countdown still saves and restores.
	std::vector<uint8> bytes;
	Packer data(&bytes);
	door->Pack(data, 0);
	DoorController restored;
	Unpacker read(bytes.data(), static_cast<uint32>(bytes.size()));
	EXPECT_TRUE(restored.Unpack(read, 0));
	EXPECT_EQ(restored.GetDoorState(), kDoorClosed);

	// An open time of 0 keeps it open.
	DoorController *stays = AddDoor({{'OTIM', "0"}, {'OSPD', "4"}});
	RunFrames(1);
	stays->Activate(nullptr, nullptr);
	RunUntil(stays, kDoorOpen, 40);
	RunFrames(1000);
	EXPECT_EQ(stays->GetDoorState(), kDoorOpen);
}

TEST_F(DoorTest, ANegativeOpenTimeClosesTheDoorAsSoonAsItIsOpen)
{
	DoorController *door = AddDoor({{'OTIM', "-2"}, {'OSPD', "4"}});
	EXPECT_EQ(door->GetOpenTime(), -2000);
	RunFrames(1);
	door->Activate(nullptr, nullptr);
	RunUntil(door, kDoorOpen, 40);
	ASSERT_EQ(door->GetDoorState(), kDoorOpen);
	EXPECT_EQ(door->GetCloseCountdown(), -1) << "\"close now\", as a saved game gives it back";

	// Saved in the frame it arrived, it restores and saves the same bytes.
	std::vector<uint8> bytes, again;
	Packer data(&bytes);
	door->Pack(data, 0);
	DoorController restored;
	Unpacker read(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(restored.Unpack(read, 0));
	Packer data2(&again);
	restored.Pack(data2, 0);
	EXPECT_EQ(again, bytes);
	EXPECT_EQ(restored.GetOpenTime(), -2000);

	// The next frame closes it, and activating it while open closes it again at once.
	EXPECT_EQ(RunUntil(door, kDoorClosing, 2), (std::vector<int32>{kDoorOpen, kDoorClosing}));
	door->Activate(nullptr, nullptr);
	RunUntil(door, kDoorOpen, 80);
	ASSERT_EQ(door->GetDoorState(), kDoorOpen);
	door->Activate(nullptr, nullptr);
	EXPECT_EQ(RunUntil(door, kDoorClosing, 2), (std::vector<int32>{kDoorOpen, kDoorClosing}));
}

TEST_F(DoorTest, AShaftAddsALegBothWaysAndALegOfNoLengthEndsAtOnce)
{
	// CLOS (0, 0, 0) → SHFT (1, 0, 0) → OPEN (0, 0, 2): the shaft leg is 1 long, the main leg √5.
	const Point3D shaft(1.0F, 0.0F, 0.0F);
	DoorController *door = AddDoor({{'OSPD', "2"}, {'CSPD', "2"}, {'OTIM', "0.1"}}, &shaft);
	RunFrames(1);
	door->Activate(nullptr, nullptr);
	RunFrames(1);
	EXPECT_EQ(door->GetDoorState(), kDoorShaftOpening);

	// Along the shaft leg at 2 units a second, level.
	float x = door->GetTargetNode()->GetNodePosition().x;
	RunFrames(16);
	EXPECT_NEAR(door->GetTargetNode()->GetNodePosition().x - x, 0.512F, 1.0e-3F);
	EXPECT_EQ(Height(door), 0.0F);

	EXPECT_EQ(RunUntil(door, kDoorOpen, 200), (std::vector<int32>{kDoorShaftOpening, kDoorOpening, kDoorOpen}));
	EXPECT_EQ(RunUntil(door, kDoorClosed, 400), (std::vector<int32>{kDoorOpen, kDoorClosing, kDoorShaftClosing, kDoorClosed}));
	EXPECT_NEAR(Magnitude(door->GetTargetNode()->GetNodePosition() - Point3D(0.0F, 0.0F, 0.0F)), 0.0F, 1.0e-5F);

	// A shaft at the closed position: that leg is over in one frame, with no number that is not one.
	const Point3D atClosed(0.0F, 0.0F, 0.0F);
	DoorController *flat = AddDoor({{'OSPD', "2"}}, &atClosed);
	RunFrames(1);
	flat->Activate(nullptr, nullptr);
	EXPECT_EQ(RunUntil(flat, kDoorOpening, 3), (std::vector<int32>{kDoorClosed, kDoorOpening}));
	EXPECT_TRUE(std::isfinite(flat->GetLegPosition()));

	// Without OPEN and CLOS the door is inert: nothing opens it.
	DoorController *inert = new DoorController;
	room->AppendNewSubnode(AddControlled(new Node, inert, Point3D(0.0F, 3.0F, 0.0F)));
	inert->Activate(nullptr, nullptr);
	RunFrames(5);
	EXPECT_EQ(inert->GetDoorState(), kDoorInert);
}

TEST_F(DoorTest, AStateMessagePlacesTheDoorInItsParentsSpace)
{
	// The door's parent is turned a quarter about z and lifted: a world offset added to a parent-space position
	// would put the door elsewhere.
	Node *frame = NodeAt(Point3D(4.0F, 0.0F, 1.0F));
	Matrix3D turn;
	turn.SetRotationAboutZ(K::pi_over_2);
	frame->SetNodeMatrix3D(turn);
	room->AppendSubnode(frame);
	DoorController *door = AddDoor({{'BLCK', "1"}}, nullptr, frame, Point3D(0.5F, 0.0F, 0.0F));
	Node *doorNode = door->GetTargetNode();
	RunFrames(1);
	ASSERT_EQ(door->GetDoorState(), kDoorClosed);

	// A client's copy gets the open state of the server's.
	Point3D openWorld = doorNode->GetConnectedNode(kConnectorDoorOpen)->GetWorldPosition() + door->GetDoorOffset();
	DoorStateMessage open(door->GetControllerIndex(), kDoorOpen, 1.0F);
	door->ReceiveMessage(&open);
	EXPECT_NEAR(Magnitude(doorNode->GetWorldPosition() - openWorld), 0.0F, 1.0e-5F);
	EXPECT_NEAR(Magnitude(doorNode->GetNodePosition() - Point3D(0.5F, 0.0F, 2.0F)), 0.0F, 1.0e-5F);
	EXPECT_TRUE(PortalsOpen());

	DoorStateMessage closed(door->GetControllerIndex(), kDoorClosed, 0.0F);
	door->ReceiveMessage(&closed);
	EXPECT_TRUE(PortalsBlocked());

	// Moving states start the move sound; −1 is a state like the others.
	DoorStateMessage unblocked(door->GetControllerIndex(), kDoorClosedUnblocked, 0.0F);
	door->ReceiveMessage(&unblocked);
	RunFrames(1);
	EXPECT_EQ(door->GetDoorState(), kDoorClosed);
}

TEST_F(DoorTest, ADoorWithoutAShaftIsNeverOnAShaftLeg)
{
	// The shaft states, as a rogue server sends them or a save made with a shaft brings them back.
	const int32 shaftStates[] = {kDoorShaftOpening, kDoorShaftClosing};
	const Point3D shaft(1.0F, 0.0F, 0.0F);

	for (int32 state : shaftStates)
	{
		DoorController *door = AddDoor({{'OSPD', "4"}, {'CSPD', "4"}});
		RunFrames(1);
		ASSERT_EQ(door->GetDoorState(), kDoorClosed);

		DoorStateMessage message(door->GetControllerIndex(), state, 0.5F);
		door->ReceiveMessage(&message);
		EXPECT_EQ(door->GetDoorState(), kDoorClosed) << state;

		// Saved from a door that had a shaft on that leg, restored where there is none.
		DoorController *saved = AddDoor({{'OSPD', "4"}, {'CSPD', "4"}}, &shaft);
		RunFrames(1);
		saved->ReceiveMessage(&message);
		ASSERT_EQ(saved->GetDoorState(), state);
		std::vector<uint8> bytes;
		Packer data(&bytes);
		saved->Pack(data, 0);

		DoorController *restored = new DoorController;
		Unpacker read(bytes.data(), static_cast<uint32>(bytes.size()));
		ASSERT_TRUE(restored->Unpack(read, 0));
		Node *open = NodeAt(Point3D(0.0F, 5.0F, 2.0F));
		Node *closed = NodeAt(Point3D(0.0F, 5.0F, 0.0F));
		room->AppendSubnode(open);
		room->AppendSubnode(closed);
		Node *node = AddControlled(new Node, restored, Point3D(0.0F, 5.0F, 0.0F));
		node->SetConnectedNode(kConnectorDoorOpen, open);
		node->SetConnectedNode(kConnectorDoorClosed, closed);
		room->AppendNewSubnode(node);

		RunFrames(1);
		EXPECT_NE(restored->GetDoorState(), kDoorShaftOpening) << state;
		EXPECT_NE(restored->GetDoorState(), kDoorShaftClosing) << state;
		int32 end = (state == kDoorShaftOpening) ? kDoorOpen : kDoorClosed;
		RunUntil(restored, end, 100);
		EXPECT_EQ(restored->GetDoorState(), end) << state;
		EXPECT_TRUE(std::isfinite(Height(restored)));
	}
}

TEST_F(DoorTest, AnOpenOrCloseRequestTurnsAMovingDoorBackWhereItStands)
{
	struct Case
	{
		const char *what;
		bool shaft;
		int32 moving;               // the state the door is caught in
		ControllerMessageType request;
		int32 reversed;
	};

	const Case cases[] =
	{
		{"closing, asked to open", false, kDoorClosing, kDoorMessageOpen, kDoorOpening},
		{"opening, asked to close", false, kDoorOpening, kDoorMessageClose, kDoorClosing},
		{"closing down the shaft, asked to open", true, kDoorShaftClosing, kDoorMessageOpen, kDoorShaftOpening},
		{"opening up the shaft, asked to close", true, kDoorShaftOpening, kDoorMessageClose, kDoorShaftClosing}
	};

	const Point3D shaft(1.0F, 0.0F, 0.0F);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		DoorController *door = AddDoor({{'OSPD', "2"}, {'CSPD', "2"}, {'OTIM', "0.1"}}, (c.shaft) ? &shaft : nullptr);
		RunFrames(1);
		door->Activate(nullptr, nullptr);
		RunUntil(door, c.moving, 400);
		RunFrames(5);
		ASSERT_EQ(door->GetDoorState(), c.moving);

		Point3D before = door->GetTargetNode()->GetNodePosition();
		ControllerMessage request(c.request, door->GetControllerIndex());
		door->ReceiveMessage(&request);
		EXPECT_EQ(door->GetDoorState(), c.reversed);
		EXPECT_EQ(door->GetTargetNode()->GetNodePosition(), before) << "no jump to either end";

		// It goes back the way it came, to the end it was asked for.
		int32 end = (c.request == kDoorMessageOpen) ? kDoorOpen : kDoorClosed;
		RunUntil(door, end, 400);
		EXPECT_EQ(door->GetDoorState(), end);
		delete door->GetTargetNode();
	}
}
