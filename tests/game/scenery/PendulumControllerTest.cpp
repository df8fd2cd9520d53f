// The pendulum: which pendulums can swing and how far, how a push starts and retunes a swing, and how the swing
// keeps to its limit and its phase range.

#include <cmath>

#include <gtest/gtest.h>

#include "world/C4Geometry.h"
#include "core/C4Time.h"

#include "game/scenery/PendulumController.h"
#include "SceneryTestSupport.h"

using namespace C4;

namespace
{
	class PendulumTest : public SceneryTest::SceneryWorldTest
	{
		protected:

			// A pendulum node at a position, with its pivot and bob locators (when given) and a box, below it.
			PendulumController *AddPendulum(const Point3D& position, const Point3D *pivot, const Point3D *bob)
			{
				PendulumController *pendulum = new PendulumController;
				Node *node = AddControlled(new Node, pendulum, position);
				if (pivot) node->AppendSubnode(LocatorAt('cent', *pivot));
				if (bob) node->AppendSubnode(LocatorAt('mass', *bob));
				node->AppendSubnode(new Geometry(Vector3D(-0.3F, -0.3F, -0.3F), Vector3D(0.3F, 0.3F, 0.3F)));
				GetRoot()->AppendNewSubnode(node);
				return (pendulum);
			}

			static float Angle(const PendulumController *pendulum, int axis)
			{
				const Vector2D& phase = pendulum->GetSwingPhase();
				const Vector2D& amplitude = pendulum->GetSwingAmplitude();
				return ((axis == 0) ? std::sin(phase.x) * amplitude.x : std::sin(phase.y) * amplitude.y);
			}
	};
}

TEST_F(PendulumTest, OnlyAPendulumWithALengthSwingsAndALongOneSwingsLess)
{
	struct Case
	{
		const char *what;
		bool pivot, bob;
		float bobHeight;
		bool swingable;
		float maxAngle;
	};

	const Case cases[] =
	{
		{"no pivot", false, true, 2.0F, false, 1.2F},
		{"no bob", true, false, 2.0F, false, 1.2F},
		{"bob at the pivot", true, true, 5.0F, false, 1.2F},
		{"length 3", true, true, 2.0F, true, 1.2F},
		{"length 10", true, true, -5.0F, true, 1.2F},
		{"length 12", true, true, -7.0F, true, 0.4F}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		const Point3D pivot(0.0F, 0.0F, 5.0F);
		const Point3D bob(0.0F, 0.0F, c.bobHeight);
		PendulumController *pendulum = AddPendulum(Point3D(3.0F, 0.0F, 0.0F), (c.pivot) ? &pivot : nullptr, (c.bob) ? &bob : nullptr);
		Node *bobBox = pendulum->GetTargetNode()->GetLastSubnode();
		EXPECT_EQ(bobBox->GetProperty(kPropertyPendulum) != nullptr, true) << "its geometry leads hits to it";

		EXPECT_EQ(pendulum->Swingable(), c.swingable);
		EXPECT_EQ(pendulum->GetMaxSwingAngle(), c.maxAngle);
		EXPECT_TRUE(std::isfinite(pendulum->GetSwingFrequency()));
		if (c.swingable)
		{
			EXPECT_FLOAT_EQ(pendulum->GetSwingFrequency(), std::sqrt(-K::gravity / (5.0F - c.bobHeight)));
		}

		// A push from the side: only a pendulum that can swing takes it, and nothing ever moves the others.
		Point3D before = pendulum->GetTargetNode()->GetLastSubnode()->GetWorldPosition();
		pendulum->Impulse(pendulum->GetTargetNode()->GetWorldPosition() + Vector3D(0.0F, 0.0F, c.bobHeight), Vector3D(1.0F, 0.0F, 0.0F));
		RunFrames(20);
		EXPECT_EQ(pendulum->GetSwingAmplitude().x != 0.0F, c.swingable);
		EXPECT_EQ(pendulum->GetTargetNode()->GetLastSubnode()->GetWorldPosition() != before, c.swingable);

		// A second Preprocess puts no second property on the geometry.
		pendulum->Preprocess();
		int32 count = 0;
		for (const Property *property = bobBox->GetFirstProperty(); property; property = property->Next()) count += (property->GetPropertyType() == kPropertyPendulum);
		EXPECT_EQ(count, 1);

		delete pendulum->GetTargetNode();
	}
}

