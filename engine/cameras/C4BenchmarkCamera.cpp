/*
 * Flies a camera along a path for a fixed number of frames and measures the wall time between its
 * moves. BeginBenchmark copies the path, remembers the world's camera and puts this one in its
 * place; each Move then records a sample and places the camera for the next frame. The move after
 * the last frame reports the figures, restores the old camera and deletes this object. A static
 * list of running cameras lets a run be found or ended by its world.
 */
#include "cameras/C4BenchmarkCamera.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/C4Engine.h"
#include "world/C4Marker.h"
#include "world/C4World.h"

namespace C4
{
	namespace
	{
		// The runs in progress, so a world that goes away can end its own. Never destroyed, like the registries.
		List<BenchmarkCamera>& BenchmarkList()
		{
			static List<BenchmarkCamera> *list = new List<BenchmarkCamera>;
			return (*list);
		}

		int64 GetWallTimeNs()
		{
			// The steady clock never runs backwards, so a change of the system time cannot spoil a
			// sample.
			return (std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
		}
	}

	BenchmarkCamera::BenchmarkCamera(float focal, float aspect) : FrustumCamera(focal, aspect)
	{
	}

	BenchmarkCamera::~BenchmarkCamera()
	{
		// Deleted while it still runs: the world gets its camera back.
		if ((benchmarkWorld) && (benchmarkWorld->GetCamera() == this)) benchmarkWorld->SetCamera(previousCamera);
	}

	void BenchmarkCamera::SetBenchmarkFrameCount(int32 count)
	{
		frameCount = (count < 1) ? 1 : ((count > kMaxFrameCount) ? kMaxFrameCount : count);
	}

	BenchmarkCamera *BenchmarkCamera::FindBenchmark(const World *world)
	{
		for (BenchmarkCamera *camera = BenchmarkList().First(); camera; camera = camera->ListElement<BenchmarkCamera>::Next())
		{
			if (camera->benchmarkWorld == world) return (camera);
		}

		return (nullptr);
	}

	void BenchmarkCamera::EndBenchmarks(World *world)
	{
		BenchmarkCamera *camera = BenchmarkList().First();
		while (camera)
		{
			// Fetched first, because the camera may be deleted below.
			BenchmarkCamera *next = camera->ListElement<BenchmarkCamera>::Next();
			if (camera->benchmarkWorld == world)
			{
				// Cleared so that the destructor does not set a camera on a world that is going
				// away.
				camera->benchmarkWorld = nullptr;
				delete camera;
			}

			camera = next;
		}
	}

	bool BenchmarkCamera::BeginBenchmark(World *world, const Marker *marker)
	{
		if ((!world) || (FindBenchmark(world)))
		{
			if (TheEngine) TheEngine->Report((world) ? "Benchmark not started: one is already running" : "Benchmark not started: no world is loaded", kReportError);
			delete this;
			return (false);
		}

		pathPointCount = 0;
		pathLength = 0.0F;
		startAzimuth = 0.0F;
		if (marker)
		{
			const Transform4D& transform = marker->GetWorldTransform();
			Vector3D x = transform[0];
			// The heading of the marker's x axis, used when the path itself gives no direction.
			startAzimuth = std::atan2(x.y, x.x);

			// World positions are copied here, so the run does not depend on the marker
			// afterwards.
			pathPoint[pathPointCount++] = marker->GetWorldPosition();
			// The marker takes the first of the 64 places, so subnodes after the 63rd are left
			// out.
			for (const Node *node = marker->GetFirstSubnode(); (node) && (pathPointCount < kMaxPathPointCount); node = node->GetNextSubnode())
			{
				pathPoint[pathPointCount] = node->GetWorldPosition();
				pathLength += Magnitude(pathPoint[pathPointCount] - pathPoint[pathPointCount - 1]);
				pathPointCount++;
			}
		}

		benchmarkWorld = world;
		previousCamera = world->GetCamera();
		movesDone = 0;
		BenchmarkList().Append(this);

		PlaceCamera(0.0F);
		world->SetCamera(this);

		if (TheEngine) TheEngine->Reportf(0, "Benchmark started: %d frames", frameCount);
		return (true);
	}

