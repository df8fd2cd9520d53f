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
	// "<frame> await <text>" holds the later frames' events until a line of the interface tree holds the text, so
	// a script can wait for what another machine sends. Frames count from 1; '#' starts a comment line.
	class HostScript
	{
		public:

			static constexpr int32 kMaxFrame = 100000000;

			enum class EventKind
			{
				kBeginAction,
				kEndAction,
				kMouse,
				kConsole,
				kKey,
				kType,
				kClick,
				kDoubleClick,
				kAwait
			};

			struct Event
			{
				int32 frame;
				EventKind kind;
				Type actionType;          // the action, or the key code of a key event
				float mouseX;
				float mouseY;
				std::string text;
				std::string where;        // the source and line it came from, for messages
			};

			// Adds the events of a script text; lines may also be separated by ';'. False with a message on the first error.
			bool Parse(const char *text, const char *sourceName, std::string *error);

			// Runs the events of a frame of one kind group: interface events (console lines, keys, typed text, clicks)
			// in the interface phase, or input events (actions and mouse motion) in the input phase.
			void RunInterfaceEvents(int32 frame) const;
			void RunInputEvents(int32 frame) const;

			// The text the script awaits after the events of a frame, or null when it awaits nothing then.
			const std::string *GetAwaitText(int32 frame) const;

			// True when a line of the interface tree holds the text.
			static bool InterfaceShows(const std::string& text);

			// The key code of a key name; false for a name that is none.
			static bool ParseKeyName(const std::string& name, uint32 *code);

			int32 GetEventCount() const { return (static_cast<int32>(eventList.size())); }

			// The first event of the script set for a frame past the given one, or null.
			const Event *FindEventAfter(int32 frame) const;

			// Plays a script through the engine's frames. Its frames follow the engine's until it awaits a text; from
			// then on they stand still until the interface tree shows it (checked in the interface phase).
			class Runner
			{
				public:

					explicit Runner(const HostScript& hostScript) : script(hostScript) {}

					// The interface phase of an engine frame (numbered for the report of an awaited text).
					void RunInterfacePhase(int32 engineFrame);
					void RunInputPhase() const;

					// The text the script still awaits, or null.
					const std::string *GetAwaitText() const { return (awaitText); }

				private:

					const HostScript& script;
					int32 scriptFrame = 0;
					bool frameActive = false;
					const std::string *awaitText = nullptr;
			};

		private:

			std::vector<Event> eventList;
	};
}
