// The grenade and the rocket in a running world: bounces and rest, the fuse, water, splash damage dealt once, the
// state a joining machine is sent, the rocket's puffs by distance and the saved state of both.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/PackTestSupport.h"

#include "world/C4Fluid.h"
#include "world/C4Packing.h"
#include "MissileTestSupport.h"

#include "game/effects/SmokeTrailParticleSystem.h"

using namespace C4;
using namespace MissileTest;

namespace
{
	using PackTest::Bytes;
	using PackTest::Pack;
	using PackTest::Unpack;

	class GrenadeRocketTest : public MissileWorldTest
	{
		protected:

			// A pool in the east room, its surface a unit above the floor over x 8 to 11, y −2 to 2.
			FluidGeometry *AddPool()
			{
				FluidGeometry *pool = new FluidGeometry(Vector3D(0.0F, -2.0F, 0.0F), Vector3D(3.0F, 2.0F, 1.0F));
				pool->SetNodePosition(Point3D(8.0F, 0.0F, 0.0F));
				world->GetRootNode()->AppendNewSubnode(pool);
				if (FluidController *fluid = pool->GetFluidController()) fluid->SetControllerIndex(world->NewControllerIndex());
				return (pool);
			}

			// Runs frames until the grenade has bounced count times or is gone; false when it never did.
			bool RunUntilBounces(GrenadeController *grenade, int32 count, int32 index)
			{
				for (int32 n = 0; n < 600; n++)
				{
					if (world->GetController(index) != grenade) return (false);
					if (grenade->GetBounceCount() >= count) return (true);
					RunFrames(1);
				}

				return (false);
			}
	};
}

TEST(GrenadeBounceTest, ContactsRestOrBounceByTheirThresholds)
{
	struct Row
	{
		const char *name;
		Vector3D v, n;
		Vector3D w;
		bool rests;
	};

	const Vector3D up(0.0F, 0.0F, 1.0F);
	const Row rows[] =
	{
		{"slow on a floor", Vector3D(0.01F, 0.0F, -0.002F), up, Vector3D(0.009F, 0.0F, 0.0014F), true},
		{"too fast upward", Vector3D(0.01F, 0.0F, -0.003F), up, Vector3D(0.009F, 0.0F, 0.0021F), false},
		{"too fast along", Vector3D(0.016F, 0.0F, -0.001F), up, Vector3D(0.0144F, 0.0F, 0.0007F), false},
		{"a slope of exactly z = 0.8", Vector3D(0.0F, 0.0F, -0.001F), Vector3D(0.6F, 0.0F, 0.8F), Vector3D(0.000768F, 0.0F, 0.000124F), false},
		{"rising off the floor", Vector3D(0.001F, 0.0F, 0.001F), up, Vector3D(0.0009F, 0.0F, -0.0007F), false},
		{"a wall", Vector3D(-0.01F, 0.0F, 0.0F), Vector3D(1.0F, 0.0F, 0.0F), Vector3D(0.007F, 0.0F, 0.0F), false}
	};

	for (const Row& row : rows)
	{
		Vector3D w = GrenadeController::BounceVelocity(row.v, row.n);
		for (int32 i = 0; i < 3; i++) EXPECT_NEAR(w[i], row.w[i], 1.0e-7F) << row.name << " axis " << i;
		EXPECT_EQ(GrenadeController::Rests(row.v, row.n), row.rests) << row.name;
	}

	// Grenade against grenade takes the other's speed along the normal; a frame of no time gives none, never NaN.
	const Vector3D v(0.01F, 0.002F, 0.0F);
	const Vector3D n(-1.0F, 0.0F, 0.0F);
	const Vector3D motion(-0.16F, 0.0F, 0.0F);
	Vector3D taken = GrenadeController::ReboundVelocity(v, n, motion, 16.0F);
	EXPECT_NEAR(taken.x, -0.01F, 1.0e-8F);
	EXPECT_NEAR(taken.y, 0.002F, 1.0e-8F);
	EXPECT_EQ(GrenadeController::ReboundVelocity(v, n, motion, 0.0F), Vector3D(0.0F, 0.002F, 0.0F));
}

