// The headless engine host: loads the module named by "applicName", loads a world through it and runs frames.

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/C4Application.h"
#include "core/C4Module.h"
#include "session/C4EngineSession.h"
#include "host/C4HostConsole.h"
#include "host/C4HostScript.h"
#include "core/C4Resource.h"
#include "core/C4Text.h"
#include "core/C4Time.h"
#include "effects/C4Sound.h"
#include "interface/C4Display.h"
#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"
#include "interface/C4TextElement.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "world/C4World.h"

using namespace C4;

namespace
{
	constexpr int kExitOkay = 0;
	constexpr int kExitUsage = 1;
	constexpr int kExitWorldFailed = 2;
	constexpr int kExitModuleFailed = 3;      // the named module is not there or is no module; the frames ran without a game
	constexpr int kExitScriptWaiting = 4;     // the frames ran out while the script awaited a text

	struct HostOptions
	{
		// Name and value pairs in command line order. --module adds applicName here like any
		// --set, and main applies them in turn, so the last value given for a name wins.
		std::vector<std::pair<std::string, std::string>> variables;
		std::string worldName;
		std::string dataFolder;
		std::string userFolder;
		std::string moduleFolder;          // searched before the folder beside the host; empty for none
		int32 frameCount = 600;
		int32 frameTime = TimeMgr::kDefaultFrameTime;
		uint32 seed = 0;
		int32 largestWidth = 0;            // the largest display mode taken; 0 by 0 takes any
		int32 largestHeight = 0;
		bool traceEvents = false;
		bool traceInterface = false;
		bool traceNetwork = false;
		bool realTime = false;
		int32 portOverride = -1;           // -1 keeps the port a game sets
		int32 queryPortOverride = -1;
		int32 positionInterval = 0;        // frames between position lines; 0 for none
		int32 listenerInterval = 0;        // frames between listener lines; 0 for none
		bool summary = false;
		bool help = false;
		HostScript script;
	};

	const char usageText[] =
		"usage: c4host [options]\n"
		"  --module NAME          module to load (sets applicName; default \"Varnu\"); the name is the file NAME.so beside c4host\n"
		"  --set NAME=VALUE       sets an engine variable before the module loads\n"
		"  --world NAME           world resource to load at start (\"world/Ruvello\")\n"
		"  --frames N             frames to run (default 600)\n"
		"  --dt MS                frame time in ms (default 16)\n"
		"  --seed N               random seed (default 0)\n"
		"  --largest-mode WxH     the display refuses modes wider or taller than this\n"
		"  --data DIR             data folder\n"
		"  --modules DIR          looks for the module in DIR before the folder beside c4host\n"
		"  --user DIR             user folder, made if missing: saved games and settings are kept in it;\n"
		"                         Engine/variables is read from it before the module loads, the input bindings\n"
		"                         of Engine/engine after it. Without it nothing is saved\n"
		"  --script FILE          scripted input file\n"
		"  --script-text TEXT     scripted input, lines separated by ';'\n"
		"  --realtime             paces the frames by the wall clock, one frame time each (for runs that meet\n"
		"                         another machine)\n"
		"  --port N               every game's network binds port N in place of the port the game sets (0 lets\n"
		"                         the system pick), so several machines run on one computer\n"
		"  --query-port N         server queries go to port N in place of the port a game sets\n"
		"  --trace LIST           comma-separated: events (sounds, nodes, the network's connection and player\n"
		"                         events, the module's own), interface (windows opened, activated, closed),\n"
		"                         network (ports opened, players joining and leaving, synchronization),\n"
		"                         positions[:N], listener[:N] (every N frames, default 1)\n"
		"  --summary              prints what happened at the end, world by world\n"
		"  --help                 prints this and the action codes and console commands of the module\n"
		"Exit codes: 0; 1 for bad options or scripts; 2 when the world fails to load; 3 when the module cannot be\n"
		"loaded (the frames still run, without a game); 4 when the frames run out while the script awaits a text.\n"
		"A module that loads but constructs no application runs without a game and exits 0.\n"
		"\n"
		"Scripted input: one event a line, frames counting from 1, '#' starting a comment line:\n"
		"  FRAME begin CODE       begins the action of a type code, as pressing its key would\n"
		"  FRAME end CODE         ends it, as releasing the key would\n"
		"  FRAME mouse DX DY      moves the mouse by DX, DY mouse units\n"
		"  FRAME console LINE     runs a console command line (quit, load NAME, unload, call NODE FUNC [ID=VALUE ...],\n"
		"                         ui, and the module's own)\n"
		"  FRAME key NAME         presses and releases a key: Enter, Escape, Tab, Backspace, Delete, Left, Right,\n"
		"                         Up, Down or one printable character\n"
		"  FRAME type TEXT        types the text, a key for each character\n"
		"  FRAME click X Y        clicks at a display point (pixels from the upper left corner); dclick twice;\n"
		"                         a click on no window presses the first mouse button for its bound action\n"
		"  FRAME await TEXT       holds the events of later frames until a line of the ui tree holds TEXT\n"
		"The console command ui prints the open windows and overlays as an indented element tree.\n"
		"Action codes have 1 to 4 characters and are the module's (listed below when the module loads);\n"
		"data/README.md says what those of Varnu, Kelvane and Ruvello do.\n";

