// Texts: widths in the fixed font metrics, line splitting with wrapping, text from outside made plain, and the
// editing keys and filters of editable text.

#include <string>
#include <vector>

#include "interface/C4EditableTextElement.h"
#include "interface/C4InterfaceMgr.h"
#include "support/TestSupport.h"

using namespace C4;

TEST(TextElementTest, FormatCodesTakeNoRoomAndLinesSplitAtBreaksAndTheBoxWidth)
{
	const Font *gui = Font::Get("font/Gui");
	ASSERT_NE(gui, nullptr);
	EXPECT_EQ(Font::Get("font/None"), nullptr);
	EXPECT_FLOAT_EQ(gui->GetTextWidth("ab[INIT]c[#FF0000]d"), 24.0F);
	EXPECT_FLOAT_EQ(gui->GetTextWidth("[INI]"), 30.0F) << "not a code";

	TextElement text(nullptr, gui);
	text.SetTextFlags(kTextWrapped);
	text.SetTextBox(30.0F, 0.0F);

	const struct { const char *text; std::vector<int32> starts; } cases[] =
	{
		{"", {}},
		{"abc", {0}},
		{"abc\ndef\n[INIT]g", {0, 4, 8}},
		{"ab cd efg", {0, 3, 6}},             // five glyphs fit: breaks after the spaces
		{"abcdefgh", {0, 5}},                 // a word longer than the box breaks inside
		{"[INIT][INIT]abcde", {0}}            // codes do not count towards the width
	};

	for (const auto& c : cases)
	{
		std::vector<int32> starts;
		EXPECT_EQ(text.SplitLines(c.text, &starts), static_cast<int32>(c.starts.size())) << c.text;
		EXPECT_EQ(starts, c.starts) << c.text;
	}

	text.SetTextFlags(0);
	std::vector<int32> starts;
	EXPECT_EQ(text.SplitLines("ab cd ef", &starts), 1) << "unwrapped text breaks only at line breaks";
}

TEST(TextElementTest, TextFromOutsideLosesControlCharactersAndFormatCodes)
{
	const struct { const char *text; int32 max; const char *plain; } cases[] =
	{
		{"Player", 63, "Player"},
		{"Evil\x1B[2J\x1B]0;title\x07Name", 63, "Evil[2J]0;titleName"},
		{"line\nbreak\r\ttab\x7F", 63, "linebreaktab"},
		{"[INIT]red[#FF0000]", 63, "red"},
		{"[IN[INIT]IT]x", 63, "x"},                      // a code that only forms once another is gone
		{"caf\xC3\xA9 \xC2\x9B" "31m", 63, "caf\xC3\xA9 31m"},   // UTF-8 stays, the C1 escape goes
		{"bad\xC3(\xFF", 63, "bad("},
		{"abcdef", 3, "abc"},
		{"ab\xC3\xA9", 3, "ab"}                          // a character that does not fit is not cut in half
	};

	for (const auto& c : cases)
	{
		char plain[64];
		int32 length = TextElement::CopyPlainText(c.text, plain, c.max);
		EXPECT_STREQ(plain, c.plain) << c.text;
		EXPECT_EQ(length, static_cast<int32>(std::string(c.plain).size()));
	}
}

TEST(TextElementTest, EditingKeysMoveTheCaretAndFiltersAndTheMaximumRefuseCharacters)
{
	EditableTextElement edit(100.0F, 13.0F, 5);
	const struct { uint32 key; const char *text; int32 caret; } steps[] =
	{
		{'a', "a", 1}, {'b', "ab", 2}, {kKeyCodeLeftArrow, "ab", 1}, {'c', "acb", 2},
		{kKeyCodeUpArrow, "acb", 0}, {kKeyCodeDelete, "cb", 0}, {kKeyCodeBackspace, "cb", 0},
		{kKeyCodeDownArrow, "cb", 2}, {kKeyCodeBackspace, "c", 1}, {kKeyCodeRightArrow, "c", 1},
		{'1', "c1", 2}, {'2', "c12", 3}, {'3', "c123", 4}, {'4', "c1234", 5}, {'5', "c1234", 5}
	};

	for (const auto& step : steps)
	{
		EXPECT_TRUE(edit.HandleKeyboardEvent(kEventKeyDown, step.key, 0));
		EXPECT_STREQ(edit.GetText(), step.text) << step.key;
		EXPECT_EQ(edit.GetCaretPosition(), step.caret) << step.key;
	}

	// Enter, Escape and Tab belong to the window; control characters never go in.
	for (uint32 key : {uint32(kKeyCodeEnter), uint32(kKeyCodeEscape), uint32(kKeyCodeTab), 1U, 200U}) EXPECT_FALSE(edit.HandleKeyboardEvent(kEventKeyDown, key, 0)) << key;

	EditableTextElement number(32.0F, 13.0F, 2);
	number.SetKeyFilter(&EditableTextElement::NumberKeyFilter);
	for (uint32 key : {uint32('x'), uint32('1'), uint32('-'), uint32('6'), uint32('7')}) number.HandleKeyboardEvent(kEventKeyDown, key, 0);
	EXPECT_STREQ(number.GetText(), "16");

	number.SetText("12345");
	EXPECT_STREQ(number.GetText(), "12") << "set text is cut at the maximum too";
	EXPECT_EQ(number.GetCaretPosition(), 2);
}
