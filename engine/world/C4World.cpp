/*
 * Runs a world's frame and keeps the object lists, controller indices and statistics behind it,
 * while a manager loads, switches and unloads the current world. Move steps the awake controllers,
 * detects collisions, lets the colliders travel and then updates camera, particles, marks and
 * sources. Collision detection bins swept bounds into grid columns, lists candidate pairs in list
 * order and hands them to the colliders' own tests. A new world is built, with its nodes read if
 * needed, before the running one is unloaded; Preprocess then numbers its controllers.
 */
#include "world/C4World.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "cameras/C4BenchmarkCamera.h"
#include "physics/C4Collision.h"
#include "core/C4Engine.h"
#include "core/C4Resource.h"
#include "core/C4Text.h"
#include "core/C4Time.h"
#include "world/C4Function.h"
#include "world/C4Method.h"
#include "world/C4Registration.h"
#include "world/C4WorldFile.h"

namespace C4
{
	WorldMgr *TheWorldMgr = nullptr;

	namespace
	{
		// The broad phase's grid: square columns over x and y (units), a little wider than a character and its step,
		// so that most colliders cover one to four cells.
		constexpr float kCellSize = 2.0F;
		constexpr float kInverseCellSize = 1.0F / kCellSize;
		// A bound whose first and last cells lie 8 or more apart on either axis goes to the
		// unbounded list, so a collider enters at most 8 x 8 = 64 cells.
		constexpr float kMaxCellSpan = 8.0F;
		// Keeps the floored coordinates inside the range of int32, about 2.1e9, which the casts in
		// PlaceCollidersInCells need.
		constexpr float kMaxCellCoordinate = 1.0e9F;
	}

	const WorldStatistics::NodeCount *WorldStatistics::FindNodeCount(Type nodeType, Type subtype) const
	{
		for (const NodeCount& count : nodeCounts)
		{
			if ((count.nodeType == nodeType) && (count.subtype == subtype)) return (&count);
		}

		return (nullptr);
	}

	void WorldStatistics::Clear()
	{
		nodeCounts.clear();
		geometryCollisions = 0;
		colliderCollisions = 0;
		moveCount = 0;
	}

	// The queue is a ring with room for each index from 1 to kMaxControllerIndex. The two flag
	// tables have one entry more, so that an index addresses them directly and entry 0 stays
	// unused.
	World::World(const char *name, uint32 flags) : worldName((name) ? name : ""), worldFlags(flags), freedIndexQueue(kMaxControllerIndex), freedIndexQueued(kMaxControllerIndex + 1), loadedIndex(kMaxControllerIndex + 1)
	{
		enumeratedNodes.reserve(kEnumeratedNodeReserve);
	}

	World::~World()
	{
		// NodeDeleted and FreeControllerIndex return at once while this is set, so the teardown
		// below neither counts nodes nor queues indices.
		destroying = true;

		// A benchmark running here ends with the world; the engine owns its camera.
		BenchmarkCamera::EndBenchmarks(this);

		while (Interactor *interactor = interactorList.First()) RemoveInteractor(interactor);

		if (worldCamera) worldCamera->cameraWorld = nullptr;
		worldCamera = nullptr;

		delete rootZone;
		rootZone = nullptr;

		controllerList.RemoveAll();
		colliderList.RemoveAll();
		geometryList.RemoveAll();
		particleSystemList.RemoveAll();
		sourceList.RemoveAll();
		triggerList.RemoveAll();
	}

	void World::SetRootNode(Zone *zone)
	{
		// Setting the present root again must not reach the delete, which would free the very zone
		// that is to be kept.
		if (zone == rootZone) return;

		delete rootZone;
		rootZone = zone;
		if (zone) zone->nodeWorld = this;
	}

	EngineResult World::Preprocess()
	{
		// A root that is already there, set by BuildWorld or built in code, is kept; the resource
		// is read only for a world without one.
		if (!rootZone)
		{
			Zone *zone = nullptr;
			EngineResult result = ReadWorldResource(worldName.c_str(), &zone);
			if (result != kEngineOkay) return (result);

			SetRootNode(zone);
		}

		if (rootZone)
		{
			rootZone->Preprocess();
			// Only controllers that are already members of controllerList get an index, so this
			// follows the tree's own Preprocess.
			AssignControllerIndices();
		}

		return (kEngineOkay);
	}

	void World::Move()
	{
		worldStatistics.moveCount++;

		controllerList.Walk([](Controller *controller)
		{
			if (!(controller->GetControllerFlags() & kControllerAsleep)) controller->Move();
		});

		DetectCollisions();

		// Travel waits until all colliders have been tested, so that none moves while others are
		// still being swept against it.
		colliderList.Walk([](Collider *collider)
		{
			collider->Travel();
		});

		if (worldCamera) worldCamera->Move();

		particleSystemList.Walk([](ParticleSystem *system)
		{
			system->Move();
			// The flag lets a system ask for its end during Move and be deleted only once that
			// call has returned.
			if (system->deletePending) delete system;
		});

		if (markList.GetMarkCount() != 0) markList.Expire((TheTimeMgr) ? TheTimeMgr->GetAbsoluteTime() : 0);

		int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
		sourceList.Walk([dt](OmniSource *source)
		{
			if (source->Update(dt)) delete source;
		});
	}

