#include "world/C4World.h"

#include <new>

#include "cameras/C4BenchmarkCamera.h"
#include "physics/C4Collision.h"
#include "core/C4Engine.h"
#include "core/C4Resource.h"
#include "core/C4Time.h"
#include "world/C4WorldFile.h"

namespace C4
{
	WorldMgr *TheWorldMgr = nullptr;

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

	World::World(const char *name, uint32 flags) : worldName((name) ? name : ""), worldFlags(flags)
	{
	}

	World::~World()
	{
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
		if (zone == rootZone) return;

		delete rootZone;
		rootZone = zone;
		if (zone) zone->nodeWorld = this;
	}

	EngineResult World::Preprocess()
	{
		if (!rootZone)
		{
			Zone *zone = nullptr;
			EngineResult result = ReadWorldResource(worldName.c_str(), &zone);
			if (result != kEngineOkay) return (result);

			SetRootNode(zone);
		}

		if (rootZone) rootZone->Preprocess();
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

		colliderList.Walk([](Collider *collider)
		{
			collider->Travel();
		});

		if (worldCamera) worldCamera->Move();

		particleSystemList.Walk([](ParticleSystem *system)
		{
			system->Move();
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

		if ((worldCamera) && (worldCamera->cameraWorld == this)) worldCamera->cameraWorld = nullptr;
		worldCamera = camera;
		if (camera) camera->cameraWorld = this;
	}

	void World::CameraDestroyed(Camera *camera)
	{
		if (worldCamera == camera) worldCamera = nullptr;
	}

	bool World::DetectCollision(const Point3D& p1, const Point3D& p2, float radius, CollisionHit *hit, Geometry **hitGeometry) const
	{
		bool found = false;
		for (Geometry *geometry = geometryList.First(); geometry; geometry = geometry->ListElement<Geometry>::Next())
		{
			if (!geometry->Enabled()) continue;

			CollisionHit candidate;
			if ((geometry->SweepSphere(p1, p2, radius, &candidate)) && ((!found) || (candidate.fraction < hit->fraction)))
			{
				*hit = candidate;
				if (hitGeometry) *hitGeometry = geometry;
				found = true;
			}
		}

		return (found);
	}

	void World::DetectCollisions()
	{
		for (Collider *collider = colliderList.First(); collider; collider = WorldList<Collider>::Next(collider))
		{
			collider->BeginCollisionPass();
		}

		for (Collider *collider = colliderList.First(); collider; collider = WorldList<Collider>::Next(collider))
		{
			Node *node = collider->GetColliderNode();
			if ((node) && (!node->Enabled())) continue;

			// A collider that does not move cannot run into geometry.
			if ((!(collider->GetExclusionMask() & kColliderExcludeGeometry)) && (SquaredMag(collider->GetColliderMotion()) > 0.0F))
			{
				for (Geometry *geometry = geometryList.First(); geometry; geometry = geometry->ListElement<Geometry>::Next())
				{
					if (geometry->Enabled()) collider->DetectGeometryCollision(geometry);
				}
			}

			for (Collider *other = colliderList.First(); other; other = WorldList<Collider>::Next(other))
			{
				if ((other == collider) || (collider->Excludes(other))) continue;

				Node *otherNode = other->GetColliderNode();
				if ((otherNode) && (!otherNode->Enabled())) continue;

				collider->DetectColliderCollision(other);
			}

			// A collider that stays against the same thing frame after frame counts one contact.
			int32 state = collider->GetCollisionState();
			const CollisionData& data = collider->GetCollisionData();
			const void *contact = (state == kCollisionGeometry) ? static_cast<const void *>(data.geometryNode.GetTarget()) : ((state == kCollisionCollider) ? static_cast<const void *>(data.collider) : nullptr);
			if ((contact) && (contact != collider->previousContact))
			{
				if (state == kCollisionGeometry) worldStatistics.geometryCollisions++;
				else worldStatistics.colliderCollisions++;
			}

			collider->previousContact = contact;
		}
	}

	void World::AddController(Controller *controller)
	{
		controllerList.Add(controller);
		controller->controllerWorld = this;
	}

	void World::RemoveController(Controller *controller)
	{
		controllerList.Remove(controller);
		controller->controllerWorld = nullptr;
	}

	int32 World::NewControllerIndex()
	{
		// Indices from the world file may already be taken; the counter steps past them.
		while ((nextControllerIndex <= 65535) && (GetController(nextControllerIndex))) nextControllerIndex++;
		return ((nextControllerIndex <= 65535) ? nextControllerIndex++ : 0);
	}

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
	}

	void World::RemoveCollider(Collider *collider)
	{
		colliderList.Remove(collider);
		collider->colliderWorld = nullptr;

		// Nobody keeps a contact with a collider that has gone.
		for (Collider *other = colliderList.First(); other; other = WorldList<Collider>::Next(other))
		{
			if (other->collisionData.collider == collider) other->collisionData.collider = nullptr;
		}
	}

	void World::AddGeometry(Geometry *geometry)
	{
		if (!geometryList.Member(geometry)) geometryList.Append(geometry);
	}

	void World::RemoveGeometry(Geometry *geometry)
	{
		geometryList.Remove(geometry);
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
			char typeText[5], subtypeText[5];
			const Point3D& p = node->GetWorldPosition();
			TheEngine->Reportf(kReportTrace, "node created %s/%s %.4f %.4f %.4f", TypeToText(node->GetNodeType(), typeText), (subtype != 0) ? TypeToText(subtype, subtypeText) : "-", p.x, p.y, p.z);
		}
	}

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

	WorldMgr::WorldMgr() = default;

	WorldMgr::~WorldMgr()
	{
		UnloadWorld();
	}

	EngineResult WorldMgr::LoadWorld(const char *name)
	{
		UnloadWorld();

		if (!ResourceMgr::ValidResourceName(name))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "World name \"%s\" refused: it must be a relative resource name inside the data folder, without \"..\"", (name) ? name : "");
			return (kWorldBadName);
		}

		World *world = (worldConstructor) ? (*worldConstructor)(name, worldConstructorCookie) : new (std::nothrow) World(name);
		if (!world)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "World \"%s\" not loaded: the world constructor returned no world", name);
			return (kWorldNoConstructor);
		}

		// The world is current while it preprocesses, so the module's code can find it.
		currentWorld = world;
		EngineResult result = world->Preprocess();
		if (result != kEngineOkay)
		{
			currentWorld = nullptr;
			delete world;
			if (TheEngine) TheEngine->Reportf(kReportError, "World \"%s\" not loaded", name);
			return (result);
		}

		if (TheEngine) TheEngine->Reportf(0, "world loaded %s", name);
		return (kEngineOkay);
	}

	void WorldMgr::UnloadWorld()
	{
		World *world = currentWorld;
		if (world)
		{
			currentWorld = nullptr;
			delete world;
		}
	}

	void WorldMgr::Move()
	{
		if (currentWorld)
		{
			currentWorld->Move();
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
