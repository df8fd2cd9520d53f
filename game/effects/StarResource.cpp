#include "game/effects/StarResource.h"

#include <cstring>

#include "core/C4Engine.h"
#include "core/C4Math.h"

using namespace C4;

namespace StarCatalogue
{
	namespace
	{
		uint32 ReadWord(const uint8 *bytes, bool swapped)
		{
			// Little-endian on the file's own terms, byte-reversed when the marker says the file is the other way round.
			uint32 word = static_cast<uint32>(bytes[0]) | (static_cast<uint32>(bytes[1]) << 8) | (static_cast<uint32>(bytes[2]) << 16) | (static_cast<uint32>(bytes[3]) << 24);
			if (swapped) word = ((word & 0xFFU) << 24) | ((word & 0xFF00U) << 8) | ((word >> 8) & 0xFF00U) | (word >> 24);
			return (word);
		}

		float ReadFloat(const uint8 *bytes, bool swapped)
		{
			uint32 word = ReadWord(bytes, swapped);
			float value;
			std::memcpy(&value, &word, 4);
			return (value);
		}
	}

	bool Decode(const void *data, uint32 size, std::vector<StarRecord> *stars, const char **error)
	{
		stars->clear();
		*error = nullptr;

		const uint8 *bytes = static_cast<const uint8 *>(data);
		if ((!bytes) || (size < kHeaderSize))
		{
			*error = "shorter than its header";
			return (false);
		}

		bool swapped = false;
		if (ReadWord(bytes, false) != 1)
		{
			if (ReadWord(bytes, true) != 1)
			{
				*error = "its byte-order marker is not 1";
				return (false);
			}

			swapped = true;
		}

		// A count beyond the records the file holds reads what is there; a negative one reads none.
		int64 count = static_cast<int32>(ReadWord(bytes + 4, swapped));
		int64 held = (size - kHeaderSize) / kRecordSize;
		if (count > held) count = held;
		if (count > kMaxStarCount) count = kMaxStarCount;

		stars->reserve(static_cast<std::size_t>((count > 0) ? count : 0));
		for (int64 index = 0; index < count; index++)
		{
			const uint8 *record = bytes + kHeaderSize + index * kRecordSize;
			StarRecord star = {ReadFloat(record, swapped), ReadFloat(record + 4, swapped), ReadFloat(record + 8, swapped)};
			// Values beyond the world's range are no star either: an angle that large overflows on its way to the sky.
			if (InWorldRange(star.rightAscension, star.declination, star.magnitude)) stars->push_back(star);
		}

		return (true);
	}
}

StarResource::StarResource(const char *name, ResourceCatalog *catalog) : Resource<StarResource>(name, catalog)
{
}

StarResource::~StarResource() = default;

EngineResult StarResource::Preprocess()
{
	// Decoded into a table of its own, so the file's bytes are never turned round in place and a second call changes nothing.
	if (decoded) return (kResourceOkay);

	const char *error = nullptr;
	if (!StarCatalogue::Decode(GetData(), GetSize(), &starTable, &error))
	{
		if (TheEngine) TheEngine->Reportf(kReportError, "Star catalogue \"%s\" refused: %s", GetName(), error);
		return (kResourceMalformed);
	}

	decoded = true;
	return (kResourceOkay);
}