	void World::Render()
	{
		// Only a world seen from a camera draws its particles; the list is the frame's and holds nothing after it.
		Camera *camera = worldCamera;
		List<Renderable> renderList;
		particleSystemList.Walk([camera, &renderList](ParticleSystem *system)
		{
			BoundingSphere sphere;
			system->CalculateBoundingSphere(&sphere);
			if ((camera) && (system->Enabled())) system->Render(camera, &renderList);
		});

		renderList.RemoveAll();
	}

	void World::SetCamera(Camera *camera)
	{
		if (worldCamera == camera) return;

		// The old camera is released only if it still names this world; one that another world has
		// taken since keeps its link to that world.
		if ((worldCamera) && (worldCamera->cameraWorld == this)) worldCamera->cameraWorld = nullptr;
		worldCamera = camera;
		if (camera) camera->cameraWorld = this;
	}

	void World::CameraDestroyed(Camera *camera)
	{
		if (worldCamera == camera) worldCamera = nullptr;
	}

	// Finds the earliest contact of a sphere moving from p1 to p2. The grid is searched first; the
	// whole list is walked instead when VisitSegment returns false or a fraction was not a number.
	// On the grid path hit is written only if something was touched, and hitGeometry, which may be
	// null, is left alone on a miss.
	bool World::DetectCollision(const Point3D& p1, const Point3D& p2, float radius, CollisionHit *hit, Geometry **hitGeometry) const
	{
		// A ray across the arena has a bound as large as the arena, so it is clipped to each box instead.
		float reach = std::fabs(radius) + Collider::GetBoundSlack(p1, std::fabs(radius)) + Collider::GetBoundSlack(p2, std::fabs(radius));
		auto within = [&](const Geometry *candidate) { return (candidate->SegmentWithinReach(p1, p2, reach)); };
		auto sweep = [&](const Geometry *candidate, CollisionHit *candidateHit) { return (candidate->SweepSphere(p1, p2, radius, candidateHit)); };

		// The grid hands out the candidates a column at a time from p1 on, so the walk ends once the earliest contact
		// comes before anything left could be touched. Columns leave list order, so of equally early contacts the one
		// first in the list is kept, as a walk of the list keeps it; a fraction that is not a number has no order.
		Geometry *geometry = nullptr;
		int32 geometryIndex = 0;
		CollisionHit best;
		bool ordered = true;
		auto visit = [&](int32 index)
		{
			Geometry *candidate = geometryGrid.GetGeometry(index);
			CollisionHit candidateHit;
			// Disabled geometry and boxes out of reach are turned away before the sweep, the one
			// test here that fills candidateHit.
			if ((!candidate->Enabled()) || (!within(candidate)) || (!sweep(candidate, &candidateHit))) return;

			if (std::isnan(candidateHit.fraction)) ordered = false;
			// If index 7 is met first with fraction 0.25 and index 3 later with the same 0.25,
			// index 3 replaces it; an equal contact at index 9 would not.
			if ((!geometry) || (candidateHit.fraction < best.fraction) || ((candidateHit.fraction == best.fraction) && (index < geometryIndex)))
			{
				best = candidateHit;
				geometry = candidate;
				geometryIndex = index;
			}
		};

		// The stop test is strictly less: a column that begins exactly at the best fraction may
		// still hold an equally early contact with a lower index.
		if ((geometryGrid.VisitSegment(geometryList, p1, p2, reach, visit, [&](float fraction) { return ((geometry) && (best.fraction < fraction)); })) && (ordered))
		{
			if (geometry) *hit = best;
		}
		else
		{
			geometry = FindGeometryHitInList(within, sweep, hit);
		}

		if ((geometry) && (hitGeometry)) *hitGeometry = geometry;
		return (geometry != nullptr);
	}

	// Fills colliderPairs with the candidates for this pass, each pair listed from both sides.
	// Sorting by cell and then by index puts the members of a cell next to each other, which both
	// ways of pairing rely on. Up to kMaxPairMatrixColliders a bit matrix removes duplicates;
	// beyond that, as its size grows with the square of the count, partners are gathered collider
	// by collider.
	void World::FindColliderPairs()
	{
		colliderPairs.clear();
		PlaceCollidersInCells();

		std::sort(colliderCells.begin(), colliderCells.end(), [](const ColliderCell& a, const ColliderCell& b)
		{
			return ((a.cell < b.cell) || ((a.cell == b.cell) && (a.index < b.index)));
		});

		int32 colliderCount = static_cast<int32>(passColliders.size());
		if (colliderCount > kMaxPairMatrixColliders)
		{
			FindManyColliderPairs();
			return;
		}

		// Each row has one bit per collider, rounded up to whole 64-bit words: 65 colliders need
		// (65 + 63) >> 6 = 2 words.
		pairRowWords = (colliderCount + 63) >> 6;
		pairMatrix.assign(static_cast<size_t>(colliderCount * pairRowWords), 0);
		PairCollidersSharingCells();
		ListColliderPairs();
	}

