// Writes the game's star catalogue: stars spread evenly over the sphere, more of them faint than bright, from a fixed
// seed, so the same file comes out on every machine. Little-endian: a marker of 1, the star count, then per star its
// right ascension (hours), declination (degrees) and magnitude as 32-bit floats.
//
// Usage: MakeStarCatalogue <output file>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
	constexpr std::uint64_t kSeed = 0x56617261756C7421ULL;
	constexpr int kStarCount = 5000;
	constexpr double kBrightest = -1.5;        // magnitudes from the brightest star to the faintest the eye sees
	constexpr double kFaintest = 6.5;
	constexpr double kCountGrowth = 0.6;       // log10 of how many more stars each magnitude step holds

	// SplitMix64: small, and the same sequence everywhere.
	class Generator
	{
		public:

			explicit Generator(std::uint64_t seed) : state(seed) {}

			// A double uniform in [0, 1), from the top 53 bits.
			double Next()
			{
				state += 0x9E3779B97F4A7C15ULL;
				std::uint64_t z = state;
				z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
				z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
				z ^= z >> 31;
				return (static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0));
			}

		private:

			std::uint64_t state;
	};

	void PutWord(std::vector<unsigned char> *bytes, std::uint32_t word)
	{
		for (int k = 0; k < 4; k++) bytes->push_back(static_cast<unsigned char>(word >> (8 * k)));
	}

	void PutFloat(std::vector<unsigned char> *bytes, double value)
	{
		float single = static_cast<float>(value);
		std::uint32_t word;
		std::memcpy(&word, &single, 4);
		PutWord(bytes, word);
	}
}

int main(int argc, char **argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: MakeStarCatalogue <output file>\n");
		return (1);
	}

	Generator generator(kSeed);
	std::vector<unsigned char> bytes;
	PutWord(&bytes, 1);
	PutWord(&bytes, kStarCount);

	// The number of stars brighter than m grows as 10^(0.6 m); a uniform draw through the inverse of that count
	// gives a magnitude.
	double low = std::pow(10.0, kCountGrowth * kBrightest);
	double high = std::pow(10.0, kCountGrowth * kFaintest);

	for (int star = 0; star < kStarCount; star++)
	{
		// Uniform in height over the sphere is uniform over its surface.
		double z = generator.Next() * 2.0 - 1.0;
		double declination = std::asin(z) * (180.0 / 3.14159265358979323846);
		double rightAscension = generator.Next() * 24.0;
		double magnitude = std::log10(low + generator.Next() * (high - low)) / kCountGrowth;

		PutFloat(&bytes, rightAscension);
		PutFloat(&bytes, declination);
		PutFloat(&bytes, magnitude);
	}

	std::FILE *file = std::fopen(argv[1], "wb");
	if (!file)
	{
		std::fprintf(stderr, "MakeStarCatalogue: cannot write %s\n", argv[1]);
		return (1);
	}

	bool written = (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
	if ((std::fclose(file) != 0) || (!written))
	{
		std::fprintf(stderr, "MakeStarCatalogue: cannot write %s\n", argv[1]);
		return (1);
	}

	return (0);
}
