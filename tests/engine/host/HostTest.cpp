// The host program with inputs it must survive: each a clear message and a deliberate exit code.

#include <string>
#include <vector>

#include "support/TestSupport.h"

using TestSupport::HostRun;
using TestSupport::RunHost;

// Runs the host once for each row and checks the exit code and a part of the output. The code
// tells the kind of failure: 1 for an option, script or folder that cannot be used, 2 for a world
// that does not load, 3 for a module that cannot be used, 4 for a script still awaiting its text
// when the frames run out. A row with 0 has a message as well, but the host carries on.
TEST(HostTest, BadInputsGiveClearMessagesAndCleanExits)
{
	const std::string testData = TestSupport::GetTestDataFolder();

	struct Case
	{
		std::vector<std::string> arguments;
		int exitCode;
		// Looked for anywhere in the output, so a row needs only the words that set its message
		// apart.
		std::string message;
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
		{{"--script-text", "1 key;2 key Enter"}, 1, "line 1: expected Enter, Escape"},
		{{"--script-text", "2 key Return"}, 1, "line 1: expected Enter, Escape"},
		{{"--script-text", "2 key Enter now"}, 1, "unexpected text after the key"},
		{{"--script-text", "2 type"}, 1, "expected text after type"},
		{{"--script-text", "2 click 10"}, 1, "expected two numbers after click, the display point"},
		{{"--script-text", "2 dclick 10 nan"}, 1, "expected two numbers after click, the display point"},
		{{"--script-text", "2 mouse 2000000 0"}, 1, "line 1: the numbers after mouse must lie from -1000000 to 1000000"},
		{{"--script-text", "2 mouse 1 x"}, 1, "line 1: expected two numbers after mouse"},
		{{"--script-text", "100000001 console quit"}, 1, "line 1: the frame number must be from 1 to 100000000"},
		{{"--script-text", "99999999999999999999 console quit"}, 1, "line 1: the frame number must be from 1 to 100000000"},
		{{"--script-text", "0 console quit"}, 1, "line 1: the frame number must be from 1 to 100000000"},
		{{"--script-text", "x1 console quit"}, 1, "line 1: expected a frame number from 1 first"},
		{{"--frames", "3000000000"}, 1, "--frames needs a whole number from 0 to 2147483647"},
		{{"--world", "--frames", "2"}, 1, "option --world needs a value, not the option --frames"},
		{{"--module", "NullApplication", "--data", "/nonexistent/data"}, 1, "the data folder \"/nonexistent/data\" is not there"},
		{{"--module", "NullApplication", "--user", testData + "/world/Rooms.json"}, 1, "cannot hold saved games and settings: it is a file, not a folder"},
		{{"--module", "NullApplication", "--user", testData + "/world/Rooms.json/user"}, 1, "cannot hold saved games and settings: it cannot be made: Not a directory"},
		{{"--module", "NullApplication", "--world", "world/Nowhere", "--data", testData}, 2, "world \"world/Nowhere\" failed to load: there is no such world in " + testData + " (worlds there: world/ArenaLocators, world/ArenaWall,"},
		{{"--bogus"}, 1, "unknown option"},
		{{"--trace", "listener:"}, 1, "--trace takes"},
		{{"--trace", "events,listeners"}, 1, "--trace takes"},
		{{"--trace", "positions:0"}, 1, "--trace takes"},
		{{"--port", "65536"}, 1, "--port needs a port number"},
		{{"--query-port", "0"}, 1, "--query-port needs a port number"},
		{{"--script-text", "2 await"}, 1, "expected the text of the interface tree"},
		{{"--module", "NullApplication", "--frames", "3", "--script-text", "1 await nothing like it;2 console quit"}, 4, "still awaits \"nothing like it\" after 3 frames"},
		{{"--largest-mode", "800"}, 1, "--largest-mode needs WIDTHxHEIGHT"},
		{{"--largest-mode", "0x600"}, 1, "--largest-mode needs WIDTHxHEIGHT"},
		{{"--largest-mode", "800x600x2"}, 1, "--largest-mode needs WIDTHxHEIGHT"},
		{{"--module", "NullApplication", "--frames", "1", "--set", "displayWidth=1920", "--largest-mode", "1600x900"}, 0, "configured display mode is refused"}
	};

	for (const Case& c : cases)
	{
		HostRun run = RunHost(c.arguments);
		// The last argument names the failing row, so each row needs at least one argument.
		EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.back() << "\n" << run.output;
		EXPECT_TRUE(run.Contains(c.message.c_str())) << c.arguments.back() << "\n" << run.output;
	}
}

