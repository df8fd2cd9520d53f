#pragma once

#include "core/C4List.h"
#include "core/C4Types.h"

namespace C4
{
	// A named thing the user does (move forward, fire). The input manager calls Begin when it starts and End when
	// it stops. An action leaves the input manager's list when it is destroyed.
	class Action : public ListElement<Action>
	{
		public:

			explicit Action(Type type) : actionType(type) {}
			virtual ~Action();

			Type GetActionType() const { return (actionType); }

			virtual void Begin();
			virtual void End();

		private:

			Type actionType;
	};

	// The engine's own action 'ESCP': its end calls the input manager's escape procedure.
	constexpr Type kActionEscape = 'ESCP';

	// Actions, the escape procedure and the mouse motion of the current frame.
	class InputMgr
	{
		public:

			using EscapeProc = void (void *cookie);

			InputMgr();
			~InputMgr();

			InputMgr(const InputMgr&) = delete;
			InputMgr& operator =(const InputMgr&) = delete;

			// Actions keep the order in which they were added. An action already in the list moves to the end.
			void AddAction(Action *action) { if (action) actionList.Append(action); }
			void RemoveAction(Action *action) { if (action) actionList.Remove(action); }
			Action *GetFirstAction() const { return (actionList.First()); }
			const List<Action>& GetActionList() const { return (actionList); }

			// The first action of the type in the list; null when none.
			Action *FindAction(Type type) const;

			// Starts or stops the action of a type (what a bound key does). 'ESCP' is the engine's: ending it calls the
			// escape procedure. False when no action has the type.
			bool BeginAction(Type type);
			bool EndAction(Type type);

			// The action a key is bound to (0 for none): what a key that no window uses does. Escape is bound to
			// 'ESCP'. Key codes outside 0..kKeyCount − 1 have none.
			static constexpr int32 kKeyCount = 256;
			Type GetKeyAction(uint32 key) const { return ((key < kKeyCount) ? keyAction[key] : 0); }
			void SetKeyAction(uint32 key, Type type) { if (key < kKeyCount) keyAction[key] = type; }

			// The procedure called when the escape action ends; null for none.
			EscapeProc *GetEscapeProc() const { return (escapeProc); }
			void *GetEscapeCookie() const { return (escapeCookie); }
			void SetEscapeProc(EscapeProc *proc, void *cookie = nullptr) { escapeProc = proc; escapeCookie = cookie; }

			// Mouse motion queued for the next input task, in mouse units.
			void MoveMouse(float dx, float dy) { pendingMouseX += dx; pendingMouseY += dy; }

			// Motion of the current frame in mouse units, and the factors that turn it into radians.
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

		private:

			List<Action> actionList;
			Type keyAction[kKeyCount] = {};

			EscapeProc *escapeProc = nullptr;
			void *escapeCookie = nullptr;

			float pendingMouseX = 0.0F;
			float pendingMouseY = 0.0F;
			float mouseDeltaX = 0.0F;
			float mouseDeltaY = 0.0F;
			float mouseHorizontalScale = -0.002F;
			float mouseVerticalScale = -0.002F;
	};

	extern InputMgr *TheInputMgr;
}
