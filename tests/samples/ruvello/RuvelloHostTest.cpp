// Ruvello run by the host in its bundled world, end to end.

#include <sstream>

#include "support/TestSupport.h"

using TestSupport::HostRun;
using TestSupport::RunHost;

TEST(RuvelloHostTest, RunIsDeterministicAndTheBallsStayInTheRoom)
{
	// Positions are traced every 10 frames, so 400 frames give 40 samples of each ball. The seed
	// value is element 7, which the end of the test replaces.
	const std::vector<std::string> arguments = {"--module", "Ruvello", "--world", "world/Ruvello", "--frames", "400", "--seed", "1", "--trace", "events,positions:10", "--summary"};
	HostRun first = RunHost(arguments);
	HostRun second = RunHost(arguments);

	ASSERT_EQ(first.exitCode, 0) << first.output;
	EXPECT_TRUE(first.Contains("world loaded world/Ruvello"));
	EXPECT_TRUE(first.Contains("summary nodes ENTY/ball created 8 deleted 0 alive 8"));
	// The whole output is compared, so any trace or summary line that differs between two runs
	// with the same seed fails.
	EXPECT_EQ(first.output, second.output);

	std::vector<std::string> positions = first.LinesStartingWith("position ");
	int ballLines = 0;
	for (const std::string& line : positions)
	{
		std::istringstream words(line);
		std::string word, type;
		int frame, index;
		float x, y, z;
		words >> word >> frame >> type >> index >> x >> y >> z;
		if (type != "ball") continue;

		ballLines++;
		EXPECT_GT(x, -6.0F) << line;
		EXPECT_LT(x, 6.0F) << line;
		EXPECT_GT(y, -6.0F) << line;
		EXPECT_LT(y, 6.0F) << line;
		EXPECT_GT(z, 0.0F) << line;
		EXPECT_LT(z, 6.0F) << line;
	}

	// Also keeps the loop above from passing without having checked a single ball line.
	EXPECT_EQ(ballLines, 8 * 40);

	// Another seed gives another run.
	std::vector<std::string> other = arguments;
	other[7] = "2";
	EXPECT_NE(RunHost(other).output, first.output);
}

TEST(RuvelloHostTest, ScriptedKeysFlyTheSpectatorAndUnknownActionsAreReported)
{
	// The unknown action at frame 12 must only be reported: the run still has to end with exit
	// code 0.
	HostRun run = RunHost({"--module", "Ruvello", "--world", "world/Ruvello", "--frames", "20", "--script-text", "2 begin frwd;10 end frwd;12 begin zzzz;15 end ESCP"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("frame 12: no action 'zzzz' to begin")) << run.output;
}
