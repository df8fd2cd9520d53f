/*
 * Plugs the game into the engine for as long as one application object lives. Constructing that
 * object registers the game's types through its members, then hands commands, sound groups,
 * actions and the world and player constructors to the engine's managers, sets up the
 * configuration variables and opens the main menu. From then on control comes back through static
 * callbacks, which reach the object through a cookie or use global interface pointers. The
 * destructor ends the game first, then empties the interface lists and takes the callbacks back,
 * since the managers live longer than the application.
 */
#include "game/world/ArenaApplication.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "effects/C4Sound.h"

#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaWorld.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/ChatWindow.h"
#include "game/interface/FadingMessageInterface.h"
#include "game/interface/HeadsUpDisplay.h"
#include "game/interface/MessageLogInterface.h"
#include "game/scenery/DoorController.h"
#include "game/scenery/FlickerController.h"
#include "game/scenery/JumpPadProperty.h"
#include "game/scenery/LightningController.h"
#include "game/scenery/PendulumController.h"
#include "game/scenery/PickupController.h"
#include "game/scenery/PortalController.h"
#include "game/scenery/RotorController.h"
#include "game/scenery/TorchController.h"
#include "game/scenery/WindController.h"
#include "game/scenery/KillMethod.h"
#include "game/interface/MainMenuWindow.h"
#include "game/world/SavedPlayerProperty.h"
#include "game/actors/PumpkinheadController.h"
#include "game/actors/SoldierController.h"
#include "game/weapons/BlastController.h"
#include "game/weapons/FireballController.h"
#include "game/weapons/GrenadeController.h"
#include "game/weapons/PlasmaController.h"
#include "game/weapons/ProtonArcParticleSystem.h"
#include "game/weapons/RocketController.h"

using namespace C4;

ArenaApplication *TheArenaApplication = nullptr;

namespace
{
	// Every configuration variable of the game is written back to the configuration.
	constexpr uint32 kGameVariableFlags = kVariablePermanent;

	// Entity flags of the registered entity types.
	constexpr uint32 kEntityFlagsCharacter = 3;
	constexpr uint32 kEntityFlagsPickup = 1;
}

