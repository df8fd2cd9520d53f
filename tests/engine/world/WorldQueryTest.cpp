// The world's queries for modules: segment and sphere casts, the zone that holds a point, and the interaction pass.

#include <functional>
#include <string>
#include <vector>

#include "world/C4Entity.h"
#include "world/C4Interactor.h"
#include "world/C4World.h"
#include "world/C4WorldFile.h"
#include "support/CodeWorldTest.h"

using namespace C4;

namespace
{
	// A sphere collider that stands still where it is put.
	class StandingSphere : public SphereCollider
	{
		public:

			StandingSphere(World *world, const Point3D& position, float radius, uint32 kind, uint32 exclusionMask, Node *node = nullptr) : SphereCollider(radius, kind), colliderNode(node)
			{
				SetExclusionMask(exclusionMask);
				SetColliderStep(position, Vector3D(0.0F, 0.0F, 0.0F));
				EnterCollisionPass(world);
			}

			Node *GetColliderNode() const override { return (colliderNode); }

		private:

			Node *colliderNode;
	};

	// Records the events of the interaction pass.
	class RecordingInteractor : public Interactor
	{
		public:

			std::vector<std::string> events;
			std::function<void ()> onEvent;

			void HandleInteractionEvent(InteractionEventType type, Node *node, const Point3D *position) override
			{
				events.push_back(std::string((type == kInteractionEventEngage) ? "engage " : "disengage ") + node->GetNodeName() + ((position) ? " at" : ""));
				if (onEvent) onEvent();
			}
	};

	class WorldQueryTest : public TestSupport::CodeWorldTest
	{
		protected:

			Geometry *AddBox(const char *name, const Vector3D& minimum, const Vector3D& maximum, bool withController = false)
			{
				Geometry *box = new Geometry(minimum, maximum);
				box->SetNodeName(name);
				if (withController) box->SetController(new Controller('door'));
				world->GetRootNode()->AppendNewSubnode(box);
				return (box);
			}
	};
}

TEST_F(WorldQueryTest, SegmentAndSphereCastsFindTheNearestContact)
{
	// A wall whose face is at x = 10, and spheres of radius 1 in front of it along the x axis.
	Geometry *wall = AddBox("Wall", Vector3D(10.0F, -5.0F, -5.0F), Vector3D(11.0F, 5.0F, 5.0F));
	StandingSphere body(world, Point3D(5.0F, 0.0F, 0.0F), 1.0F, 0x10000, 0xFFFFFFFE);      // a dead body
	StandingSphere own(world, Point3D(2.0F, 0.0F, 0.0F), 1.0F, 2, 0x2000);                 // the viewer's own soldier
	StandingSphere other(world, Point3D(7.0F, 0.0F, 0.0F), 1.0F, 2, 0x10000);              // another soldier

	struct Case
	{
		const char *name;
		float radius;
		uint32 kind;
		const Collider *excluded;
		int32 state;
		float fraction;
		const void *hit;
	};

	const Case cases[] =
	{
		{"view probe passes its own soldier and the body", 0.0F, 0x2000, nullptr, kCollisionCollider, 0.3F, &other},
		{"projectile kind meets its shooter first", 0.0F, 4, nullptr, kCollisionCollider, 0.05F, &own},
		{"excluded collider is passed", 0.0F, 4, &own, kCollisionCollider, 0.3F, &other},
		{"sphere cast touches earlier", 0.5F, 0x2000, nullptr, kCollisionCollider, 0.275F, &other},
		{"kind excluded by every collider reaches the wall", 0.0F, 0x12000, nullptr, kCollisionGeometry, 0.5F, wall}
	};

	for (const Case& c : cases)
	{
		CollisionData data;
		int32 state = world->QueryWorld(Point3D(0.0F, 0.0F, 0.0F), Point3D(20.0F, 0.0F, 0.0F), c.radius, c.kind, &data, c.excluded);
		ASSERT_EQ(state, c.state) << c.name;
		EXPECT_NEAR(data.param, c.fraction, 1.0e-4F) << c.name;
		EXPECT_NEAR(data.normal.x, -1.0F, 1.0e-4F) << c.name;
		if (state == kCollisionCollider)
		{
			EXPECT_EQ(data.collider, c.hit) << c.name;
			EXPECT_EQ(static_cast<Node *>(data.geometryNode), nullptr) << c.name;
			EXPECT_NEAR(data.position.x, c.fraction * 20.0F, 1.0e-3F) << c.name;
		}
		else
		{
			EXPECT_EQ(static_cast<Node *>(data.geometryNode), c.hit) << c.name;
			EXPECT_EQ(data.collider, nullptr) << c.name;
		}
	}

	// Nothing on the way: state 0 and the data left as it was.
	CollisionData data;
	data.param = 0.5F;
	EXPECT_EQ(world->QueryWorld(Point3D(0.0F, 20.0F, 0.0F), Point3D(20.0F, 20.0F, 0.0F), 0.0F, 0, &data), kCollisionNone);
	EXPECT_EQ(data.param, 0.5F);

	// Disabled geometry is not there, nor a collider whose node is disabled (a held fireball, a collected pickup).
	wall->SetNodeFlags(kNodeDisabled);
	EXPECT_EQ(world->QueryWorld(Point3D(0.0F, 0.0F, 0.0F), Point3D(20.0F, 0.0F, 0.0F), 0.0F, 0x12000, &data), kCollisionNone);

	Node heldNode;
	StandingSphere held(world, Point3D(5.0F, 20.0F, 0.0F), 1.0F, 2, 0, &heldNode);
	EXPECT_EQ(world->QueryWorld(Point3D(0.0F, 20.0F, 0.0F), Point3D(20.0F, 20.0F, 0.0F), 0.0F, 4, &data), kCollisionCollider);
	heldNode.SetNodeFlags(kNodeDisabled);
	EXPECT_EQ(world->QueryWorld(Point3D(0.0F, 20.0F, 0.0F), Point3D(20.0F, 20.0F, 0.0F), 0.0F, 4, &data), kCollisionNone);
}

