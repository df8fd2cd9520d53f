/*
 * Turns a text script into frame-stamped events and replays them against the engine, the interface
 * and the input manager. Parse appends to eventList in script order, and the two Run methods scan
 * that list for one frame, each acting on its own event kinds and passing over the others. Runner
 * keeps the script's own frame count: its interface phase advances the count and its input phase
 * then replays the same frame. An await event holds the count still until the interface tree
 * contains the wanted text.
 */
#include "host/C4HostScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/C4Engine.h"
#include "core/C4Math.h"
#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"

namespace C4
{
	namespace
	{
		// Packs the characters with the first in the highest byte and fills up with spaces, so
		// "ab" becomes 0x61622020. The output is written only on success.
		bool ParseTypeCode(const std::string& word, Type *type)
		{
			if ((word.empty()) || (word.size() > 4)) return (false);

			Type code = 0;
			for (int k = 0; k < 4; k++)
			{
				char c = (k < static_cast<int>(word.size())) ? word[k] : ' ';
				// The padding space is itself below 33, so this test covers only characters that
				// come from the word.
				if ((c < 33) && (k < static_cast<int>(word.size()))) return (false);
				if (c > 126) return (false);
				code = (code << 8) | static_cast<uint8>(c);
			}

			*type = code;
			return (true);
		}

		// What is left of a line, without the blanks before it.
		std::string ReadRestOfLine(std::istringstream& words)
		{
			std::string rest;
			std::getline(words, rest);
			std::size_t start = rest.find_first_not_of(" \t");
			return ((start == std::string::npos) ? std::string() : rest.substr(start));
		}

		enum class NumberResult
		{
			kOkay,
			kNoNumber,
			kPastLimit
		};

		// A number within the world's range; one written right but too large is told apart from none.
		NumberResult ParseFloat(const std::string& word, float *value)
		{
			// Needed because strtod on an empty word also stops at the terminator and would pass
			// the next test as 0. A missing number arrives here as an empty word.
			if (word.empty()) return (NumberResult::kNoNumber);

			char *end = nullptr;
			double number = std::strtod(word.c_str(), &end);
			if ((*end != 0) || (std::isnan(number))) return (NumberResult::kNoNumber);
			if (!InWorldRange(number)) return (NumberResult::kPastLimit);

			*value = static_cast<float>(number);
			return (NumberResult::kOkay);
		}

		// Two numbers, the rest of a mouse or click line; the reason of a refusal names the command.
		bool ParsePair(std::istringstream& words, const char *what, float *x, float *y, std::string *reason)
		{
			std::string first, second;
			words >> first >> second;
			NumberResult a = ParseFloat(first, x);
			// The second word is parsed only when the first is good, so the first bad number
			// decides which message is given.
			NumberResult b = (a == NumberResult::kOkay) ? ParseFloat(second, y) : NumberResult::kOkay;
			if ((a == NumberResult::kNoNumber) || (b == NumberResult::kNoNumber))
			{
				*reason = std::string("expected two numbers after ") + what;
				return (false);
			}

			if ((a == NumberResult::kPastLimit) || (b == NumberResult::kPastLimit))
			{
				*reason = std::string("the numbers after ") + what + " must lie from -1000000 to 1000000";
				return (false);
			}

			return (true);
		}
	}

	bool HostScript::ParseKeyName(const std::string& name, uint32 *code)
	{
		static const struct { const char *name; uint32 code; } keyTable[] =
		{
			{"Enter", kKeyCodeEnter}, {"Escape", kKeyCodeEscape}, {"Tab", kKeyCodeTab}, {"Backspace", kKeyCodeBackspace}, {"Delete", kKeyCodeDelete},
			{"Left", kKeyCodeLeftArrow}, {"Right", kKeyCodeRightArrow}, {"Up", kKeyCodeUpArrow}, {"Down", kKeyCodeDownArrow}
		};

		for (const auto& entry : keyTable)
		{
			if (name == entry.name)
			{
				*code = entry.code;
				return (true);
			}
		}

		// A single printable character is its own code, so "a" and "A" differ. A semicolon never
		// arrives here from Parse, which has already split the line at it.
		if ((name.size() == 1) && (name[0] > 32) && (name[0] < 127))
		{
			*code = static_cast<uint8>(name[0]);
			return (true);
		}

		return (false);
	}

