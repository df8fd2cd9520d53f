#include "interface/MessageLogInterface.h"

#include <new>
#include <string>
#include <vector>

#include "core/C4Time.h"
#include "interface/C4InterfaceMgr.h"

#include "interface/ChatWindow.h"
#include "world/ArenaApplication.h"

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
	if ((theMessageLogInterface) || (!TheArenaApplication)) return;

	MessageLogInterface *log = new (std::nothrow) MessageLogInterface;
	if (log) TheArenaApplication->AddInterface(log);
}

void MessageLogInterface::AddMessage(const char *line)
{
	if (!line) return;

	std::string text(logText.GetText());
	if (!text.empty()) text += "\n[INIT]";
	text += line;

	std::vector<int32> lineStart;
	int32 count = logText.SplitLines(text.c_str(), &lineStart);
	if (count > kMaxLineCount - 1) text.erase(0, static_cast<std::size_t>(lineStart[count - kMaxLineCount]));
	logText.SetText(text.c_str());

	scrollTimer = kScrollTime;

	if (theChatWindow) theChatWindow->AddLine(line);
}

void MessageLogInterface::InterfaceTask()
{
	if (!logText.HasText()) return;

	scrollTimer -= (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	if (scrollTimer <= 0)
	{
		scrollTimer += kScrollTime;

		std::vector<int32> lineStart;
		int32 count = logText.SplitLines(logText.GetText(), &lineStart);
		if (count > 1)
		{
			std::string text(logText.GetText());
			logText.SetText(text.substr(static_cast<std::size_t>(lineStart[1])).c_str());
		}
		else
		{
			logText.SetText(nullptr);
		}
	}

	float y = kLogTop + ((TheInterfaceMgr) ? TheInterfaceMgr->GetMenuBarHeight() : 0.0F);
	if (y != GetElementPosition().y) SetElementPosition(Point3D(kLogLeft, y, 0.0F));
}