	void World::PlaceCollidersInCells()
	{
		passColliders.clear();
		colliderCells.clear();
		unboundedColliders.clear();

		for (Collider *collider = colliderList.First(); collider; collider = WorldList<Collider>::Next(collider))
		{
			int32 index = static_cast<int32>(passColliders.size());
			// The position in this array is the collider's place in the list; cells, pairs and
			// DetectCollisions use that index instead of a pointer.
			passColliders.push_back(collider);

			Point3D center;
			float radius;
			collider->GetSweptBound(collider->GetColliderPosition(), collider->GetColliderMotion(), &center, &radius);

			// A pair the sweeps can touch always shares a cell.
			radius += Collider::GetBoundSlack(center, radius);
			// A centre at x = 3 with radius 1.5 spans 1.5 to 4.5 and so covers cells 0 to 2.
			// Rounding with floor sends -0.5 to cell -1, where a bare cast would put it into cell
			// 0 with its positive neighbours.
			float x1 = std::floor((center.x - radius) * kInverseCellSize), x2 = std::floor((center.x + radius) * kInverseCellSize);
			float y1 = std::floor((center.y - radius) * kInverseCellSize), y2 = std::floor((center.y + radius) * kInverseCellSize);

			// Not a number, far out or spread over many cells: tested against every other collider instead.
			if ((!(x1 >= -kMaxCellCoordinate)) || (!(x2 <= kMaxCellCoordinate)) || (!(y1 >= -kMaxCellCoordinate)) || (!(y2 <= kMaxCellCoordinate)) || (x2 - x1 >= kMaxCellSpan) || (y2 - y1 >= kMaxCellSpan))
			{
				unboundedColliders.push_back(index);
				continue;
			}

			for (int32 x = static_cast<int32>(x1); x <= static_cast<int32>(x2); x++)
			{
				for (int32 y = static_cast<int32>(y1); y <= static_cast<int32>(y2); y++)
				{
					// Column x fills the high half of the key and y the low half. Going through
					// uint32 keeps a negative y from spreading its sign over x: y = -1 becomes
					// 0xFFFFFFFF in the low half alone.
					colliderCells.push_back({(static_cast<uint64>(static_cast<uint32>(x)) << 32) | static_cast<uint32>(y), index});
				}
			}
		}
	}

	// Sets the bit in both rows, so that each collider finds the other in its own. For b = 70 that
	// is word 70 >> 6 = 1 of row a, bit 70 & 63 = 6.
	void World::AddColliderPair(int32 a, int32 b)
	{
		pairMatrix[static_cast<size_t>(a * pairRowWords + (b >> 6))] |= uint64(1) << (b & 63);
		pairMatrix[static_cast<size_t>(b * pairRowWords + (a >> 6))] |= uint64(1) << (a & 63);
	}

	void World::PairCollidersSharingCells()
	{
		size_t cellCount = colliderCells.size();
		for (size_t first = 0; first < cellCount;)
		{
			size_t last = first + 1;
			while ((last < cellCount) && (colliderCells[last].cell == colliderCells[first].cell)) last++;

			// A collider enters a cell once, so no entry of this run meets itself; j can start
			// past i because AddColliderPair covers both directions.
			for (size_t i = first; i < last; i++)
			{
				for (size_t j = i + 1; j < last; j++) AddColliderPair(colliderCells[i].index, colliderCells[j].index);
			}

			first = last;
		}

		int32 colliderCount = static_cast<int32>(passColliders.size());
		// Unbounded colliders have no cell entries, so the loop above has not seen them; here they
		// are paired with everyone but themselves.
		for (int32 unbounded : unboundedColliders)
		{
			for (int32 k = 0; k < colliderCount; k++)
			{
				if (k != unbounded) AddColliderPair(unbounded, k);
			}
		}
	}

	void World::ListColliderPairs()
	{
		// The narrow phase meets the pairs in list order, as a full walk would, so equally early contacts resolve
		// alike; colliders sharing several cells are paired once.
		int32 colliderCount = static_cast<int32>(passColliders.size());
		for (int32 a = 0; a < colliderCount; a++)
		{
			for (int32 word = 0; word < pairRowWords; word++)
			{
				// bits &= bits - 1 clears the lowest set bit, so partners come out in rising
				// order: binary 10100 gives 2 and then 4.
				for (uint64 bits = pairMatrix[static_cast<size_t>(a * pairRowWords + word)]; bits != 0; bits &= bits - 1)
				{
					int32 b = word * 64 + std::countr_zero(bits);
					colliderPairs.push_back((static_cast<uint64>(a) << 32) | static_cast<uint32>(b));
				}
			}
		}
	}

