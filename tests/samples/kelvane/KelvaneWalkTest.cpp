// The walking soldier: keys to pushes, mouse to view angles, motion states to animations.

#include <cmath>

#include "support/KelvaneTestSupport.h"

using namespace C4;
using Kelvane::WalkerController;

namespace
{
	struct DirectionCase
	{
		uint32 bits;              // 1 forward, 2 backward, 4 left, 8 right
		bool moves;
		float degrees;            // from the view, counter-clockwise
		int32 state;
	};

	const DirectionCase directionCases[16] =
	{
		{0, false, 0.0F, 1},
		{1, true, 0.0F, 2},
		{2, true, 180.0F, 3},
		{3, false, 0.0F, 1},
		{4, true, 90.0F, 2},
		{5, true, 45.0F, 2},
		{6, true, 135.0F, 3},
		{7, true, 90.0F, 2},
		{8, true, -90.0F, 2},
		{9, true, -45.0F, 2},
		{10, true, -135.0F, 3},
		{11, true, -90.0F, 2},
		{12, false, 0.0F, 1},
		{13, true, 0.0F, 2},
		{14, true, 180.0F, 3},
		{15, false, 0.0F, 1}
	};

	void ExpectPush(const Vector3D& motion, const DirectionCase& c, float scale)
	{
		float angle = c.degrees * K::radians;
		float magnitude = (c.moves) ? 0.00015F * scale : 0.0F;
		EXPECT_NEAR(motion.x, std::cos(angle) * magnitude, 1.0e-9F);
		EXPECT_NEAR(motion.y, std::sin(angle) * magnitude, 1.0e-9F);
		EXPECT_EQ(motion.z, 0.0F);
	}
}

TEST_F(KelvaneTest, EveryKeyCombinationPushesTheWayItsBitsSay)
{
	WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);
	ASSERT_TRUE(walker->GetCharacterFlags() & kCharacterGround);
	Point3D floor = walker->GetFinalPosition();

	for (const DirectionCase& c : directionCases)
	{
		SCOPED_TRACE(testing::Message() << "bits " << c.bits);

		walker->SetMovementFlags(c.bits);
		RunFrames(1);
		ExpectPush(walker->GetMotionVector(), c, 1.0F);
		EXPECT_EQ(walker->GetMotionState(), c.state);

		// Off the ground the same keys push a fiftieth as hard.
		walker->SetCharacterState(floor + Vector3D(0.0F, 0.0F, 5.0F), Vector3D(0.0F, 0.0F, 0.0F));
		RunFrames(1);
		EXPECT_FALSE(walker->GetCharacterFlags() & kCharacterGround);
		ExpectPush(walker->GetMotionVector(), c, 0.02F);

		walker->SetMovementFlags(0);
		walker->SetCharacterState(floor, Vector3D(0.0F, 0.0F, 0.0F));
		RunFrames(1);
		ASSERT_TRUE(walker->GetCharacterFlags() & kCharacterGround);
	}
}

TEST_F(KelvaneTest, HoldingAKeyStartsItsRunOnceAndReleasingStandsOnce)
{
	WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);
	FrameAnimator *animator = walker->GetFrameAnimator();
	ASSERT_NE(animator, nullptr);
	const Interpolator *interpolator = animator->GetFrameInterpolator();

	// The stand animation plays from the first frame.
	EXPECT_EQ(walker->GetMotionState(), Kelvane::kMotionStand);
	EXPECT_STREQ(animator->GetAnimationName(), "model/Soldier/Stand");

	// Backward: the run played backward from its loop's end; the path restarts once, the animation is set once.
	ASSERT_TRUE(TheInputMgr->BeginAction('bkwd'));
	RunFrames(10);
	EXPECT_EQ(walker->GetMotionState(), Kelvane::kMotionRunBackward);
	EXPECT_STREQ(animator->GetAnimationName(), "model/Soldier/Run");
	EXPECT_EQ(interpolator->GetMode(), kInterpolatorBackward | kInterpolatorLoop);
	EXPECT_FLOAT_EQ(interpolator->GetMinValue(), 320.0F);
	EXPECT_FLOAT_EQ(interpolator->GetMaxValue(), 944.0F);
	EXPECT_FLOAT_EQ(interpolator->GetValue(), 944.0F - 10.0F * 16.0F);
	EXPECT_FLOAT_EQ(walker->GetStateTime(), 10.0F * 16.0F);
	EXPECT_LT(walker->GetVelocity(walker->GetStateTime()).x, -0.001F);

	// Releasing every key: the stand animation once, looping forward over its whole length.
	ASSERT_TRUE(TheInputMgr->EndAction('bkwd'));
	RunFrames(10);
	EXPECT_EQ(walker->GetMotionState(), Kelvane::kMotionStand);
	EXPECT_STREQ(animator->GetAnimationName(), "model/Soldier/Stand");
	EXPECT_EQ(interpolator->GetMode(), kInterpolatorForward | kInterpolatorLoop);
	EXPECT_FLOAT_EQ(interpolator->GetMinValue(), 0.0F);
	EXPECT_FLOAT_EQ(interpolator->GetMaxValue(), animator->GetAnimation()->GetAnimationLength());
	EXPECT_FLOAT_EQ(interpolator->GetValue(), 10.0F * 16.0F);
	EXPECT_FLOAT_EQ(walker->GetStateTime(), 10.0F * 16.0F);
	EXPECT_EQ(walker->GetMotionVector(), Vector3D(0.0F, 0.0F, 0.0F));

	// Forward: the run loop from its start.
	ASSERT_TRUE(TheInputMgr->BeginAction('frwd'));
	RunFrames(5);
	EXPECT_EQ(walker->GetMotionState(), Kelvane::kMotionRun);
	EXPECT_EQ(interpolator->GetMode(), kInterpolatorForward | kInterpolatorLoop);
	EXPECT_FLOAT_EQ(interpolator->GetValue(), 320.0F + 5.0F * 16.0F);

	// Jump and down are kept but push nothing by themselves.
	ASSERT_TRUE(TheInputMgr->EndAction('frwd'));
	ASSERT_TRUE(TheInputMgr->BeginAction('jump'));
	ASSERT_TRUE(TheInputMgr->BeginAction('down'));
	RunFrames(1);
	EXPECT_EQ(walker->GetMovementFlags(), Kelvane::kMovementJump | Kelvane::kMovementDown);
	EXPECT_EQ(walker->GetMotionVector(), Vector3D(0.0F, 0.0F, 0.0F));
	EXPECT_EQ(walker->GetMotionState(), Kelvane::kMotionStand);
}

