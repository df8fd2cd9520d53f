#pragma once

#include <string>
#include <vector>

#include "interface/C4TextElement.h"

#include "game/interface/ArenaInterface.h"

class MessageLogInterface;

// Non-null exactly while the log exists.
extern MessageLogInterface *theMessageLogInterface;

// The last seven lines of game events in the upper left corner; the oldest scrolls away every three seconds.
class MessageLogInterface : public C4::Singleton<MessageLogInterface>, public ArenaInterface
{
	public:

		static constexpr C4::int32 kMaxLineCount = 7;
		static constexpr C4::int32 kScrollTime = 3000;      // ms

		MessageLogInterface();
		~MessageLogInterface() override;

		static void New();

		const C4::TextElement& GetLogText() const { return (logText); }
		C4::int32 GetScrollTimer() const { return (scrollTimer); }

		// Appends a line (which also goes into the chat window's history) and restarts the wait for the next
		// removal.
		void AddMessage(const char *line);

		void InterfaceTask() override;

	private:

		C4::TextElement logText;
		C4::int32 scrollTimer = 0;

		// Room for the text being rebuilt and its line starts, kept so that scrolling allocates nothing once grown.
		std::string logBuffer;
		std::vector<C4::int32> lineStart;
};
