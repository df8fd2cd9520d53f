// The host running the game: the bundled arena, the "bench" command from the input script, the configuration
// folder read before the module loads, the display mode chosen in the graphics settings, the demo run and its
// account, and the help a new user reads.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

#include "support/TestSupport.h"
#include "support/UserFolder.h"

using TestSupport::HostRun;
using TestSupport::RunHost;
using TestSupport::UserFolder;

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

TEST(VarnuHostTest, TheBenchmarkWithoutAWorldSaysWhyNothingHappened)
{
	HostRun run = RunHost({"--module", "Varnu", "--frames", "3", "--script-text", "1 console bench"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("bench: no world is loaded, so there is none to fly through")) << run.output;
}

TEST(VarnuHostTest, AScriptHoldsItsLaterFramesUntilTheInterfaceShowsTheAwaitedText)
{
	// New Game starts the arena, and the soldier's spawn protection ends four seconds later: the quit waits for it.
	UserFolder user;
	HostRun run = RunHost({"--module", "Varnu", "--frames", "400", "--user", user.GetPath(), "--script-text", "1 click 565 190;1 await shield off;2 console quit", "--summary"});
	ASSERT_EQ(run.exitCode, 0) << run.output;

	std::vector<std::string> lines = run.LinesStartingWith("script: frame ");
	ASSERT_EQ(lines.size(), 1U) << run.output;
	int frame = 0;
	ASSERT_EQ(std::sscanf(lines[0].c_str(), "script: frame %d shows \"shield off\"", &frame), 1) << lines[0];
	EXPECT_GT(frame, 4000 / 16);
	EXPECT_TRUE(run.Contains(("summary frames " + std::to_string(frame) + " ").c_str())) << run.output;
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

TEST(VarnuHostTest, AConfigurationNotReadWholeIsKeptByteForByteWhenThePlayerSettingsAreConfirmed)
{
	// The menu's Player item (the display is 1024 x 768 as configured, or the default 1280 x 720), then OK.
	struct Case { const char *text; const char *said; const char *click; };
	const Case cases[] = {
		{"playerName \"Ana\"\ndisplayWidth \"1024\"\ndisplayHeight \"768\"\nthis is not a line\n", "was read only in part", "2 click 437 398;3 key Enter"},
		{nullptr, "cannot be read", "2 click 565 374;3 key Enter"}};

	for (const Case& c : cases)
	{
		UserFolder user(c.text);
		std::filesystem::path file = std::filesystem::path(user.GetPath()) / "Engine" / "variables.cfg";
		if (!c.text) std::filesystem::create_directories(file / "inside");

		HostRun run = RunHost({"--module", "Varnu", "--frames", "5", "--user", user.GetPath(), "--script-text", c.click});
		EXPECT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(run.Contains(("c4host: the configuration \"" + file.string() + "\" " + c.said + "; it is kept as it is").c_str())) << run.output;
		EXPECT_TRUE(run.Contains(("Settings not saved in \"" + file.string() + "\": the file was there but could not be read whole").c_str())) << run.output;

		if (c.text)
		{
			std::ifstream saved(file, std::ios::binary);
			EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()), c.text);
		}
		else
		{
			EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
		}
	}
}

