#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation/C4Model.h"
#include "world/C4Node.h"

namespace C4
{
	class Animator;
	class EntityRegistration;

	// Entity flags. The headless engine moves no entity between zones, so it only keeps this one for the module.
	enum : uint32
	{
		kEntityKeepParent = 1 << 0       // stays under its parent node instead of being moved into the zone that holds it
	};

	// What a model resource tells an entity: its size and colour.
	struct ModelDescription
	{
		float radius = 0.0F;
		ColorRGB color = ColorRGB(1.0F, 1.0F, 1.0F);
	};

	// An instance of a registered entity type: a node built from the type's model, usually with a controller. The
	// model's node tree becomes the entity's subnodes, and its node table (depth first, as the model lists it) is
	// what animators index; the entity owns its root animator and applies its output to those nodes.
	class Entity : public Node
	{
		public:

			Entity(Type type, const char *modelName, const ModelDescription& model, uint32 flags = 0);
			~Entity() override;

			Type GetEntityType() const { return (entityType); }
			Type GetNodeSubtype() const override { return (entityType); }
			uint32 GetEntityFlags() const { return (entityFlags); }
			void SetEntityFlags(uint32 flags) { entityFlags = flags; }
			const char *GetModelName() const { return (modelName.c_str()); }
			const ModelDescription& GetModel() const { return (modelDescription); }

			// The model's node tree with its rest transforms (empty before the nodes are built), and the nodes built
			// from it.
			const Model& GetModelTree() const { return ((modelTree) ? *modelTree : emptyModel); }
			int32 GetModelNodeCount() const { return (static_cast<int32>(modelNodeTable.size())); }

			// Null for an index outside the table or a model node that has been deleted.
			Node *GetModelNode(int32 index) const;

			// The node's index in the node table; −1 for a node that is not one of the model's.
			int32 GetModelNodeIndex(const Node *node) const;

			// The first model node with the name; null when there is none.
			Node *FindNode(const char *name) const;

			// The root of the entity's animator tree, which the entity owns. Setting one deletes the previous root and
			// preprocesses the new tree; null leaves the entity without animation.
			Animator *GetRootAnimator() const { return (rootAnimator); }
			void SetRootAnimator(Animator *animator);

			// Runs the root animator for this frame and gives its output to the model nodes. Nothing without one.
			void Animate();

			// Builds an entity of a registered type from its registration and model resource, with the registration's
			// controller when that controller type is registered. Null, with a reported line, for an unregistered type
			// or a model that cannot be read.
			static Entity *Get(Type type);

			// Builds an entity of no registered type (type 0, flags 0, no controller) from a model resource, for a
			// model that code places itself (an object held in a hand). Null when the model cannot be read, which the
			// model loader reports.
			static Entity *New(const char *modelName);

		private:

			friend class Node;

			Type entityType;
			uint32 entityFlags;
			std::string modelName;
			ModelDescription modelDescription;

			// Shared with every entity of the model, which a spawn then need not copy.
			std::shared_ptr<const Model> modelTree;
			static const Model emptyModel;

			// Plain pointers, so a frame reads the whole table in a few cache lines; a model node clears its entry
			// when it is destroyed (ModelNodeDestroyed), as a Link would.
			std::vector<Node *> modelNodeTable;
			Animator *rootAnimator = nullptr;

			static Entity *Build(Type type, const char *modelName, uint32 flags);

			// A model node is being destroyed: its entry reads null from now on.
			void ModelNodeDestroyed(const Node *node);

			// Builds the model's nodes under the entity; false when a node cannot be made.
			bool BuildModelNodes(std::shared_ptr<const Model> model);
	};
}
