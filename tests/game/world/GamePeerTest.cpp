// Two processes play one game over the loopback address: varnu_gamepeer hosts the arena or joins it and prints
// what it sees. The host's port is picked by the system, so runs side by side never meet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PeerProcess.h"

using TestSupport::PeerProcess;

TEST(GamePeers, HostAndJoinerPlayOneGame)
{
	PeerProcess host("varnu_gamepeer", {"host"});
	std::string line;
	ASSERT_TRUE(host.WaitFor("port ", &line)) << host.Text();
	std::string port = line.substr(5);

	// The host's soldier is there before the joiner comes, so the joiner gets it as initial state.
	ASSERT_TRUE(host.WaitFor("soldier -1 at ")) << host.Text();

	PeerProcess joiner("varnu_gamepeer", {"join", port});
	ASSERT_TRUE(joiner.WaitFor("report world loaded world/Arena")) << joiner.Text();
	ASSERT_TRUE(joiner.WaitFor("soldier -1 at ")) << joiner.Text();
	ASSERT_TRUE(joiner.WaitFor("playing world/Arena as ", &line)) << joiner.Text();
	std::string key = line.substr(23);
	EXPECT_NE(key, "-1");

	// Both soldiers spawn on both machines, and each machine sees the other's soldier move.
	EXPECT_TRUE(joiner.WaitFor("soldier " + key + " at ")) << joiner.Text();
	EXPECT_TRUE(host.WaitFor("soldier " + key + " at ")) << host.Text();
	EXPECT_TRUE(host.WaitFor("soldier " + key + " moved to ")) << host.Text();
	EXPECT_TRUE(joiner.WaitFor("soldier -1 moved to ")) << joiner.Text();

	// The server kills the host's player through its record with the joiner as the killer: the kill line on both
	// machines, the points for the joiner, on the server and on the joiner's own machine.
	EXPECT_TRUE(host.WaitFor("damage accepted host score 0 joiner score 100")) << host.Text();
	EXPECT_TRUE(host.WaitFor("report joiner fragged hostplayer")) << host.Text();
	EXPECT_TRUE(joiner.WaitFor("report joiner fragged hostplayer")) << joiner.Text();
	EXPECT_TRUE(joiner.WaitFor("own score 100")) << joiner.Text();

	// The joiner leaves; its soldier goes with it on the host.
	EXPECT_TRUE(joiner.WaitFor("leaving")) << joiner.Text();
	EXPECT_TRUE(host.WaitFor("report joiner left the game")) << host.Text();
	EXPECT_TRUE(host.WaitFor("joiner left and its soldier is gone")) << host.Text();
	EXPECT_TRUE(host.WaitFor("done")) << host.Text();
	joiner.ReadToEnd();
	EXPECT_TRUE(joiner.Saw("done")) << joiner.Text();

	// Nothing the machines said to each other was dropped as malformed.
	EXPECT_FALSE(host.SawStart("report Dropped")) << host.Text();
	EXPECT_FALSE(joiner.SawStart("report Dropped")) << joiner.Text();
}

TEST(GamePeers, AJoinersDoorAndRotorsGoInStepWithTheServers)
{
	PeerProcess host("varnu_gamepeer", {"host", "scenery"});
	std::string line;
	ASSERT_TRUE(host.WaitFor("port ", &line)) << host.Text();
	std::string port = line.substr(5);

	PeerProcess joiner("varnu_gamepeer", {"join", port, "scenery"});
	ASSERT_TRUE(joiner.WaitFor("report world loaded world/Scenery")) << joiner.Text();

	// The host decides; both machines see the fan reach its speed, the gate its limit, and the door open and close.
	ASSERT_TRUE(joiner.WaitFor("leaving")) << joiner.Text();
	ASSERT_TRUE(host.WaitFor("joiner left")) << host.Text();
	ASSERT_TRUE(host.WaitFor("done")) << host.Text();
	joiner.ReadToEnd();
	EXPECT_TRUE(joiner.Saw("done")) << joiner.Text();

	auto sceneryLines = [](const PeerProcess& peer)
	{
		std::vector<std::string> lines;
		for (const std::string& text : peer.lines)
		{
			if (text.rfind("scenery ", 0) == 0) lines.push_back(text);
		}

		return (lines);
	};

	// The same states, lasting the same frames, ending in the same places: the door's four changes of state,
	// the gate at its second limit, the fan at one turn a second.
	std::vector<std::string> seen = sceneryLines(joiner);
	std::vector<std::string> decided = sceneryLines(host);
	EXPECT_EQ(seen, decided) << "host:\n" << host.Text() << "joiner:\n" << joiner.Text();
	EXPECT_TRUE(joiner.Saw("scenery gate at 0.2500 flags 15 after 63 frames")) << joiner.Text();
	EXPECT_TRUE(joiner.SawStart("scenery fan at 1.0000 turns a second after ")) << joiner.Text();
	EXPECT_TRUE(joiner.SawStart("scenery door 1 to 4")) << "the server's close reached the joiner";
	EXPECT_TRUE(joiner.SawStart("scenery door 4 to 2 after ")) << joiner.Text();

	EXPECT_FALSE(host.SawStart("report Dropped")) << host.Text();
	EXPECT_FALSE(joiner.SawStart("report Dropped")) << joiner.Text();
}

TEST(GamePeers, AChatLineReachesBothLogsWithoutTheNamesControlCharacters)
{
	PeerProcess host("varnu_gamepeer", {"host", "chat"});
	std::string line;
	ASSERT_TRUE(host.WaitFor("port ", &line)) << host.Text();
	std::string port = line.substr(5);

	// The joiner is called "evil", ESC "[31m", "[INIT]", BEL, "name": what reaches logs and consoles is plain.
	PeerProcess joiner("varnu_gamepeer", {"join", port, "chat"});
	EXPECT_TRUE(host.WaitFor("report evil[31mname: hello there")) << host.Text();
	EXPECT_TRUE(host.WaitFor("log evil[31mname: hello there")) << host.Text();
	EXPECT_TRUE(joiner.WaitFor("log evil[31mname: hello there")) << joiner.Text();
	EXPECT_TRUE(joiner.WaitFor("leaving")) << joiner.Text();
	EXPECT_TRUE(host.WaitFor("joiner left")) << host.Text();
	joiner.ReadToEnd();
	host.ReadToEnd();

	for (const PeerProcess *peer : {&host, &joiner})
	{
		EXPECT_EQ(peer->Text().find('\x1B'), std::string::npos) << peer->Text();
		EXPECT_EQ(peer->Text().find('\x07'), std::string::npos) << peer->Text();
	}
}
