// The character controller: the closed-form path, ground contact, landing, sliding along walls and the collider
// pass for capsules.

#include <cmath>
#include <cstring>
#include <functional>

#include "physics/C4Character.h"
#include "physics/C4Collision.h"
#include "physics/C4Projectile.h"
#include "core/C4Time.h"
#include "world/C4World.h"
#include "support/CodeWorldTest.h"
#include "support/PackTestSupport.h"

using namespace C4;

namespace
{
	constexpr uint32 kWalkerFlags = kCharacterGravity | kCharacterGroundProbe;

	// A character that is pushed by a fixed motion vector and answers contacts as a module's character does.
	class TestCharacter : public CharacterController
	{
		public:

			Vector3D push;
			int collisions = 0;
			uint32 flagsAfterCollision = 0;

			TestCharacter(const Point3D& position, uint32 flags = kWalkerFlags) : CharacterController('test', 0.33F, 1.8F, flags, position)
			{
				SetGroundDamping(0.015F);
				SetSecondaryDamping(0.03F);
			}

			void Move() override
			{
				Premove();
				if (!(GetCharacterFlags() & kCharacterGround)) SetMotionVector(push * 0.02F);
				else SetMotionVector(push);
				CharacterController::Move();
			}

			void Travel() override
			{
				CharacterController::Travel();

				Node *node = GetTargetNode();
				if (GetCollisionState() == kCollisionNone)
				{
					node->SetNodePosition(node->GetSuperNode()->GetInverseWorldTransform() * GetFinalPosition());
				}
				else
				{
					HandleCollision(GetCollisionData());
					collisions++;
					flagsAfterCollision = GetCharacterFlags();
				}
			}
	};

	class CharacterPhysicsTest : public TestSupport::CodeWorldTest
	{
		protected:

			// A floor whose top is z = 0.
			void AddFloor()
			{
				AddBox(Vector3D(-50.0F, -50.0F, -1.0F), Vector3D(50.0F, 50.0F, 0.0F));
			}

			TestCharacter *AddCharacter(const Point3D& position, uint32 flags = kWalkerFlags)
			{
				Node *node = new Node;
				TestCharacter *character = new TestCharacter(position, flags);
				node->SetController(character);
				world->GetRootNode()->AppendNewSubnode(node);
				return (character);
			}

			static Point3D NodePosition(const CharacterController *character)
			{
				return (character->GetTargetNode()->GetWorldPosition());
			}
	};
}

TEST_F(CharacterPhysicsTest, DroppedCharacterLandsAndStands)
{
	AddFloor();
	TestCharacter *character = AddCharacter(Point3D(1.0F, 2.0F, 3.0F));

	// The node starts where the character does.
	EXPECT_EQ(NodePosition(character), Point3D(1.0F, 2.0F, 3.0F));
	Frames(1);
	EXPECT_FALSE(character->GetCharacterFlags() & kCharacterGround);

	// A fall of three units takes √(6 / 9.8e-6) ≈ 782 ms; the floor stops it in the sweep of a frame.
	Frames(60);
	ASSERT_GE(character->collisions, 1);
	EXPECT_TRUE(character->flagsAfterCollision & kCharacterGeometryContact);
	EXPECT_TRUE(character->GetCharacterFlags() & kCharacterGround);
	EXPECT_EQ(character->GetGroundNormal(), Vector3D(0.0F, 0.0F, 1.0F));
	EXPECT_NEAR(NodePosition(character).z, 0.0F, 2.0e-4F);
	EXPECT_NEAR(NodePosition(character).x, 1.0F, 1.0e-5F);

	// Standing still: no sinking, no drift, no contacts every frame, and the contact flag has gone.
	int collisions = character->collisions;
	Frames(100);
	EXPECT_EQ(character->collisions, collisions);
	EXPECT_TRUE(character->GetCharacterFlags() & kCharacterGround);
	EXPECT_FALSE(character->GetCharacterFlags() & kCharacterGeometryContact);
	EXPECT_NEAR(NodePosition(character).z, 0.0F, 2.0e-4F);
	EXPECT_LT(Magnitude(character->GetVelocity(character->GetStateTime())), 1.0e-6F);
}

