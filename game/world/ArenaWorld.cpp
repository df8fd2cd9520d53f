/*
 * Runs the arena's world from load to shutdown. Preprocess walks the zone tree, sorts its locator
 * markers into three lists and places the spectator camera. On each Interact, probes along the
 * fighters' view directions give their interactors a segment to test and record how far away the
 * thing they look at is; EndRendering then uses the local fighter's interaction node to decide
 * whether the HUD is drawn. The view passes from the spectator camera to a character camera in
 * SetCameraTarget and back in SetSpectatorView, while currentCamera keeps the choice between eye
 * and trailing throughout.
 */
#include "game/world/ArenaWorld.h"

#include <cmath>

#include "core/C4Engine.h"
#include "interface/C4Graphics.h"
#include "network/C4Messages.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"
#include "game/interface/FadingMessageInterface.h"
#include "game/actors/FighterController.h"
#include "game/scenery/PortalController.h"
#include "game/actors/SoldierController.h"

using namespace C4;

// currentCamera points at a member of this same object, either eyeCamera or trailingCamera, so it
// is never null and never deleted.
ArenaWorld::ArenaWorld(const char *name) : World(name, 0), spectatorCamera(ArenaApplication::GetFocalLength(), 1.0F, 0.3F), currentCamera(&eyeCamera)
{
}

ArenaWorld *ArenaWorld::GetCurrent()
{
	// The cast gives null both for no loaded world and for a world of another class, so callers
	// need only one test.
	return ((TheWorldMgr) ? dynamic_cast<ArenaWorld *>(TheWorldMgr->GetWorld()) : nullptr);
}

ArenaWorld::~ArenaWorld()
{
	// The locators belong to their zones; only the game's lists let go of them here.
	spawnLocatorList.RemoveAll();
	spectatorLocatorList.RemoveAll();
	benchmarkLocatorList.RemoveAll();
}

Marker *ArenaWorld::GetSpawnLocator(int32 index) const
{
	// The bound is spawnLocatorCount, which CollectLocators raises with each append: with 3
	// locators, index 2 is the last valid one, and 3 or −1 gives null.
	return (((index >= 0) && (index < spawnLocatorCount)) ? spawnLocatorList[index] : nullptr);
}

void ArenaWorld::CollectLocators(Zone *zone)
{
	Marker *marker = zone->GetFirstMarker();
	while (marker)
	{
		// The successor is fetched before the marker is appended to a game list, so the walk does
		// not depend on what the append does to the marker.
		Marker *next = marker->GetNextMarker();

		// Markers that are not locators, and locators of other types, are passed over.
		const LocatorMarker *locator = marker->GetLocatorMarker();
		if (locator)
		{
			Type type = locator->GetLocatorType();
			if (type == kLocatorBenchmark)
			{
				benchmarkLocatorList.Append(marker);
			}
			else if (type == kLocatorSpectator)
			{
				spectatorLocatorList.Append(marker);
			}
			else if (type == kLocatorSpawn)
			{
				spawnLocatorList.Append(marker);
				spawnLocatorCount++;
			}
		}

		marker = next;
	}

	// A zone's own markers come before those of its subzones, so this depth-first order decides
	// which spawn locator gets which index.
	for (Zone *subzone = zone->GetFirstSubzone(); subzone; subzone = zone->GetNextSubzone(subzone))
	{
		CollectLocators(subzone);
	}
}

EngineResult ArenaWorld::Preprocess()
{
	// A failure of the base class ends the load here, before any locator is collected.
	EngineResult result = World::Preprocess();
	if (result != kEngineOkay) return (result);

	// The spectator camera shows the world until SetCameraTarget is called; resetting
	// currentCamera means that the first character is then seen through its own eyes.
	SetCamera(&spectatorCamera);
	currentCamera = &eyeCamera;
	spawnLocatorCount = 0;

	Zone *root = GetRootNode();
	if (root) CollectLocators(root);

	const Marker *marker = spectatorLocatorList.First();
	if (marker)
	{
		// The marker looks along its first axis. Azimuth is that axis's angle in the horizontal
		// plane, altitude its angle above it: (0.6, 0, 0.8) gives azimuth 0 and altitude
		// atan2(0.8, 0.6), about 0.93 radians. An axis pointing straight up still works, since
		// atan2 accepts a horizontal length of 0.
		Vector3D x = marker->GetWorldTransform()[0];
		float azimuth = std::atan2(x.y, x.x);
		float altitude = std::atan2(x.z, std::sqrt(x.x * x.x + x.y * x.y));
		SetSpectatorView(marker->GetWorldPosition(), azimuth, altitude);
	}
	else
	{
		// Without a spectator locator the camera stands one unit above the origin and keeps the
		// angles it already has.
		spectatorCamera.SetNodePosition(Point3D(0.0F, 0.0F, 1.0F));
		spectatorCamera.SetViewAngles(Point3D(0.0F, 0.0F, 1.0F), spectatorCamera.GetAzimuth(), spectatorCamera.GetAltitude());
	}

	if (TheEngine) TheEngine->Report("Generating World", 0);
	return (kEngineOkay);
}