	// Here t is the fraction of the run done, from 0 up to but not including 1.
	void BenchmarkCamera::PlaceCamera(float t)
	{
		if (pathPointCount == 0)
		{
			// At t = 0.25 the camera stands at (0, 8, 2); adding pi to the angle turns it back
			// towards the origin, and the negative altitude tilts it down.
			float angle = t * K::two_pi;
			Point3D position(kDefaultSweepRadius * std::cos(angle), kDefaultSweepRadius * std::sin(angle), kDefaultSweepHeight);
			SetViewAngles(position, angle + K::pi, std::atan2(-kDefaultSweepHeight, kDefaultSweepRadius));
			return;
		}

		if ((pathPointCount == 1) || (pathLength < 1.0e-4F))
		{
			SetViewAngles(pathPoint[0], startAzimuth + t * K::two_pi, 0.0F);
			return;
		}

		float distance = t * pathLength;
		int32 segment = 0;
		// Walks off whole segments until the distance falls within one. With segments of 3 and 5
		// units and t = 0.5, the distance 4 leaves 1 in the second segment, so u is 0.2. The loop
		// stops at the last segment, which takes up any rounding remainder.
		for (; segment < pathPointCount - 2; segment++)
		{
			float length = Magnitude(pathPoint[segment + 1] - pathPoint[segment]);
			if (distance <= length) break;
			distance -= length;
		}

		Vector3D direction = pathPoint[segment + 1] - pathPoint[segment];
		float length = Magnitude(direction);
		// Two points in the same place give a segment without length, which must not be divided
		// by.
		float u = (length > 1.0e-6F) ? Math::Clamp(distance / length, 0.0F, 1.0F) : 0.0F;
		Point3D position = pathPoint[segment] + direction * u;

		float horizontal = std::sqrt(direction.x * direction.x + direction.y * direction.y);
		// A vertical segment has no heading of its own.
		float azimuth = (horizontal > 1.0e-6F) ? std::atan2(direction.y, direction.x) : startAzimuth;
		SetViewAngles(position, azimuth, std::atan2(direction.z, horizontal));
	}

	void BenchmarkCamera::Move()
	{
		int64 now = GetWallTimeNs();
		// A sample belongs to the previous move, so the first move only starts the clock. A run of
		// 300 frames takes 301 moves, and the last one fills frameTimeMs[299].
		if (movesDone > 0) frameTimeMs[movesDone - 1] = static_cast<float>(static_cast<double>(now - lastMoveTime) * 1.0e-6);
		lastMoveTime = now;

		if (movesDone >= frameCount)
		{
			FinishBenchmark();
			return;
		}

		PlaceCamera(static_cast<float>(movesDone) / static_cast<float>(frameCount));
		movesDone++;
	}

	void BenchmarkCamera::FinishBenchmark()
	{
		float sorted[kMaxFrameCount];
		double total = 0.0;
		for (int32 i = 0; i < frameCount; i++)
		{
			sorted[i] = frameTimeMs[i];
			total += frameTimeMs[i];
		}

		std::sort(sorted, sorted + frameCount);
		int32 half = frameCount / 2;
		// An even count has no middle sample: of 4 sorted values, the mean of [1] and [2] is
		// taken.
		double median = (frameCount & 1) ? sorted[half] : (static_cast<double>(sorted[half - 1]) + sorted[half]) * 0.5;

		if (TheEngine) TheEngine->Reportf(0, "Benchmark: %d frames, mean %.3f ms, median %.3f ms, slowest %.3f ms", frameCount, total / frameCount, median, static_cast<double>(sorted[frameCount - 1]));

		// The world gets its camera back before this one goes; its Move returns straight after.
		World *world = benchmarkWorld;
		// Cleared so that the destructor does not restore the camera a second time.
		benchmarkWorld = nullptr;
		if (world->GetCamera() == this) world->SetCamera(previousCamera);
		delete this;
	}
}
