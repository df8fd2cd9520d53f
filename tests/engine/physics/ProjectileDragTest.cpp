// Drag on a projectile's path: the closed form against a fine numeric integration, the terminal sinking speed, the
// pack of the coefficient and the refusal of a bad one; the fluid surface a sphere falls into; and the edge of the
// world's range, which stops a path.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "physics/C4Collision.h"
#include "physics/C4Projectile.h"
#include "world/C4Fluid.h"
#include "world/C4Packing.h"
#include "support/CodeWorldTest.h"
#include "support/PackTestSupport.h"

using namespace C4;

namespace
{
	using PackTest::Bytes;
	using PackTest::Pack;
	using PackTest::Unpack;

	class FluidTest : public TestSupport::CodeWorldTest
	{
	};

	class ProjectilePathTest : public TestSupport::CodeWorldTest
	{
	};
}

TEST(ProjectileDragTest, PathFollowsTheClosedFormAndSinksAtGOverK)
{
	struct Row
	{
		const char *name;
		uint32 flags;
		float k;
	};

	const Row rows[] =
	{
		{"water, under gravity", kProjectileGravity | kProjectileDrag, 0.005F},
		{"the default coefficient", kProjectileGravity | kProjectileDrag, ProjectileController::kDefaultDragCoefficient},
		{"drag alone", kProjectileDrag, 0.005F}
	};

	const Point3D start(1.0F, 2.0F, 3.0F);
	const Vector3D v0(0.01F, -0.004F, 0.02F);
	for (const Row& row : rows)
	{
		ProjectileController projectile('drag', 0.1F, row.flags, start, v0);
		ASSERT_TRUE(projectile.SetDragCoefficient(row.k)) << row.name;
		float g = (row.flags & kProjectileGravity) ? K::gravity : 0.0F;

		// dv/dt = g − k·v, integrated in steps of 1/16 ms.
		Vector3D v = v0;
		Vector3D p = start;
		const float step = 0.0625F;
		for (int32 n = 1; n <= 16 * 400; n++)
		{
			Vector3D a = Vector3D(0.0F, 0.0F, g) - v * row.k;
			Vector3D mid = v + a * (step * 0.5F);
			p += mid * step;
			v += (Vector3D(0.0F, 0.0F, g) - mid * row.k) * step;
		}

		Point3D closed = projectile.GetPathPosition(400.0F);
		Vector3D velocity = projectile.GetVelocity(400.0F);
		for (int32 i = 0; i < 3; i++)
		{
			EXPECT_NEAR(closed[i], p[i], 1.0e-4F) << row.name << " axis " << i;
			EXPECT_NEAR(velocity[i], v[i], 1.0e-7F) << row.name << " axis " << i;
		}

		// Long after, the velocity is g/k.
		Vector3D late = projectile.GetVelocity(1.0e6F);
		EXPECT_NEAR(late.z, g / row.k, 1.0e-9F) << row.name;
		EXPECT_NEAR(late.x, 0.0F, 1.0e-9F) << row.name;
		EXPECT_EQ(projectile.GetPathPosition(0.0F), start) << row.name;
	}

	// Without the flag the coefficient changes nothing.
	ProjectileController plain('drag', 0.1F, kProjectileGravity, start, v0);
	ASSERT_TRUE(plain.SetDragCoefficient(0.5F));
	EXPECT_FLOAT_EQ(plain.GetVelocity(100.0F).z, v0.z + K::gravity * 100.0F);
}

