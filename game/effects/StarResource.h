#pragma once

#include <vector>

#include "core/C4Resource.h"

// One star of a catalogue: where it stands in the sky and how bright it is.
struct StarRecord
{
	float rightAscension;      // hours, 0 to 24
	float declination;         // degrees, −90 (south pole) to +90 (north pole)
	float magnitude;           // visual magnitude, smaller is brighter
};

// Reading a star catalogue file: a 32-bit byte-order marker of 1, a 32-bit star count N, then N records of three
// 32-bit floats (right ascension, declination, magnitude), all in the byte order the marker shows.
namespace StarCatalogue
{
	constexpr C4::int32 kMaxStarCount = 12000;         // the most stars a sky takes
	constexpr C4::uint32 kHeaderSize = 8;
	constexpr C4::uint32 kRecordSize = 12;

	// Decodes the catalogue into typed records: min(N, what the file holds, kMaxStarCount) records are read and those
	// with a value that is not finite, or beyond the world's range of ±10^6, are left out. False, with the reason in *error and no stars, for data shorter
	// than the header or a marker that reads 1 in neither byte order.
	bool Decode(const void *data, C4::uint32 size, std::vector<StarRecord> *stars, const char **error);
}

// The star catalogue as a resource ("star/Earth" is the file star/Earth.fld): decoded once when loaded, however many
// hold it.
class StarResource : public C4::Resource<StarResource>
{
	public:

		static constexpr C4::Type kResourceType = 'STAR';
		static constexpr C4::ResourceDescriptor kDescriptor = C4::ResourceDescriptor(kResourceType, "fld", 0, 0);

		StarResource(const char *name, C4::ResourceCatalog *catalog);
		~StarResource() override;

		C4::int32 GetStarCount() const { return (static_cast<C4::int32>(starTable.size())); }
		const StarRecord *GetStarData() const { return (starTable.data()); }

		// Decodes the file once; a catalogue that cannot be read is reported and refused. Calling it again changes nothing.
		C4::EngineResult Preprocess() override;

	private:

		std::vector<StarRecord> starTable;
		bool decoded = false;
};
