// The application's network side: connection, player and game events, and every game message where it arrives.
// The server decides: requests are carried out only there, and what only the server may say is believed only
// when it comes from the server.

#include "game/world/ArenaApplication.h"

#include <cmath>
#include <new>

#include "network/C4ControllerMessage.h"
#include "world/C4Entity.h"
#include "network/C4Network.h"
#include "effects/C4Sound.h"
#include "core/C4Text.h"
#include "interface/C4TextElement.h"

#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/world/ArenaWorld.h"
#include "game/actors/CreateFighterMessage.h"
#include "game/world/CreateObjectMessage.h"
#include "game/weapons/CreateMissileMessage.h"
#include "game/weapons/MissileController.h"
#include "game/interface/FadingMessageInterface.h"
#include "game/actors/FighterController.h"
#include "game/interface/HeadsUpDisplay.h"
#include "game/interface/JoinGameWindow.h"
#include "game/interface/MessageLogInterface.h"
#include "game/interface/ScoreboardInterface.h"
#include "game/actors/SoldierController.h"

using namespace C4;

namespace
{
	// Capacities of the log lines, each part cut where the line is full.
	constexpr int32 kPresenceLineLength = 111;
	constexpr int32 kChatLineLength = 336;
	constexpr int32 kRenameLineLength = 158;
	constexpr int32 kKillLineLength = 241;

	// A line of the message log built from parts in place.
	template <int32 capacity> class LogLine
	{
		public:

			explicit LogLine(const char *text) { length = Text::CopyText((text) ? text : "", line, capacity); }

			LogLine& operator +=(const char *text)
			{
				length += Text::CopyText((text) ? text : "", &line[length], capacity - length);
				return (*this);
			}

			const char *GetText() const { return (line); }

		private:

			char line[capacity + 1];
			int32 length;
	};

	const char *GetText(Type a, Type b)
	{
		return (TheArenaApplication->GetString(StringID(a, b)));
	}

	// Messages only the server sends: the world to load, created objects, a player's own state, kills, beams and
	// scoreboards.
	bool ServerMessage(MessageType type)
	{
		return ((type == kMessageWorldLoad) || ((type >= kMessageCreateObject) && (type <= kMessageScoreboard)));
	}

	// What a player's machine asks of the server: everything from the view message on.
	bool ClientRequest(MessageType type)
	{
		return (type >= kMessageView);
	}

	void PlaySound(const char *name, int32 delayMs)
	{
		// The sound deletes itself once it has played.
		Sound *sound = new (std::nothrow) Sound;
		if (!sound) return;

		if (sound->Load(name, false) != kEngineOkay)
		{
			delete sound;
			return;
		}

		if (delayMs > 0) sound->Delay(delayMs);
		else sound->Play();
	}

	void SendToServer(const Message& message)
	{
		TheMessageMgr->SendMessage(kPlayerServer, message);
	}
}

void ArenaApplication::AddLogMessage(const char *text)
{
	// Lines carry names and chat from peers: neither the log nor the terminal behind the console may take their
	// control characters or format codes.
	char line[kMaxLogLineLength + 1];
	TextElement::CopyPlainText(text, line, kMaxLogLineLength);

	if (TheEngine) TheEngine->Report(line);
	if (theMessageLogInterface) theMessageLogInterface->AddMessage(line);
}

void ArenaApplication::ReportLeftOutLines(const ArenaPlayer *player, int32 count)
{
	if ((count == 0) || (!TheEngine)) return;

	char name[kMaxPlayerNameLength + 1];
	TextElement::CopyPlainText(player->GetPlayerName(), name, kMaxPlayerNameLength);
	TheEngine->Reportf(0, "Left out %d more lines from %s", count, name);
}