TEST(ProjectileDragTest, CoefficientPacksAndABadOneIsRefused)
{
	ProjectileController projectile('drag', 0.1F, kProjectileGravity | kProjectileDrag, Point3D(0.0F, 0.0F, 1.0F), Vector3D(0.0F, 0.0F, -0.01F));
	EXPECT_EQ(projectile.GetDragCoefficient(), 0.015625F);
	ASSERT_TRUE(projectile.SetDragCoefficient(0.005F));

	Bytes bytes = Pack(projectile);
	ProjectileController restored('drag', 0.1F, 0);
	ASSERT_TRUE(Unpack(&restored, bytes));
	EXPECT_EQ(restored.GetDragCoefficient(), 0.005F);
	EXPECT_EQ(restored.GetProjectileFlags(), kProjectileGravity | kProjectileDrag);
	EXPECT_EQ(Pack(restored), bytes);

	const float refused[] = {0.0F, -0.01F, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e4F};
	for (float k : refused)
	{
		EXPECT_FALSE(projectile.SetDragCoefficient(k)) << k;
		EXPECT_EQ(projectile.GetDragCoefficient(), 0.005F) << k;

		// The same value from a save fails the unpack.
		ProjectileController source('drag', 0.1F, 0, Point3D(0.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F));
		Bytes bad = Pack(source);
		// Saved data is little-endian: the chunk's type, its size, then the value.
		const uint8 tag[] = {'G', 'R', 'D', 'P', 4, 0, 0, 0};
		auto at = std::search(bad.begin(), bad.end(), std::begin(tag), std::end(tag));
		ASSERT_NE(at, bad.end());
		uint32 bits;
		std::memcpy(&bits, &k, 4);
		for (int32 b = 0; b < 4; b++) at[8 + b] = static_cast<uint8>(bits >> (8 * b));
		ProjectileController target('drag', 0.1F, 0);
		EXPECT_FALSE(Unpack(&target, bad)) << k;
	}
}

TEST(ProjectileSavedData, ARadiusOrPathOutOfRangeIsRefused)
{
	struct Case
	{
		const char *what;
		Type chunk;
		uint32 offset;          // of the float within the chunk's data
		float value;
	};

	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Case cases[] =
	{
		{"a radius of 0", 'PRAD', 0, 0.0F},
		{"a radius that is not a number", 'PRAD', 0, nan},
		{"a radius past the largest", 'PRAD', 0, 1.0e5F},
		{"a start past the world's range", 'PATH', 0, 2.0e6F},
		{"a velocity that is not a number", 'PATH', 12, nan},
		{"a negative path time", 'PATH', 24, -1.0F},
		{"a path time that is not a number", 'PATH', 24, nan}
	};

	ProjectileController source('drag', 0.1F, kProjectileGravity, Point3D(1.0F, 2.0F, 3.0F), Vector3D(0.0F, 0.0F, -0.01F));
	const Bytes good = Pack(source);
	ProjectileController check('drag', 0.1F, 0);
	ASSERT_TRUE(Unpack(&check, good));

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Bytes bad = good;

		// Saved data is little-endian: the chunk's type, its size, then its data.
		const uint8 tag[] = {static_cast<uint8>(c.chunk), static_cast<uint8>(c.chunk >> 8), static_cast<uint8>(c.chunk >> 16), static_cast<uint8>(c.chunk >> 24)};
		auto at = std::search(bad.begin(), bad.end(), std::begin(tag), std::end(tag));
		ASSERT_NE(at, bad.end());
		uint32 bits;
		std::memcpy(&bits, &c.value, 4);
		for (int32 b = 0; b < 4; b++) at[8 + c.offset + b] = static_cast<uint8>(bits >> (8 * b));

		ProjectileController target('drag', 0.1F, 0);
		EXPECT_FALSE(Unpack(&target, bad));
	}
}

