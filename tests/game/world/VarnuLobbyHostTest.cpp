// Two host processes on the loopback address, each driven only by its input script: one hosts the arena through
// the host window, the other finds that game through the join window's server query, joins it, passes through the
// connecting window and plays. The host binds a port the system picks and the joiner's queries go there, so runs
// side by side never meet; every wait is bounded and both processes are killed at the end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/PeerProcess.h"
#include "support/UserFolder.h"

using TestSupport::PeerProcess;
using TestSupport::UserFolder;

namespace
{
	constexpr auto kStepLimit = std::chrono::seconds(30);
	constexpr float kWalkedDistance = 1.0F;      // units the joiner's soldier goes at the least in its second of walking

	std::vector<std::string> HostArguments(const UserFolder& user, const char *playerName, const char *script, const char *frames)
	{
		return {"--module", "VarnuLobby", "--user", user.GetPath(), "--set", std::string("playerName=") + playerName, "--port", "0", "--realtime", "--frames", frames,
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

TEST(VarnuLobbyHostTest, OneHostsThroughTheHostWindowTheOtherJoinsThroughTheJoinWindow)
{
	UserFolder hostUser, joinerUser;
	PeerProcess host("c4host", HostArguments(hostUser, "Host", "HostGame.txt", "4000"), kStepLimit);

	// The host window named the game and hosted the first world of the list on a port of the system's choosing.
	std::string line;
	ASSERT_TRUE(host.WaitFor("network server on port ", &line)) << host.Text();
	std::string port = line.substr(23);
	EXPECT_TRUE(host.Saw("interface closed HostGameWindow")) << host.Text();
	EXPECT_TRUE(host.Saw("world loaded world/Arena")) << host.Text();
	EXPECT_NE(ReadFile(hostUser.GetPath() + "/Engine/variables.cfg").find("gameName \"Night Arena\""), std::string::npos);

	std::vector<std::string> joinerArguments = HostArguments(joinerUser, "Guest", "JoinGame.txt", "3000");
	joinerArguments.insert(joinerArguments.end(), {"--query-port", port});
	PeerProcess joiner("c4host", joinerArguments, kStepLimit);

	// The joiner's query found the game, the click chose it, its details came, and Enter joined it.
	EXPECT_TRUE(joiner.WaitFor("script: frame ")) << joiner.Text();
	EXPECT_TRUE(joiner.WaitFor("ui     edit EditableTextElement at 16,299 size 208x13 \"127.0.0.1:" + port + "\"")) << joiner.Text();
	ASSERT_TRUE(joiner.WaitFor("interface closed JoinGameWindow")) << joiner.Text();
	ASSERT_TRUE(joiner.WaitFor("interface opened ConnectingWindow")) << joiner.Text();

	// Accepted, the world loaded, in step: the connecting window goes, and each machine knows the other's player.
	ASSERT_TRUE(joiner.WaitFor("world loaded world/Arena")) << joiner.Text();
	ASSERT_TRUE(joiner.WaitFor("interface closed ConnectingWindow")) << joiner.Text();
	ASSERT_TRUE(joiner.WaitFor("network synchronized as player ", &line)) << joiner.Text();
	std::string key = line.substr(31);
	EXPECT_NE(key, "-1");
	EXPECT_TRUE(joiner.WaitFor("network player -1 joined \"Host\"")) << joiner.Text();
	EXPECT_TRUE(host.WaitFor("network player " + key + " joined \"Guest\"")) << host.Text();

	// The joiner plays: its soldier comes with the heads-up display and walks, and the host sees it walk.
	ASSERT_TRUE(joiner.WaitFor("ui   interface HeadsUpDisplay")) << joiner.Text();
	for (PeerProcess *peer : {&joiner, &host})
	{
		auto walked = [peer]() { return (Travelled(SoldierPlaces(*peer, 1)) >= kWalkedDistance); };
		while ((!walked()) && (peer->WaitFor("position "))) {}
		EXPECT_TRUE(walked()) << peer->Text();
	}

	// Nothing either machine said to the other was dropped, and neither script was left waiting.
	for (const PeerProcess *peer : {&host, &joiner})
	{
		EXPECT_FALSE(peer->SawStart("Dropped")) << peer->Text();
		EXPECT_FALSE(peer->SawStart("c4host: the script still awaits")) << peer->Text();
	}
}
