#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "network/C4Network.h"

using namespace C4;

namespace
{
	// Polls both transports until the condition holds or two seconds pass.
	template <class Done> bool PollUntil(NetworkTransport& a, NetworkTransport& b, std::vector<TransportEvent> *aEvents, const Done& done)
	{
		auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		while (std::chrono::steady_clock::now() < limit)
		{
			TransportEvent event;
			while (a.Poll(&event)) aEvents->push_back(event);
			while (b.Poll(&event)) {}
			if (done()) return (true);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}

		return (false);
	}
}

TEST(TransportStatistics, CountWhatCrossesTheWireAndOutliveTheClose)
{
	std::unique_ptr<NetworkTransport> server(NewENetTransport());
	std::unique_ptr<NetworkTransport> client(NewENetTransport());
	ASSERT_EQ(server->Open(0, 4, 2000), kEngineOkay);
	ASSERT_EQ(client->Open(0, 1, 2000), kEngineOkay);
	EXPECT_EQ(server->GetStatistics().receivedBytes, 0U);

	NetworkAddress serverAddress(kLoopbackAddress, server->GetLocalAddress().port);
	ASSERT_EQ(client->Connect(serverAddress, 1, 2000), kEngineOkay);

	std::vector<TransportEvent> events;
	auto received = [&events](TransportEventType type) { for (const TransportEvent& e : events) if (e.type == type) return (true); return (false); };
	ASSERT_TRUE(PollUntil(*server, *client, &events, [&]() { return (received(TransportEventType::kConnected)); }));

	// A reliable packet of 1000 bytes goes out as one datagram: the server counts at least that much and its largest
	// datagram holds the packet and the transport's headers, within the datagram limit.
	std::vector<uint8> packet(1000, 7);
	ASSERT_TRUE(client->Send(serverAddress, packet.data(), static_cast<uint32>(packet.size()), true));
	client->Flush();
	ASSERT_TRUE(PollUntil(*server, *client, &events, [&]() { return (received(TransportEventType::kPacket)); }));

	TransportStatistics sent = client->GetStatistics();
	TransportStatistics got = server->GetStatistics();
	EXPECT_GE(sent.sentBytes, 1000U);
	EXPECT_GE(sent.sentDatagrams, 2U);
	EXPECT_GE(got.receivedBytes, 1000U);
	EXPECT_GE(got.receivedDatagrams, 2U);
	EXPECT_GT(got.largestReceivedDatagram, 1000U);
	EXPECT_LE(got.largestReceivedDatagram, kMaxDatagramSize);

	// What a closed transport counted stays readable until it opens again.
	server->Close();
	TransportStatistics closed = server->GetStatistics();
	EXPECT_GE(closed.receivedBytes, got.receivedBytes);
	EXPECT_EQ(closed.largestReceivedDatagram, got.largestReceivedDatagram);
	ASSERT_EQ(server->Open(0, 4, 2000), kEngineOkay);
	EXPECT_EQ(server->GetStatistics().receivedBytes, 0U);
	EXPECT_EQ(server->GetStatistics().largestReceivedDatagram, 0U);
}

TEST(ENetTransport, ConnectionlessDatagramsLargerThanAnyTheEngineSendsAreDropped)
{
	std::unique_ptr<NetworkTransport> target(NewENetTransport());
	ASSERT_EQ(target->Open(0, 4, 2000), kEngineOkay);

	// A plain socket sends what no engine would: marked datagrams of up to the most ENet reads, then a small one.
	ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
	ASSERT_NE(socket, ENET_SOCKET_NULL);
	ENetAddress to;
	to.host = ENET_HOST_TO_NET_32(kLoopbackAddress);
	to.port = target->GetLocalAddress().port;
	for (std::size_t size : {kMaxDatagramSize + 5U, 4096U, 9U})
	{
		std::vector<uint8> datagram(size, 0x41);
		for (int i = 0; i < 4; i++) datagram[i] = 0xFF;
		ENetBuffer buffer;
		buffer.data = datagram.data();
		buffer.dataLength = datagram.size();
		ASSERT_EQ(enet_socket_send(socket, &to, &buffer, 1), static_cast<int>(size));
	}

	std::vector<TransportEvent> events;
	auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	while ((events.empty()) && (std::chrono::steady_clock::now() < limit))
	{
		TransportEvent event;
		while (target->Poll(&event)) events.push_back(event);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}

	enet_socket_destroy(socket);
	ASSERT_EQ(events.size(), 1U);
	EXPECT_EQ(events[0].type, TransportEventType::kConnectionless);
	EXPECT_EQ(events[0].packetSize, 5U);
}
