// The fighter's controller messages 5 to 18 and the soldier's create message: their bytes on the wire, what a
// receiver reads back, and what it refuses.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/MessageTestSession.h"

#include "game/world/ArenaMessages.h"
#include "game/actors/CreateFighterMessage.h"
#include "game/actors/FighterMessages.h"
#include "game/actors/SoldierController.h"

using namespace C4;
using MessageTest::Bytes;
using MessageTest::Float;
using MessageTest::Join;
using MessageTest::Packet;

namespace
{
	// The two bytes differ, so an index written in the other byte order would not match the
	// expected header.
	constexpr int32 kIndex = 0x0102;

	Bytes Vector(float x, float y, float z)
	{
		return (Join({Float(x), Float(y), Float(z)}));
	}

	// The engine's controller-message header: message type, controller index, controller-message type, length.
	Bytes Header(ControllerMessageType type, size_t length)
	{
		return (MessageTest::ControllerHeader(kIndex, type, length));
	}

	const Point3D position(1.0F, 2.0F, 3.0F);
	const Vector3D velocity(0.5F, 0.25F, -1.0F);
	// Position, then velocity, as six floats (24 bytes). Types 7, 8, 13, 14 and 15 begin with it.
	// The numbers repeat the two constants above and must change with them; each is exact in
	// binary, so the tests can compare with plain equality.
	const Bytes stateBytes = Join({Vector(1.0F, 2.0F, 3.0F), Vector(0.5F, 0.25F, -1.0F)});

	// One message type: how a sender builds it, and the payload and flags it must give.
	struct Row
	{
		ControllerMessageType type;
		// Hands over a new message, which the caller must own.
		std::function<ControllerMessage *()> build;
		// What follows the header. Its size is also the length the header has to carry.
		Bytes payload;
		uint32 flags;
	};

	// Builds the table anew at each call. The round trip test takes entry 2 as type 7, so a row
	// put in before it would make that test decode another payload. The payloads show the layout:
	// target 7 goes out as the two bytes 0 and 7, high byte first, and a motion is 24 bytes of
	// state, two floats for the view and one byte of movement bits, 33 in all.
	std::vector<Row> Rows()
	{
		return (std::vector<Row>
		{
			{5, [] { return (new FighterEngageMessage(kIndex, 7, Point3D(1.0F, 2.0F, 3.0F))); }, Join({{0, 7}, Vector(1.0F, 2.0F, 3.0F)}), 0},
			{6, [] { return (new FighterDisengageMessage(kIndex, 0x1234)); }, {0x12, 0x34}, 0},
			{7, [] { return (new FighterMotionMessage(7, kIndex, position, velocity, 2.0F, -1.0F, kMovementForward)); }, Join({stateBytes, Float(2.0F), Float(-1.0F), {1}}), 0},
			{8, [] { return (new FighterMotionMessage(8, kIndex, position, velocity, 2.0F, -1.0F, kMovementJump)); }, Join({stateBytes, Float(2.0F), Float(-1.0F), {0x10}}), 0},
			{9, [] { return (new ControllerMessage(9, kIndex)); }, {}, 0},
			{10, [] { return (new ControllerMessage(10, kIndex)); }, {}, 0},
			{11, [] { return (new FighterIconMessage(11, kIndex, 0)); }, {0}, 0},
			{12, [] { return (new FighterIconMessage(12, kIndex, 0)); }, {0}, 0},
			{13, [] { return (new FighterTeleportMessage(kIndex, position, velocity, 2.0F, -1.0F, Point3D(4.0F, 0.5F, 1.0F))); }, Join({stateBytes, Float(2.0F), Float(-1.0F), Vector(4.0F, 0.5F, 1.0F)}), 0},
			{14, [] { return (new CharacterStateMessage(14, kIndex, position, velocity)); }, stateBytes, 0},
			{15, [] { return (new FighterSnapshotMessage(kIndex, position, velocity, 2.0F, -1.0F)); }, Join({stateBytes, Float(2.0F), Float(-1.0F)}), kMessageUnreliable},
			{16, [] { return (new FighterWeaponMessage(kIndex, 7)); }, {7}, 0},
			{17, [] { return (new ControllerMessage(17, kIndex)); }, {}, 0},
			{18, [] { return (new ControllerMessage(18, kIndex)); }, {}, 0}
		});
	}