	void World::FindManyColliderPairs()
	{
		// The same pairs in the same order as the matrix gives, without sorting them all: each collider in turn
		// gathers the others of the cells it is in (its cells found through a count of entries per collider), once
		// each by a mark, and sorts only its own few.
		int32 colliderCount = static_cast<int32>(passColliders.size());
		int32 cellCount = static_cast<int32>(colliderCells.size());
		// Counts are stored one place up and then summed, so that the entries of collider a run
		// from colliderEntryStart[a] up to, but not including, colliderEntryStart[a + 1]. Counts
		// of 2, 0 and 3 give the starts 0, 2, 2, 5.
		colliderEntryStart.assign(static_cast<size_t>(colliderCount + 1), 0);
		for (const ColliderCell& entry : colliderCells) colliderEntryStart[static_cast<size_t>(entry.index + 1)]++;
		for (int32 a = 0; a < colliderCount; a++) colliderEntryStart[static_cast<size_t>(a + 1)] += colliderEntryStart[static_cast<size_t>(a)];

		// Each sorted entry's group (the entries of its cell), and each collider's entries.
		colliderEntries.resize(static_cast<size_t>(cellCount));
		cellGroups.resize(static_cast<size_t>(cellCount));
		// The storage of colliderMark serves first as the next free slot of each collider; it must
		// be refilled below before it can hold marks.
		std::vector<int32>& fill = colliderMark;
		fill.assign(colliderEntryStart.begin(), colliderEntryStart.end() - 1);
		for (int32 first = 0; first < cellCount;)
		{
			int32 last = first + 1;
			while ((last < cellCount) && (colliderCells[static_cast<size_t>(last)].cell == colliderCells[static_cast<size_t>(first)].cell)) last++;
			for (int32 k = first; k < last; k++)
			{
				// Each entry knows the half-open range of its cell, so a collider can go from its
				// own entry straight to all the others there.
				cellGroups[static_cast<size_t>(k)] = {first, last};
				colliderEntries[static_cast<size_t>(fill[static_cast<size_t>(colliderCells[static_cast<size_t>(k)].index)]++)] = k;
			}

			first = last;
		}

		// No collider has index -1, so nobody starts out marked. Writing a itself as the mark
		// spares clearing the table for each collider, since the marks of earlier ones no longer
		// match.
		colliderMark.assign(static_cast<size_t>(colliderCount), -1);
		unboundedCollider.assign(static_cast<size_t>(colliderCount), 0);
		for (int32 u : unboundedColliders) unboundedCollider[static_cast<size_t>(u)] = 1;

		for (int32 a = 0; a < colliderCount; a++)
		{
			colliderPartners.clear();
			// An unbounded collider is partnered with everyone in rising order already, and needs
			// neither marks nor the sort.
			if (unboundedCollider[static_cast<size_t>(a)] != 0)
			{
				for (int32 b = 0; b < colliderCount; b++)
				{
					if (b != a) colliderPartners.push_back(b);
				}
			}
			else
			{
				for (int32 e = colliderEntryStart[static_cast<size_t>(a)]; e < colliderEntryStart[static_cast<size_t>(a + 1)]; e++)
				{
					const CellGroup& group = cellGroups[static_cast<size_t>(colliderEntries[static_cast<size_t>(e)])];
					for (int32 q = group.first; q < group.last; q++)
					{
						int32 b = colliderCells[static_cast<size_t>(q)].index;
						if ((b != a) && (colliderMark[static_cast<size_t>(b)] != a))
						{
							colliderMark[static_cast<size_t>(b)] = a;
							colliderPartners.push_back(b);
						}
					}
				}

				for (int32 u : unboundedColliders)
				{
					if (colliderMark[static_cast<size_t>(u)] != a)
					{
						colliderMark[static_cast<size_t>(u)] = a;
						colliderPartners.push_back(u);
					}
				}

				std::sort(colliderPartners.begin(), colliderPartners.end());
			}

			for (int32 b : colliderPartners) colliderPairs.push_back((static_cast<uint64>(a) << 32) | static_cast<uint32>(b));
		}
	}

	// Tests each collider against the geometry and then against its listed partners. A pair is met
	// twice, once from each side, so each collider decides for itself through Excludes and records
	// its own contact.
	void World::DetectCollisions()
	{
		for (Collider *collider = colliderList.First(); collider; collider = WorldList<Collider>::Next(collider))
		{
			collider->BeginCollisionPass();
		}

		FindColliderPairs();

		size_t pair = 0;
		int32 colliderCount = static_cast<int32>(passColliders.size());
		for (int32 index = 0; index < colliderCount; index++)
		{
			Collider *collider = passColliders[index];
			// Pairs are ordered by their first index, so one cursor finds each collider's range in
			// a single pass. It has to advance before the test for a disabled node: if it stayed
			// behind, later colliders would no longer find their pairs.
			size_t firstPair = pair;
			while ((pair < colliderPairs.size()) && (static_cast<int32>(colliderPairs[pair] >> 32) == index)) pair++;

			Node *node = collider->GetColliderNode();
			// Leaving here keeps previousContact as it was when the collider was last tested.
			if ((node) && (!node->Enabled())) continue;

			// A collider that does not move cannot run into geometry.
			if ((!(collider->GetExclusionMask() & kColliderExcludeGeometry)) && (SquaredMag(collider->GetColliderMotion()) > 0.0F))
			{
				Point3D center;
				float radius;
				collider->GetSweptBound(collider->GetColliderPosition(), collider->GetColliderMotion(), &center, &radius);
				float reach = radius + Collider::GetBoundSlack(center, radius);
				VisitGeometry(center, reach, [collider](Geometry *geometry) { collider->DetectGeometryCollision(geometry); });
			}

			for (size_t k = firstPair; k < pair; k++)
			{
				// The cast to uint32 drops the high half of the pair and leaves the partner's
				// index.
				Collider *other = passColliders[static_cast<uint32>(colliderPairs[k])];
				if (collider->Excludes(other)) continue;

				Node *otherNode = other->GetColliderNode();
				if ((otherNode) && (!otherNode->Enabled())) continue;

				collider->DetectColliderCollision(other);
			}

			// A collider that stays against the same thing frame after frame counts one contact.
			int32 state = collider->GetCollisionState();
			const CollisionData& data = collider->GetCollisionData();
			// The address only identifies the contact and is not followed, so previousContact may
			// outlast the thing it names. The same wall in frames 1 and 2, nothing in frame 3 and
			// the wall again in frame 4 count as two contacts.
			const void *contact = (state == kCollisionGeometry) ? static_cast<const void *>(data.geometryNode.GetTarget()) : ((state == kCollisionCollider) ? static_cast<const void *>(data.collider) : nullptr);
			if ((contact) && (contact != collider->previousContact))
			{
				if (state == kCollisionGeometry) worldStatistics.geometryCollisions++;
				else worldStatistics.colliderCollisions++;
			}

			collider->previousContact = contact;
		}
	}

