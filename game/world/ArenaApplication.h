#pragma once

#include "core/C4Application.h"
#include "interface/C4Display.h"
#include "core/C4Engine.h"
#include "interface/C4Graphics.h"
#include "interface/C4Input.h"
#include "world/C4Method.h"
#include "network/C4Messages.h"
#include "world/C4Property.h"
#include "world/C4Registration.h"
#include "world/C4Function.h"
#include "game/effects/ParticleRegistrations.h"
#include "effects/C4SoundGroup.h"
#include "core/C4StringTable.h"
#include "world/C4Entity.h"
#include "world/C4World.h"

#include "game/world/ArenaActions.h"
#include "game/interface/ArenaInterface.h"
#include "game/interface/ArenaWindow.h"
#include "game/interface/CrosshairRenderable.h"

class ArenaApplication;
class ArenaPlayer;
class CreateObjectMessage;
class CreateMissileMessage;
class KillMessage;
class ScoreboardMessage;
class WeaponAmmoMessage;

// The module's one application object; null while none exists.
extern ArenaApplication *TheArenaApplication;

// Game flags (ArenaApplication::GetGameFlags).
enum : C4::uint32
{
	kGameObserverHost = 1 << 0          // the host only watches and has no character
};

// SpawnPlayer found no controller index left in the world for a new character.
constexpr C4::EngineResult kGameNoControllerIndex = 'GIDX';

// Sound group types.
enum : C4::Type
{
	kSoundGroupEffects = 'efct',
	kSoundGroupMusic = 'musi'
};

// The game as the engine sees it: everything the module registers (types, commands, sound groups, actions,
// configuration variables, the world and player constructors, the escape procedure), and the game flow. The
// destructor takes all of it back, because the engine deletes the application before its own managers.
class ArenaApplication : public C4::Singleton<ArenaApplication>, public C4::Application
{
	public:

		static constexpr float kMinFieldOfView = 45.0F;      // degrees
		static constexpr float kMaxFieldOfView = 90.0F;

		static constexpr C4::int32 kScoreInterval = 150;            // ms between one player's score messages
		static constexpr C4::int32 kScoreboardInterval = 2000;      // ms between one player's scoreboards
		static constexpr C4::int32 kSpawnProtectionTime = 4000;     // ms
		static constexpr C4::uint32 kHostProtocol = 10;             // network protocol value of a hosted game
		static constexpr C4::uint16 kHostPort = 28327;              // port and server-query port of a hosted game
		static constexpr C4::int32 kMaxSaveNameLength = 95;         // longest name the save and restore commands read

		ArenaApplication();
		~ArenaApplication() override;

		// The texts of "game/Game"; an unknown identifier gives the table's placeholder.
		const C4::StringTable *GetStringTable() const { return (&stringTable); }
		const char *GetString(const C4::StringID& id) const { return (stringTable.GetString(id)); }

		C4::uint32 GetGameFlags() const { return (gameFlags); }

		C4::List<C4::Renderable> *GetHudRenderList() { return (&hudRenderList); }
		CrosshairRenderable *GetCrosshair() { return (&crosshair); }

		const C4::List<ArenaInterface>& GetInterfaceList() const { return (interfaceList); }
		const C4::List<ArenaWindow>& GetWindowList() const { return (windowList); }

		// Keeps an open game interface or window in the application's lists, so the destructor can delete it.
		void AddInterface(ArenaInterface *interface);
		void AddWindow(ArenaWindow *window);

		// The focal length of the player and spectator cameras: "fov" in degrees, held to 45..90.
		static float GetFocalLength();

		// Loading a world starts a single-player game in it; unloading ends the game.
		C4::EngineResult LoadWorld(const char *name) override;
		void UnloadWorld() override;

		// Network events and game messages, called by the message manager in its receive phase.
		void HandleConnectionEvent(C4::ConnectionEvent event, const C4::NetworkAddress& address, const void *param) override;
		void HandlePlayerEvent(C4::PlayerEvent event, C4::Player *player, const void *param) override;
		void HandleGameEvent(C4::GameEvent event, const void *param) override;
		C4::Message *ConstructMessage(C4::MessageType type, C4::Decompressor& data) const override;
		void ReceiveMessage(C4::Player *sender, const C4::NetworkAddress& address, const C4::Message *message) override;