void ArenaApplication::HandleConnectionEvent(ConnectionEvent event, const NetworkAddress& address, const void *param)
{
	switch (event)
	{
		case kConnectionQueryReceived:
		{
			World *world = TheWorldMgr->GetWorld();
			if (world)
			{
				const Variable *gameName = TheEngine->GetVariable("gameName");
				ServerInfoMessage message(TheMessageMgr->GetPlayerCount(), TheMessageMgr->GetMaxPlayerCount(), (gameName) ? gameName->GetValue() : "", world->GetWorldName());
				TheMessageMgr->SendConnectionlessMessage(address, message);
			}

			break;
		}

		case kConnectionServerClosed:
		case kConnectionServerTimedOut:

			ExitGame(true);
			AddLogMessage(GetText('MULT', 'LOST'));
			break;

		case kConnectionAttemptFailed:

			if (theConnectingWindow)
			{
				int32 reason = (param) ? *static_cast<const int32 *>(param) : 0;
				Type code = (reason == kConnectionFailedProtocol) ? 'PROT' : ((reason == kConnectionFailedNotServer) ? 'NSRV' : ((reason == kConnectionFailedFull) ? 'FULL' : 'TIME'));
				theConnectingWindow->SetFailed(GetString(StringID('MULT', 'FAIL', code)));
			}

			break;

		case kConnectionServerAccepted:

			if (theConnectingWindow) theConnectingWindow->SetSucceeded(GetString(StringID('MULT', 'ACPT')));
			break;

		default:

			break;
	}

	Application::HandleConnectionEvent(event, address, param);
}

void ArenaApplication::HandlePlayerEvent(PlayerEvent event, Player *player, const void *param)
{
	switch (event)
	{
		case kPlayerConnected:

			if (theScoreboardInterface) theScoreboardInterface->Refresh();

			// A client still being synchronized learns of the players already there without announcing them.
			if (TheMessageMgr->Synchronized())
			{
				LogLine<kPresenceLineLength> line(player->GetPlayerName());
				line += GetText('MULT', 'CONN');
				AddLogMessage(line.GetText());
			}

			break;

		case kPlayerDisconnected:
		case kPlayerTimedOut:
		{
			ArenaPlayer *arenaPlayer = ArenaPlayer::Get(player);
			FighterController *fighter = (arenaPlayer) ? arenaPlayer->GetPlayerController() : nullptr;
			if (fighter) delete fighter->GetTargetNode();
			if (arenaPlayer) ReportLeftOutLines(arenaPlayer, arenaPlayer->GetLeftOutLines());

			LogLine<kPresenceLineLength> line(player->GetPlayerName());
			line += GetText('MULT', (event == kPlayerDisconnected) ? 'DSCN' : 'TIME');
			AddLogMessage(line.GetText());
			break;
		}

		case kPlayerInitialized:
		{
			// The engine sends the world's initial state after this, so the client loads the world first.
			World *world = TheWorldMgr->GetWorld();
			if (world) player->SendMessage(WorldLoadMessage(static_cast<int32>(gameFlags), world->GetWorldName()));
			break;
		}

		case kPlayerChatReceived:
		{
			// A player writes only so many lines a second, however fast its machine sends them.
			ArenaPlayer *speaker = ArenaPlayer::Get(player);
			if ((speaker) && (!speaker->TakeLogLine())) break;

			LogLine<kChatLineLength> line(player->GetPlayerName());
			line += GetText('MULT', 'CHAT');
			line += static_cast<const char *>(param);
			AddLogMessage(line.GetText());
			PlaySound("sound/Message", 0);
			break;
		}

		case kPlayerRenamed:
		{
			// A name the player settings would not take is not taken from the network either: the player keeps the
			// one it had. A rename to the name it has already changes nothing and is not told.
			const char *previous = (param) ? static_cast<const char *>(param) : "";
			char name[kMaxPlayerNameLength + 1];
			if (!ArenaPlayer::MakePlayerName(player->GetPlayerName(), name))
			{
				player->SetPlayerName(previous);
				break;
			}

			player->SetPlayerName(name);
			if (Text::CompareText(name, previous)) break;

			ArenaPlayer *renamed = ArenaPlayer::Get(player);
			if ((!renamed) || (renamed->TakeLogLine()))
			{
				LogLine<kRenameLineLength> line(previous);
				line += GetText('MULT', 'NAME');
				line += player->GetPlayerName();
				line += GetText('MULT', 'STOP');
				AddLogMessage(line.GetText());
			}

			if (theScoreboardInterface) theScoreboardInterface->RenamePlayer(player);
			break;
		}
	}

	Application::HandlePlayerEvent(event, player, param);
}

void ArenaApplication::HandleGameEvent(GameEvent event, const void *)
{
	// A joining client is in the game once it is synchronized, and sees who is there.
	if (event == kGameSynchronized)
	{
		delete theConnectingWindow;
		ScoreboardInterface::Open();
	}
}

