/*
 * Keeps the scene tree consistent as nodes are linked, moved, removed and destroyed, along with
 * the transforms, controller, properties and connections a node holds. Changes to the subnode list
 * go through KeepSubnode and ForgetSubnode, which carry geometry counts up the parents and
 * maintain a second list, the holders, that EnumerateGeometries walks. Setters mark world
 * transforms stale through Invalidate, and reads rebuild them from the parent down. Linking gives
 * a node its place; Preprocess then records its world, and Neutralize has to run while the parent
 * link still stands.
 */
#include "world/C4Node.h"

#include <cstring>

#include "core/C4Text.h"
#include "world/C4Controller.h"
#include "world/C4Entity.h"
#include "world/C4Geometry.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

namespace C4
{
	Node::Node(Type type) : nodeType(type)
	{
	}

	Node::~Node()
	{
		if (modelEntity) modelEntity->ModelNodeDestroyed(this);

		// The deepest nodes go first; each one leaves this node's list as it is destroyed.
		while (Node *node = subnodeList.First())
		{
			delete node;
		}

		delete nodeController;
		propertyList.Purge();

		if (nodeWorld)
		{
			// The codes recorded in Preprocess are passed because GetNodeSubtype is virtual:
			// called from here it would run Node's own version and give 0.
			nodeWorld->NodeDeleted(this, countedType, countedSubtype);
		}

		if (superNode) superNode->ForgetSubnode(this);
	}

	// Leaves node's superNode as it was for the caller to settle: KeepSubnode overwrites it,
	// RemoveSubnode clears it, and the destructor has no more use for it.
	void Node::ForgetSubnode(Node *node)
	{
		int32 held = node->HeldGeometryCount();
		if (held != 0) UnlinkHolder(node);
		subnodeList.Remove(node);
		if (node->nodeType == kNodeZone) subzoneCount--;
		CountGeometries(-held);
	}

	void Node::KeepSubnode(Node *node, bool first)
	{
		if (first) subnodeList.Prepend(node);
		else subnodeList.Append(node);
		if (node->nodeType == kNodeZone) subzoneCount++;
		node->superNode = this;

		int32 held = node->HeldGeometryCount();
		if (held != 0)
		{
			// First or last among the subnodes, so first or last among those holding geometry.
			node->prevHolder = (first) ? nullptr : lastHolder;
			node->nextHolder = (first) ? firstHolder : nullptr;
			(node->prevHolder ? node->prevHolder->nextHolder : firstHolder) = node;
			(node->nextHolder ? node->nextHolder->prevHolder : lastHolder) = node;
		}

		CountGeometries(held);
	}

	// Walks from this node to the root. When a generic node goes from 0 to 1 geometry, its parent
	// links it as a holder; going from 1 to 2 changes the count alone. A geometry node counts
	// itself, so it stays a holder.
	void Node::CountGeometries(int32 delta)
	{
		if (delta == 0) return;

		for (Node *node = this; node; node = node->superNode)
		{
			bool held = (node->HeldGeometryCount() != 0);
			node->geometryCount += delta;
			bool holds = (node->HeldGeometryCount() != 0);
			if ((node->superNode) && (held != holds))
			{
				if (holds) node->superNode->LinkHolder(node);
				else node->superNode->UnlinkHolder(node);
			}
		}
	}

	void Node::LinkHolder(Node *node)
	{
		// A subnode that comes to hold geometry where it stands goes after the last one before it that holds some.
		Node *previous = node->GetPreviousSubnode();
		while ((previous) && (previous->HeldGeometryCount() == 0)) previous = previous->GetPreviousSubnode();

		// With subnodes A, B, C where A holds geometry and C has just gained some, the search from
		// C passes B and stops at A. Without a holder before it, node becomes the first.
		node->prevHolder = previous;
		node->nextHolder = (previous) ? previous->nextHolder : firstHolder;
		(node->prevHolder ? node->prevHolder->nextHolder : firstHolder) = node;
		(node->nextHolder ? node->nextHolder->prevHolder : lastHolder) = node;
	}

	void Node::UnlinkHolder(Node *node)
	{
		(node->prevHolder ? node->prevHolder->nextHolder : firstHolder) = node->nextHolder;
		(node->nextHolder ? node->nextHolder->prevHolder : lastHolder) = node->prevHolder;
		node->prevHolder = nullptr;
		node->nextHolder = nullptr;
	}

	void Node::AppendSubnode(Node *node)
	{
		if ((!node) || (node == this)) return;

		// Done before the old parent lets go, since Neutralize clears nodeWorld only on a node
		// with a parent. A move within one world skips this, so the node stays joined.
		if ((node->nodeWorld) && (node->nodeWorld != GetWorld())) node->Neutralize();
		if (node->superNode) node->superNode->ForgetSubnode(node);

		KeepSubnode(node, false);
		// A subnode of a stale parent must be stale too, or a later Invalidate would stop at the
		// parent and miss it.
		node->Invalidate();
	}

