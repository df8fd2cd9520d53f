#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/C4BlockPool.h"
#include "core/C4List.h"
#include "core/C4Math.h"
#include "core/C4Memory.h"
#include "world/C4Property.h"

namespace C4
{
	class Camera;
	class Controller;
	class Entity;
	class Geometry;
	class World;
	class Zone;

	// Node types; a node's type never changes.
	enum : Type
	{
		kNodeGeneric = 'NODE',
		kNodeZone = 'ZONE',
		kNodeMarker = 'MARK',
		kNodeGeometry = 'GEOM',
		kNodeEntity = 'ENTY',
		kNodeCamera = 'CAMR',
		kNodeSource = 'SRCE',
		kNodeEffect = 'EFCT',
		kNodeLight = 'LITE',
		kNodeTrigger = 'TRIG',
		kNodePortal = 'PORT'
	};

	// Node flags. The headless engine only keeps the last two for the module, which gives them to what it places:
	// kNodeCarried to a node carried by the one above it and no part of that one's shape (a light riding on a shot,
	// a view node in a model, a camera), which a walk over a model's shape passes by with its subtree;
	// kNodeFollowsView to one placed from the view every frame (a view node, the light it holds, the camera).
	enum : uint32
	{
		kNodeNonpersistent = 1 << 0,     // left out of world packing and saved games
		kNodeDisabled = 1 << 1,          // takes no part in collisions or rendering
		kNodeCarried = 1 << 2,
		kNodeFollowsView = 1 << 3
	};

	// What the engine recomputes for a node when it is invalidated.
	enum : uint32
	{
		kUpdateVisibility = 1 << 4       // its bounds for the visibility tests; a node always in view does without
	};

	// The world editor's handle on a node while the world is open in the editor; play never has one. Nodes that
	// build content for play (a sky, a flame system) leave it unbuilt while they have one.
	class Manipulator
	{
		public:

			Manipulator() = default;
			virtual ~Manipulator() = default;

			Manipulator(const Manipulator&) = delete;
			Manipulator& operator =(const Manipulator&) = delete;
	};

	struct BoundingSphere
	{
		Point3D center;
		float radius = 0.0F;
	};

	// An element of a world's scene tree. Its transform is in its parent's space. A change marks the world transforms
	// of the node and its subtree stale; each is rebuilt once, parents first, when it is next read, and the inverse
	// only when it is asked for. A node owns its subnodes and its controller and deletes them with itself.
	// Deleting a node is safe while the world is moving: the world's passes step past whatever is destroyed. Its memory
	// comes from the block pool, so the nodes of short-lived effects are made without the heap once a game is warm.
	class Node : public LinkTarget, public ListElement<Node>, public Memory<BlockPool>
	{
		friend class Controller;
		friend class Entity;
		friend class World;

		public:

			// The renderer's tests of a node against a camera: whether it can be in view, and whether something
			// in front hides it. A node without its own tests gets the engine's bounds tests.
			using VisibilityProc = bool (const Node *node, const Camera *camera);
			using OcclusionProc = bool (const Node *node, const Camera *camera);

			// Called for each geometry EnumerateGeometries finds.
			using GeometryProc = void (Geometry *geometry, void *cookie);

			explicit Node(Type type = kNodeGeneric);
			virtual ~Node();

			Node(const Node&) = delete;
			Node& operator =(const Node&) = delete;

			Type GetNodeType() const { return (nodeType); }

			// A second code for log lines and statistics (entity type, particle-system type); 0 for a plain node.
			virtual Type GetNodeSubtype() const { return (0); }

			uint32 GetNodeFlags() const { return (nodeFlags); }
			void SetNodeFlags(uint32 flags) { nodeFlags = flags; }
			bool Enabled() const { return ((nodeFlags & kNodeDisabled) == 0); }

			uint32 GetActiveUpdateFlags() const { return (activeUpdateFlags); }
			void SetActiveUpdateFlags(uint32 flags) { activeUpdateFlags = flags; }

			// A name longer than Text::kMaxNameLength bytes is cut to that length.
			const char *GetNodeName() const { return (nodeName.c_str()); }
			void SetNodeName(const char *name);

			// The tree.
			Node *GetSuperNode() const { return (superNode); }
			Node *GetFirstSubnode() const { return (subnodeList.First()); }
			Node *GetLastSubnode() const { return (subnodeList.Last()); }
			Node *GetNextSubnode() const { return (ListElement<Node>::Next()); }
			Node *GetPreviousSubnode() const { return (ListElement<Node>::Previous()); }
			int32 GetSubnodeCount() const { return (subnodeList.GetElementCount()); }

			// How many of the direct subnodes are zones, so a search for a zone skips a node with none at once.
			int32 GetSubzoneCount() const { return (subzoneCount); }

