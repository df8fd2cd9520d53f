// Model resources: the node tree read depth first, and every malformed file refused without harm.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "animation/C4Model.h"
#include "core/C4Resource.h"
#include "world/C4Entity.h"
#include "support/TestSupport.h"
#include "support/UserFolder.h"

using namespace C4;

// Checks that model JSON becomes a flat, depth-first node table, that a refused text leaves the
// target model as it was, and that loaded models are shared. Parse is tested on text in memory,
// Load on the data folder, and LoadShared on a file that the test rewrites with chosen sizes and
// times. Tests that need other files point the global resource manager at another folder. The last
// test follows the shared tree up to the entities that use it.
class AnimationModelTest : public TestSupport::EngineTest
{
};

TEST_F(AnimationModelTest, SoldierNodeTableIsDepthFirst)
{
	Model model;
	ASSERT_EQ(Model::Load("model/Soldier/Soldier", &model), kEngineOkay);

	EXPECT_FLOAT_EQ(model.GetRadius(), 1.0F);
	EXPECT_EQ(model.GetColor(), ColorRGB(1.0F, 0.0F, 0.0F));

	// The spine has a parent and a grandparent and two further spine nodes after it.
	int32 spine = model.FindNode("Soldier Bip01 Spine");
	// With a parent and a grandparent ahead of it in the table, the spine cannot come before index
	// 2.
	ASSERT_GE(spine, 2);
	int32 parent = model.GetNode(spine).parentIndex;
	ASSERT_GE(parent, 0);
	EXPECT_GE(model.GetNode(parent).parentIndex, 0);
	// A first subnode directly follows its parent in depth-first order, so a chain of spine nodes
	// has consecutive indices.
	EXPECT_EQ(model.FindNode("Soldier Bip01 Spine1"), spine + 1);
	EXPECT_EQ(model.FindNode("Soldier Bip01 Spine2"), spine + 2);

	// Every parent comes before its subnodes; the first node hangs directly under the entity.
	EXPECT_EQ(model.GetNode(0).parentIndex, -1);
	// With each parent at a lower index, one forward pass can build the tree: the parent's node
	// exists by the time a subnode needs it.
	for (int32 i = 0; i < model.GetNodeCount(); i++) EXPECT_LT(model.GetNode(i).parentIndex, i) << model.GetNode(i).nodeName;

	EXPECT_EQ(model.FindNode("Soldier Bip01 Tail"), -1);
	EXPECT_EQ(model.FindNode(nullptr), -1);
}

TEST_F(AnimationModelTest, TreeOrderPositionsAndRotations)
{
	const char *text = R"({"format": "varnu-model", "version": 1, "nodes": [
		{"name": "a", "position": [1, 2, 3], "nodes": [{"name": "b"}, {"name": "c", "nodes": [{"name": "d"}]}]},
		{"name": "e", "rotation": {"axis": [0, 0, 2], "angle": 90}}]})";

	Model model;
	ASSERT_EQ(Model::Parse("tree", text, &model), kEngineOkay);
	ASSERT_EQ(model.GetNodeCount(), 5);

	const char *names[5] = {"a", "b", "c", "d", "e"};
	// "d" comes after "c" at index 2 and names it as its parent; "e" follows the whole subtree of
	// "a" and is a top node again, so its parent is -1.
	const int32 parents[5] = {-1, 0, 0, 2, -1};
	for (int32 i = 0; i < 5; i++)
	{
		EXPECT_EQ(model.GetNode(i).nodeName, names[i]);
		EXPECT_EQ(model.GetNode(i).parentIndex, parents[i]);
	}

	EXPECT_EQ(model.GetNode(0).position, Point3D(1.0F, 2.0F, 3.0F));
	// Element 0 is where the x axis ends up, and 90° about z takes it to y. The axis in the text
	// has length 2, so this also shows that the parser normalizes it.
	Vector3D x = model.GetNode(4).rotation.GetRotationMatrix()[0];
	EXPECT_NEAR(x.x, 0.0F, 1.0e-6F);
	EXPECT_NEAR(x.y, 1.0F, 1.0e-6F);

	// Defaults: no radius, white, no nodes.
	Model bare;
	ASSERT_EQ(Model::Parse("bare", R"({"format": "varnu-model", "version": 1})", &bare), kEngineOkay);
	EXPECT_FLOAT_EQ(bare.GetRadius(), 0.0F);
	EXPECT_EQ(bare.GetColor(), ColorRGB(1.0F, 1.0F, 1.0F));
	EXPECT_EQ(bare.GetNodeCount(), 0);
}

