// The world's collision pass: projectiles swept against level geometry and each other.

#include <vector>

#include "physics/C4Collision.h"
#include "physics/C4Projectile.h"
#include "core/C4Time.h"
#include "world/C4World.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	// Each test puts boxes and projectiles into world, runs world->Move() in frames of 16 ms and
	// reads the outcome off the controllers. Expected distances are therefore velocity times 16:
	// 0.125 units per ms makes 2 units a frame.
	class CollisionPassTest : public TestSupport::CodeWorldTest
	{
		protected:

			// A projectile without gravity moving from position at velocity (units per ms).
			ProjectileController *AddProjectile(const Point3D& position, const Vector3D& velocity, float radius = 0.1F, uint32 flags = 0)
			{
				Node *node = new Node;
				node->SetNodePosition(position);
				// The node hangs directly under the root, so one position serves both node and
				// controller. Tests remove a projectile by deleting its target node and don't
				// touch the returned pointer after that.
				ProjectileController *projectile = new ProjectileController('prj ', radius, flags, position, velocity);
				node->SetController(projectile);
				world->GetRootNode()->AppendNewSubnode(node);
				return (projectile);
			}
	};
}

TEST_F(CollisionPassTest, FastSphereDoesNotTunnelThroughAThinBox)
{
	// 0.05 units thick; the sphere moves 2 units in one 16 ms frame.
	Geometry *wall = AddBox(Vector3D(-0.025F, -5.0F, -5.0F), Vector3D(0.025F, 5.0F, 5.0F));
	// It starts at x = -1 and would end at x = 1, clear of the wall both times, so a check of end
	// positions alone would miss it.
	ProjectileController *projectile = AddProjectile(Point3D(-1.0F, 0.0F, 0.0F), Vector3D(0.125F, 0.0F, 0.0F));

	world->Move();

	ASSERT_EQ(projectile->GetCollisionState(), kCollisionGeometry);
	const CollisionData& data = projectile->GetCollisionData();
	EXPECT_EQ(data.geometryNode.GetTarget(), wall);
	// The wall's near face is at -0.025, less the radius of 0.1. That is 0.875 units into a path
	// of 2, so param is 0.4375 and the contact comes at 7 ms.
	EXPECT_NEAR(projectile->GetContactPosition().x, -0.125F, 1.0e-4F);
	EXPECT_NEAR(data.normal.x, -1.0F, 1.0e-4F);
	EXPECT_NEAR(data.param, 0.875F / 2.0F, 1.0e-4F);
	EXPECT_NEAR(projectile->GetContactVelocity().x, 0.125F, 1.0e-6F);

	// Under gravity the velocity at the contact is the one at its time in the frame, 7 of its 16 ms.
	delete projectile->GetTargetNode();
	// Gravity doesn't change the horizontal speed, so this one also reaches the wall after 7 ms,
	// having dropped about 0.00024 units.
	ProjectileController *falling = AddProjectile(Point3D(-1.0F, 0.0F, 0.0F), Vector3D(0.125F, 0.0F, 0.0F), 0.1F, kProjectileGravity);
	world->Move();
	ASSERT_EQ(falling->GetCollisionState(), kCollisionGeometry);
	EXPECT_NEAR(falling->GetContactVelocity().z, K::gravity * 7.0F, 1.0e-9F);
}

TEST_F(CollisionPassTest, EarliestContactWinsAndRotatedBoxesCount)
{
	// The farther box goes in first, so the order of adding cannot pass for the order of contact.
	// The 4-unit sweep reaches both.
	AddBox(Vector3D(-0.5F, -0.5F, -0.5F), Vector3D(0.5F, 0.5F, 0.5F), Point3D(3.0F, 0.0F, 0.0F));
	Geometry *nearer = new Geometry(Vector3D(-0.5F, -0.5F, -0.5F), Vector3D(0.5F, 0.5F, 0.5F));
	// Turned by 45 degrees, the box reaches 0.707 towards the start instead of 0.5. The contact is
	// then at about 0.693, where an unturned box would give 0.9.
	nearer->SetNodeTransform(Transform4D(Matrix3D::RotationAboutZ(K::pi * 0.25F), Point3D(1.5F, 0.0F, 0.0F)));
	world->GetRootNode()->AppendNewSubnode(nearer);

	ProjectileController *projectile = AddProjectile(Point3D(0.0F, 0.0F, 0.0F), Vector3D(0.25F, 0.0F, 0.0F));
	world->Move();

	ASSERT_EQ(projectile->GetCollisionState(), kCollisionGeometry);
	EXPECT_EQ(projectile->GetCollisionData().geometryNode.GetTarget(), nearer);

	// The rotated box presents its edge: the corner is at 1.5 − √0.5.
	EXPECT_NEAR(projectile->GetContactPosition().x, 1.5F - std::sqrt(0.5F) - 0.1F, 1.0e-3F);
}

