// The chase camera: behind and above the soldier, pulled in by walls, with an orthonormal frame.

#include "ChaseCamera.h"
#include "support/KelvaneTestSupport.h"

using namespace C4;
using Kelvane::WalkerController;

TEST_F(KelvaneTest, ChaseCameraTrailsTheSoldierInOpenSpace)
{
	WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);

	Kelvane::ChaseCamera *camera = GetWorld()->GetChaseCamera();
	ASSERT_EQ(GetWorld()->GetCamera(), camera);
	ASSERT_EQ(camera->GetTarget(), GetEntity(walker));
	EXPECT_FLOAT_EQ(camera->GetFocalLength(), 2.0F);
	EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 1.0F);

	// Azimuth 0, altitude 0: four units behind along x, 1.5 up, looking along x with its x axis to the right.
	Point3D feet = GetEntity(walker)->GetWorldPosition();
	const Transform4D& transform = camera->GetWorldTransform();
	Point3D expected = feet + Vector3D(-4.0F, 0.0F, 1.5F);
	EXPECT_NEAR(transform.GetTranslation().x, expected.x, 1.0e-4F);
	EXPECT_NEAR(transform.GetTranslation().y, expected.y, 1.0e-4F);
	EXPECT_NEAR(transform.GetTranslation().z, expected.z, 1.0e-4F);
	EXPECT_EQ(transform[2], Vector3D(1.0F, 0.0F, 0.0F));
	EXPECT_EQ(transform[0], Vector3D(0.0F, -1.0F, 0.0F));
	EXPECT_EQ(transform[1], Vector3D(0.0F, 0.0F, -1.0F));
}

TEST_F(KelvaneTest, ChaseCameraIsPulledInByAWallBehind)
{
	WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);

	// Two units from the west wall's face at x = −15: the 0.3 sphere touches it 1.7 units behind the eye.
	walker->SetCharacterState(Point3D(-13.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F));
	RunFrames(1);
	Point3D feet = GetEntity(walker)->GetWorldPosition();
	ASSERT_NEAR(feet.x, -13.0F, 1.0e-4F);

	float t = 1.7F / 4.0F;
	Point3D eye = feet + Vector3D(0.0F, 0.0F, 1.5F);
	Point3D desired = eye - Vector3D(4.0F, 0.0F, 0.0F);
	Point3D expected = eye * (1.0F - t) + desired * t;
	const Point3D& position = GetWorld()->GetChaseCamera()->GetWorldPosition();
	EXPECT_NEAR(position.x, expected.x, 1.0e-3F);
	EXPECT_NEAR(position.y, expected.y, 1.0e-4F);
	EXPECT_NEAR(position.z, expected.z, 1.0e-4F);
}

TEST_F(KelvaneTest, ChaseCameraFrameIsOrthonormalAtAnyAngle)
{
	WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);

	const float turns[3][2] = {{0.7F, 0.4F}, {-2.5F, -1.2F}, {3.0F, 1.0F}};
	for (const float *turn : turns)
	{
		MoveMouse(turn[0] / TheInputMgr->GetMouseHorizontalScale(), turn[1] / TheInputMgr->GetMouseVerticalScale());
		RunFrames(1);

		const Transform4D& transform = GetWorld()->GetChaseCamera()->GetWorldTransform();
		Vector3D x = transform[0], y = transform[1], z = transform[2];
		EXPECT_NEAR(Magnitude(x), 1.0F, 1.0e-5F);
		EXPECT_NEAR(Magnitude(y), 1.0F, 1.0e-5F);
		EXPECT_NEAR(Magnitude(z), 1.0F, 1.0e-5F);
		EXPECT_NEAR(x * y, 0.0F, 1.0e-5F);
		EXPECT_NEAR(y * z, 0.0F, 1.0e-5F);
		EXPECT_NEAR(z * x, 0.0F, 1.0e-5F);

		// Its view is the soldier's; its x axis stays level.
		float az = walker->GetAzimuth(), alt = walker->GetAltitude();
		EXPECT_NEAR(z.x, std::cos(az) * std::cos(alt), 1.0e-5F);
		EXPECT_NEAR(z.y, std::sin(az) * std::cos(alt), 1.0e-5F);
		EXPECT_NEAR(z.z, std::sin(alt), 1.0e-5F);
		EXPECT_NEAR(x.z, 0.0F, 1.0e-6F);
	}
}

TEST_F(KelvaneTest, ChaseCameraWithoutAWalkerStaysPut)
{
	Kelvane::ChaseCamera camera;
	Transform4D placed(Matrix3D(), Point3D(1.0F, 2.0F, 3.0F));
	camera.SetNodeTransform(placed);
	camera.Move();
	EXPECT_EQ(camera.GetWorldPosition(), placed.GetTranslation());

	// An entity that is not driven by a walker is no target to follow either.
	Entity *entity = Entity::Get('sold');
	ASSERT_NE(entity, nullptr);
	camera.SetTarget(entity);
	camera.Move();
	EXPECT_EQ(camera.GetWorldPosition(), placed.GetTranslation());

	// The target link clears itself when the entity goes.
	delete entity;
	EXPECT_EQ(camera.GetTarget(), nullptr);
	camera.Move();
}