	void Node::PrependSubnode(Node *node)
	{
		if ((!node) || (node == this)) return;

		if ((node->nodeWorld) && (node->nodeWorld != GetWorld())) node->Neutralize();
		if (node->superNode) node->superNode->ForgetSubnode(node);

		KeepSubnode(node, true);
		node->Invalidate();
	}

	void Node::AppendNewSubnode(Node *node)
	{
		if ((!node) || (node == this)) return;

		AppendSubnode(node);
		node->Preprocess();
	}

	void Node::RemoveSubnode(Node *node)
	{
		if ((!node) || (node->superNode != this)) return;

		node->Neutralize();
		ForgetSubnode(node);
		node->superNode = nullptr;
		node->Invalidate();
	}

	void Node::Detach()
	{
		if (superNode) superNode->RemoveSubnode(this);
	}

	// If root holds A and B, and A holds A1, the walk gives A, A1, B: from A1 it climbs to A and
	// takes the next sibling, and from B it climbs to root and ends. A null root lets it run
	// through the whole tree.
	Node *Node::GetNextNode(const Node *root) const
	{
		if (subnodeList.First()) return (subnodeList.First());

		const Node *node = this;
		while ((node) && (node != root))
		{
			Node *next = node->GetNextSubnode();
			if (next) return (next);
			node = node->superNode;
		}

		return (nullptr);
	}

	Zone *Node::GetOwningZone() const
	{
		for (Node *node = superNode; node; node = node->superNode)
		{
			if (node->nodeType == kNodeZone) return (static_cast<Zone *>(node));
		}

		return (nullptr);
	}

	World *Node::GetWorld() const
	{
		for (const Node *node = this; node; node = node->superNode)
		{
			if (node->nodeWorld) return (node->nodeWorld);
		}

		return (nullptr);
	}

	void Node::SetNodeTransform(const Transform4D& transform)
	{
		nodeTransform = transform;
		// A rotation still pending would otherwise replace this matrix at the next read.
		transformState &= static_cast<uint8>(~kNodeMatrixPending);
		Invalidate();
	}

	void Node::BuildNodeMatrix() const
	{
		nodeTransform.SetMatrix3D(nodeRotation.GetRotationMatrix());
		transformState &= static_cast<uint8>(~kNodeMatrixPending);
	}

	void Node::SetNodeMatrix3D(const Matrix3D& matrix)
	{
		nodeTransform.SetMatrix3D(matrix);
		transformState &= static_cast<uint8>(~kNodeMatrixPending);
		Invalidate();
	}

	void Node::SetNodePosition(const Point3D& position)
	{
		nodeTransform.SetTranslation(position);
		Invalidate();
	}

	void Node::StopMotion()
	{
		if (nodeController) nodeController->StopMotion();
	}

	void Node::Invalidate()
	{
		// Below a stale node everything is stale already.
		if (transformState & kWorldTransformStale) return;

		// The pending bit survives because nodeTransform's matrix is still to be built. The flags
		// are set before the hook runs, so a hook that reads the world transform gets a fresh one.
		transformState = static_cast<uint8>((transformState & kNodeMatrixPending) | kWorldTransformStale | kInverseTransformStale | kWorldBoundStale);
		if (transformWatched) WorldTransformInvalidated();

		for (Node *node = subnodeList.First(); node; node = node->GetNextSubnode())
		{
			node->Invalidate();
		}
	}

	void Node::UpdateWorldTransform() const
	{
		if (superNode)
		{
			// Brings the parent up to date first, and through it the nodes above. An up-to-date
			// node thus has no stale node above it, which is what lets Invalidate stop at a stale
			// one.
			const Transform4D& parentTransform = superNode->GetWorldTransform();
			worldTransform = parentTransform * GetNodeTransform();
		}
		else
		{
			worldTransform = GetNodeTransform();
		}

		transformState = static_cast<uint8>((transformState & ~kWorldTransformStale) | kInverseTransformStale);
	}

	const Transform4D& Node::GetInverseWorldTransform() const
	{
		if (transformState & kWorldTransformStale) UpdateWorldTransform();
		if (transformState & kInverseTransformStale)
		{
			inverseWorldTransform = worldTransform.Inverse();
			transformState &= static_cast<uint8>(~kInverseTransformStale);
		}

		return (inverseWorldTransform);
	}

	void Node::SetController(Controller *controller)
	{
		// Without this test, setting the current controller again would delete it and then keep
		// the dead pointer.
		if (controller == nodeController) return;

		Controller *previous = nodeController;
		nodeController = nullptr;
		if (previous)
		{
			previous->targetNode = nullptr;
			delete previous;
		}

		if (controller)
		{
			// A controller taken from another node is dropped there, since two owners would both
			// delete it.
			if (controller->targetNode) controller->targetNode->nodeController = nullptr;
			controller->targetNode = this;
			nodeController = controller;
		}
	}

