// Saved games: the world manager's delta-world save and restore, and the refusal of bad save files.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "world/C4Controller.h"
#include "world/C4Entity.h"
#include "world/C4Marker.h"
#include "core/C4Text.h"
#include "world/C4Packing.h"
#include "world/C4Property.h"
#include "world/C4Registration.h"
#include "world/C4Trigger.h"
#include "world/C4World.h"
#include "world/C4Zone.h"
#include "effects/C4Light.h"
#include "effects/C4Particles.h"
#include "effects/C4Sound.h"
#include "physics/C4Projectile.h"
#include "support/ByteTestSupport.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	constexpr Type kCounterType = 'tsav';
	constexpr Type kValuePropertyType = 'tsvp';
	// The chunk's type and the size of its data: the count is one int32, 4 bytes. Changing the
	// width of count means changing this number too.
	constexpr ChunkLayout kCounterChunk = {'CNTR', 4};
	constexpr ChunkLayout kCounterChunks[] = {kCounterChunk};

	// A controller with one number of state, packed as its own chunk after the engine's.
	class CounterController : public Controller
	{
		public:

			int32 count = 0;

			CounterController() : Controller(kCounterType) {}

			// Writes the base controller's part first, then this class's own chunk list. Unpack
			// reads in the same order, so the two have to change together.
			void Pack(Packer& data, uint32 flags) const override
			{
				Controller::Pack(data, flags);
				data << kCounterChunk << count;
				// Closes this class's list, so that UnpackChunkList knows where to stop reading.
				data.WriteTerminator();
			}

			bool Unpack(Unpacker& data, uint32 flags) override
			{
				// If the base part fails, the reader no longer stands at the start of this class's
				// list, so nothing more may be read.
				if (!Controller::Unpack(data, flags)) return (false);
				// The lambda leaves the chunk's header unread because the list holds a single
				// layout: a chunk handed to it can only be the count.
				return (UnpackChunkList(data, kCounterChunks, [this](const ChunkHeader&, Unpacker& chunk)
				{
					chunk >> count;
					return (true);
				}));
			}
	};

	// Keeps its number as a bare word after the base part, with no chunk around it, so between
	// them the two test classes cover both ways of packing.
	class ValueProperty : public Property
	{
		public:

			int32 value = 0;

			ValueProperty() : Property(kValuePropertyType) {}

			void Pack(Packer& data, uint32 flags) const override
			{
				Property::Pack(data, flags);
				data << value;
			}

			bool Unpack(Unpacker& data, uint32 flags) override
			{
				if (!Property::Unpack(data, flags)) return (false);
				data >> value;
				// The result is asked for after the read, so a record that ends too early is a
				// failure and not a value of 0 taken as good.
				return (!data.Failed());
			}
	};

	Controller *ConstructCounter()
	{
		return (new CounterController);
	}

	// A particle system a world file can place, with a pool of its own.
	class DustSystem : public ParticleSystem
	{
		public:

			// The pool and its four records are members, so each system that is built has storage
			// of its own. The base is built before them and is given just the pool's address.
			DustSystem() : ParticleSystem('tdst', &pool, 0), pool(4, records) {}

		private:

			ParticlePool<> pool;
			Particle records[4];
	};

	// A world of one empty root zone, under any name.
	class EmptyCodeWorld : public World
	{
		public:

			// The name is passed through because a save stores it and the restored world must
			// answer with the same one.
			explicit EmptyCodeWorld(const char *name) : World(name) { SetRootNode(new Zone); }
	};

	ParticleSystem *ConstructDust()
	{
		return (new DustSystem);
	}

	Property *ConstructValue()
	{
		return (new ValueProperty);
	}

	class WorldSaveTest : public TestSupport::EngineTest
	{
		protected:

			// The process number is part of the folder's name, so test runs going on at the same
			// time do not share saves.
			std::filesystem::path userFolder;

			void SetUp() override
			{
				StartEngine(16, 1, TestSupport::GetTestDataFolder());
				userFolder = std::filesystem::temp_directory_path() / ("varnu-save-test-" + std::to_string(getpid()));
				// A run that stopped before its TearDown may have left files under the same
				// number, and they would pass for saves of this one.
				std::filesystem::remove_all(userFolder);
				TheEngine->SetUserFolder(userFolder.c_str());
			}

			// The engine is stopped before its folder is removed, so nothing of it is still using
			// the files.
			void TearDown() override
			{
				StopEngine();
				std::filesystem::remove_all(userFolder);
			}

			// Where the manager is expected to keep a save: "slot" becomes Save/slot.sav in the
			// user folder. Tests read and forge files through this path, so it must agree with the
			// manager's.
			std::filesystem::path SavePath(const char *name) const
			{
				return (userFolder / "Save" / (std::string(name) + ".sav"));
			}

			// Gives an empty vector when there is no such file, which then fails the comparison or
			// the size check of the caller.
			std::vector<uint8> ReadSave(const char *name) const
			{
				std::ifstream file(SavePath(name), std::ios::binary);
				return (std::vector<uint8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
			}

			// Replaces a save of that name with the given bytes. The folder is made first, so a
			// file can be put there before the engine has saved anything.
			void WriteSave(const char *name, const std::vector<uint8>& bytes) const
			{
				std::filesystem::create_directories(userFolder / "Save");
				std::ofstream file(SavePath(name), std::ios::binary | std::ios::trunc);
				file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
			}
	};

	// Searches the whole tree below root and gives the first match, or null. Root itself is not
	// tested, so its own name finds nothing unless a node below shares it.
	Node *FindNamed(const Node *root, const char *name)
	{
		for (Node *node = root->GetFirstSubnode(); node; node = node->GetNextNode(root))
		{
			if (std::strcmp(node->GetNodeName(), name) == 0) return (node);
		}

		return (nullptr);
	}

	// One line per node, depth first: what a saved game must bring back. Non-persistent nodes and properties, and the
	// model nodes an entity builds itself, are not part of it.
	void Describe(const Node *node, int depth, std::vector<std::string> *lines)
	{
		// Four characters and a terminator for each type. The text buffer is used over and over,
		// so what is in it goes into the line before the next part is written.
		char type[5], subtype[5], text[512];
		// The position in the world rather than in the parent, so a parent restored in the wrong
		// place shows in the lines of its subnodes too.
		const Point3D& p = node->GetWorldPosition();
		// Type and subtype need a buffer each because both texts are used in this one call.
		// Positions are compared to three decimals.
		std::snprintf(text, sizeof(text), "%d %s/%s '%s' flags %u at %.3f %.3f %.3f", depth, TypeToText(node->GetNodeType(), type), TypeToText(node->GetNodeSubtype(), subtype), node->GetNodeName(), node->GetNodeFlags(), p.x, p.y, p.z);
		std::string line = text;

		if (node->GetNodeType() == kNodeZone)
		{
			const Zone *zone = static_cast<const Zone *>(node);
			std::snprintf(text, sizeof(text), " box %d %.1f %.1f", zone->ZoneBoxed(), zone->GetZoneBoxMin().x, zone->GetZoneBoxMax().z);
			line += text;
		}
		else if (node->GetNodeType() == kNodeGeometry)
		{
			const Geometry *geometry = static_cast<const Geometry *>(node);
			std::snprintf(text, sizeof(text), " shape %.3f %.3f %.3f", geometry->GetBoxMax().x, geometry->GetPlaneNormal().y, geometry->GetPlaneNormal().z);
			line += text;
		}

		// The counter is tried first, then anything built on ProjectileController. Any other
		// controller is only noted as present, so its state is not part of the comparison.
		if (const CounterController *counter = dynamic_cast<const CounterController *>(node->GetController()))
		{
			line += " counter " + std::to_string(counter->count) + " index " + std::to_string(counter->GetControllerIndex());
		}
		else if (const ProjectileController *sphere = dynamic_cast<const ProjectileController *>(node->GetController()))
		{
			std::snprintf(text, sizeof(text), " sphere %s radius %.3f flags %u", TypeToText(sphere->GetControllerType(), type), sphere->GetColliderRadius(), sphere->GetProjectileFlags());
			line += text;
		}
		else if (node->GetController())
		{
			line += " controller";
		}

		// A connection by its key and the name of the node it reaches.
		for (int32 k = 0; k < node->GetConnectorCount(); k++)
		{
			const Node *target = node->GetConnectorNode(k);
			// A connector without a node reads "(gone)", so a connection that lost its target
			// differs from one that is not there at all.
			line += std::string(" ") + TypeToText(node->GetConnectorKey(k), type) + "->" + ((target) ? target->GetNodeName() : "(gone)");
		}

		// The type alone does not make a locator, so the line asks for the locator itself; a
		// marker of that type without one must read differently.
		if ((node->GetNodeType() == kNodeMarker) && (static_cast<const Marker *>(node)->GetLocatorMarker())) line += " locator";

		if (node->GetNodeType() == kNodeSource)
		{
			const OmniSource *source = static_cast<const OmniSource *>(node);
			std::snprintf(text, sizeof(text), " sound %s range %.1f", source->GetSoundName(), source->GetSourceRange());
			line += text;
		}

		for (const Property *property = node->GetFirstProperty(); property; property = property->Next())
		{
			const ValueProperty *value = dynamic_cast<const ValueProperty *>(property);
			if ((value) && (!(value->GetPropertyFlags() & kPropertyNonpersistent))) line += " value " + std::to_string(value->value);
		}

		lines->push_back(line);

		const Entity *entity = (node->GetNodeType() == kNodeEntity) ? static_cast<const Entity *>(node) : nullptr;
		for (const Node *subnode = node->GetFirstSubnode(); subnode; subnode = subnode->GetNextSubnode())
		{
			// An index of 0 or more marks a node the entity built from its model. Nodes hung under
			// the entity later have none and are described like others.
			if ((entity) && (entity->GetModelNodeIndex(subnode) >= 0)) continue;
			// This passes over the whole subtree: a persistent node below a non-persistent one is
			// not described either. The node that Describe is first called on is not tested.
			if (!(subnode->GetNodeFlags() & kNodeNonpersistent)) Describe(subnode, depth + 1, lines);
		}
	}

	// No world, or a world without a root node, gives an empty list.
	std::vector<std::string> Describe(const World *world)
	{
		std::vector<std::string> lines;
		if ((world) && (world->GetRootNode())) Describe(world->GetRootNode(), 0, &lines);
		return (lines);
	}

	// Finds the first chunk header of a type in a saved file; the file's words are little-endian.
	std::size_t FindChunk(const std::vector<uint8>& bytes, Type type, std::size_t from = 0)
	{
		// Tries each byte offset and knows nothing of nesting, so four matching bytes inside some
		// chunk's data count as well. The offset it gives is that of the type word; the size
		// follows at +4 and the data at +8. Comparing i + 4 with the size, rather than subtracting
		// from the size, keeps a file shorter than four bytes from wrapping round.
		for (std::size_t i = from; i + 4 <= bytes.size(); i++)
		{
			uint32 word = static_cast<uint32>(bytes[i]) | (static_cast<uint32>(bytes[i + 1]) << 8) | (static_cast<uint32>(bytes[i + 2]) << 16) | (static_cast<uint32>(bytes[i + 3]) << 24);
			if (word == type) return (i);
		}

		return (std::string::npos);
	}

	// Overwrites four bytes, low byte first, and leaves the length of the file as it is: the word
	// 2 becomes the bytes 2, 0, 0, 0. All four must already be there.
	void PutWord(std::vector<uint8>& bytes, std::size_t offset, uint32 word)
	{
		for (int k = 0; k < 4; k++) bytes[offset + k] = static_cast<uint8>(word >> (8 * k));
	}
}

