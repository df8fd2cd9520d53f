// The world's frame: pass order, and nodes deleted or added while the passes run.

#include <string>
#include <vector>

#include "cameras/C4Camera.h"
#include "effects/C4Particles.h"
#include "physics/C4Projectile.h"
#include "effects/C4Sound.h"
#include "core/C4Time.h"
#include "world/C4World.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	// One log for the controllers, the camera and the particles, in the order of their calls.
	// Destructors write to it as well, so a deletion shows at the very point of the frame where it
	// happens.
	std::vector<std::string> eventLog;

	// Logs its Move and Travel, and may delete a node or add one when it moves.
	class LoggingController : public ProjectileController
	{
		public:

			std::string label;
			Node *deleteOnMove = nullptr;
			Zone *addOnMove = nullptr;

			// A ProjectileController is both a controller and a collider, so one object shows up
			// in two passes: Move is called from the controller list and Travel from the collider
			// list.
			explicit LoggingController(const char *name) : ProjectileController('test', 0.1F, kProjectileNoMotion), label(name) {}
			~LoggingController() override { eventLog.push_back("delete " + label); }

			void Move() override
			{
				eventLog.push_back("move " + label);
				ProjectileController::Move();

				// Nothing of this object is touched after the deletion: the victim may be its own node.
				Node *victim = deleteOnMove;
				// Both requests are copied out and cleared before they are acted on, so each is
				// carried out once.
				Zone *zone = addOnMove;
				deleteOnMove = nullptr;
				addOnMove = nullptr;
				if (victim)
				{
					delete victim;
					// A deletion ends the move, so a node to add that was asked for in the same
					// frame is dropped.
					return;
				}

				if (zone)
				{
					Node *node = new Node;
					// The new controller has no requests of its own, so the addition does not
					// repeat itself in later frames.
					node->SetController(new LoggingController("added"));
					zone->AppendNewSubnode(node);
				}
			}

			void Travel() override { eventLog.push_back("travel " + label); }
	};

	class LoggingCamera : public Camera
	{
		public:

			LoggingCamera() : Camera('logc') {}
			void Move() override { eventLog.push_back("camera"); }
	};

	// Lives for a number of frames, then asks to be deleted.
	class CountdownParticles : public ParticleSystem
	{
		public:

			int framesLeft;

			// There is no particle pool: the system exists for its AnimateParticles call and for
			// what the world does with the answer.
			explicit CountdownParticles(int frames) : ParticleSystem('cnt ', nullptr, 0), framesLeft(frames) { SetParticleSystemFlags(kParticleSystemSelfDestruct); }
			~CountdownParticles() override { eventLog.push_back("delete particles"); }

			bool AnimateParticles() override
			{
				eventLog.push_back("animate");
				// False means the system has ended. Starting from 2, the first call leaves 1 and
				// gives true, the second leaves 0 and gives false.
				return (--framesLeft > 0);
			}
	};

	class WorldPassTest : public TestSupport::CodeWorldTest
	{
		protected:

			void SetUp() override
			{
				eventLog.clear();
				CodeWorldTest::SetUp();
			}

			// Gives back the controller, whose node the test reaches through GetTargetNode. Nodes
			// are appended under the root, and the passes meet them in the order they were added.
			LoggingController *AddController(const char *label)
			{
				Node *node = new Node;
				LoggingController *controller = new LoggingController(label);
				node->SetController(controller);
				world->GetRootNode()->AppendNewSubnode(node);
				return (controller);
			}
	};
}

TEST_F(WorldPassTest, FrameRunsControllersThenCollidersThenCameraThenParticles)
{
	AddController("a");
	AddController("b");
	LoggingCamera camera;
	world->SetCamera(&camera);
	world->GetRootNode()->AppendNewSubnode(new CountdownParticles(5));

	world->Move();

	// Each pass runs to its end before the next begins: both moves come before either travel,
	// rather than one node moving and travelling before the other.
	std::vector<std::string> expected = {"move a", "move b", "travel a", "travel b", "camera", "animate"};
	EXPECT_EQ(eventLog, expected);
}

TEST_F(WorldPassTest, AsleepControllerDoesNotMove)
{
	LoggingController *controller = AddController("a");
	controller->Sleep();
	world->Move();
	// Sleep takes the controller out of the move pass only; its collider still travels.
	EXPECT_EQ(eventLog, std::vector<std::string>({"travel a"}));

	controller->Wake();
	eventLog.clear();
	world->Move();
	EXPECT_EQ(eventLog, std::vector<std::string>({"move a", "travel a"}));
}

TEST_F(WorldPassTest, NodesDeletedDuringMoveAreSteppedPast)
{
	LoggingController *a = AddController("a");
	LoggingController *b = AddController("b");
	LoggingController *c = AddController("c");

	// a deletes the next controller's node before the walk reaches it; c deletes its own node.
	a->deleteOnMove = b->GetTargetNode();
	c->deleteOnMove = c->GetTargetNode();

	world->Move();

	// b goes inside a's move and so never moves itself; c moves first and then deletes its own
	// node. Only a is left for the travel pass, hence the single entry in each list below.
	std::vector<std::string> expected = {"move a", "delete b", "move c", "delete c", "travel a"};
	EXPECT_EQ(eventLog, expected);
	EXPECT_EQ(world->GetControllerList().GetElementCount(), 1);
	EXPECT_EQ(world->GetColliderList().GetElementCount(), 1);
}

TEST_F(WorldPassTest, NodesAddedDuringMoveJoinTheNextFrame)
{
	LoggingController *a = AddController("a");
	a->addOnMove = world->GetRootNode();

	world->Move();
	// The new node's collider is in time for this frame's travel pass, while its controller first
	// moves in the next frame.
	EXPECT_EQ(eventLog, std::vector<std::string>({"move a", "travel a", "travel added"}));

	eventLog.clear();
	world->Move();
	EXPECT_EQ(eventLog, std::vector<std::string>({"move a", "move added", "travel a", "travel added"}));
}

