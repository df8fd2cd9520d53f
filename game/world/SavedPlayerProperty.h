#pragma once

#include "core/C4Math.h"
#include "world/C4Property.h"

#include "game/world/ArenaPlayer.h"

namespace C4
{
	class Controller;
}

enum : C4::Type
{
	kPropertySavedPlayer = 'play'
};

// Carries the local player's character and state into a saved game and back. For a save it refers to the live
// character, which it leaves alone; one built by unpacking owns the character it read until someone takes it, and
// deletes it when nobody does.
class SavedPlayerProperty : public C4::Property
{
	public:

		// For unpacking: no controller, a zeroed state with the normal speed state.
		SavedPlayerProperty();

		// For a save: the character's controller, the world position of its model and the player's state block.
		SavedPlayerProperty(C4::Controller *controller, const C4::Point3D& position, const ArenaPlayerState& state);

		~SavedPlayerProperty() override;

		// The registration's constructor: a new empty property, or null when memory runs out.
		static C4::Property *Construct();

		// The registration's node test: only a zone carries the property (the game puts it on the root zone).
		static bool ValidNode(const C4::Node *node);

		C4::Controller *GetSavedController() const { return (savedController); }
		const C4::Point3D& GetSavedPosition() const { return (savedPosition); }
		const ArenaPlayerState& GetSavedState() const { return (savedState); }

		// Hands the unpacked controller to the caller, who owns it from then on; null when there is none.
		C4::Controller *TakeSavedController();

		// After the engine's property data: 'ctrl' (only with a controller: its type and its data), 'posi', 'scor',
		// 'hlth', 'weap', 'dfer', 'ammo', and a terminator. The speed state is not saved.
		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;

		// Reads those chunks, skipping unknown ones. A 'ctrl' chunk is taken only when it holds a fighter; a controller of
		// another or an unregistered type is reported and left out. False for data that is truncated or malformed: a
		// chunk of the wrong size, a character whose data is damaged, a weapon outside 0..7 or a position that is not
		// finite, a health that is not above 0 or is past full, a weapon mask with bits past the last weapon, or
		// ammunition below −1 or past what the weapon carries.
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

	private:

		C4::Controller *savedController = nullptr;
		bool controllerOwned = false;
		C4::Point3D savedPosition;
		ArenaPlayerState savedState;

		void SetOwnedController(C4::Controller *controller);
		bool UnpackController(C4::Unpacker& chunk, C4::uint32 unpackFlags);
};