TEST_F(WorldSaveTest, PersistentNodesControllersAndPropertiesComeBack)
{
	// The restore builds controllers, properties and entities through these registrations, so they
	// have to last until the end of the test and not just until the load is done.
	ControllerRegistration counterRegistration(kCounterType, "Counter", &ConstructCounter);
	PropertyRegistration valueRegistration(kValuePropertyType, "Value", &ConstructValue);
	EntityRegistration ballRegistration('tsbl', "model/Ball", 0, kCounterType);

	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	World *world = TheWorldMgr->GetWorld();
	Zone *root = world->GetRootNode();

	// The world as play has changed it: controller state, a moved node, a deleted one, nodes and properties added.
	Node *counterNode = FindNamed(root, "Counter");
	ASSERT_NE(counterNode, nullptr);
	CounterController *counter = static_cast<CounterController *>(counterNode->GetController());
	counter->count = 5;
	// Given an index here so that the restored world can later be asked for this controller by
	// number.
	counter->SetControllerIndex(world->NewControllerIndex());

	Node *ball = FindNamed(root, "Ball");
	ASSERT_NE(ball, nullptr);
	ASSERT_NE(dynamic_cast<CounterController *>(ball->GetController()), nullptr);
	// The entity got this counter from its registration, with a count of 0. Finding 7 after the
	// restore shows that the saved state is there and not a newly made controller.
	static_cast<CounterController *>(ball->GetController())->count = 7;

	FindNamed(root, "Leaf")->SetNodePosition(Point3D(4.0F, 5.0F, 6.0F));
	delete FindNamed(root, "Mark");

	ValueProperty *rootValue = new ValueProperty;
	rootValue->value = 42;
	root->AddProperty(rootValue);
	ValueProperty *transient = new ValueProperty;
	transient->value = 99;
	transient->SetPropertyFlags(kPropertyNonpersistent);
	FindNamed(root, "Group")->AddProperty(transient);

	Node *added = new Node;
	added->SetNodeName("Added");
	added->SetNodePosition(Point3D(-2.0F, 0.0F, 3.0F));
	root->AppendNewSubnode(added);
	Node *spark = new Node;
	spark->SetNodeName("Spark");
	spark->SetNodeFlags(kNodeNonpersistent);
	// It hangs under the entity but is no node of its model, so the flag alone has to keep it out
	// of the save.
	ball->AppendNewSubnode(spark);

	// Taken as text because the world it describes will be gone by the time of the comparison.
	std::vector<std::string> saved = Describe(world);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("slot"), kEngineOkay);
	EXPECT_TRUE(std::filesystem::exists(SavePath("slot")));

	// Play goes on and changes more; the restore brings back what was saved, in a new world.
	counter->count = 100;
	delete FindNamed(root, "Added");
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("slot"), kEngineOkay);

	// The world, root and node pointers taken before the restore belong to the world that went, so
	// everything is looked up afresh from here on.
	World *restored = TheWorldMgr->GetWorld();
	ASSERT_NE(restored, nullptr);
	EXPECT_STREQ(restored->GetWorldName(), "world/SaveRoundTrip");
	EXPECT_EQ(Describe(restored), saved);

	Zone *restoredRoot = restored->GetRootNode();
	EXPECT_EQ(FindNamed(restoredRoot, "Scratch"), nullptr);
	EXPECT_EQ(FindNamed(restoredRoot, "Spark"), nullptr);
	// The save and not the world file decides what is there: "Mark" was deleted in play and must
	// not return from the file.
	EXPECT_EQ(FindNamed(restoredRoot, "Mark"), nullptr);
	EXPECT_NE(FindNamed(restoredRoot, "Added"), nullptr);
	EXPECT_EQ(FindNamed(restoredRoot, "Group")->GetProperty(kValuePropertyType), nullptr);

	// The restored nodes are in the world's passes, and the saved controller replaced the one the entity came with.
	Node *restoredCounter = FindNamed(restoredRoot, "Counter");
	// Asking by index shows that the new world itself knows the controller, not only the node that
	// carries it.
	EXPECT_EQ(restored->GetController(restoredCounter->GetController()->GetControllerIndex()), restoredCounter->GetController());
	EXPECT_EQ(static_cast<CounterController *>(FindNamed(restoredRoot, "Ball")->GetController())->count, 7);
	EXPECT_EQ(static_cast<Entity *>(FindNamed(restoredRoot, "Ball"))->GetEntityType(), static_cast<Type>('tsbl'));
	EXPECT_TRUE(GetReports().Contains("world restored world/SaveRoundTrip from \"slot\""));

	// A restored world saves and restores like any other.
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("again"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("again"), kEngineOkay);
	// Compared with the first description, not with the second world's, so a small loss at each
	// round could not add up unseen.
	EXPECT_EQ(Describe(TheWorldMgr->GetWorld()), saved);
}

