/*
 * Installs the sample's hooks in the engine and sets up a walkable world with a soldier in it. The
 * constructor registers the soldier, the spawn locator, the world constructor and the movement
 * actions; the destructor unloads the world and withdraws the hooks. LoadWorld builds the soldier
 * at the spawn locator, attaches its controller and points the chase camera at it. The walker link
 * joins the parts: LoadWorld sets it, and the movement actions reach the character through it.
 */
#include "WalkerApplication.h"

#include <new>

#include "core/C4Engine.h"
#include "world/C4Entity.h"
#include "network/C4Messages.h"

#include "WalkAction.h"
#include "WalkerWorld.h"

using namespace C4;

namespace Kelvane
{
	WalkerApplication *TheWalkerApplication = nullptr;

	namespace
	{
		constexpr Type kEntitySoldier = 'sold';

		struct WalkActionDescription
		{
			Type type;
			uint32 bit;
		};

		// The rows line up with walkAction. A missing row would be filled with zeros and yield an
		// action of type 0 with no movement bit.
		constexpr WalkActionDescription walkActionTable[WalkerApplication::kActionCount] =
		{
			{'frwd', kMovementForward}, {'bkwd', kMovementBackward}, {'left', kMovementLeft},
			{'rght', kMovementRight}, {'jump', kMovementJump}, {'down', kMovementDown}
		};
	}

	WalkerApplication::WalkerApplication() :
			Singleton<WalkerApplication>(TheWalkerApplication),
			displayEventHandler(&HandleDisplayEvent),
			soldierRegistration(kEntitySoldier, "model/Soldier/Soldier", 1, WalkerController::kControllerType),
			spawnRegistration(WalkerWorld::kLocatorSpawn, "Spawn Location")
	{
		if (TheDisplayMgr) TheDisplayMgr->InstallDisplayEventHandler(&displayEventHandler);

		soldierRegistration.SetEntityParameter(0, 0.35F);
		soldierRegistration.SetEntityParameter(1, 2.0F);
		soldierRegistration.SetEntityParameter(2, 0.0F);
		soldierRegistration.SetEntityColor(ColorRGB(1.0F, 0.0F, 0.0F));

		if (TheInputMgr)
		{
			// The current escape handler is saved before it is replaced, so the destructor can put
			// it back.
			savedInputHandler.proc = TheInputMgr->GetEscapeProc();
			savedInputHandler.cookie = TheInputMgr->GetEscapeCookie();
			TheInputMgr->SetEscapeProc(&HandleInputCallback, this);
		}

		if (TheWorldMgr) TheWorldMgr->SetWorldConstructor(&ConstructWorld, nullptr);

		for (int32 k = 0; k < kActionCount; k++)
		{
			// An action that cannot be made is left out; the others still work.
			WalkAction *action = new (std::nothrow) WalkAction(walkActionTable[k].type, walkActionTable[k].bit);
			// The pointer is stored even when it is null or there is no input manager; the
			// destructor deletes each entry either way.
			walkAction[k] = action;
			if ((action) && (TheInputMgr)) TheInputMgr->AddAction(action);
		}

		walker = nullptr;
	}

	WalkerApplication::~WalkerApplication()
	{
		if (TheWorldMgr)
		{
			// The world goes first, while the application that its objects and the actions refer
			// to still exists.
			TheWorldMgr->UnloadWorld();
			TheWorldMgr->SetWorldConstructor(nullptr, nullptr);
		}

		// The single-player game that LoadWorld began ends with the module.
		if (TheMessageMgr) TheMessageMgr->EndGame();
		walker = nullptr;

		for (int32 k = kActionCount - 1; k >= 0; k--)
		{
			delete walkAction[k];
			walkAction[k] = nullptr;
		}

		// The installed handler carries this object as its cookie, so it must not outlive the
		// application.
		if (TheInputMgr) TheInputMgr->SetEscapeProc(savedInputHandler.proc, savedInputHandler.cookie);
	}

	// LoadWorld also compares this function's address with the installed constructor to tell
	// whether the loaded world is a WalkerWorld.
	World *ConstructWorld(const char *name, void *)
	{
		return (new (std::nothrow) WalkerWorld(name));
	}

	void HandleDisplayEvent(DisplayEventType, int32, void *)
	{
	}

	// While this is installed, the escape key does nothing.
	void HandleInputCallback(void *)
	{
	}

	EngineResult WalkerApplication::LoadWorld(const char *name)
	{
		if (!TheWorldMgr) return (kWorldNotLoaded);

		// The old walker goes with the old world; a world that could not even be built leaves both running.
		World *previousWorld = TheWorldMgr->GetWorld();
		// A plain pointer is enough here, because it is used again only if the same world is still
		// loaded.
		WalkerController *previousWalker = walker.GetTarget();
		walker = nullptr;

		EngineResult result = TheWorldMgr->LoadWorld(name);
		if (result != kEngineOkay)
		{
			// An unchanged world means the old walker is still in it, so the link is restored. The
			// null test matters: with no world before or after, the two pointers would be equal as
			// well.
			if ((previousWorld) && (TheWorldMgr->GetWorld() == previousWorld)) walker = previousWalker;
			return (result);
		}

		// Another module's world constructor may have been installed since; only a walker world has a spawn locator.
		World *world = TheWorldMgr->GetWorld();
		if ((!world) || (TheWorldMgr->GetWorldConstructor() != &ConstructWorld)) return (kEngineOkay);

		// The cast is unchecked and relies on the constructor comparison above.
		WalkerWorld *walkerWorld = static_cast<WalkerWorld *>(world);
		Marker *locator = walkerWorld->GetSpawnLocator();
		// A world without a spawn locator still counts as loaded; it just gets no soldier, no game
		// and no chase camera target.
		if (!locator) return (kEngineOkay);

		if (TheMessageMgr) TheMessageMgr->BeginSinglePlayerGame();

		Entity *entity = Entity::Get(kEntitySoldier);
		if (!entity)
		{
			if (TheEngine) TheEngine->Report("The soldier could not be built; the world runs without it", kReportError);
			return (kEngineOkay);
		}

		WalkerController *controller = new (std::nothrow) WalkerController(locator->GetWorldPosition());
		if (!controller)
		{
			// The entity is in no zone yet, so nothing else would delete it.
			delete entity;
			if (TheEngine) TheEngine->Report("The soldier's controller could not be made; the world runs without it", kReportError);
			return (kEngineOkay);
		}

		// The controller is attached before the entity joins a zone, so the soldier enters the
		// world complete.
		entity->SetController(controller);
		walker = controller;

		// The soldier joins the zone that holds its locator; the root node serves when the locator
		// has none.
		Zone *zone = locator->GetOwningZone();
		if (zone) zone->AppendNewSubnode(entity);
		else world->GetRootNode()->AppendNewSubnode(entity);

		ChaseCamera *camera = walkerWorld->GetChaseCamera();
		// ChaseCamera::Move ignores an entity without a walker controller, so the target is useful
		// only because the controller was set above.
		camera->SetTarget(entity);
		world->SetCamera(camera);
		return (kEngineOkay);
	}

	void WalkerApplication::UnloadWorld()
	{
		if (TheWorldMgr) TheWorldMgr->UnloadWorld();
		if (TheMessageMgr) TheMessageMgr->EndGame();
		// With the link empty, movement keys pressed or released after this have no effect.
		walker = nullptr;
	}
}