TEST(VarnuHostTest, SettingsThatCannotBeWrittenAreToldWithTheFileAndTheReason)
{
	// A file where the settings' folder would be: the player settings confirmed are not saved, and the line says why.
	UserFolder user(nullptr);
	std::filesystem::path engine = std::filesystem::path(user.GetPath()) / "Engine";
	std::filesystem::remove_all(engine);
	std::ofstream(engine) << "not a folder";

	HostRun run = RunHost({"--module", "Varnu", "--frames", "5", "--user", user.GetPath(), "--script-text", "2 click 565 374;3 key Enter"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains(("Settings not saved in \"" + (engine / "variables.cfg").string() + "\": the file or its folder cannot be written (Not a directory)").c_str())) << run.output;
}

TEST(VarnuHostTest, TheDisplayModeChosenInTheGraphicsSettingsHoldsForTheNextRun)
{
	// The menu's Graphics item, the mode 1024 x 768 in the list, OK; the reopened menu is centred on the new size.
	UserFolder user(nullptr);
	HostRun run = RunHost({"--module", "Varnu", "--frames", "6", "--user", user.GetPath(), "--script-text", "2 click 565 430;3 click 386 240;4 click 882 551;5 console ui"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("window MainMenuWindow at 280,165 size 464x438")) << run.output;

	// The next run starts in that mode, unless the display cannot take it.
	struct Case { const char *largest; const char *menu; bool refused; };
	const Case cases[] = {{"2560x1440", "window MainMenuWindow at 280,165 size 464x438", false}, {"800x600", "window MainMenuWindow at 408,141 size 464x438", true}};
	for (const Case& c : cases)
	{
		run = RunHost({"--module", "Varnu", "--frames", "3", "--user", user.GetPath(), "--largest-mode", c.largest, "--script-text", "2 console ui"});
		EXPECT_EQ(run.exitCode, 0) << run.output;
		EXPECT_TRUE(run.Contains(c.menu)) << c.largest << "\n" << run.output;
		EXPECT_EQ(run.Contains("the configured display mode is refused"), c.refused) << run.output;
	}
}

namespace
{
	// The demo run of scripts/run.sh, with the listener traced too.
	HostRun RunDemo(const UserFolder& user)
	{
		const std::string data = VARNU_DATA_DIR;
		return (RunHost({"--module", "Varnu", "--frames", "700", "--seed", "1", "--user", user.GetPath(), "--data", data,
				"--script", data + "/script/Demo.txt", "--trace", "events,interface,positions:30,listener:30", "--summary"}));
	}

	// The demo account that scripts/demo-account.awk makes of a run's output.
	std::string DemoAccount(const std::string& output, const UserFolder& user)
	{
		std::string file = user.GetPath() + "/run.txt";
		std::ofstream(file) << output;

		std::string command = "awk -f '" + std::string(VARNU_DATA_DIR) + "/../scripts/demo-account.awk' '" + file + "'";
		std::string account;
		std::FILE *pipe = popen(command.c_str(), "r");
		if (!pipe) return (account);

		char buffer[4096];
		std::size_t count;
		while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) account.append(buffer, count);
		pclose(pipe);
		return (account);
	}

	int CountOf(const std::string& text, const std::string& fragment)
	{
		int count = 0;
		for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) count++;
		return (count);
	}
}

TEST(VarnuHostTest, DemoRunCountsBothWorldsAndTellsTheSaveOnce)
{
	UserFolder user(nullptr);
	HostRun run = RunDemo(user);
	ASSERT_EQ(run.exitCode, 0) << run.output;

	// The soldier walks into the west wall before the quick load: the first world's count keeps that.
	const std::vector<std::string> worlds = run.LinesStartingWith("summary world ");
	const std::vector<std::string> expected = {"summary world world/Arena (359 frames, unloaded)", "summary world world/Arena (restored from \"QuickSave\", 341 frames)"};
	EXPECT_EQ(worlds, expected) << run.output;

	const std::vector<std::string> collisions = run.LinesStartingWith("summary collisions geometry ");
	ASSERT_EQ(collisions.size(), 2U) << run.output;
	int geometry = 0;
	ASSERT_EQ(std::sscanf(collisions[0].c_str(), "summary collisions geometry %d", &geometry), 1) << collisions[0];
	EXPECT_GT(geometry, 0) << run.output;

	std::string account = DemoAccount(run.output, user);
	EXPECT_EQ(CountOf(account, "The game is saved as \"QuickSave\"."), 1) << account;
	EXPECT_EQ(CountOf(account, "\nGame saved\n"), 0) << account;
	EXPECT_EQ(CountOf(account, "The saved game \"QuickSave\" is restored."), 1) << account;
}

TEST(VarnuHostTest, TheListenerMovesWithTheLocalSoldier)
{
	UserFolder user(nullptr);
	HostRun run = RunDemo(user);
	ASSERT_EQ(run.exitCode, 0) << run.output;

	struct Sample
	{
		int frame;
		bool moving;
	};

	// Frames 30 to 120 walk forward; by 330 the soldier stands against the wall, and after the load it stands.
	const Sample samples[] = {{60, true}, {90, true}, {330, false}, {600, false}};

	const std::vector<std::string> lines = run.LinesStartingWith("listener ");
	ASSERT_EQ(lines.size(), 23U) << run.output;
	for (const Sample& sample : samples)
	{
		int frame = 0;
		float x = 0.0F, y = 0.0F, z = 0.0F;
		const std::string& line = lines[sample.frame / 30 - 1];
		ASSERT_EQ(std::sscanf(line.c_str(), "listener %d velocity %f %f %f", &frame, &x, &y, &z), 4) << line;
		EXPECT_EQ(frame, sample.frame);
		EXPECT_EQ((x * x + y * y > 1.0e-8F), sample.moving) << line;
	}
}

