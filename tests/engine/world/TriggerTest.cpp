// Sphere triggers and the world's trigger sweep.

#include <string>
#include <vector>

#include "world/C4Controller.h"
#include "world/C4Trigger.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	// Records what its triggers tell it, and can delete a node when activated.
	class SwitchController : public Controller
	{
		public:

			std::vector<std::string> events;
			Node *deleteOnActivate = nullptr;

			SwitchController() : Controller('swch') {}

			void Activate(Node *node, Node *activator) override
			{
				EXPECT_NE(node, nullptr);
				events.push_back(std::string("on ") + activator->GetNodeName());
				if (deleteOnActivate)
				{
					Node *doomed = deleteOnActivate;
					deleteOnActivate = nullptr;
					delete doomed;
				}
			}

			void Deactivate(Node *, Node *activator) override
			{
				events.push_back(std::string("off ") + activator->GetNodeName());
			}
	};

	class TriggerTest : public TestSupport::CodeWorldTest
	{
		protected:

			SwitchController *switchController = nullptr;
			Node *character = nullptr;

			void SetUp() override
			{
				CodeWorldTest::SetUp();

				Node *target = new Node;
				switchController = new SwitchController;
				target->SetController(switchController);
				AddNode(target);

				character = AddNode(new Node);
				character->SetNodeName("runner");
			}

			// A trigger of half size 0.5 (radius 0.5 for a sphere) at a position, aimed at the switch.
			SphereTrigger *AddTrigger(const Point3D& position, const Vector3D& size = Vector3D(0.5F, 0.5F, 0.5F))
			{
				SphereTrigger *trigger = new SphereTrigger(size);
				trigger->SetTriggerTarget(switchController->GetTargetNode());
				return (AddNode(trigger, position));
			}

			void Sweep(const Point3D& start, const Point3D& end, float radius = 0.25F)
			{
				world->ActivateTriggers(start, end, radius, character);
			}
	};
}

TEST_F(TriggerTest, EnteringActivatesOnceAndLeavingDeactivates)
{
	AddTrigger(Point3D(5.0F, 0.0F, 0.0F));
	switchController->Sleep();

	// Still outside: the sphere's surface at 4.25 stops short of the trigger's at 4.5.
	Sweep(Point3D(0.0F, 0.0F, 0.0F), Point3D(4.24F, 0.0F, 0.0F));
	EXPECT_TRUE(switchController->events.empty());

	Sweep(Point3D(4.24F, 0.0F, 0.0F), Point3D(4.26F, 0.0F, 0.0F));
	Sweep(Point3D(4.26F, 0.0F, 0.0F), Point3D(5.0F, 0.0F, 0.0F));
	Sweep(Point3D(5.0F, 0.0F, 0.0F), Point3D(5.0F, 0.0F, 0.0F));
	Sweep(Point3D(5.0F, 0.0F, 0.0F), Point3D(9.0F, 0.0F, 0.0F));
	Sweep(Point3D(9.0F, 0.0F, 0.0F), Point3D(9.5F, 0.0F, 0.0F));

	EXPECT_EQ(switchController->events, (std::vector<std::string>{"on runner", "off runner"}));
	EXPECT_FALSE(switchController->GetControllerFlags() & kControllerAsleep) << "woken by whoever walked in";
}

TEST_F(TriggerTest, AFastSweepThroughTheVolumeCountsAndTheShapeFollowsTheNode)
{
	// An ellipsoid long along its own x axis, turned a quarter turn about z: long along the world's y axis.
	SphereTrigger *trigger = AddTrigger(Point3D(0.0F, 0.0F, 0.0F), Vector3D(3.0F, 0.2F, 0.2F));
	trigger->SetNodeMatrix3D(Matrix3D::RotationAboutZ(K::pi_over_2));

	// Both ends far outside, the middle of the step inside.
	Sweep(Point3D(-10.0F, 0.0F, 0.0F), Point3D(10.0F, 0.0F, 0.0F), 0.0F);
	EXPECT_EQ(switchController->events.size(), 1U);

	// At x = 2.5 the turned volume is long past, though it would reach there unturned.
	Sweep(Point3D(2.5F, -1.0F, 0.0F), Point3D(2.5F, 1.0F, 0.0F), 0.0F);
	EXPECT_EQ(switchController->events, (std::vector<std::string>{"on runner", "off runner"}));
	Sweep(Point3D(0.1F, 2.5F, 0.0F), Point3D(0.1F, 2.6F, 0.0F), 0.0F);
	EXPECT_EQ(switchController->events.back(), "on runner");
}

TEST_F(TriggerTest, DisabledTriggerTakesNoPartAndForgetsWhoWasInside)
{
	SphereTrigger *trigger = AddTrigger(Point3D(0.0F, 0.0F, 0.0F));
	Sweep(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.1F, 0.0F, 0.0F));
	EXPECT_TRUE(trigger->Occupied(character));

	trigger->SetNodeFlags(kNodeDisabled);
	Sweep(Point3D(0.1F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F));
	EXPECT_FALSE(trigger->Occupied(character));
	world->OccupyTriggers(Point3D(0.0F, 0.0F, 0.0F), 0.25F, character);
	EXPECT_FALSE(trigger->Occupied(character)) << "a restored character does not occupy a disabled trigger";

	// Enabled again with the character still inside, it activates again: a pickup that respawns under a player.
	trigger->SetNodeFlags(0);
	Sweep(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F));
	EXPECT_EQ(switchController->events, (std::vector<std::string>{"on runner", "on runner"}));

	// Taken out of the world and put back with the character inside, it forgets the character too.
	GetRoot()->RemoveSubnode(trigger);
	GetRoot()->AppendNewSubnode(trigger);
	Sweep(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F));
	EXPECT_EQ(switchController->events.size(), 3U);

	// Without a target, or without an initiator, nothing is called.
	trigger->SetTriggerTarget(nullptr);
	Sweep(Point3D(5.0F, 0.0F, 0.0F), Point3D(6.0F, 0.0F, 0.0F));
	Sweep(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F));
	world->ActivateTriggers(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F), 1.0F, nullptr);
	EXPECT_EQ(switchController->events.size(), 3U);
}

TEST_F(TriggerTest, ActivationMayDeleteTheTriggerTheNextTriggerOrTheInitiator)
{
	SphereTrigger *first = AddTrigger(Point3D(0.0F, 0.0F, 0.0F));
	SphereTrigger *second = AddTrigger(Point3D(0.0F, 0.0F, 0.0F));
	AddTrigger(Point3D(0.0F, 0.0F, 0.0F));

	// The first trigger's activation deletes the second: the sweep steps past it and reaches the third.
	switchController->deleteOnActivate = second;
	Sweep(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F));
	EXPECT_EQ(switchController->events.size(), 2U);
	EXPECT_EQ(world->GetTriggerList().GetElementCount(), 2);

	// The initiator dies in the first activation: the sweep stops, and the trigger forgets it.
	Node *victim = AddNode(new Node);
	victim->SetNodeName("victim");
	switchController->deleteOnActivate = victim;
	world->ActivateTriggers(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F), 0.25F, victim);
	EXPECT_EQ(switchController->events.back(), "on victim");
	EXPECT_EQ(switchController->events.size(), 3U);

	// A trigger deleting itself as it fires is safe too.
	switchController->deleteOnActivate = first;
	Node *runner = AddNode(new Node);
	runner->SetNodeName("late");
	world->ActivateTriggers(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F), 0.25F, runner);
	EXPECT_EQ(world->GetTriggerList().GetElementCount(), 1);
	EXPECT_EQ(switchController->events.size(), 5U);
}
