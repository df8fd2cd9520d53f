// Loading worlds: the world manager's contract, the world file reader, entities and registrations.

#include <string>

#include "world/C4Controller.h"
#include "world/C4Entity.h"
#include "world/C4Marker.h"
#include "world/C4Registration.h"
#include "world/C4World.h"
#include "world/C4WorldFile.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// Starts the engine on the test data folder before each test, so relative names such as
	// "world/Rooms" and "model/Ball" are looked up there. The tests then talk to the engine
	// through the global TheWorldMgr and read its messages back through GetReports.
	class WorldLoadTest : public TestSupport::EngineTest
	{
		protected:

			void SetUp() override { StartEngine(16, 1, TestSupport::GetTestDataFolder()); }
	};

	// Carries the type 'tctl', the one the entity registration further down names, so a test can
	// tell that a controller was built through the registrations. AcceptsEntities is handed to the
	// controller registration as its node filter and lets entity nodes through only.
	class TestController : public Controller
	{
		public:

			TestController() : Controller('tctl') {}
			static bool AcceptsEntities(const Node *node) { return (node->GetNodeType() == kNodeEntity); }
	};

	Controller *ConstructTestController()
	{
		return (new TestController);
	}

	// Plays a module whose constructor gives nothing back, which the manager has to report rather
	// than cover up with a plain World.
	World *NullWorldConstructor(const char *, void *)
	{
		return (nullptr);
	}

	// One counter for the whole process, so the test that reads it sets it to 0 first.
	int constructedWorlds = 0;

	World *CountingWorldConstructor(const char *name, void *)
	{
		constructedWorlds++;
		return (new World(name));
	}
}

TEST_F(WorldLoadTest, BadWorldsAreClearErrorsAndLeaveNoWorld)
{
	// One refused name: the result that both LoadWorld and CheckWorld must give for it, and a
	// piece of the text the report must hold.
	struct Case
	{
		const char *name;
		EngineResult result;
		const char *message;
	};

	const Case cases[] =
	{
		{"world/Missing", kWorldMissing, "not found"},
		{"world/Malformed", kWorldMalformed, "malformed"},
		{"world/WrongFormat", kWorldMalformed, "\"format\": \"varnu-world\""},
		{"world/BadVector", kWorldMalformed, "zone.nodes[1].position: expected an array of 3 numbers"},
		{"world/BadBox", kWorldMalformed, "'min' must be below 'max'"},
		{"world/UnknownKind", kWorldMalformed, "unknown kind"},
		{"world/TooDeep", kWorldMalformed, "nest too deeply"},
		{"../data/world/Ruvello", kWorldBadName, "without \"..\""},
		{"world/../world/Rooms", kWorldBadName, "without \"..\""},
		{"/etc/passwd", kWorldBadName, "refused"},
		{"", kWorldBadName, "refused"}
	};

	for (const Case& c : cases)
	{
		// Without this, a message left by an earlier case could satisfy the Contains check of a
		// later one; several cases share "refused" or "without \"..\"".
		GetReports().Clear();
		EXPECT_EQ(TheWorldMgr->LoadWorld(c.name), c.result) << c.name;
		EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr) << c.name;
		EXPECT_TRUE(GetReports().Contains(c.message)) << c.name;
	}

	// With a world running, each is found before that world goes, and it keeps running; a check changes nothing.
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/Rooms"), kEngineOkay);
	World *running = TheWorldMgr->GetWorld();
	for (const Case& c : cases)
	{
		EXPECT_EQ(TheWorldMgr->CheckWorld(c.name), c.result) << c.name;
		EXPECT_EQ(TheWorldMgr->LoadWorld(c.name), c.result) << c.name;
		EXPECT_EQ(TheWorldMgr->GetWorld(), running) << c.name;
	}

	EXPECT_EQ(TheWorldMgr->CheckWorld("world/Rooms"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->GetWorld(), running);
	// The kept pointer alone would not show that the tree is still whole: the root's first subnode
	// must still answer with the running world.
	EXPECT_EQ(running->GetRootNode()->GetFirstSubnode()->GetWorld(), running);
}