			// How many geometry nodes lie anywhere below this one (itself not counted), so a search for geometry
			// skips a subtree with none at once.
			int32 GetGeometryCount() const { return (geometryCount); }

			// Moves node under this one, at the end of the subnodes; a node that belonged to another world leaves it first.
			void AppendSubnode(Node *node);
			void PrependSubnode(Node *node);

			// Appends and preprocesses: the usual way to add a node to a running world.
			void AppendNewSubnode(Node *node);

			// Takes node out of this node's subnodes (and out of the world); the caller owns it afterwards.
			void RemoveSubnode(Node *node);

			// Takes this node out of its parent.
			void Detach();

			// The next node of a depth-first walk of root's subtree (root itself not repeated); null at the end.
			Node *GetNextNode(const Node *root) const;

			// The nearest zone above this node; null for a node outside any zone.
			Zone *GetOwningZone() const;

			// The world the node was preprocessed in, or the world of its tree; null outside a world.
			World *GetWorld() const;

			// Transforms.
			const Transform4D& GetNodeTransform() const
			{
				if (transformState & kNodeMatrixPending) BuildNodeMatrix();
				return (nodeTransform);
			}

			const Point3D& GetNodePosition() const { return (nodeTransform.GetTranslation()); }
			void SetNodeTransform(const Transform4D& transform);

			// The same as SetNodeTransform(Transform4D(rotation.GetRotationMatrix(), position)), with the matrix made
			// only when the transform is next read: an animated bone is often set many times between reads.
			void SetNodeTransform(const Quaternion& rotation, const Point3D& position)
			{
				nodeRotation = rotation;
				nodeTransform.SetTranslation(position);
				transformState |= kNodeMatrixPending;
				if (!(transformState & kWorldTransformStale)) Invalidate();
			}
			void SetNodeMatrix3D(const Matrix3D& matrix);
			void SetNodePosition(const Point3D& position);

			const Transform4D& GetWorldTransform() const
			{
				if (transformState & kWorldTransformStale) UpdateWorldTransform();
				return (worldTransform);
			}

			const Transform4D& GetInverseWorldTransform() const;
			const Point3D& GetWorldPosition() const { return (GetWorldTransform().GetTranslation()); }

			// Marks the world transforms of the node and everything below it stale, after its transform or its
			// parent changed. A subtree already stale is not walked again, so setting many nodes of a model costs one
			// pass over it.
			void Invalidate();

			// The motion that carried the node has ended (a door arrived, a rotor reached its limit): the node's
			// controller, if any, stops whatever it was carrying.
			void StopMotion();

			// The controller that drives the node, owned by it. Setting one replaces and deletes the previous.
			Controller *GetController() const { return (nodeController); }
			void SetController(Controller *controller);

			// The properties the node carries and owns, at most one of each type, kept in increasing type order so a
			// walk (GetFirstProperty, then Property::Next) is the same on every machine. Deleting a property takes it
			// off its node.
			Property *GetProperty(Type type) const;
			Property *GetFirstProperty() const { return (propertyList.First()); }
			int32 GetPropertyCount() const { return (propertyList.GetElementCount()); }

			// Adds a property, which the node then owns. False, and the caller keeps it, for null, for a property
			// another node carries, or when the node already has one of that type.
			bool AddProperty(Property *property);

			// Takes a property off the node; the caller owns it afterwards.
			void RemoveProperty(Property *property);

			// Links to other nodes under a key ('JUMP', 'CENT'); a link clears itself when its node is destroyed.
			// Null for a key without a node. Setting null removes the key. A node holds at most kMaxConnectorCount
			// keys; a new key beyond that is not added.
			static constexpr int32 kMaxConnectorCount = 256;

			Node *GetConnectedNode(Type key) const;
			void SetConnectedNode(Type key, Node *node);

			// The editor's manipulator, owned by the node; null outside the editor. Setting one deletes the previous.
			Manipulator *GetManipulator() const { return (nodeManipulator.get()); }
			void SetManipulator(Manipulator *manipulator) { nodeManipulator.reset(manipulator); }

			// Null for the engine's tests.
			VisibilityProc *GetVisibilityProc() const { return (visibilityProc); }
			void SetVisibilityProc(VisibilityProc *proc) { visibilityProc = proc; }
			OcclusionProc *GetOcclusionProc() const { return (occlusionProc); }
			void SetOcclusionProc(OcclusionProc *proc) { occlusionProc = proc; }

			// Tests for a node that is drawn wherever the camera looks (a trail, a sky): always in view, never hidden.
			static bool AlwaysVisible(const Node *node, const Camera *camera);
			static bool NeverOccluded(const Node *node, const Camera *camera);

			// Calls proc for every enabled geometry of this node's subtree (the node itself included) that a sphere
			// of radius around the world point center touches, in tree order. Does not allocate.
			void EnumerateGeometries(const Point3D& center, float radius, GeometryProc *proc, void *cookie);

