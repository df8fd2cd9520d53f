// One client of the arena benchmark over the real transport: it joins the server on the loopback address, asks for
// a soldier, plays the busy arena's input every 16 ms frame, and when the server ends the game or its time is up
// prints what it received:
//
//   varnu_benchpeer <port> <seed> <seconds> [busy]
//   -> "joined", then "received <datagrams> <bytes> <largest datagram> <ms from spawn to end>"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "session/C4EngineSession.h"

#include "world/ArenaApplication.h"
#include "world/ArenaPlayer.h"

#include "ArenaLoad.h"

using namespace C4;

namespace
{
	constexpr auto kFrameTime = std::chrono::milliseconds(16);

	int Run(int argc, char **argv)
	{
		if (argc < 4) return (2);
		uint16 port = static_cast<uint16>(std::atoi(argv[1]));
		uint32 seed = static_cast<uint32>(std::strtoul(argv[2], nullptr, 10));
		int seconds = std::atoi(argv[3]);
		bool busy = ((argc >= 5) && (std::strcmp(argv[4], "busy") == 0));
		if ((port == 0) || (seconds <= 0)) return (2);

		EngineSettings settings;
		settings.quiet = true;
		settings.randomSeed = seed;
		settings.dataFolder = VARNU_DATA_DIR;
		EngineSession session(settings);
		std::string name = "peer" + std::to_string(seed);
		TheEngine->InitVariable("playerName", name.c_str())->SetValue(name.c_str());
		TheNetworkMgr->SetPortOverride(0);

		int result = 1;
		{
			ArenaApplication application;
			TheNetworkMgr->SetProtocol(ArenaApplication::kHostProtocol);
			if ((TheMessageMgr->BeginMultiplayerGame(false) != kEngineOkay) || (TheMessageMgr->Connect(NetworkAddress(kLoopbackAddress, port)) != kEngineOkay))
			{
				std::printf("cannot join\n");
				return (1);
			}

			ArenaBench::PlayerLoad load(seed, busy);
			auto send = [](const Message& message) { TheMessageMgr->SendMessage(kPlayerServer, message); };

			auto start = std::chrono::steady_clock::now();
			auto limit = start + std::chrono::seconds(seconds);
			auto next = start;
			auto playing = start;
			bool joined = false;
			bool spawned = false;
			TransportStatistics atSpawn;
			while (std::chrono::steady_clock::now() < limit)
			{
				session.RunFrame();

				ArenaPlayer *local = ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer());
				bool synchronized = ((local) && (TheMessageMgr->Synchronized()));
				if (synchronized)
				{
					if (!joined)
					{
						joined = true;
						std::printf("joined\n");
						std::fflush(stdout);
					}

					if (!local->GetPlayerController())
					{
						send(RequestMessage(kMessageRequestSpawn));
					}
					else
					{
						if (!spawned)
						{
							spawned = true;
							playing = std::chrono::steady_clock::now();
							atSpawn = TheNetworkMgr->GetTransport()->GetStatistics();
						}

						load.Frame(send);
					}
				}
				else if (joined)
				{
					// The server ended the game.
					break;
				}

				next += kFrameTime;
				std::this_thread::sleep_until(next);
			}

			if (spawned)
			{
				TransportStatistics statistics = TheNetworkMgr->GetTransport()->GetStatistics();
				long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - playing).count();
				std::printf("received %llu %llu %u %lld\n", static_cast<unsigned long long>(statistics.receivedDatagrams - atSpawn.receivedDatagrams), static_cast<unsigned long long>(statistics.receivedBytes - atSpawn.receivedBytes), statistics.largestReceivedDatagram, ms);
				result = 0;
			}
			else
			{
				std::printf("never spawned\n");
			}

			std::fflush(stdout);
			application.ExitGame(true);
		}

		return (result);
	}
}

int main(int argc, char **argv)
{
	return (Run(argc, argv));
}