// The path is in world space; a character whose node lies in a zone away from the origin is placed in that zone's space.
TEST_F(CharacterPhysicsTest, ACharacterInAZoneAwayFromTheOriginIsPlacedWhereItsPathIs)
{
	AddFloor();
	Zone *zone = AddNode(new Zone, Point3D(20.0F, 10.0F, 0.0F));
	Node *node = new Node;
	TestCharacter *character = new TestCharacter(Point3D(21.0F, 12.0F, 3.0F));
	node->SetController(character);
	zone->AppendNewSubnode(node);
	EXPECT_EQ(NodePosition(character), Point3D(21.0F, 12.0F, 3.0F));

	Frames(60);
	ASSERT_GE(character->collisions, 1);
	ASSERT_TRUE(character->GetCharacterFlags() & kCharacterGround);
	EXPECT_NEAR(NodePosition(character).x, 21.0F, 1.0e-4F);
	EXPECT_NEAR(NodePosition(character).y, 12.0F, 1.0e-4F);
	EXPECT_NEAR(NodePosition(character).z, 0.0F, 2.0e-4F);
}

// Without the ground probe a character never stands: the floor it lands on is a contact, not ground.
TEST_F(CharacterPhysicsTest, ACharacterWithoutTheGroundProbeNeverStands)
{
	AddFloor();
	TestCharacter *character = AddCharacter(Point3D(0.0F, 0.0F, 1.0F), kCharacterGravity);
	Frames(60);
	ASSERT_GE(character->collisions, 1);
	EXPECT_FALSE(character->flagsAfterCollision & kCharacterGround);
	EXPECT_FALSE(character->GetCharacterFlags() & kCharacterGround);
	EXPECT_GT(NodePosition(character).z, -2.0e-4F);
}

TEST_F(CharacterPhysicsTest, RunningOnTheFloorFollowsTheDampedPathExactly)
{
	AddFloor();
	TestCharacter *character = AddCharacter(Point3D(0.0F, 0.0F, 0.0F));
	Frames(1);
	ASSERT_TRUE(character->GetCharacterFlags() & kCharacterGround);

	Point3D start = NodePosition(character);
	character->push.Set(0.00015F, 0.0F, 0.0F);
	Frames(125);

	// dv/dt = a − k v: v(t) = (a/k)(1 − e^(−kt)), x(t) = (a/k)(t − (1 − e^(−kt))/k), over 125 frames of 16 ms.
	const float a = 0.00015F, k = 0.015F, t = 2000.0F;
	float expected = (a / k) * (t - (1.0F - std::exp(-k * t)) / k);
	EXPECT_NEAR(NodePosition(character).x - start.x, expected, 1.0e-3F);
	EXPECT_NEAR(NodePosition(character).z, 0.0F, 2.0e-4F);

	// It settles near 0.01 units per ms.
	Vector3D v = character->GetVelocity(character->GetStateTime());
	EXPECT_NEAR(v.x, 0.01F, 1.0e-5F);
	EXPECT_NEAR(v.z, 0.0F, 1.0e-6F);
	EXPECT_EQ(character->collisions, 0);
}

