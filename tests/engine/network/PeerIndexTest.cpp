#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MessageTestSession.h"

using namespace C4;
using namespace MessageTest;

// The server finds a connection by its address and a player by its key through indexes kept beside the peer
// table and the player list. After joins, leaves, a reconnection from the same address and a second connection
// from an address already connected, every lookup gives what a walk of the table or the list in order gives.

namespace
{
	class PeerIndexTest : public testing::Test
	{
		protected:

			Session session;
			MessageMgr& messages = *session.messages;
			RecordingApplication& application = session.application;

			// The walk in list order that GetPlayer stands for.
			Player *WalkForPlayer(PlayerKey key) const
			{
				for (Player *player = messages.GetFirstPlayer(); player; player = player->Next())
				{
					if (player->GetPlayerKey() == key) return (player);
				}

				return (nullptr);
			}

			void ExpectPlayersIndexed(const char *step) const
			{
				for (PlayerKey key = kPlayerServer; key <= 12; key++) EXPECT_EQ(messages.GetPlayer(key), WalkForPlayer(key)) << step << ", key " << key;
			}

			// The key a chat line from the address is taken to speak for; 0 when it speaks for nobody.
			PlayerKey ChatSpeaker(const NetworkAddress& address)
			{
				application.TakeEvents();
				session.Inject(address, Packet(PlayerTextMessage(kMessageChat, 99, "hi")));
				session.Frame();
				for (const Event& event : application.TakeEvents())
				{
					if ((event.kind == "player") && (event.code == kPlayerChatReceived)) return (event.key);
				}

				return (kPlayerNone);
			}

			// The addresses, in order, that one message to all clients went to.
			std::vector<NetworkAddress> BroadcastOrder()
			{
				session.Frame();
				session.transport.ClearSent();
				messages.SendMessageClients(PlayerTextMessage(kMessageChat, kPlayerServer, "all"));
				session.Frame();

				std::vector<NetworkAddress> order;
				for (const InProcessTransport::SentPacket& packet : session.transport.GetSentPackets()) order.push_back(packet.address);
				return (order);
			}
	};
}

TEST_F(PeerIndexTest, LookupsMatchTheWalksThroughJoinsLeavesAndReconnections)
{
	messages.SetMaxPlayerCount(kMaxPlayerCount);
	NetworkAddress a[6];
	PlayerKey key[6] = {};
	for (int32 n = 1; n <= 5; n++)
	{
		a[n] = Session::ClientAddress(n);
		key[n] = session.Join(a[n], ("client" + std::to_string(n)).c_str());
		ASSERT_EQ(key[n], n);
	}

	ExpectPlayersIndexed("joined");
	for (int32 n = 1; n <= 5; n++) EXPECT_EQ(ChatSpeaker(a[n]), key[n]);

	// Two leave; the first comes back from the same address into the freed slot, with a new key.
	session.transport.InjectDisconnect(a[2], kDisconnectClosed);
	session.transport.InjectDisconnect(a[4], kDisconnectTimedOut);
	session.Frame();
	ExpectPlayersIndexed("two left");
	EXPECT_EQ(ChatSpeaker(a[4]), kPlayerNone);
	EXPECT_FALSE(messages.SendMessage(key[4], Message(kMessageSynchronize)));

	key[2] = session.Join(a[2], "again");
	EXPECT_EQ(key[2], 6);
	ExpectPlayersIndexed("rejoined");
	EXPECT_EQ(ChatSpeaker(a[2]), key[2]);
	EXPECT_TRUE(messages.SendMessage(key[2], Message(kMessageSynchronize)));

	// A second connection from client 5's address takes the lower free slot, so it is the one found for the
	// address: while it has not joined, the address speaks for nobody; once joined, for its new player.
	session.transport.InjectConnect(a[5], Session::kProtocol, true);
	session.Frame();
	EXPECT_EQ(ChatSpeaker(a[5]), kPlayerNone);
	session.Inject(a[5], Packet(ClientInfoMessage("twin")));
	session.Frame();
	ExpectPlayersIndexed("twin joined");
	Player *twin = messages.GetPlayer(7);
	ASSERT_NE(twin, nullptr);
	EXPECT_STREQ(twin->GetPlayerName(), "twin");
	EXPECT_EQ(ChatSpeaker(a[5]), 7);

	// Every client gets a message to all in the order of the slots, the twin (fourth) before client 5 (fifth).
	std::vector<NetworkAddress> order = BroadcastOrder();
	std::vector<NetworkAddress> slots = {a[1], a[2], a[3], a[5], a[5]};
	EXPECT_EQ(order, slots);

	// The address's disconnection ends the connection found for it, the twin; then client 5 speaks again.
	session.transport.InjectDisconnect(a[5], kDisconnectClosed);
	session.Frame();
	ExpectPlayersIndexed("twin left");
	EXPECT_EQ(messages.GetPlayer(7), nullptr);
	EXPECT_EQ(ChatSpeaker(a[5]), key[5]);
	EXPECT_TRUE(messages.SendMessage(key[5], Message(kMessageSynchronize)));

	// The game's end empties both indexes with the table and the list.
	messages.EndGame();
	ExpectPlayersIndexed("ended");
	EXPECT_EQ(messages.GetPlayer(key[1]), nullptr);
	EXPECT_FALSE(messages.SendMessage(key[1], Message(kMessageSynchronize)));
}

TEST_F(PeerIndexTest, AClientSpeaksForWhatThePlayerIndexHoldsForItsKeyNow)
{
	// Each client's player is remembered with its connection after the first message; a record deleted while its
	// connection stays leaves that client speaking for nobody, and the others keep theirs.
	NetworkAddress a[4];
	for (int32 n = 1; n <= 3; n++)
	{
		a[n] = Session::ClientAddress(n);
		ASSERT_EQ(session.Join(a[n], ("client" + std::to_string(n)).c_str()), n);
	}

	for (int32 n = 1; n <= 3; n++) EXPECT_EQ(ChatSpeaker(a[n]), n);

	delete messages.GetPlayer(2);
	ExpectPlayersIndexed("record deleted");
	EXPECT_EQ(ChatSpeaker(a[2]), kPlayerNone);
	EXPECT_EQ(ChatSpeaker(a[1]), 1);
	EXPECT_EQ(ChatSpeaker(a[3]), 3);

	// The connection goes, and a new one from the address joins with a new key and speaks for it.
	session.transport.InjectDisconnect(a[2], kDisconnectClosed);
	session.Frame();
	EXPECT_EQ(session.Join(a[2], "again"), 4);
	EXPECT_EQ(ChatSpeaker(a[2]), 4);
}
