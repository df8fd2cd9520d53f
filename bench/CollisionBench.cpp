/*
 * Times sphere and capsule sweeps against one turned box, 1024 sweeps to each benchmark iteration.
 * Both benchmarks read the same set, built once from a fixed seed, so their figures cover the same
 * paths. Each fetches the set before its timed loop, which keeps the building out of the
 * measurement.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "physics/C4Collision.h"

using namespace C4;

namespace
{
	constexpr int kSweepCount = 1024;

	struct SweepSet
	{
		Transform4D		boxToWorld;
		Vector3D		boxMin, boxMax;
		// The path ends are in world space, while boxMin and boxMax are in the box's own space.
		Point3D			start[kSweepCount];
		Point3D			end[kSweepCount];
	};

	// A turned box among short character-sized steps, some of which touch it, so that the early rejection, the
	// starting-contact and the contact paths are all timed; the "hit share" counter says how many do.
	const SweepSet& GetSweepSet()
	{
		static const SweepSet set = []()
		{
			SweepSet s;
			Matrix3D m;
			m.SetRotationAboutAxis(0.6F, Vector3D(0.3F, 1.0F, 0.5F));
			s.boxToWorld = Transform4D(m, Point3D(2.0F, 1.0F, 0.0F));
			s.boxMin.Set(-1.0F, -1.5F, -0.5F);
			s.boxMax.Set(1.0F, 1.5F, 0.5F);

			std::mt19937 random(2024);
			std::uniform_real_distribution<float> position(-3.0F, 3.0F), step(-1.0F, 1.0F);
			for (int i = 0; i < kSweepCount; i++)
			{
				// Starts are drawn within 3 units of the box's centre on each of its own axes,
				// then carried to world space, so they surround it wherever it is placed.
				s.start[i] = s.boxToWorld * Point3D(position(random), position(random), position(random));
				// At most 1 unit per axis, so no step is longer than about 1.73.
				s.end[i] = s.start[i] + Vector3D(step(random), step(random), step(random));
			}

			return (s);
		}();

		return (set);
	}

	void SweepSphereBoxBench(benchmark::State& state)
	{
		const SweepSet& s = GetSweepSet();
		int hits = 0;
		for (auto _ : state)
		{
			for (int i = 0; i < kSweepCount; i++)
			{
				CollisionHit hit;
				hits += SweepSphereBox(s.start[i], s.end[i], 0.4F, s.boxToWorld, s.boxMin, s.boxMax, &hit);
				benchmark::DoNotOptimize(hit);
			}
		}

		state.SetItemsProcessed(state.iterations() * kSweepCount);
		// Hits add up over every iteration, so the divisor does too: 2560 hits in 10 iterations
		// give 2560 / 10240 = 0.25.
		state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * kSweepCount);
	}

	void SweepCapsuleBoxBench(benchmark::State& state)
	{
		const SweepSet& s = GetSweepSet();
		const Vector3D axis(0.0F, 0.0F, 1.0F);
		int hits = 0;
		for (auto _ : state)
		{
			for (int i = 0; i < kSweepCount; i++)
			{
				CollisionHit hit;
				hits += SweepCapsuleBox(s.start[i], s.end[i], 0.4F, axis, s.boxToWorld, s.boxMin, s.boxMax, &hit);
				benchmark::DoNotOptimize(hit);
			}
		}

		state.SetItemsProcessed(state.iterations() * kSweepCount);
		state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * kSweepCount);
	}
}

BENCHMARK(SweepSphereBoxBench);
BENCHMARK(SweepCapsuleBoxBench);
