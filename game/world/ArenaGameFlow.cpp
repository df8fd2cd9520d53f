// The game flow of the application: starting, saving, restoring, hosting, joining and leaving games, spawning the
// players' soldiers, the server's per-frame bookkeeping, and the console commands.

#include "game/world/ArenaApplication.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "cameras/C4BenchmarkCamera.h"
#include "network/C4ControllerMessage.h"
#include "world/C4Entity.h"
#include "network/C4Network.h"
#include "core/C4Text.h"
#include "core/C4Time.h"

#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaWorld.h"
#include "game/actors/CreateFighterMessage.h"
#include "game/interface/FadingMessageInterface.h"
#include "game/actors/FighterController.h"
#include "game/interface/HeadsUpDisplay.h"
#include "game/interface/MainMenuWindow.h"
#include "game/interface/ScoreboardInterface.h"
#include "game/world/SavedPlayerProperty.h"
#include "game/actors/SoldierController.h"

using namespace C4;

namespace
{
	// A new soldier stands on the ground of its spawn point.
	constexpr uint32 kSpawnCharacterFlags = kCharacterGround | FighterController::kSpawnCharacterFlags;

	// The player list in scoreboard messages of at most eight entries, from the first player on.
	void SendScoreboard(const ArenaPlayer *receiver)
	{
		const Player *player = TheMessageMgr->GetFirstPlayer();
		int32 remaining = TheMessageMgr->GetPlayerCount();
		while ((player) && (remaining > 0))
		{
			int32 count = (remaining < kMaxScoreboardEntryCount) ? remaining : kMaxScoreboardEntryCount;
			ScoreboardMessage message(count);
			for (int32 i = 0; i < count; i++, player = player->Next())
			{
				const ArenaPlayer *arenaPlayer = ArenaPlayer::Get(const_cast<Player *>(player));
				ScoreboardEntry *entry = message.GetEntry(i);
				entry->playerKey = player->GetPlayerKey();
				entry->score = (arenaPlayer) ? arenaPlayer->GetScore() : 0;
				entry->ping = player->GetPing();
			}

			receiver->SendMessage(message);
			remaining -= count;
		}
	}
}

EngineResult ArenaApplication::LoadGameWorld(const char *name)
{
	// A world that cannot be loaded must not end the game that runs.
	EngineResult result = TheWorldMgr->CheckWorld(name);
	if (result != kEngineOkay) return (result);

	delete theMainMenuWindow;
	ExitGame(false);
	return (TheWorldMgr->LoadWorld(name));
}

EngineResult ArenaApplication::StartSinglePlayer(const char *name)
{
	EngineResult result = LoadGameWorld(name);
	if (result != kEngineOkay) return (result);

	// Without its player the world could not be played: no game is left half started.
	result = TheMessageMgr->BeginSinglePlayerGame();
	if (result != kEngineOkay)
	{
		ExitGame(true);
		return (result);
	}

	return (SpawnPlayer(ArenaPlayer::GetLocal()));
}

EngineResult ArenaApplication::SaveGame(const char *name)
{
	World *world = TheWorldMgr->GetWorld();
	Zone *root = (world) ? world->GetRootNode() : nullptr;

	// The character goes into the save inside a property of the root zone, which lives only for the save. A player
	// who has died saves none, so the save restores with a spectator rather than with a record that cannot be read.
	SavedPlayerProperty *property = nullptr;
	ArenaPlayer *player = ArenaPlayer::GetLocal();
	FighterController *fighter = ((player) && (player->GetPlayerState().health > 0)) ? player->GetPlayerController() : nullptr;
	const Node *model = (fighter) ? fighter->GetTargetNode() : nullptr;
	if ((root) && (model))
	{
		property = new (std::nothrow) SavedPlayerProperty(fighter, model->GetWorldPosition(), player->GetPlayerState());
		if ((property) && (!root->AddProperty(property)))
		{
			delete property;
			property = nullptr;
		}
	}

	EngineResult result = TheWorldMgr->SaveDeltaWorld(name);
	delete property;
	return (result);
}

