// Kelvane's worlds: the spawn search, worlds without a soldier, and the walker reference across loads.

#include "world/C4Marker.h"
#include "network/C4Messages.h"
#include "world/C4Zone.h"
#include "support/KelvaneTestSupport.h"
#include "WalkAction.h"

using namespace C4;
using Kelvane::FindSpawnLocator;

namespace
{
	Marker *AddLocator(Zone *zone, Type type)
	{
		LocatorMarker *marker = new LocatorMarker(type);
		zone->AppendSubnode(marker);
		return (marker);
	}

	Zone *AddZone(Zone *zone)
	{
		Zone *subzone = new Zone;
		zone->AppendSubnode(subzone);
		return (subzone);
	}

	int CountEntities(const World *world)
	{
		int count = 0;
		const Node *root = world->GetRootNode();
		for (const Node *node = root->GetFirstSubnode(); node; node = node->GetNextNode(root))
		{
			if (node->GetNodeType() == kNodeEntity) count++;
		}

		return (count);
	}
}

TEST(KelvaneSpawnSearchTest, ZoneMarkersComeBeforeSubzonesDepthFirst)
{
	// Root: a spectator locator, a marker whose own type is 'spwn' (not a locator), then sub-zones A and B.
	// A holds sub-zone A1 with a spawn locator; B holds one of its own; A gets one after its sub-zone.
	Zone root;
	AddLocator(&root, 'spec');
	root.AppendSubnode(new Marker('spwn'));
	Zone *a = AddZone(&root);
	Zone *a1 = AddZone(a);
	Marker *inA1 = AddLocator(a1, 'spwn');
	Zone *b = AddZone(&root);
	Marker *inB = AddLocator(b, 'spwn');
	root.Preprocess();

	// Deeper in the first sub-zone wins over shallower in the second.
	EXPECT_EQ(FindSpawnLocator(&root), inA1);

	// A zone's own markers win over its sub-zones', wherever they stand among its subnodes.
	Marker *inA = AddLocator(a, 'spwn');
	inA->Preprocess();
	EXPECT_EQ(FindSpawnLocator(&root), inA);
	EXPECT_EQ(FindSpawnLocator(b), inB);

	// The root's own comes first of all; the search takes nothing out of the lists.
	Marker *inRoot = AddLocator(&root, 'spwn');
	inRoot->Preprocess();
	EXPECT_EQ(FindSpawnLocator(&root), inRoot);
	EXPECT_EQ(root.GetMarkerList().GetElementCount(), 3);
	EXPECT_EQ(a->GetMarkerList().GetElementCount(), 1);

	Zone empty;
	AddLocator(&empty, 'spec');
	empty.Preprocess();
	EXPECT_EQ(FindSpawnLocator(&empty), nullptr);
	EXPECT_EQ(FindSpawnLocator(nullptr), nullptr);
}

TEST_F(KelvaneTest, WorldWithoutSpawnRunsWithoutASoldier)
{
	ASSERT_EQ(application->LoadWorld("world/KelvaneNoSpawn"), kEngineOkay);
	EXPECT_EQ(application->GetWalker(), nullptr);
	EXPECT_EQ(GetWorld()->GetSpawnLocator(), nullptr);
	EXPECT_EQ(GetWorld()->GetCamera(), nullptr);

	RunFrames(10);
	EXPECT_EQ(CountEntities(GetWorld()), 0);

	// The keys find no walker and do nothing.
	EXPECT_TRUE(TheInputMgr->BeginAction('frwd'));
	EXPECT_TRUE(TheInputMgr->EndAction('frwd'));
	RunFrames(1);
}

