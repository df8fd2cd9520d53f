/*
 * Gathers typed bytes into lineBuffer and hands finished lines to the engine. Poll must be called
 * repeatedly; a partial line waits in the members between calls, and EndLine runs or drops it,
 * then resets them.
 */
#include "host/C4HostConsole.h"

#include <poll.h>
#include <unistd.h>

#include "core/C4Engine.h"

namespace C4
{
	HostConsole::HostConsole() : activeFlag(isatty(STDIN_FILENO) != 0)
	{
	}

	void HostConsole::Poll()
	{
		while (activeFlag)
		{
			pollfd descriptor = {STDIN_FILENO, POLLIN, 0};
			// The zero timeout keeps read from blocking the caller.
			if ((poll(&descriptor, 1, 0) <= 0) || (!(descriptor.revents & (POLLIN | POLLHUP)))) return;

			char data[256];
			ssize_t size = read(STDIN_FILENO, data, sizeof(data));
			if (size <= 0)
			{
				// The terminal closed: a last line without its line break still runs.
				EndLine();
				activeFlag = false;
				return;
			}

			for (ssize_t i = 0; i < size; i++)
			{
				char c = data[i];
				if ((c == '\n') || (c == '\r'))
				{
					// "\r\n" ends a line twice; the second is empty and runs nothing.
					EndLine();
				}
				else if (lineLength < kMaxLineLength)
				{
					lineBuffer[lineLength++] = c;
				}
				else
				{
					overflowFlag = true;
				}
			}
		}
	}

	void HostConsole::EndLine()
	{
		lineBuffer[lineLength] = 0;
		if (overflowFlag)
		{
			TheEngine->Reportf(kReportError, "Console line longer than %d characters ignored", kMaxLineLength);
		}
		else if (lineLength != 0)
		{
			TheEngine->ExecuteCommand(lineBuffer);
		}

		lineLength = 0;
		overflowFlag = false;
	}
}