	// Calls proc for the entity nodes within radius of center until it returns false. The nodes
	// are gathered first and visited afterwards, so that proc does not run in the middle of a tree
	// walk.
	void World::EnumerateZoneNodes(const Point3D& center, float radius, NodeProc *proc, void *cookie) const
	{
		// The negated comparison refuses a radius that is not a number as well as a negative one.
		if ((!rootZone) || (!proc) || (!(radius >= 0.0F))) return;

		// The shared buffer works as a stack: this call owns the entries from first on, and an
		// enumeration started by proc appends behind them and erases its own part before it
		// returns.
		size_t first = enumeratedNodes.size();
		float r2 = radius * radius;

		auto gather = [&](Node *root, const Node *skip)
		{
			for (Node *node = root; node;)
			{
				if ((skip) && (node == skip))
				{
					// The zone already walked: past its subtree.
					Node *next = nullptr;
					// Climbs from the skipped zone until a node on the way has a next sibling.
					// Reaching root without one leaves next null, which ends the walk.
					for (const Node *n = node; (n) && (n != root); n = n->GetSuperNode())
					{
						next = n->GetNextSubnode();
						if (next) break;
					}

					node = next;
					continue;
				}

				if ((node->GetNodeType() == kNodeEntity) && (SquaredMag(node->GetWorldPosition() - center) <= r2)) enumeratedNodes.emplace_back(node);
				node = node->GetNextNode(root);
			}
		};

		Zone *zone = FindZone(center, false);
		// The nodes of the zone found for center come first, then the rest of the tree without
		// that zone, so that no node is gathered twice.
		if ((zone) && (zone != rootZone)) gather(zone, nullptr);
		gather(rootZone, (zone != rootZone) ? zone : nullptr);

		// By position, not by reference: an enumeration inside proc may move the buffer as it grows it.
		size_t last = enumeratedNodes.size();
		for (size_t i = first; i < last; i++)
		{
			Node *node = enumeratedNodes[i];
			// Null entries are passed over without ending the enumeration.
			if ((node) && (!(*proc)(node, cookie))) break;
		}

		enumeratedNodes.erase(enumeratedNodes.begin() + static_cast<std::ptrdiff_t>(first), enumeratedNodes.end());
	}

	void World::AddController(Controller *controller)
	{
		controllerList.Add(controller);
		controller->controllerWorld = this;
	}

	void World::RemoveController(Controller *controller)
	{
		// Membership has to be read before the removal ends it. Only a controller that was in the
		// list gives its index back, so a repeated removal frees nothing.
		bool member = controllerList.Member(controller);
		controllerList.Remove(controller);
		controller->controllerWorld = nullptr;
		if (member) FreeControllerIndex(controller->GetControllerIndex());
	}

	void World::AssignControllerIndices()
	{
		// Tree order is the same on every machine that loads the same world, so the same controller gets the same
		// index everywhere; indices restored from a saved game are kept.
		for (Node *node = rootZone; node; node = node->GetNextNode(rootZone))
		{
			Controller *controller = node->GetController();
			// A negative index means not numbered yet. An index of 0, which NewControllerIndex
			// returns when none is left, is not tried again here.
			if ((controller) && (controller->GetControllerIndex() < 0) && (controllerList.Member(controller))) controller->SetControllerIndex(NewControllerIndex());
		}

		// A client that loads the world later numbers its controllers alike, whatever the server has deleted since.
		for (Controller *controller = controllerList.First(); controller; controller = WorldList<Controller>::Next(controller))
		{
			int32 index = controller->GetControllerIndex();
			// FreeControllerIndex and NewControllerIndex both pass over a marked index, so a
			// number in use at load is not handed to a later controller.
			if ((index >= 1) && (index <= kMaxControllerIndex)) loadedIndex[index] = true;
		}
	}