// Members are constructed in the order the header declares them, whatever the order written here.
// That order matters: stringTable must come before the registrations, which read their titles from
// it, the rotor controller registration before the two function registrations that point to it,
// and the crosshair before the observers that carry its address.
ArenaApplication::ArenaApplication() :
		Singleton<ArenaApplication>(TheArenaApplication),
		stringTable("game/Game"),
		displayEventHandler(&HandleDisplayEvent),
		rotorControllerRegistration(kControllerRotor, stringTable.GetString(StringID('CTRL', kControllerRotor)), &RotorController::Construct),
		rotorSpeedFunctionRegistration(&rotorControllerRegistration, kFunctionRotorSpeed, stringTable.GetString(StringID('CTRL', kControllerRotor, 'CROT')), &RotorSpeedFunction::Construct),
		rotorStateFunctionRegistration(&rotorControllerRegistration, kFunctionRotorState, stringTable.GetString(StringID('CTRL', kControllerRotor, 'STAT')), &RotorStateFunction::Construct),
		pendulumControllerRegistration(kControllerPendulum, stringTable.GetString(StringID('CTRL', kControllerPendulum)), &PendulumController::Construct, &PendulumController::ValidNode),
		doorControllerRegistration(kControllerDoor, stringTable.GetString(StringID('CTRL', kControllerDoor)), &DoorController::Construct, &DoorController::ValidNode),
		flickerControllerRegistration(kControllerFlicker, stringTable.GetString(StringID('CTRL', kControllerFlicker)), &FlickerController::Construct, &FlickerController::ValidNode),
		torchControllerRegistration(kControllerTorch, stringTable.GetString(StringID('CTRL', kControllerTorch)), &TorchController::Construct, &TorchController::ValidNode),
		portalControllerRegistration(kControllerPortal, stringTable.GetString(StringID('CTRL', kControllerPortal)), &PortalController::Construct, &PortalController::ValidNode),
		pickupControllerRegistration(kControllerPickup, stringTable.GetString(StringID('CTRL', kControllerPickup)), &PickupController::Construct, &PickupController::ValidNode),
		windControllerRegistration(kControllerWind, stringTable.GetString(StringID('CTRL', kControllerWind)), &WindController::Construct, &WindController::ValidNode),
		lightningControllerRegistration(kControllerLightning, stringTable.GetString(StringID('CTRL', kControllerLightning)), &LightningController::Construct, &LightningController::ValidNode),
		pumpkinheadControllerRegistration(kControllerPumpkinhead, stringTable.GetString(StringID('CTRL', kControllerPumpkinhead)), &PumpkinheadController::Construct, &PumpkinheadController::ValidNode),
		soldierControllerRegistration(kControllerSoldier, nullptr, &SoldierController::Construct, &SoldierController::ValidNode),
		blastControllerRegistration(kControllerBlast, nullptr, &BlastController::Construct),
		grenadeControllerRegistration(kControllerGrenade, nullptr, &GrenadeController::Construct),
		rocketControllerRegistration(kControllerRocket, nullptr, &RocketController::Construct),
		plasmaControllerRegistration(kControllerPlasma, nullptr, &PlasmaController::Construct),
		fireballControllerRegistration(kControllerFireball, nullptr, &FireballController::Construct),
		jumpPadPropertyRegistration(kPropertyJumpPad, stringTable.GetString(StringID('PROP', kPropertyJumpPad)), &JumpPadProperty::Construct, &JumpPadProperty::ValidNode),
		savedPlayerPropertyRegistration(kPropertySavedPlayer, nullptr, &SavedPlayerProperty::Construct, &SavedPlayerProperty::ValidNode),
		killMethodRegistration(kMethodKill, stringTable.GetString(StringID('MTHD', kMethodKill)), stringTable.GetString(StringID('MTHD', 'char')), 0, &KillMethod::Construct),
		protonArcRegistration(ProtonArcParticleSystem::kParticleSystemType, stringTable.GetString(StringID('PART', ProtonArcParticleSystem::kParticleSystemType)), &ProtonArcParticleSystem::Construct),
		blasterEntityRegistration('bstr', "model/Blaster/Blaster", kEntityFlagsCharacter),
		soldierEntityRegistration(kEntitySoldier, "model/Soldier/Soldier", kEntityFlagsCharacter),
		speedBoostEntityRegistration('spdb', "model/Powerup/SpdBoost", kEntityFlagsPickup, kControllerPickup),
		spawnLocatorRegistration(kLocatorSpawn, stringTable.GetString(StringID('LOCA', kLocatorSpawn))),
		spectatorLocatorRegistration(kLocatorSpectator, stringTable.GetString(StringID('LOCA', kLocatorSpectator))),
		benchmarkLocatorRegistration(kLocatorBenchmark, stringTable.GetString(StringID('LOCA', kLocatorBenchmark))),
		centerLocatorRegistration('cent', stringTable.GetString(StringID('LOCA', 'cent'))),
		axisLocatorRegistration('axis', stringTable.GetString(StringID('LOCA', 'axis'))),
		massLocatorRegistration('mass', stringTable.GetString(StringID('LOCA', 'mass'))),
		fireLocatorRegistration(kLocatorFire, stringTable.GetString(StringID('LOCA', kLocatorFire))),
		particleRegistrations(stringTable),
		saveCommand("save", &SaveCommand),
		restoreCommand("restore", &RestoreCommand),
		benchCommand("bench", &BenchCommand),
		effectsSoundGroup(kSoundGroupEffects, "Effects"),
		musicSoundGroup(kSoundGroupMusic, "Music"),
		movementAction{MovementAction(kActionForward, kMovementForward, kSpectatorMoveForward), MovementAction(kActionBackward, kMovementBackward, kSpectatorMoveBackward), MovementAction(kActionLeft, kMovementLeft, kSpectatorMoveLeft), MovementAction(kActionRight, kMovementRight, kSpectatorMoveRight), MovementAction(kActionJump, kMovementJump, kSpectatorMoveUp), MovementAction(kActionDown, kMovementDown, kSpectatorMoveDown)},
		fireAction{FireAction(kActionPrimaryFire), FireAction(kActionSecondaryFire)},
		weaponAction{WeaponAction(kActionBlaster), WeaponAction(kActionGrenadeLauncher), WeaponAction(kActionRocketLauncher), WeaponAction(kActionPlasmaGun), WeaponAction(kActionProtonCannon)},
		gameAction{GameAction(kActionNextWeapon), GameAction(kActionPreviousWeapon), GameAction(kActionFlashlight), GameAction(kActionCamera), GameAction(kActionScoreboard), GameAction(kActionQuickLoad), GameAction(kActionQuickSave)},
		fovObserver(&HandleFovChange, this),
		crossTypeObserver(&CrosshairRenderable::HandleTypeChange, &crosshair),
		crossColorObserver(&CrosshairRenderable::HandleColorChange, &crosshair),
		crossSizeObserver(&CrosshairRenderable::HandleSizeChange, &crosshair),
		effectsVolumeObserver(&HandleEffectsVolumeChange, this),
		musicVolumeObserver(&HandleMusicVolumeChange, this)
{
	// The display, sound, input, world and message managers are each tested before use, so
	// construction goes on without any of them. TheEngine is used untested and must exist by now.
	if (TheDisplayMgr) TheDisplayMgr->InstallDisplayEventHandler(&displayEventHandler);

	blasterEntityRegistration.SetEntityParameter(0, 0.4F);
	blasterEntityRegistration.SetEntityParameter(1, 0.25F);
	blasterEntityRegistration.SetEntityParameter(2, 0.25F);

	TheEngine->AddCommand(&saveCommand);
	TheEngine->AddCommand(&restoreCommand);
	TheEngine->AddCommand(&benchCommand);

	if (TheSoundMgr)
	{
		TheSoundMgr->AddSoundGroup(&effectsSoundGroup);
		TheSoundMgr->AddSoundGroup(&musicSoundGroup);
		TheSoundMgr->SetSoundGroup(&effectsSoundGroup);
	}

	if (TheInputMgr)
	{
		// The loops go by reference because the manager is given the address of each action. A
		// copy would be gone at the end of its iteration.
		for (MovementAction& action : movementAction) TheInputMgr->AddAction(&action);
		for (FireAction& action : fireAction) TheInputMgr->AddAction(&action);
		for (WeaponAction& action : weaponAction) TheInputMgr->AddAction(&action);
		for (GameAction& action : gameAction) TheInputMgr->AddAction(&action);
		TheInputMgr->AddAction(&chatAction);

		// The previous escape procedure and its cookie must be read before SetEscapeProc replaces
		// them; the destructor puts them back.
		savedEscapeProc = TheInputMgr->GetEscapeProc();
		savedEscapeCookie = TheInputMgr->GetEscapeCookie();
		TheInputMgr->SetEscapeProc(&HandleInputCallback, this);
	}

	// Both constructors are in place before the menu opens, so a world or player made from then on
	// is an ArenaWorld or ArenaPlayer, the classes the rest of the game works with.
	if (TheWorldMgr) TheWorldMgr->SetWorldConstructor(&ConstructWorld, nullptr);
	if (TheMessageMgr) TheMessageMgr->SetPlayerConstructor(&ConstructPlayer, nullptr);

	gameFlags = 0;

	// In this order: an existing variable (from the configuration) keeps its value, and an observer runs once now.
	struct VariableEntry
	{
		const char *name;
		const char *value;
		VariableObserver *observer;
		Variable **slot;          // where the application keeps the variable, or null
	};

	// One row for each variable, with its default as text. A slot is filled only where the
	// application needs the variable again later: fov to attach its observer below, crossSize so
	// that HandleFovChange can apply the size again. The fov row stands before crossSize, because
	// the crosshair's depth depends on the focal length.
	const VariableEntry variableTable[] =
	{
		{"fov", "60", nullptr, &fovVariable},
		{"weaponSwitch", "1", nullptr, nullptr},
		{"weaponBetterSwitch", "1", nullptr, nullptr},
		{"weaponAmmoSwitch", "1", nullptr, nullptr},
		{"chatOpen", "1", nullptr, nullptr},
		{"speedTimer", "5", nullptr, nullptr},
		{"crossType", "2", &crossTypeObserver, nullptr},
		{"crossColor", "FFFFFF", &crossColorObserver, nullptr},
		{"crossSize", "1", &crossSizeObserver, &crossSizeVariable},
		{"volumeEffects", "100", &effectsVolumeObserver, nullptr},
		{"volumeMusic", "100", &musicVolumeObserver, nullptr}
	};

	// The observers that run inside InitVariable write to the crosshair and the sound groups,
	// which are already constructed members. With volumeEffects at 100, for example, the effects
	// group gets volume 1.0 during this loop.
	for (const VariableEntry& entry : variableTable)
	{
		Variable *variable = TheEngine->InitVariable(entry.name, entry.value, kGameVariableFlags, entry.observer);
		if (entry.slot) *entry.slot = variable;
	}

	// The fov observer joins without running: nothing it updates needs it yet.
	if (fovVariable) fovVariable->AddObserver(&fovObserver);

	// The list holds a member it does not own. The header declares the crosshair after
	// hudRenderList, so the crosshair is destroyed first; with the two swapped, the list would be
	// destroyed while still holding it.
	hudRenderList.Append(&crosshair);

	// The overlays and the chat window stay for the life of the application; the game starts at the main menu.
	UsePromptInterface::New();
	TargetNameInterface::New();
	MessageLogInterface::New();
	ChatWindow::New();
	MainMenuWindow::Open();
}