TEST_F(GrenadeRocketTest, WallStartsTheFuseAndAGrenadeComesToRestOnItsSide)
{
	// Thrown at the east wall low and slow: it bounces off the wall, then the floor, and settles.
	int32 index = world->NewControllerIndex();
	GrenadeController *grenade = Launch<GrenadeController>(CreateGrenadeMessage(index, Point3D(18.0F, 3.0F, 0.3F), Vector3D(0.01F, 0.0F, 0.0F), 0));
	ASSERT_NE(grenade, nullptr);
	EXPECT_EQ(grenade->GetLifetime(), 10000 - 16);

	ASSERT_TRUE(RunUntilBounces(grenade, 1, index));
	EXPECT_LE(grenade->GetLifetime(), 3000);
	EXPECT_GT(grenade->GetLifetime(), 3000 - 32);

	for (int32 n = 0; (n < 150) && (!grenade->AtRest()); n++) RunFrames(1);
	ASSERT_TRUE(grenade->AtRest());
	EXPECT_TRUE(grenade->GetExclusionMask() & kColliderExcludeGeometry);
	EXPECT_NEAR(grenade->GetTargetNode()->GetWorldPosition().z, 0.04F, 1.0e-3F);

	// Lying down: the model's z axis is horizontal, its y axis up. It does not turn or smoke while it lies.
	const Transform4D resting = grenade->GetTargetNode()->GetWorldTransform();
	EXPECT_NEAR(resting.m[2].z, 0.0F, 1.0e-6F);
	EXPECT_NEAR(resting.m[1].z, 1.0F, 1.0e-6F);
	int32 puffs = grenade->GetTrail()->GetLiveParticleCount();
	RunFrames(3);
	EXPECT_EQ(grenade->GetTargetNode()->GetWorldTransform().m[2], resting.m[2]);
	EXPECT_LE(grenade->GetTrail()->GetLiveParticleCount(), puffs);

	// A bounce message wakes it 0.035 higher.
	Point3D p = grenade->GetTargetNode()->GetWorldPosition();
	const GrenadeBounceMessage wake(index, p, Vector3D(0.0F, 0.0F, 0.01F));
	grenade->ReceiveMessage(&wake);
	EXPECT_FALSE(grenade->AtRest());
	EXPECT_FALSE(grenade->GetExclusionMask() & kColliderExcludeGeometry);
	EXPECT_NEAR(grenade->GetInitialPosition().z, p.z + 0.035F, 1.0e-6F);

	// The fuse runs out on the server: one explosion with its scorch.
	int32 explosions = Created(kNodeEffect, 'grex');
	for (int32 n = 0; (n < 250) && (world->GetController(index)); n++) RunFrames(1);
	EXPECT_EQ(world->GetController(index), nullptr);
	EXPECT_EQ(Created(kNodeEffect, 'grex') - explosions, 1);
}

TEST_F(GrenadeRocketTest, WaterTakesOneSplashAndTheGrenadeSinksWithDrag)
{
	FluidGeometry *pool = AddPool();
	FluidController *fluid = pool->GetFluidController();
	ASSERT_NE(fluid, nullptr);

	int32 index = world->NewControllerIndex();
	GrenadeController *grenade = Launch<GrenadeController>(CreateGrenadeMessage(index, Point3D(9.5F, 0.0F, 2.0F), Vector3D(0.0F, 0.0F, -0.01F), 0));
	ASSERT_NE(grenade, nullptr);
	for (int32 n = 0; (n < 60) && (!grenade->InWater()); n++) RunFrames(1);
	ASSERT_TRUE(grenade->InWater());
	EXPECT_EQ(grenade->GetDragCoefficient(), 0.005F);
	EXPECT_EQ(grenade->GetSpinRate(), 0.002F);
	EXPECT_EQ(grenade->GetBounceCount(), 0);
	ASSERT_EQ(fluid->GetDisplacementCount(), 1);
	EXPECT_NEAR(fluid->GetDisplacement(0).position.x, 1.5F, 1.0e-4F);
	EXPECT_EQ(fluid->GetDisplacement(0).amount, 0.05F);

	// It sinks below the surface to the floor, where it bounces with the usual factors; no second splash.
	ASSERT_TRUE(RunUntilBounces(grenade, 1, index));
	EXPECT_EQ(fluid->GetDisplacementCount(), 1);
	EXPECT_TRUE(grenade->InWater());
	EXPECT_LT(grenade->GetTargetNode()->GetWorldPosition().z, 1.0F);
	EXPECT_LE(grenade->GetLifetime(), 3000);

	// Sinking under drag: the velocity approaches g/k.
	EXPECT_NEAR(grenade->GetVelocity(1.0e6F).z, -9.8e-6F / 0.005F, 1.0e-7F);
}