TEST_F(WorldQueryTest, FindZoneGivesTheInnermostZoneHoldingThePoint)
{
	const char text[] = R"({
		"format": "varnu-world", "version": 1,
		"zone": { "name": "Root", "nodes": [
			{ "kind": "zone", "name": "West", "min": [-10, -5, 0], "max": [0, 5, 5], "nodes": [
				{ "kind": "zone", "name": "Alcove", "min": [-10, 3, 0], "max": [-8, 5, 5] }
			] },
			{ "kind": "zone", "name": "East", "position": [5, 0, 0], "min": [-5, -5, 0], "max": [5, 5, 5] },
			{ "kind": "zone", "name": "Shut", "flags": 2, "min": [-10, -5, 10], "max": [10, 5, 15] },
			{ "kind": "zone", "name": "Unbounded" }
		] }
	})";

	Zone *root = nullptr;
	ASSERT_EQ(ReadWorldText("zones", text, &root), kEngineOkay);

	class ZoneWorld : public World
	{
		public:

			explicit ZoneWorld(Zone *zone) : World("zones") { SetRootNode(zone); }
	};

	ZoneWorld zones(root);
	ASSERT_EQ(zones.Preprocess(), kEngineOkay);

	struct Case
	{
		Point3D point;
		bool includeDisabled;
		const char *zone;
	};

	const Case cases[] =
	{
		{Point3D(-5.0F, 0.0F, 1.0F), false, "West"},
		{Point3D(-9.0F, 4.0F, 1.0F), false, "Alcove"},
		{Point3D(0.0F, 0.0F, 1.0F), false, "West"},          // on both boxes' faces: the first one
		{Point3D(9.0F, 0.0F, 1.0F), false, "East"},          // the box is in the zone's own space
		{Point3D(11.0F, 0.0F, 1.0F), false, "Root"},
		{Point3D(0.0F, 0.0F, 12.0F), false, "Root"},
		{Point3D(0.0F, 0.0F, 12.0F), true, "Shut"}
	};

	for (const Case& c : cases)
	{
		Zone *zone = zones.FindZone(c.point, c.includeDisabled);
		ASSERT_NE(zone, nullptr);
		EXPECT_STREQ(zone->GetNodeName(), c.zone) << c.point.x << " " << c.point.y << " " << c.point.z;
	}

	// A box needs both corners, below each other on every axis.
	const char *bad[] =
	{
		R"({ "format": "varnu-world", "version": 1, "zone": { "nodes": [ { "kind": "zone", "min": [0, 0, 0] } ] } })",
		R"({ "format": "varnu-world", "version": 1, "zone": { "nodes": [ { "kind": "zone", "min": [0, 0, 0], "max": [1, 0, 1] } ] } })",
		R"({ "format": "varnu-world", "version": 1, "zone": { "min": [0, 0, 0], "max": "far" } })"
	};

	for (const char *badText : bad)
	{
		Zone *zone = nullptr;
		EXPECT_EQ(ReadWorldText("bad", badText, &zone), kWorldMalformed) << badText;
		EXPECT_EQ(zone, nullptr);
	}
}