TEST_F(WorldLoadTest, NullWorldConstructorIsAnErrorNotAPlainWorld)
{
	TheWorldMgr->SetWorldConstructor(&NullWorldConstructor);
	EXPECT_EQ(TheWorldMgr->LoadWorld("world/Rooms"), kWorldNoConstructor);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
	EXPECT_TRUE(GetReports().Contains("world constructor returned no world"));

	constructedWorlds = 0;
	TheWorldMgr->SetWorldConstructor(&CountingWorldConstructor);
	EXPECT_EQ(TheWorldMgr->LoadWorld("world/Rooms"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->LoadWorld("world/Rooms"), kEngineOkay);
	// Two loads of one name build two worlds: the second is not answered with the world that is
	// already running.
	EXPECT_EQ(constructedWorlds, 2);
	EXPECT_NE(TheWorldMgr->GetWorld(), nullptr);

	TheWorldMgr->UnloadWorld();
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
}

TEST_F(WorldLoadTest, WorldFileBuildsZonesMarkersGeometryAndTransforms)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/Rooms"), kEngineOkay);
	World *world = TheWorldMgr->GetWorld();
	Zone *root = world->GetRootNode();
	ASSERT_NE(root, nullptr);

	// The root zone's own markers in file order; the sub-zone keeps its own.
	std::string order;
	// Each name is followed by a space, which is why the expected text ends in one. The sub-zone's
	// "inner" must not turn up in this walk.
	for (Marker *marker = root->GetFirstMarker(); marker; marker = marker->GetNextMarker())
	{
		order += marker->GetNodeName();
		order += ' ';
	}

	EXPECT_EQ(order, "first second plain ");

	Zone *subzone = root->GetFirstSubzone();
	ASSERT_NE(subzone, nullptr);
	ASSERT_NE(subzone->GetFirstMarker(), nullptr);
	EXPECT_STREQ(subzone->GetFirstMarker()->GetNodeName(), "inner");
	// The zone has one sub-zone, so asking for the one after it gives null, which is how a walk
	// over sub-zones ends.
	EXPECT_EQ(root->GetNextSubzone(subzone), nullptr);

	// The inner locator sits at (1, 0, 0) in a sub-zone turned 90° about z and moved to (10, 0, 0).
	Point3D inner = subzone->GetFirstMarker()->GetWorldPosition();
	// The turn takes (1, 0, 0) to (0, 1, 0), and the move then gives (10, 1, 0). Moving before
	// turning would end at (0, 11, 0) instead.
	EXPECT_NEAR(inner.x, 10.0F, 1.0e-5F);
	EXPECT_NEAR(inner.y, 1.0F, 1.0e-5F);

	EXPECT_EQ(world->GetGeometryList().GetElementCount(), 2);
	EXPECT_EQ(world->GetCamera(), nullptr);
}

TEST_F(WorldLoadTest, WorldFileWithoutZoneLoadsEmpty)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/NoZone"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->GetWorld()->GetRootNode(), nullptr);
	// A frame must also run through for a world without a root node; the check is that the call
	// returns.
	TheWorldMgr->GetWorld()->Move();
}