TEST_F(CharacterPhysicsTest, DampingAndGravityFollowTheFlags)
{
	struct Case
	{
		const char *name;
		uint32 flags;
		float damping;          // horizontal, per ms
		bool gravity;
	};

	const Case cases[] =
	{
		{"in the air: falls, no damping", kCharacterGravity, 0.0F, true},
		{"in the air with the second damping", kCharacterGravity | kCharacterSecondaryDamping, 0.03F, true},
		{"on the ground: ground damping, no fall", kCharacterGravity | kCharacterGround, 0.015F, false},
		{"the second damping wins on the ground", kCharacterGravity | kCharacterGround | kCharacterSecondaryDamping, 0.03F, false},
		{"without gravity nothing falls", 0, 0.0F, false}
	};

	const Vector3D v0(0.002F, -0.001F, 0.003F);
	const Vector3D a(0.0001F, 0.0002F, 0.0F);
	const float t = 700.0F;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);

		TestCharacter character(Point3D(0.0F, 0.0F, 0.0F), c.flags);
		character.SetCharacterState(Point3D(1.0F, 2.0F, 3.0F), v0);
		character.SetMotionVector(a);

		Vector3D v = character.GetVelocity(t);
		Point3D p = character.GetPosition(t);
		for (int axis = 0; axis < 2; axis++)
		{
			float k = c.damping;
			float ev = (k > 0.0F) ? a[axis] / k + (v0[axis] - a[axis] / k) * std::exp(-k * t) : v0[axis] + a[axis] * t;
			float ep = (k > 0.0F) ? a[axis] / k * t + (v0[axis] - a[axis] / k) * (1.0F - std::exp(-k * t)) / k : v0[axis] * t + 0.5F * a[axis] * t * t;
			EXPECT_NEAR(v[axis], ev, 1.0e-6F) << "axis " << axis;
			EXPECT_NEAR(p[axis] - ((axis == 0) ? 1.0F : 2.0F), ep, 1.0e-4F) << "axis " << axis;
		}

		// The vertical is never damped; gravity pulls only off the ground.
		float g = (c.gravity) ? K::gravity : 0.0F;
		EXPECT_NEAR(v.z, v0.z + g * t, 1.0e-6F);
		EXPECT_NEAR(p.z, 3.0F + v0.z * t + 0.5F * g * t * t, 1.0e-4F);
	}
}

TEST_F(CharacterPhysicsTest, ChangingTheMotionKeepsThePathContinuous)
{
	TestCharacter character(Point3D(0.0F, 0.0F, 0.0F), kCharacterGravity);
	character.SetCharacterState(Point3D(0.0F, 0.0F, 10.0F), Vector3D(0.001F, 0.0F, 0.0F));

	// Half a second along the path, then a new push: the character goes on from where it is, at its speed there.
	TimeMgr *time = TheTimeMgr;
	time->SetDeltaTime(500, 500.0F);
	character.CharacterController::Move();
	Point3D before = character.GetFinalPosition();
	Vector3D velocity = character.GetVelocity(character.GetStateTime());

	character.SetMotionVector(Vector3D(0.0001F, 0.0F, 0.0F));
	EXPECT_FLOAT_EQ(character.GetStateTime(), 0.0F);
	EXPECT_EQ(character.GetFinalPosition(), before);
	EXPECT_EQ(character.GetInitialVelocity(), velocity);

	// The same push again is no change and restarts nothing.
	character.CharacterController::Move();
	character.SetMotionVector(Vector3D(0.0001F, 0.0F, 0.0F));
	EXPECT_FLOAT_EQ(character.GetStateTime(), 500.0F);
}

TEST_F(CharacterPhysicsTest, WalkingIntoAWallSlidesAlongIt)
{
	AddFloor();
	AddBox(Vector3D(2.0F, -50.0F, 0.0F), Vector3D(3.0F, 50.0F, 4.0F));
	TestCharacter *character = AddCharacter(Point3D(0.0F, 0.0F, 0.0F));
	Frames(1);

	// 45° into the wall: the part along it keeps pushing.
	character->push.Set(0.00015F * 0.70710678F, 0.00015F * 0.70710678F, 0.0F);
	Frames(250);

	ASSERT_GE(character->collisions, 1);
	Point3D p = NodePosition(character);
	EXPECT_LE(p.x, 2.0F - 0.33F + 2.0e-4F);
	EXPECT_GT(p.x, 2.0F - 0.33F - 1.0e-2F);
	EXPECT_NEAR(p.z, 0.0F, 2.0e-4F);
	EXPECT_EQ(character->GetContactCount(), 1);
	EXPECT_NEAR(character->GetContactNormal(0).x, -1.0F, 1.0e-4F);

	// Along the wall it reaches the speed of the push's part along it, 0.01 × sin 45°.
	EXPECT_GT(p.y, 20.0F);
	Vector3D v = character->GetVelocity(character->GetStateTime());
	EXPECT_NEAR(v.y, 0.0070710678F, 1.0e-4F);
	EXPECT_NEAR(v.x, 0.0F, 1.0e-6F);

	// Turning away leaves the wall, and its contact goes.
	character->push.Set(-0.00015F, 0.0F, 0.0F);
	Frames(30);
	EXPECT_EQ(character->GetContactCount(), 0);
	EXPECT_LT(NodePosition(character).x, 1.0F);
}

