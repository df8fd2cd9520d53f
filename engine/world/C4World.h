#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cameras/C4Camera.h"
#include "core/C4Engine.h"
#include "physics/C4Collider.h"
#include "physics/C4Collision.h"
#include "world/C4Controller.h"
#include "world/C4Geometry.h"
#include "world/C4GeometryGrid.h"
#include "world/C4Interactor.h"
#include "world/C4Registration.h"
#include "effects/C4Marking.h"
#include "effects/C4Particles.h"
#include "effects/C4Sound.h"
#include "world/C4Trigger.h"
#include "world/C4Zone.h"

namespace C4
{
	struct CollisionHit;

	// A list that the world walks each frame while its elements may come and go. An element removed during a walk is
	// stepped past; one added during a walk waits until the walk ends, so it joins from the next pass on.
	template <class T> class WorldList
	{
		public:

			WorldList() = default;
			WorldList(const WorldList&) = delete;
			WorldList& operator =(const WorldList&) = delete;

			T *First() const { return (activeList.First()); }
			static T *Next(const T *element) { return (static_cast<const ListElement<T> *>(element)->Next()); }
			int32 GetElementCount() const { return (activeList.GetElementCount() + pendingList.GetElementCount()); }

			bool Member(const T *element) const
			{
				const List<T> *owner = static_cast<const ListElement<T> *>(element)->GetOwningList();
				return ((owner == &activeList) || (owner == &pendingList));
			}

			void Add(T *element)
			{
				if (Member(element)) return;
				if (walking) pendingList.Append(element);
				else activeList.Append(element);
			}

			void Remove(T *element)
			{
				if (element == cursor) cursor = Next(element);
				List<T> *owner = static_cast<ListElement<T> *>(element)->GetOwningList();
				if ((owner == &activeList) || (owner == &pendingList)) owner->Remove(element);
			}

			// Calls function for every element present when the walk began and still present when its turn comes.
			template <class F> void Walk(F function)
			{
				walking = true;
				cursor = activeList.First();
				while (cursor)
				{
					T *element = cursor;
					cursor = Next(element);
					function(element);
				}

				walking = false;
				while (T *element = pendingList.First()) activeList.Append(element);
			}

			void RemoveAll()
			{
				activeList.RemoveAll();
				pendingList.RemoveAll();
				cursor = nullptr;
			}

		private:

			List<T> activeList;
			List<T> pendingList;
			T *cursor = nullptr;
			bool walking = false;
	};

	// Counts of what happened in the current world, for the trace and the end summary.
	struct WorldStatistics
	{
		struct NodeCount
		{
			Type nodeType;
			Type subtype;
			int32 created;
			int32 deleted;
		};

		std::vector<NodeCount> nodeCounts;      // one entry per node type and subtype, in order of first appearance
		int32 geometryCollisions = 0;         // contacts begun with level geometry
		int32 colliderCollisions = 0;         // contacts begun with other colliders
		int32 moveCount = 0;

		const NodeCount *FindNodeCount(Type nodeType, Type subtype) const;
		void Clear();
	};

	// A loaded world: a root zone holding the scene, and the passes that move it every frame.
	class World
	{
		friend class WorldMgr;
		friend class Collider;

		public:

			explicit World(const char *name, uint32 flags = 0);
			virtual ~World();

			World(const World&) = delete;
			World& operator =(const World&) = delete;

			const char *GetWorldName() const { return (worldName.c_str()); }
			uint32 GetWorldFlags() const { return (worldFlags); }

			// The root zone; null until Preprocess has read the world, and for a world file without one.
			Zone *GetRootNode() const { return (rootZone); }

			// Reads the world resource named by the world's name, preprocesses every node and gives each controller
			// without an index one, in tree order (the same on every machine). Returns 0 or the error
			// (kWorldMissing, kWorldMalformed, kWorldBadName), having reported what went wrong.
			virtual EngineResult Preprocess();

			// One frame: every awake controller's Move, the collision pass, every collider's Travel, the camera's Move,
			// then the particle systems and the one-shot sounds.
			virtual void Move();

			// After Move: tracks what every interactor's probe touches (see Interactor). Modules that override it
			// set their probes first and then call this.
			virtual void Interact();

			// Around Render: the world is drawn between the two; a module draws its overlays in EndRendering.
			virtual void BeginRendering();
			virtual void EndRendering();

			// Draws the world from its camera; headless, it only works out the particle bounds.
			virtual void Render();

			Camera *GetCamera() const { return (worldCamera); }
			void SetCamera(Camera *camera);