	bool ParseInteger(const char *text, long minimum, long maximum, long *value)
	{
		// The whole text must be one decimal number in the range: "12x" and an empty text fail,
		// while leading blanks and a sign pass, as strtol takes them. The value is written on
		// success only.
		if ((!text) || (text[0] == 0)) return (false);

		char *end = nullptr;
		// strtol reports overflow through errno and does not clear it on success, so a value left
		// by an earlier call would make a good number fail.
		errno = 0;
		long number = std::strtol(text, &end, 10);
		if ((errno != 0) || (*end != 0) || (number < minimum) || (number > maximum)) return (false);

		*value = number;
		return (true);
	}

	bool ReadFile(const char *path, std::string *text)
	{
		std::ifstream file(path, std::ios::binary);
		if (!file) return (false);

		std::ostringstream contents;
		// An empty file sets the fail state of contents here, but str() still gives an empty text,
		// so the file counts as read.
		contents << file.rdbuf();
		*text = contents.str();
		return (true);
	}

	// A trace item "name" or "name:N"; true when the item is of that name and well formed.
	bool ParseInterval(const std::string& item, const char *name, int32 *interval)
	{
		std::size_t length = std::strlen(name);
		if (item.compare(0, length, name) != 0) return (false);

		long number = 1;
		// "positions" alone gives 1 and "positions:30" gives 30. "positions:", "positions:0" and
		// "positionsX" are refused, and the interval then keeps its earlier value.
		if ((item.size() > length) && ((item[length] != ':') || (!ParseInteger(item.c_str() + length + 1, 1, 1000000, &number)))) return (false);
		*interval = static_cast<int32>(number);
		return (true);
	}

	bool ParseTrace(const std::string& list, HostOptions *options)
	{
		std::istringstream items(list);
		std::string item;
		// An empty list and a trailing comma pass, as getline yields no item for them; an empty
		// item between two commas reaches the last branch and is refused. Items before a bad one
		// have already set their options, which does no harm because the whole command line then
		// fails.
		while (std::getline(items, item, ','))
		{
			if (item == "events")
			{
				options->traceEvents = true;
			}
			else if (item == "interface")
			{
				options->traceInterface = true;
			}
			else if (item == "network")
			{
				options->traceNetwork = true;
			}
			else if (!ParseInterval(item, "positions", &options->positionInterval) && !ParseInterval(item, "listener", &options->listenerInterval))
			{
				return (false);
			}
		}

		return (true);
	}