void ArenaApplication::ReceiveMessage(Player *sender, const NetworkAddress& address, const Message *message)
{
	MessageType type = message->GetMessageType();
	if (type == kMessageServerInfo)
	{
		if (theJoinGameWindow) theJoinGameWindow->AddServer(address, *static_cast<const ServerInfoMessage *>(message));
		return;
	}

	if (ServerMessage(type))
	{
		// Only the server's own player speaks for the server; a client cannot forge what the server says.
		if ((!sender) || (sender->GetPlayerKey() != kPlayerServer)) return;

		// The server holds the true state already, so only its clients take over what it tells them.
		if (!TheMessageMgr->Server()) ReceiveServerState(*message);
		ReceiveServerEvent(*message);
	}
	else if (ClientRequest(type))
	{
		// Requests are carried out by the server alone.
		if (TheMessageMgr->Server()) ReceiveRequest(ArenaPlayer::Get(sender), *message);
	}
}

void ArenaApplication::ReceiveServerState(const Message& message)
{
	switch (message.GetMessageType())
	{
		case kMessageWorldLoad:
		{
			const WorldLoadMessage& worldLoad = static_cast<const WorldLoadMessage&>(message);

			// The name came from the server and is shown only as plain text. One that plain text would change names
			// no world of ours, and the world manager, whose lines would show it as it came, never sees it.
			char name[kMaxWorldNameLength + 1];
			TextElement::CopyPlainText(worldLoad.GetWorldName(), name, kMaxWorldNameLength);
			EngineResult result = (Text::CompareText(name, worldLoad.GetWorldName())) ? ClientLoadWorld(name, static_cast<uint32>(worldLoad.GetGameFlags())) : kWorldBadName;
			if (result != kEngineOkay)
			{
				// Connected without the server's world, nothing could be played: leave the game.
				char code[5];
				TheEngine->Reportf(kReportError, "Left the game: the server's world \"%s\" could not be loaded (%s)", name, TypeToText(result, code));
				ExitGame(true);
			}

			break;
		}

		case kMessageScore:
		{
			ArenaPlayer *local = ArenaPlayer::GetLocal();
			if (local) local->ReceiveScore(static_cast<const ScoreMessage&>(message).GetScore());
			break;
		}

		case kMessageHealth:
		{
			ArenaPlayer *local = ArenaPlayer::GetLocal();
			if (local) local->ReceiveHealth(static_cast<const HealthMessage&>(message).GetFixedHealth());
			break;
		}

		case kMessageSpeedState:
		{
			ArenaPlayer *local = ArenaPlayer::GetLocal();
			if (local) local->ReceiveSpeedState(static_cast<const SpeedStateMessage&>(message).GetSpeedState());
			break;
		}

		case kMessageAmmo:
		{
			ArenaPlayer *local = ArenaPlayer::GetLocal();
			const WeaponAmmoMessage& ammo = static_cast<const WeaponAmmoMessage&>(message);
			if (local) local->ReceiveAmmo(ammo.GetWeapon(), ammo.GetAmmo());
			break;
		}

		case kMessageGrantWeapon:
		{
			ArenaPlayer *local = ArenaPlayer::GetLocal();
			const WeaponAmmoMessage& grant = static_cast<const WeaponAmmoMessage&>(message);
			if (local) local->ReceiveWeapon(grant.GetWeapon(), grant.GetAmmo());
			break;
		}

		case kMessageBeamStart:
		{
			const BeamStartMessage& beam = static_cast<const BeamStartMessage&>(message);
			ArenaPlayer *shooter = ArenaPlayer::Get(TheMessageMgr->GetPlayer(beam.GetPlayerKey()));
			if (!shooter) break;

			shooter->ReceiveAmmo(kWeaponProtonCannon, beam.GetAmmo());
			FighterController *shooterFighter = shooter->GetPlayerController();
			if (shooterFighter) shooterFighter->BeginFiring(true, 0.0F, 0.0F);
			break;
		}

		case kMessageBeamStop:
		{
			ArenaPlayer *shooter = ArenaPlayer::Get(TheMessageMgr->GetPlayer(static_cast<const BeamStopMessage&>(message).GetPlayerKey()));
			FighterController *shooterFighter = (shooter) ? shooter->GetPlayerController() : nullptr;
			if (shooterFighter) shooterFighter->EndFiring(0.0F, 0.0F);
			break;
		}

		case kMessageScoreboard:

			HandleScoreboardMessage(static_cast<const ScoreboardMessage&>(message));
			break;
	}
}