TEST_F(WorldSaveTest, RestoredControllersKeepTheirIndicesAndNewOnesPassThem)
{
	ControllerRegistration counterRegistration(kCounterType, "Counter", &ConstructCounter);
	EntityRegistration ballRegistration('tsbl', "model/Ball", 0, kCounterType);
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	World *world = TheWorldMgr->GetWorld();
	Zone *root = world->GetRootNode();

	// Controllers have come and gone in play before the one that is saved.
	auto addCounter = [&]()
	{
		Node *node = new Node;
		node->SetNodeName("Added");
		CounterController *counter = new CounterController;
		// The index is set before the node enters the world, so the controller arrives there
		// already numbered.
		counter->SetControllerIndex(world->NewControllerIndex());
		node->SetController(counter);
		root->AppendNewSubnode(node);
		return (node);
	};

	// A hundred controllers take an index and go, so the one that is kept should not have the
	// number a new world would begin with.
	for (int32 n = 0; n < 100; n++) delete addCounter();
	int32 index = addCounter()->GetController()->GetControllerIndex();
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("slot"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("slot"), kEngineOkay);

	World *restored = TheWorldMgr->GetWorld();
	Node *added = FindNamed(restored->GetRootNode(), "Added");
	ASSERT_NE(added, nullptr);
	EXPECT_EQ(added->GetController()->GetControllerIndex(), index);
	EXPECT_EQ(restored->GetController(index), added->GetController());

	// No index the restored world hands out names one of its controllers.
	for (int32 next; (next = restored->NewControllerIndex()) != 0;) ASSERT_EQ(restored->GetController(next), nullptr) << next;
}

// Connections to nodes the save leaves out (not persistent, or of a class the engine cannot build) are dropped when
// saving, so the numbers of the kept ones stay dense and a restored game saves to the very same bytes.
TEST_F(WorldSaveTest, ConnectionsToLeftOutNodesAreDroppedAndTheSaveIsStable)
{
	// Adds nothing to Node and differs in its class alone, which is enough for the save to leave
	// it out.
	class ForeignNode : public Node {};

	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	Node *leaf = FindNamed(root, "Leaf");
	Node *group = FindNamed(root, "Group");
	ASSERT_NE(leaf, nullptr);

	Node *spark = new Node;
	spark->SetNodeFlags(kNodeNonpersistent);
	root->AppendNewSubnode(spark);
	Node *foreign = new ForeignNode;
	root->AppendNewSubnode(foreign);

	// Two connections that must go and one that must stay sit on the same node, so the save has to
	// pick out single connections rather than keep or drop the node's whole list.
	leaf->SetConnectedNode('SPRK', spark);
	leaf->SetConnectedNode('FRGN', foreign);
	leaf->SetConnectedNode('GRUP', group);
	FindNamed(root, "Counter")->SetConnectedNode('LEAF', leaf);

	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("one"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("one"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("two"), kEngineOkay);
	// Stricter than comparing descriptions: the order of the nodes, their numbers and each flag
	// must come out the same as well.
	EXPECT_EQ(ReadSave("one"), ReadSave("two"));

	Zone *restored = TheWorldMgr->GetWorld()->GetRootNode();
	Node *restoredLeaf = FindNamed(restored, "Leaf");
	EXPECT_EQ(restoredLeaf->GetConnectedNode('GRUP'), FindNamed(restored, "Group"));
	EXPECT_EQ(restoredLeaf->GetConnectedNode('SPRK'), nullptr);
	EXPECT_EQ(restoredLeaf->GetConnectedNode('FRGN'), nullptr);
	EXPECT_EQ(FindNamed(restored, "Counter")->GetConnectedNode('LEAF'), restoredLeaf);
}

TEST_F(WorldSaveTest, EveryKindAWorldFileHoldsComesBackTheSame)
{
	ControllerRegistration counterRegistration(kCounterType, "Counter", &ConstructCounter);
	PropertyRegistration valueRegistration(kValuePropertyType, "Value", &ConstructValue);
	EntityRegistration ballRegistration('tsbl', "model/Ball", 0, kCounterType);
	ParticleSystemRegistration dustRegistration('tdst', "Dust", &ConstructDust);

	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveEveryKind"), kEngineOkay);
	const std::vector<std::string> loaded = Describe(TheWorldMgr->GetWorld());
	// A kind that failed to load would be missing from both sides of the later comparison and go
	// unnoticed. The count and the list of parts below rule that out.
	ASSERT_EQ(loaded.size(), 11U);

	// What the comparison covers: each kind is there, with what it needs to behave the same.
	std::string all;
	for (const std::string& line : loaded) all += line + "\n";
	for (const char *part : {"JUMP->Middle", "CENT->Middle", "BACK->Root", "NEXT->Ball", "sphere proj radius 1.500", "value 0", "EFCT/tdst 'Dust'", "SRCE/", "sound sound/Hum range 12.0", "MARK/cent 'Middle' flags 0 at 12.000 2.000 0.000 locator", "MARK/flag 'Flag'", "ENTY/tsbl 'Ball'", "shape 0.000 0.000 1.000", "box 1 0.0 4.0"})
	{
		EXPECT_NE(all.find(part), std::string::npos) << part << " in\n" << all;
	}

	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("every"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("every"), kEngineOkay);
	EXPECT_EQ(Describe(TheWorldMgr->GetWorld()), loaded);

	// The connections reach the restored nodes, not copies or the nodes of the world that went.
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	Node *pad = FindNamed(root, "Pad");
	ASSERT_NE(pad, nullptr);
	EXPECT_EQ(pad->GetConnectedNode('JUMP'), FindNamed(root, "Middle"));
	EXPECT_EQ(FindNamed(root, "Plain")->GetConnectedNode('BACK'), root);
	// "CENT" leads from the root to a node below it and "BACK" leads the other way, so a
	// connection can be bound only once the nodes at both ends exist.
	EXPECT_EQ(root->GetConnectedNode('CENT'), FindNamed(root, "Middle"));

	// A connection to a node that is not saved is not kept; the others are.
	delete FindNamed(root, "Ball");
	Node *transient = new Node;
	transient->SetNodeName("Transient");
	transient->SetNodeFlags(kNodeNonpersistent);
	root->AppendNewSubnode(transient);
	FindNamed(root, "Flag")->SetConnectedNode('TEMP', transient);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("fewer"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("fewer"), kEngineOkay);
	root = TheWorldMgr->GetWorld()->GetRootNode();
	// "NEXT" led to the ball, which was deleted before this save.
	EXPECT_EQ(FindNamed(root, "Plain")->GetConnectedNode('NEXT'), nullptr);
	EXPECT_EQ(FindNamed(root, "Flag")->GetConnectedNode('TEMP'), nullptr);
	EXPECT_EQ(FindNamed(root, "Pad")->GetConnectedNode('JUMP'), FindNamed(root, "Middle"));
}

TEST_F(WorldSaveTest, ControllersAndPropertiesComeBackOnlyOnNodesTheirTypesAccept)
{
	// Code may put anything anywhere; a saved game is held to what the registrations accept, as a world file is.
	ControllerRegistration counterRegistration(kCounterType, nullptr, &ConstructCounter, [](const Node *node) { return (node->GetNodeType() == kNodeGeneric); });
	// The counter is accepted on generic nodes only and the value on geometries only. Each is put
	// below on nodes from both sides of that line.
	PropertyRegistration valueRegistration(kValuePropertyType, nullptr, &ConstructValue, [](const Node *node) { return (node->GetNodeType() == kNodeGeometry); });

	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	root->SetController(new CounterController);
	FindNamed(root, "Start")->SetController(new CounterController);
	FindNamed(root, "Leaf")->SetController(new CounterController);
	root->AddProperty(new ValueProperty);
	FindNamed(root, "Floor")->AddProperty(new ValueProperty);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("grafted"), kEngineOkay);

	// Cleared after the save, so the two messages looked for at the end must come from the
	// restore.
	GetReports().Clear();
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("grafted"), kEngineOkay);
	root = TheWorldMgr->GetWorld()->GetRootNode();
	// The root is a zone and "Start" a marker, so both lose their counter, while "Leaf", a generic
	// node, keeps it. For the property it is "Floor", a geometry, that keeps its value, and the
	// root that loses it.
	EXPECT_EQ(root->GetController(), nullptr);
	EXPECT_EQ(FindNamed(root, "Start")->GetController(), nullptr);
	EXPECT_NE(dynamic_cast<CounterController *>(FindNamed(root, "Leaf")->GetController()), nullptr);
	EXPECT_EQ(root->GetProperty(kValuePropertyType), nullptr);
	EXPECT_NE(FindNamed(root, "Floor")->GetProperty(kValuePropertyType), nullptr);
	EXPECT_TRUE(GetReports().Contains("controller type 'tsav' does not accept its node; left out"));
	EXPECT_TRUE(GetReports().Contains("property type 'tsvp' does not accept its node; left out"));
}

