#include "interface/C4Input.h"

namespace C4
{
	InputMgr *TheInputMgr = nullptr;

	Action::~Action() = default;

	void Action::Begin()
	{
	}

	void Action::End()
	{
	}

	InputMgr::InputMgr()
	{
		keyAction[27] = kActionEscape;
	}

	InputMgr::~InputMgr()
	{
		// The actions belong to whoever created them; only the links go.
		actionList.RemoveAll();
	}

	Action *InputMgr::FindAction(Type type) const
	{
		for (Action *action = actionList.First(); action; action = action->Next())
		{
			if (action->GetActionType() == type) return (action);
		}

		return (nullptr);
	}

	bool InputMgr::BeginAction(Type type)
	{
		if (type == kActionEscape) return (true);

		Action *action = FindAction(type);
		if (!action) return (false);

		action->Begin();
		return (true);
	}

	bool InputMgr::EndAction(Type type)
	{
		if (type == kActionEscape)
		{
			if (escapeProc) (*escapeProc)(escapeCookie);
			return (true);
		}

		Action *action = FindAction(type);
		if (!action) return (false);

		action->End();
		return (true);
	}

	void InputMgr::InputTask()
	{
		mouseDeltaX = pendingMouseX;
		mouseDeltaY = pendingMouseY;
		pendingMouseX = 0.0F;
		pendingMouseY = 0.0F;
	}
}
