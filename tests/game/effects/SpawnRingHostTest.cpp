// The arena played through the host: the soldier's spawn raises the materialize ring at its feet, the ring dies out
// on its own, and a quick save taken while it rises restores cleanly without it.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

using TestSupport::HostRun;
using TestSupport::RunHost;

TEST(SpawnRingHostTest, SpawnRaisesTheRingAtTheFeetAndASaveDuringItRestores)
{
	std::filesystem::path user = std::filesystem::temp_directory_path() / ("varnu-ring-" + std::to_string(::getpid()));
	std::filesystem::remove_all(user);
	HostRun run = RunHost({"--module", "Varnu", "--world", "world/Arena", "--frames", "260", "--seed", "3", "--user", user.string(), "--script-text", "5 console save burst;240 console restore burst", "--trace", "events", "--summary"});
	std::filesystem::remove_all(user);
	ASSERT_EQ(run.exitCode, 0) << run.output;

	auto soldiers = run.LinesStartingWith("node created ENTY/sold");
	auto rings = run.LinesStartingWith("node created EFCT/mtlz");
	ASSERT_FALSE(soldiers.empty()) << run.output;
	ASSERT_EQ(rings.size(), 1U) << run.output;
	EXPECT_EQ(rings[0].substr(std::string("node created EFCT/mtlz").size()), soldiers[0].substr(std::string("node created ENTY/sold").size()));
	EXPECT_EQ(run.LinesStartingWith("node deleted EFCT/mtlz").size(), 1U) << "the ring ends by itself";

	EXPECT_TRUE(run.Contains("world saved world/Arena as \"burst\"")) << run.output;
	EXPECT_TRUE(run.Contains("world restored world/Arena from \"burst\"")) << run.output;
}