void ArenaWorld::Interact()
{
	if (TheMessageMgr)
	{
		bool server = TheMessageMgr->Server();
		ArenaPlayer *localPlayer = ArenaPlayer::GetLocal();

		for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
		{
			ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
			FighterController *fighter = (player) ? player->GetPlayerController() : nullptr;
			if (!fighter) continue;

			// A client measures only for its own view and for beams, which need the distance to draw.
			if ((!server) && (player != localPlayer) && (!fighter->GetBeamNode())) continue;

			const Node *model = fighter->GetTargetNode();
			if (!model) continue;

			// Both probes start 1.6 above the model's position. For a model at the origin looking
			// along +x, the interaction probe ends at (2, 0, 1.6) and the target query at (100, 0,
			// 1.6).
			Point3D eye = model->GetWorldPosition() + Vector3D(0.0F, 0.0F, kEyeHeight);
			const Vector3D& direction = fighter->GetViewDirection();
			fighter->GetFighterInteractor()->SetInteractionProbe(eye, eye + direction * kInteractionDistance);

			// These values stand when the query hits nothing or meets a portal, so a distance of 0
			// means that there is no target, not that one is touching the eye.
			float distance = 0.0F;
			ArenaPlayer *target = nullptr;

			CollisionData data;
			int32 state = QueryWorld(eye, eye + direction * kTargetDistance, 0.0F, kColliderViewProbe, &data, nullptr);
			if (state == kCollisionGeometry)
			{
				// Geometry without a controller is ordinary scenery and is measured like any
				// other.
				const Node *geometry = data.geometryNode;
				const Controller *controller = (geometry) ? geometry->GetController() : nullptr;

				// Looking into a portal is looking at nothing.
				if ((!controller) || (controller->GetControllerType() != kControllerPortal)) distance = data.param * kTargetDistance;
			}
			else if (state == kCollisionCollider)
			{
				// The hit parameter is a fraction of the probe's length: 0.25 means 25 units. Any
				// collider sets the distance, but only a soldier also supplies a player for the
				// name display.
				distance = data.param * kTargetDistance;

				const FighterController *soldier = dynamic_cast<const FighterController *>(data.collider);
				if ((soldier) && (soldier->GetControllerType() == kControllerSoldier)) target = soldier->GetFighterPlayer();
			}

			// The distance is stored even when it is 0, so a value from an earlier frame does not
			// linger.
			fighter->SetTargetDistance(distance);

			// The name display belongs to the local view alone; it is handed null when no soldier
			// is in line.
			if ((player == localPlayer) && (TheMessageMgr->Multiplayer()) && (theTargetNameInterface))
			{
				theTargetNameInterface->SetTarget(target);
			}
		}
	}

	// The base runs after the loop, so it works with the probes set for this frame, and it runs
	// even without a message manager.
	World::Interact();
}

void ArenaWorld::EndRendering()
{
	World::EndRendering();

	const FighterController *fighter = ArenaPlayer::GetLocalController();
	if ((!fighter) || (!TheArenaApplication) || (!TheGraphicsMgr)) return;
	// Cross type 0 leaves out the whole HUD render list, not just the crosshair.
	if (TheArenaApplication->GetCrosshair()->GetCrossType() == 0) return;

	const Node *node = fighter->GetFighterInteractor()->GetInteractionNode();
	// The HUD is held back only while the interaction node is an effect; with no node, or a node
	// of another type, it is drawn.
	if ((!node) || (node->GetNodeType() != kNodeEffect)) TheGraphicsMgr->DrawRenderList(TheArenaApplication->GetHudRenderList());
}

void ArenaWorld::SetCameraTarget(Node *model)
{
	// Both cameras get the model although only one is shown, so ToggleCamera can switch without
	// setting a target again.
	eyeCamera.SetTargetModel(model);
	trailingCamera.SetTargetModel(model);
	SetCamera(currentCamera);
}

void ArenaWorld::SetSpectatorView(const Point3D& position, float azimuth, float altitude)
{
	// currentCamera is left alone here, so the player's choice of eye or trailing returns with the
	// next SetCameraTarget.
	eyeCamera.SetTargetModel(nullptr);
	trailingCamera.SetTargetModel(nullptr);
	SetCamera(&spectatorCamera);

	spectatorCamera.SetAzimuth(azimuth);
	spectatorCamera.SetAltitude(altitude);
	spectatorCamera.SetViewAngles(position, azimuth, altitude);
}

void ArenaWorld::ToggleCamera()
{
	if (!ArenaPlayer::GetLocalController()) return;

	// The casts give both branches the common base type, which the conditional operator needs for
	// two different camera classes.
	currentCamera = (currentCamera == &eyeCamera) ? static_cast<CharacterCamera *>(&trailingCamera) : static_cast<CharacterCamera *>(&eyeCamera);
	SetCamera(currentCamera);
	UpdateFirstPersonModel();
}

void ArenaWorld::UpdateFirstPersonModel()
{
	FighterController *fighter = ArenaPlayer::GetLocalController();
	if (!fighter) return;

	// The mask follows from currentCamera and the local model, so it has to be set again when
	// either changes; ToggleCamera does so after its switch.
	SetModelExclusionMask(fighter->GetTargetNode(), (currentCamera == &eyeCamera) ? 1 : 0);
}

void ArenaWorld::SetFocalLength(float focalLength)
{
	// All three cameras change together, so switching between them does not alter the field of
	// view.
	spectatorCamera.SetFocalLength(focalLength);
	eyeCamera.SetFocalLength(focalLength);
	trailingCamera.SetFocalLength(focalLength);
}