	// Queues an index for reuse behind those freed earlier. The queued flag keeps an index from
	// entering twice, so the ring never needs more than its kMaxControllerIndex places.
	void World::FreeControllerIndex(int32 index)
	{
		if ((destroying) || (index < 1) || (index > kMaxControllerIndex) || (loadedIndex[index]) || (freedIndexQueued[index])) return;

		// The place behind the last entry wraps round: in a ring of 5 with first = 3 and count =
		// 3, the slots 3, 4 and 0 are taken and the new entry goes to 1.
		freedIndexQueue[(freedIndexFirst + freedIndexCount) % kMaxControllerIndex] = static_cast<uint16>(index);
		freedIndexCount++;
		freedIndexQueued[index] = true;
	}

	// Numbers the counter has not reached come first; freed ones follow, oldest first, once it has
	// passed kMaxControllerIndex. This keeps a freed index out of use for long. The result is 0
	// when nothing is left, so callers must be ready for an index that is not valid.
	int32 World::NewControllerIndex()
	{
		// Indices from the world file may already be taken; the counter steps past them, and past those that wait in
		// the queue, which hands them out in their turn.
		while (nextControllerIndex <= kMaxControllerIndex)
		{
			int32 index = nextControllerIndex++;
			if ((!loadedIndex[index]) && (!freedIndexQueued[index]) && (!GetController(index))) return (index);
		}

		while (freedIndexCount > 0)
		{
			int32 index = freedIndexQueue[freedIndexFirst];
			freedIndexFirst = (freedIndexFirst + 1) % kMaxControllerIndex;
			freedIndexCount--;
			freedIndexQueued[index] = false;

			// A controller that came back into the world with its index holds it again; it queues it anew when it leaves.
			if ((!loadedIndex[index]) && (!GetController(index))) return (index);
		}

		return (0);
	}

	// Walks the list, so the cost grows with the number of controllers; NewControllerIndex pays it
	// for each number that passes its flag tests.
	Controller *World::GetController(int32 index) const
	{
		for (Controller *controller = controllerList.First(); controller; controller = WorldList<Controller>::Next(controller))
		{
			if (controller->GetControllerIndex() == index) return (controller);
		}

		return (nullptr);
	}

	void World::AddCollider(Collider *collider)
	{
		colliderList.Add(collider);
		collider->colliderWorld = this;
		ColliderChanged();
	}

	void World::RemoveCollider(Collider *collider)
	{
		colliderList.Remove(collider);
		collider->colliderWorld = nullptr;
		ColliderChanged();

		// Nobody keeps a contact with a collider that has gone.
		for (Collider *other = colliderList.First(); other; other = WorldList<Collider>::Next(other))
		{
			// The contact is held as a plain pointer, which would otherwise outlive the collider.
			if (other->collisionData.collider == collider) other->collisionData.collider = nullptr;
		}
	}

	void World::AddGeometry(Geometry *geometry)
	{
		// A geometry that is listed already keeps its place, because list order decides between
		// equally early contacts.
		if (geometryList.Member(geometry)) return;

		geometryList.Append(geometry);
		// The grid refers to geometry by index, so a change to the list makes what it holds out of
		// date.
		geometryGrid.Invalidate();
	}

	void World::RemoveGeometry(Geometry *geometry)
	{
		if (!geometryList.Member(geometry)) return;

		geometryList.Remove(geometry);
		geometryGrid.Invalidate();
	}

	void World::AddParticleSystem(ParticleSystem *system)
	{
		particleSystemList.Add(system);
		system->particleWorld = this;
	}

	void World::RemoveParticleSystem(ParticleSystem *system)
	{
		particleSystemList.Remove(system);
		system->particleWorld = nullptr;
	}

	void World::AddSource(OmniSource *source)
	{
		sourceList.Add(source);
		source->sourceWorld = this;
	}

	void World::RemoveSource(OmniSource *source)
	{
		sourceList.Remove(source);
		source->sourceWorld = nullptr;
	}

	// Finds the entry for this pair of types or appends one that starts at zero. Callers use the
	// pointer at once, since a later append may move the entries.
	WorldStatistics::NodeCount *World::GetNodeCount(Type nodeType, Type subtype)
	{
		for (WorldStatistics::NodeCount& count : worldStatistics.nodeCounts)
		{
			if ((count.nodeType == nodeType) && (count.subtype == subtype)) return (&count);
		}

		worldStatistics.nodeCounts.push_back({nodeType, subtype, 0, 0});
		return (&worldStatistics.nodeCounts.back());
	}

	void World::NodeJoined(const Node *node)
	{
		Type subtype = node->GetNodeSubtype();
		GetNodeCount(node->GetNodeType(), subtype)->created++;

		if ((TheEngine) && (TheEngine->TraceEnabled()))
		{
			// Each buffer holds the four characters of a type and a terminator. There are two
			// because both texts are needed in the same Reportf call.
			char typeText[5], subtypeText[5];
			const Point3D& p = node->GetWorldPosition();
			TheEngine->Reportf(kReportTrace, "node created %s/%s %.4f %.4f %.4f", TypeToText(node->GetNodeType(), typeText), (subtype != 0) ? TypeToText(subtype, subtypeText) : "-", p.x, p.y, p.z);
		}
	}

