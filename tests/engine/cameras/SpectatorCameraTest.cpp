// The spectator camera: it looks along its azimuth and altitude, moves the way its flags say at one speed, and stops
// at level geometry.

#include <cmath>

#include "cameras/C4Camera.h"
#include "world/C4World.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	class SpectatorCameraTest : public TestSupport::CodeWorldTest
	{
	};
}

TEST_F(SpectatorCameraTest, FlagsMoveItAtOneSpeedAlongItsViewAndItStopsAtGeometry)
{
	struct Case
	{
		const char *name;
		uint32 flags;
		Vector3D direction;
	};

	// Facing +y: its right is +x.
	const float d = std::sqrt(0.5F);
	const Case cases[] =
	{
		{"forward", kSpectatorMoveForward, Vector3D(0.0F, 1.0F, 0.0F)},
		{"backward", kSpectatorMoveBackward, Vector3D(0.0F, -1.0F, 0.0F)},
		{"left", kSpectatorMoveLeft, Vector3D(-1.0F, 0.0F, 0.0F)},
		{"right", kSpectatorMoveRight, Vector3D(1.0F, 0.0F, 0.0F)},
		{"up", kSpectatorMoveUp, Vector3D(0.0F, 0.0F, 1.0F)},
		{"down", kSpectatorMoveDown, Vector3D(0.0F, 0.0F, -1.0F)},
		{"forward and right, no faster", kSpectatorMoveForward | kSpectatorMoveRight, Vector3D(d, d, 0.0F)},
		{"forward and backward cancel", kSpectatorMoveForward | kSpectatorMoveBackward, Vector3D(0.0F, 0.0F, 0.0F)}
	};

	const float step = SpectatorCamera::kSpectatorSpeed * 16.0F;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		SpectatorCamera camera(1.0F, 1.0F, 0.25F);
		world->SetCamera(&camera);
		camera.SetNodePosition(Point3D(0.0F, 0.0F, 5.0F));
		camera.SetAzimuth(K::pi_over_2);
		camera.SetSpectatorFlags(c.flags);
		camera.Move();

		Point3D p = camera.GetNodePosition();
		EXPECT_NEAR(p.x, c.direction.x * step, 1.0e-6F);
		EXPECT_NEAR(p.y, c.direction.y * step, 1.0e-6F);
		EXPECT_NEAR(p.z - 5.0F, c.direction.z * step, 1.0e-6F);

		const Transform4D& t = camera.GetNodeTransform();
		EXPECT_NEAR(t[2].y, 1.0F, 1.0e-6F) << "it looks along +y";
		EXPECT_NEAR(t[0].x, 1.0F, 1.0e-6F) << "its right is +x";
		world->SetCamera(nullptr);
	}

	// A wall whose face is 0.3 ahead stops a camera of radius 0.25 short of the 0.064 it would move.
	AddBox(Vector3D(-5.0F, 0.3F, 0.0F), Vector3D(5.0F, 1.0F, 10.0F));
	SpectatorCamera camera(1.0F, 1.0F, 0.25F);
	world->SetCamera(&camera);
	camera.SetNodePosition(Point3D(0.0F, 0.0F, 5.0F));
	camera.SetAzimuth(K::pi_over_2);
	camera.SetSpectatorFlags(kSpectatorMoveForward);
	camera.Move();
	EXPECT_NEAR(camera.GetNodePosition().y, 0.05F, 1.0e-4F);
	world->SetCamera(nullptr);
}
