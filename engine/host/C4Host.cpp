// The headless engine host: loads the module named by "applicName", loads a world through it and runs frames.

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/C4Application.h"
#include "session/C4EngineSession.h"
#include "host/C4HostConsole.h"
#include "host/C4HostScript.h"
#include "core/C4Time.h"
#include "world/C4World.h"

using namespace C4;

namespace
{
	constexpr int kExitOkay = 0;
	constexpr int kExitUsage = 1;
	constexpr int kExitWorldFailed = 2;

	struct HostOptions
	{
		std::vector<std::pair<std::string, std::string>> variables;
		std::string worldName;
		std::string dataFolder;
		std::string userFolder;
		int32 frameCount = 600;
		int32 frameTime = TimeMgr::kDefaultFrameTime;
		uint32 seed = 0;
		bool traceEvents = false;
		int32 positionInterval = 0;        // frames between position lines; 0 for none
		bool summary = false;
		HostScript script;
	};

	const char usageText[] =
		"usage: c4host [options]\n"
		"  --module NAME          module to load (sets applicName; default \"Varnu\")\n"
		"  --set NAME=VALUE       sets an engine variable before the module loads\n"
		"  --world NAME           world resource to load at start (\"world/Ruvello\")\n"
		"  --frames N             frames to run (default 600)\n"
		"  --dt MS                frame time in ms (default 16)\n"
		"  --seed N               random seed (default 0)\n"
		"  --data DIR             data folder\n"
		"  --user DIR             configuration folder: Engine/variables is read from it before the module loads\n"
		"  --script FILE          scripted input file\n"
		"  --script-text TEXT     scripted input, lines separated by ';'\n"
		"  --trace LIST           comma-separated: events, positions[:N]\n"
		"  --summary              prints what happened at the end\n";

	bool ParseInteger(const char *text, long minimum, long maximum, long *value)
	{
		if ((!text) || (text[0] == 0)) return (false);

		char *end = nullptr;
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
		contents << file.rdbuf();
		*text = contents.str();
		return (true);
	}

