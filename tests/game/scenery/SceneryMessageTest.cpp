// The scenery controllers' messages: their bytes on the wire, what a receiving controller reads back, and what it
// refuses.

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/MessageTestSession.h"

#include "game/scenery/DoorController.h"
#include "game/scenery/PendulumController.h"
#include "game/scenery/PortalController.h"
#include "game/scenery/RotorController.h"

using namespace C4;
using MessageTest::Bytes;
using MessageTest::Float;
using MessageTest::Join;
using MessageTest::Packet;

namespace
{
	// The two low bytes, 3 and 4, differ, so an index written in another byte order gives a
	// different header.
	constexpr int32 kIndex = 0x0304;

	// Support code builds the expected header from the payload's length, so a row spells out just
	// the payload.
	Bytes Header(ControllerMessageType type, size_t length)
	{
		return (MessageTest::ControllerHeader(kIndex, type, length));
	}

	// A controller of each kind, to build what arrives for it.
	std::unique_ptr<Controller> NewController(Type type)
	{
		switch (type)
		{
			case kControllerRotor: return (std::unique_ptr<Controller>(RotorController::Construct()));
			case kControllerPendulum: return (std::unique_ptr<Controller>(PendulumController::Construct()));
			case kControllerDoor: return (std::unique_ptr<Controller>(DoorController::Construct()));
		}

		// A type without a case above ends up here as a portal controller, so a new kind of
		// controller needs its own case before a row may name it.
		return (std::unique_ptr<Controller>(PortalController::Construct()));
	}

	// The controller lives just for this call, so the message it hands back must not depend on it.
	// A null result means that the payload was refused.
	std::unique_ptr<ControllerMessage> Receive(Type controllerType, ControllerMessageType type, const Bytes& payload)
	{
		std::unique_ptr<Controller> controller = NewController(controllerType);
		return (MessageTest::ReceiveAt(*controller, kIndex, type, payload));
	}

	struct Row
	{
		const char *name;
		Type controllerType;
		ControllerMessageType type;
		// Makes a new message on the heap, which the caller owns.
		std::function<ControllerMessage *()> build;
		Bytes payload;
	};

	std::vector<Row> Rows()
	{
		// The payloads are written out by hand, so a change of field order or width shows up as a
		// difference. The rotor's flags take four bytes with the highest first, {0, 0, 0, 6},
		// while a door's state takes one byte, which turns kDoorClosedUnblocked into 0xFF. Opening
		// and closing a door carry no payload.
		return (std::vector<Row>
		{
			{"rotor speed", kControllerRotor, 0, [] { return (new RotorSpeedMessage(kIndex, 0.5F, -0.001F, 2.0F)); }, Join({Float(0.5F), Float(-0.001F), Float(2.0F)})},
			{"rotor state", kControllerRotor, 1, [] { return (new RotorStateMessage(kIndex, 0.25F, 0.002F, kRotorDisabled | kRotorReversed)); }, Join({Float(0.25F), Float(0.002F), {0, 0, 0, 6}})},
			{"pendulum state", kControllerPendulum, 0, [] { return (new PendulumStateMessage(kIndex, Vector2D(1.0F, -0.5F), Vector2D(0.25F, -0.125F))); }, Join({Float(1.0F), Float(-0.5F), Float(0.25F), Float(-0.125F)})},
			{"door open", kControllerDoor, 0, [] { return (new ControllerMessage(0, kIndex)); }, {}},
			{"door close", kControllerDoor, 1, [] { return (new ControllerMessage(1, kIndex)); }, {}},
			{"door state", kControllerDoor, 2, [] { return (new DoorStateMessage(kIndex, kDoorShaftClosing, 0.5F)); }, Join({{6}, Float(0.5F)})},
			{"door state closed, portals not yet blocked", kControllerDoor, 2, [] { return (new DoorStateMessage(kIndex, kDoorClosedUnblocked, 0.0F)); }, Join({{0xFF}, Float(0.0F)})},
			{"portal time", kControllerPortal, 0, [] { return (new PortalTimeMessage(kIndex, 1250.0F)); }, Float(1250.0F)}
		});
	}
}

TEST(SceneryMessageTest, GoldenBytesAndRoundTrips)
{
	for (const Row& row : Rows())
	{
		std::unique_ptr<ControllerMessage> sent(row.build());
		EXPECT_EQ(sent->GetControllerMessageType(), row.type) << row.name;
		EXPECT_EQ(Packet(*sent), Join({Header(row.type, row.payload.size()), row.payload})) << row.name;

		std::unique_ptr<ControllerMessage> received = Receive(row.controllerType, row.type, row.payload);
		ASSERT_NE(received, nullptr) << row.name;
		// Packing the received message again compares its written fields without an accessor for
		// each.
		EXPECT_EQ(Packet(*received), Packet(*sent)) << row.name;
	}

	// −1 comes back as itself, not as 255.
	std::unique_ptr<ControllerMessage> unblocked = Receive(kControllerDoor, 2, Join({{0xFF}, Float(0.0F)}));
	// Packing again cannot show this, as −1 and 255 both go out as the byte 0xFF, so the value
	// itself is read.
	EXPECT_EQ(static_cast<const DoorStateMessage *>(unblocked.get())->GetDoorState(), kDoorClosedUnblocked);

	// Types a controller does not have go to the engine's controller, which has none.
	for (Type type : {kControllerRotor, kControllerPendulum, kControllerDoor, kControllerPortal})
	{
		// 3 is one past the highest type in the rows, the door's 2. The unique_ptr frees a message
		// that is made against expectation.
		EXPECT_EQ(std::unique_ptr<ControllerMessage>(NewController(type)->ConstructMessage(3)), nullptr);
	}
}

TEST(SceneryMessageTest, InvalidPayloadsAreRefused)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();

	struct Case
	{
		const char *name;
		Type controllerType;
		ControllerMessageType type;
		Bytes payload;
	};

	// Each payload breaks one rule, so a null result points at that rule. The door's states are
	// tried from both sides: 6 and 0xFF pass in the rows above, while 7 is one too high and 254,
	// as a signed byte, is −2. The short payloads hold 8 of 12 bytes and 2 of 4.
	const Case cases[] =
	{
		{"rotor speed that is no number", kControllerRotor, 0, Join({Float(0.0F), Float(nan), Float(1.0F)})},
		{"rotor time that is infinite", kControllerRotor, 0, Join({Float(0.0F), Float(0.001F), Float(inf)})},
		{"rotor state cut short", kControllerRotor, 1, Join({Float(0.0F), Float(0.0F)})},
		{"rotor state angle that is no number", kControllerRotor, 1, Join({Float(nan), Float(0.0F), {0, 0, 0, 2}})},
		{"pendulum amplitude that is infinite", kControllerPendulum, 0, Join({Float(0.0F), Float(0.0F), Float(inf), Float(0.0F)})},
		{"door state 7", kControllerDoor, 2, Join({{7}, Float(0.0F)})},
		{"door state 254", kControllerDoor, 2, Join({{254}, Float(0.0F)})},
		{"door position past the leg", kControllerDoor, 2, Join({{3}, Float(1.5F)})},
		{"door position that is no number", kControllerDoor, 2, Join({{3}, Float(nan)})},
		{"portal time that is no number", kControllerPortal, 0, Float(nan)},
		{"portal time cut short", kControllerPortal, 0, {0, 0}}
	};

	for (const Case& c : cases)
	{
		EXPECT_EQ(Receive(c.controllerType, c.type, c.payload), nullptr) << c.name;
	}
}
