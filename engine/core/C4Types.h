#pragma once

#include <cstddef>
#include <cstdint>

namespace C4
{
	using int8 = std::int8_t;
	using uint8 = std::uint8_t;
	using int16 = std::int16_t;
	using uint16 = std::uint16_t;
	using int32 = std::int32_t;
	using uint32 = std::uint32_t;
	using int64 = std::int64_t;
	using uint64 = std::uint64_t;
	using machine = std::intptr_t;

	// A four-character code, first character in the high byte ('sold').
	using Type = uint32;

	// Zero means success; every other value names the failure.
	using EngineResult = uint32;

	constexpr EngineResult kEngineOkay = 0;
	constexpr EngineResult kEngineUnimplemented = 'UNIM';

	constexpr EngineResult kWorldOkay = 0;
	constexpr EngineResult kWorldMissing = 'WMIS';        // no world resource by that name
	constexpr EngineResult kWorldMalformed = 'WBAD';      // the world file could not be parsed
	constexpr EngineResult kWorldBadName = 'WNAM';        // the name is absolute or climbs out of the data folder
	constexpr EngineResult kWorldNoConstructor = 'WCON';  // the module's world constructor returned null

	// Writes a four-character code into text (at least 5 bytes), for log lines.
	inline const char *TypeToText(Type type, char *text)
	{
		for (int i = 0; i < 4; i++)
		{
			char c = static_cast<char>((type >> (24 - i * 8)) & 0xFF);
			text[i] = ((c >= 32) && (c < 127)) ? c : '?';
		}

		text[4] = 0;
		return (text);
	}
}