TEST_F(KelvaneTest, MouseTurnsAndPitchesTheViewWithinItsLimits)
{
	WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);
	const float scale = TheInputMgr->GetMouseHorizontalScale();

	// Just short of π, then past it: the heading comes round to just above −π.
	MoveMouse((K::pi - 0.01F) / scale, 0.0F);
	RunFrames(1);
	EXPECT_NEAR(walker->GetAzimuth(), K::pi - 0.01F, 1.0e-4F);
	MoveMouse(0.02F / scale, 0.0F);
	RunFrames(1);
	EXPECT_NEAR(walker->GetAzimuth(), -K::pi + 0.01F, 1.0e-4F);

	// The pitch stops at exactly ±1.45.
	MoveMouse(0.0F, 2.0F / TheInputMgr->GetMouseVerticalScale());
	RunFrames(1);
	EXPECT_FLOAT_EQ(walker->GetAltitude(), 1.45F);
	MoveMouse(0.0F, -10.0F / TheInputMgr->GetMouseVerticalScale());
	RunFrames(1);
	EXPECT_FLOAT_EQ(walker->GetAltitude(), -1.45F);

	// No motion, no change.
	RunFrames(3);
	EXPECT_NEAR(walker->GetAzimuth(), -K::pi + 0.01F, 1.0e-4F);
	EXPECT_FLOAT_EQ(walker->GetAltitude(), -1.45F);
}

TEST_F(KelvaneTest, BodyFacesTheViewInWorldSpaceUnderARotatedZone)
{
	WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);
	Entity *entity = GetEntity(walker);

	// The bundled world keeps the spawn locator in a zone turned a quarter turn.
	const Node *parent = entity->GetSuperNode();
	ASSERT_EQ(parent->GetNodeType(), kNodeZone);
	ASSERT_NEAR(parent->GetWorldTransform().GetMatrix3D()(1, 0), 1.0F, 1.0e-6F);

	const float azimuth = -1.1F;
	MoveMouse(azimuth / TheInputMgr->GetMouseHorizontalScale(), 0.0F);
	RunFrames(1);
	ASSERT_NEAR(walker->GetAzimuth(), azimuth, 1.0e-5F);

	Matrix3D expected = Matrix3D::RotationAboutZ(walker->GetAzimuth());
	const Matrix3D& world = entity->GetWorldTransform().GetMatrix3D();
	for (int row = 0; row < 3; row++)
	{
		for (int column = 0; column < 3; column++) EXPECT_NEAR(world(row, column), expected(row, column), 1.0e-5F) << row << ", " << column;
	}

	// Forward now pushes along the view in world space.
	walker->SetMovementFlags(Kelvane::kMovementForward);
	RunFrames(1);
	EXPECT_NEAR(walker->GetMotionVector().x, std::cos(azimuth) * 0.00015F, 1.0e-9F);
	EXPECT_NEAR(walker->GetMotionVector().y, std::sin(azimuth) * 0.00015F, 1.0e-9F);
}