TEST_F(WorldSaveTest, OnlyALocatorHasTheLocatorType)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();

	// A plain marker that code gave the locator type is not saved: nothing could build it back as it was.
	Marker *impostor = new Marker(kMarkerLocator);
	impostor->SetNodeName("Impostor");
	root->AppendNewSubnode(impostor);
	EXPECT_EQ(impostor->GetLocatorMarker(), nullptr);
	EXPECT_NE(static_cast<Marker *>(FindNamed(root, "Start"))->GetLocatorMarker(), nullptr);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("slot"), kEngineOkay);
	EXPECT_TRUE(GetReports().Contains("1 left out"));

	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("slot"), kEngineOkay);
	World *world = TheWorldMgr->GetWorld();
	EXPECT_EQ(FindNamed(world->GetRootNode(), "Impostor"), nullptr);

	// A save that turns a locator's record into a plain marker's is refused.
	std::vector<uint8> bytes = ReadSave("slot");
	// Steps from one 'KIND' chunk to the next until it meets one whose data begins with 'LOCA'.
	// The type and size words take 8 bytes, so the data starts at kind + 8, and a search from
	// there gives back that very offset only if the word stands right there.
	std::size_t kind = FindChunk(bytes, 'KIND');
	while ((kind != std::string::npos) && (FindChunk(bytes, 'LOCA', kind + 8) != kind + 8)) kind = FindChunk(bytes, 'KIND', kind + 4);
	ASSERT_NE(kind, std::string::npos);
	// The two words of the data are the node's type and subtype. Together they now describe a
	// plain marker of the locator type, just what the save above left out.
	PutWord(bytes, kind + 8, 'MARK');
	PutWord(bytes, kind + 12, kMarkerLocator);
	WriteSave("forged", bytes);
	EXPECT_EQ(TheWorldMgr->RestoreDeltaWorld("forged"), kSaveMalformed);
	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
}

TEST_F(WorldSaveTest, EveryNameAWorldHoldsCanBeSavedAndRestored)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();

	// Names made in code are cut to the longest a world file takes, so a successful save always restores.
	const std::string longest(static_cast<std::size_t>(Text::kMaxNameLength), 'n');
	Node *node = new Node;
	// Four characters over the limit: the name is cut at the end and "tail" is lost.
	node->SetNodeName((longest + "tail").c_str());
	root->AppendNewSubnode(node);
	EXPECT_EQ(std::string(node->GetNodeName()), longest);

	// A sound that code named as no resource could be named is left out rather than written.
	root->AppendNewSubnode(new OmniSource("../outside", 5.0F, true));

	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("long"), kEngineOkay);
	EXPECT_TRUE(GetReports().Contains("1 left out"));
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("long"), kEngineOkay);
	EXPECT_NE(FindNamed(TheWorldMgr->GetWorld()->GetRootNode(), longest.c_str()), nullptr);

	// So does a world whose name is as long as a resource name may be.
	const std::string worldName = "world/" + std::string(static_cast<std::size_t>(Text::kMaxNameLength) - 6, 'w');
	// "world/" is 6 characters, so the name is exactly kMaxNameLength long. The constructor gives
	// the world its root zone, so the load can succeed without a world file of that name.
	TheWorldMgr->SetWorldConstructor([](const char *name, void *) -> World * { return (new EmptyCodeWorld(name)); }, nullptr);

	ASSERT_EQ(TheWorldMgr->LoadWorld(worldName.c_str()), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("longworld"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("longworld"), kEngineOkay);
	EXPECT_EQ(std::string(TheWorldMgr->GetWorld()->GetWorldName()), worldName);
	TheWorldMgr->SetWorldConstructor(nullptr, nullptr);
}

namespace
{
	using Bytes = std::vector<uint8>;

	// Low byte first: 0x01020304 becomes 4, 3, 2, 1. The expected bytes are put together here
	// without the engine's Packer, so a change in the Packer shows up as a difference.
	Bytes Word(uint32 word)
	{
		return (Bytes{static_cast<uint8>(word), static_cast<uint8>(word >> 8), static_cast<uint8>(word >> 16), static_cast<uint8>(word >> 24)});
	}

	using TestSupport::Join;

	// Each number goes in as its bit pattern. Copying with memcpy is the defined way to get at it;
	// reading the float through an integer pointer would break the language's aliasing rules.
	Bytes Floats(std::initializer_list<float> values)
	{
		Bytes result;
		for (float value : values)
		{
			uint32 word;
			std::memcpy(&word, &value, 4);
			Bytes bytes = Word(word);
			result.insert(result.end(), bytes.begin(), bytes.end());
		}

		return (result);
	}

	// The length comes first, then the characters, with no terminator and no padding: "R" is 1, 0,
	// 0, 0 and the letter.
	Bytes String(const char *text)
	{
		Bytes result = Word(static_cast<uint32>(std::strlen(text)));
		result.insert(result.end(), text, text + std::strlen(text));
		return (result);
	}

	// The size counts the data alone, not the 8 bytes of type and size before it. The data may
	// itself be a joined list of chunks, which is how records nest.
	Bytes Chunk(Type type, const Bytes& data)
	{
		return (Join({Word(type), Word(static_cast<uint32>(data.size())), data}));
	}