TEST_F(CollisionPassTest, SpheresMeetWithRelativeMotionAndKnowTheOthersMotion)
{
	ProjectileController *a = AddProjectile(Point3D(0.0F, 0.0F, 0.0F), Vector3D(0.05F, 0.0F, 0.0F));
	ProjectileController *b = AddProjectile(Point3D(1.0F, 0.0F, 0.0F), Vector3D(-0.05F, 0.0F, 0.0F));

	world->Move();

	// Closing at 1.6 units per frame over a gap of 0.8: they touch half way through the frame.
	ASSERT_EQ(a->GetCollisionState(), kCollisionCollider);
	ASSERT_EQ(b->GetCollisionState(), kCollisionCollider);
	EXPECT_EQ(a->GetCollisionData().collider, static_cast<Collider *>(b));
	EXPECT_NEAR(a->GetCollisionData().param, 0.5F, 1.0e-4F);
	EXPECT_NEAR(a->GetContactPosition().x, 0.4F, 1.0e-4F);
	EXPECT_NEAR(b->GetContactPosition().x, 0.6F, 1.0e-4F);
	EXPECT_NEAR(a->GetCollisionData().normal.x, -1.0F, 1.0e-4F);
	// This is b's motion over the whole frame, -0.05 times 16, not the half it had made at the
	// contact.
	EXPECT_NEAR(a->GetCollisionData().colliderMotion.x, -0.8F, 1.0e-5F);
}

TEST_F(CollisionPassTest, RestingColliderIsHitButNeverMovesIntoGeometry)
{
	AddBox(Vector3D(-5.0F, -5.0F, -1.0F), Vector3D(5.0F, 5.0F, 0.0F));
	// It sits 0.45 deep in the floor, which it must not report as a contact.
	ProjectileController *resting = AddProjectile(Point3D(2.0F, 0.0F, 0.05F), Vector3D(0.0F, 0.0F, 0.0F), 0.5F, kProjectileNoMotion);
	ProjectileController *moving = AddProjectile(Point3D(0.0F, 0.0F, 0.5F), Vector3D(0.2F, 0.0F, 0.0F));

	world->Move();

	EXPECT_EQ(moving->GetCollisionState(), kCollisionCollider);
	EXPECT_EQ(moving->GetCollisionData().collider, static_cast<Collider *>(resting));
	EXPECT_NE(resting->GetCollisionState(), kCollisionGeometry);
	EXPECT_EQ(resting->GetColliderMotion(), Vector3D(0.0F, 0.0F, 0.0F));
}

TEST_F(CollisionPassTest, ExclusionMasksSkipPairsAndGeometry)
{
	struct Case
	{
		// A pair is dropped when either mask holds the other's kind, so one side is enough. In the
		// fourth row a has an empty mask, but b excludes characters and a is one. A mask naming
		// some other kind, as in the second and sixth rows, changes nothing.
		uint32 kindA, maskA, kindB, maskB;
		uint32 nodeFlagsB;
		bool pairTested;
	};

	const Case cases[] =
	{
		{kColliderProjectile, 0, kColliderProjectile, 0, 0, true},
		{kColliderProjectile, kColliderCharacter, kColliderProjectile, 0, 0, true},
		{kColliderProjectile, kColliderProjectile, kColliderProjectile, 0, 0, false},
		{kColliderCharacter, 0, kColliderProjectile, kColliderCharacter, 0, false},
		{0x10000, 0xFFFFFFFE, kColliderCharacter, 0x10000, 0, false},
		{0x10000, 0, kColliderCharacter, 0x20000, 0, true},

		// A disabled node's collider (a held fireball, a collected pickup) neither hits nor is hit.
		{kColliderProjectile, 0, kColliderProjectile, 0, kNodeDisabled, false}
	};

	for (const Case& c : cases)
	{
		ProjectileController *a = AddProjectile(Point3D(0.0F, 0.0F, 0.0F), Vector3D(0.05F, 0.0F, 0.0F));
		ProjectileController *b = AddProjectile(Point3D(1.0F, 0.0F, 0.0F), Vector3D(-0.05F, 0.0F, 0.0F));
		a->SetColliderKind(c.kindA);
		a->SetExclusionMask(c.maskA);
		b->SetColliderKind(c.kindB);
		b->SetExclusionMask(c.maskB);
		b->GetTargetNode()->SetNodeFlags(c.nodeFlagsB);

		world->Move();
		EXPECT_EQ(a->GetCollisionState() == kCollisionCollider, c.pairTested) << "kinds " << c.kindA << "/" << c.kindB;
		EXPECT_EQ(b->GetCollisionState() == kCollisionCollider, c.pairTested) << "kinds " << c.kindA << "/" << c.kindB;

		// Without this the projectiles of one case would still be in the world to meet those of
		// the next.
		delete a->GetTargetNode();
		delete b->GetTargetNode();
	}

	AddBox(Vector3D(-5.0F, -5.0F, -1.0F), Vector3D(5.0F, 5.0F, 0.0F));
	// Unfiltered, it would touch the floor at z = 0.1, a quarter of the way through its 1.6 units
	// down.
	ProjectileController *ghost = AddProjectile(Point3D(0.0F, 0.0F, 0.5F), Vector3D(0.0F, 0.0F, -0.1F));
	ghost->SetExclusionMask(kColliderExcludeGeometry);
	world->Move();
	EXPECT_EQ(ghost->GetCollisionState(), kCollisionNone);
}