TEST_F(GrenadeRocketTest, FluidWithoutItsControllerIsOrdinaryGeometry)
{
	FluidGeometry *pool = AddPool();
	pool->SetController(nullptr);

	int32 index = world->NewControllerIndex();
	GrenadeController *grenade = Launch<GrenadeController>(CreateGrenadeMessage(index, Point3D(9.5F, 0.0F, 2.0F), Vector3D(0.0F, 0.0F, -0.01F), 0));
	ASSERT_TRUE(RunUntilBounces(grenade, 1, index));
	EXPECT_FALSE(grenade->InWater());
	EXPECT_GT(grenade->GetTargetNode()->GetWorldPosition().z, 1.0F);

	// A splash message naming a controller that is no fluid displaces nothing and changes no other controller.
	TargetActor *target = AddTarget(Point3D(4.0F, 0.0F, 0.0F));
	const GrenadeSplashMessage splash(index, Point3D(9.5F, 0.0F, 1.5F), Vector3D(0.0F, 0.0F, -0.01F), target->GetControllerIndex());
	grenade->ReceiveMessage(&splash);
	EXPECT_TRUE(grenade->InWater());
	EXPECT_EQ(target->hitCount, 0);
}

TEST_F(GrenadeRocketTest, SplashDamageFallsWithDistanceAndIsDealtOnce)
{
	struct Row
	{
		const char *name;
		float distance;
		int32 damage;
	};

	const Row rows[] =
	{
		{"at the centre", 0.0F, 50 << 16},
		{"2.5 units away", 2.5F, 25 << 16},
		{"at 5 units", 5.0F, 0},
		{"beyond", 6.0F, 0}
	};

	for (const Row& row : rows) EXPECT_EQ(MissileController::GetSplashDamage(row.distance, 50 << 16, 5.0F), row.damage) << row.name;

	// The grenade and the rocket both hurt the thrower's own character.
	const Point3D blast(6.0F, 0.0F, 1.0F);
	TargetActor *thrower = AddTarget(Point3D(6.0F, 2.5F, 0.0F), kCharacterPlayer);
	TargetActor *far = AddTarget(Point3D(6.0F, -5.2F, 0.0F));
	GrenadeController *grenade = LaunchGrenade(Point3D(6.0F, 0.0F, 3.0F), Vector3D(0.0F, 0.0F, 0.0F), -1);
	ASSERT_NE(grenade, nullptr);

	// Exploding twice (a second trigger in the same frame) deals the splash once.
	grenade->Explode(blast);
	grenade->Explode(blast);
	EXPECT_EQ(thrower->hitCount, 1);
	EXPECT_EQ(thrower->damageTaken, 25 << 16);
	EXPECT_EQ(thrower->lastAttacker, -1) << "the thrower is credited";
	EXPECT_EQ(far->hitCount, 0);
	int32 explosions = Created(kNodeEffect, 'grex');
	RunFrames(1);
	EXPECT_EQ(Created(kNodeEffect, 'grex') - explosions, 1);

	// A rocket that hits the floor beside them deals its splash from the contact point.
	RocketController *rocket = LaunchRocket(Point3D(6.0F, 0.0F, 0.5F), Vector3D(0.0F, 0.0F, -0.02F), -1);
	ASSERT_NE(rocket, nullptr);
	for (int32 n = 0; (n < 60) && (thrower->hitCount == 1); n++) RunFrames(1);
	EXPECT_EQ(thrower->hitCount, 2);
	EXPECT_EQ(thrower->lastAttacker, -1) << "the shooter is credited";
	EXPECT_NEAR(static_cast<float>(thrower->damageTaken - (25 << 16)) / 65536.0F, 50.0F - 10.0F * std::sqrt(2.5F * 2.5F + 1.0F), 0.01F);
}

TEST_F(GrenadeRocketTest, RocketPuffsFollowTheDistanceFlown)
{
	struct Row
	{
		const char *name;
		float distance;           // flown in one 16 ms frame, nothing carried over
		int32 puffs;
		float carried;
	};

	const Row rows[] =
	{
		{"a unit", 1.0F, 1, 0.2F},
		{"short of a puff", 0.7F, 0, 0.7F},
		{"five units: six counted, four made", 5.0F, 4, 0.2F}
	};

	for (const Row& row : rows)
	{
		RocketController *rocket = new RocketController(Point3D(6.0F, 0.0F, 2.0F), Vector3D(row.distance / 16.0F, 0.0F, 0.0F), 0);
		Node *node = Entity::New("model/Ball");
		node->SetNodePosition(Point3D(6.0F, 0.0F, 2.0F));
		node->SetController(rocket);
		world->GetRootNode()->AppendNewSubnode(node);
		ASSERT_NE(rocket->GetTrail(), nullptr) << row.name;

		int32 before = rocket->GetTrail()->GetLiveParticleCount();
		rocket->UpdateTrail();
		EXPECT_EQ(rocket->GetTrail()->GetLiveParticleCount() - before, row.puffs) << row.name;
		EXPECT_NEAR(rocket->GetTrailDistance(), row.carried, 1.0e-5F) << row.name;
		EXPECT_NEAR(rocket->GetRollAngle(), 16.0F * 0.013F, 1.0e-6F) << row.name;

		// The trail starts 0.3 behind the rocket along its flight; the puffs fall behind that.
		EXPECT_NEAR(rocket->GetTrailOffset().x, 0.3F, 1.0e-6F) << row.name;
		for (const Particle *p = rocket->GetTrail()->GetFirstParticle(); p; p = p->Next())
		{
			EXPECT_LE(p->position.x, 5.7F + 1.0e-5F) << row.name;
			EXPECT_GE(p->lifeTime, 1500) << row.name;
			EXPECT_LT(p->lifeTime, 2500) << row.name;
		}

		delete node;
	}
}