	// Reads the command line; false with a message on the first fault.
	bool ParseOptions(int argc, char **argv, HostOptions *options, std::string *error)
	{
		for (int i = 1; i < argc; i++)
		{
			std::string option = argv[i];
			// Only a look ahead: i moves past the value further down, once the option is known to
			// take one. The flags without a value continue before that, so the argument after them
			// is read as an option of its own.
			const char *value = (i + 1 < argc) ? argv[i + 1] : nullptr;
			auto needValue = [&]()
			{
				if (!value) *error = "option " + option + " needs a value";
				return (value != nullptr);
			};

			long number = 0;
			if ((option == "--help") || (option == "-h"))
			{
				options->help = true;
				continue;
			}
			else if (option == "--summary")
			{
				options->summary = true;
				continue;
			}
			else if (option == "--realtime")
			{
				options->realTime = true;
				continue;
			}

			// This list and the chain of comparisons below must name the same options. One missing
			// here is refused as unknown; one missing below would be accepted and do nothing.
			static const char *const valueOptions[] = {"--module", "--modules", "--set", "--world", "--data", "--user", "--frames", "--dt", "--seed", "--script", "--script-text", "--trace", "--port", "--query-port", "--largest-mode"};
			bool known = false;
			for (const char *name : valueOptions) known |= (option == name);
			if (!known)
			{
				*error = "unknown option " + option;
				return (false);
			}

			if (!needValue()) return (false);
			// Keeps "--world --summary" from taking the second option for a world name. A single
			// dash passes, so "-1" goes on to the range check of its own option.
			if (std::strncmp(value, "--", 2) == 0)
			{
				*error = "option " + option + " needs a value, not the option " + value;
				return (false);
			}

			i++;

			if (option == "--module")
			{
				options->variables.emplace_back("applicName", value);
			}
			else if (option == "--set")
			{
				// Splits at the first equals sign: "a=b=c" sets a to "b=c", and "a=" sets it to an
				// empty text. "=b" has no name and is refused.
				const char *equals = std::strchr(value, '=');
				if ((!equals) || (equals == value)) { *error = "--set needs NAME=VALUE"; return (false); }
				options->variables.emplace_back(std::string(value, equals), equals + 1);
			}
			else if (option == "--world")
			{
				options->worldName = value;
			}
			else if (option == "--data")
			{
				options->dataFolder = value;
			}
			else if (option == "--user")
			{
				options->userFolder = value;
			}
			else if (option == "--modules")
			{
				options->moduleFolder = value;
			}
			else if (option == "--frames")
			{
				if (!ParseInteger(value, 0, INT_MAX, &number)) { *error = "--frames needs a whole number from 0 to 2147483647"; return (false); }
				options->frameCount = static_cast<int32>(number);
			}
			else if (option == "--dt")
			{
				if (!ParseInteger(value, 1, 1000, &number)) { *error = "--dt needs a whole number of ms from 1 to 1000"; return (false); }
				options->frameTime = static_cast<int32>(number);
			}
			else if (option == "--seed")
			{
				// The upper limit is beyond int32, so number has to be a 64-bit long, as it is on
				// 64-bit Linux; the cast to uint32 then loses nothing.
				if (!ParseInteger(value, 0, 0xFFFFFFFFL, &number)) { *error = "--seed needs a whole number from 0 to 4294967295"; return (false); }
				options->seed = static_cast<uint32>(number);
			}
			else if (option == "--port")
			{
				if (!ParseInteger(value, 0, 65535, &number)) { *error = "--port needs a port number from 0 to 65535"; return (false); }
				options->portOverride = static_cast<int32>(number);
			}
			else if (option == "--query-port")
			{
				// Zero is refused here though --port takes it: a query needs a real port to go to,
				// while a port being bound can be left to the system.
				if (!ParseInteger(value, 1, 65535, &number)) { *error = "--query-port needs a port number from 1 to 65535"; return (false); }
				options->queryPortOverride = static_cast<int32>(number);
			}
			else if (option == "--largest-mode")
			{
				const char *x = std::strchr(value, 'x');
				long height = 0;
				// "1024x768" is cut at the first x into 1024 and 768. The temporary string with
				// the width lives until the whole condition has been evaluated, so its c_str()
				// stays valid during the call. A second x fails, because ParseInteger refuses
				// trailing characters.
				if ((!x) || (!ParseInteger(std::string(value, x).c_str(), 1, 65535, &number)) || (!ParseInteger(x + 1, 1, 65535, &height))) { *error = "--largest-mode needs WIDTHxHEIGHT, each from 1 to 65535"; return (false); }
				options->largestWidth = static_cast<int32>(number);
				options->largestHeight = static_cast<int32>(height);
			}
			else if (option == "--script")
			{
				std::string text;
				if (!ReadFile(value, &text)) { *error = std::string("script file \"") + value + "\" cannot be read"; return (false); }
				if (!options->script.Parse(text.c_str(), value, error)) return (false);
			}
			else if (option == "--script-text")
			{
				if (!options->script.Parse(value, "script text", error)) return (false);
			}
			else if (option == "--trace")
			{
				if (!ParseTrace(value, options)) { *error = "--trace takes events, interface, network, positions[:N] and listener[:N], separated by commas"; return (false); }
			}
		}

		return (true);
	}

	// What keeps the user folder from holding saved games and settings, or nothing when it can; a missing one is made.
	std::string CheckUserFolder(const std::string& folder)
	{
		std::error_code code;
		// The error_code forms are used so that a bad path becomes a message instead of an
		// exception. A status that cannot be had counts as a missing folder, and
		// create_directories is left to tell the reason.
		std::filesystem::file_status status = std::filesystem::status(folder, code);
		if (std::filesystem::exists(status))
		{
			if (!std::filesystem::is_directory(status)) return ("it is a file, not a folder");
		}
		else
		{
			// Makes missing parent folders as well.
			std::filesystem::create_directories(folder, code);
			if (code) return ("it cannot be made: " + code.message());
		}

		// A folder needs the execute right for files in it to be reached, besides the write right
		// for making them, so all three are asked for. errno is read at once, before another call
		// can change it.
		if (access(folder.c_str(), R_OK | W_OK | X_OK) != 0) return (std::string("it cannot be written: ") + std::strerror(errno));
		return (std::string());
	}

	// Keeps the error message short for a data folder with many worlds.
	constexpr int32 kMaxListedWorlds = 20;

