// The engine's benchmark: it takes the world's camera along the benchmark path, reports the frame times and gives
// the camera back.

#include <cmath>
#include <cstdio>

#include "cameras/C4BenchmarkCamera.h"
#include "world/C4Marker.h"
#include "world/C4World.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	class BenchmarkCameraTest : public TestSupport::CodeWorldTest
	{
		protected:

			FrustumCamera *playerCamera = nullptr;

			void SetUp() override
			{
				CodeWorldTest::SetUp();
				playerCamera = new FrustumCamera(1.0F, 1.0F);
				world->SetCamera(playerCamera);
			}

			void TearDown() override
			{
				delete world;
				world = nullptr;
				delete playerCamera;
				CodeWorldTest::TearDown();
			}

			// Moves the world a frame and gives the position of its camera then.
			Point3D Step()
			{
				world->Move();
				return (world->GetCamera()->GetWorldPosition());
			}

			BenchmarkCamera *NewBenchmark(int32 frames)
			{
				BenchmarkCamera *camera = new BenchmarkCamera(1.0F, 1.0F);
				camera->SetBenchmarkFrameCount(frames);
				return (camera);
			}
	};
}

TEST_F(BenchmarkCameraTest, FliesThePathThenReportsAndGivesTheCameraBack)
{
	// The path: the marker, then its subnodes in order; 10 + 10 units long.
	LocatorMarker *marker = new LocatorMarker('bnch');
	marker->SetNodePosition(Point3D(1.0F, 2.0F, 3.0F));
	Node *corner = new Node;
	corner->SetNodePosition(Point3D(10.0F, 0.0F, 0.0F));
	Node *end = new Node;
	end->SetNodePosition(Point3D(10.0F, 10.0F, 0.0F));
	marker->AppendSubnode(corner);
	marker->AppendSubnode(end);
	world->GetRootNode()->AppendNewSubnode(marker);

	ASSERT_TRUE(NewBenchmark(4)->BeginBenchmark(world, marker));
	EXPECT_NE(world->GetCamera(), playerCamera);
	EXPECT_TRUE(GetReports().Contains("Benchmark started: 4 frames"));

	// Quarter steps along the path, looking where it goes.
	const Point3D expected[] = {Point3D(1.0F, 2.0F, 3.0F), Point3D(6.0F, 2.0F, 3.0F), Point3D(11.0F, 2.0F, 3.0F), Point3D(11.0F, 7.0F, 3.0F)};
	for (const Point3D& p : expected)
	{
		Point3D position = Step();
		EXPECT_NEAR(Magnitude(position - p), 0.0F, 1.0e-4F) << p.x << " " << p.y;
	}

	Vector3D view = world->GetCamera()->GetWorldTransform()[2];
	EXPECT_NEAR(view.y, 1.0F, 1.0e-4F);
	EXPECT_EQ(GetReports().CountContaining("Benchmark:"), 0);

	// The move after the last measured frame ends the run.
	world->Move();
	EXPECT_EQ(world->GetCamera(), playerCamera);
	EXPECT_EQ(BenchmarkCamera::FindBenchmark(world), nullptr);
	ASSERT_EQ(GetReports().CountContaining("Benchmark:"), 1);

	float mean = -1.0F, median = -1.0F, slowest = -1.0F;
	int frames = 0;
	for (const std::string& line : GetReports().GetLines())
	{
		if (line.rfind("Benchmark:", 0) == 0) std::sscanf(line.c_str(), "Benchmark: %d frames, mean %f ms, median %f ms, slowest %f ms", &frames, &mean, &median, &slowest);
	}

	EXPECT_EQ(frames, 4);
	EXPECT_GE(mean, 0.0F);
	EXPECT_GE(median, 0.0F);
	EXPECT_LE(mean, slowest);
	EXPECT_LE(median, slowest);
}

TEST_F(BenchmarkCameraTest, WithoutAPathTheCameraTurnsOrCircles)
{
	// A lone marker: the camera turns once around on the spot.
	LocatorMarker *marker = new LocatorMarker('bnch');
	marker->SetNodePosition(Point3D(4.0F, 0.0F, 1.0F));
	world->GetRootNode()->AppendNewSubnode(marker);

	ASSERT_TRUE(NewBenchmark(4)->BeginBenchmark(world, marker));
	for (int frame = 0; frame < 4; frame++)
	{
		EXPECT_NEAR(Magnitude(Step() - Point3D(4.0F, 0.0F, 1.0F)), 0.0F, 1.0e-4F);
		if (frame == 2)
		{
			EXPECT_NEAR(world->GetCamera()->GetWorldTransform()[2].x, -1.0F, 1.0e-4F);
		}
	}

	world->Move();
	EXPECT_EQ(world->GetCamera(), playerCamera);

	// No marker: the camera circles the world origin, looking at it.
	ASSERT_TRUE(NewBenchmark(8)->BeginBenchmark(world, nullptr));
	for (int frame = 0; frame < 8; frame++)
	{
		Point3D position = Step();
		EXPECT_NEAR(std::sqrt(position.x * position.x + position.y * position.y), BenchmarkCamera::kDefaultSweepRadius, 1.0e-3F);
		EXPECT_NEAR(position.z, BenchmarkCamera::kDefaultSweepHeight, 1.0e-4F);

		Vector3D view = world->GetCamera()->GetWorldTransform()[2];
		EXPECT_GT(view * (Point3D(0.0F, 0.0F, 0.0F) - position), 0.99F * Magnitude(Point3D(0.0F, 0.0F, 0.0F) - position));
	}

	world->Move();
	EXPECT_EQ(world->GetCamera(), playerCamera);
}

TEST_F(BenchmarkCameraTest, RunsThatCannotStartOrCannotFinish)
{
	// No world, or a run already going: the new camera is deleted at once and reported.
	EXPECT_FALSE(NewBenchmark(4)->BeginBenchmark(nullptr, nullptr));
	ASSERT_TRUE(NewBenchmark(4)->BeginBenchmark(world, nullptr));
	BenchmarkCamera *running = BenchmarkCamera::FindBenchmark(world);
	EXPECT_FALSE(NewBenchmark(4)->BeginBenchmark(world, nullptr));
	EXPECT_EQ(BenchmarkCamera::FindBenchmark(world), running);
	EXPECT_EQ(GetReports().CountContaining("Benchmark not started"), 2);

	// The world goes in the middle of the run: the camera goes with it, without a report.
	Step();
	delete world;
	world = nullptr;
	EXPECT_EQ(BenchmarkCamera::FindBenchmark(nullptr), nullptr);
	EXPECT_EQ(GetReports().CountContaining("Benchmark:"), 0);
}