	// What a receiving fighter builds for the type and reads from the payload; null when it refuses the payload.
	std::unique_ptr<ControllerMessage> Receive(ControllerMessageType type, const Bytes& payload)
	{
		// The soldier is gone when this returns, so the message handed back must not depend on it.
		SoldierController soldier;
		return (MessageTest::ReceiveAt(soldier, kIndex, type, payload));
	}
}

TEST(FighterMessageTest, GoldenBytesAndRoundTrips)
{
	for (const Row& row : Rows())
	{
		std::unique_ptr<ControllerMessage> sent(row.build());
		EXPECT_EQ(sent->GetControllerMessageType(), row.type);
		EXPECT_EQ(sent->GetMessageFlags(), row.flags) << row.type;
		// Compares the whole packet, header included. For the types with an empty payload, such as
		// 9 and 10, the header with length 0 is all there is.
		EXPECT_EQ(Packet(*sent), Join({Header(row.type, row.payload.size()), row.payload})) << row.type;

		std::unique_ptr<ControllerMessage> received = Receive(row.type, row.payload);
		// Must stop the test here, since the next lines use the message.
		ASSERT_NE(received, nullptr) << row.type;
		EXPECT_EQ(received->GetControllerMessageType(), row.type);
		// Packing what was read must give the sender's bytes again, so a field dropped or cut down
		// while reading shows up even for types whose fields are not compared one by one.
		EXPECT_EQ(Packet(*received), Packet(*sent)) << row.type;
	}

	// The fields come back as the sender had them, not only the bytes.
	std::unique_ptr<ControllerMessage> motion = Receive(7, Rows()[2].payload);
	// The cast and the use without a null check rest on the loop above: had type 7 been refused
	// there, the test would have ended.
	const FighterMotionMessage *m = static_cast<const FighterMotionMessage *>(motion.get());
	EXPECT_EQ(m->GetPosition(), position);
	EXPECT_EQ(m->GetVelocity(), velocity);
	EXPECT_EQ(m->GetAzimuth(), 2.0F);
	EXPECT_EQ(m->GetAltitude(), -1.0F);
	EXPECT_EQ(m->GetMotionBits(), kMovementForward);

	// The high bit is set on purpose: FF FE has to read as 65534, where a signed 16-bit read would
	// give -2.
	std::unique_ptr<ControllerMessage> engage = Receive(5, Join({{0xFF, 0xFE}, Vector(1.0F, 2.0F, 3.0F)}));
	EXPECT_EQ(static_cast<const FighterEngageMessage *>(engage.get())->GetTargetIndex(), 0xFFFE) << "the target index is unsigned";

	// Types that are not the fighter's go to the engine character.
	SoldierController soldier;
	std::unique_ptr<ControllerMessage> engineState(soldier.ConstructMessage(kCharacterMessageState));
	EXPECT_NE(dynamic_cast<CharacterStateMessage *>(engineState.get()), nullptr);
	// 19 is the first number past the fighter's own range, and the answer is null. The unique_ptr
	// frees the message if one is built after all.
	EXPECT_EQ(std::unique_ptr<ControllerMessage>(soldier.ConstructMessage(19)), nullptr);
}

TEST(FighterMessageTest, InvalidPayloadsAreRefused)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();

	struct Case
	{
		const char *name;
		ControllerMessageType type;
		Bytes payload;
	};

	// Each payload breaks one rule: an index out of range, a float that is not finite, or missing
	// bytes. The motion without its bit has 32 bytes of 33, the teleport 32 of 44, the launch 12
	// of 24.
	const Case cases[] =
	{
		{"icon index 1", 11, {1}},
		{"icon index 255 on hide", 12, {255}},
		{"weapon 8", 16, {8}},
		{"motion without its bit", 7, Join({stateBytes, Float(2.0F), Float(-1.0F)})},
		{"motion with a view that is no number", 8, Join({stateBytes, Float(nan), Float(-1.0F), {1}})},
		{"snapshot with a position that is no number", 15, Join({Vector(nan, 0.0F, 0.0F), Vector(0.0F, 0.0F, 0.0F), Float(0.0F), Float(0.0F)})},
		{"teleport without its effect point", 13, Join({stateBytes, Float(2.0F), Float(-1.0F)})},
		{"launch cut short", 14, Vector(1.0F, 2.0F, 3.0F)}
	};

	for (const Case& c : cases)
	{
		EXPECT_EQ(Receive(c.type, c.payload), nullptr) << c.name;
	}

	// The counterpart to weapon 8 above: it shows that the refusal there comes from the value, not
	// from the type or the length.
	EXPECT_NE(Receive(16, {7}), nullptr) << "weapon 7 is the last there is";
}

