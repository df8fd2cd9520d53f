/*
 * Keeps the engine's variables, runs text commands, passes report lines to the console and
 * observers, and reads and writes configuration files in the user folder. Variables live in an
 * owning list, which gives the order of writing, and in an index by name; both must hold the same
 * set. Reading a configuration turns its lines into variables, and writing reverses this with the
 * same escapes. Reading also records whether the file was taken in whole, and a write is refused
 * while an incompletely read file is still there.
 */
#include "core/C4Engine.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/C4Text.h"

namespace C4
{
	Engine *TheEngine = nullptr;

	namespace
	{
		// Letters, digits and underscores need no escaping in a configuration file, and a name can
		// never start with the '#' that marks a comment line.
		bool ValidVariableName(const char *name)
		{
			int32 length = Text::GetTextLength(name);
			if ((length == 0) || (length > Variable::kMaxNameLength)) return (false);

			for (int32 i = 0; i < length; i++)
			{
				char c = name[i];
				if (!(((c >= 'a') && (c <= 'z')) || ((c >= 'A') && (c <= 'Z')) || ((c >= '0') && (c <= '9')) || (c == '_'))) return (false);
			}

			return (true);
		}

		// Parses one line of the form: name "value". Backslash escapes '"' and '\' inside the value.
		bool ParseVariableLine(const std::string& line, std::string *name, std::string *value)
		{
			// For the line: title "a\"b" the name becomes title and the value a"b. The outputs may
			// be partly filled when the result is false.
			std::size_t i = 0, n = line.size();
			while ((i < n) && ((line[i] == ' ') || (line[i] == '\t'))) i++;
			std::size_t start = i;
			while ((i < n) && (line[i] != ' ') && (line[i] != '\t')) i++;
			*name = line.substr(start, i - start);
			if (!ValidVariableName(name->c_str())) return (false);

			while ((i < n) && ((line[i] == ' ') || (line[i] == '\t'))) i++;
			if ((i >= n) || (line[i] != '"')) return (false);
			i++;

			value->clear();
			for (;; i++)
			{
				// The line ended before the closing quote.
				if (i >= n) return (false);
				char c = line[i];
				if (c == '"') break;

				// A CR could not be written back as it was read.
				if (c == '\r') return (false);
				if (c == '\\')
				{
					// The character after a backslash is taken literally, so \n gives the letter
					// n, not a line break.
					if (++i >= n) return (false);
					c = line[i];
				}

				value->push_back(c);
				// A value of 255 characters passes and the 256th fails the line. It is not cut as
				// in SetValue, so the caller learns that something was not read.
				if (static_cast<int32>(value->size()) > Variable::kMaxValueLength) return (false);
			}

			for (i++; i < n; i++)
			{
				// A CR after the closing quote is what getline leaves of a CR LF line ending.
				if ((line[i] != ' ') && (line[i] != '\t') && (line[i] != '\r')) return (false);
			}

			return (true);
		}

		// Nothing at all by that name, not even a dangling link: a file there may be made anew.
		bool FileMissing(const std::string& path)
		{
			std::error_code error;
			std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
			// Other errors, such as a denied permission, do not count as missing, so a file that
			// may exist is not taken for absent.
			return ((status.type() == std::filesystem::file_type::not_found) || (error == std::errc::no_such_file_or_directory) || (error == std::errc::not_a_directory));
		}

		// A failed write gives the system's reason, for the report that names the file.
		EngineResult WriteUserFile(const std::string& path, const std::string& contents, std::string *reason)
		{
			if (path.empty()) return (kEngineBadName);

			std::error_code error;
			// A failure here is not returned at once; it stays in error and becomes the reason if
			// the file then cannot be opened.
			std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);

			// Write beside the target and rename, so a failed write never leaves half a configuration.
			std::string temporary = path + ".tmp";
			{
				// Cleared so that an errno left by some earlier call is not reported as the
				// reason; if it is still zero after a failure, EIO stands in.
				errno = 0;
				std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
				if (file) file << contents;
				// The flush brings out errors of buffered data, such as a full disk, before the
				// rename replaces the old file.
				if ((!file) || (!file.flush()))
				{
					*reason = (error) ? error.message() : std::strerror((errno != 0) ? errno : EIO);
					// This call overwrites error, so the reason has to be taken first.
					std::filesystem::remove(temporary, error);
					return (kEngineFileError);
				}
			}

