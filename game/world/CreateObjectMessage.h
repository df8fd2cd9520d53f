#pragma once

#include "network/C4Messages.h"

#include "game/world/ArenaMessages.h"

// Create subtypes: which object a create message makes on every machine.
enum : C4::int32
{
	kCreateBlast = 0,
	kCreateReflectingBlast = 1,
	kCreateGrenade = 2,
	kCreateRocket = 3,
	kCreatePlasma = 4,
	kCreateFireball = 5,
	kCreateSoldier = 6,
	kCreateSubtypeCount = 7
};

// Base of the messages that make a character or projectile on every machine: the subtype, the new controller's
// index and the world position. Each subclass writes its own fields after these.
class CreateObjectMessage : public C4::Message
{
	public:

		// For receiving, by a subclass: the subtype is known, the position is zero.
		explicit CreateObjectMessage(C4::int32 subtype);
		CreateObjectMessage(C4::int32 subtype, C4::int32 controllerIndex, const C4::Point3D& position);
		~CreateObjectMessage() override;

		C4::int32 GetSubtype() const { return (createSubtype); }
		C4::int32 GetControllerIndex() const { return (controllerIndex); }
		const C4::Point3D& GetPosition() const { return (position); }

		void Compress(C4::Compressor& data) const override;

		// Reads the index and the position; the subtype byte was read before the message was built.
		bool Decompress(C4::Decompressor& data) override;

		// The empty subclass of a create subtype, or null for a subtype the game has no class for.
		static CreateObjectMessage *ConstructCreateMessage(C4::int32 subtype);

	private:

		C4::int32 createSubtype;
		C4::int32 controllerIndex;
		C4::Point3D position;
};
