#pragma once

#include <string>
#include <vector>

#include "core/C4Types.h"

namespace C4
{
	// Scripted input for a headless run. One event a line: "<frame> begin <type>", "<frame> end <type>",
	// "<frame> mouse <dx> <dy>" or "<frame> console <command line>"; frames count from 1; '#' starts a comment line.
	class HostScript
	{
		public:

			enum class EventKind
			{
				kBeginAction,
				kEndAction,
				kMouse,
				kConsole
			};

			struct Event
			{
				int32 frame;
				EventKind kind;
				Type actionType;
				float mouseX;
				float mouseY;
				std::string text;
			};

			// Adds the events of a script text; lines may also be separated by ';'. False with a message on the first error.
			bool Parse(const char *text, const char *sourceName, std::string *error);

			// Runs the events of a frame of one kind group: console events, or input events (actions and mouse).
			void RunConsoleEvents(int32 frame) const;
			void RunInputEvents(int32 frame) const;

			int32 GetEventCount() const { return (static_cast<int32>(eventList.size())); }

		private:

			std::vector<Event> eventList;
	};
}
