// The readers of numbers, colours and resource names in text from files, the console and peers: each keeps its range.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/C4Text.h"

using namespace C4;

TEST(Text, IntegersReadWithinTheirRangeOrNotAtAll)
{
	// The loose reader skips leading spaces, stops at the first character that is no digit and
	// clamps to the int32 range; text without a leading number gives 0.
	const struct { const char *text; int32 value; } loose[] =
	{
		{"  -7x", -7},
		{"2147483647", INT32_MAX},
		{"2147483648", INT32_MAX},
		{"99999999999", INT32_MAX},
		{"999999999999999999999999", INT32_MAX},
		{"-2147483648", INT32_MIN},
		{"-999999999999999999999999", INT32_MIN},
		{"x1", 0}
	};

	for (const auto& c : loose) EXPECT_EQ(Text::StringToInteger(c.text), c.value) << c.text;

	// The strict reader allows trailing spaces but refuses other trailing text and values out of
	// range, leaving the 5 already in the variable.
	const struct { const char *text; bool read; int32 value; } whole[] =
	{
		{"12 ", true, 12},
		{"-2147483648", true, INT32_MIN},
		{"2147483648", false, 5},
		{"-2147483649", false, 5},
		{"12x", false, 5}
	};

	for (const auto& c : whole)
	{
		int32 value = 5;
		EXPECT_EQ(Text::ReadInteger(c.text, &value), c.read) << c.text;
		EXPECT_EQ(value, c.value) << c.text;
	}
}

TEST(Text, FloatsFromOutsideAreFinite)
{
	// 1e50 is a plain number but exceeds the largest float, about 3.4e38, so it would become
	// infinite.
	for (const char *text : {"nan", "inf", "-inf", "1e50"})
	{
		float value = 5.0F;
		EXPECT_FALSE(Text::ReadWholeFloat(text, &value)) << text;
		EXPECT_FALSE(Text::ReadFloat(text, &value)) << text;
		EXPECT_EQ(value, 5.0F) << text;
	}

	float value = 0.0F;
	EXPECT_TRUE(Text::ReadWholeFloat(" 2.5 ", &value));
	EXPECT_EQ(value, 2.5F);
}

TEST(Text, ColoursAreSixOrEightHexadecimalDigits)
{
	// Six digits get an alpha of FF, so FF00a0 becomes 0xFF00A0FF. Any refused text leaves the 7
	// in place.
	const struct { const char *text; bool read; uint32 rgba; } cases[] =
	{
		{"FF00a0", true, 0xFF00A0FF},
		{"FF00A080", true, 0xFF00A080},
		{"FF00A", false, 7},
		{"FF00A08", false, 7},
		{"FF00A0801", false, 7},
		{"GG0000", false, 7}
	};

	for (const auto& c : cases)
	{
		uint32 rgba = 7;
		EXPECT_EQ(Text::StringToColor(c.text, &rgba), c.read) << c.text;
		EXPECT_EQ(rgba, c.rgba) << c.text;
	}
}

TEST(Text, AResourceNameHasAtMostTheLongestNameLength)
{
	// Exactly the maximum length passes, and one character more is refused.
	const std::string longest(static_cast<std::size_t>(Text::kMaxNameLength), 'n');
	EXPECT_TRUE(Text::PlainResourceName(longest.c_str(), true));
	EXPECT_FALSE(Text::PlainResourceName((longest + "n").c_str(), true));
	EXPECT_FALSE(Text::PlainResourceName(("a/" + longest).c_str(), true));
}