	// Stops at the first bad line and describes it in error. Events from earlier lines stay in
	// eventList, and a further call adds to them, since nothing here clears the list.
	bool HostScript::Parse(const char *text, const char *sourceName, std::string *error)
	{
		std::string script(text ? text : "");
		for (char& c : script)
		{
			// This applies inside console and type texts too: "5 type a;b" types only "a", and "b"
			// is then refused as a line without a frame number. Each piece also counts as a line
			// in messages.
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

			std::string where = std::string(sourceName) + " line " + std::to_string(lineNumber);
			auto fail = [&](const std::string& reason)
			{
				*error = where + ": " + reason;
				return (false);
			};

			char *end = nullptr;
			errno = 0;
			long frame = std::strtol(frameWord.c_str(), &end, 10);
			// ERANGE is let through so that a number too large for long gets the range message
			// below. A word such as "12x" stops at the x and fails here.
			if ((*end != 0) || ((errno != 0) && (errno != ERANGE))) return (fail("expected a frame number from 1 first"));
			if ((errno == ERANGE) || (frame < 1) || (frame > kMaxFrame)) return (fail("the frame number must be from 1 to " + std::to_string(kMaxFrame)));

			if (!(words >> command)) return (fail("expected begin, end, mouse, console, key, type, click, dclick or await after the frame"));

			// The range check above makes the narrowing to int32 harmless. The actionType field
			// holds an action type for begin and end, but a key code for key.
			Event event {static_cast<int32>(frame), EventKind::kConsole, 0, 0.0F, 0.0F, std::string(), where};
			std::string reason;
			if ((command == "begin") || (command == "end"))
			{
				std::string typeWord, extra;
				if ((!(words >> typeWord)) || (!ParseTypeCode(typeWord, &event.actionType))) return (fail("expected an action type code of 1 to 4 characters"));
				if (words >> extra) return (fail("unexpected text after the action type"));
				event.kind = (command == "begin") ? EventKind::kBeginAction : EventKind::kEndAction;
			}
			else if (command == "mouse")
			{
				std::string extra;
				if (!ParsePair(words, "mouse", &event.mouseX, &event.mouseY, &reason)) return (fail(reason));
				if (words >> extra) return (fail("unexpected text after the mouse motion"));
				event.kind = EventKind::kMouse;
			}
			else if (command == "console")
			{
				event.text = ReadRestOfLine(words);
				if (event.text.empty()) return (fail("expected a command line after console"));
				event.kind = EventKind::kConsole;
			}
			else if (command == "key")
			{
				std::string name, extra;
				if ((!(words >> name)) || (!ParseKeyName(name, &event.actionType))) return (fail("expected Enter, Escape, Tab, Backspace, Delete, Left, Right, Up, Down or one printable character after key"));
				if (words >> extra) return (fail("unexpected text after the key"));
				event.kind = EventKind::kKey;
			}
			else if (command == "await")
			{
				event.text = ReadRestOfLine(words);
				if (event.text.empty()) return (fail("expected the text of the interface tree to wait for after await"));
				event.kind = EventKind::kAwait;
			}
			else if (command == "type")
			{
				// The text is the rest of the line after one space, spaces in it kept.
				std::getline(words, event.text);
				if ((!event.text.empty()) && (event.text[0] == ' ')) event.text.erase(0, 1);
				if (event.text.empty()) return (fail("expected text after type"));
				for (char c : event.text)
				{
					// Refuses tabs as well; bytes above 126 fail one of the two tests whether char
					// is signed or not.
					if ((c < 32) || (c > 126)) return (fail("type takes printable characters only"));
				}

				event.kind = EventKind::kType;
			}
			else if ((command == "click") || (command == "dclick"))
			{
				std::string extra;
				if (!ParsePair(words, "click", &event.mouseX, &event.mouseY, &reason)) return (fail(reason + ", the display point"));
				if (words >> extra) return (fail("unexpected text after the click point"));
				event.kind = (command == "click") ? EventKind::kClick : EventKind::kDoubleClick;
			}
			else
			{
				return (fail("expected begin, end, mouse, console, key, type, click, dclick or await"));
			}

			eventList.push_back(event);
		}

		return (true);
	}