	// A type of 0 and a size of 0 end a list of chunks. Each record closes with one, and so does
	// the file.
	const Bytes terminator = Join({Word(0), Word(0)});
	// The nine numbers of a node without a turn. In an 'XFRM' chunk the three of its position
	// follow them.
	const Bytes identity = Floats({1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 1.0F});

	// A boxed root zone and one node connected to it, built in code.
	class GoldenWorld : public World
	{
		public:

			// Small enough to write out by hand. The one connection leads from the node to the
			// root, so the root is the node that needs a number.
			GoldenWorld() : World("golden")
			{
				Zone *root = new Zone;
				root->SetNodeName("R");
				root->SetZoneBox(Vector3D(-1.0F, -2.0F, -3.0F), Vector3D(4.0F, 5.0F, 6.0F));
				Node *node = new Node;
				node->SetNodeName("A");
				node->SetNodePosition(Point3D(1.0F, 2.0F, 3.0F));
				node->SetConnectedNode('LINK', root);
				root->AppendNewSubnode(node);
				SetRootNode(root);
			}
	};
}

TEST_F(WorldSaveTest, GoldenBytesOfASavedGame)
{
	// The world comes from code whatever name is asked for, so the expected bytes depend on no
	// data file.
	TheWorldMgr->SetWorldConstructor([](const char *, void *) -> World * { return (new GoldenWorld); }, nullptr);
	ASSERT_EQ(TheWorldMgr->LoadWorld("golden"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("golden"), kEngineOkay);

	// 'KIND' holds type and subtype; 'CONN' holds the connection's key and the number of the node
	// it reaches, here the root's 1. Nothing connects to this node, so its record has no 'NDID' of
	// its own.
	const Bytes node = Join({
		Chunk('KIND', Join({Word('NODE'), Word(0)})),
		Chunk('NAME', String("A")),
		Chunk('FLAG', Word(0)),
		Chunk('XFRM', Join({identity, Floats({1.0F, 2.0F, 3.0F})})),
		Chunk('CONN', Join({Word('LINK'), Word(1)})),
		terminator});

	// The root is the target of a connection and so carries 'NDID'. The box is the lower corner
	// followed by the upper one, and the subnode's whole record, terminator included, is the data
	// of 'SUBN'.
	const Bytes root = Join({
		Chunk('KIND', Join({Word('ZONE'), Word(0)})),
		Chunk('NAME', String("R")),
		Chunk('FLAG', Word(0)),
		Chunk('XFRM', Join({identity, Floats({0.0F, 0.0F, 0.0F})})),
		Chunk('NDID', Word(1)),
		Chunk('BBOX', Floats({-1.0F, -2.0F, -3.0F, 4.0F, 5.0F, 6.0F})),
		Chunk('SUBN', node),
		terminator});

	// The file opens with its format word and the version, 1. The world's name and the root's
	// record follow as chunks, then the closing terminator.
	const Bytes expected = Join({Word('C4DW'), Word(1), Chunk('WNAM', String("golden")), Chunk('ROOT', root), terminator});
	EXPECT_EQ(ReadSave("golden"), expected);

	// The same bytes written by hand restore the same world.
	WriteSave("by-hand", expected);
	// Tests the reader apart from the writer: a mistake made the same way in both would pass a
	// round trip unseen.
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("by-hand"), kEngineOkay);
	Zone *restored = TheWorldMgr->GetWorld()->GetRootNode();
	ASSERT_NE(restored->GetFirstSubnode(), nullptr);
	EXPECT_EQ(restored->GetFirstSubnode()->GetConnectedNode('LINK'), restored);
	EXPECT_EQ(restored->GetFirstSubnode()->GetNodePosition(), Point3D(1.0F, 2.0F, 3.0F));

	// A node number, or the number a connection names, outside what a save holds is refused and the world stays.
	World *world = TheWorldMgr->GetWorld();
	// 0 is no valid number, 65537 is one past the most nodes a save holds, and the last is the
	// largest a word can carry.
	for (uint32 number : {0U, 65537U, 0xFFFFFFFFU})
	{
		// In 'NDID' the number is the first word of the data, at +8. In 'CONN' the key comes
		// first, which puts the number at +12.
		for (std::size_t offset : {FindChunk(expected, 'NDID') + 8, FindChunk(expected, 'CONN') + 12})
		{
			SCOPED_TRACE(testing::Message() << "number " << number << " at " << offset);
			Bytes bytes = expected;
			PutWord(bytes, offset, number);
			WriteSave("bad", bytes);
			EXPECT_EQ(TheWorldMgr->RestoreDeltaWorld("bad"), kSaveMalformed);
			EXPECT_EQ(TheWorldMgr->GetWorld(), world);
		}
	}

	TheWorldMgr->SetWorldConstructor(nullptr, nullptr);
}

