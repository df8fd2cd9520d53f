/*
 * The message manager is driven through a session with a scripted transport: tests inject
 * connections, disconnections and packets, run a frame, and compare the application's events, the
 * messages handed to it and the packets sent. The machine's role comes from beginning a
 * single-player or multiplayer game, or from the session's helpers, Join for a server with a
 * client and Accept for a client in a game. Sending only queues; a machine's own messages reach it
 * when it next receives. Recorded events and packets pile up until they are taken or cleared, so
 * most tests discard the joining traffic before the part they check. Conversion between text and
 * addresses is tested without a session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MessageTestSession.h"

using namespace C4;
using namespace MessageTest;

namespace
{
	enum : MessageType
	{
		// Application types start where the engine's end. The expected texts "type 16" below are
		// this value, so they change along with kMessageBaseCount.
		kTestValueMessage = kMessageBaseCount,     // one int32
		kTestFailingMessage,                       // one byte, never valid
		kTestUnknownMessage                        // no class: the application builds nothing
	};

	// These count across all instances, since the manager builds message objects of its own that a
	// test cannot reach.
	int32 compressCount = 0;
	int32 decompressCount = 0;

	class ValueMessage : public Message
	{
		public:

			int32 value;

			explicit ValueMessage(int32 v = 0, uint32 flags = 0) : Message(kTestValueMessage, flags), value(v) {}

			void Compress(Compressor& data) const override
			{
				compressCount++;
				data << value;
			}

			bool Decompress(Decompressor& data) override
			{
				decompressCount++;
				data >> value;
				// A message cut short leaves the read failed, and returning false makes the
				// manager drop the rest of the packet.
				return (!data.Failed());
			}
	};

	class FailingMessage : public Message
	{
		public:

			FailingMessage() : Message(kTestFailingMessage) {}

			void Compress(Compressor& data) const override { data << uint8(0); }
			// The byte is read in full before false is returned, so the refusal comes from the
			// message itself and not from running out of data.
			bool Decompress(Decompressor& data) override { uint8 b; data >> b; return (false); }
	};

	Message *ConstructTestMessage(MessageType type, Decompressor&)
	{
		if (type == kTestValueMessage) return (new ValueMessage);
		if (type == kTestFailingMessage) return (new FailingMessage);
		// Null tells the manager that the type is unknown. Without a class its length is unknown
		// too, so whatever follows in the packet cannot be read.
		return (nullptr);
	}

	int32 ValueOf(const Received& received)
	{
		// Recorded bytes begin with the type byte, which is read off first. The result means
		// something for value messages alone.
		Decompressor data(received.bytes.data(), static_cast<uint32>(received.bytes.size()));
		uint8 type;
		int32 value = 0;
		data >> type >> value;
		return (value);
	}

	std::vector<int32> Values(const std::vector<Received>& received)
	{
		std::vector<int32> values;
		for (const Received& r : received) values.push_back(ValueOf(r));
		return (values);
	}

	// The reliable packets sent to an address read back as Describe does, with each value message's value.
	std::vector<std::string> SentWithValues(Session& session, const NetworkAddress& address)
	{
		std::vector<int32> values;
		// SentText returns one line of text per message and no fields, so this class notes each
		// value as it is decompressed.
		class SeenValue : public ValueMessage
		{
			public:

				explicit SeenValue(std::vector<int32> *seen) : out(seen) {}

				bool Decompress(Decompressor& data) override
				{
					bool okay = ValueMessage::Decompress(data);
					out->push_back(value);
					return (okay);
				}

			private:

				std::vector<int32> *out;
		};

		// Other types get null here, so a test that sends one of them to this address needs its
		// class added.
		std::vector<std::string> text = session.SentText(address, [&values](MessageType type, Decompressor&) -> Message * { return ((type == kTestValueMessage) ? new SeenValue(&values) : nullptr); });
		size_t next = 0;
		for (std::string& line : text)
		{
			// Lines and values both come in wire order, so the nth value line takes the nth value
			// noted. A line with no value left keeps its plain type text.
			if ((line == "type " + std::to_string(kTestValueMessage)) && (next < values.size())) line = "value " + std::to_string(values[next++]);
		}

		return (text);
	}

	class NetworkMessageTest : public testing::Test
	{
		protected:

			Session session;
			MessageMgr& messages = *session.messages;
			RecordingApplication& application = session.application;

			void SetUp() override
			{
				// Without this the application would build no message for the test's types, and
				// each would be dropped as unknown.
				application.constructor = ConstructTestMessage;
				// The counters are globals and outlive a test, so each test starts them at zero.
				compressCount = 0;
				decompressCount = 0;
			}
	};
}

TEST(NetworkAddress, TextToAddress)
{
	struct Row
	{
		const char *text;
		bool valid;
		uint32 address;
		uint16 port;
	};

	// A missing port reads as 0, but a colon with nothing after it is refused. 65536 is one more
	// than a uint16 holds, and "0001" has too many digits although its value would fit. Spaces are
	// not trimmed, and names are not looked up.
	const Row rows[] =
	{
		{"127.0.0.1", true, 0x7F000001, 0},
		{"10.1.2.3:28327", true, 0x0A010203, 28327},
		{"255.255.255.255:65535", true, 0xFFFFFFFF, 65535},
		{"0.0.0.0:0", true, 0, 0},
		{"", false, 0, 0},
		{"1.2.3", false, 0, 0},
		{"1.2.3.4.5", false, 0, 0},
		{"256.1.1.1", false, 0, 0},
		{"1.2.3.4:", false, 0, 0},
		{"1.2.3.4:65536", false, 0, 0},
		{"1.2.3.4:123456", false, 0, 0},
		{"1.2.3.4:-1", false, 0, 0},
		{"1..2.3", false, 0, 0},
		{"0001.2.3.4", false, 0, 0},
		{" 1.2.3.4", false, 0, 0},
		{"1.2.3.4 ", false, 0, 0},
		{"a.b.c.d", false, 0, 0},
		{"localhost", false, 0, 0}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.text);
		// The result starts as 7:7, a value no row produces, so a refused text that still wrote
		// part of an address would show.
		NetworkAddress address(7, 7);
		EXPECT_EQ(MessageMgr::StringToAddress(row.text, &address), row.valid);
		EXPECT_EQ(address, (row.valid) ? NetworkAddress(row.address, row.port) : NetworkAddress(7, 7));
	}

	NetworkAddress untouched(7, 7);
	EXPECT_FALSE(MessageMgr::StringToAddress(nullptr, &untouched));
}

TEST(NetworkAddress, AddressToText)
{
	// The address is a number with its first part in the highest byte: 0x7F is 127 and the lowest
	// byte is the final 1.
	EXPECT_STREQ(MessageMgr::AddressToString(NetworkAddress(0x7F000001, 28327), true), "127.0.0.1:28327");
	EXPECT_STREQ(MessageMgr::AddressToString(NetworkAddress(0x7F000001, 28327), false), "127.0.0.1");
	EXPECT_STREQ(MessageMgr::AddressToString(NetworkAddress(0xFFFFFFFF, 65535), true), "255.255.255.255:65535");
	EXPECT_EQ(NetworkAddress(1, 2), NetworkAddress(1, 2));
	// Both port and address count in a comparison, since two machines behind one address differ in
	// the port alone.
	EXPECT_FALSE(NetworkAddress(1, 2) == NetworkAddress(1, 3));
	EXPECT_FALSE(NetworkAddress(1, 2) == NetworkAddress(2, 2));
}

TEST_F(NetworkMessageTest, SinglePlayerDeliversOwnMessagesNextFrameInSendOrder)
{
	ASSERT_EQ(messages.BeginSinglePlayerGame(), kEngineOkay);
	// A single-player machine is its own server and needs no synchronizing, so both flags are set
	// from the start, and the multiplayer flag is not.
	EXPECT_EQ(messages.GetMessageFlags(), kMessageManagerServer | kMessageManagerSynchronized);
	ASSERT_NE(messages.GetLocalPlayer(), nullptr);
	EXPECT_EQ(messages.GetLocalPlayer()->GetPlayerKey(), kPlayerServer);
	EXPECT_EQ(messages.GetPlayerCount(), 1);

	messages.SendMessageAll(ValueMessage(1));
	EXPECT_TRUE(messages.SendMessage(kPlayerServer, ValueMessage(2)));
	EXPECT_TRUE(messages.GetLocalPlayer()->SendMessage(ValueMessage(3)));
	// No player has key 5, so the send reports failure and nothing is queued.
	EXPECT_FALSE(messages.SendMessage(5, ValueMessage(4)));
	// This reaches clients only and there are none, so 5 is missing from what is delivered below.
	messages.SendMessageClients(ValueMessage(5));

	// Nothing changes until the message arrives.
	EXPECT_TRUE(application.messages.empty());
	// Sending flushes packets to other machines and does not hand over the machine's own messages;
	// receiving does that.
	messages.SendMessages();
	EXPECT_TRUE(application.messages.empty());

	// A message sent while the others are handed over waits for the next frame.
	application.onMessage = [&](const Message&) { if (application.messages.size() == 1) messages.SendMessageAll(ValueMessage(9)); };
	// The hook acts while one message is recorded, so 9 is sent once, during delivery of 1. It
	// must not turn up in this pass, or a handler that answers each message could keep the pass
	// going forever.
	messages.ReceiveMessages();
	EXPECT_EQ(Values(application.messages), (std::vector<int32>{1, 2, 3}));
	for (const Received& r : application.messages) EXPECT_EQ(r.senderKey, kPlayerServer);

	// Even a machine's own messages go through their wire form (the one sent during the hand-over included; the recorder writes each one again).
	EXPECT_EQ(decompressCount, 3);
	// The four writes are 1, 2, 3 and 9. Values 4 and 5 had no recipient and were not written at
	// all.
	EXPECT_EQ(compressCount, 4 + 3);

	// The hook has to go before the list is cleared: the arriving 9 would make the count 1 again
	// and set off another send.
	application.onMessage = nullptr;
	application.messages.clear();
	messages.ReceiveMessages();
	EXPECT_EQ(Values(application.messages), (std::vector<int32>{9}));
}

TEST_F(NetworkMessageTest, EndGamePurgesPlayersFlagsAndQueuedMessages)
{
	messages.BeginSinglePlayerGame();
	messages.SendMessageAll(ValueMessage(1));
	messages.EndGame();

	EXPECT_EQ(messages.GetMessageFlags(), 0U);
	EXPECT_EQ(messages.GetPlayerCount(), 0);
	EXPECT_EQ(messages.GetLocalPlayer(), nullptr);
	EXPECT_FALSE(messages.SendMessage(kPlayerServer, ValueMessage(2)));

	// The message queued before the end must not leak into whatever game comes next.
	messages.ReceiveMessages();
	EXPECT_TRUE(application.messages.empty());
}

TEST_F(NetworkMessageTest, PlayersComeFromThePlayerConstructor)
{
	struct CountedPlayer : Player
	{
		explicit CountedPlayer(PlayerKey key) : Player(key) {}
	};

	// Static, so that the lambda can count without capturing anything. It is set to zero
	// separately because a static keeps its value if the test is repeated in one process.
	static int32 built = 0;
	built = 0;
	messages.SetPlayerConstructor([](PlayerKey key, void *) -> Player * { built++; return (new CountedPlayer(key)); });
	ASSERT_EQ(messages.BeginSinglePlayerGame(), kEngineOkay);
	EXPECT_EQ(built, 1);
	EXPECT_NE(dynamic_cast<CountedPlayer *>(messages.GetLocalPlayer()), nullptr);

	// A constructor that builds nothing starts no game.
	messages.SetPlayerConstructor([](PlayerKey, void *) -> Player * { return (nullptr); });
	// The first game was still running at this point, so the failed start also leaves the machine
	// without a game: no flags remain.
	EXPECT_EQ(messages.BeginSinglePlayerGame(), kMessageNoPlayer);
	EXPECT_EQ(messages.GetMessageFlags(), 0U);
}

TEST_F(NetworkMessageTest, ServerJoinSequence)
{
	// The application answers an initialized player before the engine synchronizes it.
	application.onEvent = [&](const Event& e)
	{
		// Sent from inside the event, this has to land between the player list and the
		// synchronization, where the expected texts show it as "type 16".
		if ((e.kind == "player") && (e.code == kPlayerInitialized)) messages.SendMessage(e.key, ValueMessage(77));
	};

	PlayerKey key = session.Join(Session::ClientAddress(1), "first");
	EXPECT_EQ(key, 1);
	EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnConnection(kConnectionClientOpened), OnPlayer(kPlayerConnected, 1), OnPlayer(kPlayerInitialized, 1)}));
	EXPECT_EQ(messages.GetMessageFlags(), kMessageManagerServer | kMessageManagerMultiplayer | kMessageManagerSynchronized);

	Player *player = messages.GetPlayer(1);
	ASSERT_NE(player, nullptr);
	EXPECT_STREQ(player->GetPlayerName(), "first");
	EXPECT_EQ(player->GetPlayerAddress(), Session::ClientAddress(1));
	// The order is the contract with the client: its own key first, then the players already
	// there, then whatever the application adds, and the synchronization last.
	EXPECT_EQ(session.SentText(Session::ClientAddress(1), ConstructTestMessage), (std::vector<std::string>{"accepted 1", "joined -1 Player", "type 16", "synchronize"}));

	// A second client learns of everyone; the first learns of it.
	session.transport.ClearSent();
	EXPECT_EQ(session.Join(Session::ClientAddress(2), "second"), 2);
	EXPECT_EQ(session.SentText(Session::ClientAddress(2), ConstructTestMessage), (std::vector<std::string>{"accepted 2", "joined -1 Player", "joined 1 first", "type 16", "synchronize"}));
	// Those already in the game hear of the newcomer and get none of its initial messages.
	EXPECT_EQ(session.SentText(Session::ClientAddress(1)), (std::vector<std::string>{"joined 2 second"}));

	std::vector<PlayerKey> order;
	for (Player *p = messages.GetFirstPlayer(); p; p = p->Next()) order.push_back(p->GetPlayerKey());
	// The list starts with the server's own player, key -1, and continues in the order of joining.
	EXPECT_EQ(order, (std::vector<PlayerKey>{-1, 1, 2}));
}

TEST_F(NetworkMessageTest, JoinerGetsWhatWasSentToAllEarlierInItsFrame)
{
	session.Join(Session::ClientAddress(1), "first");
	// The second client's connection opens a frame early, so in the frame under test it has just
	// its introduction left to send.
	session.transport.InjectConnect(Session::ClientAddress(2), Session::kProtocol, true);
	session.Frame();
	session.transport.ClearSent();
	application.messages.clear();

	// In one frame the first client's message makes the server send to all (as a spawn sends its soldier), then the
	// second client joins, and the server sends to all again once the joiner is initialized.
	application.onMessage = [&](const Message& message)
	{
		const ValueMessage& value = static_cast<const ValueMessage&>(message);
		// Only the first client's 1 sets off the sends; any other value coming through the hook
		// must not repeat them.
		if (value.value != 1) return;
		messages.SendMessageAll(ValueMessage(100));
		messages.SendMessageAll(ValueMessage(101, kMessageUnreliable));
		messages.SendMessageAll(ValueMessage(102));
	};

	application.onEvent = [&](const Event& e)
	{
		if ((e.kind == "player") && (e.code == kPlayerInitialized) && (e.key == 2)) messages.SendMessageAll(ValueMessage(200));
	};

	// The order of these two packets is the point of the test: the sends to all must happen before
	// the second client has a player.
	session.Inject(Session::ClientAddress(1), Packet(ValueMessage(1)));
	session.Inject(Session::ClientAddress(2), Packet(ClientInfoMessage("second")));
	session.Frame();

	// The server takes its own messages in next frame, so they are not in the initial state: the joiner gets the
	// reliable ones after it, before its synchronization, each once.
	EXPECT_EQ(SentWithValues(session, Session::ClientAddress(2)), (std::vector<std::string>{"accepted 2", "joined -1 Player", "joined 1 first", "value 200", "value 100", "value 102", "synchronize"}));
	// 101 was unreliable and went out before the join, so it is not made up for.
	EXPECT_TRUE(session.Sent(Session::ClientAddress(2), false).empty());
	// The first client sees plain send order, with 200 last. The joiner gets 200 ahead of 100 and
	// 102, because 200 is sent while it is being initialized and the earlier messages are added
	// after that.
	EXPECT_EQ(SentWithValues(session, Session::ClientAddress(1)), (std::vector<std::string>{"value 100", "value 102", "joined 2 second", "value 200"}));

	// Nothing is owed to a later joiner once the server has taken the messages in.
	application.onMessage = nullptr;
	session.Frame();
	// The list was last cleared before the previous frame, so it spans two: 1 was handed over
	// then, and the server's own four now.
	EXPECT_EQ(Values(application.messages), (std::vector<int32>{1, 100, 101, 102, 200}));
	session.transport.ClearSent();
	EXPECT_EQ(session.Join(Session::ClientAddress(3), "third"), 3);
	EXPECT_EQ(SentWithValues(session, Session::ClientAddress(3)), (std::vector<std::string>{"accepted 3", "joined -1 Player", "joined 1 first", "joined 2 second", "synchronize"}));
}

TEST_F(NetworkMessageTest, ServerRefusesConnections)
{
	struct Row
	{
		const char *name;
		uint32 protocol;
		int32 maxPlayers;
		uint32 reason;
	};

	// The server's own player counts towards the limit, so a game of one is full before anybody
	// connects.
	const Row rows[] =
	{
		{"another protocol value", Session::kProtocol + 1, 8, kConnectionFailedProtocol},
		{"a full game", Session::kProtocol, 1, kConnectionFailedFull}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		messages.SetMaxPlayerCount(row.maxPlayers);
		messages.BeginMultiplayerGame(true);
		session.transport.ClearSent();
		application.TakeEvents();

		session.transport.InjectConnect(Session::ClientAddress(1), row.protocol, true);
		session.Frame();
		ASSERT_EQ(session.transport.GetDisconnectRequests().size(), 1U);
		EXPECT_EQ(session.transport.GetDisconnectRequests()[0].reason, row.reason);
		// A refused connection is settled with the transport alone; the application hears nothing
		// of it, not even that it opened.
		EXPECT_TRUE(application.TakeEvents().empty());
		EXPECT_EQ(messages.GetPlayerCount(), 1);
	}

	// A connection that has not joined yet holds its place: a game of two with one pending is full.
	messages.SetMaxPlayerCount(2);
	messages.BeginMultiplayerGame(true);
	session.transport.ClearSent();
	session.transport.InjectConnect(Session::ClientAddress(1), Session::kProtocol, true);
	session.transport.InjectConnect(Session::ClientAddress(2), Session::kProtocol, true);
	session.Frame();
	ASSERT_EQ(session.transport.GetDisconnectRequests().size(), 1U);
	// Places go in order of arrival. The server and the first pending connection make two, so the
	// second one is turned away.
	EXPECT_EQ(session.transport.GetDisconnectRequests()[0].address, Session::ClientAddress(2));
	EXPECT_EQ(session.transport.GetDisconnectRequests()[0].reason, kConnectionFailedFull);

	// A limit above what the engine holds is cut down to the maximum and not refused.
	messages.SetMaxPlayerCount(kMaxPlayerCount + 100);
	EXPECT_EQ(messages.GetMaxPlayerCount(), kMaxPlayerCount);
}

TEST_F(NetworkMessageTest, ClientsLeavingAndTimingOut)
{
	struct Row
	{
		const char *name;
		uint32 reason;
		ConnectionEvent connectionEvent;
		C4::PlayerEvent playerEvent;
		const char *toOthers;
	};

	// The last column is what the remaining client is told: the key that left, then the reason as
	// a player event.
	const Row rows[] =
	{
		{"closed", kDisconnectClosed, kConnectionClientClosed, kPlayerDisconnected, "left 1 1"},
		{"timed out", kDisconnectTimedOut, kConnectionClientTimedOut, kPlayerTimedOut, "left 1 2"}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		// The game from the row before is ended, so that keys are handed out from 1 again and both
		// rows can expect the same ones.
		messages.EndGame();
		session.Join(Session::ClientAddress(1), "first");
		session.Join(Session::ClientAddress(2), "second");
		session.transport.ClearSent();
		application.TakeEvents();

		// The record still exists while the application hears of it.
		application.onEvent = [&](const Event& e) { if (e.kind == "player") { EXPECT_NE(messages.GetPlayer(e.key), nullptr); } };
		session.transport.InjectDisconnect(Session::ClientAddress(1), row.reason);
		session.Frame();
		application.onEvent = nullptr;

		EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnConnection(row.connectionEvent), OnPlayer(row.playerEvent, 1)}));
		// The record outlasts the event but not the frame, so the application must not keep the
		// pointer.
		EXPECT_EQ(messages.GetPlayer(1), nullptr);
		EXPECT_EQ(messages.GetPlayerCount(), 2);
		EXPECT_EQ(session.SentText(Session::ClientAddress(2)), (std::vector<std::string>{row.toOthers}));
	}
}

TEST_F(NetworkMessageTest, ChatAndRenameSpeakOnlyForTheSender)
{
	session.Join(Session::ClientAddress(1), "first");
	session.Join(Session::ClientAddress(2), "second");
	session.transport.ClearSent();
	application.TakeEvents();

	// The key in a client's message is ignored: the sender is the one whose connection it came over.
	session.Inject(Session::ClientAddress(1), Packet(PlayerTextMessage(kMessageChat, kPlayerServer, "hello"), PlayerTextMessage(kMessagePlayerRename, 2, "renamed")));
	session.Frame();

	// The rename event carries the old name, while the record holds the new one once the frame is
	// done. An application can therefore report both.
	EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnPlayer(kPlayerChatReceived, 1, "hello"), OnPlayer(kPlayerRenamed, 1, "first")}));
	EXPECT_STREQ(messages.GetPlayer(1)->GetPlayerName(), "renamed");
	EXPECT_STREQ(messages.GetPlayer(2)->GetPlayerName(), "second");
	// The server passes both messages on with the sender's real key in place of the claimed one,
	// so the rename aimed at player 2 arrives as "rename 1 renamed".
	EXPECT_EQ(session.SentText(Session::ClientAddress(2)), (std::vector<std::string>{"chat 1 hello", "rename 1 renamed"}));
	// The sender gets its own line back from the server like everyone else.
	EXPECT_EQ(session.SentText(Session::ClientAddress(1)), (std::vector<std::string>{"chat 1 hello", "rename 1 renamed"}));

	// The server's own line reaches itself next frame and every client.
	session.transport.ClearSent();
	EXPECT_TRUE(messages.SendChatMessage("from the host"));
	// An empty line is refused and queued for nobody, so the next frame carries one chat message.
	EXPECT_FALSE(messages.SendChatMessage(""));
	EXPECT_TRUE(application.events.empty());
	session.Frame();
	EXPECT_EQ(session.SentText(Session::ClientAddress(1)), (std::vector<std::string>{"chat -1 from the host"}));
	EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnPlayer(kPlayerChatReceived, kPlayerServer, "from the host")}));
}

TEST_F(NetworkMessageTest, ServerIgnoresWhatOnlyAServerMaySay)
{
	session.Join(Session::ClientAddress(1), "first");
	application.TakeEvents();

	// Six messages share a packet. The first five are ones a joined client has no say in, a second
	// introduction among them, and the value message at the end shows that ignoring them does not
	// cost the rest of the packet.
	session.Inject(Session::ClientAddress(1), Packet(PlayerTextMessage(kMessagePlayerJoined, 9, "ghost"), PlayerKeyMessage(kMessagePlayerLeft, kPlayerServer, kPlayerDisconnected),
		PlayerKeyMessage(kMessageConnectionAccepted, 5), Message(kMessageSynchronize), ClientInfoMessage("again"), ValueMessage(3)));
	session.Frame();

	EXPECT_TRUE(application.TakeEvents().empty());
	EXPECT_EQ(messages.GetPlayerCount(), 2);
	// The second introduction brought the name "again", which must not replace the first.
	EXPECT_STREQ(messages.GetPlayer(1)->GetPlayerName(), "first");
	ASSERT_EQ(application.messages.size(), 1U);
	EXPECT_EQ(application.messages[0].senderKey, 1);
	EXPECT_EQ(ValueOf(application.messages[0]), 3);
}

TEST_F(NetworkMessageTest, ConnectionThatHasNotJoinedSpeaksForNobody)
{
	messages.BeginMultiplayerGame(true);
	session.transport.InjectConnect(Session::ClientAddress(1), Session::kProtocol, true);
	session.Frame();

	session.Inject(Session::ClientAddress(1), Packet(ValueMessage(1)));
	// The third address has not even opened a connection, whereas the first has one but no player
	// yet. Neither may speak.
	session.Inject(Session::ClientAddress(3), Packet(ValueMessage(2)));
	session.Frame();
	EXPECT_TRUE(application.messages.empty());
	EXPECT_EQ(messages.GetPlayerCount(), 1);

	// Once it has introduced itself, the rest of the same packet speaks for its new player.
	session.Inject(Session::ClientAddress(1), Packet(ClientInfoMessage("late"), ValueMessage(3)));
	session.Frame();
	ASSERT_EQ(application.messages.size(), 1U);
	// The player is created while the packet is being read, so the sender has to be looked up for
	// each message and not once per packet.
	EXPECT_EQ(application.messages[0].senderKey, 1);
}

TEST_F(NetworkMessageTest, MalformedPacketsDropTheirRestAndNothingElse)
{
	struct Row
	{
		const char *name;
		Bytes packet;
		std::vector<int32> delivered;
	};

	// One type byte and an int32, five bytes. It leads most rows to show that what comes before
	// the damage is still delivered.
	const Bytes valueOne = Packet(ValueMessage(1));
	auto with = [&](std::initializer_list<Bytes> parts)
	{
		Bytes result;
		for (const Bytes& part : parts) result.insert(result.end(), part.begin(), part.end());
		return (result);
	};

	// The controller row announces 200 bytes of payload and carries one. The oversized packet is
	// filled with a known type byte, so its start would read as value messages; it is refused for
	// its size before any of it is delivered.
	const Row rows[] =
	{
		{"a type the application does not know", with({valueOne, {kTestUnknownMessage, 0, 0, 0, 0}, Packet(ValueMessage(2))}), {1}},
		{"a message that is not valid", with({valueOne, Packet(FailingMessage()), Packet(ValueMessage(2))}), {1}},
		{"a message cut short", with({valueOne, {kTestValueMessage, 0, 0}}), {1}},
		{"an engine type that does not exist", with({valueOne, {12, 1, 2, 3}, Packet(ValueMessage(2))}), {1}},
		{"type 0", with({{0}, valueOne}), {}},
		{"a chat line without its end", with({valueOne, {kMessageChat, 0, 1, 'a', 'b'}}), {1}},
		{"a controller header cut short", with({valueOne, {kMessageController, 0, 1, 2}}), {1}},
		{"a controller message longer than its packet", with({valueOne, {kMessageController, 0, 1, 2, 0, 200, 1}}), {1}},
		{"a packet larger than any this game sends", Bytes(kMaxPacketSize + 1, kTestValueMessage), {}},
		{"a valid packet", with({valueOne, Packet(ValueMessage(2))}), {1, 2}}
	};

	session.Join(Session::ClientAddress(1), "first");
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		application.messages.clear();
		session.errors.lines.clear();

		session.Inject(Session::ClientAddress(1), row.packet);
		// A second packet from the same client follows in the same frame: the damage must not
		// reach beyond its own packet or end the connection.
		session.Inject(Session::ClientAddress(1), Packet(ValueMessage(100)));
		session.Frame();

		std::vector<int32> expected = row.delivered;
		expected.push_back(100);
		EXPECT_EQ(Values(application.messages), expected);
		// Two delivered values mark the one valid row. A new bad row that delivers two values
		// would need another way to tell the cases apart.
		EXPECT_EQ(session.errors.lines.size(), (row.delivered.size() == 2) ? 0U : 1U);
	}
}

TEST_F(NetworkMessageTest, PacketsKeepOrderAndReliability)
{
	session.Join(Session::ClientAddress(1), "first");
	session.Frame();
	session.transport.ClearSent();

	// Far more than one packet holds: split into several, every message once and in order.
	for (int32 i = 0; i < 1000; i++) messages.SendMessage(1, ValueMessage(i));
	// Flags are not part of the wire form, but they choose the packet: this message must end up in
	// one of its own, apart from the thousand reliable ones.
	messages.SendMessage(1, ValueMessage(-5, kMessageUnreliable));
	messages.SendMessages();

	std::vector<Bytes> reliable = session.Sent(Session::ClientAddress(1), true);
	EXPECT_GT(reliable.size(), 1U);

	std::vector<int32> values;
	for (const Bytes& packet : reliable)
	{
		EXPECT_LE(packet.size(), kMaxPacketSize);
		Decompressor data(packet.data(), static_cast<uint32>(packet.size()));
		// Reading each packet to its end checks that messages are not split: one cut at a packet's
		// edge would leave the next packet starting in the middle of a value, and the type check
		// would stop the test.
		while (data.GetRemaining() != 0)
		{
			uint8 type;
			int32 value;
			data >> type >> value;
			ASSERT_EQ(type, kTestValueMessage);
			values.push_back(value);
		}
	}

	ASSERT_EQ(values.size(), 1000U);
	for (int32 i = 0; i < 1000; i++) EXPECT_EQ(values[i], i);

	std::vector<Bytes> unreliable = session.Sent(Session::ClientAddress(1), false);
	ASSERT_EQ(unreliable.size(), 1U);
	EXPECT_EQ(unreliable[0], Packet(ValueMessage(-5)));
}

TEST_F(NetworkMessageTest, SendMessageClientsSkipsTheServerAndTheExcluded)
{
	session.Join(Session::ClientAddress(1), "first");
	session.Join(Session::ClientAddress(2), "second");
	session.Frame();
	session.transport.ClearSent();

	// The second argument names the player to leave out, which suits a client that already knows
	// what it caused.
	messages.SendMessageClients(ValueMessage(4), messages.GetPlayer(1));
	session.Frame();
	EXPECT_TRUE(session.Sent(Session::ClientAddress(1)).empty());
	EXPECT_EQ(session.Sent(Session::ClientAddress(2)).size(), 1U);
	EXPECT_TRUE(application.messages.empty());
}

TEST_F(NetworkMessageTest, BroadcastsFillEveryClientsPacketsAsMessagesQueuedOneByOne)
{
	// Runs to every client, to all but one, to every machine and to one client alone, in both kinds of packet and
	// past a full packet many times, against a model that queues each message to each client in turn: a message that
	// does not fit sends both of that client's packets first.
	enum Target {kClients, kAllButSecond, kAll, kFirst};
	struct Step
	{
		Target target;
		int32 count;
		bool reliable;
	};

	// It borrows the value message's type but has a body of any length. Bytes count up from the
	// length, so a body of three is 3, 4, 5, and messages of different lengths also differ in
	// content.
	class BlobMessage : public Message
	{
		public:

			BlobMessage(int32 size, uint32 flags) : Message(kTestValueMessage, flags), length(size) {}

			void Compress(Compressor& data) const override
			{
				for (int32 i = 0; i < length; i++) data << static_cast<uint8>(length + i);
			}

		private:

			int32 length;
	};

	// Runs switch target and reliability while packets are partly filled. After a run for some
	// clients only, the clients' packets stand at different fill levels, and the next broadcast
	// has to cut each one at its own place.
	const Step steps[] = {{kClients, 300, false}, {kClients, 40, true}, {kAllButSecond, 50, true}, {kFirst, 3, false}, {kClients, 100, false}, {kAll, 60, true}, {kFirst, 5, true}, {kAllButSecond, 70, false}, {kClients, 200, true}};

	NetworkAddress address[3];
	for (int32 n = 0; n < 3; n++) address[n] = Session::ClientAddress(n + 1);
	for (int32 n = 0; n < 3; n++) ASSERT_EQ(session.Join(address[n], "client"), n + 1);
	session.Frame();
	session.transport.ClearSent();

	// One model stands for one client. Both arrays are indexed by reliability: 0 for unreliable, 1
	// for reliable.
	struct Model
	{
		Bytes pending[2];
		std::vector<Bytes> sent[2];

		void Flush()
		{
			for (int32 kind = 0; kind < 2; kind++)
			{
				// An empty packet is not sent, so a flush with one kind pending adds one entry and
				// not two.
				if (!pending[kind].empty()) sent[kind].push_back(pending[kind]);
				pending[kind].clear();
			}
		}

		void Queue(const Bytes& message, bool reliable)
		{
			// Both kinds go out when either is full, so the cut points of one depend on the other.
			// The subtraction cannot wrap: pending bytes stay within the limit, since a message
			// here is at most 53 bytes with its type.
			if (message.size() > kMaxPacketSize - pending[reliable].size()) Flush();
			pending[reliable].insert(pending[reliable].end(), message.begin(), message.end());
		}
	} model[3];

	// The serial runs on across the steps, and so does the pattern of lengths. As 53 is prime,
	// serial times 7 modulo 53 passes through every length from 0 to 52 before repeating: serial 7
	// gives 49 and serial 8 gives 3.
	int32 serial = 0;
	for (const Step& step : steps)
	{
		for (int32 i = 0; i < step.count; i++, serial++)
		{
			// Messages differ in length, so that packets end at many different places.
			BlobMessage message((serial * 7) % 53, (step.reliable) ? 0U : static_cast<uint32>(kMessageUnreliable));

			if (step.target == kClients) messages.SendMessageClients(message);
			else if (step.target == kAllButSecond) messages.SendMessageClients(message, messages.GetPlayer(2));
			else if (step.target == kAll) messages.SendMessageAll(message);
			else messages.SendMessage(1, message);

			Bytes bytes = Packet(message);
			// Index n stands for the client with key n + 1, so index 1 is the second client, the
			// one left out above. The server's own copy of a message to all is not modelled.
			for (int32 n = 0; n < 3; n++)
			{
				if ((step.target == kFirst) && (n != 0)) continue;
				if ((step.target == kAllButSecond) && (n == 1)) continue;
				model[n].Queue(bytes, step.reliable);
			}
		}
	}

	// Only the sending half of a frame is run. A whole frame would hand the server its own copies
	// of the messages to all, whose bodies do not fit the value message built for their type.
	messages.SendMessages();
	for (int32 n = 0; n < 3; n++)
	{
		// What is still pending goes out now, as it does for the manager in the call above.
		model[n].Flush();
		EXPECT_EQ(session.Sent(address[n], true), model[n].sent[1]) << "client " << n + 1;
		EXPECT_EQ(session.Sent(address[n], false), model[n].sent[0]) << "client " << n + 1;
		// This guards the test itself: if nothing had overflowed a packet, the comparison would
		// say little about where packets are cut.
		EXPECT_GT(model[n].sent[0].size(), 1U);
	}
}

TEST_F(NetworkMessageTest, ServerQueriesAndConnectionlessMessages)
{
	const NetworkAddress stranger(kLoopbackAddress + 9, 40009);
	const Bytes query = Packet(ServerQueryMessage(Session::kProtocol));
	const Bytes otherQuery = Packet(ServerQueryMessage(Session::kProtocol + 1));
	const Bytes value = Packet(ValueMessage(6));

	// A server answers queries of its own protocol value, a bounded number per frame.
	messages.BeginMultiplayerGame(true);
	// Ten queries go in and eight are reported below. The bound keeps a flood of queries from
	// filling a frame with events.
	for (int32 i = 0; i < 10; i++) session.transport.InjectConnectionless(stranger, query.data(), static_cast<uint32>(query.size()));
	session.transport.InjectConnectionless(stranger, otherQuery.data(), static_cast<uint32>(otherQuery.size()));
	session.transport.InjectConnectionless(stranger, value.data(), static_cast<uint32>(value.size()));
	session.Frame();

	std::vector<Event> events = application.TakeEvents();
	EXPECT_EQ(events.size(), 8U);
	for (const Event& e : events)
	{
		EXPECT_EQ(e, OnConnection(kConnectionQueryReceived));
		EXPECT_EQ(e.address, stranger);
	}

	// Game messages without a connection never reach a server.
	EXPECT_TRUE(application.messages.empty());

	EXPECT_TRUE(messages.SendConnectionlessMessage(stranger, ValueMessage(8)));
	// This is the only packet sent so far, so the manager answered none of the queries itself; the
	// event leaves that to the application.
	ASSERT_EQ(session.transport.GetSentPackets().size(), 1U);
	EXPECT_TRUE(session.transport.GetSentPackets()[0].connectionless);
	EXPECT_EQ(session.transport.GetSentPackets()[0].address, stranger);

	// A client looking for servers hears answers, with no sender, and asks at the broadcast address and port.
	messages.BeginMultiplayerGame(false);
	session.transport.ClearSent();
	session.network->SetBroadcastAddress(kLoopbackAddress + 5);
	session.network->SetBroadcastPortNumber(41000);
	messages.BroadcastServerQuery();
	ASSERT_EQ(session.transport.GetSentPackets().size(), 1U);
	EXPECT_EQ(session.transport.GetSentPackets()[0].address, NetworkAddress(kLoopbackAddress + 5, 41000));
	// The query is exactly what a server of the same protocol value accepts above, byte for byte.
	EXPECT_EQ(session.transport.GetSentPackets()[0].data, query);

	// A query port override wins over whatever port a game sets, until it is taken away.
	session.network->SetQueryPortOverride(41007);
	session.network->SetBroadcastPortNumber(41001);
	messages.BroadcastServerQuery();
	// A value of -1 takes the override away. Port 41001, set while the override was in force, was
	// remembered and now applies, hence the ports 41007 and then 41001 below.
	session.network->SetQueryPortOverride(-1);
	messages.BroadcastServerQuery();
	ASSERT_EQ(session.transport.GetSentPackets().size(), 3U);
	EXPECT_EQ(session.transport.GetSentPackets()[1].address, NetworkAddress(kLoopbackAddress + 5, 41007));
	EXPECT_EQ(session.transport.GetSentPackets()[2].address, NetworkAddress(kLoopbackAddress + 5, 41001));
	session.transport.ClearSent();

	// The roles are turned round: a client must let the query pass without an event, while the
	// value message, which a server ignored, is handed over.
	session.transport.InjectConnectionless(stranger, query.data(), static_cast<uint32>(query.size()));
	session.transport.InjectConnectionless(stranger, value.data(), static_cast<uint32>(value.size()));
	session.Frame();
	EXPECT_TRUE(application.TakeEvents().empty());
	ASSERT_EQ(application.messages.size(), 1U);
	// The sender has no connection and so no player, which is why the key is 0; the address is all
	// there is to tell who spoke.
	EXPECT_EQ(application.messages[0].senderKey, 0);
	EXPECT_EQ(application.messages[0].address, stranger);

	// Once in a game, nothing from outside its connection reaches it.
	application.messages.clear();
	// The same datagram that was just handed over is ignored as soon as the client belongs to a
	// game.
	session.Accept(3);
	session.transport.InjectConnectionless(stranger, value.data(), static_cast<uint32>(value.size()));
	session.Frame();
	EXPECT_TRUE(application.messages.empty());
}

TEST_F(NetworkMessageTest, ErrorLinesAreBoundedPerSecondAndWhatWasLeftOutIsCountedPerSecond)
{
	const NetworkAddress stranger(kLoopbackAddress + 9, 40009);
	const Bytes junk = {250};
	auto count = [this](const std::string& fragment)
	{
		int32 n = 0;
		for (const std::string& line : session.errors.lines) n += (line.find(fragment) != std::string::npos) ? 1 : 0;
		return (n);
	};

	// Each second's burst is reported up to the bound, and the next second tells how many of that burst were left out.
	messages.BeginMultiplayerGame(true);
	// Both bursts must be larger than the bound. If it were raised to 12 or more, the second would
	// leave nothing out and the wait below would run to its end.
	for (int32 burst : {25, 12})
	{
		session.errors.lines.clear();
		for (int32 i = 0; i < burst; i++) session.transport.InjectConnectionless(stranger, junk.data(), 1);
		session.Frame();
		// The whole burst comes in one frame, so the count stops exactly at the bound however many
		// are over it.
		EXPECT_EQ(count("Dropped a message of type 250"), MessageMgr::kMaxReportsPerSecond) << "burst of " << burst;

		// Empty frames let the session's time run until the summary is written. The limit of 200
		// makes a missing summary a failed check and not an endless loop.
		for (int32 frame = 0; (frame < 200) && (count("Left out") == 0); frame++) session.Frame();
		// The summary counts its own burst alone: the second one reports 12 less the bound, with
		// nothing carried over from the 25.
		EXPECT_EQ(count("Left out " + std::to_string(burst - MessageMgr::kMaxReportsPerSecond) + " more error lines about connectionless traffic"), 1) << "burst of " << burst;
	}
}

TEST_F(NetworkMessageTest, ClientConnectsAndIsSynchronized)
{
	// Connecting needs a multiplayer game begun as a client, and no game has been begun at all
	// here.
	EXPECT_EQ(messages.Connect(Session::ServerAddress()), kNetworkNoClient);
	messages.BeginMultiplayerGame(false);
	EXPECT_EQ(messages.GetMessageFlags(), kMessageManagerMultiplayer);
	EXPECT_EQ(messages.Connect(NetworkAddress(kLoopbackAddress, 0)), kNetworkBadAddress);
	EXPECT_EQ(messages.Connect(NetworkAddress(0, 28327)), kNetworkBadAddress);
	ASSERT_EQ(messages.Connect(Session::ServerAddress()), kEngineOkay);
	// One attempt at a time: the second call is refused even though it names the same server, and
	// the single request checked below shows that it did not reach the transport.
	EXPECT_EQ(messages.Connect(Session::ServerAddress()), kNetworkBusy);

	ASSERT_EQ(session.transport.GetConnectRequests().size(), 1U);
	EXPECT_EQ(session.transport.GetConnectRequests()[0].address, Session::ServerAddress());
	EXPECT_EQ(session.transport.GetConnectRequests()[0].protocol, Session::kProtocol);

	// The last argument is false for a connection this machine asked for, and true where a remote
	// machine opened it.
	session.transport.InjectConnect(Session::ServerAddress(), 0, false);
	session.Frame();
	// The introduction goes out as soon as the connection opens. The application hears nothing
	// yet, because the server may still turn the client away.
	EXPECT_EQ(session.SentText(Session::ServerAddress()), (std::vector<std::string>{"client Player"}));
	EXPECT_TRUE(application.TakeEvents().empty());

	session.Inject(Session::ServerAddress(), Packet(PlayerKeyMessage(kMessageConnectionAccepted, 4), PlayerTextMessage(kMessagePlayerJoined, kPlayerServer, "host"),
		PlayerTextMessage(kMessagePlayerJoined, 2, "other"), PlayerTextMessage(kMessagePlayerJoined, 4, "me again"), ValueMessage(1)));
	session.Frame();

	// A message right behind the server's player in the same packet already comes from it.
	ASSERT_EQ(application.messages.size(), 1U);
	EXPECT_EQ(application.messages[0].senderKey, kPlayerServer);
	application.messages.clear();
	// Key 4 is the client's own, so hearing that it joined brings no event and no second record.
	EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnConnection(kConnectionServerAccepted), OnPlayer(kPlayerConnected, kPlayerServer), OnPlayer(kPlayerConnected, 2)}));
	ASSERT_NE(messages.GetLocalPlayer(), nullptr);
	EXPECT_EQ(messages.GetLocalPlayer()->GetPlayerKey(), 4);
	EXPECT_STREQ(messages.GetPlayer(kPlayerServer)->GetPlayerName(), "host");
	EXPECT_FALSE(messages.Synchronized());

	// Synchronize is sent twice and reported once. The value message ahead of it is delivered all
	// the same: messages do not wait for synchronization.
	session.Inject(Session::ServerAddress(), Packet(ValueMessage(5), Message(kMessageSynchronize), Message(kMessageSynchronize)));
	session.Frame();
	EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnGame(kGameSynchronized)}));
	EXPECT_TRUE(messages.Synchronized());
	EXPECT_FALSE(messages.Server());
	ASSERT_EQ(application.messages.size(), 1U);
	EXPECT_EQ(application.messages[0].senderKey, kPlayerServer);

	// A client reaches the server and itself, not the other clients.
	session.transport.ClearSent();
	application.messages.clear();
	EXPECT_TRUE(messages.SendMessage(kPlayerServer, ValueMessage(1)));
	// Player 2 is known here, but a client has no connection to another client, so the send fails.
	EXPECT_FALSE(messages.SendMessage(2, ValueMessage(2)));
	messages.SendMessageAll(ValueMessage(3));
	messages.SendMessageClients(ValueMessage(4));
	session.Frame();
	EXPECT_EQ(session.Sent(Session::ServerAddress()).size(), 1U);
	// Of the four sends just one comes back to this machine, the message to all; the one to
	// clients does not include the sender.
	EXPECT_EQ(Values(application.messages), (std::vector<int32>{3}));
}

TEST_F(NetworkMessageTest, AClientTakesItsAcceptanceAndPlayersOnlyFromItsServerAndWithinRange)
{
	messages.BeginMultiplayerGame(false);
	ASSERT_EQ(messages.Connect(Session::ServerAddress()), kEngineOkay);
	session.transport.InjectConnect(Session::ServerAddress(), 0, false);
	session.Frame();

	// An acceptance from outside the connection is no one's.
	const NetworkAddress stranger(kLoopbackAddress + 9, 40009);
	const Bytes accept = Packet(PlayerKeyMessage(kMessageConnectionAccepted, 3));
	session.transport.InjectConnectionless(stranger, accept.data(), static_cast<uint32>(accept.size()));
	session.Frame();
	// The client has an attempt open at this moment, so a forged acceptance would have given it a
	// player. The same bytes over the connection are accepted next.
	EXPECT_EQ(messages.GetLocalPlayer(), nullptr);

	session.Inject(Session::ServerAddress(), accept);
	session.Frame();
	ASSERT_NE(messages.GetLocalPlayer(), nullptr);
	EXPECT_EQ(messages.GetLocalPlayer()->GetPlayerKey(), 3);

	// Keys that no client can have are passed over, and so are players past the most a game holds.
	Bytes joined = Packet(PlayerTextMessage(kMessagePlayerJoined, kPlayerNone, "none"), PlayerTextMessage(kMessagePlayerJoined, -7, "negative"));
	// This offers as many players as a game can hold, but the client's own record already takes a
	// place, so the last one does not fit and the count stays at the maximum.
	for (PlayerKey key = 10; key < 10 + kMaxPlayerCount; key++)
	{
		Bytes one = Packet(PlayerTextMessage(kMessagePlayerJoined, key, "p"));
		joined.insert(joined.end(), one.begin(), one.end());
	}

	session.Inject(Session::ServerAddress(), joined);
	session.Frame();
	EXPECT_EQ(messages.GetPlayer(kPlayerNone), nullptr);
	EXPECT_EQ(messages.GetPlayer(-7), nullptr);
	EXPECT_EQ(messages.GetPlayerCount(), kMaxPlayerCount);
}

TEST_F(NetworkMessageTest, ClientConnectionFailures)
{
	struct Row
	{
		uint32 reason;
		const char *reported;
	};

	// A plain close before acceptance is reported as "4", the same as a timeout, since the server
	// gave no reason of its own.
	const Row rows[] =
	{
		{kDisconnectTimedOut, "4"},
		{kConnectionFailedProtocol, "1"},
		{kConnectionFailedNotServer, "2"},
		{kConnectionFailedFull, "3"},
		{kDisconnectClosed, "4"}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.reason);
		// Each row ends by starting a new attempt. Beginning the game again ends it, since
		// otherwise the next call to Connect would find the manager busy.
		messages.BeginMultiplayerGame(false);
		messages.Connect(Session::ServerAddress());
		// In the timeout row the connection does not open at all. The others open first and are
		// then ended with the server's reason, still before any acceptance.
		if (row.reason != kDisconnectTimedOut)
		{
			session.transport.InjectConnect(Session::ServerAddress(), 0, false);
			session.Frame();
		}

		session.transport.InjectDisconnect(Session::ServerAddress(), row.reason);
		session.Frame();
		EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnConnection(kConnectionAttemptFailed, row.reported)}));

		// The attempt is over, so another may start.
		EXPECT_EQ(messages.Connect(Session::ServerAddress()), kEngineOkay);
	}
}

TEST_F(NetworkMessageTest, ClientLosesTheServerAndOtherPlayers)
{
	struct Row
	{
		uint32 reason;
		ConnectionEvent event;
	};

	const Row rows[] = {{kDisconnectClosed, kConnectionServerClosed}, {kDisconnectTimedOut, kConnectionServerTimedOut}};
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.reason);
		session.Accept(3);
		session.Inject(Session::ServerAddress(), Packet(PlayerTextMessage(kMessagePlayerJoined, 5, "other"), PlayerTextMessage(kMessagePlayerJoined, 6, "third")));
		session.Frame();
		application.TakeEvents();

		// The server's record and our own stay; the others leave as the server says.
		session.Inject(Session::ServerAddress(), Packet(PlayerKeyMessage(kMessagePlayerLeft, 5, kPlayerDisconnected), PlayerKeyMessage(kMessagePlayerLeft, 6, kPlayerTimedOut),
			PlayerKeyMessage(kMessagePlayerLeft, kPlayerServer, kPlayerDisconnected), PlayerKeyMessage(kMessagePlayerLeft, 3, kPlayerDisconnected)));
		session.Frame();
		// The messages naming the server and the client itself bring no event: the client learns
		// of the server's end from its connection, not from a message.
		EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnPlayer(kPlayerDisconnected, 5), OnPlayer(kPlayerTimedOut, 6)}));
		EXPECT_EQ(messages.GetPlayerCount(), 2);

		session.transport.InjectDisconnect(Session::ServerAddress(), row.reason);
		session.Frame();
		// Losing the server is one connection event, with no player events for the records that
		// remained.
		EXPECT_EQ(application.TakeEvents(), (std::vector<Event>{OnConnection(row.event)}));
		EXPECT_FALSE(messages.SendMessage(kPlayerServer, ValueMessage(1)));
	}
}

TEST_F(NetworkMessageTest, ClientTurnsAwayIncomingConnections)
{
	messages.BeginMultiplayerGame(false);
	// The protocol value is the right one, so the refusal rests on the role alone.
	session.transport.InjectConnect(Session::ClientAddress(7), Session::kProtocol, true);
	session.Frame();
	ASSERT_EQ(session.transport.GetDisconnectRequests().size(), 1U);
	EXPECT_EQ(session.transport.GetDisconnectRequests()[0].reason, kConnectionFailedNotServer);
	EXPECT_TRUE(application.TakeEvents().empty());
}

TEST_F(NetworkMessageTest, SnapshotsOnTheServerOncePerInterval)
{
	struct CountingSender : SnapshotSender
	{
		int32 count = 0;
		void SendSnapshot() override { count++; }
	};

	TimeMgr *time = TheTimeMgr;
	time->SetFrameTime(16);
	// The interval is three frames of 16, so the nine frames below, 144 in all, make three
	// snapshots.
	messages.SetSnapshotInterval(48);

	CountingSender sender;
	messages.AddSnapshotSender(&sender);
	messages.BeginMultiplayerGame(true);
	for (int32 i = 0; i < 9; i++) session.Frame();
	EXPECT_EQ(sender.count, 3);

	// A long frame sends one snapshot, and the frames after it are not owed the ones it passed over.
	sender.count = 0;
	// A frame of 1000 covers twenty whole intervals but sends one snapshot. The three frames of 16
	// after it make up one more interval, hence two in total and not a burst to catch up.
	time->SetDeltaTime(1000, 1000.0F);
	session.Frame();
	time->SetDeltaTime(16, 16.0F);
	for (int32 i = 0; i < 3; i++) session.Frame();
	EXPECT_EQ(sender.count, 2);

	sender.count = 0;
	messages.BeginMultiplayerGame(false);
	for (int32 i = 0; i < 9; i++) session.Frame();
	// The sender is still registered, so it is the client's role that keeps it silent.
	EXPECT_EQ(sender.count, 0);

	// A zero interval would divide by nothing; it is held at the least there is.
	messages.SetSnapshotInterval(0);
	EXPECT_GT(messages.GetSnapshotInterval(), 0);

	{
		// This sender is destroyed while still registered. Its end must take it off the manager's
		// list, or the next frame would call an object that no longer exists.
		CountingSender gone;
		messages.AddSnapshotSender(&gone);
	}

	messages.BeginSinglePlayerGame();
	session.Frame();
	// A single-player machine is a server too, so it sends snapshots. With the interval at its
	// least, one frame still sends just one.
	EXPECT_EQ(sender.count, 1);
}
