#pragma once

#include "world/CreateObjectMessage.h"

// Creates a flying fireball on every machine: the base fields, then its start velocity. A fireball belongs to no
// player, so it carries no shooter key.
class CreateFireballMessage : public CreateObjectMessage
{
	public:

		CreateFireballMessage();
		CreateFireballMessage(C4::int32 controllerIndex, const C4::Point3D& position, const C4::Vector3D& velocity);
		~CreateFireballMessage() override;

		const C4::Vector3D& GetVelocity() const { return (velocity); }

		void Compress(C4::Compressor& data) const override;

		// Refuses a velocity outside the world's range.
		bool Decompress(C4::Decompressor& data) override;

	private:

		C4::Vector3D velocity;
};
