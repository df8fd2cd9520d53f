#pragma once

#include <string>
#include <vector>

#include "core/C4Types.h"

namespace C4
{
	// One to four type codes selecting an entry of a string table: StringID('CTRL', 'rotr').
	struct StringID
	{
		static constexpr int32 kMaxParts = 4;

		Type part[kMaxParts] = {0, 0, 0, 0};
		int32 count = 0;

		constexpr StringID() = default;
		constexpr StringID(Type a) : part{a, 0, 0, 0}, count(1) {}
		constexpr StringID(Type a, Type b) : part{a, b, 0, 0}, count(2) {}
		constexpr StringID(Type a, Type b, Type c) : part{a, b, c, 0}, count(3) {}
		constexpr StringID(Type a, Type b, Type c, Type d) : part{a, b, c, d}, count(4) {}

		constexpr bool operator ==(const StringID& id) const
		{
			if (count != id.count) return (false);
			for (int32 i = 0; i < count; i++) if (part[i] != id.part[i]) return (false);
			return (true);
		}
	};

	// A table of texts loaded from a text resource (extension ".str"). Each line is an identifier, '=', and a quoted text:
	//     CTRL.rotr = "Rotor"
	// The identifier is one to four codes of one to four characters joined by '.'. In the text, \" \\ and \n are escapes.
	// Lines starting with '#' and blank lines are ignored; a malformed line is reported and skipped.
	class StringTable
	{
		public:

			static constexpr const char *kMissingString = "<missing>";

			// Loads the table; a missing or unreadable resource gives an empty table (reported), never a failure.
			explicit StringTable(const char *name);

			const char *GetName() const { return (tableName.c_str()); }
			bool Loaded() const { return (tableLoaded); }

			// The text of an entry, or kMissingString for an identifier the table does not have. Never null.
			const char *GetString(const StringID& id) const;

			// Null when the table does not have the identifier.
			const char *FindString(const StringID& id) const;

			// Entries in file order.
			int32 GetEntryCount() const { return (static_cast<int32>(entryArray.size())); }
			const StringID& GetEntryID(int32 index) const { return (entryArray[index].id); }
			const char *GetEntryString(int32 index) const { return (entryArray[index].text.c_str()); }

			// Parses table text; returns the number of malformed lines (each reported).
			int32 Parse(const char *text);

		private:

			struct Entry
			{
				StringID id;
				std::string text;
			};

			std::string tableName;
			std::vector<Entry> entryArray;
			bool tableLoaded = false;
	};
}
