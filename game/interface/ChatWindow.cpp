/*
 * Keeps one chat window alive and shows or hides it as the player types. New creates it hidden,
 * Open makes it active and Activate shows it with the focus in the edit line; Close hides it
 * again. Open and Close also tell the server when typing begins and ends. AddLine works whether
 * the window is visible or not, so the history goes on filling while it is hidden.
 */
#include "game/interface/ChatWindow.h"

#include <new>
#include <string>
#include <vector>

#include "interface/C4Display.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/ArenaInterface.h"
#include "game/world/GameServices.h"
#include "game/world/ArenaMessages.h"
#include "game/world/ArenaRequestMessages.h"

using namespace C4;

ChatWindow *theChatWindow = nullptr;

namespace
{
	// Without a message manager the request is dropped silently, and opening or closing still
	// works on screen.
	void SendRequest(MessageType type)
	{
		if (TheMessageMgr) TheMessageMgr->SendMessage(kPlayerServer, RequestMessage(type));
	}
}

ChatWindow::ChatWindow() :
		Singleton<ChatWindow>(theChatWindow),
		ArenaWindow(kWindowWidth, kWindowHeight, nullptr, kWindowNoFrame),
		historyText(nullptr, Font::Get("font/Bold")),
		chatEdit(432.0F, 13.0F, kMaxChatLength, Font::Get("font/Bold")),
		separator(434.0F, 2.0F)
{
	SetBackgroundColor(translucentBlack);

	historyText.SetTextFlags(kTextWrapped);
	historyText.SetTextBox(432.0F, 0.0F);
	historyText.SetTextColor(K::opaque);
	historyText.SetElementPosition(Point3D(4.0F, 2.0F, 0.0F));
	AppendSubElement(&historyText);

	chatEdit.SetElementPosition(Point3D(4.0F, kWindowHeight - 18.0F, 0.0F));
	chatEdit.SetEditableTextFlags(kEditableTextNoFrame);
	chatEdit.SetTextColor(ColorRGBA(1.0F, 1.0F, 0.5F, 1.0F));
	chatEdit.SetBorderColor(K::transparent);
	chatEdit.SetBackgroundColor(K::transparent);
	chatEdit.SetCaretColor(K::opaque);
	AppendSubElement(&chatEdit);

	separator.SetElementPosition(Point3D(3.0F, kWindowHeight - 23.0F, 0.0F));
	separator.SetQuadColor(K::gray_70);
	AppendSubElement(&separator);

	Hide();
}

ChatWindow::~ChatWindow() = default;

void ChatWindow::New()
{
	// A second call keeps the existing window and its history.
	if ((theChatWindow) || (!Game::Running())) return;

	ChatWindow *window = new (std::nothrow) ChatWindow;
	if (window) Game::AddWindow(window);
}

void ChatWindow::Open()
{
	ChatWindow *window = theChatWindow;
	if (!window) return;

	float height = (TheDisplayMgr) ? static_cast<float>(TheDisplayMgr->GetDisplayHeight()) : kWindowHeight;
	window->SetElementPosition(Point3D(4.0F, height - kWindowHeight - 35.0F, 0.0F));
	if (TheInterfaceMgr) TheInterfaceMgr->SetActiveWindow(window);

	SendRequest(kMessageChatTypingBegin);
}

void ChatWindow::AddLine(const char *line)
{
	if (!line) return;

	std::string text(historyText.GetText());
	// The separator goes between lines, so the first one has no blank row above it.
	if (!text.empty()) text += "\n[INIT]";
	text += line;

	std::vector<int32> lineStart;
	// Counts rows after wrapping, not messages, so a long message can lose its first rows. With a
	// limit of 8 and 10 rows, the text before lineStart[2] goes and the last 8 rows stay.
	int32 count = historyText.SplitLines(text.c_str(), &lineStart);
	if (count >= kMaxHistoryLineCount) text.erase(0, static_cast<std::size_t>(lineStart[count - kMaxHistoryLineCount]));
	historyText.SetText(text.c_str());
}

void ChatWindow::Activate()
{
	ArenaWindow::Activate();
	Show();
	SetFocusElement(&chatEdit);
}

bool ChatWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	if (eventType == kEventKeyDown)
	{
		if (key == kKeyCodeEnter)
		{
			// Enter on an empty line sends nothing but still reaches the close test below.
			if (chatEdit.HasText())
			{
				// A line that cannot go now stays for another try.
				if ((!TheMessageMgr) || (!TheMessageMgr->SendChatMessage(chatEdit.GetText()))) return (true);
				chatEdit.SetText(nullptr);
			}

			const Variable *chatOpen = (TheEngine) ? TheEngine->GetVariable("chatOpen") : nullptr;
			// Closes only when the variable exists and is 0; if it is missing, the window stays
			// open for the next line.
			if ((chatOpen) && (chatOpen->GetIntegerValue() == 0)) Close();
			return (true);
		}

		if (key == kKeyCodeEscape)
		{
			// Unlike a sent line, text abandoned with Escape is not cleared and is still there at
			// the next Open.
			Close();
			return (true);
		}
	}
	else if ((eventType == kEventKeyCommand) && (key == kCloseCommandKey))
	{
		Close();
		return (true);
	}

	return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void ChatWindow::Close()
{
	// Hides without deleting, so theChatWindow stays valid for AddLine and the next Open. The end
	// request pairs with the begin request sent by Open, so any new way of closing should come
	// through here.
	Hide();
	if (TheInterfaceMgr) TheInterfaceMgr->SelectActiveWindow();
	SendRequest(kMessageChatTypingEnd);
}
