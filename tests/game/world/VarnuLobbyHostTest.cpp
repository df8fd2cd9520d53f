// Host processes on the loopback address, each driven only by its input script: one hosts the arena through the
// host window, the others find that game through the join window, by its server query or a typed address, join
// it, pass through the connecting window and play. The host binds a port the system picks and the joiners' queries
// go there, so runs side by side never meet; every wait is bounded and every process is killed at the end.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/PeerProcess.h"
#include "support/TestSupport.h"
#include "support/UserFolder.h"

using TestSupport::PeerProcess;
using TestSupport::UserFolder;

namespace
{
	constexpr auto kStepLimit = std::chrono::seconds(30);
	constexpr float kWalkedDistance = 1.0F;      // units the joiner's soldier goes at the least in its second of walking

	std::vector<std::string> HostArguments(const UserFolder& user, const char *playerName, const char *script, const char *frames)
	{
		return {"--modules", VARNU_TEST_MODULE_DIR, "--module", "VarnuLobby", "--user", user.GetPath(), "--set", std::string("playerName=") + playerName, "--port", "0", "--realtime", "--frames", frames,
				"--trace", "network,interface,positions:30", "--script", std::string(VARNU_TEST_DATA_DIR) + "/script/" + script};
	}

	// The places of one soldier (by its index in the controller list) in the position trace, in frame order.
	std::vector<std::vector<float>> SoldierPlaces(const PeerProcess& peer, int index)
	{
		std::vector<std::vector<float>> places;
		for (const std::string& line : peer.lines)
		{
			int frame = 0, number = -1;
			float x = 0.0F, y = 0.0F, z = 0.0F;
			if ((std::sscanf(line.c_str(), "position %d sold %d %f %f %f", &frame, &number, &x, &y, &z) == 5) && (number == index)) places.push_back({x, y, z});
		}

		return (places);
	}

	float Travelled(const std::vector<std::vector<float>>& places)
	{
		if (places.size() < 2) return (0.0F);
		const std::vector<float>& a = places.front();
		const std::vector<float>& b = places.back();
		return (std::hypot(b[0] - a[0], b[1] - a[1]));
	}

	std::string ReadFile(const std::string& path)
	{
		std::ifstream file(path);
		std::ostringstream text;
		text << file.rdbuf();
		return (text.str());
	}
}