			// The earliest contact of a sphere moving p1 -> p2 with enabled level geometry; false for none.
			bool DetectCollision(const Point3D& p1, const Point3D& p2, float radius, CollisionHit *hit, Geometry **geometry = nullptr) const;

			// The enabled level geometry that sweep(geometry, &hit), a test of one piece returning true with a contact,
			// reports the earliest contact with, that contact in hit; null for none, hit untouched. Of equally early
			// contacts the geometry first in the list wins. Only geometry that a sphere of radius reach around center
			// may touch (see Geometry::WithinReach) is tested. Allocates nothing unless the geometry changed.
			template <class Sweep> Geometry *FindGeometryHit(const Point3D& center, float reach, Sweep sweep, CollisionHit *hit) const;

			// Calls visit(geometry) for every enabled level geometry that a sphere of radius reach around center may
			// touch (see Geometry::WithinReach), in list order; visit must not query the world.
			template <class Visit> void VisitGeometry(const Point3D& center, float reach, Visit visit) const;

			// The earliest contact of a sphere of radius (0 for a segment) moving p1 -> p2 with enabled level geometry and
			// with the sphere and capsule colliders in the collision pass, other than excludedCollider, whose exclusion mask shares no
			// bit with kind (a collider where the last pass left it). Returns kCollisionNone (data untouched),
			// kCollisionGeometry or kCollisionCollider, with the fraction, the sphere's centre at contact, the normal and
			// the geometry node or collider hit in data.
			int32 QueryWorld(const Point3D& p1, const Point3D& p2, float radius, uint32 kind, CollisionData *data, const Collider *excludedCollider = nullptr) const;

			// The innermost zone whose box holds the world position (see Zone::ContainsPoint), descending from the root
			// zone through the first sub-zone that holds it; the root zone when no sub-zone does, null without one.
			// Disabled zones are passed over unless includeDisabled is true.
			Zone *FindZone(const Point3D& position, bool includeDisabled = false) const;

			// Calls proc(node, cookie) for every entity node whose world position lies within radius of center, starting
			// with the zone that holds center and then the rest of the world, each node once; proc returns false to stop.
			// All of them are gathered before the first call, however many there are, so proc may damage, kill or delete
			// nodes (a deleted one is stepped past) and may enumerate again; a node added meanwhile is not visited.
			// Nothing without a root zone. Allocates nothing unless more nodes are gathered at once than ever before.
			using NodeProc = bool (Node *node, void *cookie);
			void EnumerateZoneNodes(const Point3D& center, float radius, NodeProc *proc, void *cookie) const;

			// Sweeps a sphere of radius from start to end (world space) through the world's enabled triggers on behalf of
			// the initiator (a character's node): a trigger that the sweep touches and the initiator was not inside
			// activates its target's controller, one it no longer touches deactivates it (see Trigger). Nothing for a
			// null initiator.
			void ActivateTriggers(const Point3D& start, const Point3D& end, float radius, Node *initiator);

			// Counts the initiator inside every enabled trigger that a sphere of radius at center (world space) touches,
			// activating nothing: a character put back where a saved game had it was inside them already. Nothing for
			// a null initiator.
			void OccupyTriggers(const Point3D& center, float radius, Node *initiator);

			// The interaction pass; an interactor leaves it when destroyed.
			void AddInteractor(Interactor *interactor);
			void RemoveInteractor(Interactor *interactor);
			const WorldList<Interactor>& GetInteractorList() const { return (interactorList); }

			// The engine's passes; nodes and controllers add and remove themselves.
			void AddController(Controller *controller);
			void RemoveController(Controller *controller);
			void AddCollider(Collider *collider);
			void RemoveCollider(Collider *collider);
			void AddGeometry(Geometry *geometry);
			void RemoveGeometry(Geometry *geometry);
			void GeometryMoved(const Geometry *geometry) { geometryGrid.Moved(geometry); }
			void AddParticleSystem(ParticleSystem *system);
			void RemoveParticleSystem(ParticleSystem *system);
			void AddSource(OmniSource *source);
			void RemoveSource(OmniSource *source);
			void AddTrigger(Trigger *trigger);
			void RemoveTrigger(Trigger *trigger);
			void CameraDestroyed(Camera *camera);

			const WorldList<Controller>& GetControllerList() const { return (controllerList); }

			// Controller indices run from 1 to kMaxControllerIndex: 16 bits on the wire.
			static constexpr int32 kMaxControllerIndex = 65535;

