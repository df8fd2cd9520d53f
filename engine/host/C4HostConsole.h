#pragma once

#include "core/C4Types.h"

namespace C4
{
	// Console commands typed on the host's standard input while it is a terminal. Poll reads what has arrived
	// without waiting and runs each complete line as an engine command; a line longer than the buffer is dropped
	// with a message.
	class HostConsole
	{
		public:

			static constexpr int32 kMaxLineLength = 255;

			HostConsole();

			HostConsole(const HostConsole&) = delete;
			HostConsole& operator =(const HostConsole&) = delete;

			// True when standard input is a terminal and has not ended.
			bool Active() const { return (activeFlag); }

			void Poll();

		private:

			bool activeFlag;
			bool overflowFlag = false;
			int32 lineLength = 0;
			char lineBuffer[kMaxLineLength + 1];

			void EndLine();
	};
}