namespace
{
	// Wraps one leaf in the given number of nodes, so the tree is depth + 1 levels deep. Nested(3)
	// has three nodes "n" above the leaf, four levels in all.
	std::string Nested(int depth)
	{
		std::string text;
		for (int i = 0; i < depth; i++) text += R"({"name": "n", "nodes": [)";
		text += R"({"name": "leaf"})";
		for (int i = 0; i < depth; i++) text += "]}";
		return (R"({"format": "varnu-model", "version": 1, "nodes": [)" + text + "]}");
	}

	// Builds a flat list, so the node count is tested apart from the depth. The nodes share one
	// name, which a model may do.
	std::string Many(int count)
	{
		std::string text = R"({"format": "varnu-model", "version": 1, "nodes": [)";
		for (int i = 0; i < count; i++) text += std::string((i != 0) ? "," : "") + R"({"name": "n"})";
		return (text + "]}");
	}
}

TEST_F(AnimationModelTest, MalformedModelsAreRefusedAndLeaveTheModelAlone)
{
	// Among the less obvious cases, 1e300 fits a double but not a float, a name of 64 characters
	// is too long, and a rotation needs both a usable axis and an angle. The last two go one past
	// the depth and count limits.
	const std::string cases[] =
	{
		"",
		"[1, 2]",
		R"({"format": "varnu-world", "version": 1})",
		R"({"format": "varnu-model", "version": 2})",
		R"({"format": "varnu-model", "version": 1, "radius": -1})",
		R"({"format": "varnu-model", "version": 1, "radius": "big"})",
		R"({"format": "varnu-model", "version": 1, "color": [1, 2]})",
		R"({"format": "varnu-model", "version": 1, "nodes": {"name": "a"}})",
		R"({"format": "varnu-model", "version": 1, "nodes": [7]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"position": [0, 0, 0]}]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": ""}]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": ")" + std::string(64, 'x') + R"("}]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": "a", "position": [0, 1e300, 0]}]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": "a", "rotation": {"axis": [0, 0, 0], "angle": 5}}]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": "a", "rotation": {"axis": [0, 0, 1]}}]})",
		R"({"format": "varnu-model", "version": 1, "nodes": [{"name": "a", "nodes": [{"name": 5}]}]})",
		Nested(Model::kMaxNodeDepth),
		Many(Model::kMaxNodeCount + 1)
	};

	for (const std::string& text : cases)
	{
		// The depth and count cases can be very long, so the trace shows just the beginning of the
		// text.
		SCOPED_TRACE(text.substr(0, 120));
		GetReports().Clear();

		Model model;
		// Gives the model a radius and a node first, so a refused text that had cleared or partly
		// filled it would be noticed.
		ASSERT_EQ(Model::Parse("model/Broken", R"({"format": "varnu-model", "version": 1, "radius": 2, "nodes": [{"name": "keep"}]})", &model), kEngineOkay);
		EXPECT_EQ(Model::Parse("model/Broken", text.c_str(), &model), kModelMalformed);
		EXPECT_TRUE(GetReports().Contains("Model \"model/Broken\" is malformed")) << (GetReports().GetLines().empty() ? "" : GetReports().GetLines().back());
		EXPECT_FLOAT_EQ(model.GetRadius(), 2.0F);
		ASSERT_EQ(model.GetNodeCount(), 1);
		EXPECT_EQ(model.GetNode(0).nodeName, "keep");
	}

	// The limits themselves are allowed.
	Model model;
	// One less than the limit, because Nested adds the leaf as a level of its own.
	EXPECT_EQ(Model::Parse("deep", Nested(Model::kMaxNodeDepth - 1).c_str(), &model), kEngineOkay);
	EXPECT_EQ(Model::Parse("many", Many(Model::kMaxNodeCount).c_str(), &model), kEngineOkay);
	// The model still held the deep tree, so an exact count shows that a successful parse replaces
	// the old nodes and does not add to them.
	EXPECT_EQ(model.GetNodeCount(), Model::kMaxNodeCount);
}

TEST_F(AnimationModelTest, MissingAndOutsideResourcesAreRefused)
{
	Model model;
	EXPECT_EQ(Model::Load("model/Nothing/Here", &model), kResourceMissing);
	// The path would lead back into the data folder, but a name that climbs out with ".." is
	// refused for its form, whatever it points to.
	EXPECT_EQ(Model::Load("../data/model/Soldier/Soldier", &model), kResourceBadName);
	EXPECT_EQ(Model::Load("/etc/passwd", &model), kResourceBadName);
	EXPECT_EQ(model.GetNodeCount(), 0);
}