void ArenaApplication::ReceiveServerEvent(const Message& message)
{
	switch (message.GetMessageType())
	{
		case kMessageCreateObject:

			HandleCreateMessage(static_cast<const CreateObjectMessage&>(message));
			break;

		case kMessageScore:

			if (ArenaPlayer::GetLocal())
			{
				PlaySound("sound/Hit", 50);
				if (theHeadsUpDisplay) theHeadsUpDisplay->UpdateScore();
				if (theScoreboardInterface) theScoreboardInterface->Refresh();
			}

			break;

		case kMessageHealth:

			if ((ArenaPlayer::GetLocal()) && (theHeadsUpDisplay)) theHeadsUpDisplay->UpdateHealth();
			break;

		case kMessageSpeedState:

			if ((ArenaPlayer::GetLocal()) && (theHeadsUpDisplay)) theHeadsUpDisplay->UpdateSpeed();
			break;

		case kMessageAmmo:

			if ((ArenaPlayer::GetLocal()) && (theHeadsUpDisplay)) theHeadsUpDisplay->UpdateAmmo();
			break;

		case kMessageGrantWeapon:

			if ((ArenaPlayer::GetLocal()) && (theHeadsUpDisplay)) theHeadsUpDisplay->UpdateWeapons();
			HandleWeaponGrant(static_cast<const WeaponAmmoMessage&>(message));
			break;

		case kMessageKill:

			HandleKillMessage(static_cast<const KillMessage&>(message));
			break;
	}
}

void ArenaApplication::ReceiveRequest(ArenaPlayer *player, const Message& message)
{
	MessageType type = message.GetMessageType();
	FighterController *fighter = (player) ? player->GetPlayerController() : nullptr;

	switch (type)
	{
		case kMessageView:
		{
			const ViewMessage& view = static_cast<const ViewMessage&>(message);
			if (fighter) fighter->StartViewInterpolation(view.GetAzimuth(), view.GetAltitude());
			break;
		}

		case kMessageBeginMovement:
		case kMessageEndMovement:
		{
			const MovementMessage& movement = static_cast<const MovementMessage&>(message);
			if (!fighter) break;

			uint32 bits = static_cast<uint32>(movement.GetMovementBits()) & kMovementMask;
			if (type == kMessageBeginMovement) fighter->BeginMotion(bits, movement.GetAzimuth(), movement.GetAltitude());
			else fighter->EndMotion(bits, movement.GetAzimuth(), movement.GetAltitude());
			break;
		}

		case kMessageBeginPrimaryFire:
		case kMessageBeginSecondaryFire:
		{
			const FireMessage& fire = static_cast<const FireMessage&>(message);
			if (!fighter) break;

			// Firing ends the spawn protection, on every machine.
			if (player->GetProtectionTimer() >= 0)
			{
				player->SetProtectionTimer(-1);
				TheMessageMgr->SendMessageAll(ControllerMessage(kFighterMessageDisableProtection, fighter->GetControllerIndex()));
			}

			fighter->BeginFiring(type == kMessageBeginPrimaryFire, fire.GetAzimuth(), fire.GetAltitude());
			break;
		}

		case kMessageEndFire:
		{
			const FireMessage& fire = static_cast<const FireMessage&>(message);
			if (!fighter) break;

			fighter->EndFiring(fire.GetAzimuth(), fire.GetAltitude());

			// A weapon switch that came while firing is made now.
			int32 pending = player->GetPendingWeapon();
			if (pending != 0)
			{
				player->SetPendingWeapon(0);
				fighter->SwitchWeapon(pending);
			}

			break;
		}

		case kMessageBeginInteraction:
		case kMessageEndInteraction:
		{
			const InteractionMessage& interaction = static_cast<const InteractionMessage&>(message);
			if (!fighter) break;

			// A use ends on what it began on, wherever the aim has gone since.
			Node *node = fighter->GetFighterInteractor()->GetInteractionNode();
			if (type == kMessageEndInteraction)
			{
				if (player->GetUsedNode()) node = player->GetUsedNode();
				player->SetUsedNode(nullptr);
			}

			Controller *controller = (node) ? node->GetController() : nullptr;
			if (!controller) break;

			if (type == kMessageBeginInteraction) player->SetUsedNode(node);
			controller->HandleInteractionEvent((type == kMessageBeginInteraction) ? kInteractionEventActivate : kInteractionEventDeactivate, &interaction.GetPoint(), fighter->GetTargetNode());
			break;
		}

		case kMessageSwitchWeapon:
		case kMessageAutoSwitchWeapon:
		{
			int32 weapon = static_cast<const WeaponSwitchMessage&>(message).GetWeapon();
			if ((!fighter) || (!player->HasWeapon(weapon))) break;

			// An automatic switch waits until firing ends.
			if ((type == kMessageAutoSwitchWeapon) && (fighter->GetFighterFlags() & kFighterFiring))
			{
				player->SetPendingWeapon(weapon);
				break;
			}

			player->SetPendingWeapon(0);
			fighter->SwitchWeapon(weapon);
			break;
		}

		case kMessageRequestSpawn:

			if ((player) && (!(player->GetPlayerFlags() & kPlayerObserver)) && (player->GetRespawnTimer() < 0) && (!fighter))
			{
				SpawnPlayer(player);
			}

			break;

		case kMessageScoreboardOpen:

			if (player)
			{
				player->SetPlayerFlags(player->GetPlayerFlags() | kPlayerScoreboardOpen);
				player->SetScoreboardTimer(0);
			}

			break;

		case kMessageScoreboardClose:

			if (player) player->SetPlayerFlags(player->GetPlayerFlags() & ~kPlayerScoreboardOpen);
			break;

		case kMessageChatTypingBegin:
		case kMessageChatTypingEnd:

			if (fighter) fighter->ShowChatIcon(type == kMessageChatTypingBegin);
			break;
	}
}

