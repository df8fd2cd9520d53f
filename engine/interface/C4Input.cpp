/*
 * Turns keys, mouse buttons and wheel turns into actions through a table of controls built once in
 * the constructor. A control holds only the type code of its action, and the action is searched
 * for in the list when needed, so a binding can name a type that has no action at the moment. In
 * capture mode, buttons and the wheel go to the capture procedure instead of running actions.
 * Mouse movement is gathered between calls of InputTask, which turns it into a delta. Bindings are
 * saved and loaded as text lines, and loading leaves locked ones alone.
 */
#include "interface/C4Input.h"

#include <cstring>

#include "core/C4Engine.h"

namespace C4
{
	InputMgr *TheInputMgr = nullptr;

	namespace
	{
		struct NamedKey
		{
			uint32 code;
			const char *name;
		};

		// Keys whose names are words; the other printable keys are named by their character. The names match the
		// host script's key names.
		const NamedKey namedKey[] =
		{
			{8, "Backspace"}, {9, "Tab"}, {13, "Enter"}, {27, "Escape"}, {28, "Left"}, {29, "Right"}, {30, "Up"}, {31, "Down"},
			{32, "Space"}, {34, "Quote"}, {92, "Backslash"}, {127, "Delete"}
		};

		const char *const mouseButtonName[InputMgr::kMouseButtonCount] = {"Mouse 1", "Mouse 2", "Mouse 3"};

		constexpr uint32 kKeyEscape = 27;

		// Letters share one control in both cases: 'a' (97) becomes 'A' (65).
		uint32 FoldKey(uint32 key)
		{
			return (((key >= 'a') && (key <= 'z')) ? key - ('a' - 'A') : key);
		}

		// What a type code in a binding line may hold, read and written alike.
		bool BindableTypeCharacter(char c)
		{
			// A space is refused too, since the range starts at 33; a quote would end the quoted
			// word early when the line is read back.
			return ((c >= 33) && (c <= 126) && (c != '"') && (c != '\\'));
		}

		// A type code as four characters that a binding line can hold; false for one that has none.
		bool WriteType(Type type, char *text)
		{
			for (int32 i = 0; i < 4; i++)
			{
				// The highest byte comes first, so 0x41424344 gives "ABCD"; ParseBindingLine packs
				// the characters in the same order.
				char c = static_cast<char>((type >> (24 - i * 8)) & 0xFF);
				if (!BindableTypeCharacter(c)) return (false);
				text[i] = c;
			}

			text[4] = 0;
			return (true);
		}

		// Reads a double-quoted word of printable characters (no quote inside) of at most max characters.
		bool ReadQuoted(const char *&p, char *word, int32 max)
		{
			while ((*p == ' ') || (*p == '\t')) p++;
			if (*p != '"') return (false);
			p++;

			int32 length = 0;
			while (*p != '"')
			{
				char c = *p;
				// The zero at the end of the line is below 32, so a missing closing quote fails
				// here instead of reading on. The word buffer needs max + 1 bytes.
				if ((c < 32) || (c > 126) || (length >= max)) return (false);
				word[length++] = c;
				p++;
			}

			p++;
			word[length] = 0;
			return (length != 0);
		}

		// Parses: bind "<control>" "<type>", with spaces and a CR allowed at the end.
		bool ParseBindingLine(const char *line, char *control, Type *type)
		{
			const char *p = line;
			while ((*p == ' ') || (*p == '\t')) p++;
			if (std::strncmp(p, "bind", 4) != 0) return (false);
			p += 4;

			char code[5];
			// ReadQuoted accepts shorter words, hence the test for exactly four characters.
			if ((!ReadQuoted(p, control, InputControl::kMaxNameLength)) || (!ReadQuoted(p, code, 4)) || (std::strlen(code) != 4)) return (false);
			// ReadQuoted lets spaces and backslashes through, which a type code may not hold.
			for (int32 i = 0; i < 4; i++) if (!BindableTypeCharacter(code[i])) return (false);

			while ((*p == ' ') || (*p == '\t') || (*p == '\r')) p++;
			if (*p != 0) return (false);

			*type = (static_cast<Type>(static_cast<uint8>(code[0])) << 24) | (static_cast<Type>(static_cast<uint8>(code[1])) << 16) | (static_cast<Type>(static_cast<uint8>(code[2])) << 8) | static_cast<uint8>(code[3]);
			return (true);
		}
	}

	Action::~Action() = default;

	void Action::Begin()
	{
	}

	void Action::End()
	{
	}

	void InputMgr::EscapeAction::End()
	{
		if (owner->escapeProc) (*owner->escapeProc)(owner->escapeCookie);
	}

