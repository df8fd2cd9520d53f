// The engine's variables and the configuration file that keeps them: what is read, written back and refused.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/C4Engine.h"
#include "interface/C4Input.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// Gives each test an empty user folder of its own with an Engine folder in it, so that what
	// the engine reads and writes as "Engine/variables" is the variables.cfg that WriteFile and
	// ReadFile handle directly.
	class EngineVariablesTest : public TestSupport::EngineTest
	{
		protected:

			std::filesystem::path folder;

			void SetUp() override
			{
				EngineTest::SetUp();
				// The process id keeps test processes that run at the same time apart. An earlier
				// process may have had the same id and left its files, hence the removal before
				// the folder is made.
				folder = std::filesystem::temp_directory_path() / ("varnu-variables-" + std::to_string(getpid()));
				std::filesystem::remove_all(folder);
				std::filesystem::create_directories(folder / "Engine");
				TheEngine->SetUserFolder(folder.c_str());
			}

			void TearDown() override
			{
				// The folder goes last, so it is still there while the base tears down.
				EngineTest::TearDown();
				std::filesystem::remove_all(folder);
			}

			void WriteFile(const std::string& text) const
			{
				// Binary mode keeps CRs and zero bytes just as the test gives them. The stream
				// closes when the function returns, so the whole text is in the file before the
				// engine reads it.
				std::ofstream file(folder / "Engine" / "variables.cfg", std::ios::binary | std::ios::trunc);
				file << text;
			}

			std::string ReadFile() const
			{
				// A file that cannot be opened reads as an empty string, not as an error.
				std::ifstream file(folder / "Engine" / "variables.cfg", std::ios::binary);
				return (std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
			}
	};
}

TEST_F(EngineVariablesTest, WhatIsWrittenReadsBackAsItWas)
{
	const char *const values[] = {"", "plain", "two words", "quote \" and \\ backslash", "tab\there"};
	int32 k = 0;
	for (const char *value : values) TheEngine->InitVariable(("v" + std::to_string(k++)).c_str(), value, kVariablePermanent);
	// Made without kVariablePermanent, so it must stay out of the file.
	TheEngine->InitVariable("transient", "x");
	ASSERT_EQ(TheEngine->WriteVariables("Engine/variables"), kEngineOkay);
	EXPECT_EQ(ReadFile().find("transient"), std::string::npos);

	// Every value is changed first, so a match afterwards can only come from the file. The 5 has
	// to follow the length of values.
	for (k = 0; k < 5; k++) TheEngine->GetVariable(("v" + std::to_string(k)).c_str())->SetValue("changed");
	ASSERT_EQ(TheEngine->ReadVariables("Engine/variables"), kEngineOkay);
	k = 0;
	for (const char *value : values) EXPECT_STREQ(TheEngine->GetVariable(("v" + std::to_string(k++)).c_str())->GetValue(), value);
}

TEST_F(EngineVariablesTest, MalformedLinesAreSkippedWithTheirNumber)
{
	// A CR inside the quotes could not be written back as it was read; one after the closing quote ends a CRLF line.
	// A name or a value past the longest a variable holds is malformed too, not cut.
	const std::string longName(static_cast<std::size_t>(Variable::kMaxNameLength) + 1, 'n');
	WriteFile("good \"1\"\r\n"
		"carriage \"a\rb\"\n"
		"open \"no end\n"
		"bad-name \"1\"\n"
		"noquote 1\n"
		"after \"2\" junk\n" +
		longName + " \"1\"\n"
		"long \"" + std::string(static_cast<std::size_t>(Variable::kMaxValueLength) + 1, 'v') + "\"\n"
		"# a comment\n"
		"\n"
		"last \"3\"\n");

	// Malformed lines do not make the read fail; they are only reported.
	ASSERT_EQ(TheEngine->ReadVariables("Engine/variables"), kEngineOkay);
	EXPECT_STREQ(TheEngine->GetVariable("good")->GetValue(), "1");
	EXPECT_STREQ(TheEngine->GetVariable("last")->GetValue(), "3");
	for (const char *name : {"carriage", "open", "noquote", "after", longName.c_str(), "long"}) EXPECT_EQ(TheEngine->GetVariable(name), nullptr) << name;
	for (int line = 2; line <= 8; line++) EXPECT_TRUE(GetReports().Contains(("variables.cfg line " + std::to_string(line) + ": malformed").c_str())) << line;
}

TEST_F(EngineVariablesTest, TheFileIsBoundedInSizeAndInTheVariablesItMakes)
{
	// A file past the size limit is not read at all.
	std::string big = "early \"1\"\n# " + std::string(Engine::kMaxConfigSize, 'x') + "\n";
	// The text is 13 bytes over the limit. Its valid first line shows that nothing is taken from
	// the start of a refused file either.
	WriteFile(big);
	EXPECT_EQ(TheEngine->ReadVariables("Engine/variables"), kEngineFileTooLarge);
	EXPECT_EQ(TheEngine->GetVariable("early"), nullptr);
	EXPECT_TRUE(GetReports().Contains("variables.cfg refused: larger than"));

	// Past the count limit new names are skipped with one report; names the engine has still take their values.
	TheEngine->InitVariable("known", "0", kVariablePermanent);
	std::string text;
	// Ten names more than the limit, whatever the engine holds already. "known" comes after them,
	// when no new name fits any more. The text itself must stay within kMaxConfigSize, or the read
	// would be refused as above.
	for (int32 k = 0; k < Engine::kMaxVariableCount + 10; k++) text += "n" + std::to_string(k) + " \"" + std::to_string(k) + "\"\n";
	text += "known \"7\"\n";
	WriteFile(text);
	GetReports().Clear();
	ASSERT_EQ(TheEngine->ReadVariables("Engine/variables"), kEngineOkay);

	int32 count = 0;
	for (const Variable *variable = TheEngine->GetVariableList().First(); variable; variable = variable->Next()) count++;
	EXPECT_EQ(count, Engine::kMaxVariableCount);
	EXPECT_STREQ(TheEngine->GetVariable("known")->GetValue(), "7");
	EXPECT_STREQ(TheEngine->GetVariable("n10")->GetValue(), "10");
	EXPECT_EQ(TheEngine->GetVariable(("n" + std::to_string(Engine::kMaxVariableCount + 5)).c_str()), nullptr);
	EXPECT_EQ(GetReports().CountContaining("new names from here on are skipped"), 1);
}

