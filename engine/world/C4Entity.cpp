/*
 * Builds entities from shared models and poses their nodes from an animator. Get and New both go
 * through Build, which loads the model, creates the entity and lets BuildModelNodes fill
 * modelNodeTable in the model's order. Animate later copies the animator's transforms into those
 * nodes by table index. A destroyed node leaves a null in the table instead of shrinking it, so
 * indices stay valid and readers must test the entry they get.
 */
#include "world/C4Entity.h"

#include <cstring>
#include <new>

#include "animation/C4Animation.h"
#include "world/C4Controller.h"
#include "core/C4Engine.h"
#include "world/C4Geometry.h"
#include "world/C4Registration.h"
#include "world/C4WorldFile.h"

namespace C4
{
	Entity::Entity(Type type, const char *model, const ModelDescription& description, uint32 flags) : Node(kNodeEntity), entityType(type), entityFlags(flags), modelName((model) ? model : ""), modelDescription(description)
	{
	}

	Entity::~Entity()
	{
		// The animators point into the model nodes, so they go first.
		delete rootAnimator;

		// The model nodes that are left go with the node tree after this entity is gone; they must not report back.
		for (Node *node : modelNodeTable)
		{
			if (node) node->modelEntity = nullptr;
		}
	}

	void Entity::ModelNodeDestroyed(const Node *node)
	{
		for (Node *&entry : modelNodeTable)
		{
			if (entry == node) entry = nullptr;
		}
	}

	Node *Entity::GetModelNode(int32 index) const
	{
		return (((index >= 0) && (index < GetModelNodeCount())) ? modelNodeTable[index] : nullptr);
	}

	int32 Entity::GetModelNodeIndex(const Node *node) const
	{
		// Entries of destroyed nodes are null, so searching for null would return the slot of a
		// dead node.
		if (!node) return (-1);

		int32 count = GetModelNodeCount();
		for (int32 index = 0; index < count; index++)
		{
			if (modelNodeTable[index] == node) return (index);
		}

		return (-1);
	}

	Node *Entity::FindNode(const char *name) const
	{
		if (!name) return (nullptr);

		for (Node *node : modelNodeTable)
		{
			if ((node) && (std::strcmp(node->GetNodeName(), name) == 0)) return (node);
		}

		return (nullptr);
	}

	void Entity::SetRootAnimator(Animator *animator)
	{
		// Setting the current root again must stop here, or the delete below would leave
		// rootAnimator pointing at freed memory.
		if (animator == rootAnimator) return;

		delete rootAnimator;
		rootAnimator = animator;
		if (animator) animator->Preprocess();
	}

	void Entity::Animate()
	{
		if (!rootAnimator) return;

		rootAnimator->Move();

		// The table lists parents before their subnodes, so each node's world transform is built on its parent's new one.
		const AnimatorTransform *table = rootAnimator->GetTransformTable();
		int32 start = rootAnimator->GetNodeStart();
		int32 count = rootAnimator->GetTableNodeCount();
		if ((start < 0) || (start >= GetModelNodeCount())) return;
		// The animator's range is cut to the table: with 10 model nodes, a start of 7 and a count
		// of 5, only 3 nodes are written.
		if (count > GetModelNodeCount() - start) count = GetModelNodeCount() - start;

		Node *const *nodeTable = modelNodeTable.data() + start;
		for (int32 i = 0; i < count; i++)
		{
			Node *node = nodeTable[i];
			// A destroyed node is skipped but i still advances, so later transforms keep matching
			// their nodes.
			if (node) node->SetNodeTransform(table[i].rotation, table[i].position);
		}
	}

	const Model Entity::emptyModel;

	bool Entity::BuildModelNodes(std::shared_ptr<const Model> shared)
	{
		// The entity's share keeps the model alive for the reference below and for GetModelTree
		// later.
		modelTree = std::move(shared);
		const Model& model = *modelTree;

		int32 count = model.GetNodeCount();
		// Sized and nulled up front, so parents can be looked up by index and a build that stops
		// halfway leaves only null or finished entries for the destructor.
		modelNodeTable.assign(count, nullptr);
		for (int32 index = 0; index < count; index++)
		{
			const ModelNode& description = model.GetNode(index);
			Node *node = nullptr;
			if (description.hasBox)
			{
				Geometry *geometry = new (std::nothrow) Geometry(description.boxMin, description.boxMax);
				if (geometry) geometry->SetGeometryObjectFlags(kGeometryObjectModel);
				node = geometry;
			}
			else
			{
				node = new (std::nothrow) Node;
			}

			if (!node) return (false);

			node->SetNodeName(description.nodeName.c_str());
			node->SetNodeTransform(Transform4D(description.rotation.GetRotationMatrix(), description.position));

			// A parent always comes before its subnodes in the table.
			Node *parent = (description.parentIndex >= 0) ? modelNodeTable[description.parentIndex] : this;
			parent->AppendSubnode(node);
			node->modelEntity = this;
			modelNodeTable[index] = node;
		}

		return (true);
	}

	Entity *Entity::Build(Type type, const char *modelName, uint32 flags)
	{
		std::shared_ptr<const Model> shared;
		if (Model::LoadShared(modelName, &shared) != kEngineOkay) return (nullptr);
		const Model& tree = *shared;

		ModelDescription model;
		model.radius = tree.GetRadius();
		model.color = tree.GetColor();

		Entity *entity = new (std::nothrow) Entity(type, modelName, model, flags);
		if (!entity) return (nullptr);

		if (!entity->BuildModelNodes(shared))
		{
			// Nodes built so far already hang under the entity and go with it.
			delete entity;
			if (TheEngine) TheEngine->Reportf(kReportError, "Model \"%s\": out of memory for its nodes", modelName);
			return (nullptr);
		}

		return (entity);
	}

	Entity *Entity::New(const char *modelName)
	{
		return (Build(0, modelName, 0));
	}

	Entity *Entity::Get(Type type)
	{
		// Room for the four characters of the type and a terminator.
		char text[5];
		const EntityRegistration *registration = EntityRegistration::Find(type);
		if (!registration)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Entity type '%s' is not registered", TypeToText(type, text));
			return (nullptr);
		}

		Entity *entity = Build(type, registration->GetModelName(), registration->GetEntityFlags());
		if (!entity) return (nullptr);

		Type controllerType = registration->GetControllerType();
		if (controllerType != 0)
		{
			const ControllerRegistration *controllerRegistration = ControllerRegistration::Find(controllerType);
			// An unregistered controller type is not an error here: the entity is returned without
			// a controller.
			if (controllerRegistration)
			{
				Controller *controller = controllerRegistration->Construct();
				if (controller) entity->SetController(controller);
			}
		}

		return (entity);
	}
}
