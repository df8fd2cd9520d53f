/*
 * Carries a new fireball's start velocity behind the base message's fields, written and read in
 * the same order.
 */
#include "weapons/CreateFireballMessage.h"

using namespace C4;

CreateFireballMessage::CreateFireballMessage() : CreateObjectMessage(kCreateFireball)
{
}

CreateFireballMessage::CreateFireballMessage(int32 controllerIndex, const Point3D& position, const Vector3D& v) : CreateObjectMessage(kCreateFireball, controllerIndex, position), velocity(v)
{
}

CreateFireballMessage::~CreateFireballMessage() = default;

void CreateFireballMessage::Compress(Compressor& data) const
{
	CreateObjectMessage::Compress(data);
	data << velocity;
}

bool CreateFireballMessage::Decompress(Decompressor& data)
{
	// The base fields come first in the stream, so the velocity can be read only after they
	// succeed.
	if (!CreateObjectMessage::Decompress(data)) return (false);

	data >> velocity;
	return ((!data.Failed()) && (InWorldRange(velocity)));
}