TEST_F(WorldQueryTest, FindZoneFollowsZonesMovedRemovedAndDeletedAmongOtherNodes)
{
	// A zone's sub-zones come and go among the nodes placed in it; each change must count.
	class ZoneWorld : public World
	{
		public:

			explicit ZoneWorld(Zone *zone) : World("zones") { SetRootNode(zone); }
	};

	Zone *root = new Zone;
	root->SetNodeName("Root");
	ZoneWorld zones(root);
	ASSERT_EQ(zones.Preprocess(), kEngineOkay);

	auto makeZone = [](const char *name, float x)
	{
		Zone *zone = new Zone;
		zone->SetNodeName(name);
		zone->SetZoneBox(Vector3D(x, -1.0F, -1.0F), Vector3D(x + 2.0F, 1.0F, 1.0F));
		return (zone);
	};

	for (int k = 0; k < 20; k++) root->AppendSubnode(new Node);
	Zone *west = makeZone("West", -10.0F);
	Zone *east = makeZone("East", 10.0F);
	root->AppendSubnode(west);
	root->PrependSubnode(east);
	root->AppendSubnode(new Node);
	EXPECT_STREQ(zones.FindZone(Point3D(-9.0F, 0.0F, 0.0F), false)->GetNodeName(), "West");
	EXPECT_STREQ(zones.FindZone(Point3D(11.0F, 0.0F, 0.0F), false)->GetNodeName(), "East");

	// East moves into West (its box there in the world's space), West leaves, comes back last, and a new zone under
	// a plain node is none of the root's.
	west->AppendSubnode(east);
	EXPECT_STREQ(zones.FindZone(Point3D(11.0F, 0.0F, 0.0F), false)->GetNodeName(), "Root");
	EXPECT_EQ(root->GetSubzoneCount(), 1);
	root->RemoveSubnode(west);
	EXPECT_STREQ(zones.FindZone(Point3D(-9.0F, 0.0F, 0.0F), false)->GetNodeName(), "Root");
	root->AppendSubnode(west);
	west->RemoveSubnode(east);
	root->GetFirstSubnode()->AppendSubnode(east);
	EXPECT_STREQ(zones.FindZone(Point3D(-9.0F, 0.0F, 0.0F), false)->GetNodeName(), "West");
	EXPECT_EQ(root->GetSubzoneCount(), 1);
	EXPECT_EQ(west->GetSubzoneCount(), 0);

	Zone *north = makeZone("North", 0.0F);
	root->AppendSubnode(north);
	EXPECT_STREQ(zones.FindZone(Point3D(1.0F, 0.0F, 0.0F), false)->GetNodeName(), "North");
	delete west;
	EXPECT_EQ(root->GetSubzoneCount(), 1);
	EXPECT_STREQ(zones.FindZone(Point3D(1.0F, 0.0F, 0.0F), false)->GetNodeName(), "North");
	EXPECT_STREQ(zones.FindZone(Point3D(-9.0F, 0.0F, 0.0F), false)->GetNodeName(), "Root");
}

TEST_F(WorldQueryTest, ZoneNodeEnumerationVisitsEveryEntityInReach)
{
	// A crowd of entities in reach, one beyond it and a plain node among them.
	constexpr int32 kCrowd = 150;
	std::vector<Node *> crowd;
	for (int32 n = 0; n < kCrowd; n++)
	{
		Node *entity = Entity::New("model/Ball");
		ASSERT_NE(entity, nullptr);
		crowd.push_back(AddNode(entity, Point3D(0.02F * static_cast<float>(n), 1.0F, 0.0F)));
	}

	AddNode(Entity::New("model/Ball"), Point3D(6.0F, 0.0F, 0.0F));
	AddNode(new Node, Point3D(1.0F, 0.0F, 0.0F));

	// The first visit enumerates the crowd again and deletes the last entity, which the outer walk then steps past.
	struct Visits
	{
		World *world;
		std::vector<Node *> outer;
		int32 inner = 0;
		Node *victim;
	};

	Visits visits {world, {}, 0, crowd.back()};
	world->EnumerateZoneNodes(Point3D(0.0F, 0.0F, 0.0F), 5.0F, [](Node *node, void *cookie)
	{
		Visits& v = *static_cast<Visits *>(cookie);
		if (v.outer.empty())
		{
			v.world->EnumerateZoneNodes(Point3D(0.0F, 0.0F, 0.0F), 5.0F, [](Node *, void *count) { ++*static_cast<int32 *>(count); return (true); }, &v.inner);
			delete v.victim;
		}

		v.outer.push_back(node);
		return (true);
	}, &visits);

	crowd.pop_back();
	EXPECT_EQ(visits.inner, kCrowd);
	EXPECT_EQ(visits.outer, crowd);
}