	Action *InputControl::GetControlAction() const
	{
		// Type 0 means unbound. The result is also null while no action of the stored type is in
		// the list.
		return (((actionType != 0) && (owner)) ? owner->FindAction(actionType) : nullptr);
	}

	InputMgr::InputMgr() : escapeAction(this)
	{
		// Filling the bytes with −1 marks each entry as having no control.
		std::memset(keyControl, -1, sizeof(keyControl));
		std::memset(mouseControl, -1, sizeof(mouseControl));
		std::memset(wheelControl, -1, sizeof(wheelControl));

		// The named keys go first, so the loop below finds their entries taken and skips them.
		// Indices are stored as int8 and must stay below 128: 12 named keys and 66 others use 0 to
		// 77, and the mouse and wheel controls follow.
		for (const NamedKey& key : namedKey) keyControl[key.code] = static_cast<int8>(AddControl(InputControlKind::kKey, static_cast<int32>(key.code), key.name));

		for (uint32 key = 33; key < 127; key++)
		{
			if ((keyControl[key] >= 0) || ((key >= 'a') && (key <= 'z'))) continue;

			char name[2] = {static_cast<char>(key), 0};
			keyControl[key] = static_cast<int8>(AddControl(InputControlKind::kKey, static_cast<int32>(key), name));
		}

		// Buttons are numbered from 1 outside and from 0 in the array, as GetMouseButtonControl
		// expects.
		for (int32 button = 0; button < kMouseButtonCount; button++) mouseControl[button] = static_cast<int8>(AddControl(InputControlKind::kMouseButton, button + 1, mouseButtonName[button]));
		wheelControl[0] = static_cast<int8>(AddControl(InputControlKind::kWheel, 1, "Wheel Up"));
		wheelControl[1] = static_cast<int8>(AddControl(InputControlKind::kWheel, -1, "Wheel Down"));

		actionList.Append(&escapeAction);
		controlArray[keyControl[kKeyEscape]].SetControlAction(&escapeAction);
	}

	InputMgr::~InputMgr()
	{
		// The actions belong to whoever created them; only the links go.
		actionList.RemoveAll();
	}

	// Returns the index of the new control, which the lookup arrays keep. The order of these calls
	// is also the order in which bindings are written and GetActionControl counts.
	int32 InputMgr::AddControl(InputControlKind kind, int32 code, const char *name)
	{
		InputControl& control = controlArray[controlCount];
		control.owner = this;
		control.controlKind = kind;
		control.controlCode = code;
		std::strncpy(control.controlName, name, InputControl::kMaxNameLength);
		return (controlCount++);
	}

	Action *InputMgr::FindAction(Type type) const
	{
		// If two actions share a type, the one nearer the front of the list is found.
		for (Action *action = actionList.First(); action; action = action->Next())
		{
			if (action->GetActionType() == type) return (action);
		}

		return (nullptr);
	}

	bool InputMgr::BeginAction(Type type)
	{
		Action *action = FindAction(type);
		if (!action) return (false);

		action->Begin();
		return (true);
	}

	bool InputMgr::EndAction(Type type)
	{
		Action *action = FindAction(type);
		if (!action) return (false);

		action->End();
		return (true);
	}

	InputControl *InputMgr::GetKeyControl(uint32 key) const
	{
		if (key >= kKeyCount) return (nullptr);

		int32 index = keyControl[FoldKey(key)];
		// A code inside the range may still have no control, such as 1, and gives null.
		return ((index >= 0) ? const_cast<InputControl *>(&controlArray[index]) : nullptr);
	}

	InputControl *InputMgr::GetMouseButtonControl(int32 button) const
	{
		if ((button < 1) || (button > kMouseButtonCount)) return (nullptr);
		return (const_cast<InputControl *>(&controlArray[mouseControl[button - 1]]));
	}

	InputControl *InputMgr::GetWheelControl(int32 direction) const
	{
		if (direction == 0) return (nullptr);
		return (const_cast<InputControl *>(&controlArray[wheelControl[(direction > 0) ? 0 : 1]]));
	}

	InputControl *InputMgr::FindControl(const char *name) const
	{
		if (!name) return (nullptr);

		for (int32 i = 0; i < controlCount; i++)
		{
			if (std::strcmp(controlArray[i].controlName, name) == 0) return (const_cast<InputControl *>(&controlArray[i]));
		}

		return (nullptr);
	}

