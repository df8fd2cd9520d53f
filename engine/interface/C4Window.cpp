/*
 * Runs the keyboard side of windows: which element holds the focus, how Tab moves it, and where
 * each key goes. A key descends through visible active subwindows, and the innermost window either
 * uses it for Tab or passes it to its focus element. Activating a window without a focus runs the
 * same tree walk as Tab.
 */
#include "interface/C4Window.h"

#include "interface/C4InterfaceMgr.h"

namespace C4
{
	namespace
	{
		// The next element after this one in tree order within root, or null at the end.
		Element *NextInTree(Element *element, const Element *root)
		{
			if (element->GetFirstSubElement()) return (element->GetFirstSubElement());

			// Stopping at root keeps the walk from climbing out into root's own siblings.
			while ((element) && (element != root))
			{
				if (element->Next()) return (element->Next());
				element = element->GetSuperElement();
			}

			return (nullptr);
		}

		bool TakesFocus(const Element *element)
		{
			// A hidden ancestor rules the element out, but only the element's own enabled state
			// counts.
			for (const Element *e = element; e; e = e->GetSuperElement())
			{
				if (!e->Visible()) return (false);
			}

			return ((element->GetElementState() & kElementClickFocus) && (element->Enabled()) && (element->GetElementType() != kElementWindow));
		}
	}

	Interface::Interface() : Element(kElementInterface)
	{
	}

	Interface::Interface(ElementType type) : Element(type)
	{
	}

	Interface::~Interface()
	{
		// For a Window this is the second call, since ~Window has already made one.
		if (TheInterfaceMgr) TheInterfaceMgr->RemoveElement(this);
	}

	void Interface::InterfaceTask()
	{
	}

	void Interface::Close()
	{
		delete this;
	}

	Window::Window(float width, float height, const char *title, uint32 flags) : Interface(kElementWindow), windowTitle((title) ? title : ""), windowFlags(flags)
	{
		SetElementSize(width, height);
	}

	Window::~Window()
	{
		// The manager hears of it while the window is still whole.
		if (TheInterfaceMgr) TheInterfaceMgr->RemoveElement(this);
	}

	void Window::SetWindowSize(float width, float height)
	{
		SetElementSize(width, height);
	}

	void Window::SetFocusElement(Element *element)
	{
		Element *previous = focusElement;
		if (previous == element) return;

		if (previous)
		{
			// The old element is deactivated while focusElement still points to it.
			previous->SetElementState(previous->GetElementState() & ~kElementFocus);
			previous->Deactivate();
		}

		focusElement = element;
		if (element) element->SetElementState(element->GetElementState() | kElementFocus);
	}

	void Window::AdvanceFocus(bool backward)
	{
		// The focus candidates in tree order; the walk is short, and only a Tab makes it.
		Element *first = nullptr;
		Element *last = nullptr;
		Element *before = nullptr;
		Element *after = nullptr;
		Element *current = focusElement;
		bool passed = false;

		for (Element *element = GetFirstSubElement(); element; element = NextInTree(element, this))
		{
			if (element == current)
			{
				// The focus marks its place even when it is hidden or disabled, and is never a
				// candidate itself.
				passed = true;
				continue;
			}

			if (!TakesFocus(element)) continue;

			if (!first) first = element;
			last = element;
			if (!passed) before = element;
			else if (!after) after = element;
		}

		// With candidates A, B, C and the focus on C, after is null, so forward wraps to A and
		// backward gives B. Without a focus, forward gives A and backward C.
		Element *target = (backward) ? ((before) ? before : last) : ((after) ? after : first);
		if (target) SetFocusElement(target);
	}

	void Window::AddSubwindow(Window *window)
	{
		if (!window) return;

		AppendSubElement(window);
		activeSubwindow = window;
		window->Activate();
	}

	void Window::Activate()
	{
		activeFlag = true;

		// A window opened without a focus gives it to its first element that takes it.
		if (!focusElement) AdvanceFocus(false);
	}

	void Window::Deactivate()
	{
		activeFlag = false;

		// The element stays the focus, so a later Activate picks no new one.
		Element *focus = focusElement;
		if (focus) focus->Deactivate();
	}

	PartCode Window::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	bool Window::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
	{
		Window *subwindow = activeSubwindow;
		// The subwindow's answer is final: a key it declines does not come back to this window.
		if ((subwindow) && (subwindow->Visible())) return (subwindow->HandleKeyboardEvent(eventType, key, modifiers));

		if ((eventType == kEventKeyDown) && (key == kKeyCodeTab))
		{
			AdvanceFocus((modifiers & kModifierShift) != 0);
			return (true);
		}

		Element *focus = focusElement;
		if ((focus) && (focus->Visible()) && (focus->Enabled())) return (focus->HandleKeyboardEvent(eventType, key, modifiers));
		return (false);
	}

	void Window::HandleElementTrigger(Element *)
	{
	}
}