TEST_F(CharacterPhysicsTest, JumpingLeavesTheGroundAndComesBack)
{
	AddFloor();
	TestCharacter *character = AddCharacter(Point3D(0.0F, 0.0F, 0.0F));
	Frames(2);
	ASSERT_TRUE(character->GetCharacterFlags() & kCharacterGround);

	character->SetCharacterFlags(character->GetCharacterFlags() & ~(kCharacterGround | kCharacterGeometryContact));
	character->SetCharacterState(character->GetFinalPosition(), Vector3D(0.0F, 0.0F, 0.005F));

	// The ground just below does not catch a character moving up from it. Top of the jump: v² / 2g ≈ 1.28 units.
	float highest = 0.0F;
	for (int frame = 0; frame < 50; frame++)
	{
		Frames(1);
		highest = std::fmax(highest, NodePosition(character).z);
	}

	EXPECT_NEAR(highest, 0.005F * 0.005F / (-2.0F * K::gravity), 0.02F);
	Frames(40);
	EXPECT_TRUE(character->GetCharacterFlags() & kCharacterGround);
	EXPECT_NEAR(NodePosition(character).z, 0.0F, 2.0e-4F);
}

TEST_F(CharacterPhysicsTest, GroundJustBelowIsSteppedDownToAndSteepSlopesAreNotGround)
{
	AddFloor();
	TestCharacter *near = AddCharacter(Point3D(-5.0F, 0.0F, 0.04F));
	Frames(1);
	EXPECT_TRUE(near->GetCharacterFlags() & kCharacterGround);
	EXPECT_NEAR(NodePosition(near).z, 0.0F, 2.0e-4F);

	// A 70° slope (normal z ≈ 0.34) is below the threshold of 0.5: the character slides down it, never standing.
	Geometry *slope = new Geometry(Vector3D(-2.0F, -2.0F, -4.0F), Vector3D(2.0F, 2.0F, 0.0F));
	Matrix3D tilt;
	tilt.SetRotationAboutY(70.0F * K::radians);
	slope->SetNodeTransform(Transform4D(tilt, Point3D(20.0F, 0.0F, 6.0F)));
	world->GetRootNode()->AppendNewSubnode(slope);

	TestCharacter *sliding = AddCharacter(Point3D(20.0F, 0.0F, 8.0F));
	bool stood = false;
	for (int frame = 0; frame < 40; frame++)
	{
		Frames(1);
		if ((sliding->GetCharacterFlags() & kCharacterGround) && (NodePosition(sliding).z > 0.5F)) stood = true;
	}

	EXPECT_FALSE(stood);
	EXPECT_GE(sliding->collisions, 1);
}

