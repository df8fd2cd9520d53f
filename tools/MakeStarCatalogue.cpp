// Writes the game's star catalogue from the Yale Bright Star Catalogue (5th revised edition) as a text of one star a
// line: declination in degrees, right ascension in hours and visual magnitude, then anything (name and numbers).
// Lines that are empty or start with '#' are notes. Stars keep the text's order. The output is little-endian: a marker
// of 1, the star count, then per star its right ascension, declination and magnitude as 32-bit floats.
//
// Usage: MakeStarCatalogue <star text> <output file>
// Debian's xplanet package ships the text as /usr/share/xplanet/stars/BSC.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
	constexpr std::size_t kMaxStarCount = 12000;       // the most stars a sky takes
	constexpr std::size_t kMaxLineLength = 1024;

	struct Star
	{
		double rightAscension;
		double declination;
		double magnitude;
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

	// Reads one number at the front of the text, skipping blanks before it; false when none stands there.
	bool ReadNumber(const char **text, double *value)
	{
		while ((**text == ' ') || (**text == '\t')) (*text)++;
		char *end = nullptr;
		double number = std::strtod(*text, &end);
		if ((end == *text) || (!std::isfinite(number))) return (false);
		*text = end;
		*value = number;
		return (true);
	}

	// Parses a star's line; a note gives true with nothing in the star's place. The reason of a refusal goes to
	// the error text.
	bool ParseLine(const std::string& line, bool *isStar, Star *star, const char **error)
	{
		std::size_t first = line.find_first_not_of(" \t\r");
		*isStar = false;
		if ((first == std::string::npos) || (line[first] == '#')) return (true);
		if (line.size() > kMaxLineLength)
		{
			*error = "the line is too long";
			return (false);
		}

		const char *text = line.c_str();
		double declination, rightAscension, magnitude;
		if ((!ReadNumber(&text, &declination)) || (!ReadNumber(&text, &rightAscension)) || (!ReadNumber(&text, &magnitude)))
		{
			*error = "expected a declination, a right ascension and a magnitude";
			return (false);
		}

		if ((*text != '\0') && (*text != ' ') && (*text != '\t') && (*text != '\r'))
		{
			*error = "expected a blank after the magnitude";
			return (false);
		}

		if ((declination < -90.0) || (declination > 90.0))
		{
			*error = "the declination lies outside -90 to 90 degrees";
			return (false);
		}

		if ((rightAscension < 0.0) || (rightAscension >= 24.0))
		{
			*error = "the right ascension lies outside 0 to 24 hours";
			return (false);
		}

		if ((magnitude < -30.0) || (magnitude > 30.0))
		{
			*error = "the magnitude lies outside -30 to 30";
			return (false);
		}

		*star = {rightAscension, declination, magnitude};
		*isStar = true;
		return (true);
	}
}

int main(int argc, char **argv)
{
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: MakeStarCatalogue <star text> <output file>\n");
		return (1);
	}

	std::ifstream input(argv[1]);
	if (!input)
	{
		std::fprintf(stderr, "MakeStarCatalogue: cannot read %s\n", argv[1]);
		return (1);
	}

	std::vector<Star> stars;
	std::string line;
	for (long number = 1; std::getline(input, line); number++)
	{
		bool isStar;
		Star star;
		const char *error = nullptr;
		if (!ParseLine(line, &isStar, &star, &error))
		{
			std::fprintf(stderr, "MakeStarCatalogue: %s, line %ld: %s\n", argv[1], number, error);
			return (1);
		}

		if (!isStar) continue;
		if (stars.size() == kMaxStarCount)
		{
			std::fprintf(stderr, "MakeStarCatalogue: %s holds more than %zu stars\n", argv[1], kMaxStarCount);
			return (1);
		}

		stars.push_back(star);
	}

	if (input.bad())
	{
		std::fprintf(stderr, "MakeStarCatalogue: cannot read %s\n", argv[1]);
		return (1);
	}

	if (stars.empty())
	{
		std::fprintf(stderr, "MakeStarCatalogue: %s holds no stars\n", argv[1]);
		return (1);
	}

	std::vector<unsigned char> bytes;
	PutWord(&bytes, 1);
	PutWord(&bytes, static_cast<std::uint32_t>(stars.size()));
	for (const Star& star : stars)
	{
		PutFloat(&bytes, star.rightAscension);
		PutFloat(&bytes, star.declination);
		PutFloat(&bytes, star.magnitude);
	}

	std::FILE *file = std::fopen(argv[2], "wb");
	if (!file)
	{
		std::fprintf(stderr, "MakeStarCatalogue: cannot write %s\n", argv[2]);
		return (1);
	}

	bool written = (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
	if ((std::fclose(file) != 0) || (!written))
	{
		std::fprintf(stderr, "MakeStarCatalogue: cannot write %s\n", argv[2]);
		return (1);
	}

	return (0);
}
