// The spectator camera of a Ruvello world: where it starts, and the actions that fly it.

#include <cmath>

#include "BallWorld.h"
#include "interface/C4Input.h"
#include "support/RuvelloTestSupport.h"

using namespace C4;
using Ruvello::BallWorld;

TEST_F(RuvelloTest, SpectatorStartsAtTheLastRootZoneLocator)
{
	struct Case
	{
		const char *world;
		Point3D position;
		float azimuth, altitude;
	};

	// Angles are in radians, taken from the direction of the locator's x axis: an azimuth of 0.75
	// pi looks along (-0.707, 0.707). The last two rows are the fallbacks, which differ: the
	// origin when there is no locator, one unit up when there is no zone.
	const Case cases[] =
	{
		// The second root locator wins; the sub-zone's is ignored. Its x axis points 30° up.
		{"world/Spectators", Point3D(4.0F, 5.0F, 6.0F), 0.0F, K::pi / 6.0F},
		{"world/SpectatorTurned", Point3D(-1.0F, 0.0F, 2.0F), K::pi * 0.75F, 0.0F},
		{"world/NoSpectator", Point3D(0.0F, 0.0F, 0.0F), 0.0F, 0.0F},
		{"world/NoZone", Point3D(0.0F, 0.0F, 1.0F), 0.0F, 0.0F}
	};

	for (const Case& c : cases)
	{
		ASSERT_EQ(TheWorldMgr->LoadWorld(c.world), kEngineOkay) << c.world;
		// Each load replaces the world, so the world and its camera are fetched anew for every
		// case.
		BallWorld *ballWorld = BallWorld::GetCurrent();
		ASSERT_NE(ballWorld, nullptr);

		SpectatorCamera *camera = ballWorld->GetSpectatorCamera();
		EXPECT_EQ(ballWorld->GetCamera(), camera) << c.world;
		EXPECT_NEAR(camera->GetNodePosition().x, c.position.x, 1.0e-5F) << c.world;
		EXPECT_NEAR(camera->GetNodePosition().y, c.position.y, 1.0e-5F) << c.world;
		EXPECT_NEAR(camera->GetNodePosition().z, c.position.z, 1.0e-5F) << c.world;
		EXPECT_NEAR(camera->GetAzimuth(), c.azimuth, 1.0e-5F) << c.world;
		EXPECT_NEAR(camera->GetAltitude(), c.altitude, 1.0e-5F) << c.world;
		EXPECT_FLOAT_EQ(camera->GetFocalLength(), 2.0F);
		EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 1.0F);
		EXPECT_FLOAT_EQ(camera->GetSpectatorRadius(), 0.3F);
	}
}

TEST_F(RuvelloTest, MovementActionsSetAndClearTheirBits)
{
	// Without a world the actions do nothing.
	EXPECT_TRUE(TheInputMgr->BeginAction('frwd'));

	ASSERT_EQ(TheWorldMgr->LoadWorld("world/Spectators"), kEngineOkay);
	SpectatorCamera *camera = BallWorld::GetCurrent()->GetSpectatorCamera();
	EXPECT_EQ(camera->GetSpectatorFlags(), 0U);

	TheInputMgr->BeginAction('frwd');
	TheInputMgr->BeginAction('left');
	// Forward is bit 1 and left is bit 4, so both held give 5, and ending forward must leave 4.
	EXPECT_EQ(camera->GetSpectatorFlags(), 5U);
	TheInputMgr->EndAction('frwd');
	EXPECT_EQ(camera->GetSpectatorFlags(), 4U);

	// Left stays held through the whole table. An action that overwrote the flags, or cleared them
	// all on ending, would lose its 4 and fail.
	const struct { Type type; uint32 bit; } table[] = {{'bkwd', 2}, {'rght', 8}, {'jump', 16}, {'down', 32}};
	for (const auto& entry : table)
	{
		TheInputMgr->BeginAction(entry.type);
		EXPECT_EQ(camera->GetSpectatorFlags(), 4U | entry.bit);
		TheInputMgr->EndAction(entry.type);
		EXPECT_EQ(camera->GetSpectatorFlags(), 4U);
	}
}

TEST_F(RuvelloTest, SpectatorFliesAlongItsViewAndStopsAtWalls)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SpectatorTurned"), kEngineOkay);
	SpectatorCamera *camera = BallWorld::GetCurrent()->GetSpectatorCamera();
	// The action is never ended, so the camera keeps flying forward through every move below.
	TheInputMgr->BeginAction('frwd');

	TheWorldMgr->Move();
	Point3D p = camera->GetNodePosition();
	// The distance flown in one frame of 16 milliseconds. At an azimuth of 135 degrees it splits
	// evenly, towards negative x and positive y.
	float step = SpectatorCamera::kSpectatorSpeed * 16.0F;
	EXPECT_NEAR(p.x, -1.0F - step * std::sqrt(0.5F), 1.0e-5F);
	EXPECT_NEAR(p.y, step * std::sqrt(0.5F), 1.0e-5F);

	// The view axis of the camera's transform follows the angles.
	Vector3D view = camera->GetWorldTransform()[2];
	EXPECT_NEAR(view.x, -std::sqrt(0.5F), 1.0e-5F);

	// A wall 2 units ahead stops the 0.3-radius camera.
	for (int i = 0; i < 200; i++) TheWorldMgr->Move();
	// The camera starts at x = -1 and the wall is at -3, so its centre stops at -3 + 0.3 = -2.7,
	// with 0.01 of slack. The second bound shows that it really reached the wall and did not stop
	// early.
	EXPECT_GT(camera->GetNodePosition().x, -2.7F - 0.01F);
	EXPECT_LT(camera->GetNodePosition().x, -2.6F);
}

TEST_F(RuvelloTest, EscapeDoesNothingWhileTheModuleRunsAndComesBackAfter)
{
	InputMgr::EscapeProc *installed = TheInputMgr->GetEscapeProc();
	EXPECT_EQ(installed, &Ruvello::HandleInputCallback);
	EXPECT_EQ(TheInputMgr->GetEscapeCookie(), static_cast<void *>(application));
	EXPECT_TRUE(TheInputMgr->EndAction(kActionEscape));

	delete application;
	// The fixture's pointer is cleared because the object it named is gone.
	application = nullptr;
	EXPECT_EQ(Ruvello::TheBallApplication, nullptr);
	// Destruction puts back the procedure that was there before the module, and in this test there
	// was none.
	EXPECT_EQ(TheInputMgr->GetEscapeProc(), nullptr);
}