			// An index for a new controller, which the server hands to every machine in the controller's create
			// message; 0 when every index is held or handed out. Indices never handed out come first, in ascending
			// order; after them the indices of controllers that have left the world, the longest gone first, so that
			// a late message for a deleted controller (an unreliable one overtaken by the deletion) is as unlikely as
			// can be to reach a successor. An index handed out stays the caller's until a controller holding it leaves
			// the world. The indices held when the world was preprocessed (tree order on every machine that loads it,
			// or a saved game's) are never handed out again: a client that loads the world holds them too.
			// Deterministic; allocates nothing.
			int32 NewControllerIndex();

			// The controller in the world's passes with the index; null when there is none.
			Controller *GetController(int32 index) const;
			const WorldList<Collider>& GetColliderList() const { return (colliderList); }
			const List<Geometry>& GetGeometryList() const { return (geometryList); }
			const WorldList<ParticleSystem>& GetParticleSystemList() const { return (particleSystemList); }
			const WorldList<OmniSource>& GetSourceList() const { return (sourceList); }
			const WorldList<Trigger>& GetTriggerList() const { return (triggerList); }

			const WorldStatistics& GetStatistics() const { return (worldStatistics); }

			// The surface marks laid in the world (MarkingEffect::MarkGeometry); Move drops those that have expired.
			MarkList& GetMarkList() { return (markList); }
			const MarkList& GetMarkList() const { return (markList); }

			// A node joined the world or was destroyed in it: statistics and trace lines.
			void NodeJoined(const Node *node);
			void NodeDeleted(const Node *node, Type nodeType, Type subtype);

		protected:

			// Installs the root zone; the world owns it from then on.
			void SetRootNode(Zone *zone);

		private:

			std::string worldName;
			uint32 worldFlags;
			bool destroying = false;

			// The next index never handed out; then a ring of the indices of controllers that left the world, oldest
			// first, each at most once. Sized when the world is built.
			int32 nextControllerIndex = 1;
			std::vector<uint16> freedIndexQueue;
			int32 freedIndexFirst = 0;
			int32 freedIndexCount = 0;
			std::vector<bool> freedIndexQueued;
			std::vector<bool> loadedIndex;

			WorldList<Controller> controllerList;
			WorldList<Collider> colliderList;
			List<Geometry> geometryList;
			mutable GeometryGrid geometryGrid;
			WorldList<ParticleSystem> particleSystemList;
			WorldList<OmniSource> sourceList;
			WorldList<Trigger> triggerList;
			WorldList<Interactor> interactorList;

			Zone *rootZone = nullptr;
			Camera *worldCamera = nullptr;

			WorldStatistics worldStatistics;
			MarkList markList;

			// The broad phase of the collision pass: the grid cells that each collider's swept bound covers, and the
			// ordered pairs of colliders that share a cell, sorted by the first collider's place in the list and then
			// the second's. Kept between passes so that they only grow.
			struct ColliderCell
			{
				uint64 cell;
				int32 index;
			};

			std::vector<Collider *> passColliders;
			std::vector<ColliderCell> colliderCells;
			std::vector<int32> unboundedColliders;
			std::vector<uint64> colliderPairs;

			// With few colliders the pairs are marked in a matrix of bits, one row per collider, whose rows read in
			// order give them sorted and once each without a sort.
			static constexpr int32 kMaxPairMatrixColliders = 128;
			std::vector<uint64> pairMatrix;
			int32 pairRowWords = 0;         // 64-bit words in a row of the matrix

			// With more, each collider gathers its partners from its cells' groups of entries (see
			// FindManyColliderPairs).
			struct CellGroup
			{
				int32 first;
				int32 last;
			};

			std::vector<int32> colliderEntryStart;
			std::vector<int32> colliderEntries;
			std::vector<CellGroup> cellGroups;
			std::vector<int32> colliderMark;
			std::vector<int32> colliderPartners;
			std::vector<uint8> unboundedCollider;

			// Where each collider rests for the world's queries, in list order: many queries a frame read what one
			// collider change makes stale, so the balls are worked out once, before the first query after a change.
			struct QueryBall
			{
				Collider *collider;
				Point3D rest;
				Point3D center;
				float radius;
				float low[3];
				float high[3];
				uint32 exclusionMask;
			};

			mutable std::vector<QueryBall> queryBalls;
			mutable bool queryBallsStale = true;

			// The nodes that EnumerateZoneNodes gathers, kept between calls so that the buffer only grows; a call made
			// from inside another gathers after the outer call's nodes.
			static constexpr int32 kEnumeratedNodeReserve = 256;
			mutable std::vector<Link<Node>> enumeratedNodes;

			void ColliderChanged() { queryBallsStale = true; }

			// True when some level geometry has a controller, the only geometry an interactor touches.
			bool HasTouchableGeometry() const;
			void BuildQueryBalls() const;