void ArenaApplication::HandleWeaponGrant(const WeaponAmmoMessage& message)
{
	ArenaPlayer *local = ArenaPlayer::GetLocal();
	if (!local) return;

	// The automatic switch to a new weapon: away from an empty one, or up to a better one.
	const Variable *switchVariable = TheEngine->GetVariable("weaponSwitch");
	if ((!switchVariable) || (switchVariable->GetIntegerValue() == 0)) return;

	int32 weapon = message.GetWeapon();
	int32 current = local->GetCurrentWeapon();
	const Variable *betterVariable = TheEngine->GetVariable("weaponBetterSwitch");
	bool betterOnly = ((!betterVariable) || (betterVariable->GetIntegerValue() != 0));
	if ((weapon != current) && (local->GetAmmo(current) == 0)) SendToServer(WeaponSwitchMessage(kMessageSwitchWeapon, weapon));
	else if ((weapon > current) || (!betterOnly)) SendToServer(WeaponSwitchMessage(kMessageAutoSwitchWeapon, weapon));
}

void ArenaApplication::HandleKillMessage(const KillMessage& message)
{
	ArenaPlayer *victim = ArenaPlayer::Get(TheMessageMgr->GetPlayer(message.GetVictimKey()));
	if (!victim) return;

	const Player *killer = TheMessageMgr->GetPlayer(message.GetKillerKey());
	LogLine<kKillLineLength> line((killer) ? killer->GetPlayerName() : victim->GetPlayerName());
	if (killer == victim)
	{
		line += GetText('MULT', 'SUIC');
	}
	else if (killer)
	{
		line += GetText('MULT', 'KILL');
		line += victim->GetPlayerName();
		line += GetText('MULT', 'STOP');
	}
	else
	{
		line += GetText('MULT', 'DIED');
	}

	AddLogMessage(line.GetText());

	// The dead player watches from where the camera was; a character already let go of has no view to keep.
	FighterController *victimFighter = victim->GetPlayerController();
	ArenaWorld *world = ArenaWorld::GetCurrent();
	const Camera *camera = (world) ? world->GetCamera() : nullptr;
	if (victim == ArenaPlayer::GetLocal())
	{
		if ((victimFighter) && (camera)) world->SetSpectatorView(camera->GetWorldPosition(), victimFighter->GetViewAzimuth(), victimFighter->GetViewAltitude());

		ScoreboardInterface::Open();
		if (theScoreboardInterface) theScoreboardInterface->HandleLocalDeath();

		if (theUsePromptInterface) theUsePromptInterface->Clear();
		if (theTargetNameInterface)
		{
			theTargetNameInterface->SetTarget(nullptr);
			theTargetNameInterface->Clear();
		}
	}

	victim->AttachController(nullptr, nullptr);
}