TEST_F(KelvaneTest, BundledWorldPutsOneSoldierAtTheSpawnLocator)
{
	ASSERT_EQ(application->LoadWorld("world/Kelvane"), kEngineOkay);
	Kelvane::WalkerController *walker = application->GetWalker();
	ASSERT_NE(walker, nullptr);
	EXPECT_TRUE(TheMessageMgr->Server());

	Marker *spawn = GetWorld()->GetSpawnLocator();
	ASSERT_NE(spawn, nullptr);
	Entity *entity = GetEntity(walker);
	EXPECT_EQ(entity->GetSuperNode(), spawn->GetOwningZone());
	EXPECT_NEAR(entity->GetWorldPosition().x, spawn->GetWorldPosition().x, 1.0e-5F);
	EXPECT_NEAR(entity->GetWorldPosition().y, spawn->GetWorldPosition().y, 1.0e-5F);
	EXPECT_EQ(CountEntities(GetWorld()), 1);

	// The entity owns the walker's frame animator as its root animator.
	EXPECT_EQ(entity->GetRootAnimator(), walker->GetFrameAnimator());
	EXPECT_EQ(walker->GetCapsuleRadius(), 0.33F);
	EXPECT_EQ(walker->GetCapsuleHeight(), 1.8F);
	EXPECT_FLOAT_EQ(walker->GetGroundDamping(), 0.015F);
	EXPECT_FLOAT_EQ(walker->GetSecondaryDamping(), 0.03F);
	EXPECT_EQ(walker->GetCharacterFlags() & 0xFFFF, 10U);
	EXPECT_EQ(walker->GetColliderKind(), kColliderCharacter);

	RunFrames(30);
	EXPECT_TRUE(walker->GetCharacterFlags() & kCharacterGround);
	EXPECT_NEAR(entity->GetWorldPosition().z, 0.0F, 2.0e-4F);
}

TEST_F(KelvaneTest, WalkerIsClearedWheneverANewWorldComes)
{
	// A world that is not there leaves the running world and its walker alone.
	Kelvane::WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);
	World *world = TheWorldMgr->GetWorld();
	EXPECT_NE(application->LoadWorld("world/NotThere"), kEngineOkay);
	EXPECT_EQ(application->GetWalker(), walker);
	EXPECT_EQ(TheWorldMgr->GetWorld(), world);

	ASSERT_NE(LoadWalker(), nullptr);
	ASSERT_EQ(application->LoadWorld("world/KelvaneNoSpawn"), kEngineOkay);
	EXPECT_EQ(application->GetWalker(), nullptr);

	ASSERT_NE(LoadWalker(), nullptr);
	application->UnloadWorld();
	EXPECT_EQ(application->GetWalker(), nullptr);
	EXPECT_FALSE(TheMessageMgr->Server());

	// A key released after its world has gone finds no walker.
	ASSERT_NE(LoadWalker(), nullptr);
	EXPECT_TRUE(TheInputMgr->BeginAction('left'));
	application->UnloadWorld();
	EXPECT_TRUE(TheInputMgr->EndAction('left'));

	// Loading the same world again gives a fresh walker, each with its own animator.
	Kelvane::WalkerController *first = LoadWalker();
	ASSERT_NE(first, nullptr);
	Kelvane::WalkerController *second = LoadWalker();
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->GetMovementFlags(), 0U);
	EXPECT_EQ(GetEntity(second)->GetRootAnimator(), second->GetFrameAnimator());
}

TEST_F(KelvaneTest, WalkActionsSetAndClearTheirBits)
{
	Kelvane::WalkerController *walker = LoadWalker();
	ASSERT_NE(walker, nullptr);

	const Type types[6] = {'frwd', 'bkwd', 'left', 'rght', 'jump', 'down'};
	for (int i = 0; i < 6; i++)
	{
		ASSERT_TRUE(TheInputMgr->BeginAction(types[i]));
		EXPECT_EQ(walker->GetMovementFlags(), (2U << i) - 1) << i;
	}

	for (int i = 0; i < 6; i++)
	{
		ASSERT_TRUE(TheInputMgr->EndAction(types[i]));
		EXPECT_EQ(walker->GetMovementFlags(), 63U & ~((2U << i) - 1)) << i;
	}
}

TEST_F(KelvaneTest, MissingSoldierModelLeavesTheWorldWithoutASoldier)
{
	delete application;
	StartEngine(16, 1, TestSupport::GetTestDataFolder());
	application = new Kelvane::WalkerApplication;

	ASSERT_EQ(application->LoadWorld("world/KelvaneNoSoldier"), kEngineOkay);
	EXPECT_EQ(application->GetWalker(), nullptr);
	EXPECT_TRUE(GetReports().Contains("soldier could not be built"));
	EXPECT_EQ(CountEntities(GetWorld()), 0);
	EXPECT_EQ(GetWorld()->GetCamera(), nullptr);
	RunFrames(5);
}