	// Returns the first match in script order, which is the nearest frame only if the script lists
	// its frames in ascending order. The pointer goes into eventList, so a later Parse can
	// invalidate it.
	const HostScript::Event *HostScript::FindEventAfter(int32 frame) const
	{
		for (const Event& event : eventList)
		{
			if (event.frame > frame) return (&event);
		}

		return (nullptr);
	}

	void HostScript::RunInterfaceEvents(int32 frame) const
	{
		for (const Event& event : eventList)
		{
			if (event.frame != frame) continue;

			Point3D point(event.mouseX, event.mouseY, 0.0F);
			switch (event.kind)
			{
				case EventKind::kConsole:

					TheEngine->ExecuteCommand(event.text.c_str());
					break;

				case EventKind::kKey:

					// Down and up are sent together, so a scripted key is never held across
					// frames.
					TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, event.actionType, 0);
					TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, event.actionType, 0);
					break;

				case EventKind::kType:

					for (char c : event.text)
					{
						TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, static_cast<uint8>(c), 0);
						TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, static_cast<uint8>(c), 0);
					}

					break;

				case EventKind::kClick:
				case EventKind::kDoubleClick:

					TheInterfaceMgr->MoveMouse(point);
					TheInterfaceMgr->PressMouse(point);
					TheInterfaceMgr->ReleaseMouse(point);
					if (event.kind == EventKind::kDoubleClick)
					{
						// A double click is a full single click followed by a second press flagged
						// as double, so whatever the single click triggers happens first.
						TheInterfaceMgr->PressMouse(point, true);
						TheInterfaceMgr->ReleaseMouse(point);
					}

					break;

				// Begin, end and mouse events are left to RunInputEvents, and await to
				// GetAwaitText.
				default:

					break;
			}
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

					// A refused action is only reported; the remaining events of the frame still
					// run.
					if (!TheInputMgr->BeginAction(event.actionType)) TheEngine->Reportf(0, "frame %d: no action '%s' to begin", frame, TypeToText(event.actionType, text));
					break;

				case EventKind::kEndAction:

					if (!TheInputMgr->EndAction(event.actionType)) TheEngine->Reportf(0, "frame %d: no action '%s' to end", frame, TypeToText(event.actionType, text));
					break;

				case EventKind::kMouse:

					TheInputMgr->MoveMouse(event.mouseX, event.mouseY);
					break;

				default:

					break;
			}
		}
	}

	// Only the first await of a frame counts. Runner keeps the returned pointer between calls, so
	// eventList must not change while a script runs.
	const std::string *HostScript::GetAwaitText(int32 frame) const
	{
		for (const Event& event : eventList)
		{
			if ((event.frame == frame) && (event.kind == EventKind::kAwait)) return (&event.text);
		}

		return (nullptr);
	}

	bool HostScript::InterfaceShows(const std::string& text)
	{
		// Without an interface manager nothing is shown, so an await goes on waiting.
		if (!TheInterfaceMgr) return (false);

		std::string dump;
		TheInterfaceMgr->DumpTree(&dump);
		return (dump.find(text) != std::string::npos);
	}

	// Advances the script by at most one frame per call. With "3 await Ready", the call that
	// reaches frame 3 runs its events and then stores the text. Later calls leave scriptFrame at 3
	// until the text shows, and the call that finds it goes straight on to frame 4. engineFrame is
	// used only in the report, as the two counts drift apart during a wait.
	void HostScript::Runner::RunInterfacePhase(int32 engineFrame)
	{
		// Cleared first so that a call which ends in waiting also keeps RunInputPhase from
		// replaying the old frame.
		frameActive = false;
		if ((awaitText) && (InterfaceShows(*awaitText)))
		{
			TheEngine->Reportf(0, "script: frame %d shows \"%s\"", engineFrame, awaitText->c_str());
			awaitText = nullptr;
		}

		if (awaitText) return;

		frameActive = true;
		script.RunInterfaceEvents(++scriptFrame);
		awaitText = script.GetAwaitText(scriptFrame);
	}

	// Must run once after each RunInterfacePhase; a second call would repeat the frame's input.
	// The frame that starts an await still gets its input events, because frameActive stays true
	// until the next interface phase.
	void HostScript::Runner::RunInputPhase() const
	{
		if (frameActive) script.RunInputEvents(scriptFrame);
	}
}