TEST_F(GrenadeRocketTest, StraightUpKeepsTheOrientationAndSavedStateRoundTrips)
{
	// Neither projectile can find an axis across a vertical flight: the node keeps how it was turned.
	GrenadeController *grenade = LaunchGrenade(Point3D(6.0F, 0.0F, 1.0F), Vector3D(0.0F, 0.0F, 0.01F), 2);
	RocketController *rocket = LaunchRocket(Point3D(8.0F, 0.0F, 1.0F), Vector3D(0.0F, 0.0F, 0.01F), 2);
	ASSERT_NE(grenade, nullptr);
	ASSERT_NE(rocket, nullptr);
	const Vector3D axis = grenade->GetSpinAxis();
	grenade->AlignToPath(true);
	rocket->AlignToPath();
	EXPECT_EQ(grenade->GetSpinAxis(), axis);
	for (int32 i = 0; i < 3; i++)
	{
		EXPECT_TRUE(std::isfinite(grenade->GetTargetNode()->GetWorldTransform().m[i].x));
		EXPECT_TRUE(std::isfinite(rocket->GetBaseOrientation()[i].x));
	}

	// Saved and restored: the fields, the engine's flags and the drag come back, and pack to the same bytes.
	const GrenadeSplashMessage splash(grenade->GetControllerIndex(), Point3D(6.0F, 0.0F, 1.5F), Vector3D(0.0F, 0.0F, -0.001F), 0);
	grenade->ReceiveMessage(&splash);
	RunFrames(2);
	Bytes grenadeBytes = Pack(*grenade);
	GrenadeController grenadeCopy;
	ASSERT_TRUE(Unpack(&grenadeCopy, grenadeBytes));
	EXPECT_EQ(grenadeCopy.GetLifetime(), grenade->GetLifetime());
	EXPECT_EQ(grenadeCopy.GetBounceCount(), grenade->GetBounceCount());
	EXPECT_EQ(grenadeCopy.GetTrailTimer(), grenade->GetTrailTimer());
	EXPECT_TRUE(grenadeCopy.InWater());
	EXPECT_EQ(grenadeCopy.GetDragCoefficient(), 0.005F);
	EXPECT_EQ(grenadeCopy.GetShooterKey(), 2);
	EXPECT_EQ(Pack(grenadeCopy), grenadeBytes);

	Bytes rocketBytes = Pack(*rocket);
	RocketController rocketCopy;
	ASSERT_TRUE(Unpack(&rocketCopy, rocketBytes));
	EXPECT_EQ(rocketCopy.GetLifetime(), rocket->GetLifetime());
	EXPECT_EQ(rocketCopy.GetTrailDistance(), rocket->GetTrailDistance());
	EXPECT_EQ(Pack(rocketCopy), rocketBytes);

	// A carried distance that is not finite is refused.
	const uint8 tag[] = {'a', 't', 'a', 'd', 8, 0, 0, 0};
	Bytes bad = rocketBytes;
	auto at = std::search(bad.begin(), bad.end(), std::begin(tag), std::end(tag));
	ASSERT_NE(at, bad.end());
	at[15] = 0x7F;
	at[14] = 0xC0;
	RocketController refused;
	EXPECT_FALSE(Unpack(&refused, bad));
}

TEST_F(GrenadeRocketTest, ARocketThatRunsOutOfLifeExplodesWithoutSplash)
{
	// Only a wall's hit deals the rocket's splash; its end of life in the air only explodes.
	TargetActor *near = AddTarget(Point3D(6.0F, 1.0F, 1.0F));
	RocketController *rocket = LaunchRocket(Point3D(6.0F, 0.0F, 3.0F), Vector3D(0.0F, 0.0F, 0.0F), -1);
	ASSERT_NE(rocket, nullptr);
	int32 index = rocket->GetControllerIndex();
	int32 explosions = Created(kNodeEffect, 'rkex');
	RunFrames(10000 / 16 + 2);

	EXPECT_EQ(world->GetController(index), nullptr);
	EXPECT_EQ(Created(kNodeEffect, 'rkex') - explosions, 1);
	EXPECT_EQ(near->hitCount, 0);
}