TEST_F(CollisionPassTest, SphereLeavingASurfaceItTouchesIsFree)
{
	AddBox(Vector3D(-5.0F, -5.0F, -1.0F), Vector3D(5.0F, 5.0F, 0.0F));
	// The centre's height equals the radius, so it starts in exact contact, but its motion has an
	// upward part.
	ProjectileController *projectile = AddProjectile(Point3D(0.0F, 0.0F, 0.1F), Vector3D(0.01F, 0.0F, 0.01F));

	world->Move();
	EXPECT_EQ(projectile->GetCollisionState(), kCollisionNone);
	EXPECT_NEAR(projectile->GetContactPosition().z, 0.1F + 0.16F, 1.0e-5F);
}

TEST_F(CollisionPassTest, DeletedColliderIsForgottenByThoseThatHitIt)
{
	ProjectileController *a = AddProjectile(Point3D(0.0F, 0.0F, 0.0F), Vector3D(0.05F, 0.0F, 0.0F));
	ProjectileController *b = AddProjectile(Point3D(1.0F, 0.0F, 0.0F), Vector3D(-0.05F, 0.0F, 0.0F));
	world->Move();
	ASSERT_EQ(a->GetCollisionData().collider, static_cast<Collider *>(b));

	// The hit stays in a's collision data after the frame, so removing b has to clear that pointer
	// or it would dangle.
	delete b->GetTargetNode();
	EXPECT_EQ(a->GetCollisionData().collider, nullptr);
	EXPECT_EQ(world->GetColliderList().GetElementCount(), 1);
}

// A projectile hears of each zone it comes into once, by where its node stood at the end of the frame before; one
// whose node lies in a zone away from the origin starts where the node is in the world.
TEST_F(CollisionPassTest, AProjectileHearsOfEachZoneItEntersOnce)
{
	class ZoneProjectile : public ProjectileController
	{
		public:

			std::vector<Zone *> zones;

			ZoneProjectile() : ProjectileController('prj ', 0.1F, 0) {}

			void EnterZone(Zone *zone) override { zones.push_back(zone); }
	};

	Zone *room = AddNode(new Zone, Point3D(10.0F, 0.0F, 0.0F));
	room->SetZoneBox(Vector3D(-2.0F, -2.0F, -2.0F), Vector3D(2.0F, 2.0F, 2.0F));
	Node *node = new Node;
	// In the room's space -1 is x = 9 in the world, where the room spans 8 to 12.
	node->SetNodePosition(Point3D(-1.0F, 0.0F, 0.0F));
	ZoneProjectile *projectile = new ZoneProjectile;
	node->SetController(projectile);
	room->AppendNewSubnode(node);
	EXPECT_EQ(projectile->GetContactPosition(), Point3D(9.0F, 0.0F, 0.0F));

	// The second Move shows that staying in a zone brings no repeat.
	world->Move();
	world->Move();
	ASSERT_EQ(projectile->zones.size(), 1U);
	EXPECT_EQ(projectile->zones[0], room);

	// Still a subnode of the room, it now stands at world x = 1, outside the box, which counts as
	// entering the root zone. Position 1 then brings it back in, at x = 11.
	node->SetNodePosition(Point3D(-9.0F, 0.0F, 0.0F));
	world->Move();
	world->Move();
	node->SetNodePosition(Point3D(1.0F, 0.0F, 0.0F));
	world->Move();
	EXPECT_EQ(projectile->zones, (std::vector<Zone *>{room, GetRoot(), room}));
}

TEST_F(CollisionPassTest, GravityPathFollowsTheFormula)
{
	ProjectileController *projectile = AddProjectile(Point3D(0.0F, 0.0F, 10.0F), Vector3D(0.001F, 0.0F, 0.0F), 0.1F, kProjectileGravity);
	for (int i = 0; i < 10; i++) world->Move();

	// Ten frames of 16 ms. The drop is 4.9e-6 times 25600, about 0.125 units, and the velocity is
	// counted from the start of the path, not of the frame.
	float t = 160.0F;
	EXPECT_NEAR(projectile->GetPathTime(), t, 1.0e-3F);
	EXPECT_NEAR(projectile->GetContactPosition().z, 10.0F - 4.9e-6F * t * t, 1.0e-4F);
	EXPECT_NEAR(projectile->GetVelocity(t).z, K::gravity * t, 1.0e-7F);
	EXPECT_NEAR(projectile->GetContactPosition().x, 0.16F, 1.0e-5F);
}