	InputControl *InputMgr::GetActionControl(const Action *action, int32 n) const
	{
		if ((!action) || (n < 1)) return (nullptr);

		Type type = action->GetActionType();
		for (int32 i = 0; i < controlCount; i++)
		{
			// The count goes down only on a match, so n = 2 gives the second control bound to the
			// action, in table order.
			if ((controlArray[i].actionType == type) && (--n == 0)) return (const_cast<InputControl *>(&controlArray[i]));
		}

		return (nullptr);
	}

	void InputMgr::ClearAllControlActions()
	{
		// Locked bindings are cleared as well, unlike in ReadBindings.
		for (int32 i = 0; i < controlCount; i++) controlArray[i].actionType = 0;
	}

	void InputMgr::ClearActionControls(const Action *action)
	{
		if (!action) return;

		// Controls are matched by type, so the action need not be in the list.
		Type type = action->GetActionType();
		for (int32 i = 0; i < controlCount; i++)
		{
			if (controlArray[i].actionType == type) controlArray[i].actionType = 0;
		}
	}

	Type InputMgr::GetKeyAction(uint32 key) const
	{
		const InputControl *control = GetKeyControl(key);
		return ((control) ? control->actionType : 0);
	}

	void InputMgr::SetKeyAction(uint32 key, Type type)
	{
		InputControl *control = GetKeyControl(key);
		if (control) control->actionType = type;
	}

	bool InputMgr::Capture(InputControl *control, int32 value)
	{
		if (inputMode != kInputModeCapture) return (false);

		// In capture mode the input counts as used even when it has no control or no procedure is
		// set, so it can't reach an action.
		if ((control) && (captureProc)) (*captureProc)(control, value, captureCookie);
		return (true);
	}

	bool InputMgr::CaptureKey(uint32 key)
	{
		return (Capture(GetKeyControl(key), 1));
	}

	bool InputMgr::HandleMouseButton(int32 button, bool pressed)
	{
		InputControl *control = GetMouseButtonControl(button);
		// Only the press is reported; the release is swallowed so that it doesn't end an action.
		if (inputMode == kInputModeCapture) return ((pressed) ? Capture(control, 1) : true);

		if ((!control) || (control->actionType == 0)) return (false);
		return ((pressed) ? BeginAction(control->actionType) : EndAction(control->actionType));
	}

	bool InputMgr::HandleMouseWheel(int32 direction)
	{
		InputControl *control = GetWheelControl(direction);
		// A direction of 0 has no control: it is used up without a report here, and returns false
		// outside capture mode.
		if (inputMode == kInputModeCapture) return (Capture(control, (direction > 0) ? 1 : -1));

		if ((!control) || (control->actionType == 0)) return (false);

		// A turn of the wheel is a press and a release at once; the action may rebind the control.
		Type type = control->actionType;
		if (!BeginAction(type)) return (false);
		EndAction(type);
		return (true);
	}

	void InputMgr::SetMouseSensitivity(int32 sensitivity)
	{
		if (sensitivity < kMinMouseSensitivity) sensitivity = kMinMouseSensitivity;
		else if (sensitivity > kMaxMouseSensitivity) sensitivity = kMaxMouseSensitivity;

		mouseSensitivity = sensitivity;
		// The scales are derived values, so a change of sensitivity or flags must be followed by
		// this call.
		UpdateMouseScale();
	}

	void InputMgr::SetMouseFlags(uint32 flags)
	{
		mouseFlags = flags & (kMouseInverted | kMouseSmooth);
		UpdateMouseScale();
	}

	void InputMgr::UpdateMouseScale()
	{
		// Divided rather than multiplied by 0.0001, so the default gives exactly the float nearest 0.002.
		float scale = -static_cast<float>(mouseSensitivity) / 10000.0F;
		mouseHorizontalScale = scale;
		// With a sensitivity of 20 both scales are −0.002; inverting makes the vertical one
		// +0.002.
		mouseVerticalScale = (mouseFlags & kMouseInverted) ? -scale : scale;
	}

	void InputMgr::InputTask()
	{
		if (mouseFlags & kMouseSmooth)
		{
			// Averaging spreads a movement over two calls without losing any: 10 after 0 gives 5,
			// and a following 0 gives the other 5.
			mouseDeltaX = (pendingMouseX + previousMouseX) * 0.5F;
			mouseDeltaY = (pendingMouseY + previousMouseY) * 0.5F;
		}
		else
		{
			mouseDeltaX = pendingMouseX;
			mouseDeltaY = pendingMouseY;
		}

		// The raw movement is kept, not the average, and it must be saved before the pending
		// values are cleared. This is done without smoothing too, so switching it on starts from
		// the true last movement.
		previousMouseX = pendingMouseX;
		previousMouseY = pendingMouseY;
		pendingMouseX = 0.0F;
		pendingMouseY = 0.0F;
	}

