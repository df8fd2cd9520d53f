// The projectiles' create and controller messages: their bytes on the wire, what a receiver reads back, and what it
// refuses.

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/MessageTestSession.h"

#include "game/weapons/BlastController.h"
#include "game/weapons/CreateMissileMessage.h"
#include "game/weapons/FireballController.h"
#include "game/weapons/GrenadeController.h"
#include "game/weapons/PlasmaController.h"
#include "game/weapons/RocketController.h"
#include "game/world/ArenaMessages.h"

using namespace C4;
using MessageTest::Bytes;
using MessageTest::Float;
using MessageTest::Floats;
using MessageTest::Join;
using MessageTest::Packet;

namespace
{
	// The two bytes differ, so a packet shows their order: the index goes out as 3, 4, high byte
	// first.
	constexpr int32 kIndex = 0x0304;

	// Every call builds a new controller that the caller owns. kControllerFireball has no case of
	// its own: like a type not listed in the switch, it reaches the last return.
	std::unique_ptr<Controller> NewController(Type type)
	{
		switch (type)
		{
			case kControllerBlast: return (std::unique_ptr<Controller>(BlastController::Construct()));
			case kControllerPlasma: return (std::unique_ptr<Controller>(PlasmaController::Construct()));
			case kControllerGrenade: return (std::unique_ptr<Controller>(GrenadeController::Construct()));
			case kControllerRocket: return (std::unique_ptr<Controller>(RocketController::Construct()));
		}

		return (std::unique_ptr<Controller>(FireballController::Construct()));
	}

	// Decodes a payload as the given projectile would, since message type numbers have a meaning
	// only within one controller type. The controller is gone once this returns, while the message
	// lives on with the caller. The tests below count on null for a refused payload.
	std::unique_ptr<ControllerMessage> Receive(Type controllerType, ControllerMessageType type, const Bytes& payload)
	{
		std::unique_ptr<Controller> controller = NewController(controllerType);
		return (MessageTest::ReceiveAt(*controller, kIndex, type, payload));
	}

	// A create message as the receiver builds it from its type byte and subtype byte.
	std::unique_ptr<Message> ReceiveCreate(const Bytes& packet)
	{
		// Reads straight from the packet's storage, with its exact size as the limit, so a packet
		// that is cut short runs out here just as it would for a receiver.
		Decompressor data(packet.data(), static_cast<uint32>(packet.size()));
		uint8 type;
		// The type has to be taken off the stream first: it selects the message to construct, and
		// the same stream then goes on to the constructor function and to Decompress.
		data >> type;
		std::unique_ptr<Message> message(ConstructArenaMessage(type, data));
		// The null test must stay in front, because the next operand dereferences the message.
		// Bytes left over count as a failure too, so a layout that reads too little is caught as
		// surely as one that reads too much.
		if ((!message) || (!message->Decompress(data)) || (data.GetRemaining() != 0)) return (nullptr);
		return (message);
	}

	// Three floats make 12 bytes each. The tests repeat the same literals in their points and
	// vectors, so exact comparison holds even for 0.01, which has no exact float form.
	const Bytes kPoint = Floats({1.0F, -2.0F, 0.5F});
	const Bytes kVelocity = Floats({0.01F, 0.0F, -0.02F});
}