void ArenaApplication::HandleCreateMessage(const CreateObjectMessage& message)
{
	World *world = TheWorldMgr->GetWorld();
	if ((!world) || (!world->GetRootNode())) return;

	if (message.GetSubtype() != kCreateSoldier)
	{
		const CreateMissileMessage *missile = dynamic_cast<const CreateMissileMessage *>(&message);
		if (missile) HandleMissileCreateMessage(world, *missile);
		return;
	}

	const CreateSoldierMessage& create = static_cast<const CreateSoldierMessage&>(message);

	// The spawn that sent it is answered, whatever becomes of the soldier.
	ArenaPlayer *player = ArenaPlayer::Get(TheMessageMgr->GetPlayer(create.GetPlayerKey()));
	if (player) player->SetSpawnPending(false);

	// One controller per index: a create message for an index in use is one too many.
	int32 index = create.GetControllerIndex();
	if ((index <= 0) || (world->GetController(index))) return;

	const Point3D& position = create.GetPosition();
	SoldierController *soldier = new (std::nothrow) SoldierController(position);
	Entity *entity = (soldier) ? Entity::Get(kEntitySoldier) : nullptr;
	if (!entity)
	{
		delete soldier;
		return;
	}

	soldier->SetBodyAzimuth(create.GetAzimuth());
	soldier->SetViewAngles(create.GetAzimuth(), create.GetAltitude());
	soldier->SetCharacterFlags(create.GetCharacterFlags());
	soldier->SetContacts(create.GetGroundNormal(), create.GetFirstContactNormal(), create.GetSecondContactNormal());
	soldier->SetMovementFlags(create.GetMovementFlags());

	// A player has one soldier: a create for one who has it already replaces it rather than adding another, and
	// makes no arrival effects, since no server that follows the game sends one.
	FighterController *previous = (player) ? player->GetPlayerController() : nullptr;
	bool replaces = (previous != nullptr);
	if (previous) delete previous->GetTargetNode();

	// A soldier whose key names no player is made without a record.
	if (player)
	{
		entity->SetNodeFlags(kNodeNonpersistent);
		player->AttachController(soldier, nullptr);
		soldier->HandleWeaponChange(create.GetWeapon(), 0);

		ArenaWorld *arenaWorld = ArenaWorld::GetCurrent();
		if ((player == ArenaPlayer::GetLocal()) && (arenaWorld))
		{
			arenaWorld->SetCameraTarget(entity);
			soldier->SetExclusionMask(soldier->GetExclusionMask() | kColliderViewProbe);
			delete theScoreboardInterface;
			HeadsUpDisplay::New();
			if (theHeadsUpDisplay) theHeadsUpDisplay->UpdateAll();
		}
	}

	PlaceCreatedObject(world, entity, soldier, index, position, !replaces);
}

void ArenaApplication::HandleMissileCreateMessage(World *world, const CreateMissileMessage& message)
{
	// One controller per index, and none without one.
	int32 index = message.GetControllerIndex();
	if ((index <= 0) || (world->GetController(index))) return;

	MissileController *missile = message.NewMissile();
	Entity *entity = (missile) ? Entity::Get(missile->GetControllerType()) : nullptr;
	if (!entity)
	{
		delete missile;
		return;
	}

	PlaceCreatedObject(world, entity, missile, index, message.GetPosition(), true);
}

void ArenaApplication::PlaceCreatedObject(World *world, Entity *entity, Controller *controller, int32 index, const Point3D& position, bool arrives)
{
	controller->SetControllerIndex(index);
	entity->SetController(controller);

	Zone *zone = world->FindZone(position, false);
	if (!zone) zone = world->GetRootNode();
	Point3D localPosition = zone->GetInverseWorldTransform() * position;
	entity->SetNodePosition(localPosition);
	zone->AppendNewSubnode(entity);

	// The initial state of a joining client arrives before its synchronization, and makes no arrival effects.
	if ((arrives) && (TheMessageMgr->Synchronized())) controller->EnterWorld(zone, localPosition);
}

void ArenaApplication::HandleScoreboardMessage(const ScoreboardMessage& message)
{
	int32 count = message.GetEntryCount();
	for (int32 i = 0; i < count; i++)
	{
		const ScoreboardEntry *entry = message.GetEntry(i);
		ArenaPlayer *player = ArenaPlayer::Get(TheMessageMgr->GetPlayer(entry->playerKey));
		if (player)
		{
			player->ReceiveScore(entry->score);
			player->SetPlayerPing(entry->ping);
		}
	}

	if (theScoreboardInterface) theScoreboardInterface->Refresh();
}
