#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/C4List.h"
#include "core/C4Types.h"

namespace C4
{
	class Variable;

	enum : uint32
	{
		kVariablePermanent = 1 << 1     // written to the configuration by WriteVariables
	};

	// Watches one variable; it leaves the variable when destroyed, so an observer never outlives its owner's callbacks.
	class VariableObserver : public ListElement<VariableObserver>
	{
		public:

			using ObserverProc = void (Variable *variable, void *cookie);

			VariableObserver(ObserverProc *proc, void *cookie = nullptr) : observerProc(proc), observerCookie(cookie) {}

			void *GetCookie() const { return (observerCookie); }
			void Notify(Variable *variable) { if (observerProc) (*observerProc)(variable, observerCookie); }

		private:

			ObserverProc *observerProc;
			void *observerCookie;
	};

	// A named configuration value held as text.
	class Variable : public ListElement<Variable>
	{
		friend class Engine;

		public:

			static constexpr int32 kMaxNameLength = 63;
			static constexpr int32 kMaxValueLength = 255;

			Variable(const char *name, const char *value, uint32 flags = 0);

			const char *GetName() const { return (variableName.c_str()); }
			const char *GetValue() const { return (variableValue.c_str()); }
			int32 GetIntegerValue() const;
			float GetFloatValue() const;
			uint32 GetVariableFlags() const { return (variableFlags); }
			void SetVariableFlags(uint32 flags) { variableFlags = flags; }

			// Change the value (cut at kMaxValueLength characters) and notify every observer.
			void SetValue(const char *value);
			void SetIntegerValue(int32 value);
			void SetFloatValue(float value);

			// Attaches an observer without calling it; an observer already attached stays where it is.
			void AddObserver(VariableObserver *observer) { if (!observerList.Member(observer)) observerList.Append(observer); }
			void RemoveObserver(VariableObserver *observer) { observerList.Remove(observer); }
			const List<VariableObserver>& GetObserverList() const { return (observerList); }

		private:

			std::string variableName;
			std::string variableValue;
			uint32 variableFlags;
			List<VariableObserver> observerList;
	};

	// A console command: the procedure gets the text after the command word. It leaves the engine when destroyed.
	class Command : public ListElement<Command>
	{
		public:

			using CommandProc = void (Command *command, const char *text);

			Command(const char *name, CommandProc *proc, void *cookie = nullptr) : commandName(name), commandProc(proc), commandCookie(cookie) {}

			const char *GetName() const { return (commandName.c_str()); }
			void *GetCookie() const { return (commandCookie); }
			void Execute(const char *text) { if (commandProc) (*commandProc)(this, text); }

		private:

			std::string commandName;
			CommandProc *commandProc;
			void *commandCookie;
	};

	// Receives every report line; tests install one to read what the engine says.
	class ReportObserver : public ListElement<ReportObserver>
	{
		public:

			virtual ~ReportObserver() = default;
			virtual void ReportLine(const char *text, uint32 flags) = 0;
	};

	enum : uint32
	{
		kReportError = 1 << 0,
		kReportTrace = 1 << 1       // machine-readable trace lines, printed only while tracing is on
	};

	// The engine's own services: log, variables, commands, configuration files.
	class Engine
	{
		public:

			Engine();
			~Engine();

			// Writes a line to the console (stdout) and to every report observer.
			void Report(const char *text, uint32 flags = 0);

			// printf-style report; for events, never for per-frame paths.
			void Reportf(uint32 flags, const char *format, ...) __attribute__((format(printf, 3, 4)));

			void AddReportObserver(ReportObserver *observer) { reportObserverList.Append(observer); }
			void SetTraceEnabled(bool enabled) { traceEnabled = enabled; }
			bool TraceEnabled() const { return (traceEnabled); }
			void SetQuietConsole(bool quiet) { quietConsole = quiet; }

			// An existing variable keeps its value and takes the new flags and observer; a new one takes the default.
			// The observer, when given, is attached and called once at once. Null only for a name that is empty or too long.
			Variable *InitVariable(const char *name, const char *value, uint32 flags = 0, VariableObserver *observer = nullptr);

			// Null when absent.
			Variable *GetVariable(const char *name) const;
			const List<Variable>& GetVariableList() const { return (variableList); }

			void AddCommand(Command *command) { commandList.Append(command); }
			Command *GetCommand(const char *name) const;
			const List<Command>& GetCommandList() const { return (commandList); }

