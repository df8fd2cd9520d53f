/*
 * Drives the engine's message manager with the game's messages and compares what a recording
 * application receives. The fixture installs the game's message constructor in that application; a
 * test then sends through the manager or injects packet bytes as if from the network, runs
 * session.Frame(), and looks at application.messages. Delivery happens during the frame, so there
 * is nothing to compare before it. The record adds up over frames, so tests that loop clear it
 * before each packet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MessageTestSession.h"

#include "game/world/ArenaMessages.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/world/CreateObjectMessage.h"

using namespace C4;
using namespace MessageTest;

namespace
{
	// The game's messages through the engine, with a small application that builds them as the game does.
	class ArenaMessageDeliveryTest : public testing::Test
	{
		protected:

			Session session;
			MessageMgr& messages = *session.messages;
			RecordingApplication& application = session.application;

			void SetUp() override
			{
				// Has to be set before a test's first frame, since received type bytes become
				// message objects through it.
				application.constructor = ConstructArenaMessage;
			}

			std::vector<MessageType> Types() const
			{
				std::vector<MessageType> types;
				for (const Received& r : application.messages) types.push_back(r.type);
				return (types);
			}
	};
}

TEST_F(ArenaMessageDeliveryTest, SinglePlayerRequestsReachTheServerThroughTheirWireForm)
{
	messages.BeginSinglePlayerGame();
	messages.SendMessage(kPlayerServer, MovementMessage(kMessageBeginMovement, 1, 0.5F, 0.25F));
	messages.SendMessage(kPlayerServer, ViewMessage(1.0F, 2.0F));
	messages.SendMessageAll(HealthMessage(65535));
	messages.SendMessageAll(KillMessage(kPlayerServer, kPlayerServer));
	// Sending only queues the messages, even in a single-player game; they arrive in the frame
	// that follows, in the order sent.
	EXPECT_TRUE(application.messages.empty());

	session.Frame();
	EXPECT_EQ(Types(), (std::vector<MessageType>{kMessageBeginMovement, kMessageView, kMessageHealth, kMessageKill}));
	for (const Received& r : application.messages) EXPECT_EQ(r.senderKey, kPlayerServer);

	EXPECT_EQ(application.messages[0].bytes, Packet(MovementMessage(kMessageBeginMovement, 1, 0.5F, 0.25F)));
	EXPECT_EQ(application.messages[2].bytes, (Bytes{kMessageHealth, 0xFF, 0xFF}));
}

TEST_F(ArenaMessageDeliveryTest, UnknownTypesDropTheRestOfTheirPacket)
{
	struct Row
	{
		const char *name;
		Bytes bad;
	};

	const Row rows[] =
	{
		{"create subtype 7", Join({{kMessageCreateObject, 7, 0, 1}, Bytes(12, 0)})},
		{"type 18", {18, 0, 0}},
		{"type 44", {44}},
		{"weapon 8", {kMessageAmmo, 8, 0, 1}},
		{"scoreboard count 9", Join({{kMessageScoreboard, 0, 9}, Bytes(72, 0)})}
	};

	PlayerKey key = session.Join(Session::ClientAddress(1), "first");
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		application.messages.clear();
		session.errors.lines.clear();

		// The health message in front must still arrive and the score message behind must not:
		// messages carry no length, so after one that cannot be built or read there is no telling
		// where the next begins.
		session.Inject(Session::ClientAddress(1), Join({Packet(HealthMessage(5)), row.bad, Packet(ScoreMessage(6))}));
		session.Frame();
		ASSERT_EQ(Types(), (std::vector<MessageType>{kMessageHealth}));
		EXPECT_EQ(application.messages[0].senderKey, key);
		EXPECT_EQ(session.errors.lines.size(), 1U);
	}
}

TEST_F(ArenaMessageDeliveryTest, TruncatedPacketsDeliverOnlyTheirWholeMessages)
{
	const Bytes kill = Packet(KillMessage(1, -1));
	const Bytes info = Packet(ServerInfoMessage(2, 8, "game", "world/A"));
	const Bytes score = Packet(ScoreMessage(-1));
	const Bytes packet = Join({kill, info, score});

	session.Join(Session::ClientAddress(1), "first");
	for (std::size_t length = 0; length < packet.size(); length++)
	{
		SCOPED_TRACE(length);
		application.messages.clear();
		session.Inject(Session::ClientAddress(1), Bytes(packet.begin(), packet.begin() + length));
		session.Frame();

		// Kill takes 5 bytes and info 18, so lengths 0 to 4 give no message, 5 to 22 give one and
		// 23 to 27 give two. The loop stops one byte short of the full 28, so score never
		// completes here.
		std::size_t whole = (length >= kill.size() + info.size()) ? 2 : ((length >= kill.size()) ? 1 : 0);
		EXPECT_EQ(application.messages.size(), whole);
	}

	application.messages.clear();
	session.Inject(Session::ClientAddress(1), packet);
	session.Frame();
	EXPECT_EQ(Types(), (std::vector<MessageType>{kMessageKill, kMessageServerInfo, kMessageScore}));
}

TEST_F(ArenaMessageDeliveryTest, ServerInfoAnswersTravelWithoutAConnection)
{
	// A client looking for games hears the answer with no sender and the server's address.
	const NetworkAddress server(kLoopbackAddress, 28327);
	messages.BeginMultiplayerGame(false);
	// The 70-character name is cut to 63 on the sending side, so answer already holds the short
	// form and can be compared byte for byte with what arrives.
	Bytes answer = Packet(ServerInfoMessage(3, 8, std::string(70, 'n').c_str(), "world/Tower"));
	session.transport.InjectConnectionless(server, answer.data(), static_cast<uint32>(answer.size()));
	session.Frame();

	ASSERT_EQ(application.messages.size(), 1U);
	EXPECT_EQ(application.messages[0].senderKey, 0);
	EXPECT_EQ(application.messages[0].address, server);
	EXPECT_EQ(application.messages[0].bytes, answer);
}