TEST(VarnuLobbyHostTest, OneHostsThroughTheHostWindowOthersJoinThroughTheJoinWindow)
{
	UserFolder hostUser;
	PeerProcess host("c4host", HostArguments(hostUser, "Host", "HostGame.txt", "4000"), kStepLimit);

	// The host window named the game and hosted the first world of the list on a port of the system's choosing.
	std::string line;
	ASSERT_TRUE(host.WaitFor("network server on port ", &line)) << host.Text();
	std::string port = line.substr(23);
	EXPECT_TRUE(host.Saw("interface closed HostGameWindow")) << host.Text();
	EXPECT_TRUE(host.Saw("world loaded world/Arena")) << host.Text();
	EXPECT_NE(ReadFile(hostUser.GetPath() + "/Engine/variables.cfg").find("gameName \"Night Arena\""), std::string::npos);

	// One joiner picks the game from the list its queries filled; the next one types the host's address. Both
	// then go on alike: connecting, in step, spawned, walking.
	struct Joiner
	{
		const char *name;
		std::vector<std::string> script;
		std::string chosen;          // what the joiner's join window shows when Join is pressed
	};

	const Joiner joiners[] =
	{
		{"Guest", {"--script", std::string(VARNU_TEST_DATA_DIR) + "/script/JoinGame.txt"}, "ui     listbox ListBoxElement at 16,29 size 208x234 focus value 0"},
		{"Typist", {"--script-text", "1 console joinwindow;2 click 380 491;3 type 127.0.0.1:" + port + ";5 console ui;6 key Enter"}, "ui     listbox ListBoxElement at 16,29 size 208x234 value -1"}
	};

	int soldierIndex = 0;
	for (const Joiner& j : joiners)
	{
		SCOPED_TRACE(j.name);
		soldierIndex++;

		UserFolder joinerUser;
		std::vector<std::string> arguments = HostArguments(joinerUser, j.name, "PlayJoined.txt", "3000");
		arguments.insert(arguments.end(), {"--query-port", port});
		arguments.insert(arguments.end(), j.script.begin(), j.script.end());
		PeerProcess joiner("c4host", arguments, kStepLimit);

		// The address box holds the host's address, from the chosen item or typed, and Join leaves the window.
		EXPECT_TRUE(joiner.WaitFor(j.chosen)) << joiner.Text();
		EXPECT_TRUE(joiner.WaitFor("ui     edit EditableTextElement at 16,299 size 208x13 ")) << joiner.Text();
		ASSERT_TRUE(joiner.WaitFor("interface closed JoinGameWindow")) << joiner.Text();
		ASSERT_TRUE(joiner.WaitFor("interface opened ConnectingWindow")) << joiner.Text();

		// Accepted, the world loaded, in step: the connecting window goes, and each machine knows the other's player.
		ASSERT_TRUE(joiner.WaitFor("world loaded world/Arena")) << joiner.Text();
		ASSERT_TRUE(joiner.WaitFor("interface closed ConnectingWindow")) << joiner.Text();
		ASSERT_TRUE(joiner.WaitFor("network synchronized as player ", &line)) << joiner.Text();
		std::string key = line.substr(31);
		EXPECT_NE(key, "-1");
		EXPECT_TRUE(joiner.WaitFor("network player -1 joined \"Host\"")) << joiner.Text();
		EXPECT_TRUE(host.WaitFor("network player " + key + " joined \"" + j.name + "\"")) << host.Text();

		// The joiner plays: its soldier comes with the heads-up display and walks, and the host sees it walk.
		ASSERT_TRUE(joiner.WaitFor("ui   interface HeadsUpDisplay")) << joiner.Text();
		for (PeerProcess *peer : {&joiner, &host})
		{
			auto walked = [peer, soldierIndex]() { return (Travelled(SoldierPlaces(*peer, soldierIndex)) >= kWalkedDistance); };
			while ((!walked()) && (peer->WaitFor("position "))) {}
			EXPECT_TRUE(walked()) << peer->Text();
		}

		// Nothing the joiner and the host said to each other was dropped, and the joiner's script never stuck.
		EXPECT_FALSE(joiner.SawStart("Dropped")) << joiner.Text();
		EXPECT_FALSE(joiner.SawStart("c4host: the script still awaits")) << joiner.Text();
	}

	EXPECT_FALSE(host.SawStart("Dropped")) << host.Text();
}

TEST(VarnuLobbyHostTest, AGameThatCannotBeHostedSaysWhichPortAndBringsTheMenuBack)
{
	// A socket of this test holds a port, and the host run is made to bind that one.
	int holder = socket(AF_INET, SOCK_DGRAM, 0);
	ASSERT_GE(holder, 0);
	sockaddr_in address {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_ANY);
	ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
	socklen_t length = sizeof(address);
	ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr *>(&address), &length), 0);
	std::string port = std::to_string(ntohs(address.sin_port));

	UserFolder user;
	TestSupport::HostRun run = TestSupport::RunHost({"--module", "VarnuLobby", "--user", user.GetPath(), "--port", port, "--frames", "30", "--trace", "network,interface",
			"--summary", "--script", std::string(VARNU_TEST_DATA_DIR) + "/script/HostGame.txt"});
	close(holder);

	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains(("The network could not open port " + port + "\n").c_str())) << run.output;
	EXPECT_TRUE(run.Contains("The game could not be hosted in world/Arena")) << run.output;
	EXPECT_FALSE(run.Contains("network server on port")) << run.output;

	// The host window is gone and the menu is back in its place.
	std::size_t closed = run.output.find("interface closed HostGameWindow");
	ASSERT_NE(closed, std::string::npos) << run.output;
	EXPECT_NE(run.output.find("interface opened MainMenuWindow", closed), std::string::npos) << run.output;

	// No world stays loaded behind the menu without a game.
	EXPECT_TRUE(run.Contains("summary world world/Arena (")) << run.output;
	EXPECT_TRUE(run.Contains(", unloaded)")) << run.output;
}