TEST(MissileMessageTest, CreateMessagesGoldenBytesAndRoundTrips)
{
	// These must keep the same values as kPoint and kVelocity, from which the expected bytes are
	// built.
	const Point3D point(1.0F, -2.0F, 0.5F);
	const Vector3D velocity(0.01F, 0.0F, -0.02F);

	struct Row
	{
		const char *name;
		// Returns a new message that the caller must own; the loop wraps it in a unique_ptr at
		// once.
		std::function<Message *()> build;
		Bytes bytes;
		// What the receiver should report. The fireball sends no shooter, and its row expects 0.
		int32 shooterKey;
	};

	// After the four leading bytes and 24 bytes of floats, the shooter takes two bytes, high byte
	// first: 300 is 0x012C, so 0x01, 0x2C. Negative keys must survive the trip: -2 goes out as
	// 0xFF, 0xFE and has to read back as -2, not 65534. The lambdas hold references to point and
	// velocity, which therefore have to outlive the table.
	const Row rows[] =
	{
		{"plain blast", [&] { return (new CreateBlastMessage(kCreateBlast, kIndex, point, velocity, -1)); }, Join({{kMessageCreateObject, 0, 3, 4}, kPoint, kVelocity, {0xFF, 0xFF}}), -1},
		{"reflecting blast", [&] { return (new CreateBlastMessage(kCreateReflectingBlast, kIndex, point, velocity, 7)); }, Join({{kMessageCreateObject, 1, 3, 4}, kPoint, kVelocity, {0, 7}}), 7},
		{"grenade", [&] { return (new CreateGrenadeMessage(kIndex, point, velocity, -2)); }, Join({{kMessageCreateObject, 2, 3, 4}, kPoint, kVelocity, {0xFF, 0xFE}}), -2},
		{"rocket", [&] { return (new CreateRocketMessage(kIndex, point, velocity, 300)); }, Join({{kMessageCreateObject, 3, 3, 4}, kPoint, kVelocity, {0x01, 0x2C}}), 300},
		{"plasma", [&] { return (new CreatePlasmaMessage(kIndex, point, velocity, 0x1234)); }, Join({{kMessageCreateObject, 4, 3, 4}, kPoint, kVelocity, {0x12, 0x34}}), 0x1234},
		{"fireball, no shooter", [&] { return (new CreateFireballMessage(kIndex, point, velocity)); }, Join({{kMessageCreateObject, 5, 3, 4}, kPoint, kVelocity}), 0}
	};

	for (const Row& row : rows)
	{
		std::unique_ptr<Message> sent(row.build());
		EXPECT_EQ(Packet(*sent), row.bytes) << row.name;

		// Decodes the table's bytes rather than the packet just sent, so a matching mistake in
		// writing and reading cannot cancel out.
		std::unique_ptr<Message> received = ReceiveCreate(row.bytes);
		ASSERT_NE(received, nullptr) << row.name;
		const CreateMissileMessage *create = dynamic_cast<const CreateMissileMessage *>(received.get());
		ASSERT_NE(create, nullptr) << row.name;
		EXPECT_EQ(create->GetControllerIndex(), kIndex) << row.name;
		EXPECT_EQ(create->GetVelocity(), velocity) << row.name;
		EXPECT_EQ(create->GetShooterKey(), row.shooterKey) << row.name;
		// Packing the received message again also covers the position and the subtype, which have
		// no check of their own above.
		EXPECT_EQ(Packet(*received), row.bytes) << row.name;
	}

	// Peer input: every float must be finite, and a message must not be cut short.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// The two rows that end in {0} carry one of the shooter's two bytes. The others have their
	// full length, so only the bad float or the subtype can be the reason for refusal.
	const Bytes refused[] =
	{
		Join({{kMessageCreateObject, 0, 3, 4}, kPoint, Floats({nan, 0.0F, 0.0F}), {0, 1}}),
		Join({{kMessageCreateObject, 5, 3, 4}, Floats({std::numeric_limits<float>::infinity(), 0.0F, 0.0F}), kVelocity}),
		Join({{kMessageCreateObject, 4, 3, 4}, kPoint, kVelocity, {0}}),
		Join({{kMessageCreateObject, 2, 3, 4}, kPoint, Floats({0.0F, 0.0F, nan}), {0, 1}}),
		Join({{kMessageCreateObject, 3, 3, 4}, kPoint, kVelocity, {0}}),
		Join({{kMessageCreateObject, kCreateSubtypeCount, 3, 4}, kPoint, kVelocity, {0, 1}})      // no such subtype
	};

	for (const Bytes& bytes : refused) EXPECT_EQ(ReceiveCreate(bytes), nullptr);
}

