// One machine of the soak run, on the loopback address: the host hosts the arena, a joiner joins it; each asks for a
// soldier and walks, turns and jumps at random from its seed, and the host saves the game now and then. A joiner
// given a time to leave leaves then. At the stop time every machine ends its walk; once the soldiers have come to
// rest each prints where it sees every soldier, then the joiners leave a little later and the host waits for them.
// Times are milliseconds of the system clock, so that processes started apart agree on them.
//
//   varnu_soakpeer host <seed> <stop ms> <save folder>
//     -> "port <port>", "bound <units>", "view <player> <x> <y> <z>" for each soldier, "views", "done"
//   varnu_soakpeer join <port> <seed> <stop ms> [<leave ms>]
//     -> "joined", then "left" (when leaving early) or the views and "done"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "physics/C4Character.h"
#include "session/C4EngineSession.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"
#include "game/actors/FighterController.h"

#include "ArenaLoad.h"

using namespace C4;

namespace
{
	constexpr auto kFrameTime = std::chrono::milliseconds(16);
	constexpr long long kSettleMs = 3000;         // from the stop until the views are printed
	constexpr long long kStayMs = 2000;           // a joiner stays this long after its views, so the host sees it
	constexpr long long kLeaveWaitMs = 10000;     // the host's wait for the joiners to go
	constexpr long long kJoinLimitMs = 30000;     // a joiner that is not in the game by then gives up
	constexpr int32 kPeerTimeoutMs = 5000;

	long long NowMs()
	{
		return (std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
	}

	void Say(const std::string& line)
	{
		std::printf("%s\n", line.c_str());
		std::fflush(stdout);
	}

	// What the engine and the game report, passed on, so that a failed run's log says what happened.
	class ReportPrinter : public ReportObserver
	{
		public:

			void ReportLine(const char *text, uint32) override { Say(std::string("report ") + text); }
	};

	// Players in the game and those of them with a soldier.
	void PrintStatus(long long now)
	{
		int32 players = 0;
		int32 soldiers = 0;
		for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
		{
			ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
			players++;
			if ((player) && (player->GetPlayerController())) soldiers++;
		}

		Say("status " + std::to_string(now) + " players " + std::to_string(players) + " soldiers " + std::to_string(soldiers));
	}

	void PrintViews()
	{
		for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
		{
			ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
			FighterController *fighter = (player) ? player->GetPlayerController() : nullptr;
			const Node *node = (fighter) ? fighter->GetTargetNode() : nullptr;
			if (!node) continue;

			const Point3D& p = node->GetWorldPosition();
			char text[96];
			std::snprintf(text, sizeof(text), "view %d %.3f %.3f %.3f", static_cast<int>(player->GetPlayerKey()), p.x, p.y, p.z);
			Say(text);
		}

		Say("views");
	}

	// Plays the local player: asks for a soldier until it has one, then walks at random until the stop.
	class LocalPlay
	{
		public:

			explicit LocalPlay(uint32 seed) : load(seed, true) {}

			void Frame(bool stopped)
			{
				auto send = [](const Message& message) { TheMessageMgr->SendMessage(kPlayerServer, message); };
				ArenaPlayer *local = ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer());
				if (!local) return;

				if (!local->GetPlayerController())
				{
					if (!stopped) send(RequestMessage(kMessageRequestSpawn));
				}
				else if (stopped)
				{
					if (!ended) load.Stop(send);
					ended = true;
				}
				else
				{
					load.Frame(send);
				}
			}

		private:

			ArenaBench::PlayerLoad load;
			bool ended = false;
	};