	// The types arrive as arguments and the node itself is not used, so the call also works from a
	// node's destructor, where the virtual GetNodeSubtype no longer reaches the derived class.
	void World::NodeDeleted(const Node *, Type nodeType, Type subtype)
	{
		// Tearing the whole world down is one event, not thousands.
		if (destroying) return;

		GetNodeCount(nodeType, subtype)->deleted++;

		if ((TheEngine) && (TheEngine->TraceEnabled()))
		{
			char typeText[5], subtypeText[5];
			TheEngine->Reportf(kReportTrace, "node deleted %s/%s", TypeToText(nodeType, typeText), (subtype != 0) ? TypeToText(subtype, subtypeText) : "-");
		}
	}

	// CallCommand has no object of its own; the cookie passed here is how it gets back to this
	// manager.
	WorldMgr::WorldMgr() : callCommand("call", &CallCommand, this)
	{
		if (TheEngine) TheEngine->AddCommand(&callCommand);
	}

	WorldMgr::~WorldMgr()
	{
		UnloadWorld();
	}

	// Answers true for a type that is registered already, even with another model: the first
	// registration stays and the difference is only reported. False means a bad model name, a full
	// table or a failed allocation.
	bool WorldMgr::DeclareEntityType(Type type, const char *modelName, uint32 entityFlags, Type controllerType) const
	{
		char code[5];
		if ((!modelName) || (!ResourceMgr::ValidResourceName(modelName)))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Entity type '%s' names no model resource", TypeToText(type, code));
			return (false);
		}

		const EntityRegistration *existing = EntityRegistration::Find(type);
		if (existing)
		{
			if ((TheEngine) && (!Text::CompareText(existing->GetModelName(), modelName))) TheEngine->Reportf(0, "Entity type '%s' is already registered with model \"%s\"; \"%s\" is not used", TypeToText(type, code), existing->GetModelName(), modelName);
			return (true);
		}

