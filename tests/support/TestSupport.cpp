/*
 * Helpers for tests that run the engine in two ways. EngineTest holds an engine session inside the
 * test process and gathers its report lines in a ReportCollector, while RunHost starts the host
 * program through a shell and returns its output and exit code as a HostRun. LoadModule and
 * RunFrames use the session, so StartEngine must have run first.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

#include "core/C4Application.h"

namespace TestSupport
{
	const char *GetBinFolder()
	{
		return (VARNU_BIN_DIR);
	}

	const char *GetDataFolder()
	{
		return (VARNU_DATA_DIR);
	}

	const char *GetTestDataFolder()
	{
		return (VARNU_TEST_DATA_DIR);
	}

	std::string GetModulePath(const char *name)
	{
		return (std::string(VARNU_BIN_DIR) + "/" + name + ".so");
	}

	void ReportCollector::ReportLine(const char *text, C4::uint32)
	{
		reportLines.emplace_back(text);
	}

	bool ReportCollector::Contains(const char *fragment) const
	{
		return (CountContaining(fragment) != 0);
	}

	int ReportCollector::CountContaining(const char *fragment) const
	{
		int count = 0;
		for (const std::string& line : reportLines)
		{
			// Counts lines, not occurrences: a line holding the fragment twice adds one.
			if (line.find(fragment) != std::string::npos) count++;
		}

		return (count);
	}

	void EngineTest::StartEngine(C4::int32 frameTime, C4::uint32 seed, const char *dataFolder)
	{
		// Ends the old session first; the assignment below would otherwise build the new one while
		// the old still exists.
		StopEngine();

		C4::EngineSettings settings;
		settings.frameTime = frameTime;
		settings.randomSeed = seed;
		settings.dataFolder = (dataFolder) ? dataFolder : VARNU_DATA_DIR;
		settings.moduleFolder = VARNU_BIN_DIR;
		settings.quiet = true;

		session = std::make_unique<C4::EngineSession>(settings);
		// Lines survive StopEngine and are dropped only here, before the new engine gets its
		// observer.
		reports.Clear();
		C4::TheEngine->AddReportObserver(&reports);
	}

	void EngineTest::StopEngine()
	{
		session.reset();
		reports.Detach();
	}

	C4::EngineResult EngineTest::LoadModule(const char *name)
	{
		return (session->LoadModulePath(GetModulePath(name).c_str()));
	}

	void EngineTest::RunFrames(int count)
	{
		for (int i = 0; i < count; i++) session->RunFrame();
	}

	std::vector<std::string> HostRun::LinesStartingWith(const char *prefix) const
	{
		std::vector<std::string> lines;
		std::istringstream input(output);
		std::string line;
		while (std::getline(input, line))
		{
			// Searching backwards from position 0 can match only at the line's start.
			if (line.rfind(prefix, 0) == 0) lines.push_back(line);
		}

		return (lines);
	}

	HostRun RunHost(const std::vector<std::string>& arguments, const char *redirect)
	{
		// The test modules are kept apart from the real ones; the host looks there first.
		std::string command = std::string("'") + VARNU_BIN_DIR + "/c4host' --modules '" + VARNU_TEST_MODULE_DIR + "'";
		for (const std::string& argument : arguments)
		{
			std::string quoted;
			for (char c : argument)
			{
				// A single quote can't be escaped inside single quotes, so close, escape and
				// reopen: it's becomes 'it'\''s'.
				if (c == '\'') quoted += "'\\''";
				else quoted += c;
			}

			command += " '" + quoted + "'";
		}

		// Left unquoted so that the shell acts on it.
		command += std::string(" ") + redirect;

		HostRun run;
		std::FILE *pipe = popen(command.c_str(), "r");
		if (!pipe) return (run);

		char buffer[4096];
		std::size_t count;
		while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, count);

		int status = pclose(pipe);
		// Follows the shell's convention for a signal: SIGKILL (9) gives 137.
		run.exitCode = (WIFEXITED(status)) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		return (run);
	}
}