ArenaApplication::~ArenaApplication()
{
	// The game is left while the interfaces, the constructors and the escape procedure are all
	// still in place; the steps below take them away.
	ExitGame(true);

	// Purge deletes the objects, not just their links, so everything passed to AddInterface or
	// AddWindow and still open ends here, while the application's members still exist.
	interfaceList.Purge();
	windowList.Purge();

	// The managers remain after the application, so they must not keep pointers to its static
	// functions.
	if (TheWorldMgr) TheWorldMgr->SetWorldConstructor(nullptr, nullptr);
	if (TheMessageMgr) TheMessageMgr->SetPlayerConstructor(nullptr, nullptr);
	if (TheInputMgr) TheInputMgr->SetEscapeProc(savedEscapeProc, savedEscapeCookie);

	// The variables outlive the application; its observers must not.
	fovObserver.Detach();
	crossTypeObserver.Detach();
	crossColorObserver.Detach();
	crossSizeObserver.Detach();
	effectsVolumeObserver.Detach();
	musicVolumeObserver.Detach();

	// The members go in reverse order of construction: actions, sound groups, commands, registrations, the
	// display-event handler and the string table, each leaving the engine as it is destroyed.
}

// Takes ownership: the object must come from new, because the destructor's Purge deletes it. It
// joins the application's list even when there is no interface manager to show it. A null pointer
// is ignored, so the result of a failed allocation can be passed straight in.
void ArenaApplication::AddInterface(ArenaInterface *interface)
{
	if (!interface) return;

	interfaceList.Append(interface);
	if (TheInterfaceMgr) TheInterfaceMgr->AddElement(interface);
}