TEST(HostTest, WithoutAGameTheEngineStillRunsFramesAndLoadsWorlds)
{
	HostRun run = RunHost({"--module", "NullApplication", "--world", "world/Rooms", "--data", TestSupport::GetTestDataFolder(), "--frames", "5", "--summary"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("world loaded world/Rooms"));
	// No --dt is given, so each frame takes the default 16 ms: 5 * 16 = 80.
	EXPECT_TRUE(run.Contains("summary frames 5 time 80"));
	// Depends on the contents of world/Rooms in the test data; a change to that world may need a
	// new count here.
	EXPECT_TRUE(run.Contains("summary nodes MARK/spec created 2"));
}

TEST(HostTest, ScriptedConsoleCommandsRunAtTheirFrame)
{
	HostRun run = RunHost({"--module", "NullApplication", "--frames", "100", "--dt", "10", "--script-text", "# quit early;7 console quit", "--summary"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	// The frame with the quit still counts: 7 frames of 10 ms make 70, far short of the 100
	// allowed. The line starting with # is a comment and runs nothing.
	EXPECT_TRUE(run.Contains("summary frames 7 time 70")) << run.output;
	EXPECT_TRUE(run.Contains("summary world none"));
}

TEST(HostTest, AMissingModuleIsToldWithTheModulesBesideTheHost)
{
	// A wrong case is the usual slip: the message shows the names that are there, the game's and the samples',
	// and not the test modules kept apart.
	HostRun run = RunHost({"--module", "varnu", "--frames", "2"});
	// The exit code stays 3 although the host goes on to run its 2 frames, as the last check
	// shows.
	EXPECT_EQ(run.exitCode, 3) << run.output;

	std::vector<std::string> lines = run.LinesStartingWith("Module \"varnu\" could not be loaded");
	// Asserted, not expected, because lines[0] is read next.
	ASSERT_EQ(lines.size(), 1U) << run.output;
	EXPECT_NE(lines[0].find("modules there: Kelvane, Ruvello, Varnu)"), std::string::npos) << lines[0];
	EXPECT_TRUE(run.Contains("c4host: ran 2 frames (32 ms) without a game, no world loaded")) << run.output;
}

TEST(HostTest, AnErrorIsToldAloneOnTheErrorStream)
{
	// A bad option or script gives its reason and a pointer to --help, not the whole usage.
	HostRun bad = RunHost({"--script-text", "1 jump"}, "2>&1 >/dev/null");
	EXPECT_EQ(bad.exitCode, 1);
	// Compared whole, so that any further line on the error stream, such as the usage, fails the
	// test.
	EXPECT_EQ(bad.output, "c4host: script text line 1: expected begin, end, mouse, console, key, type, click, dclick or await\nc4host: c4host --help lists the options and the script syntax\n");

	// A run's errors and warnings go to stderr, its account to stdout.
	const std::vector<std::string> arguments = {"--module", "NullApplication", "--frames", "3", "--world", "world/Nowhere", "--data", TestSupport::GetTestDataFolder()};
	// Each run keeps one stream, so the same arguments are run twice. For the error stream the
	// order of the redirections matters: 2>&1 first points errors at the captured output, and only
	// then is the normal output thrown away. The other way round, both would be lost.
	HostRun account = RunHost(arguments, "2>/dev/null");
	HostRun errors = RunHost(arguments, "2>&1 >/dev/null");
	EXPECT_EQ(account.exitCode, 2);
	EXPECT_FALSE(account.Contains("failed to load")) << account.output;
	// The world failed to load, so none of the 3 frames asked for were run, and the account still
	// says so.
	EXPECT_TRUE(account.Contains("c4host: ran 0 frames")) << account.output;
	EXPECT_TRUE(errors.Contains("world \"world/Nowhere\" failed to load")) << errors.output;
	EXPECT_FALSE(errors.Contains("c4host: ran")) << errors.output;

	// An event after the last frame is told once, by its line, and the run goes on.
	HostRun late = RunHost({"--module", "NullApplication", "--frames", "100", "--script-text", "5 console ui;500 console quit;600 console quit"}, "2>&1 >/dev/null");
	EXPECT_EQ(late.exitCode, 0);
	std::vector<std::string> warnings = late.LinesStartingWith("c4host: warning");
	ASSERT_EQ(warnings.size(), 1U) << late.output;
	EXPECT_EQ(warnings[0], "c4host: warning: script text line 2 is for frame 500, after the last frame (100); it will not run");
}

TEST(HostTest, EveryRunSaysWhatItDid)
{
	const std::string testData = TestSupport::GetTestDataFolder();

	struct Case
	{
		std::vector<std::string> arguments;
		const char *line;
	};

	// At 16 ms a frame, 4 frames make 64 ms, 5 make 80 and 3 make 48. The last row ends at its
	// quit, not at the 50 frames allowed.
	const Case cases[] =
	{
		{{"--module", "NullApplication", "--frames", "4"}, "c4host: ran 4 frames (64 ms) without a game, no world loaded"},
		{{"--module", "NullApplication", "--world", "world/Rooms", "--data", testData, "--frames", "5"}, "c4host: ran 5 frames (80 ms) without a game, world world/Rooms"},
		{{"--module", "NullApplication", "--frames", "50", "--script-text", "3 console quit"}, "c4host: ran 3 frames (48 ms)"}
	};

	for (const Case& c : cases)
	{
		HostRun run = RunHost(c.arguments);
		EXPECT_EQ(run.exitCode, 0) << run.output;
		// Contains would also pass if the account were printed twice; this count does not.
		EXPECT_EQ(run.LinesStartingWith("c4host: ran ").size(), 1U) << run.output;
		EXPECT_TRUE(run.Contains(c.line)) << run.output;
	}
}

TEST(HostTest, SummaryCountsEveryWorldOfTheRun)
{
	HostRun run = RunHost({"--module", "NullApplication", "--world", "world/Rooms", "--data", TestSupport::GetTestDataFolder(), "--frames", "6",
			"--script-text", "3 console load world/Spectators;5 console unload", "--summary"});
	ASSERT_EQ(run.exitCode, 0) << run.output;

	// Rooms has frames 1 and 2, as the load at frame 3 replaces it before that frame counts.
	// Spectators has 3 and 4 and is gone from frame 5, so the run ends with no world.
	const std::vector<std::string> expected =
	{
		"summary world world/Rooms (2 frames, unloaded)",
		"summary world world/Spectators (2 frames, unloaded)",
		"summary world none"
	};

	EXPECT_EQ(run.LinesStartingWith("summary world "), expected) << run.output;

	// Each world's counts follow its own line: the plane is only in the first.
	std::size_t rooms = run.output.find(expected[0]), spectators = run.output.find(expected[1]), plane = run.output.find("summary nodes GEOM/PLAN created 1");
	// A text that is not found gives npos, the largest value, which would pass as lying after
	// anything. The two world lines are covered by the comparison above, the plane by this check.
	ASSERT_NE(plane, std::string::npos) << run.output;
	EXPECT_LT(rooms, plane);
	EXPECT_LT(plane, spectators);
	// One line for each of the two worlds, and none for the time without a world.
	EXPECT_EQ(run.LinesStartingWith("summary collisions ").size(), 2U) << run.output;
}

TEST(HostTest, ListenerTraceEveryNthFrame)
{
	HostRun run = RunHost({"--module", "NullApplication", "--frames", "5", "--trace", "listener:2"});
	ASSERT_EQ(run.exitCode, 0) << run.output;

	// With a step of 2, the frames traced out of 5 are 2 and 4; frame 1 gives no line.
	const std::vector<std::string> expected = {"listener 2 velocity 0.000000 0.000000 0.000000", "listener 4 velocity 0.000000 0.000000 0.000000"};
	EXPECT_EQ(run.LinesStartingWith("listener "), expected) << run.output;
}
