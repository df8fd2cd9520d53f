#include <benchmark/benchmark.h>

#include "session/C4EngineSession.h"

using namespace C4;

namespace
{
	// Whole engine frames of a module in its bundled world: the per-frame cost that every later change adds to.
	void RunModuleFrames(benchmark::State& state, const char *module, const char *world)
	{
		EngineSettings settings;
		settings.randomSeed = 1;
		settings.moduleFolder = VARNU_BIN_DIR;
		settings.dataFolder = VARNU_DATA_DIR;
		settings.quiet = true;

		EngineSession session(settings);
		if ((session.LoadModule(module) != kEngineOkay) || (session.LoadWorld(world) != kEngineOkay))
		{
			state.SkipWithError("module or world did not load");
			return;
		}

		for (auto _ : state)
		{
			session.RunFrame();
		}

		session.UnloadModule();
	}

	void RuvelloFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Ruvello", "world/Ruvello");
	}

	void KelvaneFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Kelvane", "world/Kelvane");
	}

	void VarnuArenaFrame(benchmark::State& state)
	{
		RunModuleFrames(state, "Varnu", "world/Arena");
	}
}

BENCHMARK(RuvelloFrame);
BENCHMARK(KelvaneFrame);
BENCHMARK(VarnuArenaFrame);
