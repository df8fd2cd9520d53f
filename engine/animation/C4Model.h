#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/C4Math.h"
#include "world/C4WorldFile.h"

namespace C4
{
	// One node of a model's tree: its name, its parent's index in the node table (−1 for a node directly under the
	// entity) and its rest transform in the parent's space.
	struct ModelNode
	{
		std::string nodeName;
		int32 parentIndex = -1;
		Quaternion rotation;
		Point3D position;

		// A node with a box is a piece of the model's visible shape: geometry spanning boxMin..boxMax in the node's
		// space, drawn with the model and never collided with.
		bool hasBox = false;
		Vector3D boxMin;
		Vector3D boxMax;
	};

	// A model resource read from the data folder: "model/Soldier/Soldier" is the file model/Soldier/Soldier.json,
	//
	//   {
	//     "format": "varnu-model", "version": 1,
	//     "radius": 0.9,                          bounding radius in units, 0 to 10000 (default 0)
	//     "color": [1, 0, 0],                     optional, each 0 to 1000
	//     "nodes": [                              optional tree of named nodes
	//       { "name": "Soldier Bip01", "position": [0, 0, 0], "rotation": { "axis": [0, 0, 1], "angle": 90 },
	//         "nodes": [ ... ] },
	//       { "name": "Soldier Body", "box": { "min": [-0.3, -0.3, 0], "max": [0.3, 0.3, 1.8] } }
	//     ]
	//   }
	//
	// Angles are in degrees, positions in the parent node's space; a box needs min below max on every axis. The node
	// table lists the nodes depth first, a parent before its subnodes, which is the order entities build them in and
	// animators index them by.
	class Model
	{
		public:

			static constexpr int32 kMaxNodeCount = 256;
			static constexpr int32 kMaxNodeDepth = 32;
			static constexpr int32 kMaxNameLength = 63;

			Model() = default;

			float GetRadius() const { return (modelRadius); }
			const ColorRGB& GetColor() const { return (modelColor); }

			int32 GetNodeCount() const { return (static_cast<int32>(nodeTable.size())); }
			const ModelNode& GetNode(int32 index) const { return (nodeTable[index]); }

			// The index of the first node with the name; −1 when there is none.
			int32 FindNode(const char *name) const;

			// Reads a model resource. On failure the model is left as it was and the reason is reported:
			// kResourceBadName, kResourceMissing, kResourceTooLarge or kModelMalformed.
			static EngineResult Load(const char *name, Model *model);

			// Loads as Load does, once per file: while the file keeps its size and time of change, later calls share
			// the model read first without opening the file again.
			static EngineResult LoadShared(const char *name, std::shared_ptr<const Model> *model);

			// Reads the text of a model file; the name only labels the reported line.
			static EngineResult Parse(const char *name, const char *text, Model *model);

		private:

			float modelRadius = 0.0F;
			ColorRGB modelColor = ColorRGB(1.0F, 1.0F, 1.0F);
			std::vector<ModelNode> nodeTable;
	};
}
