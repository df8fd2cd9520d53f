#include "world/SavedPlayerProperty.h"

#include <cmath>
#include <new>

#include "world/C4Controller.h"
#include "core/C4Engine.h"
#include "world/C4Packing.h"

#include "actors/FighterController.h"

using namespace C4;

namespace
{
	bool ValidWeapon(int32 weapon)
	{
		return ((weapon >= 0) && (weapon < kWeaponCount));
	}
}

SavedPlayerProperty::SavedPlayerProperty() : Property(kPropertySavedPlayer), savedState()
{
	// The file holds no speed state, so a restored player moves at normal speed.
	savedState.speedState = kSpeedStateNormal;
}

SavedPlayerProperty::SavedPlayerProperty(Controller *controller, const Point3D& position, const ArenaPlayerState& state) : Property(kPropertySavedPlayer), savedController(controller), savedPosition(position), savedState(state)
{
}

SavedPlayerProperty::~SavedPlayerProperty()
{
	if (controllerOwned) delete savedController;
}

Property *SavedPlayerProperty::Construct()
{
	return (new (std::nothrow) SavedPlayerProperty);
}

Controller *SavedPlayerProperty::TakeSavedController()
{
	Controller *controller = savedController;
	savedController = nullptr;
	controllerOwned = false;
	return (controller);
}

void SavedPlayerProperty::SetOwnedController(Controller *controller)
{
	if (controllerOwned) delete savedController;
	savedController = controller;
	controllerOwned = (controller != nullptr);
}

void SavedPlayerProperty::Pack(Packer& data, uint32 packFlags) const
{
	Property::Pack(data, packFlags);

	if (savedController)
	{
		uint32 handle = data.BeginChunk('ctrl');
		savedController->PackType(data);
		savedController->Pack(data, packFlags);
		data.EndChunk(handle);
	}

	data << ChunkHeader('posi', 12) << savedPosition;
	data << ChunkHeader('scor', 8) << savedState.score << savedState.scoreFraction;
	data << ChunkHeader('hlth', 4) << savedState.health;
	data << ChunkHeader('weap', 8) << savedState.weaponMask << savedState.currentWeapon;
	data << ChunkHeader('dfer', 4) << savedState.pendingWeapon;

	data << ChunkHeader('ammo', 4 * kWeaponCount);
	for (int32 weapon = 0; weapon < kWeaponCount; weapon++) data << savedState.ammo[weapon];

	data.WriteTerminator();
}

bool SavedPlayerProperty::UnpackController(Unpacker& chunk, uint32 unpackFlags)
{
	char text[5];
	Type type = (chunk.GetRemaining() >= 4) ? chunk.PeekWord() : 0;

	Controller *controller = Controller::Construct(chunk);
	if (!controller)
	{
		if (TheEngine) TheEngine->Reportf(kReportError, "Saved player: controller type '%s' is not registered; no character restored", TypeToText(type, text));
		return (false);
	}

	// Only a fighter can become the player's character; a saved game that names anything else is not trusted with it.
	if (!dynamic_cast<FighterController *>(controller))
	{
		delete controller;
		if (TheEngine) TheEngine->Reportf(kReportError, "Saved player: controller type '%s' is not a player character; no character restored", TypeToText(type, text));
		return (false);
	}

	chunk.Skip(4);
	if ((!controller->Unpack(chunk, unpackFlags)) || (chunk.Failed()))
	{
		delete controller;
		if (TheEngine) TheEngine->Reportf(kReportError, "Saved player: the character's data is damaged; no character restored");
		return (false);
	}

	SetOwnedController(controller);
	return (true);
}

bool SavedPlayerProperty::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Property::Unpack(data, unpackFlags)) return (false);

	return (UnpackChunkList(data, [this, unpackFlags](const ChunkHeader& header, Unpacker& chunk)
	{
		switch (header.type)
		{
			case 'ctrl':
				return (UnpackController(chunk, unpackFlags));

			case 'posi':
			{
				Point3D position;
				if (header.size != 12) return (false);
				chunk >> position;
				if (!InWorldRange(position)) return (false);
				savedPosition = position;
				return (true);
			}

			case 'scor':
			{
				int32 score, fraction;
				if (header.size != 8) return (false);
				chunk >> score >> fraction;
				if ((fraction < 0) || (fraction > 0xFFFF)) return (false);
				savedState.score = score;
				savedState.scoreFraction = fraction;
				return (true);
			}

			case 'hlth':
			{
				if (header.size != 4) return (false);
				chunk >> savedState.health;
				return (true);
			}

			case 'weap':
			{
				uint32 mask;
				int32 weapon;
				if (header.size != 8) return (false);
				chunk >> mask >> weapon;
				if (!ValidWeapon(weapon)) return (false);
				savedState.weaponMask = mask;
				savedState.currentWeapon = weapon;
				return (true);
			}

			case 'dfer':
			{
				int32 weapon;
				if (header.size != 4) return (false);
				chunk >> weapon;
				if (!ValidWeapon(weapon)) return (false);
				savedState.pendingWeapon = weapon;
				return (true);
			}

			case 'ammo':
			{
				int32 ammo[kWeaponCount];
				if (header.size != 4 * kWeaponCount) return (false);
				for (int32 weapon = 0; weapon < kWeaponCount; weapon++) chunk >> ammo[weapon];
				for (int32 weapon = 0; weapon < kWeaponCount; weapon++) savedState.ammo[weapon] = ammo[weapon];
				return (true);
			}
		}

		return (false);
	}));
}
