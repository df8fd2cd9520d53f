// The host running the game: the bundled arena, the "bench" command from the input script, and the configuration
// folder read before the module loads.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/TestSupport.h"

using TestSupport::HostRun;
using TestSupport::RunHost;

namespace
{
	// A configuration folder of its own for each test, removed afterwards.
	class UserFolder
	{
		public:

			explicit UserFolder(const char *variables)
			{
				path = std::filesystem::temp_directory_path() / ("varnu-host-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
				std::filesystem::create_directories(path / "Engine");
				if (variables) std::ofstream(path / "Engine" / "variables.cfg") << variables;
			}

			~UserFolder()
			{
				std::error_code error;
				std::filesystem::remove_all(path, error);
			}

			std::string GetPath() const { return (path.string()); }

		private:

			std::filesystem::path path;
			static int counter;
	};

	int UserFolder::counter = 0;
}

TEST(VarnuHostTest, ArenaRunsTheBenchmarkFromTheScriptAndExitsCleanly)
{
	UserFolder user(nullptr);
	HostRun run = RunHost({"--module", "Varnu", "--world", "world/Arena", "--frames", "400", "--script-text", "10 console bench;20 console bench", "--user", user.GetPath(), "--summary"});
	ASSERT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("Generating World")) << run.output;
	EXPECT_TRUE(run.Contains("world loaded world/Arena"));
	EXPECT_TRUE(run.Contains("summary frames 400"));

	// One run at a time: the second command finds the first still going.
	EXPECT_TRUE(run.Contains("Benchmark not started: one is already running"));

	std::vector<std::string> lines = run.LinesStartingWith("Benchmark: ");
	ASSERT_EQ(lines.size(), 1U) << run.output;

	int frames = 0;
	float mean = -1.0F, median = -1.0F, slowest = -1.0F;
	ASSERT_EQ(std::sscanf(lines[0].c_str(), "Benchmark: %d frames, mean %f ms, median %f ms, slowest %f ms", &frames, &mean, &median, &slowest), 4) << lines[0];
	EXPECT_EQ(frames, 300);
	EXPECT_GE(mean, 0.0F);
	EXPECT_LE(median, slowest);
	EXPECT_LE(mean, slowest);
}

TEST(VarnuHostTest, ConfigurationComesBeforeTheModuleAndTheCommandLineWins)
{
	// "applicName" picks the module: the saved configuration is read before the module loads, and --set after it.
	struct Case
	{
		std::vector<std::string> extra;
		bool game;
	};

	const Case cases[] =
	{
		{{}, false},
		{{"--set", "applicName=Varnu"}, true}
	};

	for (const Case& c : cases)
	{
		UserFolder user("applicName \"NullApplication\"\n");
		std::vector<std::string> arguments = {"--world", "world/Arena", "--frames", "3", "--user", user.GetPath()};
		arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());

		HostRun run = RunHost(arguments);
		EXPECT_EQ(run.exitCode, 0) << run.output;
		EXPECT_EQ(run.Contains("Generating World"), c.game) << run.output;
		EXPECT_EQ(run.Contains("constructed no application"), !c.game) << run.output;
	}

	// A configuration line that is not one is reported and the rest still counts.
	UserFolder user("fov 60\napplicName \"NullApplication\"\n");
	HostRun run = RunHost({"--frames", "1", "--user", user.GetPath()});
	EXPECT_TRUE(run.Contains("line 1: malformed")) << run.output;
	EXPECT_TRUE(run.Contains("constructed no application")) << run.output;
}