EngineResult ArenaApplication::RestoreGame(const char *name)
{
	// A save that cannot be restored must not end the game that runs.
	EngineResult result = TheWorldMgr->CheckDeltaWorld(name);
	if (result != kEngineOkay) return (result);

	delete theMainMenuWindow;
	ExitGame(false);
	result = TheMessageMgr->BeginSinglePlayerGame();
	if (result == kEngineOkay) result = TheWorldMgr->RestoreDeltaWorld(name);
	if (result != kEngineOkay) return (result);

	ArenaWorld *world = ArenaWorld::GetCurrent();
	Zone *root = (world) ? world->GetRootNode() : nullptr;
	SavedPlayerProperty *property = (root) ? dynamic_cast<SavedPlayerProperty *>(root->GetProperty(kPropertySavedPlayer)) : nullptr;

	// A game saved while the player was dead, or one whose character cannot be built, is restored with a spectator.
	ArenaPlayer *player = ArenaPlayer::GetLocal();
	if ((!property) || (!player) || (!property->GetSavedController()))
	{
		delete property;
		return (kEngineOkay);
	}

	Entity *entity = Entity::Get(kEntitySoldier);
	FighterController *fighter = (entity) ? dynamic_cast<FighterController *>(property->GetSavedController()) : nullptr;
	if (!fighter)
	{
		delete entity;
		delete property;
		return (kEngineOkay);
	}

	property->TakeSavedController();

	// The speed boost's timer is not saved, so the restored player runs at normal speed.
	ArenaPlayerState state = property->GetSavedState();
	state.speedState = kSpeedStateNormal;
	player->AttachController(fighter, &state);

	entity->SetNodeFlags(kNodeNonpersistent);
	entity->SetController(fighter);

	const Point3D& position = property->GetSavedPosition();
	Zone *zone = world->FindZone(position, false);
	if (!zone) zone = root;
	entity->SetNodePosition(zone->GetInverseWorldTransform() * position);
	zone->AppendNewSubnode(entity);
	fighter->OccupyTriggers();

	world->SetCameraTarget(entity);
	HeadsUpDisplay::New();
	if (theHeadsUpDisplay) theHeadsUpDisplay->UpdateAll();

	delete property;
	return (kEngineOkay);
}

void ArenaApplication::RestorePlayerGame(const char *name)
{
	EngineResult result = RestoreGame(name);
	if (result == kEngineOkay) return;

	ReportGameFailure(StringID('RSTR', 'FAIL'), name, result);
	if (!TheWorldMgr->GetWorld()) MainMenuWindow::Open();
}

void ArenaApplication::ReportGameFailure(const StringID& label, const char *name, EngineResult result)
{
	char code[5];
	char line[kMaxLogLineLength + 1];
	const char *text = (TheArenaApplication) ? TheArenaApplication->GetString(label) : StringTable::kMissingString;
	std::snprintf(line, sizeof(line), "%s%s (%s)", text, name, TypeToText(result, code));
	AddLogMessage(line);
}

EngineResult ArenaApplication::HostGame(const char *name, uint32 flags)
{
	EngineResult result = LoadGameWorld(name);
	if (result != kEngineOkay) return (result);

	gameFlags = flags;

	NetworkMgr *network = TheNetworkMgr;
	if (network)
	{
		network->SetProtocol(kHostProtocol);
		network->SetPortNumber(kHostPort);
		network->SetBroadcastPortNumber(kHostPort);
	}

	// A world without the game that was to run in it is not left loaded behind the menu.
	result = TheMessageMgr->BeginMultiplayerGame(true);
	if (result != kEngineOkay)
	{
		ExitGame(true);
		return (result);
	}

	if (flags & kGameObserverHost)
	{
		ArenaPlayer *player = ArenaPlayer::GetLocal();
		if (player) player->SetPlayerFlags(kPlayerObserver);
	}

	return (kEngineOkay);
}

EngineResult ArenaApplication::ClientLoadWorld(const char *name, uint32 flags)
{
	if (flags & kGameObserverHost)
	{
		ArenaPlayer *host = ArenaPlayer::Get(TheMessageMgr->GetPlayer(kPlayerServer));
		if (host) host->SetPlayerFlags(host->GetPlayerFlags() | kPlayerObserver);
	}

	gameFlags = 0;
	return (TheWorldMgr->LoadWorld(name));
}

void ArenaApplication::ExitGame(bool unloadWorld)
{
	if (TheMessageMgr) TheMessageMgr->EndGame();
	gameFlags = 0;
	if ((unloadWorld) && (TheWorldMgr)) TheWorldMgr->UnloadWorld();

	if (theUsePromptInterface) theUsePromptInterface->Clear();
	if (theTargetNameInterface) theTargetNameInterface->Clear();
	delete theScoreboardInterface;
	delete theHeadsUpDisplay;
}