// Ground under a scaled transform gives the collision pass a normal longer or shorter than unit; the character keeps
// it unit, so what it saves it can restore.
TEST_F(CharacterPhysicsTest, ScaledGroundGivesAUnitNormalThatSavesAndRestores)
{
	for (float scale : {2.0F, 0.5F})
	{
		SCOPED_TRACE(scale);
		Geometry *floor = new Geometry(Vector3D(-20.0F, -20.0F, -1.0F), Vector3D(20.0F, 20.0F, 0.0F));
		floor->SetNodeTransform(Transform4D(Matrix3D(Vector3D(scale, 0.0F, 0.0F), Vector3D(0.0F, scale, 0.0F), Vector3D(0.0F, 0.0F, scale)), Point3D(scale * 100.0F, 0.0F, 0.0F)));
		world->GetRootNode()->AppendNewSubnode(floor);

		TestCharacter *character = AddCharacter(Point3D(scale * 100.0F, 0.0F, 1.0F));
		Frames(60);
		ASSERT_TRUE(character->GetCharacterFlags() & kCharacterGround);
		EXPECT_EQ(character->GetGroundNormal(), Vector3D(0.0F, 0.0F, 1.0F));

		TestCharacter restored(Point3D(0.0F, 0.0F, 0.0F));
		EXPECT_TRUE(PackTest::Unpack(&restored, PackTest::Pack(*character)));
	}
}

// A character flung so fast that its path would leave the world's range stops where it was, in range, and saves a
// state its restore takes.
TEST_F(CharacterPhysicsTest, APathLeavingTheWorldRangeStopsInIt)
{
	TestCharacter *character = AddCharacter(Point3D(0.0F, 0.0F, 50.0F), kCharacterGravity);
	character->SetCharacterState(Point3D(0.0F, 0.0F, 50.0F), Vector3D(0.0F, -6.0e5F, 0.0F));
	Frames(3);
	EXPECT_TRUE(InWorldRange(character->GetPosition(character->GetStateTime()), character->GetVelocity(character->GetStateTime())));

	TestCharacter restored(Point3D(0.0F, 0.0F, 0.0F));
	EXPECT_TRUE(PackTest::Unpack(&restored, PackTest::Pack(*character)));
}

TEST_F(CharacterPhysicsTest, CapsulesMeetOtherCollidersByKindAndMask)
{
	AddFloor();

	// A resting sphere in the way stops a walking character at its side.
	Node *rock = new Node;
	rock->SetNodePosition(Point3D(3.0F, 0.0F, 0.5F));
	rock->SetController(new ProjectileController('proj', 0.5F, kProjectileNoMotion));
	world->GetRootNode()->AppendNewSubnode(rock);

	TestCharacter *walker = AddCharacter(Point3D(0.0F, 0.0F, 0.0F));
	Frames(1);
	walker->push.Set(0.00015F, 0.0F, 0.0F);
	Frames(150);
	EXPECT_GE(walker->collisions, 1);
	EXPECT_NEAR(NodePosition(walker).x, 3.0F - 0.83F, 0.01F);

	// Another character stops it too, unless one side's kind is in the other's exclusion mask.
	TestCharacter *runner = AddCharacter(Point3D(0.0F, 10.0F, 0.0F));
	TestCharacter *body = AddCharacter(Point3D(3.0F, 10.0F, 0.0F));
	Frames(1);
	runner->push.Set(0.00015F, 0.0F, 0.0F);
	Frames(150);
	EXPECT_NEAR(NodePosition(runner).x, 3.0F - 0.66F, 0.01F);
	EXPECT_NEAR(NodePosition(body).x, 3.0F, 1.0e-4F);
	EXPECT_LT(runner->GetVelocity(runner->GetStateTime()).x, 1.0e-4F) << "stopped at the other, not still running into it";

	body->SetColliderKind(0x10000);
	runner->SetExclusionMask(0x10000);
	Frames(150);
	EXPECT_GT(NodePosition(runner).x, 6.0F);

	// Exclusion bit 0 passes through level geometry: no ground, the character falls.
	TestCharacter *ghost = AddCharacter(Point3D(-10.0F, 0.0F, 0.0F));
	ghost->SetExclusionMask(kColliderExcludeGeometry);
	Frames(30);
	EXPECT_FALSE(ghost->GetCharacterFlags() & kCharacterGround);
	EXPECT_LT(NodePosition(ghost).z, -0.5F);
}

