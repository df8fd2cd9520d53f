/*
 * Handles what all creation messages share and turns a subtype into an empty message ready to read
 * itself. The subtype travels as the first byte and is read before ConstructCreateMessage chooses
 * the class, which is why Compress writes it and Decompress does not read it.
 */
#include "game/world/CreateObjectMessage.h"

#include "game/actors/CreateFighterMessage.h"
#include "game/weapons/CreateMissileMessage.h"

using namespace C4;

CreateObjectMessage::CreateObjectMessage(int32 subtype) : Message(kMessageCreateObject), createSubtype(subtype), controllerIndex(0)
{
}

CreateObjectMessage::CreateObjectMessage(int32 subtype, int32 index, const Point3D& point) : Message(kMessageCreateObject), createSubtype(subtype), controllerIndex(index), position(point)
{
}

CreateObjectMessage::~CreateObjectMessage() = default;

void CreateObjectMessage::Compress(Compressor& data) const
{
	// The index travels in 16 bits, so it has to lie in 0..65535; 65536 would arrive as 0.
	data << static_cast<uint8>(createSubtype) << static_cast<uint16>(controllerIndex) << position;
}

bool CreateObjectMessage::Decompress(Decompressor& data)
{
	data >> Narrow<uint16>(controllerIndex) >> position;
	return ((!data.Failed()) && (InWorldRange(position)));
}

CreateObjectMessage *CreateObjectMessage::ConstructCreateMessage(int32 subtype)
{
	// Each create subclass joins this table with its projectile or character; a subtype without one builds nothing.
	switch (subtype)
	{
		// Both blasts share one class, so the subtype is passed on to tell them apart.
		case kCreateBlast:
		case kCreateReflectingBlast:

			return (new CreateBlastMessage(subtype));

		case kCreateGrenade:

			return (new CreateGrenadeMessage);

		case kCreateRocket:

			return (new CreateRocketMessage);

		case kCreatePlasma:

			return (new CreatePlasmaMessage);

		case kCreateFireball:

			return (new CreateFireballMessage);

		case kCreateSoldier:

			return (new CreateSoldierMessage);

		default:
			break;
	}

	return (nullptr);
}
