#pragma once

#include <initializer_list>
#include <vector>

#include "core/C4Types.h"

// Byte runs that tests build by hand to compare with what was written, or to feed to a reader.

namespace TestSupport
{
	using Bytes = std::vector<C4::uint8>;

	inline Bytes Join(std::initializer_list<Bytes> parts)
	{
		Bytes result;
		for (const Bytes& part : parts) result.insert(result.end(), part.begin(), part.end());
		return (result);
	}
}
