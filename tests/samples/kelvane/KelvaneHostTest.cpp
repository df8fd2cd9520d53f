// Kelvane run by the host in its bundled world, end to end.

#include <map>
#include <sstream>

#include "support/TestSupport.h"

using TestSupport::HostRun;
using TestSupport::RunHost;

namespace
{
	struct Position
	{
		float x, y, z;
	};

	// The soldier's traced positions by frame.
	std::map<int, Position> SoldierPath(const HostRun& run)
	{
		std::map<int, Position> path;
		for (const std::string& line : run.LinesStartingWith("position "))
		{
			std::istringstream words(line);
			std::string word, type;
			int frame, index;
			Position p;
			words >> word >> frame >> type >> index >> p.x >> p.y >> p.z;
			if (type == "sold") path[frame] = p;
		}

		return (path);
	}
}

TEST(KelvaneHostTest, ScriptedWalkTurnAndWalkFollowsTheExpectedPath)
{
	// Forward for a second, a quarter turn to the left with the mouse (scale −0.002 rad per unit), forward again.
	const std::vector<std::string> arguments = {"--module", "Kelvane", "--world", "world/Kelvane", "--frames", "200", "--seed", "1",
		"--script-text", "11 begin frwd;72 end frwd;100 mouse -785.398 0;111 begin frwd;172 end frwd", "--trace", "positions:10", "--summary"};
	HostRun first = RunHost(arguments);
	ASSERT_EQ(first.exitCode, 0) << first.output;
	EXPECT_TRUE(first.Contains("world loaded world/Kelvane"));
	EXPECT_TRUE(first.Contains("summary nodes ENTY/sold created 1 deleted 0 alive 1")) << first.output;
	EXPECT_EQ(RunHost(arguments).output, first.output);

	std::map<int, Position> path = SoldierPath(first);
	ASSERT_EQ(path.size(), 20U) << first.output;

	// Standing on the floor at the spawn locator until the key goes down.
	for (int frame : {10, 200})
	{
		EXPECT_NEAR(path[frame].z, 0.0F, 1.0e-3F) << frame;
	}

	EXPECT_NEAR(path[10].x, -10.0F, 1.0e-4F);
	EXPECT_NEAR(path[10].y, 0.0F, 1.0e-4F);

	// The first leg runs along x: 61 frames of push, then damping stops it.
	float firstLeg = path[100].x - path[10].x;
	EXPECT_GT(firstLeg, 8.0F);
	EXPECT_LT(firstLeg, 10.5F);
	EXPECT_NEAR(path[100].y, 0.0F, 1.0e-3F);
	EXPECT_LT(path[70].x, path[80].x);
	EXPECT_NEAR(path[100].x, path[110].x, 1.0e-3F);

	// After the turn the second leg runs along y the same distance, and x stays.
	float secondLeg = path[200].y - path[110].y;
	EXPECT_NEAR(secondLeg, firstLeg, 0.05F);
	EXPECT_NEAR(path[200].x, path[110].x, 1.0e-2F);
}

TEST(KelvaneHostTest, WorldWithoutSpawnRunsWithNoSoldier)
{
	HostRun run = RunHost({"--module", "Kelvane", "--world", "world/KelvaneNoSpawn", "--frames", "30", "--trace", "positions:10", "--script-text", "2 begin frwd;5 end frwd;6 mouse 10 10", "--summary"});
	ASSERT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(SoldierPath(run).empty());
	EXPECT_FALSE(run.Contains("ENTY/sold"));
}