		// Builds the object of a create message on this machine; nothing without a world.
		void HandleCreateMessage(const CreateObjectMessage& message);
		static void HandleMissileCreateMessage(C4::World *world, const CreateMissileMessage& message);

		// Puts a created object into the zone at its position; one that arrives gets its arrival effects (EnterWorld)
		// once this machine is synchronized.
		static void PlaceCreatedObject(C4::World *world, C4::Entity *entity, C4::Controller *controller, C4::int32 index, const C4::Point3D& position, bool arrives);

		// Stores the scores and pings of the players a scoreboard message names.
		void HandleScoreboardMessage(const ScoreboardMessage& message);

		// A weapon granted to the local player: asks the server for the automatic switch the settings call for.
		void HandleWeaponGrant(const WeaponAmmoMessage& message);

		// A player's death: the log line, the local player's spectator view, and the record lets go of its
		// character. A key that names no player changes nothing.
		void HandleKillMessage(const KillMessage& message);

		// Every frame: on every machine the seconds of the players' log lines; on the server the bookkeeping of score
		// messages, scoreboards, respawn delays and spawn protection.
		void ApplicationTask() override;

		// The line that tells of a player's chat or rename lines left out; nothing for a count of 0.
		static void ReportLeftOutLines(const ArenaPlayer *player, C4::int32 count);

		// Ends any game and starts a single-player game in the world. Returns 0, or the world manager's, the message
		// manager's or the spawn's error.
		[[nodiscard]] C4::EngineResult StartSinglePlayer(const char *name);

		// Saves the running game under a plain name, the local player's character and state with it. Returns the
		// world manager's result; a name it cannot use is reported by it.
		C4::EngineResult SaveGame(const char *name);

		// Restores a saved game as a single-player game. A save that cannot be restored is refused before anything
		// changes, so the running game goes on. Returns 0 or the world manager's error.
		[[nodiscard]] C4::EngineResult RestoreGame(const char *name);

		// The player's own restore (the quick load, the "restore" command): one that fails is put in the message log,
		// and the main menu comes back when no world is left to play in.
		void RestorePlayerGame(const char *name);

		// Ends any game, loads the world and hosts it (game flags bit 0: the host only observes). Returns the world
		// manager's or the message manager's error, or 0.
		[[nodiscard]] C4::EngineResult HostGame(const char *name, C4::uint32 flags);

		// A client loads the server's world (the server's world-load message). Returns the world manager's result.
		[[nodiscard]] C4::EngineResult ClientLoadWorld(const char *name, C4::uint32 flags);

		// Leaves the game, and unloads the world when asked to.
		void ExitGame(bool unloadWorld);

		// On the server: tells every machine to create the player's soldier at a random spawn point. In a world without
		// spawn points, and for a player who has a character or already waits for one, nothing happens. Returns 0, or
		// kGameNoControllerIndex, sending nothing, when the world has no controller index left.
		C4::EngineResult SpawnPlayer(ArenaPlayer *player);

		// A line of game events for the player (joins, departures, kills, chat, the quick save) in the message log
		// and on the console, made plain first: control characters and format codes are left out.
		static constexpr C4::int32 kMaxLogLineLength = 336;
		static void AddLogMessage(const char *text);

		// A game that did not start or restore, in the message log: the label, the world or save name and the
		// engine's code (the engine has reported the cause).
		static void ReportGameFailure(const C4::StringID& label, const char *name, C4::EngineResult result);

	private:

		// Ends the running game and loads the world a new one starts in; a world that cannot be loaded leaves the
		// game as it was.
		[[nodiscard]] C4::EngineResult LoadGameWorld(const char *name);

		C4::StringTable stringTable;
		C4::DisplayEventHandler displayEventHandler;