TEST_F(WorldSaveTest, BadSaveFilesAreRefusedAndTheWorldStays)
{
	ControllerRegistration counterRegistration(kCounterType, "Counter", &ConstructCounter);
	EntityRegistration ballRegistration('tsbl', "model/Ball", 0, kCounterType);

	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("good"), kEngineOkay);
	const std::vector<uint8> good = ReadSave("good");
	// The cases below write at offsets inside this save, so a missing or tiny file has to end the
	// test here.
	ASSERT_GT(good.size(), 64U);

	struct Case
	{
		const char *what;
		// Changes a copy of the good save in place. Checking and restoring that copy must then
		// both give the result that follows.
		std::function<void (std::vector<uint8>&)> damage;
		EngineResult result;
	};

	const float nan = std::numeric_limits<float>::quiet_NaN();
	// Offsets count from a chunk's type word, with the size at +4 and the data at +8. In 'XFRM',
	// +40 is the ninth number of the turn (8 + 8 × 4); at 1.0e-11 it flattens the node. In 'BBOX',
	// +8 is the lower x, put at 1000, above the upper one. In 'WNAM', +12 skips the string's
	// length, and the 19 characters written there take the place of the 19 of
	// "world/SaveRoundTrip", so the length still fits.
	const Case cases[] =
	{
		{"empty", [](std::vector<uint8>& b) { b.clear(); }, kSaveForeign},
		{"another format", [](std::vector<uint8>& b) { PutWord(b, 0, 'JPEG'); }, kSaveForeign},
		{"a later version", [](std::vector<uint8>& b) { PutWord(b, 4, 2); }, kSaveForeign},
		{"bytes after the end", [](std::vector<uint8>& b) { b.push_back(0); }, kSaveMalformed},
		{"a chunk larger than the file", [](std::vector<uint8>& b) { PutWord(b, FindChunk(b, 'ROOT') + 4, 0x7FFFFFFF); }, kSaveMalformed},
		{"a kind no engine saves", [](std::vector<uint8>& b) { PutWord(b, FindChunk(b, 'KIND', FindChunk(b, 'SUBN')) + 8, 'XXXX'); }, kSaveMalformed},
		{"a transform that is not a number", [nan](std::vector<uint8>& b) { uint32 w; std::memcpy(&w, &nan, 4); PutWord(b, FindChunk(b, 'XFRM') + 8, w); }, kSaveMalformed},
		{"a transform that squashes the node", [](std::vector<uint8>& b) { float f = 1.0e-11F; uint32 w; std::memcpy(&w, &f, 4); PutWord(b, FindChunk(b, 'XFRM') + 40, w); }, kSaveMalformed},
		{"a box turned inside out", [](std::vector<uint8>& b) { float f = 1.0e3F; uint32 w; std::memcpy(&w, &f, 4); PutWord(b, FindChunk(b, 'BBOX') + 8, w); }, kSaveMalformed},
		{"a world name that leaves the data folder", [](std::vector<uint8>& b) { std::memcpy(&b[FindChunk(b, 'WNAM') + 12], "../../../../etc/abc", 19); }, kWorldBadName}
	};

	World *world = TheWorldMgr->GetWorld();
	const std::vector<std::string> before = Describe(world);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// A fresh copy each time, so the damage of one case does not add to the next.
		std::vector<uint8> bytes = good;
		c.damage(bytes);
		WriteSave("bad", bytes);

		GetReports().Clear();
		// The check and the restore must agree, so that a caller can ask first and rely on the
		// answer.
		EXPECT_EQ(TheWorldMgr->CheckDeltaWorld("bad"), c.result);
		EXPECT_EQ(TheWorldMgr->RestoreDeltaWorld("bad"), c.result);
		EXPECT_EQ(TheWorldMgr->GetWorld(), world);
		// The same pointer would not be enough: the description shows that a save refused halfway
		// through has changed nothing in the running world.
		EXPECT_EQ(Describe(TheWorldMgr->GetWorld()), before);
		EXPECT_TRUE(GetReports().Contains("refused"));
	}

	// Every cut of the file is refused, wherever it falls.
	for (std::size_t size = 0; size < good.size(); size += 5)
	{
		// Steps of 5 against words of 4 bytes: cuts at 0, 5, 10 and 15 fall at each of the four
		// places within a word, and so on through the file.
		WriteSave("cut", std::vector<uint8>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
		EngineResult result = TheWorldMgr->RestoreDeltaWorld("cut");
		// Both results count, for a cut inside the opening words can leave too little to tell the
		// format by.
		EXPECT_TRUE((result == kSaveMalformed) || (result == kSaveForeign)) << "cut at " << size;
	}

	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
	EXPECT_EQ(TheWorldMgr->RestoreDeltaWorld("never"), kSaveMissing);
	// The undamaged save still passes, so the refusals above came from the damage and not from the
	// running world or the folder.
	EXPECT_EQ(TheWorldMgr->CheckDeltaWorld("good"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
}

TEST_F(WorldSaveTest, AWorldItsReaderWouldRefuseIsNotSavedAndTheSaveThereStays)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("slot"), kEngineOkay);
	const std::vector<uint8> before = ReadSave("slot");
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();

	struct Case
	{
		const char *what;
		// Adds the offending node to the zone and gives it back, so that the caller can take it
		// out again.
		std::function<Node *(Zone *)> make;
	};

	const Case cases[] =
	{
		{"a node beyond the world's range", [](Zone *zone) { Node *node = new Node; node->SetNodePosition(Point3D(0.0F, 0.0F, -1.5e6F)); zone->AppendNewSubnode(node); return (node); }},
		{"a light of no range", [](Zone *zone) { Node *node = new PointLight(ColorRGB(1.0F, 1.0F, 1.0F), 0.0F); zone->AppendNewSubnode(node); return (node); }}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// The node is in the tree but is deleted at the end of each turn, which takes it out of
		// the world. The next case, and the last save, then meet the world as it was.
		std::unique_ptr<Node> node(c.make(root));
		GetReports().Clear();
		EXPECT_NE(TheWorldMgr->SaveDeltaWorld("slot"), kEngineOkay);
		EXPECT_TRUE(GetReports().Contains("Nothing saved as \"slot\""));
		// Byte for byte the earlier save: a save that is refused must not leave the slot empty or
		// half written.
		EXPECT_EQ(ReadSave("slot"), before);
		EXPECT_EQ(TheWorldMgr->CheckDeltaWorld("slot"), kEngineOkay);
	}

	EXPECT_EQ(TheWorldMgr->SaveDeltaWorld("slot"), kEngineOkay);
}

TEST_F(WorldSaveTest, SaveNamesAreOnePlainWord)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);

	// An empty name, separators of either style, a drive's colon and a lone dot. Saving and
	// restoring must both turn each of them down.
	const char *const badNames[] = {"", "../escape", "sub/slot", "back\\slash", "/absolute", "c:drive", "."};
	for (const char *name : badNames)
	{
		SCOPED_TRACE(name);
		EXPECT_EQ(TheWorldMgr->SaveDeltaWorld(name), kEngineBadName);
		EXPECT_EQ(TheWorldMgr->RestoreDeltaWorld(name), kEngineBadName);
	}

	// The limit from both sides: 95 characters is the longest name that is taken, 96 is refused.
	EXPECT_EQ(TheWorldMgr->SaveDeltaWorld(std::string(96, 'a').c_str()), kEngineBadName);
	EXPECT_EQ(TheWorldMgr->SaveDeltaWorld(std::string(95, 'a').c_str()), kEngineOkay);
	EXPECT_FALSE(std::filesystem::exists(userFolder.parent_path() / "escape.sav"));

	// Without a user folder nothing is written anywhere; without a world there is nothing to save.
	TheEngine->SetUserFolder("");
	// With no folder to write to, the name itself is good, yet the result is the same as for a bad
	// one.
	EXPECT_EQ(TheWorldMgr->SaveDeltaWorld("slot"), kEngineBadName);
	TheEngine->SetUserFolder(userFolder.c_str());
	TheWorldMgr->UnloadWorld();
	// The name is good and the folder is set again, so the missing world is the one reason left.
	EXPECT_EQ(TheWorldMgr->SaveDeltaWorld("slot"), kWorldNotLoaded);
	EXPECT_FALSE(std::filesystem::exists(SavePath("slot")));
}

TEST_F(WorldSaveTest, TypesRegisteredNoLongerAreLeftOutWithAReport)
{
	{
		// The inner block ends right after the save and takes the registrations with it, so the
		// restore meets types that are registered no longer.
		ControllerRegistration counterRegistration(kCounterType, "Counter", &ConstructCounter);
		EntityRegistration ballRegistration('tsbl', "model/Ball", 0, kCounterType);
		ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
		ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("slot"), kEngineOkay);
	}

	// As a world file's would be: the node stays without its controller, the entity of an unknown type goes.
	GetReports().Clear();
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("slot"), kEngineOkay);
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	ASSERT_NE(FindNamed(root, "Counter"), nullptr);
	EXPECT_EQ(FindNamed(root, "Counter")->GetController(), nullptr);
	EXPECT_EQ(FindNamed(root, "Ball"), nullptr);
	EXPECT_TRUE(GetReports().Contains("controller type 'tsav' is not registered"));
	EXPECT_TRUE(GetReports().Contains("entity type 'tsbl' is not registered"));
}

namespace
{
	constexpr Type kGateType = 'tgat';
	constexpr Type kWalkerType = 'twlk';

	// A door in the least: when its trigger fires it goes to its 'OPEN' marker; without the marker it is inert.
	class GateController : public Controller
	{
		public:

			// Not packed, so a gate built by a restore starts again at 0. Counts after a restore
			// show only what happened since then.
			int32 openCount = 0;

			GateController() : Controller(kGateType) {}

			// Looks the marker up through the connection each time instead of keeping a pointer,
			// so a restored gate opens only if its connection came back too.
			void Activate(Node *, Node *) override
			{
				Node *open = GetTargetNode()->GetConnectedNode('OPEN');
				if (!open) return;

				openCount++;
				// Gate and marker both hang directly under the root, so the marker's position can
				// be taken over as it stands.
				GetTargetNode()->SetNodePosition(open->GetNodePosition());
			}
	};

	// A character in the least: every frame it sweeps the triggers where its node stands.
	class WalkerController : public Controller
	{
		public:

			WalkerController() : Controller(kWalkerType) {}

			// The sweep starts and ends at the same point, with a radius of 0.25. Doing it each
			// frame also lets the trigger notice that the walker has left, and the last argument
			// tells it who is there.
			void Move() override
			{
				const Point3D& position = GetTargetNode()->GetWorldPosition();
				GetControllerWorld()->ActivateTriggers(position, position, 0.25F, GetTargetNode());
			}
	};

