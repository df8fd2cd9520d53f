// The host program with inputs it must survive: each a clear message and a deliberate exit code.

#include <string>

#include "support/TestSupport.h"

using TestSupport::HostRun;
using TestSupport::RunHost;

TEST(HostTest, BadInputsGiveClearMessagesAndCleanExits)
{
	const std::string testData = TestSupport::GetTestDataFolder();

	struct Case
	{
		std::vector<std::string> arguments;
		int exitCode;
		const char *message;
	};

	const Case cases[] =
	{
		{{"--module", "NoSuchModule", "--frames", "3"}, 3, "could not be loaded"},
		{{"--module", "NoExport", "--frames", "3"}, 3, "has no ConstructApplication export"},
		{{"--module", "NullApplication", "--frames", "3"}, 0, "constructed no application"},
		{{"--set", "applicName=../NoExport", "--frames", "3"}, 3, "must be a plain file name"},
		{{"--module", "NullApplication", "--world", "world/Missing", "--data", testData}, 2, "not found"},
		{{"--module", "NullApplication", "--world", "world/Malformed", "--data", testData}, 2, "malformed"},
		{{"--module", "NullApplication", "--world", "../world/Rooms", "--data", testData}, 2, "without \"..\""},
		{{"--frames", "many"}, 1, "--frames needs a whole number"},
		{{"--script-text", "5 jump frwd"}, 1, "script text line 1"},
		{{"--script", "/nonexistent/script"}, 1, "cannot be read"},
		{{"--bogus"}, 1, "unknown option"}
	};

	for (const Case& c : cases)
	{
		HostRun run = RunHost(c.arguments);
		EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.back() << "\n" << run.output;
		EXPECT_TRUE(run.Contains(c.message)) << c.arguments.back() << "\n" << run.output;
	}
}

TEST(HostTest, WithoutAGameTheEngineStillRunsFramesAndLoadsWorlds)
{
	HostRun run = RunHost({"--module", "NullApplication", "--world", "world/Rooms", "--data", TestSupport::GetTestDataFolder(), "--frames", "5", "--summary"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("world loaded world/Rooms"));
	EXPECT_TRUE(run.Contains("summary frames 5 time 80"));
	EXPECT_TRUE(run.Contains("summary nodes MARK/spec created 2"));
}

TEST(HostTest, ScriptedConsoleCommandsRunAtTheirFrame)
{
	HostRun run = RunHost({"--module", "NullApplication", "--frames", "100", "--dt", "10", "--script-text", "# quit early;7 console quit", "--summary"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("summary frames 7 time 70")) << run.output;
	EXPECT_TRUE(run.Contains("summary world none"));
}