		C4::ControllerRegistration rotorControllerRegistration;
		C4::FunctionRegistration rotorSpeedFunctionRegistration;
		C4::FunctionRegistration rotorStateFunctionRegistration;
		C4::ControllerRegistration pendulumControllerRegistration;
		C4::ControllerRegistration doorControllerRegistration;
		C4::ControllerRegistration flickerControllerRegistration;
		C4::ControllerRegistration torchControllerRegistration;
		C4::ControllerRegistration portalControllerRegistration;
		C4::ControllerRegistration pickupControllerRegistration;
		C4::ControllerRegistration windControllerRegistration;
		C4::ControllerRegistration lightningControllerRegistration;
		C4::ControllerRegistration pumpkinheadControllerRegistration;
		C4::ControllerRegistration soldierControllerRegistration;
		C4::ControllerRegistration blastControllerRegistration;
		C4::ControllerRegistration grenadeControllerRegistration;
		C4::ControllerRegistration rocketControllerRegistration;
		C4::ControllerRegistration plasmaControllerRegistration;
		C4::ControllerRegistration fireballControllerRegistration;

		C4::PropertyRegistration jumpPadPropertyRegistration;
		C4::PropertyRegistration savedPlayerPropertyRegistration;
		C4::MethodRegistration killMethodRegistration;

		C4::ParticleSystemRegistration protonArcRegistration;

		C4::EntityRegistration blasterEntityRegistration;
		C4::EntityRegistration soldierEntityRegistration;
		C4::EntityRegistration speedBoostEntityRegistration;

		C4::LocatorRegistration spawnLocatorRegistration;
		C4::LocatorRegistration spectatorLocatorRegistration;
		C4::LocatorRegistration benchmarkLocatorRegistration;
		C4::LocatorRegistration centerLocatorRegistration;
		C4::LocatorRegistration axisLocatorRegistration;
		C4::LocatorRegistration massLocatorRegistration;
		C4::LocatorRegistration fireLocatorRegistration;

		ParticleRegistrations particleRegistrations;

		C4::Variable *fovVariable = nullptr;
		C4::Variable *crossSizeVariable = nullptr;

		C4::Command saveCommand;
		C4::Command restoreCommand;
		C4::Command benchCommand;

		C4::SoundGroup effectsSoundGroup;
		C4::SoundGroup musicSoundGroup;

		MovementAction movementAction[6];
		FireAction fireAction[2];
		WeaponAction weaponAction[5];
		GameAction gameAction[7];
		ChatAction chatAction;

		C4::List<C4::Renderable> hudRenderList;
		CrosshairRenderable crosshair;
		C4::List<ArenaInterface> interfaceList;
		C4::List<ArenaWindow> windowList;

		C4::InputMgr::EscapeProc *savedEscapeProc = nullptr;
		void *savedEscapeCookie = nullptr;

		C4::uint32 gameFlags = 0;

		// The observers leave their variables when destroyed, so no variable calls into a destroyed application.
		C4::VariableObserver fovObserver;
		C4::VariableObserver crossTypeObserver;
		C4::VariableObserver crossColorObserver;
		C4::VariableObserver crossSizeObserver;
		C4::VariableObserver effectsVolumeObserver;
		C4::VariableObserver musicVolumeObserver;

		// What the server tells its clients, taken over by clients only; the events of the server's messages, which
		// every machine plays; and a client's request, carried out on the server for the sender's record (null for
		// a sender that is not one of the game's players).
		void ReceiveServerState(const C4::Message& message);
		void ReceiveServerEvent(const C4::Message& message);
		void ReceiveRequest(ArenaPlayer *player, const C4::Message& message);

		static C4::World *ConstructWorld(const char *name, void *cookie);
		static C4::Player *ConstructPlayer(C4::PlayerKey key, void *cookie);

		static void HandleDisplayEvent(C4::DisplayEventType eventType, C4::int32 param, void *cookie);
		static void HandleInputCallback(void *cookie);
		static void HandleFovChange(C4::Variable *variable, void *cookie);
		static void HandleEffectsVolumeChange(C4::Variable *variable, void *cookie);
		static void HandleMusicVolumeChange(C4::Variable *variable, void *cookie);

		// The save name of a command's text: false, with a report, for one longer than kMaxSaveNameLength.
		static bool ReadSaveName(const char *text, char (&name)[kMaxSaveNameLength + 2]);

		static void SaveCommand(C4::Command *command, const char *text);
		static void RestoreCommand(C4::Command *command, const char *text);
		static void BenchCommand(C4::Command *command, const char *text);
};
