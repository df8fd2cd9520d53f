/*
 * Pins the wire format of the game's messages against literal bytes, without a session or a
 * transport. Wire() turns a message into bytes and Read() turns bytes back into a message, or into
 * null when they are refused. One table of golden rows feeds two tests: the first checks writing,
 * reading and writing again, the second cuts the same bytes short at each possible length. A
 * second table holds hand-made bytes at the limits of what a reader accepts, and the last test
 * checks that the sending side keeps to the same limits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/C4Messages.h"
#include "support/MessageTestSession.h"

#include "game/world/ArenaMessages.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/world/CreateObjectMessage.h"

using namespace C4;
using MessageTest::Bytes;
using MessageTest::Float;
using MessageTest::Join;

namespace
{
	// The message as it travels: type byte, then its fields.
	Bytes Wire(const Message& message)
	{
		// The compressor writes into this stack buffer, so the bytes are copied out before it
		// goes; only the first GetSize() of them were written.
		uint8 buffer[kMaxPacketSize];
		Compressor data(buffer, sizeof(buffer));
		EXPECT_TRUE(MessageMgr::WriteMessage(data, message));
		return (Bytes(buffer, buffer + data.GetSize()));
	}

	// Reads a message back from its wire form the way the engine does: the game builds it from the type byte,
	// then it reads its fields. Null when it is not built or not valid.
	using Reader = std::function<Message *(MessageType, Decompressor&)>;

	// Sets *allRead only when a message is returned, so a caller gives it a starting value. Bytes
	// left over are no failure here; they are only reported through allRead, because in a packet
	// another message may follow.
	std::unique_ptr<Message> Read(const Bytes& bytes, const Reader& construct = ConstructArenaMessage, bool *allRead = nullptr)
	{
		Decompressor data(bytes.data(), static_cast<uint32>(bytes.size()));
		uint8 type;
		data >> type;
		// Empty input ends here, before a type that was never read reaches the constructor.
		if (data.Failed()) return (nullptr);

		std::unique_ptr<Message> message(construct(type, data));
		// The order matters: a type nobody builds gives null and must not be dereferenced,
		// Decompress() refuses values out of range, and Failed() is asked last because it tells of
		// reads past the end during construction as well as during Decompress(). A refused message
		// is freed by the unique_ptr.
		if ((!message) || (!message->Decompress(data)) || (data.Failed())) return (nullptr);
		if (allRead) *allRead = (data.GetRemaining() == 0);
		return (message);
	}

	// A create message has no class of its own to be received by until its objects are built; read it as the base.
	Message *ReadCreateBase(MessageType type, Decompressor& data)
	{
		// The subtype belongs to the constructor's share of the bytes, so it is taken here and
		// Decompress() goes on with the controller index. When the byte is missing, Read() sees
		// the failure in data and returns null.
		uint8 subtype;
		data >> subtype;
		return ((type == kMessageCreateObject) ? new CreateObjectMessage(subtype) : nullptr);
	}

	// Besides giving access to the getters, the cast is itself a check that the constructor chose
	// the right class for the type byte. For the request messages, which have no fields, it is the
	// whole check.
	template <class T> const T& As(const Message& message)
	{
		const T *m = dynamic_cast<const T *>(&message);
		EXPECT_NE(m, nullptr);
		return (*m);
	}

	// Strings travel as their characters and a closing zero, with no length in front: "g" becomes
	// 'g', 0.
	Bytes Text(const std::string& text)
	{
		Bytes result(text.begin(), text.end());
		result.push_back(0);
		return (result);
	}

	// One message in both directions: build makes the object to send, which the caller then owns,
	// and bytes is exactly what it must look like on the wire. The check looks at the fields after
	// reading those bytes back. Rows that leave out construct are built by the game's own
	// constructor; the create message names another one.
	struct GoldenRow
	{
		const char *name;
		std::function<Message *()> build;
		Bytes bytes;
		// The flags of the message as built for sending. They are not part of the bytes, so the
		// receiver cannot learn them.
		uint32 flags;
		std::function<void (const Message&)> check;
		Reader construct = ConstructArenaMessage;
	};

	// Type bytes are written as plain numbers rather than constants, so a renumbered message type
	// fails here instead of changing both sides alike. Integers go high byte first: game flags
	// 0x01020305 travel as 1, 2, 3, 5, and a score of -3 as 0xFF, 0xFF, 0xFF, 0xFD. The field
	// widths can be read off the rows too: health, keys and ammunition take two bytes, a score
	// four, a weapon one. A new message type needs a row here to be covered by both tests that
	// walk the table.
	std::vector<GoldenRow> GoldenRows()
	{
		return (std::vector<GoldenRow>
		{
			{"16 server info", [] { return (new ServerInfoMessage(3, 8, "Arena", "world/Tower")); },
				Join({{16, 0, 3, 0, 8}, Text("Arena"), Text("world/Tower")}), 0,
				[](const Message& m) { const ServerInfoMessage& s = As<ServerInfoMessage>(m); EXPECT_EQ(s.GetPlayerCount(), 3); EXPECT_EQ(s.GetMaxPlayerCount(), 8); EXPECT_STREQ(s.GetGameName(), "Arena"); EXPECT_STREQ(s.GetWorldName(), "world/Tower"); }},
			{"17 world load", [] { return (new WorldLoadMessage(0x01020305, "world/A")); },
				Join({{17, 1, 2, 3, 5}, Text("world/A")}), 0,
				[](const Message& m) { const WorldLoadMessage& w = As<WorldLoadMessage>(m); EXPECT_EQ(w.GetGameFlags(), 0x01020305); EXPECT_STREQ(w.GetWorldName(), "world/A"); }},
			{"19 create object", [] { return (new CreateObjectMessage(kCreateSoldier, 0x1234, Point3D(1.0F, -2.5F, 0.0F))); },
				Join({{19, 6, 0x12, 0x34}, Float(1.0F), Float(-2.5F), Float(0.0F)}), 0,
				[](const Message& m) { const CreateObjectMessage& c = As<CreateObjectMessage>(m); EXPECT_EQ(c.GetSubtype(), kCreateSoldier); EXPECT_EQ(c.GetControllerIndex(), 0x1234); EXPECT_EQ(c.GetPosition(), Point3D(1.0F, -2.5F, 0.0F)); },
				ReadCreateBase},
			{"20 score", [] { return (new ScoreMessage(-3)); }, {20, 0xFF, 0xFF, 0xFF, 0xFD}, 0,
				[](const Message& m) { EXPECT_EQ(As<ScoreMessage>(m).GetScore(), -3); }},
			{"21 health", [] { return (new HealthMessage(100)); }, {21, 0, 100}, 0,
				[](const Message& m) { EXPECT_EQ(As<HealthMessage>(m).GetHealth(), 100); }},
			{"22 speed state", [] { return (new SpeedStateMessage(2)); }, {22, 0, 2}, 0,
				[](const Message& m) { EXPECT_EQ(As<SpeedStateMessage>(m).GetSpeedState(), 2); }},
			{"23 ammunition", [] { return (new WeaponAmmoMessage(kMessageAmmo, 4, 20)); }, {23, 4, 0, 20}, 0,
				[](const Message& m) { const WeaponAmmoMessage& w = As<WeaponAmmoMessage>(m); EXPECT_EQ(w.GetMessageType(), kMessageAmmo); EXPECT_EQ(w.GetWeapon(), 4); EXPECT_EQ(w.GetAmmo(), 20); }},
			{"24 weapon granted", [] { return (new WeaponAmmoMessage(kMessageGrantWeapon, 1, -1)); }, {24, 1, 0xFF, 0xFF}, 0,
				[](const Message& m) { const WeaponAmmoMessage& w = As<WeaponAmmoMessage>(m); EXPECT_EQ(w.GetMessageType(), kMessageGrantWeapon); EXPECT_EQ(w.GetWeapon(), 1); EXPECT_EQ(w.GetAmmo(), -1); }},
			{"25 beam start", [] { return (new BeamStartMessage(3, 180)); }, {25, 0, 3, 0, 180}, 0,
				[](const Message& m) { const BeamStartMessage& b = As<BeamStartMessage>(m); EXPECT_EQ(b.GetPlayerKey(), 3); EXPECT_EQ(b.GetAmmo(), 180); }},
			{"26 beam stop", [] { return (new BeamStopMessage(-1)); }, {26, 0xFF, 0xFF}, 0,
				[](const Message& m) { EXPECT_EQ(As<BeamStopMessage>(m).GetPlayerKey(), -1); }},
			{"27 kill", [] { return (new KillMessage(2, -1)); }, {27, 0, 2, 0xFF, 0xFF}, 0,
				[](const Message& m) { const KillMessage& k = As<KillMessage>(m); EXPECT_EQ(k.GetVictimKey(), 2); EXPECT_EQ(k.GetKillerKey(), -1); }},
			{"28 scoreboard", []
				{
					// The structure's order is not the wire's order. The initializers give key,
					// score, ping, but an entry travels as key (2 bytes), ping (2), score (4). So
					// {3, -2, 40} becomes 0, 3, then 0, 40, then 0xFF, 0xFF, 0xFF, 0xFE. The two
					// entries differ in all three fields, which makes a mix-up show.
					ScoreboardMessage *s = new ScoreboardMessage(2);
					*s->GetEntry(0) = ScoreboardEntry{-1, 5, 0};
					*s->GetEntry(1) = ScoreboardEntry{3, -2, 40};
					return (s);
				},
				{28, 0, 2, 0xFF, 0xFF, 0, 0, 0, 0, 0, 5, 0, 3, 0, 40, 0xFF, 0xFF, 0xFF, 0xFE}, kMessageUnreliable,
				[](const Message& m)
				{
					const ScoreboardMessage& s = As<ScoreboardMessage>(m);
					// Stops the check when the count is wrong, before entries that may not be
					// there are looked at.
					ASSERT_EQ(s.GetEntryCount(), 2);
					EXPECT_EQ(s.GetEntry(0)->playerKey, -1);
					EXPECT_EQ(s.GetEntry(0)->score, 5);
					EXPECT_EQ(s.GetEntry(1)->playerKey, 3);
					EXPECT_EQ(s.GetEntry(1)->ping, 40);
					EXPECT_EQ(s.GetEntry(1)->score, -2);
				}},
			{"29 view", [] { return (new ViewMessage(1.0F, -0.5F)); }, Join({{29}, Float(1.0F), Float(-0.5F)}), kMessageUnreliable,
				[](const Message& m) { const ViewMessage& v = As<ViewMessage>(m); EXPECT_EQ(v.GetAzimuth(), 1.0F); EXPECT_EQ(v.GetAltitude(), -0.5F); }},
			{"30 begin movement", [] { return (new MovementMessage(kMessageBeginMovement, 17, 0.5F, 0.0F)); }, Join({{30, 17}, Float(0.5F), Float(0.0F)}), 0,
				[](const Message& m) { const MovementMessage& v = As<MovementMessage>(m); EXPECT_EQ(v.GetMessageType(), kMessageBeginMovement); EXPECT_EQ(v.GetMovementBits(), 17); EXPECT_EQ(v.GetAzimuth(), 0.5F); }},
			{"31 end movement", [] { return (new MovementMessage(kMessageEndMovement, 32, 0.0F, 0.25F)); }, Join({{31, 32}, Float(0.0F), Float(0.25F)}), 0,
				[](const Message& m) { const MovementMessage& v = As<MovementMessage>(m); EXPECT_EQ(v.GetMovementBits(), 32); EXPECT_EQ(v.GetAltitude(), 0.25F); }},
			{"32 primary fire", [] { return (new FireMessage(kMessageBeginPrimaryFire, 1.0F, 2.0F)); }, Join({{32}, Float(1.0F), Float(2.0F)}), 0,
				[](const Message& m) { const FireMessage& f = As<FireMessage>(m); EXPECT_EQ(f.GetAzimuth(), 1.0F); EXPECT_EQ(f.GetAltitude(), 2.0F); }},
			{"33 secondary fire", [] { return (new FireMessage(kMessageBeginSecondaryFire, -1.0F, 0.0F)); }, Join({{33}, Float(-1.0F), Float(0.0F)}), 0,
				[](const Message& m) { EXPECT_EQ(As<FireMessage>(m).GetMessageType(), kMessageBeginSecondaryFire); }},
			{"34 end fire", [] { return (new FireMessage(kMessageEndFire, 0.0F, -1.0F)); }, Join({{34}, Float(0.0F), Float(-1.0F)}), 0,
				[](const Message& m) { EXPECT_EQ(As<FireMessage>(m).GetAltitude(), -1.0F); }},
			{"35 begin use", [] { return (new InteractionMessage(kMessageBeginInteraction, Point3D(2.0F, 0.0F, -1.0F))); }, Join({{35}, Float(2.0F), Float(0.0F), Float(-1.0F)}), 0,
				[](const Message& m) { EXPECT_EQ(As<InteractionMessage>(m).GetPoint(), Point3D(2.0F, 0.0F, -1.0F)); }},
			{"36 end use", [] { return (new InteractionMessage(kMessageEndInteraction, Point3D(0.0F, 1.0F, 0.0F))); }, Join({{36}, Float(0.0F), Float(1.0F), Float(0.0F)}), 0,
				[](const Message& m) { EXPECT_EQ(As<InteractionMessage>(m).GetMessageType(), kMessageEndInteraction); }},
			{"37 weapon chosen", [] { return (new WeaponSwitchMessage(kMessageSwitchWeapon, 5)); }, {37, 5}, 0,
				[](const Message& m) { EXPECT_EQ(As<WeaponSwitchMessage>(m).GetWeapon(), 5); }},
			{"38 automatic switch", [] { return (new WeaponSwitchMessage(kMessageAutoSwitchWeapon, 7)); }, {38, 7}, 0,
				[](const Message& m) { EXPECT_EQ(As<WeaponSwitchMessage>(m).GetWeapon(), 7); }},
			{"39 spawn request", [] { return (new RequestMessage(kMessageRequestSpawn)); }, {39}, 0, [](const Message& m) { As<RequestMessage>(m); }},
			{"40 scoreboard open", [] { return (new RequestMessage(kMessageScoreboardOpen)); }, {40}, 0, [](const Message& m) { As<RequestMessage>(m); }},
			{"41 scoreboard closed", [] { return (new RequestMessage(kMessageScoreboardClose)); }, {41}, 0, [](const Message& m) { As<RequestMessage>(m); }},
			{"42 chat typing begins", [] { return (new RequestMessage(kMessageChatTypingBegin)); }, {42}, 0, [](const Message& m) { As<RequestMessage>(m); }},
			{"43 chat typing ends", [] { return (new RequestMessage(kMessageChatTypingEnd)); }, {43}, 0, [](const Message& m) { As<RequestMessage>(m); }}
		});
	}
}

TEST(ArenaMessages, GoldenBytesOfEveryType)
{
	for (const GoldenRow& row : GoldenRows())
	{
		SCOPED_TRACE(row.name);
		std::unique_ptr<Message> sent(row.build());
		EXPECT_EQ(sent->GetMessageFlags(), row.flags);
		// Writing is compared with the literal bytes and reading starts from them too, not from
		// what was just written. A mistake made alike in the writer and the reader would survive a
		// plain round trip, but not this.
		EXPECT_EQ(Wire(*sent), row.bytes);

		bool allRead = false;
		std::unique_ptr<Message> received = Read(row.bytes, row.construct, &allRead);
		ASSERT_NE(received, nullptr);
		// A reader that leaves bytes behind would make the next message in a packet start in the
		// wrong place, even if its own fields came out right.
		EXPECT_TRUE(allRead);
		EXPECT_EQ(received->GetMessageType(), sent->GetMessageType());

		// Messages built for receiving are reliable whatever their sender used.
		EXPECT_EQ(received->GetMessageFlags(), 0U);
		row.check(*received);
		// Writing the received message again covers fields that a row's check passes over, such as
		// the altitude of "30 begin movement" or the ping of the first scoreboard entry.
		EXPECT_EQ(Wire(*received), row.bytes);
	}
}

TEST(ArenaMessages, EveryTruncatedPrefixFailsCleanly)
{
	for (const GoldenRow& row : GoldenRows())
	{
		SCOPED_TRACE(row.name);
		// Stops before the full size, as the whole message is valid. For a message of a type byte
		// alone the only prefix is the empty one; for one that ends in a string, the last prefix
		// lacks just the closing zero and must still be refused.
		for (std::size_t length = 0; length < row.bytes.size(); length++)
		{
			SCOPED_TRACE(length);
			EXPECT_EQ(Read(Bytes(row.bytes.begin(), row.bytes.begin() + length), row.construct), nullptr);
		}
	}
}

TEST(ArenaMessages, ValidityAndEdgeCases)
{
	// Both are longer than what a message keeps, 63 characters of a game name and 95 of a world
	// name, so the cut shows.
	const std::string seventy(70, 'g');
	const std::string hundred(100, 'w');

	// A row's bytes either must be refused or must give a message. The check may be null, for
	// refused rows and for those where being accepted is all that counts.
	struct Row
	{
		const char *name;
		Bytes bytes;
		bool valid;
		std::function<void (const Message&)> check;
	};

	// Refused rows are complete apart from the one thing they test, where that can be done: nine
	// scoreboard entries bring all 72 bytes and create subtype 7 brings its full position, so it
	// is the count or the subtype that fails and not a short read. Limits come in pairs, the last
	// good value and the first bad one, such as weapons 7 and 8. In 16.16, health 32767 is
	// 0x7FFF0000; 32768 shifted up by 16 would reach the sign bit of an int32, so from there on
	// the value stays at 0x7FFF0000.
	const Row rows[] =
	{
		{"9 players of a maximum of 8", Join({{16, 0, 9, 0, 8}, Text("g"), Text("w")}), false, nullptr},
		{"8 players of 8", Join({{16, 0, 8, 0, 8}, Text("g"), Text("w")}), true,
			[](const Message& m) { EXPECT_EQ(As<ServerInfoMessage>(m).GetPlayerCount(), 8); }},
		{"player counts read unsigned", Join({{16, 0xFF, 0xFE, 0xFF, 0xFF}, Text("g"), Text("w")}), true,
			[](const Message& m) { EXPECT_EQ(As<ServerInfoMessage>(m).GetPlayerCount(), 65534); EXPECT_EQ(As<ServerInfoMessage>(m).GetMaxPlayerCount(), 65535); }},
		{"a 70-character game name is cut to 63 and the world name still read", Join({{16, 0, 1, 0, 8}, Text(seventy), Text("world/B")}), true,
			[&](const Message& m) { EXPECT_EQ(std::string(As<ServerInfoMessage>(m).GetGameName()), seventy.substr(0, 63)); EXPECT_STREQ(As<ServerInfoMessage>(m).GetWorldName(), "world/B"); }},
		{"a game name without its terminator", Join({{16, 0, 1, 0, 8}, Bytes(seventy.begin(), seventy.end())}), false, nullptr},
		{"a world name cut to 95", Join({{17, 0, 0, 0, 0}, Text(hundred)}), true,
			[&](const Message& m) { EXPECT_EQ(std::string(As<WorldLoadMessage>(m).GetWorldName()), hundred.substr(0, 95)); }},
		{"health 65535 reads unsigned", {21, 0xFF, 0xFF}, true, [](const Message& m) { EXPECT_EQ(As<HealthMessage>(m).GetHealth(), 65535); }},
		{"health 32767 is the most 16.16 holds", {21, 0x7F, 0xFF}, true, [](const Message& m) { EXPECT_EQ(As<HealthMessage>(m).GetFixedHealth(), 0x7FFF0000); }},
		{"health 32768 saturates in 16.16", {21, 0x80, 0x00}, true, [](const Message& m) { EXPECT_EQ(As<HealthMessage>(m).GetFixedHealth(), 0x7FFF0000); }},
		{"health 65535 saturates in 16.16", {21, 0xFF, 0xFF}, true, [](const Message& m) { EXPECT_EQ(As<HealthMessage>(m).GetFixedHealth(), 0x7FFF0000); }},
		{"health 0 stays 0 in 16.16", {21, 0, 0}, true, [](const Message& m) { EXPECT_EQ(As<HealthMessage>(m).GetFixedHealth(), 0); }},
		{"speed state reads unsigned", {22, 0x80, 0x00}, true, [](const Message& m) { EXPECT_EQ(As<SpeedStateMessage>(m).GetSpeedState(), 32768); }},
		{"weapon 7 with ammunition -1 reads signed", {23, 7, 0xFF, 0xFF}, true,
			[](const Message& m) { EXPECT_EQ(As<WeaponAmmoMessage>(m).GetWeapon(), 7); EXPECT_EQ(As<WeaponAmmoMessage>(m).GetAmmo(), -1); }},
		{"weapon 8", {23, 8, 0, 1}, false, nullptr},
		{"weapon 8 granted", {24, 8, 0, 1}, false, nullptr},
		{"beam keys and ammunition read signed", {25, 0xFF, 0xFF, 0x80, 0x00}, true,
			[](const Message& m) { EXPECT_EQ(As<BeamStartMessage>(m).GetPlayerKey(), -1); EXPECT_EQ(As<BeamStartMessage>(m).GetAmmo(), -32768); }},
		{"scoreboard with 0 entries carries only its count", {28, 0, 0}, true,
			[](const Message& m) { EXPECT_EQ(As<ScoreboardMessage>(m).GetEntryCount(), 0); }},
		{"scoreboard with 9 entries", Join({{28, 0, 9}, Bytes(9 * 8, 0)}), false, nullptr},
		{"weapon switch to 7", {37, 7}, true, [](const Message& m) { EXPECT_EQ(As<WeaponSwitchMessage>(m).GetWeapon(), 7); }},
		{"weapon switch to 8", {38, 8}, false, nullptr},
		{"a view angle beyond the world", Join({{29}, Float(3.0e38F), Float(0.0F)}), false, nullptr},
		{"a movement altitude beyond the world", Join({{30, 1}, Float(0.0F), Float(-3.0e38F)}), false, nullptr},
		{"a firing angle beyond the world", Join({{32}, Float(-3.0e38F), Float(0.0F)}), false, nullptr},
		{"a use point beyond the world", Join({{35}, Float(0.0F), Float(3.0e38F), Float(0.0F)}), false, nullptr},
		{"a use point at the edge of the world", Join({{35}, Float(0.0F), Float(kMaxWorldValue), Float(0.0F)}), true, nullptr},
		{"create subtype 7", Join({{19, 7, 0, 1}, Bytes(12, 0)}), false, nullptr},
		{"create without a subtype", {19}, false, nullptr},
		{"type 18", {18, 0, 0, 0, 0}, false, nullptr},
		{"an engine type", {15}, false, nullptr},
		{"type 44", {44}, false, nullptr},
		{"type 255", {255}, false, nullptr}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		// Uses the game's own constructor for all rows, the create messages included, so a subtype
		// it does not know is refused when the object is built.
		std::unique_ptr<Message> message = Read(row.bytes);
		EXPECT_EQ(message != nullptr, row.valid);
		// The message is tested again because the expectation above does not stop the loop; a row
		// refused by mistake is reported and the following rows still run.
		if ((message) && (row.check)) row.check(*message);
	}
}

TEST(ArenaMessages, SendersNeverWriteMoreThanTheCapacity)
{
	const std::string seventy(70, 'g');
	const std::string hundred(100, 'w');

	// The names are cut before they are sent, to the same 63 and 95 characters a reader keeps, so
	// both ends hold the same text.
	Bytes info = Wire(ServerInfoMessage(1, 8, seventy.c_str(), hundred.c_str()));
	EXPECT_EQ(info, Join({{16, 0, 1, 0, 8}, Text(seventy.substr(0, 63)), Text(hundred.substr(0, 95))}));

	Bytes load = Wire(WorldLoadMessage(0, hundred.c_str()));
	// Type byte, four bytes of game flags, 95 characters and the closing zero: 101 bytes.
	EXPECT_EQ(load.size(), 1U + 4U + 95U + 1U);

	// A scoreboard holds eight entries, so a count above that cannot write past them.
	ScoreboardMessage board(9);
	EXPECT_EQ(board.GetEntryCount(), kMaxScoreboardEntryCount);
	// Type byte, a two-byte count and eight entries of 8 bytes: 67 bytes. The count of 9 asked for
	// leaves no trace on the wire, so a reader, which refuses 9, accepts this board.
	EXPECT_EQ(Wire(board).size(), 1U + 2U + 8U * 8U);
}