	// The world resources of a data folder, "world/Arena" and the like, for a name that is none of them.
	std::string ListWorlds(const std::string& dataFolder)
	{
		std::vector<std::string> names;
		std::error_code code;
		// A missing or unreadable folder sets code and yields no names, without an exception; an
		// error while stepping ends the loop with the names found so far. Subfolders are not
		// entered.
		for (std::filesystem::directory_iterator entry(dataFolder + "/world", code), end; (!code) && (entry != end); entry.increment(code))
		{
			const std::filesystem::path& file = entry->path();
			if (file.extension() == ".json") names.push_back("world/" + file.stem().string());
		}

		return (Text::JoinNames(std::move(names), kMaxListedWorlds));
	}

	// Why a world did not load, in words.
	std::string DescribeWorldFailure(EngineResult result, const std::string& dataFolder)
	{
		// There is no default case: any other code falls through to the text below, which shows it
		// as its type characters.
		switch (result)
		{
			case kWorldMissing: return ("there is no such world in " + dataFolder + " (worlds there: " + ListWorlds(dataFolder) + ")");
			case kWorldMalformed: return ("its world file is malformed");
			case kWorldBadName: return ("the name must be a plain resource name inside the data folder");
			case kWorldNoConstructor: return ("the module made no world for it");
			case kWorldNotLoaded: return ("the module found no world to work on");
		}

		// Four characters and the terminator. The returned string takes its own copy before this
		// array goes out of scope.
		char text[5];
		return (std::string("error ") + TypeToText(result, text));
	}

	// The folder of the running executable, where the modules are.
	std::string GetExecutableFolder()
	{
		char path[4096];
		// readlink writes no terminator, so one byte of the buffer is held back for the zero put
		// in below. When the link cannot be read the current folder is used.
		ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
		if (length <= 0) return (".");

		path[length] = 0;
		// Cuts off the file name: "/opt/c4/c4host" becomes "/opt/c4", without a slash at the end.
		char *slash = std::strrchr(path, '/');
		if (!slash) return (".");
		*slash = 0;
		return (path);
	}

	// What the network does, told as it changes: the port a game opens, players joining and leaving, and a
	// client's synchronization with its server.
	class NetworkTrace
	{
		public:

			void Update()
			{
				// Called once a frame, it compares the present state with the one last reported,
				// so a change that is undone between two calls is not seen. Port 0 stands for a
				// closed network, which lets one comparison catch opening, closing and a change of
				// port.
				bool open = (TheNetworkMgr) && (TheNetworkMgr->Initialized());
				uint16 port = (open) ? TheNetworkMgr->GetLocalAddress().port : 0;
				if (port != openPort)
				{
					openPort = port;
					if (port != 0) TheEngine->Reportf(0, "network %s on port %u", (TheMessageMgr->Server()) ? "server" : "client", static_cast<uint32>(port));
					else TheEngine->Report("network closed");
				}

				// The message manager is asked only while the network is open. Losing
				// synchronization updates the flag without a line of its own, so that the next
				// synchronization is reported again.
				bool synchronized = (open) && (TheMessageMgr->Synchronized());
				if (synchronized != wasSynchronized)
				{
					wasSynchronized = synchronized;
					const Player *local = TheMessageMgr->GetLocalPlayer();
					if (synchronized) TheEngine->Reportf(0, "network synchronized as player %d", (local) ? local->GetPlayerKey() : kPlayerNone);
				}

				// Runs with a closed network too, since that is when the remaining players have to
				// be reported as gone.
				UpdatePlayers(open);
			}

		private:

			uint16 openPort = 0;
			bool wasSynchronized = false;
			// The players already reported as joined and not yet as left. Keys are kept rather
			// than pointers, because a player object may be gone by the next frame.
			std::vector<PlayerKey> knownKeys;

			void UpdatePlayers(bool open)
			{
				// Players that went: their keys are no longer in the manager's list.
				for (auto key = knownKeys.begin(); key != knownKeys.end();)
				{
					// With the network closed the lookup is skipped and every known key is
					// reported and erased.
					if ((open) && (TheMessageMgr->GetPlayer(*key))) { ++key; continue; }
					TheEngine->Reportf(0, "network player %d left", *key);
					// erase gives the iterator after the removed key, so the loop head must not
					// advance it as well.
					key = knownKeys.erase(key);
				}

				if (!open) return;

				for (const Player *player = TheMessageMgr->GetFirstPlayer(); player; player = player->Next())
				{
					PlayerKey key = player->GetPlayerKey();
					// A key already known was reported in an earlier frame. Departures were
					// handled first, so a key that is free again by now can be reported as joined.
					if (std::find(knownKeys.begin(), knownKeys.end(), key) != knownKeys.end()) continue;

					// The name came from another machine: shown as plain text only.
					char name[kMaxPlayerNameLength + 1];
					TextElement::CopyPlainText(player->GetPlayerName(), name, kMaxPlayerNameLength);
					TheEngine->Reportf(0, "network player %d joined%s \"%s\"", key, (player == TheMessageMgr->GetLocalPlayer()) ? " (this machine)" : "", name);
					knownKeys.push_back(key);
				}
			}
	};