TEST(FighterMessageTest, ValuesBeyondTheWorldAreRefused)
{
	// Finite but huge values would overflow the first transform built from them.
	struct Case
	{
		const char *name;
		ControllerMessageType type;
		// Builds the payload around one float, so the same field can be tried with values outside
		// and at the limit.
		std::function<Bytes (float)> payload;
	};

	// Only one component takes the value while the rest stay ordinary, so a refusal can be put
	// down to that field.
	const Case cases[] =
	{
		{"state position", kCharacterMessageState, [](float v) { return (Join({Vector(v, 0.0F, 0.0F), Vector(0.0F, 0.0F, 0.0F)})); }},
		{"correction velocity", kCharacterMessageCorrection, [](float v) { return (Join({Vector(0.0F, 0.0F, 0.0F), Vector(0.0F, v, 0.0F)})); }},
		{"motion vector", kCharacterMessageMotion, [](float v) { return (Join({stateBytes, Vector(0.0F, 0.0F, v)})); }},
		{"engage point", 5, [](float v) { return (Join({{0, 7}, Vector(v, 0.0F, 0.0F)})); }},
		{"begin motion azimuth", 7, [](float v) { return (Join({stateBytes, Float(v), Float(0.0F), {1}})); }},
		{"end motion position", 8, [](float v) { return (Join({Vector(0.0F, v, 0.0F), Vector(0.0F, 0.0F, 0.0F), Float(0.0F), Float(0.0F), {1}})); }},
		{"teleport effect point", 13, [](float v) { return (Join({stateBytes, Float(0.0F), Float(0.0F), Vector(0.0F, 0.0F, v)})); }},
		{"launch velocity", 14, [](float v) { return (Join({Vector(0.0F, 0.0F, 0.0F), Vector(v, 0.0F, 0.0F)})); }},
		{"snapshot velocity", 15, [](float v) { return (Join({Vector(0.0F, 0.0F, 0.0F), Vector(0.0F, 0.0F, v), Float(0.0F), Float(0.0F)})); }}
	};

	for (const Case& c : cases)
	{
		// 3.0e38 is still below the largest float, about 3.4e38, so a check for finite numbers
		// alone would let it through.
		EXPECT_EQ(Receive(c.type, c.payload(3.0e38F)), nullptr) << c.name;
		// The limit applies to the magnitude; a test against the upper bound only would miss this
		// one.
		EXPECT_EQ(Receive(c.type, c.payload(-3.0e38F)), nullptr) << c.name;
		// The limit itself is accepted, so the comparison must be inclusive.
		EXPECT_NE(Receive(c.type, c.payload(kMaxWorldValue)), nullptr) << c.name << " at the edge of the world";
	}

	for (float v : {3.0e38F, kMaxWorldValue})
	{
		Bytes bytes = Packet(CreateSoldierMessage(1, Point3D(0.0F, v, 0.0F), 0.0F, 0.0F, Vector3D(), Vector3D(), Vector3D(), 0, 0, 1, 1));
		// Skips the message type and the subtype; Decompress starts at the controller index.
		Decompressor data(bytes.data() + 2, static_cast<uint32>(bytes.size() - 2));
		CreateSoldierMessage received;
		// One expression serves both values: reading must fail for 3.0e38 and succeed at the
		// limit.
		EXPECT_EQ(received.Decompress(data), v == kMaxWorldValue) << "a soldier created at " << v;
	}
}

