#pragma once

#include <vector>

#include "world/C4Controller.h"
#include "world/C4Packing.h"

// A controller's saved bytes, and unpacking them into another with nothing left over.
namespace PackTest
{
	using Bytes = std::vector<C4::uint8>;

	inline Bytes Pack(const C4::Controller& controller)
	{
		Bytes bytes;
		C4::Packer data(&bytes);
		controller.Pack(data, 0);
		return (bytes);
	}

	inline bool Unpack(C4::Controller *controller, const Bytes& bytes)
	{
		C4::Unpacker data(bytes.data(), static_cast<C4::uint32>(bytes.size()));
		return ((controller->Unpack(data, 0)) && (data.GetRemaining() == 0));
	}
}
