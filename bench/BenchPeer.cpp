// One client of the arena benchmark over the real transport: it joins the server on the loopback address, asks for
// a soldier and plays the busy arena's input every 16 ms frame. Once it sees every player's soldier it counts what
// it receives, and when the server ends the game or its time is up it prints that (what the engine reports goes
// to stdout too, after "report "):
//
//   varnu_benchpeer <port> <seed> <seconds> <players> [busy]
//   -> "joined", "counting", then "received <datagrams> <bytes> <largest datagram> <ms counted>"
//
// It moves itself off the processors the server was pinned to, so that it does not take the server's time.

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "session/C4EngineSession.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"

#include "ArenaLoad.h"

using namespace C4;

namespace
{
	constexpr auto kFrameTime = std::chrono::milliseconds(16);

	// The inherited processor set is the server's; take the others when there are any.
	void LeaveServerProcessors()
	{
		cpu_set_t own;
		if (sched_getaffinity(0, sizeof(own), &own) != 0) return;

		long online = sysconf(_SC_NPROCESSORS_ONLN);
		cpu_set_t others;
		CPU_ZERO(&others);
		for (long i = 0; (i < online) && (i < CPU_SETSIZE); i++)
		{
			if (!CPU_ISSET(i, &own)) CPU_SET(i, &others);
		}

		if (CPU_COUNT(&others) != 0) sched_setaffinity(0, sizeof(others), &others);
	}

	// What the engine and the game report, passed on, so that a client that fails says why.
	class ReportPrinter : public ReportObserver
	{
		public:

			void ReportLine(const char *text, uint32) override
			{
				std::printf("report %s\n", text);
				std::fflush(stdout);
			}
	};

	int32 SoldierCount()
	{
		int32 count = 0;
		for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
		{
			ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
			if ((player) && (player->GetPlayerController())) count++;
		}

		return (count);
	}

	void Say(const char *text)
	{
		std::printf("%s\n", text);
		std::fflush(stdout);
	}

	int Run(int argc, char **argv)
	{
		if (argc < 5) return (2);
		uint16 port = static_cast<uint16>(std::atoi(argv[1]));
		uint32 seed = static_cast<uint32>(std::strtoul(argv[2], nullptr, 10));
		int seconds = std::atoi(argv[3]);
		int32 players = std::atoi(argv[4]);
		bool busy = ((argc >= 6) && (std::strcmp(argv[5], "busy") == 0));
		if ((port == 0) || (seconds <= 0) || (players <= 0)) return (2);

		LeaveServerProcessors();

		EngineSettings settings;
		settings.quiet = true;
		settings.randomSeed = seed;
		settings.dataFolder = VARNU_DATA_DIR;
		EngineSession session(settings);
		ReportPrinter printer;
		TheEngine->AddReportObserver(&printer);
		std::string name = "peer" + std::to_string(seed);
		TheEngine->InitVariable("playerName", name.c_str())->SetValue(name.c_str());
		TheNetworkMgr->SetPortOverride(0);

		int result = 1;
		{
			ArenaApplication application;
			TheNetworkMgr->SetProtocol(ArenaApplication::kHostProtocol);
			if ((TheMessageMgr->BeginMultiplayerGame(false) != kEngineOkay) || (TheMessageMgr->Connect(NetworkAddress(kLoopbackAddress, port)) != kEngineOkay))
			{
				Say("cannot join");
				return (1);
			}

			ArenaBench::PlayerLoad load(seed, busy);
			auto send = [](const Message& message) { TheMessageMgr->SendMessage(kPlayerServer, message); };

			auto start = std::chrono::steady_clock::now();
			auto limit = start + std::chrono::seconds(seconds);
			auto next = start;
			auto counting = start;
			bool joined = false;
			bool counted = false;
			int32 mostSoldiers = 0;
			TransportStatistics atStart;
			while (std::chrono::steady_clock::now() < limit)
			{
				session.RunFrame();

				ArenaPlayer *local = ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer());
				if ((local) && (TheMessageMgr->Synchronized()))
				{
					if (!joined)
					{
						joined = true;
						Say("joined");
					}

					if (!local->GetPlayerController())
					{
						send(RequestMessage(kMessageRequestSpawn));
					}
					else
					{
						mostSoldiers = std::max(mostSoldiers, SoldierCount());
						if ((!counted) && (SoldierCount() >= players))
						{
							counted = true;
							counting = std::chrono::steady_clock::now();
							atStart = TheNetworkMgr->GetTransport()->GetStatistics();
							Say("counting");
						}

						load.Frame(send);
					}
				}
				else if (joined)
				{
					// The server ended the game.
					Say("ended");
					break;
				}

				next += kFrameTime;
				std::this_thread::sleep_until(next);
			}

			if (counted)
			{
				TransportStatistics statistics = TheNetworkMgr->GetTransport()->GetStatistics();
				long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - counting).count();
				std::printf("received %llu %llu %u %lld\n", static_cast<unsigned long long>(statistics.receivedDatagrams - atStart.receivedDatagrams), static_cast<unsigned long long>(statistics.receivedBytes - atStart.receivedBytes), statistics.largestReceivedDatagram, ms);
				std::fflush(stdout);
				result = 0;
			}
			else
			{
				std::printf("never counted: at most %d soldiers seen\n", mostSoldiers);
				std::fflush(stdout);
			}

			application.ExitGame(true);
		}

		printer.Detach();
		return (result);
	}
}

int main(int argc, char **argv)
{
	return (Run(argc, argv));
}