TEST_F(PendulumTest, APushStartsTheSwingFromRestAndDampingSlowsIt)
{
	// Length 3, the bob at the end: a unit push along x gives the x swing a rate of −1 and no y swing.
	const Point3D pivot(0.0F, 0.0F, 5.0F);
	const Point3D bob(0.0F, 0.0F, 2.0F);
	PendulumController *pendulum = AddPendulum(Point3D(-3.0F, 2.0F, 0.0F), &pivot, &bob);
	Node *target = pendulum->GetTargetNode();
	pendulum->Impulse(target->GetWorldPosition() + Vector3D(bob), Vector3D(1.0F, 0.0F, 0.0F));
	EXPECT_EQ(pendulum->GetSwingAmplitude().x, 0.0F) << "applied when the message arrives";

	RunFrames(1);
	float omega = pendulum->GetSwingFrequency();
	float damping = 1.0F - 16.0F * 0.00002F;
	EXPECT_NEAR(pendulum->GetSwingPhase().x, omega * 16.0F, 1.0e-6F) << "from phase 0";
	EXPECT_NEAR(pendulum->GetSwingAmplitude().x, -1.0F / 3.0F * damping, 1.0e-6F);
	EXPECT_EQ(pendulum->GetSwingAmplitude().y, 0.0F) << "no push along y";

	// The pivot stays where it is while the node swings about it.
	Point3D pivotBefore = target->GetFirstSubnode()->GetWorldPosition();
	RunFrames(30);
	EXPECT_NEAR(Magnitude(target->GetFirstSubnode()->GetWorldPosition() - pivotBefore), 0.0F, 1.0e-4F);
	EXPECT_GT(Magnitude(target->GetLastSubnode()->GetWorldPosition() - (target->GetSuperNode()->GetWorldTransform() * Point3D(-3.0F, 2.0F, 0.0F))), 0.01F);

	float amplitude = std::fabs(pendulum->GetSwingAmplitude().x);
	RunFrames(100);
	EXPECT_LT(std::fabs(pendulum->GetSwingAmplitude().x), amplitude);

	// An arm lying along x has no lever for a push about that plane: the push changes nothing, and nothing is not a
	// number.
	const Point3D side(3.0F, 0.0F, 5.0F);
	PendulumController *level = AddPendulum(Point3D(-3.0F, -2.0F, 0.0F), &pivot, &side);
	level->Impulse(level->GetTargetNode()->GetWorldPosition() + Vector3D(side), Vector3D(0.0F, 0.0F, 1.0F));
	level->Impulse(level->GetTargetNode()->GetWorldPosition() + Vector3D(side), Vector3D(0.0F, 1.0F, 0.0F));
	RunFrames(3);
	EXPECT_TRUE(std::isfinite(level->GetSwingPhase().x) && std::isfinite(level->GetSwingPhase().y));
	EXPECT_TRUE(std::isfinite(level->GetSwingAmplitude().x) && std::isfinite(level->GetSwingAmplitude().y));
	EXPECT_TRUE(std::isfinite(level->GetTargetNode()->GetWorldPosition().x));

	// A second push while swinging keeps the current angle and gives it the new rate.
	float angle = Angle(pendulum, 0);
	pendulum->Impulse(target->GetWorldPosition() + Vector3D(bob), Vector3D(-0.5F, 0.0F, 0.0F));
	TheMessageMgr->ReceiveMessages();
	EXPECT_NEAR(Angle(pendulum, 0), angle, 1.0e-5F);
}

TEST_F(PendulumTest, TheSwingStaysAtItsLimitAndItsPhaseInRange)
{
	// A hard push swings a long pendulum beyond its 0.4 radians: held at the limit on the side it reached.
	const Point3D pivot(0.0F, 0.0F, 13.0F);
	const Point3D bob(0.0F, 0.0F, 1.0F);
	PendulumController *pendulum = AddPendulum(Point3D(-6.0F, 0.0F, 0.0F), &pivot, &bob);
	pendulum->Impulse(pendulum->GetTargetNode()->GetWorldPosition() + Vector3D(bob), Vector3D(0.0F, 30.0F, 0.0F));
	RunFrames(1);
	ASSERT_GT(std::fabs(pendulum->GetSwingAmplitude().y), 0.0F);

	float previous = Angle(pendulum, 1);
	bool limited = false;
	for (int frame = 0; frame < 400; frame++)
	{
		RunFrames(1);
		float angle = Angle(pendulum, 1);
		EXPECT_LE(std::fabs(angle), 0.4F + 1.0e-6F) << frame;
		EXPECT_LT(std::fabs(angle - previous), 0.1F) << "no jump to the other side, frame " << frame;
		limited = limited || (std::fabs(std::fabs(angle) - 0.4F) < 1.0e-6F);
		previous = angle;

		EXPECT_GE(pendulum->GetSwingPhase().y, -K::pi) << frame;
		EXPECT_LE(pendulum->GetSwingPhase().y, K::pi) << frame;
	}

	EXPECT_TRUE(limited);

	// A frame of a minute advances the phase by many turns and still leaves it in range.
	TheTimeMgr->SetDeltaTime(60000, 60000.0F);
	pendulum->Move();
	EXPECT_TRUE(std::isfinite(pendulum->GetSwingPhase().y));
	EXPECT_LE(std::fabs(pendulum->GetSwingPhase().y), K::pi);
}

TEST_F(PendulumTest, APushSwingsTheBobTheWayItIsPushed)
{
	// Across x and across y, either way: a few frames later the bob has moved along the push and not against it.
	const Vector3D pushes[] = {Vector3D(1.0F, 0.0F, 0.0F), Vector3D(-1.0F, 0.0F, 0.0F), Vector3D(0.0F, 1.0F, 0.0F), Vector3D(0.0F, -1.0F, 0.0F)};
	const Point3D pivot(0.0F, 0.0F, 5.0F);
	const Point3D bob(0.0F, 0.0F, 2.0F);

	float x = -6.0F;
	for (const Vector3D& push : pushes)
	{
		SCOPED_TRACE(testing::Message() << push.x << ", " << push.y);
		x += 3.0F;
		PendulumController *pendulum = AddPendulum(Point3D(x, -4.0F, 0.0F), &pivot, &bob);
		const Node *bobLocator = pendulum->GetTargetNode()->GetFirstSubnode()->GetNextSubnode();
		Point3D before = bobLocator->GetWorldPosition();
		pendulum->Impulse(pendulum->GetTargetNode()->GetWorldPosition() + Vector3D(bob), push);
		RunFrames(5);

		Vector3D moved = bobLocator->GetWorldPosition() - before;
		EXPECT_GT(moved * push, 0.01F);
		EXPECT_NEAR(moved * Vector3D(push.y, -push.x, 0.0F), 0.0F, 1.0e-4F) << "nothing across the push";
	}
}