	bool ParseTrace(const std::string& list, HostOptions *options)
	{
		std::istringstream items(list);
		std::string item;
		while (std::getline(items, item, ','))
		{
			if (item == "events")
			{
				options->traceEvents = true;
			}
			else if (item.compare(0, 9, "positions") == 0)
			{
				long interval = 1;
				if ((item.size() > 9) && ((item[9] != ':') || (!ParseInteger(item.c_str() + 10, 1, 1000000, &interval)))) return (false);
				if (item.size() == 10) return (false);
				options->positionInterval = static_cast<int32>(interval);
			}
			else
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
			const char *value = (i + 1 < argc) ? argv[i + 1] : nullptr;
			auto needValue = [&]()
			{
				if (!value) *error = "option " + option + " needs a value";
				return (value != nullptr);
			};

			long number = 0;
			if ((option == "--help") || (option == "-h"))
			{
				*error = "";
				return (false);
			}
			else if (option == "--summary")
			{
				options->summary = true;
				continue;
			}

			static const char *const valueOptions[] = {"--module", "--set", "--world", "--data", "--user", "--frames", "--dt", "--seed", "--script", "--script-text", "--trace"};
			bool known = false;
			for (const char *name : valueOptions) known |= (option == name);
			if (!known)
			{
				*error = "unknown option " + option;
				return (false);
			}

			if (!needValue()) return (false);
			i++;

			if (option == "--module")
			{
				options->variables.emplace_back("applicName", value);
			}
			else if (option == "--set")
			{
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
			else if (option == "--frames")
			{
				if (!ParseInteger(value, 0, INT_MAX, &number)) { *error = "--frames needs a whole number from 0"; return (false); }
				options->frameCount = static_cast<int32>(number);
			}
			else if (option == "--dt")
			{
				if (!ParseInteger(value, 1, 1000, &number)) { *error = "--dt needs a whole number of ms from 1 to 1000"; return (false); }
				options->frameTime = static_cast<int32>(number);
			}
			else if (option == "--seed")
			{
				if (!ParseInteger(value, 0, 0xFFFFFFFFL, &number)) { *error = "--seed needs a whole number from 0 to 4294967295"; return (false); }
				options->seed = static_cast<uint32>(number);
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
				if (!ParseTrace(value, options)) { *error = "--trace takes events and positions[:N], separated by commas"; return (false); }
			}
		}

		return (true);
	}

	// The folder of the running executable, where the modules are.
	std::string GetExecutableFolder()
	{
		char path[4096];
		ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
		if (length <= 0) return (".");

		path[length] = 0;
		char *slash = std::strrchr(path, '/');
		if (!slash) return (".");
		*slash = 0;
		return (path);
	}

	// The host's part of each frame: the script and the position trace.
	class HostFrame : public EngineSession::FrameHooks
	{
		public:

			HostFrame(const HostOptions& hostOptions) : options(hostOptions) {}

			void SetFrame(int32 frame) { currentFrame = frame; }

			void InterfaceTask() override
			{
				options.script.RunConsoleEvents(currentFrame);
				console.Poll();
			}
			void InputTask() override { options.script.RunInputEvents(currentFrame); }

			void RenderTask() override
			{
				if ((options.positionInterval <= 0) || (currentFrame % options.positionInterval != 0)) return;

				World *world = TheWorldMgr->GetWorld();
				if (!world) return;

				int32 index = 0;
				char text[5];
				for (Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
				{
					Node *node = controller->GetTargetNode();
					if ((!node) || (controller->GetControllerFlags() & kControllerAsleep)) continue;

					const Point3D& p = node->GetWorldPosition();
					TheEngine->Reportf(0, "position %d %s %d %.4f %.4f %.4f", currentFrame, TypeToText(controller->GetControllerType(), text), index++, p.x, p.y, p.z);
				}
			}

		private:

			const HostOptions& options;
			int32 currentFrame = 0;
			HostConsole console;
	};

	void PrintSummary(int32 framesRun)
	{
		TheEngine->Reportf(0, "summary frames %d time %d", framesRun, TheTimeMgr->GetAbsoluteTime());

		World *world = TheWorldMgr->GetWorld();
		if (world)
		{
			TheEngine->Reportf(0, "summary world %s", world->GetWorldName());

			const WorldStatistics& statistics = world->GetStatistics();
			for (const WorldStatistics::NodeCount& count : statistics.nodeCounts)
			{
				char typeText[5], subtypeText[5];
				TheEngine->Reportf(0, "summary nodes %s/%s created %d deleted %d alive %d", TypeToText(count.nodeType, typeText), (count.subtype != 0) ? TypeToText(count.subtype, subtypeText) : "-", count.created, count.deleted, count.created - count.deleted);
			}

			// What the world runs: its controllers by type, in order of first appearance.
			std::vector<std::pair<Type, int32>> controllerCounts;
			const WorldList<Controller>& controllers = world->GetControllerList();
			for (const Controller *controller = controllers.First(); controller; controller = WorldList<Controller>::Next(controller))
			{
				Type type = controller->GetControllerType();
				auto count = std::find_if(controllerCounts.begin(), controllerCounts.end(), [type](const std::pair<Type, int32>& entry) { return (entry.first == type); });
				if (count != controllerCounts.end()) count->second++;
				else controllerCounts.emplace_back(type, 1);
			}

			for (const std::pair<Type, int32>& count : controllerCounts)
			{
				char typeText[5];
				TheEngine->Reportf(0, "summary controllers %s %d", TypeToText(count.first, typeText), count.second);
			}

			TheEngine->Reportf(0, "summary collisions geometry %d collider %d", statistics.geometryCollisions, statistics.colliderCollisions);
		}
		else
		{
			TheEngine->Report("summary world none");
		}

		TheEngine->Reportf(0, "summary sounds %d", TheSoundMgr->GetPlayedSoundCount());
	}

	void QuitCommand(Command *, const char *)
	{
		TheEngine->Quit();
	}

	void LoadCommand(Command *, const char *text)
	{
		EngineResult result = (TheApplication) ? TheApplication->LoadWorld(text) : TheWorldMgr->LoadWorld(text);
		if (result != kEngineOkay) TheEngine->Reportf(kReportError, "load %s failed", text);
	}

	void UnloadCommand(Command *, const char *)
	{
		if (TheApplication) TheApplication->UnloadWorld();
		else TheWorldMgr->UnloadWorld();
	}
}

int main(int argc, char **argv)
{
	HostOptions options;
	std::string error;
	if (!ParseOptions(argc, argv, &options, &error))
	{
		if (!error.empty()) std::fprintf(stderr, "c4host: %s\n", error.c_str());
		std::fputs(usageText, (error.empty()) ? stdout : stderr);
		return ((error.empty()) ? kExitOkay : kExitUsage);
	}

	std::string moduleFolder = GetExecutableFolder();

	EngineSettings settings;
	settings.frameTime = options.frameTime;
	settings.randomSeed = options.seed;
	settings.dataFolder = (options.dataFolder.empty()) ? nullptr : options.dataFolder.c_str();
	settings.moduleFolder = moduleFolder.c_str();

	int exitCode = kExitOkay;
	{
		EngineSession session(settings);
		TheEngine->SetTraceEnabled(options.traceEvents);

		Command quitCommand("quit", &QuitCommand);
		Command loadCommand("load", &LoadCommand);
		Command unloadCommand("unload", &UnloadCommand);
		TheEngine->AddCommand(&quitCommand);
		TheEngine->AddCommand(&loadCommand);
		TheEngine->AddCommand(&unloadCommand);

		// The saved configuration comes first, so the command line wins over it and the module sees both.
		if (!options.userFolder.empty())
		{
			TheEngine->SetUserFolder(options.userFolder.c_str());
			std::string path = TheEngine->GetUserFilePath("Engine/variables", ".cfg");
			if ((!path.empty()) && (access(path.c_str(), F_OK) == 0) && (TheEngine->ReadVariables("Engine/variables") != kEngineOkay))
			{
				TheEngine->Reportf(kReportError, "c4host: the configuration \"%s\" cannot be read", path.c_str());
			}
		}

		for (const auto& variable : options.variables)
		{
			Variable *engineVariable = TheEngine->InitVariable(variable.first.c_str(), variable.second.c_str(), kVariablePermanent);
			if (!engineVariable)
			{
				std::fprintf(stderr, "c4host: \"%s\" is not a valid variable name\n", variable.first.c_str());
				return (kExitUsage);
			}

			engineVariable->SetValue(variable.second.c_str());
		}

		session.LoadModule();

		bool running = true;
		if (!options.worldName.empty())
		{
			EngineResult result = session.LoadWorld(options.worldName.c_str());
			if (result != kEngineOkay)
			{
				char text[5];
				TheEngine->Reportf(kReportError, "c4host: world \"%s\" failed to load (%s)", options.worldName.c_str(), TypeToText(result, text));
				exitCode = kExitWorldFailed;
				running = false;
			}
		}

		int32 framesRun = 0;
		if (running)
		{
			HostFrame frame(options);
			while ((framesRun < options.frameCount) && (!TheEngine->QuitRequested()))
			{
				frame.SetFrame(++framesRun);
				session.RunFrame(&frame);
			}
		}

		if (options.summary) PrintSummary(framesRun);
	}

	return (exitCode);
}
