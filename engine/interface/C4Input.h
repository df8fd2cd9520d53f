#pragma once

#include <string>

#include "core/C4List.h"
#include "core/C4Types.h"

namespace C4
{
	class InputMgr;

	// Action flags.
	enum : uint32
	{
		kActionLocked = 1 << 0,         // its controls cannot be rebound
		kActionHidden = 1 << 1          // left out of the lists a player sees
	};

	// A named thing the user does (move forward, fire). The input manager calls Begin when it starts and End when
	// it stops. An action leaves the input manager's list when it is destroyed.
	class Action : public ListElement<Action>
	{
		public:

			explicit Action(Type type, uint32 flags = 0) : actionType(type), actionFlags(flags) {}
			virtual ~Action();

			Type GetActionType() const { return (actionType); }
			uint32 GetActionFlags() const { return (actionFlags); }
			void SetActionFlags(uint32 flags) { actionFlags = flags; }

			virtual void Begin();
			virtual void End();

		private:

			Type actionType;
			uint32 actionFlags;
	};

	// The engine's own action 'ESCP': its end calls the input manager's escape procedure.
	constexpr Type kActionEscape = 'ESCP';

	// What kind of device part a control is.
	enum class InputControlKind : int32
	{
		kKey,
		kMouseButton,
		kWheel
	};

	// One key, mouse button or wheel direction, and the action it is bound to. A control names its action by type,
	// so an action that goes away leaves no dangling binding; a control is bound to at most one action.
	class InputControl
	{
		friend class InputMgr;

		public:

			static constexpr int32 kMaxNameLength = 15;

			const char *GetControlName() const { return (controlName); }
			InputControlKind GetControlKind() const { return (controlKind); }

			// The key code, the mouse button (from 1), or the wheel direction (1 up, −1 down).
			int32 GetControlCode() const { return (controlCode); }

			// The type of the bound action, 0 for none; the action itself, null for none or when it no longer exists.
			Type GetActionType() const { return (actionType); }
			Action *GetControlAction() const;

			// Binds the control to an action; null unbinds it.
			void SetControlAction(const Action *action) { actionType = (action) ? action->GetActionType() : 0; }

		private:

			const InputMgr *owner = nullptr;
			InputControlKind controlKind = InputControlKind::kKey;
			int32 controlCode = 0;
			Type actionType = 0;
			char controlName[kMaxNameLength + 1] = {};
	};

	// Input modes.
	enum : int32
	{
		kInputModeNormal = 0,           // controls begin and end their actions
		kInputModeCapture = 2           // the next key, mouse button or wheel goes to the capture procedure
	};

	// Mouse flags.
	enum : uint32
	{
		kMouseInverted = 1 << 0,        // moving the mouse forward looks down
		kMouseSmooth = 1 << 1           // each frame's motion is averaged with the frame before
	};

	// Actions, controls and their bindings, the escape procedure and the mouse motion of the current frame.
	//
	// Keys and mouse buttons reach the input manager through the interface manager (what no window uses), the wheel
	// through HandleMouseWheel. In capture mode nothing begins an action: the next key press,
	// button press or wheel turn goes to the capture procedure instead, and the mode stays until someone changes it.
	class InputMgr
	{
		public:

			using EscapeProc = void (void *cookie);
			using ControlProc = void (InputControl *control, int32 value, void *cookie);

			static constexpr int32 kKeyCount = 256;
			static constexpr int32 kMouseButtonCount = 3;
			static constexpr int32 kMaxControlCount = 96;

			// A binding file gives one action at most this many controls.
			static constexpr int32 kMaxActionControlCount = 4;

			static constexpr int32 kMinMouseSensitivity = 1;
			static constexpr int32 kMaxMouseSensitivity = 100;
			static constexpr int32 kDefaultMouseSensitivity = 20;

			InputMgr();
			~InputMgr();

			InputMgr(const InputMgr&) = delete;
			InputMgr& operator =(const InputMgr&) = delete;

			// Actions keep the order in which they were added, after the engine's hidden, locked 'ESCP', which comes
			// first. An action already in the list moves to the end.
			void AddAction(Action *action) { if (action) actionList.Append(action); }
			void RemoveAction(Action *action) { if (action) actionList.Remove(action); }
			Action *GetFirstAction() const { return (actionList.First()); }
			const List<Action>& GetActionList() const { return (actionList); }

			// The first action of the type in the list; null when none.
			Action *FindAction(Type type) const;

			// Starts or stops the action of a type (what a bound control does); ending 'ESCP' calls the escape
			// procedure. False when no action has the type.
			bool BeginAction(Type type);
			bool EndAction(Type type);

			// Every control, in a fixed order: keys, then mouse buttons, then the wheel.
			int32 GetControlCount() const { return (controlCount); }
			InputControl *GetControl(int32 index) { return (((index >= 0) && (index < controlCount)) ? &controlArray[index] : nullptr); }

			// The control of a key code (a lower-case letter is its capital's key), a mouse button from 1, a wheel
			// direction (positive up), or a name; null when there is none.
			InputControl *GetKeyControl(uint32 key) const;
			InputControl *GetMouseButtonControl(int32 button) const;
			InputControl *GetWheelControl(int32 direction) const;
			InputControl *FindControl(const char *name) const;

			// The n-th control (from 1) bound to the action, in control order; null when it has fewer.
			InputControl *GetActionControl(const Action *action, int32 n) const;

			// Unbinds every control, or every control of one action.
			void ClearAllControlActions();
			void ClearActionControls(const Action *action);

