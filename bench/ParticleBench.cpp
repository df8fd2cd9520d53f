#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/C4Time.h"
#include "game/effects/ExplosionParticleSystem.h"
#include "session/C4EngineSession.h"
#include "world/C4Packing.h"
#include "world/C4World.h"

#include "AllocationCount.h"

using namespace C4;

namespace
{
	EngineSettings BenchSettings()
	{
		EngineSettings settings;
		settings.randomSeed = 1;
		settings.moduleFolder = VARNU_BIN_DIR;
		settings.dataFolder = VARNU_DATA_DIR;
		settings.quiet = true;
		return (settings);
	}

	// One explosion's AnimateParticles with its pool full, per live particle: the burst is run to its peak once,
	// and each pass starts again from that state.
	void ExplosionAnimatePerParticle(benchmark::State& state)
	{
		EngineSession session(BenchSettings());

		// The longest lives the random numbers give keep every ember burning while long frames shed three puffs
		// per ember each, which fills the pool within a few frames.
		Math::SetRandomScript([](int32 n) { return (n - 1); }, [](float x) { return (x * 0.5F); });
		RocketExplosionParticleSystem *explosion = new RocketExplosionParticleSystem;
		explosion->Preprocess();
		TheTimeMgr->SetDeltaTime(100, 100.0F);
		int32 peak = 0;
		std::vector<uint8> peakState;
		for (int frame = 0; (frame < 20) && (peak < ExplosionParticleSystem::kMaxParticleCount); frame++)
		{
			explosion->AnimateParticles();
			if (explosion->GetLiveParticleCount() > peak)
			{
				peak = explosion->GetLiveParticleCount();
				peakState.clear();
				Packer packer(&peakState);
				explosion->Pack(packer, 0);
			}
		}

		Math::SetRandomScript(nullptr, nullptr);
		TheTimeMgr->SetDeltaTime(16, 16.0F);
		uint64 allocations = 0;
		for (auto _ : state)
		{
			state.PauseTiming();
			Unpacker unpacker(peakState.data(), static_cast<uint32>(peakState.size()));
			explosion->Unpack(unpacker, 0);
			state.ResumeTiming();

			AllocationCount::Begin();
			benchmark::DoNotOptimize(explosion->AnimateParticles());
			allocations += AllocationCount::End();
		}

		state.counters["particles"] = static_cast<double>(peak);
		state.counters["allocs_per_pass"] = static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
		state.SetItemsProcessed(state.iterations() * peak);
		delete explosion;
	}

	// Whole arena frames while ten explosions burst at once, a new ten as soon as the last has ended.
	void VarnuArenaTenExplosionsFrame(benchmark::State& state)
	{
		EngineSession session(BenchSettings());
		if ((session.LoadModule("Varnu") != kEngineOkay) || (session.LoadWorld("world/Arena") != kEngineOkay))
		{
			state.SkipWithError("module or world did not load");
			return;
		}

		// The soldier's spawn and the world's first frames build what they need once; they are not what is measured.
		for (int frame = 0; frame < 10; frame++) session.RunFrame();

		constexpr int kExplosionCount = 10;
		Link<Node> explosions[kExplosionCount];
		uint64 allocations = 0;
		for (auto _ : state)
		{
			bool burning = false;
			for (const Link<Node>& link : explosions) burning |= (link.GetTarget() != nullptr);
			if (!burning)
			{
				state.PauseTiming();
				Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
				for (int k = 0; k < kExplosionCount; k++)
				{
					RocketExplosionParticleSystem *explosion = new RocketExplosionParticleSystem;
					explosion->SetNodePosition(Point3D(18.0F + static_cast<float>(k), 5.0F, 1.0F));
					root->AppendNewSubnode(explosion);
					explosions[k] = explosion;
				}

				state.ResumeTiming();
			}

			AllocationCount::Begin();
			session.RunFrame();
			allocations += AllocationCount::End();
		}

		state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
		session.UnloadModule();
	}
}

BENCHMARK(ExplosionAnimatePerParticle);
BENCHMARK(VarnuArenaTenExplosionsFrame);