// Follows the same ownership rule as AddInterface, with windowList.
void ArenaApplication::AddWindow(ArenaWindow *window)
{
	if (!window) return;

	windowList.Append(window);
	if (TheInterfaceMgr) TheInterfaceMgr->AddElement(window);
}

// Computes 1 / tan(fov / 2). At 60 degrees the half angle is 30 and the result about 1.732; at 90
// it is 1.0, and at 45 about 2.414. A setting of 120 is held to 90 and also gives 1.0. The clamp
// keeps the tangent well away from zero.
float ArenaApplication::GetFocalLength()
{
	// The method is static and cannot reach fovVariable, so it looks the variable up by name.
	// Without an engine or the variable it uses 60, the same as the default in the constructor's
	// table.
	const Variable *variable = (TheEngine) ? TheEngine->GetVariable("fov") : nullptr;
	float fov = (variable) ? static_cast<float>(variable->GetIntegerValue()) : 60.0F;
	fov = Math::Clamp(fov, kMinFieldOfView, kMaxFieldOfView);
	return (1.0F / std::tan(fov * K::radians * 0.5F));
}

EngineResult ArenaApplication::LoadWorld(const char *name)
{
	return (StartSinglePlayer(name));
}

void ArenaApplication::UnloadWorld()
{
	ExitGame(true);
	// The menu is deleted after ExitGame, so one that appears while the game is being left goes
	// too. Deleting null does nothing.
	delete theMainMenuWindow;
}

