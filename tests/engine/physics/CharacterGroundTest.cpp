// What a character stands on: it touches ground through its probe rather than by collisions, so the engine tells it
// which piece of geometry is below.

#include "physics/C4Character.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	class Walker : public CharacterController
	{
		public:

			Vector3D push;

			explicit Walker(const Point3D& position) : CharacterController('walk', 0.33F, 1.8F, kCharacterGravity | kCharacterGroundProbe, position) {}

			void Move() override
			{
				Premove();
				SetMotionVector((GetCharacterFlags() & kCharacterGround) ? push : Vector3D());
				CharacterController::Move();
			}

			void Travel() override
			{
				Node *node = GetTargetNode();
				if (GetCollisionState() == kCollisionNone) node->SetNodePosition(GetFinalPosition());
				else HandleCollision(GetCollisionData());
			}
	};

	class CharacterGroundTest : public TestSupport::CodeWorldTest
	{
		protected:

			Walker *AddWalker(const Point3D& position)
			{
				Node *node = new Node;
				Walker *walker = new Walker(position);
				node->SetController(walker);
				AddNode(node, position);
				return (walker);
			}
	};
}

TEST_F(CharacterGroundTest, GroundNodeIsWhatTheCharacterStandsOn)
{
	// Two floors that meet flush at x = 0; the walker lands on the first from high up, through a collision.
	Geometry *west = AddBox(Vector3D(-10.0F, -5.0F, -1.0F), Vector3D(0.0F, 5.0F, 0.0F));
	Geometry *east = AddBox(Vector3D(0.0F, -5.0F, -1.0F), Vector3D(10.0F, 5.0F, 0.0F));
	Walker *walker = AddWalker(Point3D(-3.0F, 0.0F, 3.0F));
	EXPECT_EQ(walker->GetGroundNode(), nullptr);

	Frames(60);
	ASSERT_TRUE(walker->GetCharacterFlags() & kCharacterGround);
	EXPECT_EQ(walker->GetGroundNode(), west);

	// Walking across the seam changes nothing about the contact but the geometry below.
	walker->push.Set(0.0003F, 0.0F, 0.0F);
	Frames(25);
	ASSERT_GT(walker->GetFinalPosition().x, 0.5F);
	ASSERT_LT(walker->GetFinalPosition().x, 8.0F);
	EXPECT_EQ(walker->GetGroundNode(), east);

	// Off the ground there is none; a geometry that goes takes itself out of the link.
	walker->push.Set(0.0F, 0.0F, 0.0F);
	walker->SetCharacterState(walker->GetFinalPosition(), Vector3D(0.0F, 0.0F, 0.005F));
	walker->SetCharacterFlags(walker->GetCharacterFlags() & ~kCharacterGround);
	EXPECT_EQ(walker->GetGroundNode(), nullptr);

	Frames(120);
	EXPECT_EQ(walker->GetGroundNode(), east);
	delete east;
	EXPECT_EQ(walker->GetGroundNode(), nullptr);
}
