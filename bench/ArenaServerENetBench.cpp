#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "session/C4EngineSession.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"
#include "game/actors/FighterController.h"

#include "support/PeerProcess.h"

#include "AllocationCount.h"
#include "ArenaLoad.h"

using namespace C4;

namespace
{
	constexpr uint32 kDatagramHeaderSize = 28;       // IPv4 and UDP
	constexpr auto kFrameTime = std::chrono::milliseconds(16);
	constexpr auto kGatherLimit = std::chrono::seconds(60);
	constexpr int32 kWarmFrames = 120;
	constexpr int32 kPeerSeconds = 120;              // a peer ends by itself after this even if the server is gone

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

	// The server's report lines, kept to explain a run that fails.
	class ReportLog : public ReportObserver
	{
		public:

			std::string text;

			void ReportLine(const char *line, uint32) override
			{
				text += std::string(line) + "\n";
				if (text.size() > 8192) text.erase(0, text.size() - 4096);
			}
	};

	[[gnu::noinline]] void TimedServerFrame(EngineSession& session)
	{
		session.RunFrame();
	}

	// The server of the arena over ENet on the loopback address with N − 1 client processes, each playing the busy
	// arena's input; frames are paced at 16 ms as in a real game, and only the server's own frame is timed.
	// Counters: median and 99th percentile of the server frame (µs), bytes each client received per second with the
	// UDP and IP headers, the largest datagram any client received (UDP payload), and allocations per frame (malloc
	// and new, ENet's own included).
	void ArenaServerENet(benchmark::State& state)
	{
		int32 playerCount = static_cast<int32>(state.range(0));
		bool busy = (state.range(1) != 0);

		EngineSettings settings;
		settings.frameTime = static_cast<int32>(kFrameTime.count());
		settings.randomSeed = 1;
		settings.dataFolder = VARNU_DATA_DIR;
		settings.quiet = true;

		EngineSession session(settings);
		ReportLog log;
		TheEngine->AddReportObserver(&log);
		TheNetworkMgr->SetPortOverride(0);
		std::vector<std::unique_ptr<TestSupport::PeerProcess>> peer;
		{
			ArenaApplication application;
			TheMessageMgr->SetMaxPlayerCount(kMaxPlayerCount);
			if (application.HostGame("world/Arena", 0) != kEngineOkay)
			{
				state.SkipWithError("the arena could not be hosted");
				return;
			}

			std::string port = std::to_string(TheNetworkMgr->GetLocalAddress().port);
			for (int32 n = 1; n < playerCount; n++)
			{
				std::vector<std::string> arguments = {port, std::to_string(1000 + n), std::to_string(kPeerSeconds), std::to_string(playerCount)};
				if (busy) arguments.push_back("busy");
				peer.push_back(std::make_unique<TestSupport::PeerProcess>("varnu_benchpeer", arguments, std::chrono::seconds(10)));
			}

			ArenaBench::PlayerLoad load(1000, busy);
			auto send = [](const Message& message) { TheMessageMgr->SendMessage(kPlayerServer, message); };
			auto localFrame = [&]()
			{
				ArenaPlayer *local = ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer());
				if ((local) && (!local->GetPlayerController())) send(RequestMessage(kMessageRequestSpawn));
				else if (local) load.Frame(send);
			};

			// Frames run at the game's pace while the clients join and spawn, then some more to settle.
			auto next = std::chrono::steady_clock::now();
			auto gatherEnd = next + kGatherLimit;
			int32 settled = 0;
			while (settled < kWarmFrames)
			{
				if (std::chrono::steady_clock::now() > gatherEnd)
				{
					state.SkipWithError("the clients did not all spawn in time");
					application.ExitGame(true);
					return;
				}

				localFrame();
				session.RunFrame();
				if (SoldierCount() >= playerCount) settled++;

				next += kFrameTime;
				std::this_thread::sleep_until(next);
			}

			std::vector<double> frameTime;
			frameTime.reserve(static_cast<size_t>(state.max_iterations));
			uint64 allocations = 0;
			int64 frames = 0;
			next = std::chrono::steady_clock::now();
			for (auto _ : state)
			{
				localFrame();

				AllocationCount::Begin();
				auto start = std::chrono::steady_clock::now();
				TimedServerFrame(session);
				auto end = std::chrono::steady_clock::now();
				allocations += AllocationCount::End();

				if (frameTime.size() < frameTime.capacity()) frameTime.push_back(std::chrono::duration<double, std::micro>(end - start).count());
				frames++;

				state.PauseTiming();
				next += kFrameTime;
				std::this_thread::sleep_until(next);
				state.ResumeTiming();
			}

			int32 soldiers = SoldierCount();
			std::string table = "server soldiers:";
			for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
			{
				ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
				table += " " + std::to_string(enginePlayer->GetPlayerKey()) + ":" + ((player && player->GetPlayerController()) ? std::to_string(player->GetPlayerController()->GetControllerIndex()) : "-");
			}
			log.text += table + "\n";
			application.ExitGame(true);

			std::sort(frameTime.begin(), frameTime.end());
			if (!frameTime.empty())
			{
				state.counters["median_us"] = frameTime[frameTime.size() / 2];
				state.counters["p99_us"] = frameTime[(frameTime.size() * 99) / 100];
			}

			// Each client says what it received from the moment it saw every soldier until the game ended.
			double rateSum = 0.0;
			int32 rateCount = 0;
			unsigned largest = 0;
			std::string silent;
			for (auto& p : peer)
			{
				std::string line;
				if (!p->WaitFor("received ", &line))
				{
					if (silent.empty()) silent = p->Text();
					continue;
				}

				std::istringstream fields(line.substr(9));
				unsigned long long datagrams = 0, bytes = 0;
				unsigned peerLargest = 0;
				long long ms = 0;
				fields >> datagrams >> bytes >> peerLargest >> ms;
				if ((!fields) || (ms <= 0)) continue;

				rateSum += static_cast<double>(bytes + datagrams * kDatagramHeaderSize) * 1000.0 / static_cast<double>(ms);
				rateCount++;
				largest = std::max(largest, peerLargest);
			}

			if ((playerCount > 1) && (rateCount != playerCount - 1))
			{
				silent = "not every client reported what it received; one said: " + silent + "; the server said: " + log.text;
				state.SkipWithError(silent.c_str());
			}

			state.counters["client_Bps"] = (rateCount > 0) ? rateSum / rateCount : 0.0;
			state.counters["largest_datagram"] = largest;
			state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max<int64>(frames, 1));
			state.counters["soldiers"] = soldiers;
		}
	}
}

// Second argument 1: the players change keys twice as often. Each run is 10 s of frames at the game's pace.
BENCHMARK(ArenaServerENet)->ArgNames({"players", "busy"})->Args({1, 0})->Args({8, 0})->Args({16, 0})->Args({32, 0})->Args({32, 1})->Unit(benchmark::kMicrosecond)->Iterations(625)->UseRealTime();
