#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "network/C4Network.h"

using namespace C4;

// The real transport finds the connected peer an address names through an index it makes again after anything that
// may change a peer: sends reach a peer once it is connected, and fail once it has left, also when a new connection
// takes a freed slot.

namespace
{
	// Polls every transport until the condition holds or two seconds pass.
	template <class Done> bool PollUntil(const std::vector<NetworkTransport *>& transports, std::vector<TransportEvent> *serverEvents, const Done& done)
	{
		auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		while (std::chrono::steady_clock::now() < limit)
		{
			TransportEvent event;
			while (transports[0]->Poll(&event)) serverEvents->push_back(event);
			for (size_t i = 1; i < transports.size(); i++) while (transports[i]->Poll(&event)) {}
			if (done()) return (true);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}

		return (false);
	}

	NetworkAddress Loopback(const NetworkTransport& transport)
	{
		return (NetworkAddress(kLoopbackAddress, transport.GetLocalAddress().port));
	}
}

TEST(ENetPeerLookup, SendsFollowConnectionsAndDisconnections)
{
	std::unique_ptr<NetworkTransport> server(NewENetTransport());
	std::unique_ptr<NetworkTransport> client[3];
	ASSERT_EQ(server->Open(0, 2, 2000), kEngineOkay);
	for (auto& c : client)
	{
		c.reset(NewENetTransport());
		ASSERT_EQ(c->Open(0, 1, 2000), kEngineOkay);
	}

	std::vector<NetworkTransport *> all = {server.get(), client[0].get(), client[1].get(), client[2].get()};
	std::vector<TransportEvent> events;
	auto count = [&events](TransportEventType type) { int32 n = 0; for (const TransportEvent& e : events) if (e.type == type) n++; return (n); };

	uint8 byte = 1;
	NetworkAddress serverAddress = Loopback(*server);
	EXPECT_FALSE(server->Send(Loopback(*client[0]), &byte, 1, true));

	ASSERT_EQ(client[0]->Connect(serverAddress, 1, 2000), kEngineOkay);
	ASSERT_EQ(client[1]->Connect(serverAddress, 1, 2000), kEngineOkay);
	ASSERT_TRUE(PollUntil(all, &events, [&]() { return (count(TransportEventType::kConnected) == 2); }));
	EXPECT_TRUE(server->Send(Loopback(*client[0]), &byte, 1, true));
	EXPECT_TRUE(server->Send(Loopback(*client[1]), &byte, 1, false));
	EXPECT_FALSE(server->Send(Loopback(*client[2]), &byte, 1, true));

	// The first client leaves; its slot goes to the third.
	client[0]->Disconnect(serverAddress, kDisconnectClosed);
	ASSERT_TRUE(PollUntil(all, &events, [&]() { return (count(TransportEventType::kDisconnected) == 1); }));
	EXPECT_FALSE(server->Send(Loopback(*client[0]), &byte, 1, true));
	EXPECT_EQ(server->GetPing(Loopback(*client[0])), 0);
	EXPECT_TRUE(server->Send(Loopback(*client[1]), &byte, 1, true));

	ASSERT_EQ(client[2]->Connect(serverAddress, 1, 2000), kEngineOkay);
	ASSERT_TRUE(PollUntil(all, &events, [&]() { return (count(TransportEventType::kConnected) == 3); }));
	EXPECT_TRUE(server->Send(Loopback(*client[2]), &byte, 1, true));
	EXPECT_FALSE(server->Send(Loopback(*client[0]), &byte, 1, true));

	// The server ends a connection itself: sends to it fail at once, and everything fails after the close.
	server->Disconnect(Loopback(*client[1]), kDisconnectClosed);
	EXPECT_FALSE(server->Send(Loopback(*client[1]), &byte, 1, true));
	EXPECT_TRUE(server->Send(Loopback(*client[2]), &byte, 1, true));
	server->Close();
	EXPECT_FALSE(server->Send(Loopback(*client[2]), &byte, 1, true));
}