	Controller *ConstructGate()
	{
		return (new GateController);
	}

	Controller *ConstructWalker()
	{
		return (new WalkerController);
	}

	// A gate with its marker, a trigger on the floor that opens it, and a walker outside the trigger.
	class GateWorld : public World
	{
		public:

			// The walker starts at x = -5 and the plate lies at x = 5 with a size of 1, so with a
			// reach of 0.25 nothing fires until a test moves the walker. The marker is made before
			// the gate and the gate before the plate, because each of the later ones is tied to
			// the one before.
			GateWorld() : World("gate")
			{
				Zone *root = new Zone;
				Marker *open = new Marker('tmrk');
				open->SetNodeName("Open");
				open->SetNodePosition(Point3D(0.0F, 0.0F, 4.0F));
				root->AppendSubnode(open);

				Node *gate = new Node;
				gate->SetNodeName("Gate");
				gate->SetController(new GateController);
				gate->SetConnectedNode('OPEN', open);
				root->AppendSubnode(gate);

				SphereTrigger *plate = new SphereTrigger(Vector3D(1.0F, 1.0F, 1.0F));
				plate->SetNodeName("Plate");
				plate->SetNodePosition(Point3D(5.0F, 0.0F, 0.0F));
				plate->SetTriggerTarget(gate);
				root->AppendSubnode(plate);

				Node *walker = new Node;
				walker->SetNodeName("Walker");
				walker->SetNodePosition(Point3D(-5.0F, 0.0F, 0.0F));
				walker->SetController(new WalkerController);
				root->AppendSubnode(walker);

				SetRootNode(root);
			}
	};

	class WorldSaveGateTest : public WorldSaveTest
	{
		protected:

			// As members these last through each restore in the test, and they go only after
			// TearDown has unloaded the world whose controllers they built.
			ControllerRegistration gateRegistration = ControllerRegistration(kGateType, "Gate", &ConstructGate);
			ControllerRegistration walkerRegistration = ControllerRegistration(kWalkerType, "Walker", &ConstructWalker);

			void SetUp() override
			{
				WorldSaveTest::SetUp();
				// Only the name "gate" gets the world built in code; other names get a plain
				// World.
				TheWorldMgr->SetWorldConstructor([](const char *name, void *) -> World * { return ((std::strcmp(name, "gate") == 0) ? new GateWorld : new World(name)); }, nullptr);
				ASSERT_EQ(TheWorldMgr->LoadWorld("gate"), kEngineOkay);
			}

			// Undoes SetUp in reverse: the world goes and the constructor is taken back while the
			// manager is still running, then the base class stops the engine.
			void TearDown() override
			{
				TheWorldMgr->UnloadWorld();
				TheWorldMgr->SetWorldConstructor(nullptr, nullptr);
				WorldSaveTest::TearDown();
			}

			// Searches the world that is running now, so it can be called again after a restore,
			// when an earlier pointer would belong to the world that went.
			Node *Find(const char *name) const
			{
				return (FindNamed(TheWorldMgr->GetWorld()->GetRootNode(), name));
			}

			// The world must hold a node called "Gate" with its controller; neither is checked
			// before use.
			GateController *Gate() const
			{
				return (static_cast<GateController *>(Find("Gate")->GetController()));
			}

			// Puts the walker down at once, with no path in between, and lets frames run so that
			// its Move sweeps the triggers from the new place.
			void Walk(const Point3D& position, int frames = 2)
			{
				Find("Walker")->SetNodePosition(position);
				RunFrames(frames);
			}
	};
}

// The writer leaves non-persistent nodes out, so no save holds one: a record that says so anyway is read as persistent,
// and the next save keeps the node and what connects to it.
TEST_F(WorldSaveGateTest, ASavedNodeMarkedNonPersistentIsKeptByTheNextSave)
{
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("plain"), kEngineOkay);
	const std::vector<uint8> plain = ReadSave("plain");

	std::vector<uint8> bytes = plain;
	// The same search as for the locator, this time for a record whose type is 'MARK'. The world
	// has one marker, "Open", so the first match is the right one.
	std::size_t kind = FindChunk(bytes, 'KIND');
	while ((kind != std::string::npos) && (FindChunk(bytes, 'MARK', kind + 8) != kind + 8)) kind = FindChunk(bytes, 'KIND', kind + 4);
	ASSERT_NE(kind, std::string::npos);
	// Within a record 'FLAG' comes after 'KIND', so the first one from here on is the marker's
	// own.
	std::size_t flags = FindChunk(bytes, 'FLAG', kind);
	ASSERT_NE(flags, std::string::npos);
	PutWord(bytes, flags + 8, kNodeNonpersistent);
	WriteSave("marked", bytes);

	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("marked"), kEngineOkay);
	EXPECT_EQ(Find("Open")->GetNodeFlags() & kNodeNonpersistent, 0U);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("again"), kEngineOkay);
	// Equal to the save that was never altered: the flag written into the file leaves no trace
	// after one restore.
	EXPECT_EQ(ReadSave("again"), plain);

	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("again"), kEngineOkay);
	ASSERT_NE(Find("Open"), nullptr);
	EXPECT_EQ(Find("Gate")->GetConnectedNode('OPEN'), Find("Open"));

	// The gate still opens when the walker steps onto its trigger.
	Walk(Point3D(5.0F, 0.0F, 0.0F));
	// Two frames inside the trigger but one opening: it fires when the walker enters, not for each
	// frame spent there.
	EXPECT_EQ(Gate()->openCount, 1);
	EXPECT_EQ(Find("Gate")->GetNodePosition(), Point3D(0.0F, 0.0F, 4.0F));

	// The root, which every save keeps, is written as persistent whatever its flags say, so its saves do not drift.
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	root->SetNodeFlags(root->GetNodeFlags() | kNodeNonpersistent);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("root"), kEngineOkay);
	const std::vector<uint8> rootSave = ReadSave("root");
	// The root's record comes first in the file, so the first 'FLAG' is the root's.
	std::size_t rootFlags = FindChunk(rootSave, 'FLAG');
	ASSERT_NE(rootFlags, std::string::npos);
	EXPECT_EQ(rootSave[rootFlags + 8], 0U);
}

// A character standing in a trigger when the game is saved is still inside it after the restore, so it does not set it
// off again; it does once it leaves and comes back.
TEST_F(WorldSaveGateTest, AWalkerInsideATriggerAtTheSaveDoesNotSetItOffAgain)
{
	Walk(Point3D(5.0F, 0.0F, 0.0F));
	ASSERT_EQ(Gate()->openCount, 1);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("inside"), kEngineOkay);

	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("inside"), kEngineOkay);
	EXPECT_TRUE(static_cast<Trigger *>(Find("Plate"))->Occupied(Find("Walker")));
	RunFrames(10);
	// The count starts at 0 in the restored gate, so a trigger that fired during these ten frames
	// would show as 1.
	EXPECT_EQ(Gate()->openCount, 0);

	// A restored game saves the same bytes.
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("again"), kEngineOkay);
	EXPECT_EQ(ReadSave("again"), ReadSave("inside"));

	Walk(Point3D(-5.0F, 0.0F, 0.0F));
	// The trigger has to see the walker gone before a return can count as entering again.
	EXPECT_FALSE(static_cast<Trigger *>(Find("Plate"))->Occupied(Find("Walker")));
	Walk(Point3D(5.0F, 0.0F, 0.0F));
	EXPECT_EQ(Gate()->openCount, 1);

	// A save that does not hold who is inside (one from before they were kept) restores with nobody inside, as it did.
	std::vector<uint8> bytes = ReadSave("inside");
	std::size_t occupants = FindChunk(bytes, 'TOCC');
	ASSERT_NE(occupants, std::string::npos);
	// Gives the chunk a type the reader does not know. The reader steps over it, and as the length
	// of the file is unchanged, the rest reads as before.
	PutWord(bytes, occupants, 'tocc');
	WriteSave("older", bytes);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("older"), kEngineOkay);
	EXPECT_FALSE(static_cast<Trigger *>(Find("Plate"))->Occupied(Find("Walker")));
	RunFrames(1);
	// With nobody recorded inside, the walker already standing there counts as entering, and the
	// gate opens in the first frame.
	EXPECT_EQ(Gate()->openCount, 1);
}