	bool InputMgr::ControlLocked(const InputControl *control) const
	{
		// A control that is unbound, or whose type has no action in the list, counts as unlocked.
		const Action *action = control->GetControlAction();
		return ((action) && (action->GetActionFlags() & kActionLocked));
	}

	void InputMgr::WriteBindings(std::string *text) const
	{
		for (int32 i = 0; i < controlCount; i++)
		{
			char code[5];
			const InputControl& control = controlArray[i];
			// A type with a character that the format can't hold is left out, as ParseBindingLine
			// would refuse the line. A type without an action is still written.
			if ((control.actionType == 0) || (!WriteType(control.actionType, code))) continue;

			*text += "bind \"";
			*text += control.controlName;
			*text += "\" \"";
			*text += code;
			*text += "\"\n";
		}
	}

	// Replaces the bindings rather than adding to them: a control that is not locked and not named
	// in the text ends up unbound, and null text unbinds all of those. Bad lines are skipped and
	// counted, and the rest still apply.
	int32 InputMgr::ReadBindings(const char *text, const char *sourceName)
	{
		for (int32 i = 0; i < controlCount; i++)
		{
			if (!ControlLocked(&controlArray[i])) controlArray[i].actionType = 0;
		}

		// Marks the controls already set by a line, so the first line for a control wins and a
		// later one is reported.
		bool named[kMaxControlCount] = {};
		int32 skipped = 0;
		int32 lineNumber = 0;
		std::string line;

		const char *p = (text) ? text : "";
		while (*p != 0)
		{
			const char *end = std::strchr(p, '\n');
			std::size_t length = (end) ? static_cast<std::size_t>(end - p) : std::strlen(p);
			line.assign(p, length);
			// The last line may end without a newline.
			p += (end) ? length + 1 : length;
			lineNumber++;

			std::size_t first = line.find_first_not_of(" \t\r");
			// Blank lines and comments don't count as skipped, but they do advance the line number
			// used in reports.
			if ((first == std::string::npos) || (line[first] == '#')) continue;

			const char *problem = nullptr;
			char name[InputControl::kMaxNameLength + 1];
			Type type = 0;
			InputControl *control = nullptr;
			Action *action = nullptr;

			// The order of the tests matters: the later ones use the control and action found by
			// the earlier ones. A line that repeats a locked control's present binding is accepted
			// before the lock is tested, so text from WriteBindings can be read back without
			// errors for it.
			if (!ParseBindingLine(line.c_str(), name, &type)) problem = "malformed";
			else if (!(control = FindControl(name))) problem = "no such control";
			else if (!(action = FindAction(type))) problem = "no such action";
			else if (named[control - controlArray]) problem = "the control is bound twice";
			else if (control->actionType == type) named[control - controlArray] = true;
			else if ((ControlLocked(control)) || (action->GetActionFlags() & kActionLocked)) problem = "locked bindings cannot change";
			else if (GetActionControl(action, kMaxActionControlCount)) problem = "too many controls for the action";
			else
			{
				// Reached only while the action has fewer than kMaxActionControlCount controls,
				// since asking for the control at that position gave null.
				named[control - controlArray] = true;
				control->actionType = type;
			}

			if (problem)
			{
				skipped++;
				if (TheEngine) TheEngine->Reportf(kReportError, "%s.cfg line %d: %s, skipped", sourceName, lineNumber, problem);
			}
		}

		return (skipped);
	}

	EngineResult InputMgr::ReadBindingsFile(const char *name)
	{
		if (!TheEngine) return (kEngineBadName);

		std::string text;
		EngineResult result = TheEngine->ReadConfigFile(name, &text);
		// A failed read returns before ReadBindings clears anything, so the current bindings stay.
		if (result != kEngineOkay) return (result);

		// A zero byte would end the text early; what follows it is no configuration either.
		std::size_t length = std::strlen(text.c_str());
		bool whole = (length == text.size());
		text.resize(length);
		// The good lines stay applied and the result is still kEngineOkay; only the flag tells the
		// engine that a zero byte or a skipped line was met.
		if (ReadBindings(text.c_str(), name) != 0) whole = false;
		TheEngine->SetConfigurationRead(name, whole);
		return (kEngineOkay);
	}

	EngineResult InputMgr::WriteBindingsFile(const char *name) const
	{
		if (!TheEngine) return (kEngineBadName);

		// ReadBindings passes over this heading because it starts with '#'.
		std::string text("# engine configuration\n");
		WriteBindings(&text);
		return (TheEngine->WriteConfigFile(name, text));
	}
}
