// The ball: its start, its bounce off geometry and colliders, and the sound and sparks of a collider hit.

#include <cmath>

#include "effects/C4Sound.h"
#include "core/C4Time.h"
#include "support/RuvelloTestSupport.h"
#include "SparkParticleSystem.h"

using namespace C4;
using Ruvello::BallController;
using Ruvello::SparkParticleSystem;

// The first world->Move() does the starting: it swaps kProjectileNoMotion for gravity and gives
// the ball a velocity, while the start position stays as set.
TEST_F(RuvelloTest, BallRestsUntilItsFirstMoveThenStartsWithGravityAtSpeedOneThousandth)
{
	BallController *ball = AddBall(Point3D(1.0F, 2.0F, 3.0F));
	EXPECT_EQ(ball->GetProjectileFlags(), kProjectileNoMotion);
	EXPECT_FLOAT_EQ(ball->GetColliderRadius(), 0.1F);
	EXPECT_EQ(ball->GetControllerType(), Type('ball'));

	world->Move();

	EXPECT_EQ(ball->GetProjectileFlags(), kProjectileGravity);
	EXPECT_EQ(ball->GetInitialPosition(), Point3D(1.0F, 2.0F, 3.0F));
	// Only the length is checked, so the direction of the start is left open. The tolerance is one
	// ten-thousandth of the speed.
	EXPECT_NEAR(Magnitude(ball->GetInitialVelocity()), 0.001F, 1.0e-7F);

	// Flags that are not exactly 1 are left alone.
	ball->SetProjectileFlags(kProjectileNoMotion | kProjectileGravity);
	// The velocity from the first move is kept to show that a second move does not start the ball
	// again when another flag is set beside kProjectileNoMotion.
	Vector3D velocity = ball->GetInitialVelocity();
	world->Move();
	EXPECT_EQ(ball->GetProjectileFlags(), kProjectileNoMotion | kProjectileGravity);
	EXPECT_EQ(ball->GetInitialVelocity(), velocity);
}

TEST(BallBounceTest, BounceTable)
{
	// Makes (nx, 0, 0.9) a unit normal: 0.19 + 0.81 = 1. Its z lies exactly on the floor limit,
	// which must count as no floor.
	const float nx = std::sqrt(1.0F - 0.81F);

	struct Case
	{
		const char *name;
		int32 state;
		// The velocity before the hit, the contact normal, and the collider's movement over the
		// frame. The movement is a distance, so it is divided by dtf to give a speed: 0.016 / 16 =
		// 0.001.
		Vector3D v, n, m;
		float dtf;
		Vector3D expected;
	};

	// A geometry hit mirrors the velocity about the normal. On a floor the upward speed is then at
	// least 0.001: -0.0005 mirrors to 0.0005 and is raised. The tilted floor row shows that this
	// minimum goes into z alone, not along the normal. A collider hit drops the ball's own normal
	// speed and takes the collider's, so a dtf of 0 must leave the tangent without dividing.
	const Case cases[] =
	{
		{"wall mirror", kCollisionGeometry, {0.003F, 0.001F, -0.002F}, {-1.0F, 0.0F, 0.0F}, {}, 16.0F, {-0.003F, 0.001F, -0.002F}},
		{"floor slow leaves at the minimum", kCollisionGeometry, {0.001F, 0.0F, -0.0005F}, {0.0F, 0.0F, 1.0F}, {}, 16.0F, {0.001F, 0.0F, 0.001F}},
		{"floor fast mirrors", kCollisionGeometry, {0.0F, 0.0F, -0.004F}, {0.0F, 0.0F, 1.0F}, {}, 16.0F, {0.0F, 0.0F, 0.004F}},
		{"n.z exactly 0.9 is no floor", kCollisionGeometry, {0.0F, 0.0F, 0.0F}, {nx, 0.0F, 0.9F}, {}, 16.0F, {0.0F, 0.0F, 0.0F}},
		{"n.z above 0.9 is a floor", kCollisionGeometry, {0.0F, 0.0F, 0.0F}, {0.4F, 0.0F, 0.9165F}, {}, 16.0F, {0.0F, 0.0F, 0.001F}},
		{"ceiling mirrors down", kCollisionGeometry, {0.0F, 0.0F, 0.002F}, {0.0F, 0.0F, -1.0F}, {}, 16.0F, {0.0F, 0.0F, -0.002F}},
		{"collider: tangent plus its normal speed", kCollisionCollider, {0.002F, 0.0F, -0.003F}, {0.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 0.016F}, 16.0F, {0.002F, 0.0F, 0.001F}},
		{"resting collider: tangent only", kCollisionCollider, {0.002F, 0.0F, -0.003F}, {0.0F, 0.0F, 1.0F}, {}, 16.0F, {0.002F, 0.0F, 0.0F}},
		{"no frame time: tangent only", kCollisionCollider, {0.002F, 0.0F, -0.003F}, {0.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 0.016F}, 0.0F, {0.002F, 0.0F, 0.0F}}
	};

	for (const Case& c : cases)
	{
		Vector3D result = BallController::BounceVelocity(c.state, c.v, c.n, c.m, c.dtf);
		EXPECT_NEAR(result.x, c.expected.x, 1.0e-7F) << c.name;
		EXPECT_NEAR(result.y, c.expected.y, 1.0e-7F) << c.name;
		EXPECT_NEAR(result.z, c.expected.z, 1.0e-7F) << c.name;
	}
}