TEST_F(AnimationModelTest, AModelIsReadOncePerFileAndAgainWhenTheFileChanges)
{
	TestSupport::UserFolder data;
	std::filesystem::create_directories(std::filesystem::path(data.GetPath()) / "model");
	std::filesystem::path file = std::filesystem::path(data.GetPath()) / "model" / "Box.json";
	TheResourceMgr->SetDataFolder(data.GetPath().c_str());
	const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
	// Settled files get the same old time on each write, so two texts of equal length cannot be
	// told apart without reading them.
	auto write = [&](const char *radius, bool settled)
	{
		// The stream closes at the end of this statement. Were it still open, its last write could
		// replace the time set below.
		std::ofstream(file, std::ios::trunc) << R"({ "format": "varnu-model", "version": 1, "radius": )" << radius << " }";
		if (settled) std::filesystem::last_write_time(file, past);
	};

	// A file just written may change again within its clock tick unseen, so it is read each time.
	std::shared_ptr<const Model> first, second, changed;
	write("2", false);
	ASSERT_EQ(Model::LoadShared("model/Box", &first), kEngineOkay);
	write("3", false);
	ASSERT_EQ(Model::LoadShared("model/Box", &second), kEngineOkay);
	// "2" and "3" give files of the same size, so the new radius shows that the recent file was
	// read again.
	EXPECT_EQ(second->GetRadius(), 3.0F);

	// A settled file is read once: written again with its size and time kept, it is not looked into.
	write("2", true);
	ASSERT_EQ(Model::LoadShared("model/Box", &first), kEngineOkay);
	write("5", true);
	ASSERT_EQ(Model::LoadShared("model/Box", &second), kEngineOkay);
	EXPECT_EQ(first.get(), second.get());
	// The file says 5 by now; the 2 shows that the kept model was handed out without opening it.
	EXPECT_EQ(second->GetRadius(), 2.0F);

	// A file written again is read again; what was shared before stays as it was read.
	write("3.5", false);
	ASSERT_EQ(Model::LoadShared("model/Box", &changed), kEngineOkay);
	// "3.5" makes the file longer and its time is new, so a fresh model is built and the one held
	// by the first pointer is left alone.
	EXPECT_NE(changed.get(), first.get());
	EXPECT_EQ(changed->GetRadius(), 3.5F);
	EXPECT_EQ(first->GetRadius(), 2.0F);

	// A file that went is missing, and one that is malformed is refused as Load refuses it.
	std::filesystem::remove(file);
	EXPECT_EQ(Model::LoadShared("model/Box", &second), kResourceMissing);
	write("-1", false);
	EXPECT_EQ(Model::LoadShared("model/Box", &second), kModelMalformed);
	// Neither the missing file nor the malformed one touched the caller's pointer, which still
	// holds the model from before.
	EXPECT_EQ(second.get(), first.get());
}

TEST_F(AnimationModelTest, AResourcePathIsBuiltInTheCallersStringWithoutTheHeap)
{
	// Every spawn looks its model's file up by path: a string kept for it keeps its buffer.
	TheResourceMgr->SetDataFolder("/somewhere/data");
	std::string path;
	// Reserves more than either path needs, so a changed buffer address could come only from
	// replacing the string's storage.
	path.reserve(256);
	const char *buffer = path.data();
	ASSERT_EQ(TheResourceMgr->GetResourcePath("model/Ball", ".json", &path), kResourceOkay);
	EXPECT_EQ(path, "/somewhere/data/model/Ball.json");
	EXPECT_EQ(path.data(), buffer);
	// A null extension adds nothing to the name, and the second path overwrites the first in the
	// same buffer.
	ASSERT_EQ(TheResourceMgr->GetResourcePath("model/Soldier/Soldier", nullptr, &path), kResourceOkay);
	EXPECT_EQ(path, "/somewhere/data/model/Soldier/Soldier");
	EXPECT_EQ(path.data(), buffer);
	EXPECT_EQ(TheResourceMgr->GetResourcePath("../model/Ball", ".json", &path), kResourceBadName);
}

TEST_F(AnimationModelTest, EntitiesOfOneModelShareItsTree)
{
	// A spawn copies nothing of its model: every soldier reads the one tree.
	std::unique_ptr<Entity> first(Entity::New("model/Soldier/Soldier"));
	std::unique_ptr<Entity> second(Entity::New("model/Soldier/Soldier"));
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	// Compares addresses and not contents, since two equal copies of the tree would defeat the
	// purpose.
	EXPECT_EQ(&first->GetModelTree(), &second->GetModelTree());
	EXPECT_EQ(first->GetModelNodeCount(), first->GetModelTree().GetNodeCount());
}