Message *ArenaApplication::ConstructMessage(MessageType type, Decompressor& data) const
{
	// ReceiveMessage and its helpers cast a message by its type with static_cast, mostly without a
	// further check. The class built here for a type must therefore be the one those casts expect.
	return (ConstructArenaMessage(type, data));
}

World *ArenaApplication::ConstructWorld(const char *name, void *)
{
	// The nothrow form makes a failed allocation return null to the caller instead of throwing;
	// ConstructPlayer does the same.
	return (new (std::nothrow) ArenaWorld(name));
}

Player *ArenaApplication::ConstructPlayer(PlayerKey key, void *)
{
	return (new (std::nothrow) ArenaPlayer(key));
}

void ArenaApplication::HandleDisplayEvent(DisplayEventType eventType, int32, void *)
{
	// Only a display change moves anything; other events are ignored. The handler is installed
	// before the overlays exist, and the heads-up display is created only with the local player's
	// soldier, so each pointer is tested.
	if (eventType != kEventDisplayChange) return;

	if (theUsePromptInterface) theUsePromptInterface->Centre();
	if (theTargetNameInterface) theTargetNameInterface->Centre();

	if (theHeadsUpDisplay)
	{
		theHeadsUpDisplay->Place();
		theHeadsUpDisplay->Invalidate();
	}
}

// Runs in place of the escape procedure saved by the constructor. The cookie is not needed, since
// opening the menu uses no application state.
void ArenaApplication::HandleInputCallback(void *)
{
	MainMenuWindow::Open();
}

void ArenaApplication::HandleFovChange(Variable *, void *cookie)
{
	ArenaApplication *application = static_cast<ArenaApplication *>(cookie);

	ArenaWorld *world = ArenaWorld::GetCurrent();
	// The value comes from GetFocalLength rather than from the variable passed in, so the camera
	// gets the clamped angle. With no current world, only the crosshair is updated.
	if (world) world->SetFocalLength(GetFocalLength());

	// The crosshair's depth follows the focal length.
	if (application->crossSizeVariable) CrosshairRenderable::HandleSizeChange(application->crossSizeVariable, &application->crosshair);
}

void ArenaApplication::HandleEffectsVolumeChange(Variable *variable, void *cookie)
{
	// The variable is a whole percentage and the group takes a factor, so 100 becomes 1.0 and 50
	// becomes 0.5. The cookie is the application, as given to the observer in the constructor.
	static_cast<ArenaApplication *>(cookie)->effectsSoundGroup.SetVolume(static_cast<float>(variable->GetIntegerValue()) * 0.01F);
}

void ArenaApplication::HandleMusicVolumeChange(Variable *variable, void *cookie)
{
	// Uses the same percentage scale as the effects volume but changes the music group alone, so
	// the two settings stay independent.
	static_cast<ArenaApplication *>(cookie)->musicSoundGroup.SetVolume(static_cast<float>(variable->GetIntegerValue()) * 0.01F);
}
