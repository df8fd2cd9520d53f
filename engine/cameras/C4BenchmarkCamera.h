#pragma once

#include "cameras/C4Camera.h"

namespace C4
{
	class Marker;
	class World;

	// The engine's frame-rate benchmark. BeginBenchmark takes over the world's camera: for a fixed number of frames
	// the camera flies along the benchmark path, then the engine reports the frame times on the console (count, mean,
	// median and slowest frame, in ms of wall time from one camera move to the next, so each sample is one whole
	// frame) and gives the world back the camera it had. The engine owns the camera from BeginBenchmark on and
	// deletes it when the run ends or its world goes away.
	//
	// The path starts at the marker given: the camera moves at an even pace through the world positions of the
	// marker and then of its subnodes in order, looking where it goes; a marker without subnodes turns the camera
	// once around on the spot. Without a marker the camera circles the world origin, looking at it.
	class BenchmarkCamera : public FrustumCamera, public ListElement<BenchmarkCamera>
	{
		public:

			static constexpr int32 kDefaultFrameCount = 300;
			static constexpr int32 kMaxFrameCount = 2000;
			static constexpr int32 kMaxPathPointCount = 64;
			static constexpr float kDefaultSweepRadius = 8.0F;
			static constexpr float kDefaultSweepHeight = 2.0F;

			BenchmarkCamera(float focalLength, float aspectRatio);
			~BenchmarkCamera() override;

			// Frames measured by the next run (1 to kMaxFrameCount; other values are held at the nearer end).
			int32 GetBenchmarkFrameCount() const { return (frameCount); }
			void SetBenchmarkFrameCount(int32 count);

			// Starts the run in the world. Without a world, or while another benchmark runs in it, the camera is
			// deleted at once (the reason reported) and false returned; either way the caller must not use the
			// pointer afterwards.
			bool BeginBenchmark(World *world, const Marker *marker);

			void Move() override;

			// Ends every run in the world without a report; the world is going away.
			static void EndBenchmarks(World *world);

			// The benchmark running in the world, or null.
			static BenchmarkCamera *FindBenchmark(const World *world);

		private:

			World *benchmarkWorld = nullptr;
			Link<Camera> previousCamera;

			int32 frameCount = kDefaultFrameCount;
			int32 movesDone = 0;
			int64 lastMoveTime = 0;
			float frameTimeMs[kMaxFrameCount];

			int32 pathPointCount = 0;
			Point3D pathPoint[kMaxPathPointCount];
			float pathLength = 0.0F;
			float startAzimuth = 0.0F;

			void PlaceCamera(float t);
			void FinishBenchmark();
	};
}
