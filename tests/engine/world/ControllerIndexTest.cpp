// The world's controller indices: handed out again once their controllers are gone, the longest gone first, and
// never those that every machine gave the world's own controllers when it loaded.

#include <vector>

#include "world/C4Controller.h"
#include "world/C4World.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	class ControllerIndexTest : public TestSupport::CodeWorldTest
	{
		protected:

			// A node in the root zone whose controller holds the index.
			Node *AddHolder(World *target, int32 index)
			{
				Node *node = new Node;
				Controller *controller = new Controller('indx');
				controller->SetControllerIndex(index);
				node->SetController(controller);
				target->GetRootNode()->AppendNewSubnode(node);
				return (node);
			}

			// Hands out indices until one at most ceiling comes, which it returns (0 when none is left).
			static int32 SkipAbove(World *target, int32 ceiling)
			{
				int32 index;
				while ((index = target->NewControllerIndex()) > ceiling) {}
				return (index);
			}
	};
}

TEST_F(ControllerIndexTest, ControllersComeAndGoPastTheIndexRange)
{
	// A burning rain's fireballs, one controller each, far more than the indices on the wire.
	for (int32 n = 0; n <= World::kMaxControllerIndex + 1000; n++)
	{
		int32 index = world->NewControllerIndex();
		ASSERT_NE(index, 0) << "controller " << n;
		delete AddHolder(world, index);
	}

	Node *last = AddHolder(world, world->NewControllerIndex());
	EXPECT_GE(last->GetController()->GetControllerIndex(), 1);
	EXPECT_EQ(world->GetController(last->GetController()->GetControllerIndex()), last->GetController());
}

TEST_F(ControllerIndexTest, FreedIndicesWaitForTheFreshOnesAndComeBackOldestFirst)
{
	Node *a = AddHolder(world, world->NewControllerIndex());
	Node *b = AddHolder(world, world->NewControllerIndex());
	Node *c = AddHolder(world, world->NewControllerIndex());
	ASSERT_EQ(c->GetController()->GetControllerIndex(), 3);

	// Freed b, a, c in that order; a late message for any of them finds nobody while fresh indices last.
	delete b;
	delete a;
	delete c;
	EXPECT_EQ(world->NewControllerIndex(), 4);

	std::vector<int32> reused;
	for (int32 index; (index = SkipAbove(world, 3)) != 0;) reused.push_back(index);
	EXPECT_EQ(reused, (std::vector<int32>{2, 1, 3}));

	// Every index is handed out now, none twice; one freed now is the only one waiting, and goes out again.
	EXPECT_EQ(world->NewControllerIndex(), 0);
	delete AddHolder(world, 2);
	EXPECT_EQ(world->NewControllerIndex(), 2);
	EXPECT_EQ(world->NewControllerIndex(), 0);
}

TEST_F(ControllerIndexTest, IndicesOfTheLoadedWorldAreNeverHandedOutAgain)
{
	// Two controllers in the world when it loads take 1 and 2 in tree order, as on every client that loads it.
	TestSupport::CodeWorld loaded;
	Node *first = AddHolder(&loaded, -1);
	Node *second = AddHolder(&loaded, -1);
	ASSERT_EQ(loaded.Preprocess(), kEngineOkay);
	ASSERT_EQ(first->GetController()->GetControllerIndex(), 1);
	ASSERT_EQ(second->GetController()->GetControllerIndex(), 2);

	// The server deletes the first; a client joining later still has it, so 1 never names another controller.
	delete first;
	Node *spawned = AddHolder(&loaded, loaded.NewControllerIndex());
	EXPECT_EQ(spawned->GetController()->GetControllerIndex(), 3);
	delete spawned;
	EXPECT_EQ(SkipAbove(&loaded, 3), 3);
	EXPECT_EQ(loaded.NewControllerIndex(), 0);
}