TEST_F(WorldPassTest, SelfDestructingParticleSystemGoesWhenItEnds)
{
	world->GetRootNode()->AppendNewSubnode(new CountdownParticles(2));
	CountdownParticles *keeper = new CountdownParticles(1);
	keeper->SetParticleSystemFlags(0);
	world->GetRootNode()->AppendNewSubnode(keeper);

	world->Move();
	world->Move();
	// In the first frame both animate, leaving 1 and 0 frames. In the second the first system
	// reaches 0 and is deleted on the spot, then the keeper animates again: without the flag a
	// system that has ended stays in the list.
	EXPECT_EQ(eventLog, std::vector<std::string>({"animate", "animate", "animate", "delete particles", "animate"}));
	EXPECT_EQ(world->GetParticleSystemList().GetElementCount(), 1);
}

TEST_F(WorldPassTest, OneShotSoundRemovesItsNodeAndPersistentOneStays)
{
	OmniSource *oneShot = new OmniSource("sound/Hit", 10.0F, false);
	OmniSource *persistent = new OmniSource("sound/Hum", 10.0F, true);
	// The link falls back to null when its target is deleted, so the test can ask whether the node
	// is gone without touching it.
	Link<Node> oneShotLink(oneShot);
	world->GetRootNode()->AppendNewSubnode(oneShot);
	world->GetRootNode()->AppendNewSubnode(persistent);

	EXPECT_TRUE(oneShot->Played());
	EXPECT_TRUE(persistent->Playing());
	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), 2);

	// The division rounds down, so the extra frame makes sure the whole length of the sound has
	// gone by.
	int frames = OmniSource::kSoundLength / TheTimeMgr->GetDeltaTime() + 1;
	for (int i = 0; i < frames; i++) world->Move();

	EXPECT_EQ(oneShotLink.GetTarget(), nullptr);
	EXPECT_TRUE(persistent->Playing());
	EXPECT_EQ(world->GetSourceList().GetElementCount(), 1);

	// Taken out of the world and put back, a sound goes on rather than starting again.
	world->GetRootNode()->RemoveSubnode(persistent);
	world->GetRootNode()->AppendNewSubnode(persistent);
	EXPECT_EQ(TheSoundMgr->GetPlayedSoundCount(), 2);
	EXPECT_EQ(world->GetSourceList().GetElementCount(), 1);
}

TEST_F(WorldPassTest, StatisticsCountNodesByTypeAndSubtype)
{
	AddController("a");
	OmniSource *source = new OmniSource("sound/Hit", 10.0F, false);
	world->GetRootNode()->AppendNewSubnode(source);
	delete source;

	const WorldStatistics::NodeCount *nodes = world->GetStatistics().FindNodeCount(kNodeGeneric, 0);
	const WorldStatistics::NodeCount *sources = world->GetStatistics().FindNodeCount(kNodeSource, 0);
	ASSERT_NE(nodes, nullptr);
	ASSERT_NE(sources, nullptr);
	// The root is a zone and is counted under its own type, so the controller's node is the one
	// generic node. Deleting the source raises its deleted count and leaves its created count
	// alone.
	EXPECT_EQ(nodes->created, 1);
	EXPECT_EQ(sources->created, 1);
	EXPECT_EQ(sources->deleted, 1);
}

TEST_F(WorldPassTest, RemovedSubtreeLeavesThePassesAndCanComeBack)
{
	LoggingController *a = AddController("a");
	Node *node = a->GetTargetNode();

	// RemoveSubnode detaches the node without deleting it, so the same node, with its controller,
	// can be appended again below.
	world->GetRootNode()->RemoveSubnode(node);
	EXPECT_EQ(world->GetControllerList().GetElementCount(), 0);
	EXPECT_EQ(world->GetColliderList().GetElementCount(), 0);
	world->Move();
	EXPECT_TRUE(eventLog.empty());

	world->GetRootNode()->AppendNewSubnode(node);
	world->Move();
	EXPECT_EQ(eventLog, std::vector<std::string>({"move a", "travel a"}));
}

TEST_F(WorldPassTest, WorldTransformsFollowTheParent)
{
	Node *parent = new Node;
	Node *child = new Node;
	parent->SetNodeTransform(Transform4D(Matrix3D::RotationAboutZ(K::pi_over_2), Point3D(1.0F, 2.0F, 3.0F)));
	child->SetNodePosition(Point3D(1.0F, 0.0F, 0.0F));
	parent->AppendSubnode(child);
	world->GetRootNode()->AppendNewSubnode(parent);

	// The parent's quarter turn takes the child's (1, 0, 0) to (0, 1, 0), and adding (1, 2, 3)
	// gives (1, 3, 3).
	Point3D p = child->GetWorldPosition();
	EXPECT_NEAR(p.x, 1.0F, 1.0e-5F);
	EXPECT_NEAR(p.y, 3.0F, 1.0e-5F);
	EXPECT_NEAR(p.z, 3.0F, 1.0e-5F);

	// Moving the parent must reach the child, which is not touched itself. The turn stays, so the
	// child is now at (0, 1, 0), and its inverse transform takes that point back to its own
	// origin.
	parent->SetNodePosition(Point3D(0.0F, 0.0F, 0.0F));
	Point3D back = child->GetInverseWorldTransform() * child->GetWorldPosition();
	EXPECT_NEAR(child->GetWorldPosition().y, 1.0F, 1.0e-5F);
	EXPECT_NEAR(back.x, 0.0F, 1.0e-5F);
}