TEST_F(EngineVariablesTest, AFileThatWasThereButNotReadWholeIsNeverWrittenOverAndAMissingOneIsMade)
{
	// Root reads files whatever their mode, so an unreadable file is made by a folder in its place or by content
	// that was refused; the permission case counts only where the mode stops reads.
	using Read = EngineResult (*)(const char *name);
	using Write = EngineResult (*)(const char *name);
	// Lambdas without captures convert to plain function pointers, so one table can drive both the
	// variables and the bindings.
	const Read readVariables = [](const char *name) { return (TheEngine->ReadVariables(name)); };
	const Write writeVariables = [](const char *name) { return (TheEngine->WriteVariables(name)); };
	const Read readBindings = [](const char *name) { return (TheInputMgr->ReadBindingsFile(name)); };
	const Write writeBindings = [](const char *name) { return (TheInputMgr->WriteBindingsFile(name)); };
	struct Case { const char *name; std::string text; bool folder, permission; Read read; Write write; };
	// An empty text without the folder flag stands for tooMany, which is built below. In the last
	// case the zero is appended as a char, since a string made from one literal would end at it.
	const Case cases[] = {
		{"malformed", "playerName \"Ana\"\ndisplayWidth 1024\n", false, false, readVariables, writeVariables},
		{"too many", "", false, false, readVariables, writeVariables},
		{"too large", "playerName \"Ana\"\n#" + std::string(Engine::kMaxConfigSize, 'x') + "\n", false, false, readVariables, writeVariables},
		{"folder", "", true, false, readVariables, writeVariables},
		{"mode 000", "playerName \"Ana\"\n", false, true, readVariables, writeVariables},
		{"bindings", "bind \"W\" \"frwd\"\nbind W\n", false, false, readBindings, writeBindings},
		{"bindings after a zero", std::string("# engine configuration\n") + '\0' + "bind \"W\" \"frwd\"\n", false, false, readBindings, writeBindings}};

	std::string tooMany;
	// The <= makes one name more than the limit, so at least one is skipped even if the engine
	// held none.
	for (int32 k = 0; k <= Engine::kMaxVariableCount; k++) tooMany += "n" + std::to_string(k) + " \"1\"\n";

	TheEngine->InitVariable("playerName", "Player", kVariablePermanent);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Root could read the file in spite of its mode, and the read would then be whole.
		if ((c.permission) && (geteuid() == 0)) continue;

		std::filesystem::path path = folder / "Engine" / "variables.cfg";
		// Clears either a file or the folder that an earlier case left in its place.
		std::filesystem::remove_all(path);
		if (c.folder) std::filesystem::create_directories(path / "inside");
		else WriteFile((c.text.empty()) ? tooMany : c.text);
		if (c.permission) std::filesystem::permissions(path, std::filesystem::perms::none);

		// The result is not checked because it differs by case: malformed lines still give
		// kEngineOkay, a file that is too large does not. What counts is that the name is marked
		// as unread.
		c.read("Engine/variables");
		EXPECT_TRUE(TheEngine->ConfigurationUnread("Engine/variables"));
		EXPECT_EQ(c.write("Engine/variables"), kEngineFileUnread);

		// The mode has to be restored before ReadFile, which would otherwise get an empty string.
		if (c.permission) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
		if (c.folder) EXPECT_TRUE(std::filesystem::exists(path / "inside"));
		else EXPECT_TRUE(ReadFile() == ((c.text.empty()) ? tooMany : c.text)) << "the file was changed";
	}

	// Gone, or read whole again, it is written as any other.
	std::filesystem::remove_all(folder / "Engine" / "variables.cfg");
	// A missing file is an error to the reader, yet it clears the mark left by the last case, as
	// there is nothing to lose by writing.
	EXPECT_EQ(TheEngine->ReadVariables("Engine/variables"), kEngineFileError);
	EXPECT_FALSE(TheEngine->ConfigurationUnread("Engine/variables"));
	TheEngine->GetVariable("playerName")->SetValue("Cy");
	ASSERT_EQ(TheEngine->WriteVariables("Engine/variables"), kEngineOkay);
	EXPECT_NE(ReadFile().find("playerName \"Cy\"\n"), std::string::npos);

	// This read returns kEngineOkay but leaves the file marked as unread. Only the second read, of
	// a file without malformed lines, lets the write through.
	WriteFile("broken\n");
	ASSERT_EQ(TheEngine->ReadVariables("Engine/variables"), kEngineOkay);
	WriteFile("playerName \"Bo\"\n");
	ASSERT_EQ(TheEngine->ReadVariables("Engine/variables"), kEngineOkay);
	EXPECT_EQ(TheEngine->WriteVariables("Engine/variables"), kEngineOkay);
}