TEST(VarnuHostTest, HelpListsTheScriptSyntaxAndTheModulesActions)
{
	HostRun run = RunHost({"--help"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("FRAME begin CODE")) << run.output;
	EXPECT_TRUE(run.Contains("data/README.md")) << run.output;
	EXPECT_TRUE(run.Contains("Action codes of the module Varnu: frwd bkwd left rght jump down fire trig blst gren rock plas cann next prev lite camr scor load save mess")) << run.output;
	EXPECT_TRUE(run.Contains("Console commands: call quit load unload ui save restore bench")) << run.output;
	EXPECT_TRUE(run.LinesStartingWith("c4host: ran ").empty()) << "help runs no frames";

	run = RunHost({"--help", "--module", "NullApplication"});
	EXPECT_EQ(run.exitCode, 0) << run.output;
	EXPECT_TRUE(run.Contains("gave no game, so there are no action codes to list")) << run.output;
}

TEST(VarnuHostTest, SceneryRunWalksThroughDoorAndTeleporterAndRestoresEveryController)
{
	// The scenery run: saved at frame 210, restored at 340, so frame 340 + k replays frame 210 + k.
	UserFolder user(nullptr);
	const std::string data = VARNU_DATA_DIR;
	HostRun run = RunHost({"--module", "Varnu", "--world", "world/Scenery", "--frames", "480", "--seed", "1", "--user", user.GetPath(),
			"--script", data + "/script/Scenery.txt", "--trace", "events,positions:1", "--summary"});
	ASSERT_EQ(run.exitCode, 0) << run.output;

	// The soldier opened the door through its trigger and the teleporter carried it to the far room.
	EXPECT_TRUE(run.Contains("sound played sound/DoorMove")) << run.output;
	EXPECT_TRUE(run.Contains("sound played sound/DoorOpen")) << run.output;
	EXPECT_EQ(run.LinesStartingWith("sound played sound/Teleport ").size(), 2U) << run.output;

	// On its way it picked up the rocket launcher (blaster and launcher owned, 15 rockets) and then the speed boost, and
	// left the health pack it did not need; the boost ended 5 s later.
	const std::vector<std::string> taken = run.LinesStartingWith("pickup ");
	const std::vector<std::string> expectedTaken = {"pickup rlch taken by player -1: health 100 weapons 0x22 ammo 0 15 0 0 speed 1", "pickup spdb taken by player -1: health 100 weapons 0x22 ammo 0 15 0 0 speed 2"};
	EXPECT_EQ(taken, expectedTaken) << run.output;
	EXPECT_EQ(run.LinesStartingWith("sound played sound/Collect ").size(), 2U) << run.output;
	EXPECT_TRUE(run.Contains("world saved world/Scenery as \"scenery\"")) << run.output;
	EXPECT_TRUE(run.Contains("world restored world/Scenery from \"scenery\"")) << run.output;

	// Where each controller's node is, by frame: "TYPE N" to position text.
	std::map<int, std::map<std::string, std::string>> positions;
	for (const std::string& line : run.LinesStartingWith("position "))
	{
		int frame = 0, number = 0;
		char type[8] = {};
		int consumed = 0;
		ASSERT_EQ(std::sscanf(line.c_str(), "position %d %4s %d %n", &frame, type, &number, &consumed), 3) << line;
		positions[frame][std::string(type) + " " + std::to_string(number)] = line.substr(static_cast<size_t>(consumed));
	}

	float soldierX = 0.0F;
	for (const auto& entry : positions[200]) if (entry.first.rfind("sold", 0) == 0) std::sscanf(entry.second.c_str(), "%f", &soldierX);
	EXPECT_GT(soldierX, 24.0F) << "in the far room before the save";

	// Boosted, it covers more than twice the ground in ten frames that it did before.
	auto soldierXAt = [&positions](int frame)
	{
		float x = 0.0F;
		for (const auto& entry : positions[frame]) if (entry.first.rfind("sold", 0) == 0) std::sscanf(entry.second.c_str(), "%f", &x);
		return (x);
	};

	EXPECT_GT(soldierXAt(110) - soldierXAt(100), 2.0F * (soldierXAt(50) - soldierXAt(40)));

	// From the restore on, every scenery controller goes as it went from the save: the fan in its speed ramp, the gate
	// at its limit (until frame 260 swung it back the first time), the door open until its countdown runs out and
	// then closing.
	int compared = 0;
	for (int k = 0; k < 130; k++)
	{
		for (const auto& entry : positions[210 + k])
		{
			// The flames' tremble is drawn afresh on every machine and after every restore, so it is not replayed; nor
			// are the pumpkin head's throws, whose timing and spread come from the generator too.
			if ((entry.first.rfind("sold", 0) == 0) || (entry.first.rfind("flck", 0) == 0) || (entry.first.rfind("trch", 0) == 0) || ((entry.first == "rotr 2") && (210 + k >= 260))) continue;
			if ((entry.first.rfind("pmkn", 0) == 0) || (entry.first.rfind("frbl", 0) == 0)) continue;
			EXPECT_EQ(positions[340 + k][entry.first], entry.second) << entry.first << " at frame " << 340 + k;
			compared++;
		}
	}

	// Door, fan, pendulum, teleporter, 13 pickups, wind, its cloth, the lightning and the pool every frame; the gate
	// for 50.
	EXPECT_EQ(compared, 130 * 21 + 50);
	EXPECT_NE(positions[339]["rotr 2"], positions[340]["rotr 2"]) << "the gate had swung back before the restore";
	EXPECT_NE(positions[210]["door 0"], positions[339]["door 0"]) << "the door closes within the compared frames";

	const std::vector<std::string> counts = run.LinesStartingWith("summary controllers ");
	const std::vector<std::string> expected = {"summary controllers door 1", "summary controllers rotr 2", "summary controllers pend 1", "summary controllers clct 13", "summary controllers flck 1", "summary controllers trch 2", "summary controllers wind 1", "summary controllers CLTH 1", "summary controllers ltng 1", "summary controllers port 1", "summary controllers pmkn 1", "summary controllers FLUD 1", "summary controllers sold 1", "summary controllers frbl 1"};
	EXPECT_EQ(counts, expected) << run.output;

	// The soldier's walk wakes the pumpkin head in the far room, which runs at it and throws.
	EXPECT_FALSE(run.LinesStartingWith("node created ENTY/frbl").empty()) << run.output;
}

TEST(VarnuHostTest, ControlBindingsAndMouseSettingsLastFromOneRunToTheNext)
{
	// Display points of the menu's Controls item, the first row's first box, the invert box and OK.
	UserFolder user(nullptr);
	HostRun first = RunHost({"--module", "Varnu", "--frames", "6", "--user", user.GetPath(), "--script-text", "1 click 565 402;2 click 550 197;3 key w;4 click 784 247;5 click 892 527"});
	ASSERT_EQ(first.exitCode, 0) << first.output;

	std::ifstream file(std::filesystem::path(user.GetPath()) / "Engine" / "engine.cfg");
	std::string engine((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	EXPECT_EQ(engine, "# engine configuration\nbind \"Escape\" \"ESCP\"\nbind \"W\" \"frwd\"\n");

	// The next run shows the binding and the setting and steps forward with the key; a bad line is only reported.
	std::ofstream(std::filesystem::path(user.GetPath()) / "Engine" / "engine.cfg", std::ios::app) << "bind \"Nope\" \"frwd\"\n";
	HostRun second = RunHost({"--module", "Varnu", "--frames", "3", "--user", user.GetPath(), "--script-text", "1 click 565 402;2 console ui"});
	ASSERT_EQ(second.exitCode, 0) << second.output;
	EXPECT_TRUE(second.Contains("engine.cfg line 4: no such control, skipped")) << second.output;
	EXPECT_TRUE(second.Contains("ui       text ControlBindingElement at 188,8 focus \"W\"")) << second.output;
	EXPECT_TRUE(second.Contains("ui     checkbox CheckBoxElement at 432,73 \"Invert mouse\" value 1")) << second.output;
}
