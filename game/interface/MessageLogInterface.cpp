/*
 * Keeps the on-screen log as one wrapped text that is split into lines whenever it must be
 * shortened. AddMessage appends and trims at once, while InterfaceTask removes the top line when
 * scrollTimer runs out; both rebuild the text in logBuffer.
 */
#include "game/interface/MessageLogInterface.h"

#include <new>

#include "core/C4Time.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/ChatWindow.h"
#include "game/world/GameServices.h"

using namespace C4;

MessageLogInterface *theMessageLogInterface = nullptr;

namespace
{
	constexpr float kLogLeft = 6.0F;
	constexpr float kLogTop = 4.0F;
}

MessageLogInterface::MessageLogInterface() : Singleton<MessageLogInterface>(theMessageLogInterface), logText(nullptr, Font::Get("font/Bold"))
{
	logText.SetTextFlags(kTextWrapped);
	logText.SetTextBox(436.0F, 0.0F);
	logText.SetTextColor(K::opaque);
	AppendSubElement(&logText);
	SetElementPosition(Point3D(kLogLeft, kLogTop, 0.0F));
}

MessageLogInterface::~MessageLogInterface() = default;

void MessageLogInterface::New()
{
	if ((theMessageLogInterface) || (!Game::Running())) return;

	MessageLogInterface *log = new (std::nothrow) MessageLogInterface;
	if (log) Game::AddInterface(log);
}

void MessageLogInterface::AddMessage(const char *line)
{
	if (!line) return;

	logBuffer.assign(logText.GetText());
	if (!logBuffer.empty()) logBuffer += "\n[INIT]";
	logBuffer += line;

	int32 count = logText.SplitLines(logBuffer.c_str(), &lineStart);
	// Lines are counted after wrapping, so a long message may use several. With 8 lines the text
	// starts at lineStart[1], which leaves 7.
	int32 first = (count > kMaxLineCount - 1) ? lineStart[count - kMaxLineCount] : 0;
	logText.SetText(logBuffer.c_str() + first);

	scrollTimer = kScrollTime;

	if (theChatWindow) theChatWindow->AddLine(line);
}

void MessageLogInterface::InterfaceTask()
{
	if (!logText.HasText()) return;

	scrollTimer -= (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	if (scrollTimer <= 0)
	{
		// Adding the interval keeps the overshoot: a timer at -20 becomes 2980, so removals do not
		// drift.
		scrollTimer += kScrollTime;

		int32 count = logText.SplitLines(logText.GetText(), &lineStart);
		if (count > 1)
		{
			// Copied out first, because the remaining lines lie inside the very text that SetText
			// replaces.
			logBuffer.assign(logText.GetText() + lineStart[1]);
			logText.SetText(logBuffer.c_str());
		}
		else
		{
			logText.SetText(nullptr);
		}
	}

	float y = kLogTop + ((TheInterfaceMgr) ? TheInterfaceMgr->GetMenuBarHeight() : 0.0F);
	if (y != GetElementPosition().y) SetElementPosition(Point3D(kLogLeft, y, 0.0F));
}