			// FindGeometryHit over the whole list, for what the grid cannot rule anything out for.
			template <class Within, class Sweep> Geometry *FindGeometryHitInList(Within within, Sweep sweep, CollisionHit *hit) const;

			// The broad phase: fills colliderPairs for this pass.
			void FindColliderPairs();

			// Numbers the colliders in list order and puts each in the cells its swept bound covers, or among the
			// unbounded ones.
			void PlaceCollidersInCells();

			// With few colliders, the pairs are bits of a matrix: marks a and b as a pair both ways.
			void AddColliderPair(int32 a, int32 b);

			// Pairs the colliders of each cell, and each unbounded collider with every other, in the matrix.
			void PairCollidersSharingCells();

			// Gives colliderPairs from the matrix in order and once each.
			void ListColliderPairs();

			// With many, each collider gathers its partners from its cells and sorts only those.
			void FindManyColliderPairs();

			void DetectCollisions();

			// Gives every controller of the tree that has none an index, in tree order, and keeps the indices then
			// held from being handed out again.
			void AssignControllerIndices();

			// A controller holding the index has left the world: the index waits in the queue for its turn.
			void FreeControllerIndex(int32 index);

			WorldStatistics::NodeCount *GetNodeCount(Type nodeType, Type subtype);
	};

	template <class Within, class Sweep> Geometry *World::FindGeometryHitInList(Within within, Sweep sweep, CollisionHit *hit) const
	{
		Geometry *found = nullptr;
		for (Geometry *geometry = geometryList.First(); geometry; geometry = geometry->ListElement<Geometry>::Next())
		{
			if ((!geometry->Enabled()) || (!within(static_cast<const Geometry *>(geometry)))) continue;

			CollisionHit candidate;
			if ((sweep(static_cast<const Geometry *>(geometry), &candidate)) && ((!found) || (candidate.fraction < hit->fraction)))
			{
				*hit = candidate;
				found = geometry;
			}
		}

		return (found);
	}

	template <class Visit> void World::VisitGeometry(const Point3D& center, float reach, Visit visit) const
	{
		const std::vector<int32> *candidates;
		if (geometryGrid.GatherSphere(geometryList, center, reach, &candidates))
		{
			for (int32 index : *candidates)
			{
				Geometry *geometry = geometryGrid.GetGeometry(index);
				if ((geometry->Enabled()) && (geometry->WithinReach(center, reach))) visit(geometry);
			}

			return;
		}

		for (Geometry *geometry = geometryList.First(); geometry; geometry = geometry->ListElement<Geometry>::Next())
		{
			if ((geometry->Enabled()) && (geometry->WithinReach(center, reach))) visit(geometry);
		}
	}

	template <class Sweep> Geometry *World::FindGeometryHit(const Point3D& center, float reach, Sweep sweep, CollisionHit *hit) const
	{
		Geometry *found = nullptr;
		VisitGeometry(center, reach, [&](Geometry *geometry)
		{
			CollisionHit candidate;
			if ((sweep(static_cast<const Geometry *>(geometry), &candidate)) && ((!found) || (candidate.fraction < hit->fraction)))
			{
				*hit = candidate;
				found = geometry;
			}
		});

		return (found);
	}

	constexpr EngineResult kWorldNotLoaded = 'WNON';     // a module's LoadWorld found no world to work on
	constexpr EngineResult kSaveMissing = 'SMIS';        // no saved game by that name
	constexpr EngineResult kSaveMalformed = 'SBAD';      // the saved game is truncated or corrupt
	constexpr EngineResult kSaveForeign = 'SFOR';        // the file is not a saved game of this engine
	constexpr EngineResult kFunctionUnknown = 'FUNK';    // no node, controller or script function to call

	// Owns the current world and builds new ones through the module's world constructor.
	class WorldMgr
	{
		public:

			using WorldConstructorProc = World *(const char *name, void *cookie);

			WorldMgr();
			~WorldMgr();

			WorldMgr(const WorldMgr&) = delete;
			WorldMgr& operator =(const WorldMgr&) = delete;

			// The procedure that builds every world; without one the engine builds plain worlds.
			void SetWorldConstructor(WorldConstructorProc *proc, void *cookie = nullptr) { worldConstructor = proc; worldConstructorCookie = cookie; }
			WorldConstructorProc *GetWorldConstructor() const { return (worldConstructor); }
			void *GetWorldConstructorCookie() const { return (worldConstructorCookie); }