EngineResult ArenaApplication::SpawnPlayer(ArenaPlayer *player)
{
	ArenaWorld *world = ArenaWorld::GetCurrent();
	if ((!world) || (!player) || (world->GetSpawnLocatorCount() == 0)) return (kEngineOkay);
	if ((player->GetPlayerController()) || (player->GetSpawnPending())) return (kEngineOkay);

	const Marker *locator = world->GetSpawnLocator(Math::Random(world->GetSpawnLocatorCount()));
	int32 controllerIndex = world->NewControllerIndex();
	if (!locator) return (kEngineOkay);
	if (controllerIndex == 0) return (kGameNoControllerIndex);

	Vector3D x = locator->GetWorldTransform()[0];
	float azimuth = std::atan2(x.y, x.x);

	const Vector3D up(0.0F, 0.0F, 1.0F);
	const Vector3D none(0.0F, 0.0F, 0.0F);
	TheMessageMgr->SendMessageAll(CreateSoldierMessage(controllerIndex, locator->GetWorldPosition(), azimuth, 0.0F, up, none, none, kSpawnCharacterFlags, 0, kWeaponBlaster, player->GetPlayerKey()));

	player->SetSpawnPending(true);
	player->SetProtectionTimer(kSpawnProtectionTime);
	TheMessageMgr->SendMessageAll(ControllerMessage(kFighterMessageEnableProtection, controllerIndex));
	return (kEngineOkay);
}

void ArenaApplication::ApplicationTask()
{
	if (!TheMessageMgr) return;

	int32 dt = (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
	{
		ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
		if (player) ReportLeftOutLines(player, player->AgeLogLines(dt));
	}

	if (!TheMessageMgr->Server()) return;

	for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
	{
		ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
		if (!player) continue;

		uint32 flags = player->GetPlayerFlags();

		// A score message at most every 150 ms, and only when the score changed.
		int32 time = player->GetScoreTimer() - dt;
		if (time < 0) time = 0;
		if ((time == 0) && (flags & kPlayerScoreChanged))
		{
			time = kScoreInterval;
			flags &= ~kPlayerScoreChanged;
			player->SetPlayerFlags(flags);
			player->SendMessage(ScoreMessage(player->GetScore()));
		}

		player->SetScoreTimer(time);

		if (flags & kPlayerScoreboardOpen)
		{
			time = player->GetScoreboardTimer() - dt;
			if (time < 1)
			{
				time = kScoreboardInterval;
				SendScoreboard(player);
			}

			player->SetScoreboardTimer(time);
		}

		if (player->GetRespawnTimer() >= 0) player->SetRespawnTimer(player->GetRespawnTimer() - dt);

		if (player->GetProtectionTimer() >= 0)
		{
			time = player->GetProtectionTimer() - dt;
			player->SetProtectionTimer(time);

			const FighterController *fighter = player->GetPlayerController();
			if ((time < 0) && (fighter)) TheMessageMgr->SendMessageAll(ControllerMessage(kFighterMessageDisableProtection, fighter->GetControllerIndex()));
		}
	}
}

bool ArenaApplication::ReadSaveName(const char *text, char (&name)[kMaxSaveNameLength + 2])
{
	// One character more than a name may have tells a longer name from one that fits.
	Engine::ReadString(text, name, kMaxSaveNameLength + 1);
	if (Text::GetTextLength(name) <= kMaxSaveNameLength) return (name[0] != 0);

	TheEngine->Reportf(kReportError, "Saved game name refused: it has more than %d characters", kMaxSaveNameLength);
	return (false);
}

void ArenaApplication::SaveCommand(Command *, const char *text)
{
	char name[kMaxSaveNameLength + 2];
	if ((ReadSaveName(text, name)) && (TheArenaApplication)) TheArenaApplication->SaveGame(name);
}

void ArenaApplication::RestoreCommand(Command *, const char *text)
{
	char name[kMaxSaveNameLength + 2];
	if ((ReadSaveName(text, name)) && (TheArenaApplication)) TheArenaApplication->RestorePlayerGame(name);
}

void ArenaApplication::BenchCommand(Command *, const char *)
{
	World *world = (TheWorldMgr) ? TheWorldMgr->GetWorld() : nullptr;
	if (!world)
	{
		if (TheEngine) TheEngine->Report("bench: no world is loaded, so there is none to fly through; start a game first", kReportError);
		return;
	}

	ArenaWorld *arenaWorld = dynamic_cast<ArenaWorld *>(world);
	const Marker *marker = (arenaWorld) ? arenaWorld->GetBenchmarkLocator() : nullptr;

	// The engine owns the camera once the benchmark begins.
	BenchmarkCamera *camera = new (std::nothrow) BenchmarkCamera(GetFocalLength(), 1.0F);
	if (camera) camera->BeginBenchmark(world, marker);
}
