/*
 * Turns key presses and releases into messages to the server or into local commands. Movement,
 * fire and weapon actions look up the local player's character when the key changes, and send its
 * current view angles or aim point where the message needs them. Without a character, movement
 * keys drive the spectator camera and a fire key asks for a spawn. FireAction remembers what its
 * press started, so Begin and End work as a pair; the other actions keep no state between calls.
 */
#include "game/world/ArenaActions.h"

#include "network/C4Messages.h"
#include "world/C4World.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/world/ArenaWorld.h"
#include "game/actors/FighterController.h"
#include "game/interface/ChatWindow.h"
#include "game/interface/ScoreboardInterface.h"

using namespace C4;

namespace
{
	void SendToServer(const Message& message)
	{
		TheMessageMgr->SendMessage(kPlayerServer, message);
	}

	// The save of the quick save and quick load keys.
	const char kQuickSaveName[] = "QuickSave";
}

MovementAction::MovementAction(Type type, uint32 movement, uint32 spectator) : Action(type), movementBits(movement), spectatorBits(spectator)
{
}

MovementAction::~MovementAction() = default;

// Takes one of two routes: with a character the press becomes a message and the camera is left
// alone; without one it only touches the camera.
void MovementAction::Begin()
{
	FighterController *fighter = ArenaPlayer::GetLocalController();
	if (fighter)
	{
		SendToServer(MovementMessage(kMessageBeginMovement, static_cast<int32>(movementBits), fighter->GetViewAzimuth(), fighter->GetViewAltitude()));
		return;
	}

	ArenaWorld *world = ArenaWorld::GetCurrent();
	if (world)
	{
		SpectatorCamera *camera = world->GetSpectatorCamera();
		// Sets just this key's bits, so several held keys add up.
		camera->SetSpectatorFlags(camera->GetSpectatorFlags() | spectatorBits);
	}
}

void MovementAction::End()
{
	FighterController *fighter = ArenaPlayer::GetLocalController();
	// Depends on a character existing now, not at the press, so a key pressed as a spectator and
	// released after the spawn still sends this end message.
	if (fighter) SendToServer(MovementMessage(kMessageEndMovement, static_cast<int32>(movementBits), fighter->GetViewAzimuth(), fighter->GetViewAltitude()));

	// A key held across a spawn began on the spectator camera, so its release always stops it there.
	ArenaWorld *world = ArenaWorld::GetCurrent();
	if (world)
	{
		SpectatorCamera *camera = world->GetSpectatorCamera();
		// Clears only this key's bits; other held keys keep moving the camera. Clearing bits that
		// were never set changes nothing.
		camera->SetSpectatorFlags(camera->GetSpectatorFlags() & ~spectatorBits);
	}
}

FireAction::FireAction(Type type) : Action(type)
{
}

FireAction::~FireAction() = default;

void FireAction::Begin()
{
	// Cleared first, so a press that only asks for a spawn, or finds no player, leaves End nothing
	// to send.
	beginType = 0;

	ArenaPlayer *player = ArenaPlayer::GetLocal();
	if (!player) return;

	FighterController *fighter = player->GetPlayerController();
	if (fighter)
	{
		const FighterInteractor *interactor = fighter->GetFighterInteractor();
		// A usable node under the aim takes precedence over firing, for the primary and the
		// secondary key alike.
		if (interactor->GetInteractionNode())
		{
			beginType = kMessageBeginInteraction;
			// Kept because the node may be gone from the aim by the time End needs a position.
			beginPoint = interactor->GetInteractionPosition();
			SendToServer(InteractionMessage(kMessageBeginInteraction, beginPoint));
		}
		else
		{
			beginType = (GetActionType() == kActionPrimaryFire) ? kMessageBeginPrimaryFire : kMessageBeginSecondaryFire;
			SendToServer(FireMessage(beginType, fighter->GetViewAzimuth(), fighter->GetViewAltitude()));
		}

		return;
	}

	// A host that only observes never asks for a character.
	bool observingHost = ((TheMessageMgr->Server()) && (TheArenaApplication) && (TheArenaApplication->GetGameFlags() & kGameObserverHost));
	if ((TheMessageMgr->Synchronized()) && (!observingHost)) SendToServer(RequestMessage(kMessageRequestSpawn));
}

