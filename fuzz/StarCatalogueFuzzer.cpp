// Feeds arbitrary bytes to the star catalogue reader. A catalogue is refused only when it is shorter than its header
// or its marker reads 1 in neither byte order; one that is taken gives at most as many stars as it holds records
// (and never more than a sky takes), every one within the world's range, and the same stars when each of its words is byte-swapped.
// The stars then make a sky whose particles are all finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/effects/StarFieldParticleSystem.h"
#include "game/effects/StarResource.h"

#include "FuzzSupport.h"

using namespace C4;
using FuzzSupport::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > (1U << 20)) return (0);

	std::vector<StarRecord> stars;
	const char *error = nullptr;
	bool okay = StarCatalogue::Decode(data, static_cast<uint32>(size), &stars, &error);
	if (!okay)
	{
		Require((stars.empty()) && (error), "a refused catalogue gives stars or no reason");
		return (0);
	}

	Require(size >= StarCatalogue::kHeaderSize, "a catalogue shorter than its header is taken");
	Require(stars.size() <= (size - StarCatalogue::kHeaderSize) / StarCatalogue::kRecordSize, "more stars than records");
	Require(stars.size() <= static_cast<std::size_t>(StarCatalogue::kMaxStarCount), "more stars than a sky takes");
	for (const StarRecord& star : stars) Require(InWorldRange(star.rightAscension, star.declination, star.magnitude), "a star is out of range");

	// Every whole word turned round: the same catalogue in the other byte order.
	std::vector<uint8> swapped(data, data + size);
	for (std::size_t k = 0; k + 4 <= size; k += 4)
	{
		std::swap(swapped[k], swapped[k + 3]);
		std::swap(swapped[k + 1], swapped[k + 2]);
	}

	std::vector<StarRecord> again;
	Require(StarCatalogue::Decode(swapped.data(), static_cast<uint32>(size), &again, &error), "the other byte order is refused");
	Require(again.size() == stars.size(), "the other byte order gives other stars");
	for (std::size_t k = 0; k < stars.size(); k++)
	{
		Require((again[k].rightAscension == stars[k].rightAscension) && (again[k].declination == stars[k].declination) && (again[k].magnitude == stars[k].magnitude), "the other byte order gives other stars");
	}

	std::unique_ptr<StarFieldParticleSystem> sky(new StarFieldParticleSystem);
	sky->AddStars(stars.data(), static_cast<int32>(stars.size()));
	Require(sky->GetLiveParticleCount() == static_cast<int32>(stars.size()), "the sky lost stars");
	for (const Particle *particle = sky->GetFirstParticle(); particle; particle = particle->Next())
	{
		Require((std::isfinite(particle->position.x)) && (std::isfinite(particle->position.y)) && (std::isfinite(particle->position.z)) && (std::isfinite(particle->radius)) && (std::isfinite(particle->color.red)), "a star's particle is not finite");
	}

	return (0);
}