namespace
{
	// A root zone holding a node and a sphere trigger with nothing to switch.
	class GoldenTriggerWorld : public World
	{
		public:

			// Node and trigger both stay at the origin, so the node stands in the middle of the
			// trigger. The node comes first in the tree, as it does in the bytes written out
			// below.
			GoldenTriggerWorld() : World("golden")
			{
				Zone *root = new Zone;
				root->SetNodeName("R");
				Node *node = new Node;
				node->SetNodeName("C");
				root->AppendSubnode(node);
				SphereTrigger *trigger = new SphereTrigger(Vector3D(1.0F, 2.0F, 3.0F));
				trigger->SetNodeName("T");
				root->AppendSubnode(trigger);
				SetRootNode(root);
			}
	};

	// The saved game of that world, with the trigger's record holding the chunks given after its size.
	Bytes GoldenTriggerSave(const Bytes& occupantChunks)
	{
		const Bytes origin = Join({identity, Floats({0.0F, 0.0F, 0.0F})});
		// The number is written here even when no list refers to it, and the reader must accept
		// that, as the case "none" shows.
		const Bytes node = Join({
			Chunk('KIND', Join({Word('NODE'), Word(0)})),
			Chunk('NAME', String("C")),
			Chunk('FLAG', Word(0)),
			Chunk('XFRM', origin),
			Chunk('NDID', Word(1)),
			terminator});

		// The chunks under test are put in just before the terminator; an empty set of bytes
		// leaves a trigger without a list.
		const Bytes trigger = Join({
			Chunk('KIND', Join({Word('TRIG'), Word('SPHR')})),
			Chunk('NAME', String("T")),
			Chunk('FLAG', Word(0)),
			Chunk('XFRM', origin),
			Chunk('TSIZ', Floats({1.0F, 2.0F, 3.0F})),
			occupantChunks,
			terminator});

		const Bytes root = Join({
			Chunk('KIND', Join({Word('ZONE'), Word(0)})),
			Chunk('NAME', String("R")),
			Chunk('FLAG', Word(0)),
			Chunk('XFRM', origin),
			Chunk('SUBN', node),
			Chunk('SUBN', trigger),
			terminator});

		return (Join({Word('C4DW'), Word(1), Chunk('WNAM', String("golden")), Chunk('ROOT', root), terminator}));
	}
}

TEST_F(WorldSaveTest, GoldenBytesOfATriggersOccupants)
{
	TheWorldMgr->SetWorldConstructor([](const char *, void *) -> World * { return (new GoldenTriggerWorld); }, nullptr);
	ASSERT_EQ(TheWorldMgr->LoadWorld("golden"), kEngineOkay);
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	// Makes "C" an occupant directly, with a sweep of no length at the trigger's centre, so no
	// controller and no frame is needed.
	TheWorldMgr->GetWorld()->ActivateTriggers(Point3D(0.0F, 0.0F, 0.0F), Point3D(0.0F, 0.0F, 0.0F), 0.5F, FindNamed(root, "C"));
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("golden"), kEngineOkay);

	// Only an occupant makes the node numbered.
	EXPECT_EQ(ReadSave("golden"), GoldenTriggerSave(Chunk('TOCC', Word(1))));

	struct Case
	{
		const char *what;
		Bytes chunks;
		EngineResult result;
		// Whether "C" is inside after the restore; it is looked at only where the restore
		// succeeds.
		bool inside;
	};

	// The line lies between lists that are well formed and lists that are not. A number named
	// twice counts once, and one in range that no node has is passed over: 2 is accepted with
	// nobody inside. Refused are a list of no entries, 3 bytes where a number needs 4, nine
	// entries, a number of 0 or above 65536, and a second list in one record.
	const Case cases[] =
	{
		{"one occupant", Chunk('TOCC', Word(1)), kEngineOkay, true},
		{"none", Bytes(), kEngineOkay, false},
		{"the same one twice", Chunk('TOCC', Join({Word(1), Word(1)})), kEngineOkay, true},
		{"a number no node has", Chunk('TOCC', Word(2)), kEngineOkay, false},
		{"an empty list", Chunk('TOCC', Bytes()), kSaveMalformed, false},
		{"part of a number", Chunk('TOCC', Bytes{1, 0, 0}), kSaveMalformed, false},
		{"more than a trigger holds", Chunk('TOCC', Join({Word(1), Word(1), Word(1), Word(1), Word(1), Word(1), Word(1), Word(1), Word(1)})), kSaveMalformed, false},
		{"number 0", Chunk('TOCC', Word(0)), kSaveMalformed, false},
		{"a number past the most nodes a save holds", Chunk('TOCC', Word(65537)), kSaveMalformed, false},
		{"two lists", Join({Chunk('TOCC', Word(1)), Chunk('TOCC', Word(1))}), kSaveMalformed, false}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		WriteSave("by-hand", GoldenTriggerSave(c.chunks));
		ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("by-hand"), c.result);
		// After a refusal the world of an earlier case is still running, so there is nothing here
		// to look at.
		if (c.result != kEngineOkay) continue;

		root = TheWorldMgr->GetWorld()->GetRootNode();
		const Trigger *trigger = static_cast<const Trigger *>(FindNamed(root, "T"));
		EXPECT_EQ(trigger->Occupied(FindNamed(root, "C")), c.inside);
		// The second place stays empty, which shows that the number given twice did not fill two.
		EXPECT_EQ(trigger->GetOccupant(1), nullptr);
	}

	TheWorldMgr->SetWorldConstructor(nullptr, nullptr);
}

// Needs no fixture: ReadString is called on the class itself, with no engine started.
TEST(EngineReadString, ReadsOneWordOfCommandText)
{
	struct Case
	{
		const char *text;
		// The longest word to store, without its terminator, so a limit of 95 goes with the buffer
		// of 96 below.
		int32 max;
		const char *word;
		// How far the caller must move on to read the next word. Blanks before the word and the
		// quotes around it are included.
		int32 consumed;
	};

	// Two blanks and "slot" make 6, and the blank after the word is left for the next call. Two
	// quotes and the nine characters between them make 11; a quote never closed runs to the end of
	// the text. With a limit of 4 only "tool" is stored, yet all 11 characters are consumed, so
	// the rest of a long word is not taken for the next one.
	const Case cases[] =
	{
		{"a b", 95, "a", 1},
		{"  slot rest", 95, "slot", 6},
		{"\tquoted\t", 95, "quoted", 7},
		{"\"two words\" after", 95, "two words", 11},
		{"\"open quote", 95, "open quote", 11},
		{"toolongword next", 4, "tool", 11},
		{"", 95, "", 0},
		{"   ", 95, "", 3}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		char word[96];
		// Filled with something other than zeros, so the terminator the comparison relies on must
		// have been written by ReadString; a zeroed buffer would hide that it was missing.
		std::memset(word, 'x', sizeof(word));
		EXPECT_EQ(Engine::ReadString(c.text, word, c.max), c.consumed);
		EXPECT_STREQ(word, c.word);
	}
}