			// The stream was closed at the end of the block above, so the temporary file is
			// complete when it takes the target's name.
			std::filesystem::rename(temporary, path, error);
			if (!error) return (kEngineOkay);

			*reason = error.message();
			std::filesystem::remove(temporary, error);
			return (kEngineFileError);
		}
	}

	Variable::Variable(const char *name, const char *value, uint32 flags) : variableName(name), variableFlags(flags)
	{
		std::string text(value ? value : "");
		// The same limit as in SetValue, so a stored value is never too long for ParseVariableLine
		// to read back.
		if (static_cast<int32>(text.size()) > kMaxValueLength) text.resize(kMaxValueLength);
		variableValue = text;
	}

	int32 Variable::GetIntegerValue() const
	{
		return (Text::StringToInteger(variableValue.c_str()));
	}

	float Variable::GetFloatValue() const
	{
		return (Text::StringToFloat(variableValue.c_str()));
	}

	// The new text is stored before the observers run, so they see it through GetValue. They are
	// called even when the value is the same as before.
	void Variable::SetValue(const char *value)
	{
		std::string text(value ? value : "");
		if (static_cast<int32>(text.size()) > kMaxValueLength) text.resize(kMaxValueLength);
		variableValue = text;

		// An observer may remove itself while it runs.
		VariableObserver *observer = observerList.First();
		while (observer)
		{
			// Remove clears an element's links, so the next observer must be fetched before the
			// call.
			VariableObserver *next = observer->Next();
			observer->Notify(this);
			observer = next;
		}
	}

	void Variable::SetIntegerValue(int32 value)
	{
		// The longest text is "-2147483648", 11 characters and the terminator.
		char text[16];
		std::snprintf(text, sizeof(text), "%d", value);
		SetValue(text);
	}

	void Variable::SetFloatValue(float value)
	{
		char text[32];
		// %g keeps six significant digits: 1234567.0 is stored as "1.23457e+06".
		std::snprintf(text, sizeof(text), "%g", value);
		SetValue(text);
	}

	Engine::Engine()
	{
		TheEngine = this;
	}

	Engine::~Engine()
	{
		commandList.RemoveAll();
		reportObserverList.RemoveAll();
		// The index holds plain pointers to the variables, so it is emptied before Purge deletes
		// them. Commands and report observers are not owned and were just unlinked.
		variableIndex.clear();
		variableList.Purge();
		// An engine built later has taken over the pointer, which must then stay.
		if (TheEngine == this) TheEngine = nullptr;
	}

	void Engine::Report(const char *text, uint32 flags)
	{
		// With tracing off, a trace line reaches neither the console nor the observers;
		// quietConsole silences the console alone.
		if ((flags & kReportTrace) && (!traceEnabled)) return;

		// Errors go apart from the account, so a run's output can be read while its faults are seen.
		if (!quietConsole)
		{
			std::FILE *stream = (flags & kReportError) ? stderr : stdout;
			std::fputs(text, stream);
			std::fputc('\n', stream);
			std::fflush(stream);
		}

		// Next() is read after ReportLine returns, so an observer has to stay attached during the
		// call.
		for (ReportObserver *observer = reportObserverList.First(); observer; observer = observer->Next())
		{
			observer->ReportLine(text, flags);
		}
	}

	void Engine::Reportf(uint32 flags, const char *format, ...)
	{
		// Report makes the same test; made here as well, it spares the formatting of a line that
		// would be dropped.
		if ((flags & kReportTrace) && (!traceEnabled)) return;

		char text[1024];
		va_list args;
		va_start(args, format);
		// Longer text is cut to 1023 characters and still terminated.
		std::vsnprintf(text, sizeof(text), format, args);
		va_end(args);
		Report(text, flags);
	}

	Variable *Engine::InitVariable(const char *name, const char *value, uint32 flags, VariableObserver *observer)
	{
		if (!ValidVariableName(name)) return (nullptr);

		Variable *variable = GetVariable(name);
		if (variable)
		{
			// The value stays, so a configuration read earlier wins over the default given here.
			// The flags are replaced: a variable made by ReadVariables is permanent, and flags of
			// 0 take it out of the next WriteVariables.
			variable->variableFlags = flags;
		}
		else
		{
			variable = AddVariable(new Variable(name, value, flags));
		}

		if (observer)
		{
			variable->AddObserver(observer);
			// Calls the given observer alone; those attached before are not notified, since the
			// value has not changed.
			observer->Notify(variable);
		}

		return (variable);
	}

	Variable *Engine::GetVariable(const char *name) const
	{
		if (!name) return (nullptr);

		auto variable = variableIndex.find(name);
		return ((variable != variableIndex.end()) ? variable->second : nullptr);
	}

	// Takes ownership: the list deletes the variable in the destructor. emplace does not replace
	// an entry, so callers first make sure that the name is absent.
	Variable *Engine::AddVariable(Variable *variable)
	{
		variableList.Append(variable);
		variableIndex.emplace(variable->variableName, variable);
		return (variable);
	}

	Command *Engine::GetCommand(const char *name) const
	{
		// When two commands match, the one added first is found.
		for (Command *command = commandList.First(); command; command = command->Next())
		{
			if (Text::CompareText(command->GetName(), name)) return (command);
		}

		return (nullptr);
	}

	bool Engine::ExecuteCommand(const char *line)
	{
		if (!line) return (false);

		while ((*line == ' ') || (*line == '\t')) line++;
		const char *end = line;
		while ((*end != 0) && (*end != ' ') && (*end != '\t')) end++;

		// For "  load  one two" the word is "load" and the command gets "one two"; blanks at the
		// end of the line are passed on.
		std::string word(line, end);
		const char *text = end;
		while ((*text == ' ') || (*text == '\t')) text++;

		Command *command = GetCommand(word.c_str());
		if (!command)
		{
			// A blank line gives an empty word and is not reported.
			if (!word.empty()) Reportf(kReportError, "Unknown command \"%s\"", word.c_str());
			return (false);
		}

		command->Execute(text);
		return (true);
	}

	// The buffer needs max + 1 characters for the terminator. With text of two spaces, "New Game"
	// in quotes and max 3, string becomes New and the result is 12: two spaces, two quotes and
	// eight characters. Adding the result to text gives the start for the next call.
	int32 Engine::ReadString(const char *text, char *string, int32 max)
	{
		if (max < 0) max = 0;
		string[0] = 0;
		if (!text) return (0);

		const char *p = text;
		while ((*p == ' ') || (*p == '\t')) p++;

		bool quoted = (*p == '"');
		if (quoted) p++;

		int32 length = 0;
		while ((*p != 0) && ((quoted) ? (*p != '"') : ((*p != ' ') && (*p != '\t'))))
		{
			// Characters past max are still stepped over, so the next read does not begin in the
			// middle of this word.
			if (length < max) string[length++] = *p;
			p++;
		}

		// A quoted word without a closing quote runs to the end of the text.
		if ((quoted) && (*p == '"')) p++;
		string[length] = 0;
		return (static_cast<int32>(p - text));
	}

	std::string Engine::GetUserFilePath(const char *name, const char *extension) const
	{
		// The empty string is the refusal that callers test for and turn into kEngineBadName.
		if ((userFolder.empty()) || (!Text::PlainResourceName(name, true))) return (std::string());
		return (userFolder + "/" + name + extension);
	}

	void Engine::SetConfigurationRead(const char *name, bool whole)
	{
		std::string path = GetUserFilePath(name, ".cfg");
		if (path.empty()) return;

		// The mark is kept by full path, so it does not carry over to a file of the same name when
		// the user folder changes.
		if (whole) unreadConfigurations.erase(path);
		else unreadConfigurations.insert(path);
	}

	bool Engine::ConfigurationUnread(const char *name) const
	{
		std::string path = GetUserFilePath(name, ".cfg");
		return ((!path.empty()) && (unreadConfigurations.count(path) != 0));
	}

	bool Engine::KeepsUnreadConfiguration(const char *name) const
	{
		// Once the file is gone there is nothing left to lose by writing a new one.
		return ((ConfigurationUnread(name)) && (!FileMissing(GetUserFilePath(name, ".cfg"))));
	}

	// Failures settle the unread mark here, but success leaves it untouched: the caller must
	// follow with SetConfigurationRead once it knows whether it could use the whole text.
	EngineResult Engine::ReadConfigFile(const char *name, std::string *text)
	{
		std::string path = GetUserFilePath(name, ".cfg");
		if (path.empty()) return (kEngineBadName);

		// Only a file that is not there at all may be made anew; anything else in its place is somebody's.
		if (FileMissing(path))
		{
			// A missing file has nothing to lose, so any old mark is cleared and a later write may
			// create it, though the result is still an error.
			SetConfigurationRead(name, true);
			return (kEngineFileError);
		}

		std::error_code error;
		uintmax_t size = std::filesystem::file_size(path, error);
		if (error)
		{
			SetConfigurationRead(name, false);
			return (kEngineFileError);
		}

		// A file of exactly kMaxConfigSize bytes is accepted.
		if (size > kMaxConfigSize)
		{
			SetConfigurationRead(name, false);
			Reportf(kReportError, "%s.cfg refused: larger than %u bytes", name, kMaxConfigSize);
			return (kEngineFileTooLarge);
		}

		std::ifstream file(path, std::ios::binary);
		if (!file)
		{
			SetConfigurationRead(name, false);
			return (kEngineFileError);
		}

		text->assign(static_cast<std::size_t>(size), '\0');
		file.read(text->data(), static_cast<std::streamsize>(size));
		// Keeps the bytes that were really delivered, should the file have become shorter since
		// its size was taken.
		text->resize(static_cast<std::size_t>(file.gcount()));
		return (kEngineOkay);
	}

	EngineResult Engine::ReadVariables(const char *name)
	{
		std::string contents;
		EngineResult result = ReadConfigFile(name, &contents);
		if (result != kEngineOkay) return (result);

		std::istringstream file(contents);
		std::string line;
		int32 lineNumber = 0;
		bool full = false;
		bool whole = true;
		while (std::getline(file, line))
		{
			lineNumber++;
			// getline removes the LF alone, so an empty line of a CR LF file arrives as "\r".
			if ((line.empty()) || (line[0] == '#') || (line == "\r")) continue;

			std::string variableName, value;
			if (!ParseVariableLine(line, &variableName, &value))
			{
				Reportf(kReportError, "%s.cfg line %d: malformed, skipped", name, lineNumber);
				whole = false;
				continue;
			}

			Variable *variable = GetVariable(variableName.c_str());
			if (variable)
			{
				// Observers are notified and the flags stay as they are. When a name occurs twice
				// in the file, the later line wins.
				variable->SetValue(value.c_str());
			}
			else if (static_cast<int32>(variableIndex.size()) < kMaxVariableCount)
			{
				AddVariable(new Variable(variableName.c_str(), value.c_str(), kVariablePermanent));
			}
			else
			{
				// The limit counts all variables, those made by InitVariable too, and stops new
				// names alone; later lines still update existing variables. The report comes once,
				// but the file counts as not read whole.
				whole = false;
				if (!full)
				{
					full = true;
					Reportf(kReportError, "%s.cfg line %d: more than %d variables; new names from here on are skipped", name, lineNumber, kMaxVariableCount);
				}
			}
		}

		SetConfigurationRead(name, whole);
		// Skipped lines do not change the result; ConfigurationUnread tells whether there were
		// any.
		return (kEngineOkay);
	}

	EngineResult Engine::WriteVariables(const char *name) const
	{
		std::ostringstream out;
		for (const Variable *variable = variableList.First(); variable; variable = variable->Next())
		{
			if (!(variable->GetVariableFlags() & kVariablePermanent)) continue;

			out << variable->GetName() << " \"";
			for (char c : variable->variableValue)
			{
				// Mirrors ParseVariableLine: the value a"b\c is written as "a\"b\\c".
				if ((c == '"') || (c == '\\')) out << '\\';
				// A variable takes one line and the parser refuses a CR inside a value, so line
				// breaks are written as spaces.
				if ((c == '\n') || (c == '\r')) c = ' ';
				out << c;
			}

			out << "\"\n";
		}

		return (WriteConfigFile(name, out.str()));
	}

	EngineResult Engine::WriteConfigFile(const char *name, const std::string& text) const
	{
		// Tested before anything is written. The user must remove or mend the file, or a later
		// read must take it whole, before it can be replaced.
		if (KeepsUnreadConfiguration(name)) return (kEngineFileUnread);
		// fileErrorText is set on a failure and not cleared on success, so it has meaning just
		// after kEngineFileError.
		return (WriteUserFile(GetUserFilePath(name, ".cfg"), text, &fileErrorText));
	}

	// The phrase is general; for kEngineFileError, GetFileErrorText adds the system's own reason.
	const char *Engine::GetWriteResultText(EngineResult result)
	{
		switch (result)
		{
			case kEngineBadName: return ("no user folder is set");
			case kEngineFileError: return ("the file or its folder cannot be written");
			case kEngineFileUnread: return ("the file was there but could not be read whole, so it is kept as it was");
			default: return ("it was not written");
		}
	}
}