	// The host's part of each frame: the script and the traces.
	class HostFrame : public EngineSession::FrameHooks
	{
		public:

			// The options are held by reference and must outlive this object; main declares them
			// first. The runner keeps the progress through the script, which is why one HostFrame
			// serves the whole run.
			HostFrame(const HostOptions& hostOptions) : options(hostOptions), script(hostOptions.script) {}

			// To be called before each RunFrame: the script and the intervals of the traces go by
			// this number, which starts at 1.
			void SetFrame(int32 frame) { currentFrame = frame; }

			// The text the script still awaits, or null.
			const std::string *GetAwaitText() const { return (script.GetAwaitText()); }

			void InterfaceTask() override
			{
				// The script's events come before the console is polled, so in a frame that has
				// both, the scripted ones take effect first.
				script.RunInterfacePhase(currentFrame);
				console.Poll();
			}

			void InputTask() override { script.RunInputPhase(); }

			void RenderTask() override
			{
				if (options.traceNetwork) networkTrace.Update();

				// The test for a positive interval also guards the remainder against division by
				// zero. An interval of 10 reports in frames 10, 20, 30 and so on.
				if ((options.listenerInterval > 0) && (currentFrame % options.listenerInterval == 0))
				{
					const Vector3D& velocity = TheSoundMgr->GetListenerVelocity();
					TheEngine->Reportf(0, "listener %d velocity %.6f %.6f %.6f", currentFrame, velocity.x, velocity.y, velocity.z);
				}

				// Returns early in frames without position lines, so work that is due in every
				// frame belongs above this line.
				if ((options.positionInterval <= 0) || (currentFrame % options.positionInterval != 0)) return;

				World *world = TheWorldMgr->GetWorld();
				if (!world) return;

				int32 index = 0;
				char text[5];
				for (Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
				{
					Node *node = controller->GetTargetNode();
					// Controllers without a node or asleep are passed over without using up an
					// index. The index therefore numbers the lines of one frame, and the same
					// controller can have another index in the next.
					if ((!node) || (controller->GetControllerFlags() & kControllerAsleep)) continue;

					const Point3D& p = node->GetWorldPosition();
					TheEngine->Reportf(0, "position %d %s %d %.4f %.4f %.4f", currentFrame, TypeToText(controller->GetControllerType(), text), index++, p.x, p.y, p.z);
				}
			}

		private:

			const HostOptions& options;
			int32 currentFrame = 0;
			HostScript::Runner script;
			HostConsole console;
			NetworkTrace networkTrace;
	};

	// What a live world runs: its controllers by type, in order of first appearance.
	void PrintControllerSummary(const World *world)
	{
		std::vector<std::pair<Type, int32>> controllerCounts;
		const WorldList<Controller>& controllers = world->GetControllerList();
		for (const Controller *controller = controllers.First(); controller; controller = WorldList<Controller>::Next(controller))
		{
			Type type = controller->GetControllerType();
			// A linear search keeps the types in the order they first appear: controllers of types
			// A, B, A give "A 2" and then "B 1".
			auto count = std::find_if(controllerCounts.begin(), controllerCounts.end(), [type](const std::pair<Type, int32>& entry) { return (entry.first == type); });
			if (count != controllerCounts.end()) count->second++;
			else controllerCounts.emplace_back(type, 1);
		}

		for (const std::pair<Type, int32>& count : controllerCounts)
		{
			char typeText[5];
			TheEngine->Reportf(0, "summary controllers %s %d", TypeToText(count.first, typeText), count.second);
		}
	}

	// The live world passes itself for its controller counts; an unloaded one has only its statistics.
	void PrintWorldSummary(const char *worldName, const std::string& savedGameName, const WorldStatistics& statistics, bool unloaded, const World *liveWorld = nullptr)
	{
		std::string origin = (savedGameName.empty()) ? std::string() : "restored from \"" + savedGameName + "\", ";
		TheEngine->Reportf(0, "summary world %s (%s%d frames%s)", worldName, origin.c_str(), statistics.moveCount, (unloaded) ? ", unloaded" : "");

		for (const WorldStatistics::NodeCount& count : statistics.nodeCounts)
		{
			// Two buffers, because both texts are in use in the same call; with a shared one the
			// second conversion would overwrite the first.
			char typeText[5], subtypeText[5];
			// Nodes alive are not counted but derived: 12 created and 9 deleted leave 3. A subtype
			// of 0 is shown as a dash.
			TheEngine->Reportf(0, "summary nodes %s/%s created %d deleted %d alive %d", TypeToText(count.nodeType, typeText), (count.subtype != 0) ? TypeToText(count.subtype, subtypeText) : "-", count.created, count.deleted, count.created - count.deleted);
		}

		if (liveWorld) PrintControllerSummary(liveWorld);
		TheEngine->Reportf(0, "summary collisions geometry %d collider %d", statistics.geometryCollisions, statistics.colliderCollisions);
	}