			// The action type a key is bound to (0 for none). Escape is bound to 'ESCP'.
			Type GetKeyAction(uint32 key) const;
			void SetKeyAction(uint32 key, Type type);

			// The procedure called when the escape action ends; null for none.
			EscapeProc *GetEscapeProc() const { return (escapeProc); }
			void *GetEscapeCookie() const { return (escapeCookie); }
			void SetEscapeProc(EscapeProc *proc, void *cookie = nullptr) { escapeProc = proc; escapeCookie = cookie; }

			int32 GetInputMode() const { return (inputMode); }
			void SetInputMode(int32 mode) { inputMode = mode; }

			// The procedure that gets the captured control (value 1 for a press, the direction for the wheel).
			void SetControlCaptureProc(ControlProc *proc, void *cookie = nullptr) { captureProc = proc; captureCookie = cookie; }
			ControlProc *GetControlCaptureProc() const { return (captureProc); }

			// A key press while capturing goes to the capture procedure; true when the key was captured (also a key
			// with no control, which is swallowed). False outside capture mode.
			bool CaptureKey(uint32 key);

			// A mouse button press or release, a wheel turn: captured in capture mode, else the bound action begins and
			// ends (a wheel turn does both). True when something used it.
			bool HandleMouseButton(int32 button, bool pressed);
			bool HandleMouseWheel(int32 direction);

			// Mouse sensitivity 1..100 (values outside are clamped); the default gives a turn of 0.002 radians per
			// mouse unit. The flags invert the vertical motion and smooth it.
			int32 GetMouseSensitivity() const { return (mouseSensitivity); }
			void SetMouseSensitivity(int32 sensitivity);
			uint32 GetMouseFlags() const { return (mouseFlags); }
			void SetMouseFlags(uint32 flags);

			// Mouse motion queued for the next input task, in mouse units.
			void MoveMouse(float dx, float dy) { pendingMouseX += dx; pendingMouseY += dy; }

			// Motion of the current frame in mouse units, and the factors that turn it into radians. SetMouseScale
			// overrides what the sensitivity set, until it is set again.
			float GetMouseDeltaX() const { return (mouseDeltaX); }
			float GetMouseDeltaY() const { return (mouseDeltaY); }
			float GetMouseHorizontalScale() const { return (mouseHorizontalScale); }
			float GetMouseVerticalScale() const { return (mouseVerticalScale); }
			void SetMouseScale(float horizontal, float vertical) { mouseHorizontalScale = horizontal; mouseVerticalScale = vertical; }

			// This frame's turn and pitch: the mouse delta times its scale.
			float GetHorizontalMouseMotion() const { return (mouseDeltaX * mouseHorizontalScale); }
			float GetVerticalMouseMotion() const { return (mouseDeltaY * mouseVerticalScale); }

			// The input phase of a frame: the queued mouse motion becomes this frame's motion.
			void InputTask();

			// The bindings as lines of a configuration file: bind "<control>" "<action type>", in control order.
			void WriteBindings(std::string *text) const;

			// Reads what WriteBindings wrote (from outside, so untrusted). The bindings of unlocked actions are cleared
			// first; then each line binds its control. A malformed line, an unknown control or action, a control named
			// twice, one held by a locked action or a binding to one, and controls past kMaxActionControlCount for one
			// action are reported and skipped. Returns the number of lines skipped.
			int32 ReadBindings(const char *text, const char *sourceName);

			// Reads the bindings from a user configuration file ("Engine/engine"), after the module has added its
			// actions: bad lines are reported and skipped (see ReadBindings), and nothing after a zero byte is read.
			// Returns 0, kEngineFileTooLarge for a file past Engine::kMaxConfigSize (nothing is read), or an error code
			// when the file cannot be read or there is no engine. A file not read whole is remembered as
			// Engine::ReadVariables does.
			EngineResult ReadBindingsFile(const char *name);

			// Writes the bindings to a user configuration file. Returns 0 or an error code as Engine::WriteVariables
			// does, kEngineFileUnread for a file that was not read whole among them.
			[[nodiscard]] EngineResult WriteBindingsFile(const char *name) const;

		private:

			// Ends call the escape procedure.
			class EscapeAction : public Action
			{
				public:

					explicit EscapeAction(InputMgr *manager) : Action(kActionEscape, kActionLocked | kActionHidden), owner(manager) {}
					void End() override;

				private:

					InputMgr *owner;
			};

			EscapeAction escapeAction;
			List<Action> actionList;

			InputControl controlArray[kMaxControlCount];
			int32 controlCount = 0;
			int8 keyControl[kKeyCount];
			int8 mouseControl[kMouseButtonCount];
			int8 wheelControl[2];

			EscapeProc *escapeProc = nullptr;
			void *escapeCookie = nullptr;

			int32 inputMode = kInputModeNormal;
			ControlProc *captureProc = nullptr;
			void *captureCookie = nullptr;

			int32 mouseSensitivity = kDefaultMouseSensitivity;
			uint32 mouseFlags = 0;

			float pendingMouseX = 0.0F;
			float pendingMouseY = 0.0F;
			float previousMouseX = 0.0F;
			float previousMouseY = 0.0F;
			float mouseDeltaX = 0.0F;
			float mouseDeltaY = 0.0F;
			float mouseHorizontalScale = -0.002F;
			float mouseVerticalScale = -0.002F;

			int32 AddControl(InputControlKind kind, int32 code, const char *name);
			void UpdateMouseScale();

			// Hands a control to the capture procedure; true in capture mode.
			bool Capture(InputControl *control, int32 value);

			bool ControlLocked(const InputControl *control) const;
	};

	extern InputMgr *TheInputMgr;
}
