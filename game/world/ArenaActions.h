#pragma once

#include "interface/C4Input.h"
#include "core/C4Math.h"
#include "network/C4Messages.h"

// The game's input actions. They never change a character themselves: what a character does is asked of the
// server with a game message (in single-player play the local machine is the server).

enum : C4::Type
{
	kActionForward = 'frwd',
	kActionBackward = 'bkwd',
	kActionLeft = 'left',
	kActionRight = 'rght',
	kActionJump = 'jump',
	kActionDown = 'down',
	kActionPrimaryFire = 'fire',
	kActionSecondaryFire = 'trig',
	kActionBlaster = 'blst',
	kActionGrenadeLauncher = 'gren',
	kActionRocketLauncher = 'rock',
	kActionPlasmaGun = 'plas',
	kActionProtonCannon = 'cann',
	kActionNextWeapon = 'next',
	kActionPreviousWeapon = 'prev',
	kActionFlashlight = 'lite',
	kActionCamera = 'camr',
	kActionScoreboard = 'scor',
	kActionQuickLoad = 'load',
	kActionQuickSave = 'save',
	kActionChat = 'mess'
};

// A movement key: its bit goes to the server with the view angles, or moves the spectator camera while the local
// player has no character.
class MovementAction : public C4::Action
{
	public:

		MovementAction(C4::Type type, C4::uint32 movementBits, C4::uint32 spectatorBits);
		~MovementAction() override;

		C4::uint32 GetMovementBits() const { return (movementBits); }
		C4::uint32 GetSpectatorBits() const { return (spectatorBits); }

		void Begin() override;
		void End() override;

	private:

		C4::uint32 movementBits;
		C4::uint32 spectatorBits;
};

// Primary and secondary fire; also the use key while the character aims at something usable, and the spawn
// request while the player has no character.
class FireAction : public C4::Action
{
	public:

		explicit FireAction(C4::Type type);
		~FireAction() override;

		// What the last Begin asked of the server (a fire or interaction message type, 0 for nothing to end), so
		// that End ends that and nothing else, wherever the aim has gone since.
		C4::MessageType GetBeginType() const { return (beginType); }

		void Begin() override;
		void End() override;

	private:

		C4::MessageType beginType = 0;
		C4::Point3D beginPoint;
};

// Asks the server for the weapon of the action's type.
class WeaponAction : public C4::Action
{
	public:

		explicit WeaponAction(C4::Type type);
		~WeaponAction() override;

		// The weapon index of an action type; 0 for a type that names no weapon.
		static C4::int32 GetActionWeapon(C4::Type type);

		void Begin() override;
};

// Game commands: camera, flashlight, scoreboard, quick save and load, weapon cycling.
class GameAction : public C4::Action
{
	public:

		explicit GameAction(C4::Type type);
		~GameAction() override;

		void Begin() override;
};

// Opens the chat line.
class ChatAction : public C4::Action
{
	public:

		ChatAction();
		~ChatAction() override;

		void Begin() override;
};
