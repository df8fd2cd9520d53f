#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/PeerProcess.h"

// Two engine processes on the loopback address: varnu_netpeer hosts, joins or asks for servers and prints what
// happens. The host binds a port the system picks, so parallel runs never meet.

namespace
{
	constexpr auto kStepLimit = std::chrono::seconds(8);

	class PeerProcess : public TestSupport::PeerProcess
	{
		public:

			explicit PeerProcess(const std::vector<std::string>& arguments) : TestSupport::PeerProcess("varnu_netpeer", arguments, kStepLimit)
			{
			}
	};

	// Starts a host and returns its port, or an empty text when it did not start.
	std::string StartHost(PeerProcess& host)
	{
		std::string line;
		if (!host.WaitFor("port ", &line)) return (std::string());
		return (line.substr(5));
	}

	std::string Lines(const PeerProcess& p)
	{
		return (p.Text());
	}
}

TEST(NetworkPeers, HostAndJoinExchangeEveryKindOfMessage)
{
	PeerProcess host({"host"});
	std::string port = StartHost(host);
	ASSERT_FALSE(port.empty()) << Lines(host);

	PeerProcess client({"join", port, "leave"});
	std::string accepted;
	ASSERT_TRUE(client.WaitFor("accepted ", &accepted)) << Lines(client);
	std::string key = accepted.substr(9);
	EXPECT_NE(key, "-1");

	ASSERT_TRUE(client.WaitFor("leaving")) << Lines(client);
	client.ReadToEnd();
	ASSERT_TRUE(host.WaitFor("player 1 " + key)) << Lines(host);

	// The client: accepted, learns of the host's player, synchronized; everything the host sent arrived.
	EXPECT_TRUE(client.Saw("connection 3"));
	EXPECT_TRUE(client.Saw("player 0 -1"));
	EXPECT_TRUE(client.Saw("game 0"));
	EXPECT_TRUE(client.Saw("burst -1 complete")) << Lines(client);
	EXPECT_TRUE(client.Saw("unreliable -1"));
	EXPECT_TRUE(client.Saw("player 4 -1 hello from host"));
	EXPECT_TRUE(client.Saw("player 4 " + key + " hello from client"));
	EXPECT_TRUE(client.Saw("done"));

	// The host: the connection, the player joined and initialized, the client's messages, then its leaving.
	EXPECT_TRUE(host.Saw("connection 2"));
	EXPECT_TRUE(host.Saw("player 0 " + key));
	EXPECT_TRUE(host.Saw("player 3 " + key));
	EXPECT_TRUE(host.Saw("burst " + key + " complete")) << Lines(host);
	EXPECT_TRUE(host.Saw("unreliable " + key));
	EXPECT_TRUE(host.Saw("player 4 " + key + " hello from client"));
	EXPECT_TRUE(host.Saw("player 4 -1 hello from host"));
	EXPECT_TRUE(host.Saw("connection 5"));
	EXPECT_FALSE(host.Saw("burst out of order"));
	EXPECT_FALSE(client.Saw("burst out of order"));
}

TEST(NetworkPeers, KilledClientTimesOut)
{
	PeerProcess host({"host"});
	std::string port = StartHost(host);
	ASSERT_FALSE(port.empty()) << Lines(host);

	PeerProcess client({"join", port, "stay"});
	std::string accepted;
	ASSERT_TRUE(client.WaitFor("accepted ", &accepted)) << Lines(client);
	std::string key = accepted.substr(9);
	ASSERT_TRUE(client.WaitFor("game 0")) << Lines(client);
	ASSERT_TRUE(host.WaitFor("player 3 " + key)) << Lines(host);

	client.Kill();
	ASSERT_TRUE(host.WaitFor("connection 7")) << Lines(host);
	EXPECT_TRUE(host.WaitFor("player 2 " + key)) << Lines(host);
	EXPECT_FALSE(host.Saw("player 1 " + key));
}

TEST(NetworkPeers, ServerQueryIsAnsweredWithoutAConnection)
{
	PeerProcess host({"host"});
	std::string port = StartHost(host);
	ASSERT_FALSE(port.empty()) << Lines(host);

	PeerProcess query({"query", port});
	std::string answer;
	ASSERT_TRUE(query.WaitFor("answer ", &answer)) << Lines(query);
	EXPECT_EQ(answer, "answer varnu test from 127.0.0.1:" + port);
	EXPECT_TRUE(host.WaitFor("connection 0")) << Lines(host);
	EXPECT_TRUE(host.Saw("query answered"));
	EXPECT_FALSE(host.Saw("connection 2"));
}
