// The collision pass asks each collider about each candidate, so an override can let one particular collider
// through (a fighter and its own shots) while everything else still collides.

#include "physics/C4Projectile.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	// A projectile that passes through one chosen collider, as a shot passes through its shooter.
	class ChoosyProjectile : public ProjectileController
	{
		public:

			const Collider *passThrough = nullptr;
			int asked = 0;

			ChoosyProjectile(const Point3D& position, const Vector3D& velocity) : ProjectileController('chsy', 0.1F, 0, position, velocity) {}

			bool DetectColliderCollision(Collider *other) override
			{
				asked++;
				if (other == passThrough) return (false);
				return (ProjectileController::DetectColliderCollision(other));
			}
	};

	class ColliderVetoTest : public TestSupport::CodeWorldTest
	{
		protected:

			ChoosyProjectile *AddProjectile(const Point3D& position, const Vector3D& velocity)
			{
				ChoosyProjectile *projectile = new ChoosyProjectile(position, velocity);
				Node *node = new Node;
				node->SetController(projectile);
				AddNode(node, position);
				return (projectile);
			}
	};
}

TEST_F(ColliderVetoTest, BothSidesVetoingLetAPairThroughAndOthersStillMeet)
{
	// Two shots fly head on into each other; a third sits in the path of the first.
	ChoosyProjectile *left = AddProjectile(Point3D(-1.0F, 0.0F, 0.0F), Vector3D(0.1F, 0.0F, 0.0F));
	ChoosyProjectile *right = AddProjectile(Point3D(1.0F, 0.0F, 0.0F), Vector3D(-0.1F, 0.0F, 0.0F));
	ChoosyProjectile *post = AddProjectile(Point3D(1.5F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F));
	left->passThrough = right;
	right->passThrough = left;

	Frames(1);
	EXPECT_EQ(left->GetCollisionState(), kCollisionNone);
	EXPECT_EQ(right->GetCollisionState(), kCollisionNone);
	EXPECT_GE(left->asked, 2);

	// One side alone does not veto: the other side still finds the contact.
	right->passThrough = nullptr;
	left->RestartPath(Point3D(-1.0F, 0.0F, 0.0F), Vector3D(0.1F, 0.0F, 0.0F));
	right->RestartPath(Point3D(1.0F, 0.0F, 0.0F), Vector3D(-0.1F, 0.0F, 0.0F));
	Frames(1);
	EXPECT_EQ(left->GetCollisionState(), kCollisionNone);
	EXPECT_EQ(right->GetCollisionState(), kCollisionCollider);
	EXPECT_EQ(right->GetCollisionData().collider, left);

	// The veto is per pair: the shot that passed its partner still stops at the post.
	left->RestartPath(Point3D(1.0F, 0.0F, 0.0F), Vector3D(0.1F, 0.0F, 0.0F));
	right->RestartPath(Point3D(1.0F, 5.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F));
	Frames(1);
	EXPECT_EQ(left->GetCollisionState(), kCollisionCollider);
	EXPECT_EQ(left->GetCollisionData().collider, post);
}