			// Runs "word rest": the command named word with the text after it. False when no such command exists.
			bool ExecuteCommand(const char *line);

			// Reads the next word of a command's text into string, at most max characters (the rest of a longer word is
			// passed over): spaces and tabs before it are skipped, and a word in double quotes may hold spaces. An empty
			// string when no word is left. Returns the number of characters of text consumed.
			static int32 ReadString(const char *text, char *string, int32 max);

			// The folder that holds configuration and saved games; created on first write.
			void SetUserFolder(const char *path) { userFolder = path; }
			const std::string& GetUserFolder() const { return (userFolder); }

			// The absolute path of a user file such as "Engine/variables" plus an extension; empty for a name that is not plain.
			std::string GetUserFilePath(const char *name, const char *extension) const;

			// A configuration file is read only up to kMaxConfigSize bytes, and makes no new variable once the engine
			// holds kMaxVariableCount.
			static constexpr uint32 kMaxConfigSize = 1024 * 1024;
			static constexpr int32 kMaxVariableCount = 4096;

			// Reads name "value" lines from a user configuration file ("Engine/variables"). Malformed lines (a CR
			// inside a value among them) are reported and skipped, and so are new names past kMaxVariableCount. Returns
			// 0, kEngineFileTooLarge for a file past kMaxConfigSize (nothing is read), or an error code when the file
			// cannot be read. A file that is there but was not read whole is remembered (ConfigurationUnread).
			EngineResult ReadVariables(const char *name);

			// True while a user configuration file was found but not read whole: it could not be opened, was too
			// large, or lines of it were skipped. Writing it would lose what was not read, so WriteVariables and
			// WriteConfigFile leave it as it is while it is there. A missing file is not one of them; a later read that
			// finds it missing or reads it whole clears it.
			bool ConfigurationUnread(const char *name) const;

			// Writes every permanent variable to a user configuration file. Returns 0 or an error code, among them
			// kEngineFileUnread for a file that ConfigurationUnread keeps; nothing is reported, the caller says what
			// was not saved (GetWriteResultText).
			[[nodiscard]] EngineResult WriteVariables(const char *name) const;

			// The user configuration files of the managers that keep their own (the input bindings). ReadConfigFile
			// gives the whole of one, within kMaxConfigSize: it returns 0, kEngineBadName for a name that is not plain
			// or no user folder, kEngineFileTooLarge for a larger file (reported, nothing read), or kEngineFileError
			// when the file is missing or cannot be read; one that is there but cannot be read is remembered as not
			// read whole. After reading it, the reader says with SetConfigurationRead whether it took all of it.
			// WriteConfigFile puts text in place of the file and returns what WriteVariables does, kEngineFileUnread
			// among it.
			EngineResult ReadConfigFile(const char *name, std::string *text);
			void SetConfigurationRead(const char *name, bool whole);
			[[nodiscard]] EngineResult WriteConfigFile(const char *name, const std::string& text) const;

			// Why WriteVariables or WriteConfigFile wrote nothing, as a phrase for a report.
			static const char *GetWriteResultText(EngineResult result);

			// The system's reason for the last kEngineFileError of WriteVariables or WriteConfigFile ("Permission denied").
			const std::string& GetFileErrorText() const { return (fileErrorText); }

			// Asks the main loop to stop after the current frame.
			void Quit() { quitRequested = true; }
			bool QuitRequested() const { return (quitRequested); }

		private:

			List<Variable> variableList;
			std::unordered_map<std::string, Variable *> variableIndex;     // the same variables by name

			Variable *AddVariable(Variable *variable);

			// An unread configuration that is still there, which a write would replace.
			bool KeepsUnreadConfiguration(const char *name) const;

			std::unordered_set<std::string> unreadConfigurations;     // paths of files that were not read whole
			List<Command> commandList;
			List<ReportObserver> reportObserverList;
			std::string userFolder;
			bool traceEnabled = false;
			bool quietConsole = false;
			mutable std::string fileErrorText;
			bool quitRequested = false;
	};

	extern Engine *TheEngine;

	constexpr EngineResult kEngineFileError = 'FILE';
	constexpr EngineResult kEngineBadName = 'NAME';
	constexpr EngineResult kEngineFileTooLarge = 'FBIG';
	constexpr EngineResult kEngineFileUnread = 'UNRD';     // a file that was not read whole is not written over
}