			// Builds the new world and reads its file (unless its constructor made the root zone), then unloads the
			// current world and preprocesses the new one. A bad name, no world from the constructor, or a missing or
			// malformed file (kWorldBadName, kWorldNoConstructor, kWorldMissing, kWorldMalformed) leaves the current
			// world running. A failure in preprocessing deletes the new world and leaves no world loaded.
			EngineResult LoadWorld(const char *name);

			// What LoadWorld would find wrong before it unloads anything, with the same reports; nothing changes.
			EngineResult CheckWorld(const char *name) const;
			void UnloadWorld();

			World *GetWorld() const { return (currentWorld); }

			// What a world of this run counted, kept when it unloads so that a run's summary covers every world.
			struct WorldRecord
			{
				std::string worldName;
				std::string savedGameName;         // the saved game it was restored from; empty when loaded from its file
				WorldStatistics statistics;
			};

			// The records of the worlds unloaded so far, oldest first; past kMaxWorldRecords only the count grows.
			static constexpr int32 kMaxWorldRecords = 64;
			const std::vector<WorldRecord>& GetUnloadedWorlds() const { return (unloadedWorlds); }
			int32 GetUnloadedWorldCount() const { return (unloadedWorldCount); }

			// The saved game the current world was restored from; empty when it was loaded from its world file.
			const char *GetSavedGameName() const { return (currentSavedGame.c_str()); }

			// Saves the current world in the user file "Save/<name>.sav": every persistent node (a node with
			// kNodeNonpersistent is left out with its subtree) with its controller and its persistent properties, the root
			// zone's included.
			// The name is a plain name without separators. Returns 0, kEngineBadName, kWorldNotLoaded or kEngineFileError.
			EngineResult SaveDeltaWorld(const char *name) const;

			// Builds the saved world as a new world through the world constructor and the registrations, and only then
			// replaces the current world with it. A save that is missing, truncated, corrupt or foreign is refused
			// (kEngineBadName, kSaveMissing, kSaveMalformed, kSaveForeign, kWorldBadName) and the current world stays.
			EngineResult RestoreDeltaWorld(const char *name);

			// The test RestoreDeltaWorld makes, changing nothing: 0 when the save can be restored, else its error.
			EngineResult CheckDeltaWorld(const char *name) const;

			// The world phases of a frame; nothing happens without a world.
			void Move();
			void Render();

			// Runs a script function of a controller of the current world, as a script would: the first node named
			// nodeName (depth first from the root), the function type registered for its controller's type, the
			// settings given as identifier and text pairs. Returns 0, kWorldNotLoaded, or kFunctionUnknown (no such
			// node, controller or function) or kSettingRefused, having reported why; nothing runs on failure.
			EngineResult CallFunction(const char *nodeName, Type functionType, const Type *settingIdentifiers, const char *const *settingTexts, int32 settingCount);

			// Declares an entity type that a world file (or a saved game) brings with it: a model, entity flags and the
			// controller type its entities get. A type already registered, by code or by an earlier declaration, keeps
			// that registration (a declaration naming another model is reported). The declarations last as long as the
			// world manager. False, with a report, for a model that names no resource or when the table is full.
			bool DeclareEntityType(Type type, const char *modelName, uint32 entityFlags, Type controllerType) const;

			static constexpr int32 kMaxDeclaredEntityTypes = 256;
			int32 GetDeclaredEntityTypeCount() const { return (static_cast<int32>(declaredEntityTable.size())); }

		private:

			// The console command "call <node name> <function type> [ID=value ...]".
			Command callCommand;
			static void CallCommand(Command *command, const char *text);

			// Reads a saved game into a new world that is not preprocessed and not current; 0 or the error.
			EngineResult ReadDeltaWorld(const char *name, World **world) const;

			// The same from the bytes of a saved game; name only labels the reports.
			EngineResult DecodeDeltaWorld(const char *name, const std::vector<uint8>& contents, World **world) const;

			// A new world with its root zone, not preprocessed and not current; null with the reported error.
			World *BuildWorld(const char *name, EngineResult *result) const;

			// Unloads the running world and makes a new one current while it preprocesses, so the module's code can
			// find it. A world that fails is deleted, with nothing current, and the failure line says so.
			EngineResult MakeCurrent(World *world, const char *failureFormat, const char *name);

			World *currentWorld = nullptr;
			std::string currentSavedGame;
			std::vector<WorldRecord> unloadedWorlds;
			int32 unloadedWorldCount = 0;
			WorldConstructorProc *worldConstructor = nullptr;
			void *worldConstructorCookie = nullptr;

			// Reading a world or a save declares what it brings, also when only checking it.
			mutable std::vector<std::unique_ptr<EntityRegistration>> declaredEntityTable;
	};

	extern WorldMgr *TheWorldMgr;
}