// The world's range bounds every saved position: a character carried to its edge on any axis is held there, with
// only the part of its velocity that points out taken away, and still saves what it restores.
TEST_F(CharacterPhysicsTest, CharacterIsHeldAtTheEdgeOfTheWorld)
{
	struct Case
	{
		const char *name;
		int axis;
		float side;
	};

	const Case cases[] =
	{
		{"falling past the floor of the world", 2, -1.0F},
		{"rising past its ceiling", 2, 1.0F},
		{"out along +x", 0, 1.0F},
		{"out along -x", 0, -1.0F},
		{"out along +y", 1, 1.0F},
		{"out along -y", 1, -1.0F}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);

		auto [along, start, velocity] = TestSupport::ApproachWorldEdge(c.axis, c.side);

		TestCharacter *character = AddCharacter(start, kCharacterGravity);
		character->SetCharacterState(start, velocity);
		Frames(20);

		Point3D p = character->GetFinalPosition();
		Vector3D v = character->GetVelocity(character->GetStateTime());
		EXPECT_TRUE(InWorldRange(p));
		EXPECT_TRUE(InWorldRange(NodePosition(character)));
		EXPECT_NEAR(p[c.axis], c.side * kMaxWorldValue, 0.5F);
		EXPECT_LE(v[c.axis] * c.side, 0.0F);
		EXPECT_GT(p[along] - start[along], 0.25F);

		TestCharacter restored(Point3D(0.0F, 0.0F, 0.0F));
		EXPECT_TRUE(PackTest::Unpack(&restored, PackTest::Pack(*character)));
		delete character->GetTargetNode();
	}
}

// Saved ground and contact normals: one unit within rounding comes back bit for bit (a restored game saves the same
// bytes again), and so does a zero ground; one of another length, no number, or a zero contact is refused.
TEST(CharacterPackTest, ContactNormalsComeBackExactlyWhenUnit)
{
	auto withNormal = [](uint32 chunk, const Vector3D& normal)
	{
		PackTest::Bytes bytes = PackTest::Pack(TestCharacter(Point3D(0.0F, 0.0F, 0.0F)));
		bytes.resize(bytes.size() - 40);                      // the ground chunk, the empty contact chunk and the terminator
		Packer data(&bytes);
		if (chunk == 'GRND') data << ChunkHeader('GRND', 12) << normal << ChunkHeader('CTCT', 4) << int32(0);
		else data << ChunkHeader('GRND', 12) << Vector3D(0.0F, 0.0F, 0.0F) << ChunkHeader('CTCT', 16) << int32(1) << normal;
		data.WriteTerminator();
		return (bytes);
	};

	const struct
	{
		uint32 chunk;
		Vector3D normal;
		bool taken;
	}
	cases[] =
	{
		{'GRND', Vector3D(0.0F, 0.0F, 1.0000019F), true},
		{'GRND', Vector3D(0.6F, 0.0F, 0.79999F), true},
		{'GRND', Vector3D(0.0F, 0.0F, 0.0F), true},
		{'CTCT', Vector3D(0.0F, 0.0F, -1.0000057F), true},
		{'GRND', Vector3D(0.0F, 0.0F, 2.0F), false},
		{'GRND', Vector3D(0.0F, 0.0F, 0.99F), false},
		{'GRND', Vector3D(std::nanf(""), 0.0F, 1.0F), false},
		{'CTCT', Vector3D(0.0F, 0.0F, -2.0F), false},
		{'CTCT', Vector3D(0.0F, 0.0F, 0.0F), false},
		{'CTCT', Vector3D(std::nanf(""), 0.0F, 1.0F), false}
	};

	for (const auto& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << ((c.chunk == 'GRND') ? "ground " : "contact ") << c.normal.x << " " << c.normal.y << " " << c.normal.z);
		PackTest::Bytes bytes = withNormal(c.chunk, c.normal);
		TestCharacter restored(Point3D(0.0F, 0.0F, 0.0F));
		ASSERT_EQ(PackTest::Unpack(&restored, bytes), c.taken);
		if (c.taken)
		{
			EXPECT_EQ(PackTest::Pack(restored), bytes);
		}
	}
}