	// Every world of the run in the order it ran, the one still loaded last.
	void PrintSummary(int32 framesRun)
	{
		TheEngine->Reportf(0, "summary frames %d time %d", framesRun, TheTimeMgr->GetAbsoluteTime());

		for (const WorldMgr::WorldRecord& record : TheWorldMgr->GetUnloadedWorlds()) PrintWorldSummary(record.worldName.c_str(), record.savedGameName, record.statistics, true);

		// The manager's count can be larger than its list of records: 25 worlds unloaded with 20
		// records give a line for the other 5. The cast keeps the subtraction signed.
		int32 unlisted = TheWorldMgr->GetUnloadedWorldCount() - static_cast<int32>(TheWorldMgr->GetUnloadedWorlds().size());
		if (unlisted > 0) TheEngine->Reportf(0, "summary worlds %d more unloaded, not listed", unlisted);

		World *world = TheWorldMgr->GetWorld();
		if (world) PrintWorldSummary(world->GetWorldName(), TheWorldMgr->GetSavedGameName(), world->GetStatistics(), false, world);
		else TheEngine->Report("summary world none");

		TheEngine->Reportf(0, "summary sounds %d", TheSoundMgr->GetPlayedSoundCount());
	}

	// Without --summary a run still says in one line what it did.
	void PrintRunLine(int32 framesRun, bool gameLoaded)
	{
		const Variable *module = TheEngine->GetVariable("applicName");
		World *world = TheWorldMgr->GetWorld();
		TheEngine->Reportf(0, "c4host: ran %d frames (%d ms) %s%s, %s%s", framesRun, TheTimeMgr->GetAbsoluteTime(), (gameLoaded) ? "with the module " : "without a game", (gameLoaded) ? module->GetValue() : "",
				(world) ? "world " : "no world loaded", (world) ? world->GetWorldName() : "");
	}

	// The action codes and console commands of the loaded module, for --help.
	void PrintModuleInputs(bool gameLoaded)
	{
		const Variable *module = TheEngine->GetVariable("applicName");
		if (!gameLoaded)
		{
			std::printf("\nThe module \"%s\" gave no game, so there are no action codes to list.\n", (module) ? module->GetValue() : "");
			return;
		}

		std::string line = std::string("\nAction codes of the module ") + module->GetValue() + ":";
		char text[5];
		for (const Action *action = TheInputMgr->GetFirstAction(); action; action = action->ListElement<Action>::Next())
		{
			// Hidden actions are left out of the help.
			if (!(action->GetActionFlags() & kActionHidden)) line += std::string(" ") + TypeToText(action->GetActionType(), text);
		}

		line += "\nConsole commands:";
		// The host's own commands are in this list as well, since main adds them before it loads
		// the module.
		for (const Command *command = TheEngine->GetCommandList().First(); command; command = command->ListElement<Command>::Next()) line += std::string(" ") + command->GetName();
		std::printf("%s\n", line.c_str());
	}

	// Reads a user configuration file that is there; one that could not be read whole is said to be kept as it is,
	// since the engine will not write over it.
	void ReadConfiguration(const char *name, EngineResult (*read)(const char *name))
	{
		std::string path = TheEngine->GetUserFilePath(name, ".cfg");
		// No path or no file is no error: a new user folder has no configuration yet.
		if ((path.empty()) || (access(path.c_str(), F_OK) != 0)) return;

		// Two different failures: the reader refused the file, or it succeeded while the engine
		// still marks the file as not fully read. Either way the run goes on.
		if ((*read)(name) != kEngineOkay) TheEngine->Reportf(kReportError, "c4host: the configuration \"%s\" cannot be read; it is kept as it is, and no setting is saved over it", path.c_str());
		else if (TheEngine->ConfigurationUnread(name)) TheEngine->Reportf(kReportError, "c4host: the configuration \"%s\" was read only in part; it is kept as it is, and no setting is saved over it", path.c_str());
	}

	void QuitCommand(Command *, const char *)
	{
		// This only asks for the end: the loop in main tests the request between frames, so the
		// current frame is still completed.
		TheEngine->Quit();
	}