	Property *Node::GetProperty(Type type) const
	{
		for (Property *property = propertyList.First(); property; property = property->Next())
		{
			if (property->GetPropertyType() == type) return (property);
			if (property->GetPropertyType() > type) break;
		}

		return (nullptr);
	}

	bool Node::AddProperty(Property *property)
	{
		if ((!property) || (property->GetOwningList())) return (false);

		Type type = property->GetPropertyType();
		Property *after = nullptr;
		// Finds the last property of a lower type: adding type 5 to 2, 4, 9 leaves after at 4. It
		// stays null when the new one belongs in front.
		for (Property *p = propertyList.First(); p; p = p->Next())
		{
			if (p->GetPropertyType() == type) return (false);
			if (p->GetPropertyType() > type) break;
			after = p;
		}

		propertyList.InsertAfter(property, after);
		return (true);
	}

	void Node::RemoveProperty(Property *property)
	{
		if (property) propertyList.Remove(property);
	}

	void Node::SetNodeName(const char *name)
	{
		if (!name) name = "";
		std::size_t length = std::strlen(name);
		nodeName.assign(name, (length > static_cast<std::size_t>(Text::kMaxNameLength)) ? static_cast<std::size_t>(Text::kMaxNameLength) : length);
	}

	Node *Node::GetConnectedNode(Type key) const
	{
		for (int32 index = 0; index < connectorCount; index++)
		{
			const Connector& connector = GetConnector(index);
			if (connector.key == key) return (connector.node.GetTarget());
		}

		return (nullptr);
	}

	void Node::SetConnectedNode(Type key, Node *node)
	{
		for (int32 index = 0; index < connectorCount; index++)
		{
			if (GetConnector(index).key != key) continue;

			if (node)
			{
				GetConnector(index).node = node;
				return;
			}

			// The later connections move up one, keeping their order.
			for (int32 later = index + 1; later < connectorCount; later++) GetConnector(later - 1) = GetConnector(later);
			// Removing the first of three moves the third out of the table into the node; the
			// count falls to 2, the inline capacity, so the table drops its last entry. Falling to
			// 1 clears inline slot 1 instead.
			connectorCount--;
			if (connectorCount >= kInlineConnectorCount) moreConnectors.pop_back();
			else inlineConnector[connectorCount] = Connector();
			return;
		}

		if ((!node) || (connectorCount >= kMaxConnectorCount)) return;

		if (connectorCount < kInlineConnectorCount) inlineConnector[connectorCount] = Connector{key, Link<Node>(node)};
		else moreConnectors.push_back({key, Link<Node>(node)});
		connectorCount++;
	}

	bool Node::AlwaysVisible(const Node *, const Camera *)
	{
		return (true);
	}

	bool Node::NeverOccluded(const Node *, const Camera *)
	{
		return (false);
	}

	void Node::EnumerateGeometries(const Point3D& center, float radius, GeometryProc *proc, void *cookie)
	{
		if (!proc) return;

		// The walk of GetNextNode, in the same order, through only the subnodes that hold geometry: the projectiles,
		// effects and sounds placed in a zone are never seen.
		Node *node = this;
		// Needs no stack: it goes down by firstHolder, across by nextHolder and up by superNode
		// until it is back at this node. Links are read after proc returns, so proc must not
		// delete or move the geometry it is given.
		while (node)
		{
			if ((node->nodeType == kNodeGeometry) && (node->Enabled()))
			{
				Geometry *geometry = static_cast<Geometry *>(node);
				if (geometry->SphereTouches(center, radius)) (*proc)(geometry, cookie);
			}

			if (node->firstHolder)
			{
				node = node->firstHolder;
				continue;
			}

			while ((node) && (node != this) && (!node->nextHolder)) node = node->superNode;
			node = ((node) && (node != this)) ? node->nextHolder : nullptr;
		}
	}

	void Node::Preprocess()
	{
		// A root has no parent to ask and keeps the world it already has, so it does not reach
		// NodeJoined from here.
		World *world = (superNode) ? superNode->GetWorld() : nodeWorld;
		if ((world) && (nodeWorld != world))
		{
			nodeWorld = world;
			countedType = nodeType;
			countedSubtype = GetNodeSubtype();
			world->NodeJoined(this);
		}

		Invalidate();

		if (nodeController) nodeController->Preprocess();

		// A subnode's Preprocess may add further subnodes; they are preprocessed in their turn.
		for (Node *node = subnodeList.First(); node; node = node->GetNextSubnode())
		{
			node->Preprocess();
		}
	}

	void Node::Neutralize()
	{
		// Subnodes still have their parent here, so they forget their world even when this node is
		// a root that keeps its own.
		for (Node *node = subnodeList.First(); node; node = node->GetNextSubnode())
		{
			node->Neutralize();
		}

		if (nodeController) nodeController->Neutralize();

		// A root zone keeps its world; every other node forgets it.
		if (superNode) nodeWorld = nullptr;
	}
}
