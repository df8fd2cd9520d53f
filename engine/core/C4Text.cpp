/*
 * Converts between text and numbers or colours, and holds the small string helpers and the name
 * check that file paths rely on. The functions share no state, and the Read functions store a
 * result only when they return true. StringToFloat builds on that through ReadFloat, and
 * FloatToString writes through CopyText.
 */
#include "core/C4Text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace C4
{
	std::string Text::JoinNames(std::vector<std::string> names, int32 most)
	{
		if (names.empty()) return ("none");
		std::sort(names.begin(), names.end());

		std::string list;
		int32 count = 0;
		for (const std::string& name : names)
		{
			// Tested before a name is added, so the dots appear only when a name is left over:
			// with most = 2, "c", "a", "b" give "a, b, ...".
			if (count == most)
			{
				list += ", ...";
				break;
			}

			list += ((count++ == 0) ? "" : ", ") + name;
		}

		return (list);
	}

	int32 Text::StringToInteger(const char *text)
	{
		if (!text) return (0);

		const char *p = text;
		while ((*p == ' ') || (*p == '\t')) p++;

		bool negative = false;
		if ((*p == '-') || (*p == '+')) negative = (*p++ == '-');
		if ((*p < '0') || (*p > '9')) return (0);

		int64 value = 0;
		while ((*p >= '0') && (*p <= '9'))
		{
			value = value * 10 + (*p++ - '0');
			// Holding the value at 2147483648 keeps a long row of digits from overflowing, yet
			// still lets "-2147483648" through; without a minus sign it drops to 2147483647 below.
			if (value > static_cast<int64>(INT32_MAX) + 1) value = static_cast<int64>(INT32_MAX) + 1;
		}

		if (negative) value = -value;
		if (value > INT32_MAX) value = INT32_MAX;
		return (static_cast<int32>(value));
	}

	float Text::StringToFloat(const char *text)
	{
		float value = 0.0F;
		// ReadFloat leaves the value alone on failure, so the 0 set above is the answer for bad
		// text.
		ReadFloat(text, &value);
		return (value);
	}

	bool Text::ReadFloat(const char *text, float *value)
	{
		if (!text) return (false);

		char *end = nullptr;
		// strtof sets errno on a range error but does not clear it on success, so an old ERANGE
		// would refuse a good number.
		errno = 0;
		float number = std::strtof(text, &end);

		// "nan" and "inf" read as numbers to strtof, but nothing a file or a peer gives may be one.
		if ((end == text) || (errno == ERANGE) || (!std::isfinite(number))) return (false);
		*value = number;
		return (true);
	}

	bool Text::ReadWholeFloat(const char *text, float *value)
	{
		if (!text) return (false);

		char *end = nullptr;
		errno = 0;
		float number = std::strtof(text, &end);
		if ((end == text) || (errno == ERANGE) || (!std::isfinite(number))) return (false);

		while ((*end == ' ') || (*end == '\t')) end++;
		// "1.5 " passes and "1.5x" fails.
		if (*end != 0) return (false);

		*value = number;
		return (true);
	}

	bool Text::ReadInteger(const char *text, int32 *value)
	{
		if (!text) return (false);

		char *end = nullptr;
		errno = 0;
		long long number = std::strtoll(text, &end, 10);
		// Range is tested on the wide number, before the cast could change it: "2147483648" fails
		// here, while "12.5" fails below at the '.'.
		if ((end == text) || (errno == ERANGE) || (number < INT32_MIN) || (number > INT32_MAX)) return (false);

		while ((*end == ' ') || (*end == '\t')) end++;
		if (*end != 0) return (false);

		*value = static_cast<int32>(number);
		return (true);
	}

	int32 Text::FloatToString(float value, char *text, int32 max)
	{
		if ((!text) || (max < 0)) return (0);

		char buffer[48];
		bool done = false;

		// Plain decimals for the values people type, with as few places as read back exactly.
		float magnitude = std::fabs(value);
		if ((std::isfinite(value)) && (magnitude < 1.0e7F) && ((magnitude == 0.0F) || (magnitude >= 1.0e-4F)))
		{
			// -0.125 is tried as "-0.1", then "-0.12", and "-0.125" reads back. At the small end
			// the first digit is about the fourth place, so twelve places give some nine
			// significant digits.
			for (int32 places = 1; (places <= 12) && (!done); places++)
			{
				std::snprintf(buffer, sizeof(buffer), "%.*f", static_cast<int>(places), static_cast<double>(value));
				done = (std::strtof(buffer, nullptr) == value);
			}
		}

		// Nine significant digits identify any float, so this loop ends with a match. It also
		// fills the buffer for values the first loop skipped.
		for (int32 digits = 1; (digits <= 9) && (!done); digits++)
		{
			std::snprintf(buffer, sizeof(buffer), "%.*g", static_cast<int>(digits), static_cast<double>(value));
			// A NaN never equals itself, so without the second test it would run through all the
			// digits.
			done = ((std::strtof(buffer, nullptr) == value) || (!std::isfinite(value)));
		}

		return (CopyText(buffer, text, max));
	}

	// Builds the number digit by digit, the red byte highest. Six digits get full alpha: "FF8000"
	// gives 0xFF8000FF.
	bool Text::StringToColor(const char *text, uint32 *rgba)
	{
		if (!text) return (false);

		int32 length = GetTextLength(text);
		if ((length != 6) && (length != 8)) return (false);

		uint32 value = 0;
		for (int32 i = 0; i < length; i++)
		{
			char c = text[i];
			uint32 digit;
			if ((c >= '0') && (c <= '9')) digit = c - '0';
			else if ((c >= 'A') && (c <= 'F')) digit = c - 'A' + 10;
			else if ((c >= 'a') && (c <= 'f')) digit = c - 'a' + 10;
			else return (false);
			value = (value << 4) | digit;
		}

		*rgba = (length == 6) ? ((value << 8) | 0xFF) : value;
		return (true);
	}

	// The terminator comes on top of max, so dest needs room for max + 1 characters. A null source
	// gives an empty text.
	int32 Text::CopyText(const char *source, char *dest, int32 max)
	{
		int32 length = 0;
		if (source)
		{
			while ((length < max) && (source[length] != 0))
			{
				dest[length] = source[length];
				length++;
			}
		}

		dest[length] = 0;
		return (length);
	}

	int32 Text::GetTextLength(const char *text)
	{
		return (text ? static_cast<int32>(std::strlen(text)) : 0);
	}

	bool Text::CompareText(const char *a, const char *b)
	{
		// Null compares equal to an empty text.
		return (std::strcmp(a ? a : "", b ? b : "") == 0);
	}

	bool Text::PlainResourceName(const char *name, bool allowSubfolders)
	{
		// The search for ".." covers the whole name, so "a..b" is refused as well as "../a".
		if ((!name) || (name[0] == 0) || (name[0] == '/') || (std::strstr(name, ".."))) return (false);

		const char *segment = name;
		for (const char *p = name;; p++)
		{
			char c = *p;
			// At the terminator p - name is the full length, so 1023 bytes pass and 1024 fail.
			if (p - name > kMaxNameLength) return (false);

			if ((c == '/') || (c == 0))
			{
				int32 length = static_cast<int32>(p - segment);
				// Each '/' and the terminator close a segment, so "a//b" and "a/" fail on an empty
				// one and "./a" on the dot.
				if ((length == 0) || ((length == 1) && (segment[0] == '.'))) return (false);
				if (c == 0) break;
				if (!allowSubfolders) return (false);
				segment = p + 1;
			}
			else if ((c == '\\') || (c == ':') || (static_cast<unsigned char>(c) < 32))
			{
				return (false);
			}
		}

		return (true);
	}
}
