// Editor settings: text settings with their length limit and key filter, and floats written and read as text.

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "world/C4Setting.h"
#include "core/C4Text.h"

using namespace C4;

TEST(Setting, FloatTextIsShortAndReadsBack)
{
	struct Case
	{
		float value;
		const char *text;
	};

	// The text has just enough digits to read back as the same float: 0.1F gives "0.1", while
	// 3.14159274F needs "3.1415927". Whole numbers keep a ".0", except in exponent form, as in
	// "1e+20".
	const Case cases[] =
	{
		{1.0F, "1.0"}, {2.5F, "2.5"}, {-0.125F, "-0.125"}, {0.1F, "0.1"}, {100.0F, "100.0"},
		{1.0e20F, "1e+20"}, {0.0F, "0.0"}, {3.14159274F, "3.1415927"}
	};

	for (const Case& c : cases)
	{
		char text[32];
		// The limit does not count the terminator, hence 31 for a buffer of 32.
		int32 length = Text::FloatToString(c.value, text, 31);
		EXPECT_STREQ(text, c.text);
		EXPECT_EQ(length, static_cast<int32>(std::string(c.text).size()));
		// Exact equality is intended, because the text must restore the very same float.
		EXPECT_EQ(Text::StringToFloat(text), c.value);
	}

	// The length limit cuts the text and still terminates it.
	char shortText[4];
	// "-0.125" has six characters. Three are kept, the terminator fills the fourth byte, and the
	// result is the shortened length.
	EXPECT_EQ(Text::FloatToString(-0.125F, shortText, 3), 3);
	EXPECT_STREQ(shortText, "-0.");
}

TEST(Setting, TextThatIsNoFiniteNumberIsRefused)
{
	struct Case
	{
		const char *text;
		bool number;
		float value;
	};

	// Leading space and trailing text are allowed, so "7 rest" reads as 7. "1e39" is refused
	// because it exceeds the largest float, about 3.4e38.
	const Case cases[] =
	{
		{"2.5", true, 2.5F}, {" -3e2", true, -300.0F}, {"7 rest", true, 7.0F},
		{"nan", false, 0.0F}, {"NaN(1)", false, 0.0F}, {"-nan", false, 0.0F}, {"inf", false, 0.0F},
		{"-Infinity", false, 0.0F}, {"1e39", false, 0.0F}, {"", false, 0.0F}, {"x1", false, 0.0F}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		// A marker value: ReadFloat must leave it untouched on refusal, whereas StringToFloat
		// returns 0 for the same text.
		float value = 99.0F;
		EXPECT_EQ(Text::ReadFloat(c.text, &value), c.number);
		EXPECT_EQ(value, (c.number) ? c.value : 99.0F);
		EXPECT_EQ(Text::StringToFloat(c.text), c.value);
	}
}

TEST(Setting, TextSettingHoldsToItsLengthAndFilter)
{
	TextSetting setting('HITE', "Height", "12345678", 7, &EditableTextElement::FloatNumberKeyFilter);
	EXPECT_EQ(setting.GetSettingType(), Type(kSettingText));
	EXPECT_EQ(setting.GetSettingIdentifier(), Type('HITE'));
	EXPECT_STREQ(setting.GetSettingLabel(), "Height");
	EXPECT_STREQ(setting.GetText(), "1234567");

	// Typing: digits, a sign and a point pass; a letter does not; nothing past seven characters.
	setting.SetText("");
	// The filter drops 'x' and 'e', leaving "2.5".
	for (char c : std::string("2x.5e")) setting.TypeKey(static_cast<uint8>(c));
	EXPECT_STREQ(setting.GetText(), "2.5");
	for (char c : std::string("-1234567")) setting.TypeKey(static_cast<uint8>(c));
	// The three characters already there leave room for four more. The filter judges single keys
	// and not the whole text, so a sign in the middle passes.
	EXPECT_STREQ(setting.GetText(), "2.5-123");
	EXPECT_FALSE(setting.TypeKey('4'));

	TextSetting unfiltered('NAME', nullptr, nullptr, 3);
	EXPECT_STREQ(unfiltered.GetSettingLabel(), "");
	EXPECT_TRUE(unfiltered.TypeKey('a'));
	// Key 0 is refused even without a filter and with room to spare.
	EXPECT_FALSE(unfiltered.TypeKey(0));
}

TEST(Setting, TextFromAFileIsTakenOnlyWithinTheSettingsRange)
{
	FloatSetting value('VALU', 1.0F, nullptr, 0.0F, 10.0F, 1.0F);
	HeadingSetting heading('HEAD', 0.0F, nullptr);
	IntegerSetting count('CONT', 1, nullptr, 1, 8, 1);
	TextSetting name('NAME', nullptr, "ab", 3);

	// The rows share four settings and run in order. Each setting takes a value first and then
	// refuses one or two, so the checks after the loop also show that a refusal keeps the earlier
	// value.
	const struct { Setting *setting; const char *text; bool taken; } cases[] =
	{
		{&value, "10", true}, {&value, "10.5", false}, {&value, "-0.5", false},
		{&heading, "-360", true}, {&heading, "361", false},
		{&count, "8", true}, {&count, "0", false}, {&count, "9", false},
		{&name, "abc", true}, {&name, "abcd", false}
	};

	for (const auto& c : cases) EXPECT_EQ(c.setting->ReadText(c.text), c.taken) << c.text;
	EXPECT_EQ(value.GetFloatValue(), 10.0F);
	EXPECT_EQ(count.GetIntegerValue(), 8);
	// The text is in degrees and the stored heading in radians; the refused 361 has not replaced
	// -360.
	EXPECT_EQ(heading.GetHeading(), -360.0F * K::radians);
	EXPECT_STREQ(name.GetText(), "abc");
}