TEST(FighterMessageTest, CreateSoldierMessageRoundTripKeepsANegativeKey)
{
	const CreateSoldierMessage sent(0x0203, Point3D(1.0F, 2.0F, 3.0F), 0.5F, -0.25F, Vector3D(0.0F, 0.0F, 1.0F), Vector3D(1.0F, 0.0F, 0.0F), Vector3D(0.0F, -1.0F, 0.0F), 0x0001000A, kMovementForward | kMovementLeft, 4, -1);

	// After type and subtype come the index in two bytes, the position, azimuth and altitude,
	// three normals, the character flags in four bytes, the movement bits (1 + 4 = 5) and the
	// weapon in one byte each, and the key in two. That makes 68 bytes, with -1 as FF FF.
	const Bytes bytes = Join({{kMessageCreateObject, kCreateSoldier, 0x02, 0x03}, Vector(1.0F, 2.0F, 3.0F), Float(0.5F), Float(-0.25F), Vector(0.0F, 0.0F, 1.0F), Vector(1.0F, 0.0F, 0.0F), Vector(0.0F, -1.0F, 0.0F), {0, 1, 0, 0x0A}, {5, 4, 0xFF, 0xFF}});
	EXPECT_EQ(Packet(sent), bytes);

	// The receiver reads the type and the subtype first, as the application does.
	Decompressor data(bytes.data() + 1, static_cast<uint32>(bytes.size() - 1));
	// Takes the subtype from the data and leaves the reader at the controller index, so Decompress
	// below must go on with the same reader.
	std::unique_ptr<Message> message(ConstructArenaMessage(kMessageCreateObject, data));
	const CreateSoldierMessage *received = dynamic_cast<const CreateSoldierMessage *>(message.get());
	ASSERT_NE(received, nullptr);
	ASSERT_TRUE(message->Decompress(data));
	// Nothing may be left over; a remainder would mean that reader and writer disagree on the
	// layout.
	EXPECT_EQ(data.GetRemaining(), 0U);

	EXPECT_EQ(received->GetSubtype(), kCreateSoldier);
	EXPECT_EQ(received->GetControllerIndex(), 0x0203);
	EXPECT_EQ(received->GetPosition(), Point3D(1.0F, 2.0F, 3.0F));
	EXPECT_EQ(received->GetAzimuth(), 0.5F);
	EXPECT_EQ(received->GetAltitude(), -0.25F);
	EXPECT_EQ(received->GetGroundNormal(), Vector3D(0.0F, 0.0F, 1.0F));
	EXPECT_EQ(received->GetFirstContactNormal(), Vector3D(1.0F, 0.0F, 0.0F));
	EXPECT_EQ(received->GetSecondContactNormal(), Vector3D(0.0F, -1.0F, 0.0F));
	EXPECT_EQ(received->GetCharacterFlags(), 0x0001000AU);
	EXPECT_EQ(received->GetMovementFlags(), kMovementForward | kMovementLeft);
	EXPECT_EQ(received->GetWeapon(), 4);
	EXPECT_EQ(received->GetPlayerKey(), -1);
	EXPECT_EQ(Packet(*received), bytes);

	// A key past the 16 bits of the wire comes back as its low 16 bits, read signed.
	const CreateSoldierMessage wide(1, Point3D(), 0.0F, 0.0F, Vector3D(), Vector3D(), Vector3D(), 0, 0, 1, 0x18000);
	Bytes wideBytes = Packet(wide);
	Decompressor wideData(wideBytes.data() + 2, static_cast<uint32>(wideBytes.size() - 2));
	CreateSoldierMessage wideReceived;
	ASSERT_TRUE(wideReceived.Decompress(wideData));
	// 0x18000 keeps 0x8000 in its low 16 bits, which is -32768 when read signed.
	EXPECT_EQ(wideReceived.GetPlayerKey(), -32768);

	// Cut short, or a normal that is no number: refused.
	Decompressor shortData(bytes.data() + 2, static_cast<uint32>(bytes.size() - 3));
	CreateSoldierMessage shortReceived;
	EXPECT_FALSE(shortReceived.Decompress(shortData));

	Bytes bad = bytes;
	Bytes infinite = Float(std::numeric_limits<float>::infinity());
	// Offset 24 is the x of the ground normal: 4 bytes of type, subtype and index, 12 of position,
	// 8 of view angles.
	std::copy(infinite.begin(), infinite.end(), bad.begin() + 4 + 12 + 8);
	Decompressor badData(bad.data() + 2, static_cast<uint32>(bad.size() - 2));
	CreateSoldierMessage badReceived;
	EXPECT_FALSE(badReceived.Decompress(badData));
}