void FireAction::End()
{
	// Taken and cleared before the checks below, so a second End without a new Begin sends
	// nothing, even when this one returns early.
	MessageType type = beginType;
	beginType = 0;

	FighterController *fighter = ArenaPlayer::GetLocalController();
	// Losing the character while the key is held means no end message is sent for it.
	if ((!fighter) || (type == 0)) return;

	if (type == kMessageBeginInteraction)
	{
		// The use ends where the aim is now, or where it began when nothing usable is under it any more.
		const FighterInteractor *interactor = fighter->GetFighterInteractor();
		SendToServer(InteractionMessage(kMessageEndInteraction, (interactor->GetInteractionNode()) ? interactor->GetInteractionPosition() : beginPoint));
	}
	else
	{
		// Both fire keys end with the same message type; only the begin message tells them apart.
		SendToServer(FireMessage(kMessageEndFire, fighter->GetViewAzimuth(), fighter->GetViewAltitude()));
	}
}

WeaponAction::WeaponAction(Type type) : Action(type)
{
}

WeaponAction::~WeaponAction() = default;

int32 WeaponAction::GetActionWeapon(Type type)
{
	switch (type)
	{
		case kActionBlaster: return (kWeaponBlaster);
		case kActionGrenadeLauncher: return (kWeaponGrenadeLauncher);
		case kActionRocketLauncher: return (kWeaponRocketLauncher);
		case kActionPlasmaGun: return (kWeaponPlasmaGun);
		case kActionProtonCannon: return (kWeaponProtonCannon);
		default: return (0);
	}
}

void WeaponAction::Begin()
{
	// Only a request: nothing is switched locally, and without a character nothing is sent.
	if (ArenaPlayer::GetLocalController()) SendToServer(WeaponSwitchMessage(kMessageSwitchWeapon, GetActionWeapon(GetActionType())));
}

GameAction::GameAction(Type type) : Action(type)
{
}

GameAction::~GameAction() = default;

void GameAction::Begin()
{
	// The camera, the quick save and the quick load are single-player commands.
	bool multiplayer = TheMessageMgr->Multiplayer();
	switch (GetActionType())
	{
		case kActionQuickSave:

			// The line says the game was saved only when it was.
			if ((!multiplayer) && (TheArenaApplication) && (TheArenaApplication->SaveGame(kQuickSaveName) == kEngineOkay))
			{
				ArenaApplication::AddLogMessage(TheArenaApplication->GetString(StringID('QSAV')));
			}

			break;

		case kActionQuickLoad:

			// Loads under the name the quick save writes, so there is a single slot that each
			// successful save replaces.
			if ((!multiplayer) && (TheArenaApplication)) TheArenaApplication->RestorePlayerGame(kQuickSaveName);
			break;

		case kActionCamera:
		{
			ArenaWorld *world = ArenaWorld::GetCurrent();
			if ((world) && (!multiplayer)) world->ToggleCamera();
			break;
		}

		case kActionScoreboard:

			// A second press takes away what the first showed.
			if (TheWorldMgr->GetWorld())
			{
				// The global pointer tells whether the scoreboard is open. Without a world the key
				// neither opens nor closes it.
				if (theScoreboardInterface) delete theScoreboardInterface;
				else ScoreboardInterface::Open();
			}

			break;

		case kActionFlashlight:
		{
			// Only this machine sees the light.
			FighterController *fighter = ArenaPlayer::GetLocalController();
			if (fighter) fighter->ToggleFlashLight();
			break;
		}
	}
}

ChatAction::ChatAction() : Action(kActionChat)
{
}

ChatAction::~ChatAction() = default;

void ChatAction::Begin()
{
	// Needs no character and sends nothing itself, so spectators can open the chat line too.
	ChatWindow::Open();
}
