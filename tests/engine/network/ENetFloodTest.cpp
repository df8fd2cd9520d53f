// The real transport under a flood of connectionless datagrams on the loopback address, sent in a burst between two
// frames: the socket holds what arrives meanwhile, a connected peer's datagrams among it, and each frame reads what
// has arrived up to its bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "network/C4Network.h"

using namespace C4;

namespace
{
	// What the kernel counts against a socket's buffer for one small datagram, with room to spare.
	constexpr long kKernelBytesPerDatagram = 1024;

	// True when the system grants a socket buffer that holds this many small datagrams: it doubles what is asked, up
	// to twice its largest setting.
	bool SystemHolds(int32 datagrams)
	{
		long largest = 0;
		std::ifstream("/proc/sys/net/core/rmem_max") >> largest;
		return (2 * std::min(largest, static_cast<long>(kReceiveBufferSize)) >= datagrams * kKernelBytesPerDatagram);
	}

	// Sends a burst of marked connectionless datagrams from a socket of its own; returns how many left.
	int32 Flood(uint16 port, int32 count)
	{
		int s = socket(AF_INET, SOCK_DGRAM, 0);
		if (s < 0) return (0);

		sockaddr_in to = {};
		to.sin_family = AF_INET;
		to.sin_port = htons(port);
		to.sin_addr.s_addr = htonl(kLoopbackAddress);
		const uint8 datagram[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};

		int32 sent = 0;
		for (int32 i = 0; i < count; i++) sent += (sendto(s, datagram, sizeof(datagram), 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) > 0) ? 1 : 0;
		close(s);
		return (sent);
	}

	struct Drain
	{
		int32 packets = 0;
		int32 connectionless = 0;
		uint64 datagramsRead = 0;
	};

	// One frame's receive phase: Polls until nothing is waiting.
	Drain DrainOnce(NetworkTransport& transport)
	{
		Drain drain;
		uint64 before = transport.GetStatistics().receivedDatagrams;
		TransportEvent event;
		while (transport.Poll(&event))
		{
			drain.packets += (event.type == TransportEventType::kPacket) ? 1 : 0;
			drain.connectionless += (event.type == TransportEventType::kConnectionless) ? 1 : 0;
		}

		drain.datagramsRead = transport.GetStatistics().receivedDatagrams - before;
		return (drain);
	}

	NetworkAddress Loopback(const NetworkTransport& transport)
	{
		return (NetworkAddress(kLoopbackAddress, transport.GetLocalAddress().port));
	}

	// Loopback datagrams are in the receiver's socket almost at once; this leaves them time to be.
	void Settle()
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
}

TEST(ENetFlood, AConnectedPeersPacketsOutlastABurstBetweenFrames)
{
	constexpr int32 kFloodCount = 2500;
	constexpr int32 kPacketCount = 10;
	if (!SystemHolds(kFloodCount + kPacketCount)) GTEST_SKIP() << "the system grants no socket buffer that holds the burst (net.core.rmem_max)";

	std::unique_ptr<NetworkTransport> server(NewENetTransport());
	std::unique_ptr<NetworkTransport> client(NewENetTransport());
	ASSERT_EQ(server->Open(0, 4, 2000), kEngineOkay);
	ASSERT_EQ(client->Open(0, 1, 2000), kEngineOkay);
	NetworkAddress serverAddress = Loopback(*server);
	ASSERT_EQ(client->Connect(serverAddress, 1, 2000), kEngineOkay);

	bool serverConnected = false, clientConnected = false;
	auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	while (((!serverConnected) || (!clientConnected)) && (std::chrono::steady_clock::now() < limit))
	{
		TransportEvent event;
		while (server->Poll(&event)) serverConnected |= (event.type == TransportEventType::kConnected);
		while (client->Poll(&event)) clientConnected |= (event.type == TransportEventType::kConnected);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}

	ASSERT_TRUE((serverConnected) && (clientConnected));
	Settle();
	DrainOnce(*server);

	// Between two of the server's frames the flood comes first, then the client's packets, each its own datagram.
	ASSERT_EQ(Flood(serverAddress.port, kFloodCount), kFloodCount);
	uint8 byte = 7;
	for (int32 i = 0; i < kPacketCount; i++)
	{
		ASSERT_TRUE(client->Send(serverAddress, &byte, 1, false));
		client->Flush();
	}

	Settle();
	Drain drain = DrainOnce(*server);
	EXPECT_EQ(drain.packets, kPacketCount) << drain.datagramsRead << " datagrams read";
	EXPECT_GT(drain.connectionless, 1);
	EXPECT_GE(drain.datagramsRead, static_cast<uint64>(kFloodCount + kPacketCount));
}

TEST(ENetFlood, AFrameReadsUpToItsBoundAndLeavesTheRestForTheNext)
{
	constexpr int32 kFloodCount = kMaxDatagramsPerReceive + 1000;
	if (!SystemHolds(kFloodCount)) GTEST_SKIP() << "the system grants no socket buffer that holds the burst (net.core.rmem_max)";

	std::unique_ptr<NetworkTransport> server(NewENetTransport());
	ASSERT_EQ(server->Open(0, 4, 2000), kEngineOkay);
	ASSERT_EQ(Flood(server->GetLocalAddress().port, kFloodCount), kFloodCount);
	Settle();

	// ENet reads up to 256 datagrams at a time, so a frame may pass its bound by less than that.
	Drain first = DrainOnce(*server);
	EXPECT_GE(first.datagramsRead, static_cast<uint64>(kMaxDatagramsPerReceive));
	EXPECT_LT(first.datagramsRead, static_cast<uint64>(kMaxDatagramsPerReceive + 256));
	EXPECT_GT(first.connectionless, 1);

	Drain second = DrainOnce(*server);
	EXPECT_EQ(first.datagramsRead + second.datagramsRead, static_cast<uint64>(kFloodCount));
	EXPECT_GT(second.connectionless, 1);
	EXPECT_EQ(DrainOnce(*server).datagramsRead, 0U);
}
