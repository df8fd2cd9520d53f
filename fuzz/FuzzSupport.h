#pragma once

// What the file fuzzers share: a private temp folder for everything they write, whole-file reads and writes, a
// check that stops the run with a message, and a quiet engine with an application (the game, or a sample module)
// running in it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/C4Engine.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "session/C4EngineSession.h"

// The sample modules' targets are built without the game.
#if __has_include("game/world/ArenaApplication.h")
	#include "world/C4Registration.h"
	#include "game/weapons/BlastController.h"
	#include "game/weapons/FireballController.h"
	#include "game/weapons/GrenadeController.h"
	#include "game/weapons/PlasmaController.h"
	#include "game/weapons/RocketController.h"
	#include "game/world/ArenaApplication.h"
	#define VARNU_FUZZ_GAME 1
#endif

namespace FuzzSupport
{
	// Stops the run as a crash, so libFuzzer keeps the input, when a property every input must keep is broken.
	inline void Require(bool condition, const char *what)
	{
		if (condition) return;
		std::fprintf(stderr, "fuzz check failed: %s\n", what);
		std::abort();
	}

	// The folders of processes that no longer run: "varnu-fuzz-<pid>-XXXXXX", left by a process killed outright.
	inline void RemoveStaleFolders(const std::filesystem::path& parent)
	{
		std::error_code error;
		for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(parent, error))
		{
			std::string name = entry.path().filename().string();
			if (name.rfind("varnu-fuzz-", 0) != 0) continue;

			char *rest = nullptr;
			long pid = std::strtol(name.c_str() + 11, &rest, 10);
			if ((pid <= 0) || (*rest != '-') || (std::strlen(rest) != 7)) continue;
			if ((::kill(static_cast<pid_t>(pid), 0) != 0) && (errno == ESRCH)) std::filesystem::remove_all(entry.path(), error);
		}
	}

	// libFuzzer leaves with _Exit, and a crash with abort, so no exit handler of this process removes its folder. A
	// shell waits on a pipe whose only writer is this process: the pipe ends however this process ends, and the shell
	// removes the folder then.
	inline void RemoveWhenProcessEnds(const std::filesystem::path& folder)
	{
		int pipeEnds[2];
		Require(::pipe2(pipeEnds, O_CLOEXEC) == 0, "cannot make the pipe of the temp folder's remover");

		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		std::string path = folder.string();
		char shell[] = "/bin/sh", option[] = "-c";
		char script[] = "trap '' INT TERM HUP; while read -r line; do :; done; rm -rf -- \"$0\"";
		char *arguments[] = {shell, option, script, path.data(), nullptr};
		pid_t pid;
		Require(::posix_spawn(&pid, shell, &actions, nullptr, arguments, environ) == 0, "cannot start the temp folder's remover");
		posix_spawn_file_actions_destroy(&actions);
		// The write end stays open, unused, for the life of the process.
		::close(pipeEnds[0]);
	}

	// A folder of this process under the system's temp folder, made on first use and removed when the process ends.
	inline const std::filesystem::path& GetTempFolder()
	{
		static const std::filesystem::path folder = []()
		{
			std::filesystem::path parent = std::filesystem::temp_directory_path();
			RemoveStaleFolders(parent);
			std::string pattern = (parent / ("varnu-fuzz-" + std::to_string(::getpid()) + "-XXXXXX")).string();
			Require(::mkdtemp(pattern.data()) != nullptr, "cannot make a temp folder");
			RemoveWhenProcessEnds(pattern);
			return (std::filesystem::path(pattern));
		}();

		return (folder);
	}

	// Replaces a file; a link in its place is removed first, so nothing is ever written through to the bundled data.
	inline void WriteFile(const std::filesystem::path& path, const void *data, std::size_t size)
	{
		std::filesystem::create_directories(path.parent_path());
		std::error_code error;
		std::filesystem::remove(path, error);
		std::ofstream file(path, std::ios::binary | std::ios::trunc);
		file.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
		Require(static_cast<bool>(file.flush()), "cannot write a file in the temp folder");
	}

	inline std::vector<char> ReadFile(const std::filesystem::path& path)
	{
		std::ifstream file(path, std::ios::binary);
		return (std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
	}

	// The input as text: what the engine's text readers are handed, cut at the first zero byte as a C string is.
	inline std::string GetText(const uint8_t *data, std::size_t size)
	{
		return (std::string(reinterpret_cast<const char *>(data), size).c_str());
	}

	// The bundled data folder: VARNU_FUZZ_DATA when set (CI gives a path relative to its working folder, the same in
	// every checkout, so the paths the engine compares do not steer a run), else the one the build was made from.
	inline const char *GetBundledDataFolder()
	{
		const char *folder = getenv("VARNU_FUZZ_DATA");
		return (((folder) && (folder[0] != 0)) ? folder : VARNU_DATA_DIR);
	}

	// Makes target show what source holds through links, except the folders on the way to own (a path relative to
	// source), which are real folders, so the fuzzer's files replace the links there and the rest stays bundled data.
	inline void MirrorFolder(const std::filesystem::path& source, const std::filesystem::path& target, const std::filesystem::path& own)
	{
		std::filesystem::create_directories(target);
		std::filesystem::path first, rest;
		for (const std::filesystem::path& part : own)
		{
			if (first.empty()) first = part;
			else rest /= part;
		}

		for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(source))
		{
			std::filesystem::path name = entry.path().filename();
			if ((!first.empty()) && (name == first) && (entry.is_directory())) MirrorFolder(entry.path(), target / name, rest);
			else if (entry.is_directory()) std::filesystem::create_directory_symlink(entry.path(), target / name);
			else std::filesystem::create_symlink(entry.path(), target / name);
		}

		if ((!first.empty()) && (!std::filesystem::exists(target / first))) std::filesystem::create_directories(target / first);
	}

	// The bundled data folder, or, given own (such as "world" or "model/Soldier"), a data folder in the temp folder
	// whose own folder is the fuzzer's: the files it writes there load as the game loads any of its data. One own
	// folder per process.
	inline std::string GetDataFolder(const char *own)
	{
		if (!own) return (GetBundledDataFolder());

		std::filesystem::path folder = GetTempFolder() / "data";
		if (!std::filesystem::exists(folder)) MirrorFolder(std::filesystem::absolute(GetBundledDataFolder()), folder, own);
		return (folder.string());
	}

	// The path of a file in the fuzzer's own data folder.
	inline std::filesystem::path GetDataPath(const char *own, const char *name)
	{
		return (std::filesystem::path(GetDataFolder(own)) / own / name);
	}

	// A whole engine, quiet, with 16 ms frames and seed 1, its network the in-process transport and its user folder in
	// the temp folder, running an application that Start makes. Data comes from the bundled data folder or, given own,
	// from the fuzzer's data folder; a configuration, given its name, is read before the application starts, as the
	// host reads it. One is made for each input, so no input leaves state to the next.
	class EngineRun
	{
		public:

			explicit EngineRun(const char *own = nullptr, const char *configuration = nullptr)
			{
				C4::EngineSettings settings;
				settings.frameTime = 16;
				settings.randomSeed = 1;
				std::string dataFolder = GetDataFolder(own);
				settings.dataFolder = dataFolder.c_str();
				settings.quiet = (getenv("VARNU_FUZZ_VERBOSE") == nullptr);

				session = std::make_unique<C4::EngineSession>(settings);
				C4::TheNetworkMgr->SetTransport(&transport);
				C4::TheEngine->SetUserFolder((GetTempFolder() / "user").c_str());
				if (configuration) configurationResult = C4::TheEngine->ReadVariables(configuration);
			}

			~EngineRun()
			{
				application.reset();
				C4::TheNetworkMgr->SetTransport(nullptr);
				session.reset();
			}

			EngineRun(const EngineRun&) = delete;
			EngineRun& operator =(const EngineRun&) = delete;

			template <class T> T& Start()
			{
				application.reset();
				application = std::make_unique<T>();
				return (static_cast<T&>(*application));
			}

			C4::InProcessTransport& GetTransport() { return (transport); }
			C4::EngineResult GetConfigurationResult() const { return (configurationResult); }

			void RunFrames(int count, C4::EngineSession::FrameHooks *hooks = nullptr)
			{
				for (int i = 0; i < count; i++) session->RunFrame(hooks);
			}

			// The path of a file in the user folder, such as a saved game ("Save/fuzz", ".sav").
			static std::filesystem::path GetUserPath(const char *name, const char *extension)
			{
				return (GetTempFolder() / "user" / (std::string(name) + extension));
			}

			static std::filesystem::path GetSavePath(const char *name)
			{
				return (GetUserPath((std::string("Save/") + name).c_str(), ".sav"));
			}

		private:

			std::unique_ptr<C4::EngineSession> session;
			C4::InProcessTransport transport;
			std::unique_ptr<C4::Application> application;
			C4::EngineResult configurationResult = C4::kEngineOkay;
	};

#ifdef VARNU_FUZZ_GAME

	// An engine running the game.
	class GameSession : public EngineRun
	{
		public:

			explicit GameSession(const char *own = nullptr, const char *configuration = nullptr) : EngineRun(own, configuration), game(Start<ArenaApplication>()) {}

			ArenaApplication& GetApplication() { return (game); }

		private:

			ArenaApplication& game;
	};

	// The game with entities for its projectiles, which it does not register itself, as a world with projectiles in
	// play has them: their create messages and saves build on these. The pumpkin head's fireballs come from the
	// fireball's own model.
	class ProjectileGame : public GameSession
	{
		public:

			ProjectileGame()
			{
				for (C4::Type type : {kControllerBlast, kControllerPlasma, kControllerGrenade, kControllerRocket}) entities.push_back(std::make_unique<C4::EntityRegistration>(type, "model/Ball"));
				entities.push_back(std::make_unique<C4::EntityRegistration>(kControllerFireball, "model/Fireball/Fireball"));
			}

			// The world goes before the registrations its projectiles were built from.
			~ProjectileGame()
			{
				GetApplication().ExitGame(true);
			}

		private:

			std::vector<std::unique_ptr<C4::EntityRegistration>> entities;
	};

#endif
}