TEST_F(WorldLoadTest, EntityGetUsesTheRegistrationAndItsController)
{
	EXPECT_EQ(Entity::Get('tent'), nullptr);
	EXPECT_TRUE(GetReports().Contains("'tent' is not registered"));

	{
		// A registration lasts as long as its object. The end of this block takes all three out
		// again, which the two Find calls after it rely on.
		EntityRegistration entityRegistration('tent', "model/Ball", 1, 'tctl');
		EXPECT_EQ(EntityRegistration::Find('tent'), &entityRegistration);
		EXPECT_FLOAT_EQ(entityRegistration.GetEntityParameter(0), 0.25F);
		EXPECT_FLOAT_EQ(entityRegistration.GetEntityParameter(1), 1.0F);
		EXPECT_FLOAT_EQ(entityRegistration.GetEntityParameter(2), 0.0F);
		EXPECT_EQ(entityRegistration.GetEntityColor(), ColorRGB(0.0F, 0.5F, 1.0F));

		// The controller type is not registered yet: an entity without a controller.
		Entity *plain = Entity::Get('tent');
		ASSERT_NE(plain, nullptr);
		EXPECT_EQ(plain->GetController(), nullptr);
		EXPECT_FLOAT_EQ(plain->GetModel().radius, 0.1F);
		delete plain;

		// The same Entity::Get call now gives an entity with a controller: the controller type is
		// looked up when the entity is made, not when the entity's registration is.
		ControllerRegistration controllerRegistration('tctl', "Test", &ConstructTestController, &TestController::AcceptsEntities);
		Entity *entity = Entity::Get('tent');
		ASSERT_NE(entity, nullptr);
		EXPECT_EQ(entity->GetEntityType(), Type('tent'));
		EXPECT_EQ(entity->GetEntityFlags(), 1U);
		ASSERT_NE(entity->GetController(), nullptr);
		EXPECT_EQ(entity->GetController()->GetControllerType(), Type('tctl'));
		EXPECT_EQ(entity->GetController()->GetTargetNode(), entity);

		Node plainNode;
		EXPECT_TRUE(controllerRegistration.ValidNode(entity));
		EXPECT_FALSE(controllerRegistration.ValidNode(&plainNode));
		delete entity;

		// With neither a name nor a filter the name reads back as null, and ValidNode refuses the
		// plain node: leaving the filter out does not open the type to any node.
		ControllerRegistration unlabelled('tunl', nullptr, &ConstructTestController);
		EXPECT_EQ(unlabelled.GetControllerName(), nullptr);
		EXPECT_FALSE(unlabelled.ValidNode(&plainNode));
	}

	EXPECT_EQ(EntityRegistration::Find('tent'), nullptr);
	EXPECT_EQ(ControllerRegistration::Find('tctl'), nullptr);
}

TEST_F(WorldLoadTest, EntityWithUnreadableModelIsNull)
{
	// Two ways to have no model: a file that is not there and a name that climbs out of its
	// folder. Both end in a null entity.
	EntityRegistration missing('tmis', "model/Missing");
	EntityRegistration escaping('tesc', "../model/Ball");
	EXPECT_EQ(Entity::Get('tmis'), nullptr);
	EXPECT_EQ(Entity::Get('tesc'), nullptr);
	EXPECT_TRUE(GetReports().Contains("refused"));
}

TEST_F(WorldLoadTest, UnregisteredTypesInAWorldAreSkippedWithALine)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/Unregistered"), kEngineOkay);
	EXPECT_TRUE(GetReports().Contains("entity type 'nope' could not be built; skipped"));
	EXPECT_TRUE(GetReports().Contains("controller type 'nctl' is not registered"));
	EXPECT_TRUE(GetReports().Contains("particle system type 'npar' is not registered"));

	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	ASSERT_NE(root, nullptr);
	// The load still succeeds, with one subnode left under the root and no controller on it: an
	// unknown type costs its own part, not the world.
	EXPECT_EQ(root->GetSubnodeCount(), 1);
	EXPECT_EQ(root->GetFirstSubnode()->GetController(), nullptr);
}

TEST_F(WorldLoadTest, ModuleWorldConstructorSeesItsWorldWhilePreprocessing)
{
	// Notes whether the manager already hands out this world while Preprocess runs, which module
	// code called from there depends on, then lets the base class do its work.
	struct Probe : World
	{
		bool sawItself = false;
		explicit Probe(const char *name) : World(name) {}
		EngineResult Preprocess() override
		{
			sawItself = (TheWorldMgr->GetWorld() == this);
			return (World::Preprocess());
		}
	};

	TheWorldMgr->SetWorldConstructor([](const char *name, void *) -> World * { return (new Probe(name)); });
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/Rooms"), kEngineOkay);
	// The cast holds because the constructor set above makes nothing but a Probe.
	EXPECT_TRUE(static_cast<Probe *>(TheWorldMgr->GetWorld())->sawItself);
	TheWorldMgr->SetWorldConstructor(nullptr);
}
