#pragma once

#include "interface/C4EditableTextElement.h"
#include "interface/C4Widgets.h"

#include "game/interface/ArenaWindow.h"

class ChatWindow;

// Non-null exactly while the chat window exists.
extern ChatWindow *theChatWindow;

// The translucent window at the bottom of the display with the history of log and chat lines and the line being
// typed. It exists, hidden while closed, for the life of the application.
class ChatWindow : public C4::Singleton<ChatWindow>, public ArenaWindow
{
	public:

		static constexpr float kWindowWidth = 440.0F;
		static constexpr float kWindowHeight = 386.0F;
		static constexpr C4::int32 kMaxChatLength = 241;
		static constexpr C4::int32 kMaxHistoryLineCount = 25;
		static constexpr C4::uint32 kCloseCommandKey = 'W';         // with the command modifier, closes the window

		ChatWindow();
		~ChatWindow() override;

		// Creates the hidden window when there is none.
		static void New();

		// Places, shows and activates the window, and tells the server that typing began (every time).
		static void Open();

		const C4::TextElement& GetHistoryText() const { return (historyText); }
		C4::EditableTextElement& GetChatEdit() { return (chatEdit); }

		// Appends a line to the history, which keeps its last 25 lines.
		void AddLine(const char *line);

		// Shows the window with the focus on the edit line.
		void Activate() override;

		// Enter sends the typed line (kept for another try when it cannot be sent) and closes the window unless
		// "chatOpen" is set; Escape, or W with the command modifier, closes it.
		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;

		// Hides the window, activates another and tells the server that typing ended; the window stays.
		void Close() override;

	private:

		C4::TextElement historyText;
		C4::EditableTextElement chatEdit;
		C4::QuadElement separator;
};