			// The connections in the order they were made, for walking them all; a connector whose node is gone
			// reads null.
			int32 GetConnectorCount() const { return (connectorCount); }
			Type GetConnectorKey(int32 index) const { return (GetConnector(index).key); }
			Node *GetConnectorNode(int32 index) const { return (GetConnector(index).node.GetTarget()); }

			// Joins the world the node's tree belongs to: the node, its controller, then its subnodes in order.
			// Calling it again on a node already in the world does no harm.
			virtual void Preprocess();

			// Leaves the world's passes: subnodes first, then the controller, then the node.
			virtual void Neutralize();

		protected:

			// Whether the world transform may have changed since WorldBoundUpdated, for what a subclass keeps in
			// world space.
			bool WorldBoundStale() const { return ((transformState & kWorldBoundStale) != 0); }
			void WorldBoundUpdated() const { transformState &= static_cast<uint8>(~kWorldBoundStale); }

			// For a node that watches its transform, Invalidate calls WorldTransformInvalidated each time the world
			// transform goes from up to date to stale: for what is kept elsewhere about where the node is. A world
			// transform read since the last call is up to date, so a watcher that reads it misses no move.
			void WatchWorldTransform(bool watch) { transformWatched = watch; }
			virtual void WorldTransformInvalidated() {}

		private:

			enum : uint8
			{
				kWorldTransformStale = 1 << 0,
				kInverseTransformStale = 1 << 1,
				kWorldBoundStale = 1 << 2,
				kNodeMatrixPending = 1 << 3      // nodeTransform's matrix is still to be made from nodeRotation
			};

			// The subnode list's only changes, which keep the counts of sub-zones and of geometries below.
			void ForgetSubnode(Node *node);
			void KeepSubnode(Node *node, bool first);

			// The geometries a subtree brings with it, its root's own type included; delta added to this node's
			// count and to every node's above it, each node that comes to hold geometry or ceases to entering or
			// leaving its parent's holders.
			int32 HeldGeometryCount() const { return (geometryCount + ((nodeType == kNodeGeometry) ? 1 : 0)); }
			void CountGeometries(int32 delta);

			// The subnodes holding geometry, kept in the order of the subnode list.
			void LinkHolder(Node *node);
			void UnlinkHolder(Node *node);

			// What an animated bone's setter touches every frame (the translation, the rotation and the state) comes
			// to 29 bytes from offset 96, most often within one cache line, with what Invalidate's walk reads right
			// after it and the sibling link of the list element not far before.
			uint32 nodeFlags = 0;
			uint32 activeUpdateFlags = kUpdateVisibility;
			Type nodeType;
			mutable Transform4D nodeTransform;
			Quaternion nodeRotation;
			mutable uint8 transformState = kWorldBoundStale;
			bool transformWatched = false;
			List<Node> subnodeList;
			Node *superNode = nullptr;
			int32 subzoneCount = 0;
			int32 geometryCount = 0;

			// The subnodes with geometry in their subtrees, in subnode order, for the search for geometry.
			Node *firstHolder = nullptr;
			Node *lastHolder = nullptr;
			Node *prevHolder = nullptr;
			Node *nextHolder = nullptr;
			mutable Transform4D worldTransform;

			std::string nodeName;
			mutable Transform4D inverseWorldTransform;

			Controller *nodeController = nullptr;
			std::unique_ptr<Manipulator> nodeManipulator;

			VisibilityProc *visibilityProc = nullptr;
			OcclusionProc *occlusionProc = nullptr;

			struct Connector
			{
				Type key = 0;
				Link<Node> node;
			};

			// The first connections live in the node, so that an effect connecting its light or emitter makes it
			// without the heap; any more follow in a table.
			static constexpr int32 kInlineConnectorCount = 2;

			const Connector& GetConnector(int32 index) const { return ((index < kInlineConnectorCount) ? inlineConnector[index] : moreConnectors[static_cast<std::size_t>(index - kInlineConnectorCount)]); }
			Connector& GetConnector(int32 index) { return ((index < kInlineConnectorCount) ? inlineConnector[index] : moreConnectors[static_cast<std::size_t>(index - kInlineConnectorCount)]); }

			List<Property> propertyList;
			Connector inlineConnector[kInlineConnectorCount];
			std::vector<Connector> moreConnectors;
			int32 connectorCount = 0;

			// The world whose passes and statistics the node is in; recorded so destruction need not walk a tree
			// whose upper parts may already be half destroyed.
			World *nodeWorld = nullptr;

			// The entity whose node table lists this node as one of its model's, told when the node is destroyed.
			Entity *modelEntity = nullptr;

			Type countedType = 0;
			Type countedSubtype = 0;

			// Rebuilds this node's world transform from its parent's, bringing the parent up to date first.
			void UpdateWorldTransform() const;

			void BuildNodeMatrix() const;
	};
}
