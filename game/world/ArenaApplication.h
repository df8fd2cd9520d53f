#pragma once

#include "C4Application.h"
#include "C4Display.h"
#include "C4Engine.h"
#include "C4Graphics.h"
#include "C4Input.h"
#include "C4Messages.h"
#include "C4Registration.h"
#include "C4SoundGroup.h"
#include "C4StringTable.h"
#include "C4World.h"

#include "ArenaActions.h"
#include "ArenaInterface.h"
#include "ArenaWindow.h"
#include "CrosshairRenderable.h"

class ArenaApplication;

// The module's one application object; null while none exists.
extern ArenaApplication *TheArenaApplication;

// Game flags (ArenaApplication::GetGameFlags).
enum : C4::uint32
{
	kGameObserverHost = 1 << 0          // the host only watches and has no character
};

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

		C4::Message *ConstructMessage(C4::MessageType type, C4::Decompressor& data) const override;

		// Ends any game and starts a single-player game in the world. Returns the world manager's result.
		C4::EngineResult StartSinglePlayer(const char *name);

		// Leaves the game, and unloads the world when asked to.
		void ExitGame(bool unloadWorld);

	private:

		C4::StringTable stringTable;
		C4::DisplayEventHandler displayEventHandler;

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

		static C4::World *ConstructWorld(const char *name, void *cookie);
		static C4::Player *ConstructPlayer(C4::PlayerKey key, void *cookie);

		static void HandleDisplayEvent(C4::DisplayEventType eventType, C4::int32 param, void *cookie);
		static void HandleInputCallback(void *cookie);
		static void HandleFovChange(C4::Variable *variable, void *cookie);
		static void HandleEffectsVolumeChange(C4::Variable *variable, void *cookie);
		static void HandleMusicVolumeChange(C4::Variable *variable, void *cookie);

		static void SaveCommand(C4::Command *command, const char *text);
		static void RestoreCommand(C4::Command *command, const char *text);
		static void BenchCommand(C4::Command *command, const char *text);
};
