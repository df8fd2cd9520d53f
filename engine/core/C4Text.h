#pragma once

#include <string>
#include <vector>

#include "core/C4Types.h"

namespace C4
{
	namespace Text
	{
		// The names sorted and joined by ", ", at most the first `most` of them and ", ..." after; "none" for none.
		std::string JoinNames(std::vector<std::string> names, int32 most);

		// A leading optional sign and decimal digits; any other text reads 0. Saturates at the int32 range.
		int32 StringToInteger(const char *text);

		// A finite decimal number; any other text ("nan", "inf", out of range) reads 0.
		float StringToFloat(const char *text);

		// The same number, with false for text that is not one (nothing is stored then); what follows the number is
		// not looked at.
		bool ReadFloat(const char *text, float *value);

		// The whole text (spaces around it aside) as a finite number: false, and *value untouched, for an empty text,
		// trailing characters, "nan", "inf" or a number beyond the float range.
		bool ReadWholeFloat(const char *text, float *value);

		// The whole text as a decimal whole number in the int32 range; false, and *value untouched, otherwise.
		bool ReadInteger(const char *text, int32 *value);

		// The shortest text that reads back as the value: plain decimals with at least one place ("1.0", "2.5",
		// "-0.125") for the sizes people type, an exponent beyond them ("1e+20"); at most max characters. Returns the
		// length written.
		int32 FloatToString(float value, char *text, int32 max);

		// Six hexadecimal digits "RRGGBB" (or eight with alpha); false for anything else.
		bool StringToColor(const char *text, uint32 *rgba);

		// Copies at most max characters and terminates; returns the copied length.
		int32 CopyText(const char *source, char *dest, int32 max);

		int32 GetTextLength(const char *text);
		bool CompareText(const char *a, const char *b);

		// The longest node, sound or resource name the engine keeps, in bytes: world files refuse longer ones, so
		// whatever a world holds a saved game can hold too.
		constexpr int32 kMaxNameLength = 1023;

		// A resource or save name that cannot leave its folder: not empty, not absolute, nothing containing "..",
		// no empty or "." segment, no backslash, colon or control character, at most kMaxNameLength bytes. '/' only
		// when allowSubfolders is true.
		bool PlainResourceName(const char *name, bool allowSubfolders);
	}
}
