/*
 * Feeds small texts to a string table's parser and checks the entries, the error count it returns
 * and what a lookup of an unknown identifier gives. Each table is filled by Parse alone, and the
 * tests share no state.
 */
#include <gtest/gtest.h>

#include "core/C4StringTable.h"

using namespace C4;

TEST(StringTable, ParsesIdentifiersTextsAndEscapes)
{
	StringTable table("test/none");
	int32 errors = table.Parse(
		"# comment\n"
		"CTRL.rotr = \"Rotor\"\n"
		"\n"
		"PROP.jump.HITE=\"Height \\\"m\\\"\"\r\n"
		"MULT.CONN = \"two\\nlines\"\n"
		"A.B.C.D = \"four parts\"\n");

	EXPECT_EQ(errors, 0);
	ASSERT_EQ(table.GetEntryCount(), 4);
	EXPECT_STREQ(table.GetString(StringID('CTRL', 'rotr')), "Rotor");
	// This line of the text ends in CR LF and has no spaces around its equals sign; neither may
	// reach the string.
	EXPECT_STREQ(table.GetString(StringID('PROP', 'jump', 'HITE')), "Height \"m\"");
	EXPECT_STREQ(table.GetString(StringID('MULT', 'CONN')), "two\nlines");
	// Codes shorter than four characters are padded with spaces on the right.
	EXPECT_STREQ(table.GetString(StringID('A   ', 'B   ', 'C   ', 'D   ')), "four parts");
	EXPECT_TRUE(table.GetEntryID(0) == StringID('CTRL', 'rotr'));
}

TEST(StringTable, UnknownIdentifierGivesPlaceholderNeverNull)
{
	StringTable table("test/none");
	table.Parse("CTRL.rotr = \"Rotor\"\n");

	EXPECT_STREQ(table.GetString(StringID('CTRL')), StringTable::kMissingString);
	// An identifier that merely extends a known one does not match it.
	EXPECT_STREQ(table.GetString(StringID('CTRL', 'rotr', 'CROT')), StringTable::kMissingString);
	EXPECT_EQ(table.FindString(StringID('CTRL', 'pend')), nullptr);
}

TEST(StringTable, MalformedLinesAreSkipped)
{
	const char *const lines[] =
	{
		"CTRL.rotr \"no equals\"",
		"= \"no identifier\"",
		"TOOLONG.x = \"code over four characters\"",
		"A.B.C.D.E = \"five parts\"",
		"CTRL.rotr = unquoted",
		"CTRL.rotr = \"unterminated",
		"CTRL.rotr = \"trailing\" junk",
		"CTRL..rotr = \"empty part\""
	};

	for (const char *line : lines)
	{
		StringTable table("test/none");
		// One bad line counts as one error and adds no entry.
		EXPECT_EQ(table.Parse(line), 1) << line;
		EXPECT_EQ(table.GetEntryCount(), 0) << line;
	}
}
