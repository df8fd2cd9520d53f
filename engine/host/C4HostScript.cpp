#include "host/C4HostScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/C4Engine.h"
#include "core/C4Math.h"
#include "interface/C4Input.h"

namespace C4
{
	namespace
	{
		bool ParseTypeCode(const std::string& word, Type *type)
		{
			if ((word.empty()) || (word.size() > 4)) return (false);

			Type code = 0;
			for (int k = 0; k < 4; k++)
			{
				char c = (k < static_cast<int>(word.size())) ? word[k] : ' ';
				if ((c < 33) && (k < static_cast<int>(word.size()))) return (false);
				if (c > 126) return (false);
				code = (code << 8) | static_cast<uint8>(c);
			}

			*type = code;
			return (true);
		}

		bool ParseFloat(const std::string& word, float *value)
		{
			if (word.empty()) return (false);

			char *end = nullptr;
			errno = 0;
			double number = std::strtod(word.c_str(), &end);
			if ((errno != 0) || (*end != 0) || (!InWorldRange(number))) return (false);

			*value = static_cast<float>(number);
			return (true);
		}
	}

	bool HostScript::Parse(const char *text, const char *sourceName, std::string *error)
	{
		std::string script(text ? text : "");
		for (char& c : script)
		{
			if (c == ';') c = '\n';
		}

		std::istringstream input(script);
		std::string line;
		int32 lineNumber = 0;
		while (std::getline(input, line))
		{
			lineNumber++;
			if ((!line.empty()) && (line.back() == '\r')) line.pop_back();

			std::istringstream words(line);
			std::string frameWord, command;
			if (!(words >> frameWord)) continue;
			if (frameWord[0] == '#') continue;

			auto fail = [&](const char *reason)
			{
				*error = std::string(sourceName) + " line " + std::to_string(lineNumber) + ": " + reason;
				return (false);
			};

			char *end = nullptr;
			errno = 0;
			long frame = std::strtol(frameWord.c_str(), &end, 10);
			if ((errno != 0) || (*end != 0) || (frame < 1) || (frame > 100000000)) return (fail("expected a frame number from 1 first"));

			if (!(words >> command)) return (fail("expected begin, end, mouse or console after the frame"));

			Event event {static_cast<int32>(frame), EventKind::kConsole, 0, 0.0F, 0.0F, std::string()};
			if ((command == "begin") || (command == "end"))
			{
				std::string typeWord, extra;
				if ((!(words >> typeWord)) || (!ParseTypeCode(typeWord, &event.actionType))) return (fail("expected an action type code of 1 to 4 characters"));
				if (words >> extra) return (fail("unexpected text after the action type"));
				event.kind = (command == "begin") ? EventKind::kBeginAction : EventKind::kEndAction;
			}
			else if (command == "mouse")
			{
				std::string x, y, extra;
				if ((!(words >> x >> y)) || (!ParseFloat(x, &event.mouseX)) || (!ParseFloat(y, &event.mouseY))) return (fail("expected two numbers after mouse"));
				if (words >> extra) return (fail("unexpected text after the mouse motion"));
				event.kind = EventKind::kMouse;
			}
			else if (command == "console")
			{
				std::getline(words, event.text);
				std::size_t start = event.text.find_first_not_of(" \t");
				event.text = (start == std::string::npos) ? std::string() : event.text.substr(start);
				if (event.text.empty()) return (fail("expected a command line after console"));
				event.kind = EventKind::kConsole;
			}
			else
			{
				return (fail("expected begin, end, mouse or console"));
			}

			eventList.push_back(event);
		}

		return (true);
	}

	void HostScript::RunConsoleEvents(int32 frame) const
	{
		for (const Event& event : eventList)
		{
			if ((event.frame == frame) && (event.kind == EventKind::kConsole)) TheEngine->ExecuteCommand(event.text.c_str());
		}
	}

	void HostScript::RunInputEvents(int32 frame) const
	{
		for (const Event& event : eventList)
		{
			if (event.frame != frame) continue;

			char text[5];
			switch (event.kind)
			{
				case EventKind::kBeginAction:

					if (!TheInputMgr->BeginAction(event.actionType)) TheEngine->Reportf(0, "frame %d: no action '%s' to begin", frame, TypeToText(event.actionType, text));
					break;

				case EventKind::kEndAction:

					if (!TheInputMgr->EndAction(event.actionType)) TheEngine->Reportf(0, "frame %d: no action '%s' to end", frame, TypeToText(event.actionType, text));
					break;

				case EventKind::kMouse:

					TheInputMgr->MoveMouse(event.mouseX, event.mouseY);
					break;

				case EventKind::kConsole:

					break;
			}
		}
	}
}