// A create message's contacts are taken as given when unit within rounding; a set with one of another length is
// not taken at all.
TEST(CharacterPackTest, GivenContactsAreUnitOrIgnored)
{
	TestCharacter character(Point3D(0.0F, 0.0F, 0.0F), kWalkerFlags | kCharacterGround);
	const Vector3D up(0.0F, 0.0F, 1.0000019F), wall(-0.99999F, 0.0F, 0.0F);
	character.SetContacts(up, wall, Vector3D());
	EXPECT_EQ(std::memcmp(&character.GetGroundNormal(), &up, sizeof(Vector3D)), 0);
	ASSERT_EQ(character.GetContactCount(), 1);
	EXPECT_EQ(std::memcmp(&character.GetContactNormal(0), &wall, sizeof(Vector3D)), 0);

	character.SetContacts(Vector3D(0.0F, 0.0F, 2.0F), Vector3D(), Vector3D());
	EXPECT_EQ(std::memcmp(&character.GetGroundNormal(), &up, sizeof(Vector3D)), 0);
	EXPECT_EQ(character.GetContactCount(), 1);
}

// The path reads an acceleration kept from the state it came from: after each change of motion, flags or contacts
// the path must be bit for bit that of a character given the same state afresh.
TEST(CharacterPathTest, PathFollowsEveryChangeOfWhatConstrainsIt)
{
	TestCharacter character(Point3D(1.0F, 2.0F, 3.0F));
	character.SetMotionVector(Vector3D(0.02F, 0.01F, 0.0F));

	const Vector3D wall(-1.0F, 0.0F, 0.0F), slope(0.0F, -0.6F, 0.8F), up(0.0F, 0.0F, 1.0F);
	const std::function<void ()> changes[] =
	{
		[&]() { character.SetContacts(up, wall, Vector3D()); },
		[&]() { character.SetCharacterFlags(character.GetCharacterFlags() | kCharacterGround); character.SetContacts(up, wall, Vector3D()); },
		[&]() { character.SetContacts(slope, wall, Vector3D()); },
		[&]() { character.SetMotionVector(Vector3D(0.03F, 0.02F, 0.0F)); },
		[&]() { character.SetContacts(slope, Vector3D(0.0F, -1.0F, 0.0F), Vector3D()); },
		[&]() { character.SetContacts(slope, Vector3D(), Vector3D()); },
		[&]() { character.SetGroundDamping(0.03F); },
		[&]() { character.SetSecondaryDamping(0.005F); character.SetCharacterFlags(character.GetCharacterFlags() | kCharacterSecondaryDamping); },
		[&]() { character.SetCharacterFlags(character.GetCharacterFlags() & ~(kCharacterGround | kCharacterSecondaryDamping)); },
		[&]() { character.SetCharacterFlags(character.GetCharacterFlags() & ~kCharacterGravity); }
	};

	auto sameBits = [](const Vector3D& a, const Vector3D& b) { return (std::memcmp(&a, &b, sizeof(Vector3D)) == 0); };
	int32 step = 0;
	for (const auto& change : changes)
	{
		SCOPED_TRACE(step++);
		// The position at one time before and after the change, with nothing read in between.
		Point3D before = character.GetPosition(40.0F);
		change();
		Point3D after = character.GetPosition(40.0F);

		TestCharacter twin(Point3D(0.0F, 0.0F, 0.0F));
		ASSERT_TRUE(PackTest::Unpack(&twin, PackTest::Pack(character)));
		EXPECT_TRUE(sameBits(after, twin.GetPosition(40.0F)));
		for (float t : {0.0F, 16.0F, 250.0F})
		{
			EXPECT_TRUE(sameBits(character.GetPosition(t), twin.GetPosition(t)));
			EXPECT_TRUE(sameBits(character.GetVelocity(t), twin.GetVelocity(t)));
		}

		EXPECT_FALSE(sameBits(before, after));
	}
}