	int Host(EngineSession& session, uint32 seed, long long stopMs, const char *saveFolder)
	{
		TheEngine->SetUserFolder(saveFolder);

		ArenaApplication application;
		TheMessageMgr->SetMaxPlayerCount(kMaxPlayerCount);
		if (application.HostGame("world/Arena", 0) != kEngineOkay)
		{
			Say("cannot host");
			return (1);
		}

		Say("port " + std::to_string(TheNetworkMgr->GetLocalAddress().port));
		Say("bound " + std::to_string(CharacterController::kMaxCorrectionDistance));

		std::mt19937 random(seed);
		LocalPlay play(seed);
		int32 saves = 0;
		int32 failedSaves = 0;
		int32 nextSave = 60 + static_cast<int32>(random() % 120);
		bool viewed = false;
		int32 frame = 0;
		int result = 1;
		auto next = std::chrono::steady_clock::now();
		for (;;)
		{
			long long now = NowMs();
			play.Frame(now >= stopMs);
			session.RunFrame();

			if (++frame % 120 == 0) PrintStatus(now);

			if ((now < stopMs) && (--nextSave <= 0))
			{
				nextSave = 60 + static_cast<int32>(random() % 120);
				if (application.SaveGame("Soak") == kEngineOkay) saves++;
				else failedSaves++;
			}

			if ((!viewed) && (now >= stopMs + kSettleMs))
			{
				viewed = true;
				PrintViews();
			}

			// Done once every joiner has gone, or given up on them.
			if ((viewed) && ((TheMessageMgr->GetFirstPlayer() == TheMessageMgr->GetLocalPlayer()) && (!TheMessageMgr->GetLocalPlayer()->Next())))
			{
				result = 0;
				break;
			}

			if (now >= stopMs + kSettleMs + kLeaveWaitMs)
			{
				Say("joiners did not leave");
				break;
			}

			next += kFrameTime;
			std::this_thread::sleep_until(next);
		}

		Say("saves " + std::to_string(saves) + " failed " + std::to_string(failedSaves));
		if ((saves == 0) || (failedSaves != 0)) result = 1;

		application.ExitGame(true);
		return (result);
	}

	int Join(EngineSession& session, uint16 port, uint32 seed, long long stopMs, long long leaveMs)
	{
		ArenaApplication application;
		TheNetworkMgr->SetProtocol(ArenaApplication::kHostProtocol);
		if ((TheMessageMgr->BeginMultiplayerGame(false) != kEngineOkay) || (TheMessageMgr->Connect(NetworkAddress(kLoopbackAddress, port)) != kEngineOkay))
		{
			Say("cannot join");
			return (1);
		}

		LocalPlay play(seed);
		long long start = NowMs();
		bool joined = false;
		bool viewed = false;
		int result = 1;
		auto next = std::chrono::steady_clock::now();
		for (;;)
		{
			long long now = NowMs();
			bool synchronized = ((TheMessageMgr->GetLocalPlayer()) && (TheMessageMgr->Synchronized()));
			if ((synchronized) && (!joined))
			{
				joined = true;
				Say("joined");
			}
			else if ((!synchronized) && (joined))
			{
				Say("the host ended the game");
				break;
			}
			else if ((!joined) && (now - start > kJoinLimitMs))
			{
				Say("never joined");
				break;
			}

			if (synchronized) play.Frame(now >= stopMs);
			session.RunFrame();

			if ((leaveMs > 0) && (now >= leaveMs))
			{
				Say("left");
				result = 0;
				break;
			}

			if ((!viewed) && (now >= stopMs + kSettleMs))
			{
				viewed = true;
				PrintViews();
			}

			if (now >= stopMs + kSettleMs + kStayMs)
			{
				result = 0;
				break;
			}

			next += kFrameTime;
			std::this_thread::sleep_until(next);
		}

		application.ExitGame(true);
		return (result);
	}

	int Run(int argc, char **argv)
	{
		if (argc < 2) return (2);

		EngineSettings settings;
		settings.quiet = true;
		settings.dataFolder = VARNU_DATA_DIR;
		bool host = (std::strcmp(argv[1], "host") == 0);
		if ((host) && (argc < 5)) return (2);
		if ((!host) && ((std::strcmp(argv[1], "join") != 0) || (argc < 5))) return (2);

		uint32 seed = static_cast<uint32>(std::strtoul(argv[host ? 2 : 3], nullptr, 10));
		long long stopMs = std::atoll(argv[host ? 3 : 4]);
		settings.randomSeed = seed;

		EngineSession session(settings);
		ReportPrinter printer;
		TheEngine->AddReportObserver(&printer);
		std::string name = ((host) ? "host" : "joiner") + std::to_string(seed);
		TheEngine->InitVariable("playerName", name.c_str())->SetValue(name.c_str());
		TheNetworkMgr->SetPortOverride(0);
		TheNetworkMgr->SetPeerTimeout(kPeerTimeoutMs);

		int result;
		if (host)
		{
			result = Host(session, seed, stopMs, argv[4]);
		}
		else
		{
			uint16 port = static_cast<uint16>(std::atoi(argv[2]));
			long long leaveMs = (argc >= 6) ? std::atoll(argv[5]) : 0;
			result = (port != 0) ? Join(session, port, seed, stopMs, leaveMs) : 2;
		}

		printer.Detach();
		Say((result == 0) ? "done" : "failed");
		return (result);
	}
}

int main(int argc, char **argv)
{
	return (Run(argc, argv));
}
