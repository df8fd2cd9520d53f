#include <benchmark/benchmark.h>

#include "ArenaHost.h"

using namespace C4;
using namespace ArenaBench;

namespace
{
	// A server hosting the arena with N − 1 clients on the in-process network; every player walks and turns as the
	// load says. Counters: median and 99th percentile of the server frame (µs), bytes per client per second with
	// the datagram headers, the largest datagram and the allocations per frame.
	void ArenaServerFrame(benchmark::State& state)
	{
		int32 playerCount = static_cast<int32>(state.range(0));
		bool busy = (state.range(1) != 0);

		ArenaHost host(playerCount, busy);
		if (!host.Hosted())
		{
			state.SkipWithError("the arena could not be hosted");
			return;
		}

		host.Warm();
		int32 soldierCount = host.SoldierCount();

		FrameRecord record;
		host.GetTransport().ClearCounts();
		for (auto _ : state)
		{
			host.PlayerFrame();
			record.Time([&] { TimedServerFrame(host.GetSession()); });
		}

		record.Report(state, host.GetTransport());
		state.counters["soldiers"] = soldierCount;
	}
}

// Second argument 1: the players change keys twice as often.
BENCHMARK(ArenaServerFrame)->ArgNames({"players", "busy"})->Args({1, 0})->Args({8, 0})->Args({16, 0})->Args({32, 0})->Args({32, 1})->Unit(benchmark::kMicrosecond)->Iterations(3000);
