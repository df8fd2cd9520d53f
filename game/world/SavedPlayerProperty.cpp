/*
 * Writes the player's character and state as a list of typed chunks and reads them back with range
 * checks. Pack and Unpack mirror each other: the base property's data comes first, then the
 * chunks, with the fields of each in the same order on both sides. The controller is the one part
 * with ownership: controllerOwned is set only for a controller that was unpacked, and
 * TakeSavedController passes that ownership on. A controller of an unsuitable type costs only the
 * character, while damaged data makes the whole read fail.
 */
#include "game/world/SavedPlayerProperty.h"

#include <cmath>
#include <new>

#include "world/C4Controller.h"
#include "core/C4Engine.h"
#include "world/C4Packing.h"

#include "game/actors/FighterController.h"

using namespace C4;

namespace
{
	constexpr ChunkLayout kControllerChunk = {'ctrl', kChunkSizeVariable};     // the character's type and its data
	constexpr ChunkLayout kPositionChunk = {'posi', 12};
	constexpr ChunkLayout kScoreChunk = {'scor', 8};
	constexpr ChunkLayout kHealthChunk = {'hlth', 4};
	constexpr ChunkLayout kWeaponChunk = {'weap', 8};
	constexpr ChunkLayout kPendingWeaponChunk = {'dfer', 4};
	// One 4-byte count per weapon, so 8 weapons take 32 bytes; changing kWeaponCount changes the
	// saved format.
	constexpr ChunkLayout kAmmoChunk = {'ammo', 4 * kWeaponCount};
	// A new chunk needs an entry here, a case in Unpack and a matching write in Pack.
	constexpr ChunkLayout kSavedPlayerChunks[] = {kControllerChunk, kPositionChunk, kScoreChunk, kHealthChunk, kWeaponChunk, kPendingWeaponChunk, kAmmoChunk};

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

// controllerOwned keeps its default of false, so destroying a property made for a save leaves the
// live character alone.
SavedPlayerProperty::SavedPlayerProperty(Controller *controller, const Point3D& position, const ArenaPlayerState& state) : Property(kPropertySavedPlayer), savedController(controller), savedPosition(position), savedState(state)
{
}

SavedPlayerProperty::~SavedPlayerProperty()
{
	if (controllerOwned) delete savedController;
}

bool SavedPlayerProperty::ValidNode(const Node *node)
{
	return ((node) && (node->GetNodeType() == kNodeZone));
}

Property *SavedPlayerProperty::Construct()
{
	return (new (std::nothrow) SavedPlayerProperty);
}

Controller *SavedPlayerProperty::TakeSavedController()
{
	// The pointer and the flag are cleared together: the destructor then has nothing to delete,
	// and a second call returns null.
	Controller *controller = savedController;
	savedController = nullptr;
	controllerOwned = false;
	return (controller);
}

void SavedPlayerProperty::SetOwnedController(Controller *controller)
{
	// If a controller was already unpacked, as with a second 'ctrl' chunk, it is deleted here
	// instead of leaking.
	if (controllerOwned) delete savedController;
	savedController = controller;
	controllerOwned = (controller != nullptr);
}

void SavedPlayerProperty::Pack(Packer& data, uint32 packFlags) const
{
	Property::Pack(data, packFlags);

	if (savedController)
	{
		// The controller's data has no fixed length, so the chunk is opened and closed around it.
		// The type goes first because the reader needs it to choose which class to build.
		uint32 handle = data.BeginChunk(kControllerChunk.type);
		savedController->PackType(data);
		savedController->Pack(data, packFlags);
		data.EndChunk(handle);
	}

	data << kPositionChunk << savedPosition;
	data << kScoreChunk << savedState.score << savedState.scoreFraction;
	data << kHealthChunk << savedState.health;
	data << kWeaponChunk << savedState.weaponMask << savedState.currentWeapon;
	data << kPendingWeaponChunk << savedState.pendingWeapon;

	data << kAmmoChunk;
	for (int32 weapon = 0; weapon < kWeaponCount; weapon++) data << savedState.ammo[weapon];

	// The terminator marks the end of the chunk list for the reader.
	data.WriteTerminator();
}

bool SavedPlayerProperty::UnpackController(Unpacker& chunk, uint32 unpackFlags)
{
	char text[5];
	// The type is peeked at, not consumed, because UnpackObject still has to read it; the copy is
	// kept for the error reports below.
	Type type = chunk.PeekWord();

	// Only a fighter can become the player's character; a saved game that names anything else is not trusted with it.
	UnpackResult result;
	Controller *controller = UnpackObject<Controller>(chunk, unpackFlags, [](const Controller *c) { return (dynamic_cast<const FighterController *>(c) != nullptr); }, &result);
	switch (result)
	{
		case UnpackResult::kOkay:
			SetOwnedController(controller);
			return (true);

		// An unregistered or refused type returns true, so the position, score and weapons are
		// still restored, only without a character.
		case UnpackResult::kUnknownType:
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved player: controller type '%s' is not registered; no character restored", TypeToText(type, text));
			return (true);

		case UnpackResult::kRefused:
			if (TheEngine) TheEngine->Reportf(kReportError, "Saved player: controller type '%s' is not a player character; no character restored", TypeToText(type, text));
			return (true);

		case UnpackResult::kMalformed:
			break;
	}

	if (TheEngine) TheEngine->Reportf(kReportError, "Saved player: the character's data is damaged");
	return (false);
}

bool SavedPlayerProperty::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!Property::Unpack(data, unpackFlags)) return (false);

	// Each case reads into local variables and checks them before storing, so a rejected chunk
	// leaves its own part of the state unchanged. Chunks accepted before it keep their effect, so
	// after a false result the property may be partly filled.
	return (UnpackChunkList(data, kSavedPlayerChunks, [this, unpackFlags](const ChunkHeader& header, Unpacker& chunk)
	{
		switch (header.type)
		{
			case kControllerChunk.type:
				return (UnpackController(chunk, unpackFlags));

			case kPositionChunk.type:
			{
				Point3D position;
				chunk >> position;
				if (!InWorldRange(position)) return (false);
				savedPosition = position;
				return (true);
			}

			case kScoreChunk.type:
			{
				int32 score, fraction;
				chunk >> score >> fraction;
				// The fraction has to fit in 16 bits: 65535 is accepted, 65536 is not. The score
				// itself may have any value.
				if ((fraction < 0) || (fraction > 0xFFFF)) return (false);
				savedState.score = score;
				savedState.scoreFraction = fraction;
				return (true);
			}

			case kHealthChunk.type:
			{
				// Only a living player is saved, and nothing heals past full health.
				int32 health;
				chunk >> health;
				if ((health <= 0) || (health > kFullHealth)) return (false);
				savedState.health = health;
				return (true);
			}

			case kWeaponChunk.type:
			{
				uint32 mask;
				int32 weapon;
				chunk >> mask >> weapon;
				// Shifting out the valid bits leaves only those past the last weapon. With 8
				// weapons, 0xFF becomes 0 and passes, while 0x100 becomes 1 and is refused.
				if (((mask >> kWeaponCount) != 0) || (!ValidWeapon(weapon))) return (false);
				savedState.weaponMask = mask;
				savedState.currentWeapon = weapon;
				return (true);
			}

			case kPendingWeaponChunk.type:
			{
				int32 weapon;
				chunk >> weapon;
				// There is no special value for having no pending weapon; −1 is refused like any
				// other index out of range.
				if (!ValidWeapon(weapon)) return (false);
				savedState.pendingWeapon = weapon;
				return (true);
			}

			case kAmmoChunk.type:
			{
				// Unlimited (−1), or no more than the weapon can carry.
				int32 ammo[kWeaponCount];
				// The counts are gathered in a local array and copied only once all have passed,
				// so a bad count for the last weapon does not leave the earlier ones replaced.
				for (int32 weapon = 0; weapon < kWeaponCount; weapon++)
				{
					chunk >> ammo[weapon];
					if ((ammo[weapon] < -1) || (ammo[weapon] > kWeaponMaxAmmo[weapon])) return (false);
				}

				for (int32 weapon = 0; weapon < kWeaponCount; weapon++) savedState.ammo[weapon] = ammo[weapon];
				return (true);
			}
		}

		// Every type in the chunk table has a case above; a type added there without one would end
		// up here and make the read fail.
		return (false);
	}));
}
