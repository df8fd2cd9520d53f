#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/C4Engine.h"
#include "session/C4EngineSession.h"

namespace TestSupport
{
	// Where the built binaries, the bundled data and the tests' own data are.
	const char *GetBinFolder();
	const char *GetDataFolder();
	const char *GetTestDataFolder();

	// The path of a built module "<bin>/<name>.so".
	std::string GetModulePath(const char *name);

	// Keeps every line the engine reports.
	class ReportCollector : public C4::ReportObserver
	{
		public:

			void ReportLine(const char *text, C4::uint32 flags) override;

			const std::vector<std::string>& GetLines() const { return (reportLines); }
			bool Contains(const char *fragment) const;
			int CountContaining(const char *fragment) const;
			void Clear() { reportLines.clear(); }

		private:

			std::vector<std::string> reportLines;
	};

	// A test with a running engine: every manager global exists, time steps by a chosen dt, the generator has a
	// chosen seed, and the report lines are collected instead of printed.
	class EngineTest : public ::testing::Test
	{
		protected:

			void SetUp() override { StartEngine(); }
			void TearDown() override { StopEngine(); }

			// Restarts the engine with other settings; the data folder defaults to the bundled data.
			void StartEngine(C4::int32 frameTime = 16, C4::uint32 seed = 1, const char *dataFolder = nullptr);
			void StopEngine();

			C4::EngineSession& GetSession() { return (*session); }
			ReportCollector& GetReports() { return (reports); }

			// Loads a built module the way the host does; its application is TheApplication afterwards.
			C4::EngineResult LoadModule(const char *name);

			// Runs frames of the engine's main loop.
			void RunFrames(int count);

		private:

			std::unique_ptr<C4::EngineSession> session;
			ReportCollector reports;
	};

	// The result of running the host program.
	struct HostRun
	{
		int exitCode = -1;
		std::string output;      // stdout and stderr together

		bool Contains(const char *fragment) const { return (output.find(fragment) != std::string::npos); }
		std::vector<std::string> LinesStartingWith(const char *prefix) const;
	};

	// Runs build/bin/c4host with arguments (each quoted for the shell) and collects what it prints.
	HostRun RunHost(const std::vector<std::string>& arguments, const char *redirect = "2>&1");
}