TEST_F(WorldQueryTest, InteractorTracksTheUsableNodeOnItsProbe)
{
	AddBox("Door", Vector3D(2.0F, -1.0F, -1.0F), Vector3D(2.5F, 1.0F, 1.0F), true);
	AddBox("Wall", Vector3D(2.0F, 4.0F, -1.0F), Vector3D(2.5F, 6.0F, 1.0F));
	AddBox("Screen", Vector3D(-1.0F, 4.0F, -1.0F), Vector3D(1.0F, 4.5F, 1.0F), true);

	RecordingInteractor interactor;
	world->AddInteractor(&interactor);
	EXPECT_EQ(interactor.GetInteractorWorld(), world);

	struct Step
	{
		Point3D p1;
		Point3D p2;
		const char *node;                       // what the interactor touches afterwards
		std::vector<std::string> events;
	};

	const Step steps[] =
	{
		{Point3D(0.0F, 0.0F, 0.0F), Point3D(1.5F, 0.0F, 0.0F), nullptr, {}},                           // short of the door
		{Point3D(0.0F, 0.0F, 0.0F), Point3D(3.0F, 0.0F, 0.0F), "Door", {"engage Door at"}},
		{Point3D(0.0F, 0.5F, 0.0F), Point3D(3.0F, 0.5F, 0.0F), "Door", {}},                             // still the door
		{Point3D(0.0F, 5.0F, 0.0F), Point3D(3.0F, 5.0F, 0.0F), nullptr, {"disengage Door"}},           // a wall has nothing to use
		{Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 6.0F, 0.0F), "Screen", {"engage Screen at"}},
		{Point3D(0.0F, 0.0F, 0.0F), Point3D(3.0F, 0.0F, 0.0F), "Door", {"disengage Screen", "engage Door at"}}
	};

	for (const Step& step : steps)
	{
		interactor.events.clear();
		interactor.SetInteractionProbe(step.p1, step.p2);
		world->Interact();

		Node *node = interactor.GetInteractionNode();
		EXPECT_STREQ((node) ? node->GetNodeName() : nullptr, step.node);
		EXPECT_EQ(interactor.events, step.events);
	}

	EXPECT_NEAR(interactor.GetInteractionPosition().x, 2.0F, 1.0e-4F);

	// An interactor that goes leaves the pass; one still in it when the world goes is let go.
	{
		RecordingInteractor shortLived;
		world->AddInteractor(&shortLived);
		EXPECT_EQ(world->GetInteractorList().GetElementCount(), 2);
	}

	EXPECT_EQ(world->GetInteractorList().GetElementCount(), 1);
	delete world;
	world = nullptr;
	EXPECT_EQ(interactor.GetInteractorWorld(), nullptr);
}

TEST_F(WorldQueryTest, InteractorsSeeControllersComeAndGoWithinAPass)
{
	Geometry *door = AddBox("Door", Vector3D(2.0F, -1.0F, -1.0F), Vector3D(2.5F, 1.0F, 1.0F), true);
	Geometry *panel = AddBox("Panel", Vector3D(2.0F, 4.0F, -1.0F), Vector3D(2.5F, 6.0F, 1.0F));

	RecordingInteractor first, second;
	world->AddInteractor(&first);
	world->AddInteractor(&second);
	first.SetInteractionProbe(Point3D(0.0F, 0.0F, 0.0F), Point3D(3.0F, 0.0F, 0.0F));
	second.SetInteractionProbe(Point3D(0.0F, 5.0F, 0.0F), Point3D(3.0F, 5.0F, 0.0F));
	world->Interact();
	EXPECT_EQ(first.events, std::vector<std::string>{"engage Door at"});
	EXPECT_TRUE(second.events.empty());

	// The door loses its controller, so no geometry has one; letting go of the door gives the panel one, which the
	// next interactor of the same pass touches.
	door->SetController(nullptr);
	first.onEvent = [panel]() { if (!panel->GetController()) panel->SetController(new Controller('pane')); };
	world->Interact();
	EXPECT_EQ(first.events, (std::vector<std::string>{"engage Door at", "disengage Door"}));
	EXPECT_EQ(second.events, std::vector<std::string>{"engage Panel at"});
	EXPECT_EQ(first.GetInteractionNode(), nullptr);
	EXPECT_EQ(second.GetInteractionNode(), panel);
}
