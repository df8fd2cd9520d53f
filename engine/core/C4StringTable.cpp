/*
 * Turns the text of a string resource into a list of identifiers with their texts, and finds them
 * by linear search. The constructor loads the file and passes it to Parse, which cuts it into
 * lines; ParseLine splits each at '=' and has ParseIdentifier pack the left side into type codes.
 * A line enters the list only when all of it parsed.
 */
#include "core/C4StringTable.h"

#include "core/C4Engine.h"
#include "core/C4Resource.h"

namespace C4
{
	namespace
	{
		bool ParseIdentifier(const std::string& text, StringID *id)
		{
			*id = StringID();
			std::size_t start = 0;
			for (;;)
			{
				std::size_t end = text.find('.', start);
				if (end == std::string::npos) end = text.size();

				std::size_t length = end - start;
				if ((length == 0) || (length > 4) || (id->count == StringID::kMaxParts)) return (false);

				Type code = 0;
				for (std::size_t i = 0; i < 4; i++)
				{
					// A code shorter than four characters is padded with spaces, as four-character literals are.
					unsigned char c = (i < length) ? static_cast<unsigned char>(text[start + i]) : ' ';
					// A space or control character in the text itself is refused, so none can pass
					// for padding: "AB" packs to 0x41422020.
					if ((c <= 32) && (i < length)) return (false);
					code = (code << 8) | c;
				}

				id->part[id->count++] = code;
				if (end == text.size()) return (true);
				// After a trailing '.' the next turn finds an empty part and refuses the
				// identifier.
				start = end + 1;
			}
		}

		bool ParseLine(const std::string& line, StringID *id, std::string *text)
		{
			// The first '=' splits the line, so the quoted text may hold more of them.
			std::size_t equal = line.find('=');
			if (equal == std::string::npos) return (false);

			std::size_t a = line.find_first_not_of(" \t");
			// When the line starts with '=', equal - 1 wraps round and the whole line is searched;
			// the test a >= equal then refuses it.
			std::size_t b = line.find_last_not_of(" \t", equal - 1);
			if ((a == std::string::npos) || (a >= equal) || (b == std::string::npos) || (b < a)) return (false);
			if (!ParseIdentifier(line.substr(a, b - a + 1), id)) return (false);

			std::size_t q = line.find_first_not_of(" \t", equal + 1);
			if ((q == std::string::npos) || (line[q] != '"')) return (false);

			text->clear();
			std::size_t i = q + 1;
			for (;; i++)
			{
				if (i >= line.size()) return (false);
				char c = line[i];
				if (c == '"') break;
				if (c == '\\')
				{
					if (++i >= line.size()) return (false);
					c = line[i];
					// Any other escaped character stands for itself, which lets a quote into the
					// text without ending it.
					if (c == 'n') c = '\n';
				}

				text->push_back(c);
			}

			// Only blanks may follow the closing quote; '\r' is among them so that lines ending in
			// CR LF pass.
			return (line.find_first_not_of(" \t\r", i + 1) == std::string::npos);
		}
	}

	StringTable::StringTable(const char *name) : tableName(name ? name : "")
	{
		std::string contents;
		if ((TheResourceMgr) && (TheResourceMgr->LoadResource(name, ".str", &contents) == kResourceOkay))
		{
			tableLoaded = true;
			Parse(contents.c_str());
		}
		else if (TheEngine)
		{
			TheEngine->Reportf(kReportError, "String table \"%s\" could not be loaded", tableName.c_str());
		}
	}

	// Adds to the entries already held. A null character ends the text, and a last line needs no
	// line break.
	int32 StringTable::Parse(const char *text)
	{
		int32 errors = 0;
		int32 lineNumber = 0;
		const char *p = text;
		while (*p)
		{
			const char *end = p;
			while ((*end != 0) && (*end != '\n')) end++;
			std::string line(p, end);
			p = (*end) ? end + 1 : end;
			lineNumber++;

			std::size_t first = line.find_first_not_of(" \t\r");
			if ((first == std::string::npos) || (line[first] == '#')) continue;

			Entry entry;
			if (ParseLine(line, &entry.id, &entry.text))
			{
				entryArray.push_back(std::move(entry));
			}
			else
			{
				errors++;
				if (TheEngine) TheEngine->Reportf(kReportError, "String table \"%s\" line %d: malformed, skipped", tableName.c_str(), lineNumber);
			}
		}

		return (errors);
	}

	const char *StringTable::FindString(const StringID& id) const
	{
		// The first match wins, so of two lines with one identifier the earlier is found. The
		// result points into the list and may dangle after a later Parse adds entries.
		for (const Entry& entry : entryArray)
		{
			if (entry.id == id) return (entry.text.c_str());
		}

		return (nullptr);
	}

	const char *StringTable::GetString(const StringID& id) const
	{
		const char *text = FindString(id);
		return ((text) ? text : kMissingString);
	}
}