TEST_F(RuvelloTest, GeometryHitRestartsThePathAtTheContactWithNoSoundOrSparks)
{
	// The top of the box is at z = 0, so a ball of radius 0.1 touches it with its centre at 0.1.
	// Falling 0.01 per millisecond from 0.2, it gets there after about 10 of the frame's 16
	// milliseconds.
	AddBox(Vector3D(-5.0F, -5.0F, -1.0F), Vector3D(5.0F, 5.0F, 0.0F));
	Vector3D velocity(0.001F, 0.0F, -0.01F);
	BallController *ball = AddBall(Point3D(0.0F, 0.0F, 0.2F), &velocity);

	world->Move();

	ASSERT_EQ(ball->GetCollisionState(), kCollisionGeometry);
	EXPECT_NEAR(ball->GetInitialPosition().z, 0.1F, 1.0e-4F);
	EXPECT_EQ(ball->GetPathTime(), 0.0F);
	// The mirrored speed is about 0.01. The bound is far above the floor minimum of 0.001, so a
	// ball that left at the minimum would fail here.
	EXPECT_GT(ball->GetInitialVelocity().z, 0.009F);
	EXPECT_NEAR(ball->GetTargetNode()->GetWorldPosition().z, 0.1F, 1.0e-4F);
	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), 0);
	EXPECT_EQ(CountNodes(kNodeEffect), 0);
}

TEST_F(RuvelloTest, ColliderHitMakesOneSoundAndOneBurstOfTwentyAtTheContact)
{
	AddRestingSphere(Point3D(0.0F, 0.0F, 0.0F), 1.0F);
	Vector3D velocity(0.0F, 0.0F, -0.01F);
	BallController *ball = AddBall(Point3D(0.0F, 0.0F, 1.2F), &velocity);

	world->Move();

	ASSERT_EQ(ball->GetCollisionState(), kCollisionCollider);
	Point3D contact = ball->GetContactPosition();
	// The contact position is the ball's centre at the hit, sphere radius 1 plus ball radius 0.1,
	// not the point on the sphere's surface.
	EXPECT_NEAR(contact.z, 1.1F, 1.0e-4F);

	// These counts are asserted, not just expected, because First() is dereferenced below and
	// needs a list that is not empty.
	ASSERT_EQ(TheSoundMgr->GetPlayedSoundCount(), 1);
	ASSERT_EQ(world->GetSourceList().GetElementCount(), 1);
	OmniSource *source = world->GetSourceList().First();
	EXPECT_STREQ(source->GetSoundName(), "model/Blaster/Reflect");
	EXPECT_FLOAT_EQ(source->GetSourceRange(), 50.0F);
	EXPECT_FALSE(source->Persistent());
	EXPECT_NEAR(source->GetWorldPosition().z, contact.z, 1.0e-5F);

	ASSERT_EQ(world->GetParticleSystemList().GetElementCount(), 1);
	const ParticleSystem *sparks = world->GetParticleSystemList().First();
	EXPECT_EQ(sparks->GetParticleSystemType(), Type('sprk'));
	EXPECT_EQ(sparks->GetParticleSystemFlags(), kParticleSystemSelfDestruct);
	EXPECT_EQ(sparks->GetLiveParticleCount(), 20);
	EXPECT_NEAR(sparks->GetWorldPosition().z, contact.z, 1.0e-5F);

	// The resting sphere gives no normal speed: the ball keeps only its (zero) tangential velocity.
	EXPECT_NEAR(Magnitude(ball->GetInitialVelocity()), 0.0F, 1.0e-6F);
}

TEST_F(RuvelloTest, BallRestingAgainstAColliderDoesNotBurstEveryFrame)
{
	AddRestingSphere(Point3D(0.0F, 0.0F, 0.0F), 1.0F);
	Vector3D velocity(0.0F, 0.0F, -0.001F);
	// The gap is 1.11 - 1.1 = 0.01 and one frame covers 0.016, so the hit comes in the first frame
	// and the ball then rests against the sphere for the others.
	AddBall(Point3D(0.0F, 0.0F, 1.11F), &velocity);

	for (int i = 0; i < 300; i++) world->Move();

	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), 1);
	// At most one sound source and one spark system may be left; fewer is fine, since both can end
	// within the 300 frames.
	EXPECT_LE(CountNodes(kNodeEffect) + CountNodes(kNodeSource), 2);
}

TEST_F(RuvelloTest, TwoBallsThatMeetBothBurst)
{
	Vector3D down(0.0F, 0.0F, -0.005F), up(0.0F, 0.0F, 0.005F);
	// The centres are 0.25 apart and touch at 0.2. The balls close at 0.01 per millisecond, so
	// they meet about 5 milliseconds into the frame.
	BallController *upper = AddBall(Point3D(0.0F, 0.0F, 2.25F), &down);
	BallController *lower = AddBall(Point3D(0.0F, 0.0F, 2.0F), &up);

	world->Move();

	EXPECT_EQ(upper->GetCollisionState(), kCollisionCollider);
	EXPECT_EQ(lower->GetCollisionState(), kCollisionCollider);
	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), 2);

	// Each takes the other's speed along the normal.
	EXPECT_GT(upper->GetInitialVelocity().z, 0.004F);
	EXPECT_LT(lower->GetInitialVelocity().z, -0.004F);
}
