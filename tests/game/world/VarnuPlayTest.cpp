// Varnu played through the host: the arena's single-player game driven by an input script that walks, jumps,
// saves, walks on, restores and runs the benchmark.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using TestSupport::HostRun;
using TestSupport::RunHost;

namespace
{
	struct Place
	{
		float x = 0.0F;
		float y = 0.0F;
		float z = 0.0F;
	};

	float Distance(const Place& a, const Place& b)
	{
		return (std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)));
	}

	// The soldier's place at each frame of a "positions:1" trace.
	std::map<int, Place> SoldierTrace(const HostRun& run)
	{
		std::map<int, Place> trace;
		for (const std::string& line : run.LinesStartingWith("position "))
		{
			int frame, index;
			char type[5];
			Place p;
			if ((std::sscanf(line.c_str(), "position %d %4s %d %f %f %f", &frame, type, &index, &p.x, &p.y, &p.z) == 6) && (std::string(type) == "sold")) trace[frame] = p;
		}

		return (trace);
	}
}

TEST(VarnuPlayTest, SoldierIsBackAtTheSavedPlaceAfterTheRestore)
{
	std::filesystem::path user = std::filesystem::temp_directory_path() / ("varnu-play-" + std::to_string(::getpid()));
	std::filesystem::remove_all(user);

	const char *script = "30 begin frwd;90 end frwd;95 mouse 300 0;100 begin frwd;102 begin jump;105 end jump;115 end frwd;"
		"200 console save spot;210 begin frwd;270 end frwd;280 console restore spot;300 console bench";
	HostRun run = RunHost({"--module", "Varnu", "--world", "world/Arena", "--frames", "640", "--seed", "3", "--user", user.string(), "--script-text", script, "--trace", "events,positions:1", "--summary"});
	std::filesystem::remove_all(user);
	ASSERT_EQ(run.exitCode, 0) << run.output;

	EXPECT_TRUE(run.Contains("world saved world/Arena as \"spot\"")) << run.output;
	EXPECT_TRUE(run.Contains("world restored world/Arena from \"spot\""));
	EXPECT_EQ(run.LinesStartingWith("Benchmark: 300 frames").size(), 1U);
	EXPECT_EQ(run.LinesStartingWith("node created ENTY/sold").size(), 2U) << "the spawn and the restore";

	// The save is taken at frame 200 before the world moves, the restore at 280 likewise.
	std::map<int, Place> trace = SoldierTrace(run);
	ASSERT_TRUE(trace.count(1) && trace.count(199) && trace.count(279) && trace.count(280) && trace.count(640)) << run.output;
	const Place& spawned = trace[1];
	const Place& saved = trace[199];
	const Place& walkedOn = trace[279];
	EXPECT_GT(Distance(spawned, saved), 3.0F) << "the soldier walked";
	EXPECT_GT(Distance(saved, walkedOn), 3.0F) << "and walked on";
	EXPECT_LT(Distance(trace[280], saved), 0.01F) << "the restore put it back";
	EXPECT_LT(Distance(trace[640], saved), 0.01F) << "where it stays";

	// The jump left the floor.
	float highest = 0.0F;
	for (int frame = 102; frame < 200; frame++) highest = std::fmax(highest, trace[frame].z - trace[101].z);
	EXPECT_GT(highest, 0.3F);
}
