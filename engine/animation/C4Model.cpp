/*
 * Turns JSON model documents into flat node tables and shares the results between callers. Parse
 * fills a local model and hands it over only if the reader recorded no failure, so a bad document
 * never leaves a half-read model behind. Load runs Parse through the document reader, and
 * LoadShared puts a mutex-guarded table of models, matched by path and file stamp, in front of
 * Load.
 */
#include "animation/C4Model.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <new>

#include "core/C4DocumentReader.h"
#include "core/C4Manager.h"
#include "core/C4Resource.h"

namespace C4
{
	namespace
	{
		using Json = DocumentReader::Json;

		// Appends a node array to the table depth first, a parent before its subnodes.
		bool ReadModelNodes(DocumentReader& reader, const Json& nodes, const std::string& path, int32 parentIndex, int32 depth, std::vector<ModelNode> *table)
		{
			if (!nodes.is_array()) return (reader.Fail(path, "expected an array"));
			// Depth starts at 0 for the top level, so 32 levels are accepted. The test comes
			// before the recursion, which bounds the stack a document can use.
			if (depth >= Model::kMaxNodeDepth) return (reader.Fail(path, "nodes nest too deeply"));

			int32 index = 0;
			for (const Json& object : nodes)
			{
				std::string nodePath = path + "[" + std::to_string(index++) + "]";
				if (!object.is_object()) return (reader.Fail(nodePath, "expected an object"));
				// The table is shared by the whole recursion, so this limits the nodes of the
				// entire tree, not of one array.
				if (static_cast<int32>(table->size()) >= Model::kMaxNodeCount) return (reader.Fail(nodePath, "more than " + std::to_string(Model::kMaxNodeCount) + " nodes"));

				ModelNode node;
				node.parentIndex = parentIndex;
				Vector3D position(0.0F, 0.0F, 0.0F);
				if ((!reader.ReadName(object, "name", nodePath, &node.nodeName, true, Model::kMaxNameLength)) || (!reader.ReadVector(object, "position", nodePath, &position, false)) || (!reader.ReadRotation(object, "rotation", nodePath, &node.rotation)))
				{
					return (false);
				}

				node.position = Point3D(position);

				auto box = object.find("box");
				if (box != object.end())
				{
					std::string boxPath = nodePath + ".box";
					if (!box->is_object()) return (reader.Fail(boxPath, "expected an object"));
					if ((!reader.ReadVector(*box, "min", boxPath, &node.boxMin, true)) || (!reader.ReadVector(*box, "max", boxPath, &node.boxMax, true))) return (false);
					// Equal values fail too, so a box that is flat on one axis is rejected.
					if ((node.boxMin.x >= node.boxMax.x) || (node.boxMin.y >= node.boxMax.y) || (node.boxMin.z >= node.boxMax.z)) return (reader.Fail(boxPath, "'min' must be below 'max' on every axis"));
					node.hasBox = true;
				}

				// The size before the append is the new node's index. Subnodes get this index
				// rather than a pointer, because their own appends may reallocate the table. A
				// root with a child, followed by a second root, gives indices 0, 1, 2 with parents
				// -1, 0, -1.
				int32 nodeIndex = static_cast<int32>(table->size());
				table->push_back(std::move(node));

				auto subnodes = object.find("nodes");
				if ((subnodes != object.end()) && (!ReadModelNodes(reader, *subnodes, nodePath + ".nodes", nodeIndex, depth + 1, table))) return (false);
			}

			return (true);
		}
	}

	int32 Model::FindNode(const char *name) const
	{
		if (!name) return (-1);

		int32 count = GetNodeCount();
		for (int32 index = 0; index < count; index++)
		{
			if (std::strcmp(nodeTable[index].nodeName.c_str(), name) == 0) return (index);
		}

		return (-1);
	}

	EngineResult Model::Parse(const char *name, const char *text, Model *model)
	{
		DocumentReader reader(name);
		Json document;
		Model result;

		if (reader.Parse(text, "varnu-model", &document))
		{
			// Seeded with the model's default color, which stays in force when the document has
			// none.
			Vector3D color(result.modelColor.red, result.modelColor.green, result.modelColor.blue);
			if ((reader.ReadNumber(document, "radius", "model", &result.modelRadius, false, 0.0F, 1.0e4F)) && (reader.ReadVector(document, "color", "model", &color, false, 0.0F, 1.0e3F)))
			{
				result.modelColor.Set(color.x, color.y, color.z);

				auto nodes = document.find("nodes");
				// The return value can be dropped because the reader remembers the failure, and
				// Failed is asked below.
				if (nodes != document.end()) ReadModelNodes(reader, *nodes, "model.nodes", -1, 0, &result.nodeTable);
			}
		}

		if (reader.Failed())
		{
			reader.ReportError("Model");
			return (kModelMalformed);
		}

		*model = std::move(result);
		return (kEngineOkay);
	}

	EngineResult Model::Load(const char *name, Model *model)
	{
		return (DocumentReader::LoadDocument(name, model, &Parse));
	}

	namespace
	{
		// A model read once, known by its file and the file's stamp when it was read.
		struct SharedModel
		{
			std::string path;
			FileStamp stamp;
			std::shared_ptr<const Model> model;
		};

		constexpr std::size_t kMaxSharedModels = 64;

		std::mutex sharedModelMutex;
		// New entries go to the back and the front is dropped when the table is full. A hit does
		// not move its entry, so the model read longest ago goes first, however often it is used.
		std::deque<SharedModel> sharedModelTable;

		// The path of the model being looked for, kept so that a model made every frame (a projectile's) builds it
		// without the heap.
		std::string sharedModelPath;
	}

	EngineResult Model::LoadShared(const char *name, std::shared_ptr<const Model> *model)
	{
		// The file is looked at, not opened: a model already read from it as it is now is shared.
		std::string path;
		FileStamp stamp;
		bool known = false;
		{
			// The lock also covers sharedModelPath, which every caller overwrites. It is released
			// before the file is read, so a slow load does not hold up other threads.
			std::lock_guard<std::mutex> lock(sharedModelMutex);
			known = (TheResourceMgr) && (TheResourceMgr->GetResourcePath(name, ".json", &sharedModelPath) == kResourceOkay) && (FileStamp::Read(sharedModelPath, &stamp));
			if (known)
			{
				for (const SharedModel& shared : sharedModelTable)
				{
					if ((shared.path == sharedModelPath) && (FileStamp::Unchanged(shared.stamp, stamp)))
					{
						*model = shared.model;
						return (kEngineOkay);
					}
				}

				// Copied because another thread may change sharedModelPath once the lock is
				// released.
				path = sharedModelPath;
			}
		}

		std::shared_ptr<Model> loaded(new (std::nothrow) Model);
		if (!loaded) return (kEngineOutOfMemory);

		EngineResult result = Load(name, loaded.get());
		if (result != kEngineOkay) return (result);

		// Without a path and stamp there is nothing to match later calls against, so the model is
		// returned but not shared.
		if (known)
		{
			std::lock_guard<std::mutex> lock(sharedModelMutex);
			// Removes a stale entry, or one that another thread added during the load, so a path
			// appears at most once. Callers that hold the old model keep it alive through their
			// own pointers.
			std::erase_if(sharedModelTable, [&path](const SharedModel& shared) { return (shared.path == path); });
			if (sharedModelTable.size() == kMaxSharedModels) sharedModelTable.pop_front();
			sharedModelTable.push_back(SharedModel{path, stamp, loaded});
		}

		*model = std::move(loaded);
		return (kEngineOkay);
	}
}
