// The module names a folder offers when a module is missing: its own .so files, sorted, never the engine's
// lib* libraries, and no more than a line's worth.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/C4Module.h"

using namespace C4;

TEST(ModuleListTest, NamesTheModulesOfAFolder)
{
	struct Case
	{
		std::vector<std::string> files;
		std::string list;
	};

	std::vector<std::string> many;
	std::string manyList;
	for (int k = 0; k < Module::kMaxListedModules + 3; k++)
	{
		std::string name = "M" + std::string((k < 10) ? "0" : "") + std::to_string(k);
		many.push_back(name + ".so");
		if (k < Module::kMaxListedModules) manyList += ((k == 0) ? "" : ", ") + name;
	}

	manyList += ", ...";

	const Case cases[] =
	{
		{{}, "none"},
		{{"libC4Engine.so", "notes.txt", "Varnu.so.bak"}, "none"},
		{{"Varnu.so", "Kelvane.so", "libC4Engine.so", "Ruvello.txt", "tab\tname.so"}, "Kelvane, Varnu"},
		{many, manyList}
	};

	std::filesystem::path base = std::filesystem::temp_directory_path() / ("varnu-modules-" + std::to_string(::getpid()));
	int index = 0;
	for (const Case& c : cases)
	{
		std::filesystem::path folder = base / std::to_string(index++);
		std::filesystem::create_directories(folder);
		for (const std::string& file : c.files) std::ofstream(folder / file) << "x";

		EXPECT_EQ(Module::ListModules(folder.c_str()), c.list) << folder;
	}

	EXPECT_EQ(Module::ListModules((base / "absent").c_str()), "none");

	std::error_code error;
	std::filesystem::remove_all(base, error);
}
