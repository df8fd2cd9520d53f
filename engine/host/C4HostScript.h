#pragma once

#include <string>
#include <vector>

#include "core/C4Types.h"

namespace C4
{
	// Scripted input for a headless run. One event a line: "<frame> begin <type>", "<frame> end <type>",
	// "<frame> mouse <dx> <dy>", "<frame> console <command line>", and the interface's keyboard and mouse:
	// "<frame> key <name>" (Enter, Escape, Tab, Backspace, Delete, Left, Right, Up, Down or one printable
	// character), "<frame> type <text>", "<frame> click <x> <y>" and "<frame> dclick <x> <y>" (display pixels);
	// frames count from 1; '#' starts a comment line.
	class HostScript
	{
		public:

			enum class EventKind
			{
				kBeginAction,
				kEndAction,
				kMouse,
				kConsole,
				kKey,
				kType,
				kClick,
				kDoubleClick
			};

			struct Event
			{
				int32 frame;
				EventKind kind;
				Type actionType;          // the action, or the key code of a key event
				float mouseX;
				float mouseY;
				std::string text;
			};

			// Adds the events of a script text; lines may also be separated by ';'. False with a message on the first error.
			bool Parse(const char *text, const char *sourceName, std::string *error);

			// Runs the events of a frame of one kind group: interface events (console lines, keys, typed text, clicks)
			// in the interface phase, or input events (actions and mouse motion) in the input phase.
			void RunInterfaceEvents(int32 frame) const;
			void RunInputEvents(int32 frame) const;

			// The key code of a key name; false for a name that is none.
			static bool ParseKeyName(const std::string& name, uint32 *code);

			int32 GetEventCount() const { return (static_cast<int32>(eventList.size())); }

		private:

			std::vector<Event> eventList;
	};
}
