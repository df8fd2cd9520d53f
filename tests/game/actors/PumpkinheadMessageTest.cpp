// The pumpkin head's controller messages: their bytes on the wire, what a receiver reads back, and what it refuses.

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/MessageTestSession.h"

#include "game/actors/PumpkinheadController.h"

using namespace C4;
using MessageTest::Bytes;
using MessageTest::Float;
using MessageTest::Join;
using MessageTest::Packet;

namespace
{
	// Checks each message in both directions: the sender's packet must equal a header and payload
	// written out by hand, and the payload given to a fresh controller must yield a message that
	// packs to the same bytes. Bad payloads go down the same receiving path and must yield null.
	// The index has two different bytes, so a swapped byte order would show in the header.
	constexpr int32 kIndex = 0x0203;

	// All these values are exact in binary, so they can be compared for equality after the trip.
	const Point3D position(1.0F, 2.0F, 3.0F);
	const Vector3D velocity(0.5F, 0.25F, -1.0F);
	const Bytes stateBytes = Join({Float(1.0F), Float(2.0F), Float(3.0F), Float(0.5F), Float(0.25F), Float(-1.0F)});

	// The rows below use the bare numbers, so renumbering a message stops the build here instead
	// of quietly changing what goes over the wire.
	static_assert((kMonsterMessageSnapshot == 5) && (kPumpkinheadMessageThrow == 7) && (kPumpkinheadMessageWake == 8) && (kPumpkinheadMessageDeath == 9) && (kPumpkinheadMessageChase == 10) && (kPumpkinheadMessageRemove == 11), "the pumpkin head's messages on the wire");

	struct Row
	{
		ControllerMessageType type;
		// Returns a new message that the caller owns.
		std::function<ControllerMessage *()> build;
		Bytes payload;
		uint32 flags;
	};

	// What a receiving pumpkin head builds for the type and reads from the payload; null when it refuses the payload.
	std::unique_ptr<ControllerMessage> Receive(ControllerMessageType type, const Bytes& payload)
	{
		// A new controller for every payload, so nothing is left over from the one before.
		PumpkinheadController pumpkinhead;
		return (MessageTest::ReceiveAt(pumpkinhead, kIndex, type, payload));
	}
}

TEST(PumpkinheadMessageTest, GoldenBytesAndRoundTrips)
{
	// The last byte of a chase is the state to take up: 3 to run, 2 to stand ready. Only the
	// snapshot is sent unreliably.
	const Row rows[] =
	{
		{5, [] { return (new MonsterStateMessage(kMonsterMessageSnapshot, kIndex, position, velocity, 2.0F, kMessageUnreliable)); }, Join({stateBytes, Float(2.0F)}), kMessageUnreliable},
		{7, [] { return (new CharacterStateMessage(kPumpkinheadMessageThrow, kIndex, position, velocity)); }, stateBytes, 0},
		{8, [] { return (new ControllerMessage(kPumpkinheadMessageWake, kIndex)); }, {}, 0},
		{9, [] { return (new ControllerMessage(kPumpkinheadMessageDeath, kIndex)); }, {}, 0},
		{10, [] { return (new PumpkinheadChaseMessage(kIndex, position, velocity, -1.0F, kPumpkinheadRun)); }, Join({stateBytes, Float(-1.0F), {3}}), 0},
		{10, [] { return (new PumpkinheadChaseMessage(kIndex, position, velocity, 0.5F, kPumpkinheadReady)); }, Join({stateBytes, Float(0.5F), {2}}), 0},
		{11, [] { return (new ControllerMessage(kPumpkinheadMessageRemove, kIndex)); }, {}, 0}
	};

	for (const Row& row : rows)
	{
		std::unique_ptr<ControllerMessage> sent(row.build());
		EXPECT_EQ(sent->GetControllerMessageType(), row.type);
		EXPECT_EQ(sent->GetMessageFlags(), row.flags) << row.type;
		EXPECT_EQ(Packet(*sent), Join({MessageTest::ControllerHeader(kIndex, row.type, row.payload.size()), row.payload})) << row.type;

		// The receiver gets the payload without its header; packing the result again shows that no
		// field was lost or altered.
		std::unique_ptr<ControllerMessage> received = Receive(row.type, row.payload);
		ASSERT_NE(received, nullptr) << row.type;
		EXPECT_EQ(Packet(*received), Packet(*sent)) << row.type;
	}

	// The fields come back as the sender had them.
	std::unique_ptr<ControllerMessage> chase = Receive(10, Join({stateBytes, Float(-1.0F), {3}}));
	// The cast needs no check: the loop has already required a message for this same payload.
	const PumpkinheadChaseMessage *m = static_cast<const PumpkinheadChaseMessage *>(chase.get());
	EXPECT_EQ(m->GetPosition(), position);
	EXPECT_EQ(m->GetVelocity(), velocity);
	EXPECT_EQ(m->GetAzimuth(), -1.0F);
	EXPECT_EQ(m->GetChaseState(), kPumpkinheadRun);
}

TEST(PumpkinheadMessageTest, InvalidPayloadsAreRefused)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();

	struct Case
	{
		const char *name;
		ControllerMessageType type;
		Bytes payload;
	};

	// Each payload breaks one rule and is otherwise valid, so a failure points to that rule. A
	// full chase is the state, a heading and one byte; one byte fewer or more is refused, and so
	// are the states 1, 4 and 255.
	const Case cases[] =
	{
		{"snapshot without its heading", 5, stateBytes},
		{"snapshot heading that is no number", 5, Join({stateBytes, Float(nan)})},
		{"snapshot heading that is infinite", 5, Join({stateBytes, Float(inf)})},
		{"chase without its state", 10, Join({stateBytes, Float(0.0F)})},
		{"chase to the throw", 10, Join({stateBytes, Float(0.0F), {4}})},
		{"chase to the stand", 10, Join({stateBytes, Float(0.0F), {1}})},
		{"chase to state 255", 10, Join({stateBytes, Float(0.0F), {255}})},
		{"chase heading that is no number", 10, Join({stateBytes, Float(nan), {3}})},
		{"chase with one byte too many", 10, Join({stateBytes, Float(0.0F), {3, 0}})}
	};

	for (const Case& c : cases) EXPECT_EQ(Receive(c.type, c.payload), nullptr) << c.name;
}