TEST_F(FluidTest, SpheresFallInFromAboveOnlyAndTheSurfaceRipples)
{
	// A pool two units deep, its surface at z = 0, over x and y from −2 to 2.
	FluidGeometry *pool = AddNode(new FluidGeometry(Vector3D(-2.0F, -2.0F, -2.0F), Vector3D(2.0F, 2.0F, 0.0F)), Point3D(10.0F, 0.0F, 0.0F));
	EXPECT_EQ(pool->GetGeometryType(), kGeometryPrimitive);
	EXPECT_EQ(pool->GetPrimitiveType(), kPrimitiveFluid);
	ASSERT_NE(pool->GetFluidController(), nullptr);
	EXPECT_EQ(pool->GetFluidController()->GetControllerType(), kControllerFluid);

	struct Row
	{
		const char *name;
		Point3D p1, p2;
		bool hits;
	};

	const Row rows[] =
	{
		{"falling in", Point3D(10.5F, 0.0F, 1.0F), Point3D(10.5F, 0.0F, -1.0F), true},
		{"rising out", Point3D(10.5F, 0.0F, -1.0F), Point3D(10.5F, 0.0F, 1.0F), false},
		{"sinking inside", Point3D(10.5F, 0.0F, -0.5F), Point3D(10.5F, 0.0F, -1.5F), false},
		{"beside the pool", Point3D(13.0F, 0.0F, 1.0F), Point3D(13.0F, 0.0F, -1.0F), false}
	};

	for (const Row& row : rows)
	{
		CollisionHit hit;
		bool hits = pool->SweepSphere(row.p1, row.p2, 0.1F, &hit);
		EXPECT_EQ(hits, row.hits) << row.name;
		if ((hits) && (row.hits))
		{
			EXPECT_NEAR(hit.position.z, 0.1F, 1.0e-4F) << row.name;
			EXPECT_EQ(hit.normal, Vector3D(0.0F, 0.0F, 1.0F)) << row.name;
		}
	}

	// Displacements are kept in the node's space, the most recent first; a bad one is refused.
	FluidController *fluid = pool->GetFluidController();
	fluid->Displace(Point2D(0.5F, 0.25F), 0.05F);
	fluid->Displace(Point2D(std::numeric_limits<float>::quiet_NaN(), 0.0F), 0.05F);
	fluid->Displace(Point2D(1.0F, 1.0F), std::numeric_limits<float>::infinity());
	fluid->Displace(Point2D(-1.0F, 0.0F), 0.1F);
	ASSERT_EQ(fluid->GetDisplacementCount(), 2);
	EXPECT_EQ(fluid->GetDisplacement(0).position, Point2D(-1.0F, 0.0F));
	EXPECT_EQ(fluid->GetDisplacement(1).amount, 0.05F);
	for (int32 k = 0; k < 20; k++) fluid->Displace(Point2D(static_cast<float>(k), 0.0F), 0.01F);
	EXPECT_EQ(fluid->GetDisplacement(0).position.x, 19.0F);
	EXPECT_EQ(fluid->GetDisplacement(FluidController::kMaxDisplacementCount - 1).position.x, 12.0F);

	// A sphere dropped onto it in a running world stops at the surface.
	ProjectileController *ball = new ProjectileController('ball', 0.1F, kProjectileGravity, Point3D(10.0F, 0.0F, 0.5F), Vector3D(0.0F, 0.0F, -0.02F));
	Node *node = new Node;
	node->SetController(ball);
	AddNode(node, Point3D(10.0F, 0.0F, 0.5F));
	int32 state = kCollisionNone;
	for (int32 n = 0; (n < 60) && (state == kCollisionNone); n++)
	{
		Frames(1);
		state = ball->GetCollisionState();
	}

	ASSERT_EQ(state, kCollisionGeometry);
	EXPECT_EQ(ball->GetCollisionData().geometryNode.GetTarget(), pool);
}

// A projectile still in flight at the edge of the world's range stops on it, keeping the part of its velocity along
// the edge, so what it saves is read back and its node never stands where no reader takes it.
TEST_F(ProjectilePathTest, ProjectileIsHeldAtTheEdgeOfTheWorld)
{
	struct Row
	{
		const char *name;
		uint32 flags;
		int32 axis;
		float side;
	};

	const Row rows[] =
	{
		{"falling under gravity", kProjectileGravity, 2, -1.0F},
		{"sinking under gravity and drag", kProjectileGravity | kProjectileDrag, 2, -1.0F},
		{"straight out along +x", 0, 0, 1.0F},
		{"straight out along -y", 0, 1, -1.0F}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);

		auto [along, start, velocity] = TestSupport::ApproachWorldEdge(row.axis, row.side);

		ProjectileController *projectile = new ProjectileController('edge', 0.1F, row.flags, start, velocity);
		ASSERT_TRUE(projectile->SetDragCoefficient(0.001F));
		Node *node = new Node;
		node->SetController(projectile);
		AddNode(node, start);
		Frames(20);

		Point3D p = projectile->GetPathPosition(projectile->GetPathTime());
		EXPECT_TRUE(InWorldRange(p));
		EXPECT_TRUE(InWorldRange(projectile->GetContactPosition()));
		EXPECT_NEAR(p[row.axis], row.side * kMaxWorldValue, 0.5F);
		EXPECT_LE(projectile->GetContactVelocity()[row.axis] * row.side, 0.0F);
		EXPECT_GT(p[along] - start[along], 0.1F);

		ProjectileController restored('edge', 0.1F, 0);
		ASSERT_TRUE(Unpack(&restored, Pack(*projectile)));
		EXPECT_TRUE(InWorldRange(restored.GetPathPosition(restored.GetPathTime())));
		delete node;
	}
}