		if (declaredEntityTable.size() >= static_cast<std::size_t>(kMaxDeclaredEntityTypes))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Entity type '%s' not declared: %d types are declared already", TypeToText(type, code), kMaxDeclaredEntityTypes);
			return (false);
		}

		std::unique_ptr<EntityRegistration> registration(new (std::nothrow) EntityRegistration(type, modelName, entityFlags, controllerType));
		if (!registration) return (false);

		registration->SetDeclared(true);
		declaredEntityTable.push_back(std::move(registration));
		return (true);
	}

	// Goes from the node's name to its controller, the controller's registration and the
	// function's registration; a null at one step carries through to the single error report
	// below. Only the first node in tree order with that name is tried.
	EngineResult WorldMgr::CallFunction(const char *nodeName, Type functionType, const Type *settingIdentifiers, const char *const *settingTexts, int32 settingCount)
	{
		char code[5], other[5];
		Zone *root = (currentWorld) ? currentWorld->GetRootNode() : nullptr;
		if (!root)
		{
			if (TheEngine) TheEngine->Report("call: no world is loaded", kReportError);
			return (kWorldNotLoaded);
		}

		Node *node = root;
		while ((node) && (!Text::CompareText(node->GetNodeName(), (nodeName) ? nodeName : ""))) node = node->GetNextNode(root);

		Controller *controller = (node) ? node->GetController() : nullptr;
		const ControllerRegistration *registration = (controller) ? ControllerRegistration::Find(controller->GetControllerType()) : nullptr;
		const FunctionRegistration *functionRegistration = (registration) ? registration->FindFunctionRegistration(functionType) : nullptr;
		if (!functionRegistration)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "call: node \"%s\" has no controller with a function '%s'", (nodeName) ? nodeName : "", TypeToText(functionType, code));
			return (kFunctionUnknown);
		}

		std::unique_ptr<Function> function(functionRegistration->Construct());
		if (!function)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "call: function '%s' could not be built", TypeToText(functionType, code));
			return (kFunctionUnknown);
		}

		// All settings are applied before Execute, so a refused one ends the call with nothing
		// executed, and the unique_ptr drops the function.
		for (int32 k = 0; k < settingCount; k++)
		{
			if (ApplySettingText(function.get(), settingIdentifiers[k], settingTexts[k]) != kEngineOkay)
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "call: function '%s' refuses %s=%s", TypeToText(functionType, code), TypeToText(settingIdentifiers[k], other), settingTexts[k]);
				return (kSettingRefused);
			}
		}

		if (TheEngine) TheEngine->Reportf(0, "call %s '%s' on node \"%s\"", TypeToText(controller->GetControllerType(), code), TypeToText(functionType, other), nodeName);

		ScriptState state(node);
		function->Execute(controller, &state);
		return (kEngineOkay);
	}

	void WorldMgr::CallCommand(Command *command, const char *text)
	{
		// "<node name> <function type> [ID=value ...]"; a type or identifier of fewer than four characters is padded.
		std::istringstream words((text) ? text : "");
		std::string nodeName, functionText;
		words >> nodeName >> functionText;
		if ((nodeName.empty()) || (functionText.empty()) || (functionText.size() > 4))
		{
			if (TheEngine) TheEngine->Report("call: expected <node name> <function type> [ID=value ...]", kReportError);
			return;
		}

		// The first character goes into the top byte and missing ones become spaces: "AB" gives
		// 0x41422020.
		auto toType = [](const std::string& word) { Type type = 0; for (int k = 0; k < 4; k++) type = (type << 8) | static_cast<uint8>((k < static_cast<int>(word.size())) ? word[k] : ' '); return (type); };

		constexpr int32 kMaxCallSettings = 8;
		Type identifiers[kMaxCallSettings];
		std::string values[kMaxCallSettings];
		const char *texts[kMaxCallSettings];
		int32 count = 0;

		std::string word;
		while (words >> word)
		{
			std::string::size_type equals = word.find('=');
			// Only the first '=' divides the word, so AB=x=y sets AB to "x=y", and an empty value
			// is accepted. Words are split at white space, so a value cannot contain any.
			if ((equals == std::string::npos) || (equals == 0) || (equals > 4) || (count == kMaxCallSettings))
			{
				if (TheEngine) TheEngine->Reportf(kReportError, "call: \"%s\" is not a setting of the form ID=value (at most %d)", word.c_str(), kMaxCallSettings);
				return;
			}

			identifiers[count] = toType(word.substr(0, equals));
			values[count] = word.substr(equals + 1);
			// texts points into the strings in values, which must therefore stay unchanged until
			// CallFunction has returned.
			texts[count] = values[count].c_str();
			count++;
		}

		static_cast<WorldMgr *>(command->GetCookie())->CallFunction(nodeName.c_str(), toType(functionText), identifiers, texts, count);
	}

	// Builds a world without touching currentWorld, which lets CheckWorld try one out while
	// another is running. The caller owns what is returned; null means failure, with the reason in
	// result. A registered constructor takes the place of the plain World.
	World *WorldMgr::BuildWorld(const char *name, EngineResult *result) const
	{
		if (!ResourceMgr::ValidResourceName(name))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "World name \"%s\" refused: it must be a relative resource name inside the data folder, without \"..\"", (name) ? name : "");
			*result = kWorldBadName;
			return (nullptr);
		}

		World *world = (worldConstructor) ? (*worldConstructor)(name, worldConstructorCookie) : new (std::nothrow) World(name);
		if (!world)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "World \"%s\" not loaded: the world constructor returned no world", name);
			*result = kWorldNoConstructor;
			return (nullptr);
		}

		// A world that built its root zone in code needs no file.
		if (!world->GetRootNode())
		{
			Zone *zone = nullptr;
			*result = ReadWorldResource(name, &zone);
			if (*result != kEngineOkay)
			{
				delete world;
				if (TheEngine) TheEngine->Reportf(kReportError, "World \"%s\" not loaded", name);
				return (nullptr);
			}

			world->SetRootNode(zone);
		}

		*result = kEngineOkay;
		return (world);
	}

	EngineResult WorldMgr::CheckWorld(const char *name) const
	{
		EngineResult result;
		// BuildWorld returns null on failure, and deleting null does nothing. The world is neither
		// preprocessed nor made current.
		delete BuildWorld(name, &result);
		return (result);
	}

	EngineResult WorldMgr::LoadWorld(const char *name)
	{
		// The new world is built before the running one goes, so a bad name or file leaves that one running.
		EngineResult result;
		World *world = BuildWorld(name, &result);
		if (!world) return (result);

		result = MakeCurrent(world, "World \"%s\" not loaded", name);
		if (result != kEngineOkay) return (result);

		if (TheEngine) TheEngine->Reportf(0, "world loaded %s", name);
		return (kEngineOkay);
	}

	// Takes over the world: on return it is either current or deleted. currentWorld is set before
	// Preprocess, so code that runs in there already finds the new world. If Preprocess fails, the
	// previous world has gone too and none is current. failureFormat must take name as its one
	// string argument.
	EngineResult WorldMgr::MakeCurrent(World *world, const char *failureFormat, const char *name)
	{
		UnloadWorld();

		currentWorld = world;
		EngineResult result = world->Preprocess();
		if (result != kEngineOkay)
		{
			currentWorld = nullptr;
			delete world;
			if (TheEngine) TheEngine->Reportf(kReportError, failureFormat, name);
		}

		return (result);
	}

	void WorldMgr::UnloadWorld()
	{
		World *world = currentWorld;
		if (world)
		{
			unloadedWorldCount++;
			// Each unloaded world is counted, but records stop at kMaxWorldRecords. The name and
			// statistics are copied here because they go with the world below.
			if (static_cast<int32>(unloadedWorlds.size()) < kMaxWorldRecords) unloadedWorlds.push_back({world->worldName, currentSavedGame, world->worldStatistics});
			currentSavedGame.clear();

			// Cleared before the delete, so that nothing running during the teardown reaches the
			// dying world through the manager.
			currentWorld = nullptr;
			delete world;
		}
	}

	void WorldMgr::Move()
	{
		if (currentWorld)
		{
			currentWorld->Move();
			// Interactions come after Move, when the colliders have travelled for this frame.
			currentWorld->Interact();
		}
	}

	void WorldMgr::Render()
	{
		if (currentWorld)
		{
			currentWorld->BeginRendering();
			currentWorld->Render();
			currentWorld->EndRendering();
		}
	}
}