	void LoadCommand(Command *, const char *text)
	{
		// The application gets the request first, so that a game can do its own work around the
		// load. Without one, as when no module loaded, the world manager loads the world directly.
		EngineResult result = (TheApplication) ? TheApplication->LoadWorld(text) : TheWorldMgr->LoadWorld(text);
		if (result != kEngineOkay) TheEngine->Reportf(kReportError, "load %s failed", text);
	}

	// The open windows and overlays, one element a line.
	void InterfaceCommand(Command *, const char *)
	{
		std::string dump;
		TheInterfaceMgr->DumpTree(&dump);
		TheEngine->Reportf(0, "ui: %d windows and interfaces", TheInterfaceMgr->GetElementList().GetElementCount());

		// The dump is one text with a line for each element; it is split so that every line is
		// reported separately and carries the "ui" prefix.
		std::istringstream lines(dump);
		std::string line;
		while (std::getline(lines, line)) TheEngine->Reportf(0, "ui   %s", line.c_str());
	}

	void UnloadCommand(Command *, const char *)
	{
		// Takes the same path as the load command: through the application when there is one.
		if (TheApplication) TheApplication->UnloadWorld();
		else TheWorldMgr->UnloadWorld();
	}
}

int main(int argc, char **argv)
{
	HostOptions options;
	std::string error;
	// Everything up to the session runs without an engine, so faults in the command line go
	// straight to stderr.
	if (!ParseOptions(argc, argv, &options, &error))
	{
		std::fprintf(stderr, "c4host: %s\nc4host: c4host --help lists the options and the script syntax\n", error.c_str());
		return (kExitUsage);
	}

	// The general text needs no engine and is printed at once. The run then goes on as far as
	// loading the module, because the action codes come from there.
	if (options.help) std::fputs(usageText, stdout);

	// A script event past the last frame would silently never happen.
	const HostScript::Event *late = options.script.FindEventAfter(options.frameCount);
	// With --help no frame runs at all, so the warning would say nothing useful.
	if ((late) && (!options.help)) std::fprintf(stderr, "c4host: warning: %s is for frame %d, after the last frame (%d); it will not run\n", late->where.c_str(), late->frame, options.frameCount);

	if (!options.userFolder.empty())
	{
		std::string fault = CheckUserFolder(options.userFolder);
		if (!fault.empty())
		{
			std::fprintf(stderr, "c4host: the user folder \"%s\" cannot hold saved games and settings: %s\n", options.userFolder.c_str(), fault.c_str());
			return (kExitUsage);
		}
	}

	// Kept in a local variable because the settings take only a pointer to its characters; it must
	// live as long as the session, like the options.
	std::string moduleFolder = GetExecutableFolder();

	EngineSettings settings;
	settings.frameTime = options.frameTime;
	settings.randomSeed = options.seed;
	settings.dataFolder = (options.dataFolder.empty()) ? nullptr : options.dataFolder.c_str();
	settings.moduleFolder = moduleFolder.c_str();

	int exitCode = kExitOkay;
	{
		// The session has a block of its own, so it is destroyed before main returns its exit
		// code, and on the early returns too. All use of the engine's managers stays inside the
		// block.
		EngineSession session(settings);
		// A reference into the resource manager, to be used only while the session exists.
		const std::string& dataFolder = TheResourceMgr->GetDataFolder();
		std::error_code folderError;
		if (!std::filesystem::is_directory(dataFolder, folderError))
		{
			std::fprintf(stderr, "c4host: the data folder \"%s\" is not there\n", dataFolder.c_str());
			return (kExitUsage);
		}

		TheEngine->SetTraceEnabled(options.traceEvents);
		TheInterfaceMgr->SetTraceEnabled(options.traceInterface);
		TheNetworkMgr->SetPortOverride(options.portOverride);
		TheNetworkMgr->SetQueryPortOverride(options.queryPortOverride);

		// Declared after the session, the commands are destroyed before it, while the engine they
		// were added to still exists. They are added before the module loads, so they are there
		// for whatever it runs on loading.
		Command quitCommand("quit", &QuitCommand);
		Command loadCommand("load", &LoadCommand);
		Command unloadCommand("unload", &UnloadCommand);
		Command interfaceCommand("ui", &InterfaceCommand);
		TheEngine->AddCommand(&quitCommand);
		TheEngine->AddCommand(&loadCommand);
		TheEngine->AddCommand(&unloadCommand);
		TheEngine->AddCommand(&interfaceCommand);

		// The saved configuration comes first, so the command line wins over it and the module sees both.
		if (!options.userFolder.empty())
		{
			// Has to come before the read, which asks the engine for the file's path in this
			// folder.
			TheEngine->SetUserFolder(options.userFolder.c_str());
			ReadConfiguration("Engine/variables", [](const char *name) { return (TheEngine->ReadVariables(name)); });
		}

		for (const auto& variable : options.variables)
		{
			// The variable may already exist with a value from the configuration, so SetValue
			// follows to put the command line's value in its place. A null result means the name
			// was refused.
			Variable *engineVariable = TheEngine->InitVariable(variable.first.c_str(), variable.second.c_str(), kVariablePermanent);
			if (!engineVariable)
			{
				std::fprintf(stderr, "c4host: \"%s\" is not a valid variable name\n", variable.first.c_str());
				return (kExitUsage);
			}

			engineVariable->SetValue(variable.second.c_str());
		}

		// The display starts in the configured mode when it takes it, else stays in its default.
		TheDisplayMgr->SetLargestMode(options.largestWidth, options.largestHeight);
		// A refused mode is reported and the run goes on; it does not change the exit code.
		if (TheDisplayMgr->ApplyDisplayVariables() != kEngineOkay) TheEngine->Report("c4host: the configured display mode is refused; the default stays", kReportError);

		// A module in the given folder is taken before one beside the host.
		const Variable *moduleName = TheEngine->GetVariable("applicName");
		// For --modules mods and --module Game this is "mods/Game.so". It stays empty without
		// --modules, and the next line then settles on the normal search.
		std::string modulePath = (options.moduleFolder.empty()) ? std::string() : options.moduleFolder + "/" + ((moduleName) ? moduleName->GetValue() : "Varnu") + ".so";
		// The name comes from a variable and becomes part of a path, so its form is checked before
		// the file is looked for. The folder beside the host is the fallback for a missing file
		// only: one that is here but fails to load is not tried again there.
		bool inModuleFolder = (!modulePath.empty()) && (Text::PlainResourceName((moduleName) ? moduleName->GetValue() : "Varnu", false)) && (access(modulePath.c_str(), F_OK) == 0);
		EngineResult moduleResult = (inModuleFolder) ? session.LoadModulePath(modulePath.c_str()) : session.LoadModule();
		// False as well for a module that loads but makes no application; moduleResult keeps the
		// two cases apart for the exit code.
		bool gameLoaded = (moduleResult == kEngineOkay);

		// The bindings name the module's actions, so they are read once those exist.
		if (!options.userFolder.empty()) ReadConfiguration("Engine/engine", [](const char *name) { return (TheInputMgr->ReadBindingsFile(name)); });
		// Help ends with success even when the module could not be loaded; PrintModuleInputs says
		// so in its text.
		if (options.help)
		{
			PrintModuleInputs(gameLoaded);
			return (kExitOkay);
		}

		bool running = true;
		if (!options.worldName.empty())
		{
			EngineResult result = session.LoadWorld(options.worldName.c_str());
			if (result != kEngineOkay)
			{
				TheEngine->Reportf(kReportError, "c4host: world \"%s\" failed to load: %s", options.worldName.c_str(), DescribeWorldFailure(result, dataFolder).c_str());
				// No frame runs after this, but the closing summary or run line is still printed,
				// with 0 frames.
				exitCode = kExitWorldFailed;
				running = false;
			}
		}

		int32 framesRun = 0;
		if (running)
		{
			HostFrame frame(options);
			auto start = std::chrono::steady_clock::now();
			while ((framesRun < options.frameCount) && (!TheEngine->QuitRequested()))
			{
				// Raised before the frame runs, so the first frame is number 1, as in the script,
				// and after the loop framesRun is the count of completed frames.
				frame.SetFrame(++framesRun);
				session.RunFrame(&frame);
				// Each deadline is counted from the start, not from the previous frame, so delays
				// do not add up: at 16 ms, frame 100 ends no earlier than 1600 ms after the start,
				// and a late frame is made up by shorter waits. The product is taken in 64 bits
				// because a long run would overflow 32.
				if (options.realTime) std::this_thread::sleep_until(start + std::chrono::milliseconds(static_cast<int64>(framesRun) * options.frameTime));
			}

			// A run ended by a quit request is not blamed for an unfinished script; only running
			// out of frames is.
			if ((frame.GetAwaitText()) && (!TheEngine->QuitRequested()))
			{
				TheEngine->Reportf(kReportError, "c4host: the script still awaits \"%s\" after %d frames", frame.GetAwaitText()->c_str(), framesRun);
				if (exitCode == kExitOkay) exitCode = kExitScriptWaiting;
			}
		}

		// Both reports read the engine's managers, so they must come before the end of the
		// session's block.
		if (options.summary) PrintSummary(framesRun);
		else PrintRunLine(framesRun, gameLoaded);

		// A module that never loaded is a mistake in the command line; one that made no application is the
		// engine's own way of running without a game.
		if ((!gameLoaded) && (moduleResult != kModuleNoApplication) && (exitCode == kExitOkay)) exitCode = kExitModuleFailed;
	}

	return (exitCode);
}