TEST(MissileMessageTest, ControllerMessagesGoldenBytesAndRoundTrips)
{
	const Point3D p(1.0F, -2.0F, 0.5F);
	const Vector3D v(0.01F, 0.0F, -0.02F);
	const Point3D e(3.0F, 4.0F, 5.0F);

	struct Row
	{
		const char *name;
		Type controllerType;
		// The number is counted per projectile: 1 is a teleport for the blast but an explosion for
		// the plasma.
		ControllerMessageType type;
		std::function<ControllerMessage *()> build;
		Bytes payload;
	};

	// The third triple must equal e above. The payload is 36 bytes, the longest in the table.
	const Bytes teleport = Join({kPoint, kVelocity, Floats({3.0F, 4.0F, 5.0F})});
	const Bytes explode = Join({kPoint, kVelocity});
	// The count is two bytes, high byte first, so 60 is {0, 60}.
	const Bytes burst = Join({kPoint, {0, 60}});

	// The teleport, explode and burst classes are shared between projectiles and take their type
	// number as first argument; the blast's reflect and the grenade's own messages take none, and
	// the expected header checks the number they use.
	const Row rows[] =
	{
		{"blast reflect", kControllerBlast, 0, [&] { return (new BlastReflectMessage(kIndex, p, v)); }, Join({kPoint, kVelocity})},
		{"blast teleport", kControllerBlast, 1, [&] { return (new MissileTeleportMessage(1, kIndex, p, v, e)); }, teleport},
		{"blast explode", kControllerBlast, 2, [&] { return (new MissileExplodeMessage(2, kIndex, p, v)); }, explode},
		{"blast burst", kControllerBlast, 3, [&] { return (new MissileBurstMessage(3, kIndex, p, 60)); }, burst},
		{"plasma teleport", kControllerPlasma, 0, [&] { return (new MissileTeleportMessage(0, kIndex, p, v, e)); }, teleport},
		{"plasma explode", kControllerPlasma, 1, [&] { return (new MissileExplodeMessage(1, kIndex, p, v)); }, explode},
		{"plasma burst", kControllerPlasma, 2, [&] { return (new MissileBurstMessage(2, kIndex, p, 60)); }, burst},
		{"fireball teleport", kControllerFireball, 0, [&] { return (new MissileTeleportMessage(0, kIndex, p, v, e)); }, teleport},
		{"fireball explode", kControllerFireball, 1, [&] { return (new MissileExplodeMessage(1, kIndex, p, v)); }, explode},
		{"fireball burst", kControllerFireball, 2, [&] { return (new MissileBurstMessage(2, kIndex, p, 60)); }, burst},
		{"grenade bounce", kControllerGrenade, 0, [&] { return (new GrenadeBounceMessage(kIndex, p, v)); }, Join({kPoint, kVelocity})},
		{"grenade splash", kControllerGrenade, 1, [&] { return (new GrenadeSplashMessage(kIndex, p, v, 0xABCD)); }, Join({kPoint, kVelocity, {0xAB, 0xCD}})},
		{"grenade teleport", kControllerGrenade, 2, [&] { return (new MissileTeleportMessage(2, kIndex, p, v, e)); }, teleport},
		{"grenade rest", kControllerGrenade, 3, [&] { return (new GrenadeRestMessage(kIndex, p, 200)); }, Join({kPoint, {200}})},
		{"grenade explode, no direction", kControllerGrenade, 4, [&] { return (new GrenadeExplodeMessage(kIndex, p)); }, kPoint},
		{"grenade burst", kControllerGrenade, 5, [&] { return (new MissileBurstMessage(5, kIndex, p, 60)); }, burst},
		{"rocket teleport", kControllerRocket, 0, [&] { return (new MissileTeleportMessage(0, kIndex, p, v, e)); }, teleport},
		{"rocket explode", kControllerRocket, 1, [&] { return (new MissileExplodeMessage(1, kIndex, p, v)); }, explode},
		{"rocket burst", kControllerRocket, 2, [&] { return (new MissileBurstMessage(2, kIndex, p, 60)); }, burst}
	};

	for (const Row& row : rows)
	{
		std::unique_ptr<ControllerMessage> sent(row.build());
		// The payload's size ends the header and fits one byte, as no row exceeds 36. A grenade
		// rest has 12 bytes of point and one of heading, so its header ends in 3, 0, 13. The casts
		// are needed because braces do not allow narrowing of values known only at run time.
		Bytes header{kMessageController, kIndex >> 8, kIndex & 0xFF, static_cast<uint8>(row.type), 0, static_cast<uint8>(row.payload.size())};
		EXPECT_EQ(Packet(*sent), Join({header, row.payload})) << row.name;

		std::unique_ptr<ControllerMessage> received = Receive(row.controllerType, row.type, row.payload);
		ASSERT_NE(received, nullptr) << row.name;
		// Equal packets show that each field sent came through, without casting to every message
		// class.
		EXPECT_EQ(Packet(*received), Packet(*sent)) << row.name;
	}

	// A count above 32767 reads back unsigned; a type outside a projectile's range builds nothing.
	std::unique_ptr<ControllerMessage> many = Receive(kControllerPlasma, 2, Join({kPoint, {0xFF, 0xFF}}));
	ASSERT_NE(many, nullptr);
	// The cast relies on type 2 being the plasma's burst. Sign extension would turn 0xFFFF into -1
	// here.
	EXPECT_EQ(static_cast<const MissileBurstMessage *>(many.get())->GetBloodCount(), 65535);
	// Each number is one past the projectile's last type in the table: the blast uses 0 to 3, the
	// fireball and rocket 0 to 2, the grenade 0 to 5.
	EXPECT_EQ(NewController(kControllerBlast)->ConstructMessage(4), nullptr);
	EXPECT_EQ(NewController(kControllerFireball)->ConstructMessage(3), nullptr);
	EXPECT_EQ(NewController(kControllerGrenade)->ConstructMessage(6), nullptr);
	EXPECT_EQ(NewController(kControllerRocket)->ConstructMessage(3), nullptr);

	// The splash index reads back zero-extended; the rest heading is one byte.
	std::unique_ptr<ControllerMessage> splash = Receive(kControllerGrenade, 1, Join({kPoint, kVelocity, {0xFF, 0xFF}}));
	ASSERT_NE(splash, nullptr);
	EXPECT_EQ(static_cast<const GrenadeSplashMessage *>(splash.get())->GetFluidIndex(), 65535);

	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(Receive(kControllerBlast, 0, Join({kPoint, Floats({0.0F, nan, 0.0F})})), nullptr);
	// The first 24 bytes are valid, so this refusal depends on the teleport's third triple being
	// checked as well.
	EXPECT_EQ(Receive(kControllerFireball, 0, Join({kPoint, kVelocity, Floats({nan, 0.0F, 0.0F})})), nullptr);
	// An explosion needs 24 bytes and gets 12. The grenade's type 4 accepts this same payload, as
	// it has no direction.
	EXPECT_EQ(Receive(kControllerPlasma, 1, kPoint), nullptr);

	// Every float of the grenade's own messages is checked too.
	const Bytes nanPoint = Floats({nan, 0.0F, 0.0F});
	EXPECT_EQ(Receive(kControllerGrenade, 0, Join({kPoint, Floats({0.0F, 0.0F, nan})})), nullptr);
	EXPECT_EQ(Receive(kControllerGrenade, 1, Join({nanPoint, kVelocity, {0, 1}})), nullptr);
	EXPECT_EQ(Receive(kControllerGrenade, 3, Join({nanPoint, {1}})), nullptr);
	EXPECT_EQ(Receive(kControllerGrenade, 4, nanPoint), nullptr);
	// The point is valid, but the heading byte is absent: 12 bytes instead of 13.
	EXPECT_EQ(Receive(kControllerGrenade, 3, kPoint), nullptr);
}
