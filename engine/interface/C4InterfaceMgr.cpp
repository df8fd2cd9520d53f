/*
 * Routes keys and mouse events to windows, overlays and input actions, runs the per-frame
 * interface pass and prints the element tree. One list of top-level elements drives it: drawing
 * walks it from first to last, and hit tests walk it backwards, so what was drawn last is found
 * first. Activating a window in the list moves it to the end. Elements remembered between calls
 * sit in Link members, which read as null once the element is gone. A press that is used leaves a
 * record in the key flags, the button actions or the tracked element, and the release follows that
 * record.
 */
#include "interface/C4InterfaceMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "core/C4Engine.h"
#include "interface/C4Display.h"
#include "interface/C4Input.h"
#include "interface/C4Widgets.h"

namespace C4
{
	InterfaceMgr *TheInterfaceMgr = nullptr;

	namespace
	{
		// Clearing the snapshot vector keeps its capacity, so a frame allocates only when more
		// top-level elements are open than ever before, and more than this.
		constexpr int32 kTaskSnapshotCapacity = 64;

		// Indexed by element type, so the order must follow the ElementType values. DumpElement
		// checks the type against kElementTypeCount and not against this array, so a new type
		// needs its name here at the same position.
		const char *const elementKindName[] = {"element", "text", "quad", "image", "border", "interface", "window", "edit", "button", "checkbox", "listbox", "slider", "progress", "colorbox", "popup", "scrollbar"};

		// The format keeps six significant digits and drops trailing zeros: 19.0 gives "19" and
		// 0.5 gives "0.5".
		void AppendNumber(float value, std::string *text)
		{
			char number[32];
			std::snprintf(number, sizeof(number), "%g", static_cast<double>(value));
			*text += number;
		}
	}

	InterfaceMgr::InterfaceMgr()
	{
		interfaceColor[kInterfaceColorButton] = ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F);
		interfaceColor[kInterfaceColorHighlight] = ColorRGBA(1.0F, 0.8F, 0.2F, 1.0F);
		interfaceColor[kInterfaceColorDisabled] = ColorRGBA(0.5F, 0.5F, 0.5F, 1.0F);
		interfaceColor[kInterfaceColorText] = ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F);

		taskSnapshot.reserve(kTaskSnapshotCapacity);
	}

	// The loop takes the head of the list anew each time, because deleting one element may delete
	// others and a saved next pointer could dangle. It ends because an element's destructor takes
	// it off the list.
	InterfaceMgr::~InterfaceMgr()
	{
		// Whatever the modules left open goes with the manager.
		taskSnapshot.clear();
		renderList.RemoveAll();
		while (Element *element = elementList.First()) delete element;
	}

	std::string InterfaceMgr::GetClassName(const Element *element)
	{
		// Dereferencing a polymorphic object gives its most derived class, so the element must not
		// be null.
		const char *mangled = typeid(*element).name();
		int status = 0;
		// The demangler returns a buffer from malloc that the caller must free, or null on
		// failure. The mangled name then stands in, and freeing null does nothing.
		char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
		std::string name((demangled) ? demangled : mangled);
		std::free(demangled);

		// Only a leading namespace goes: "C4::Window" becomes "Window".
		if (name.compare(0, 4, "C4::") == 0) name.erase(0, 4);
		return (name);
	}

	void InterfaceMgr::ReportWindow(const char *what, const Window *window) const
	{
		if ((traceFlag) && (TheEngine)) TheEngine->Reportf(0, "interface %s %s", what, window->GetInterfaceName());
	}

	void InterfaceMgr::AddElement(Interface *element)
	{
		// Adding an element that is already in the list changes nothing: it is neither raised nor
		// activated.
		if ((!element) || (elementList.Member(element))) return;

		if (element->GetSuperElement()) element->GetSuperElement()->RemoveSubElement(element);
		elementList.Append(element);
		// The name is set before ReportWindow below, which prints it.
		element->SetInterfaceName(GetClassName(element).c_str());

		if (element->GetElementType() != kElementWindow) return;

		Window *window = static_cast<Window *>(element);
		if ((window->GetWindowFlags() & kWindowCenter) && (TheDisplayMgr))
		{
			float x = static_cast<float>(TheDisplayMgr->GetDisplayWidth()) - window->GetWindowWidth();
			float y = static_cast<float>(TheDisplayMgr->GetDisplayHeight()) - window->GetWindowHeight();
			// The cast drops the fraction so the window lands on whole units: a display 1024 wide
			// and a window 301 wide give 723 * 0.5 = 361.5, so x is 361. A window larger than the
			// display gets a negative position.
			window->SetElementPosition(Point3D(static_cast<float>(static_cast<int32>(x * 0.5F)), static_cast<float>(static_cast<int32>(y * 0.5F)), 0.0F));
		}

		ReportWindow("opened", window);
		if (window->Visible()) SetActiveWindow(window);
	}

	void InterfaceMgr::RemoveElement(Interface *element)
	{
		if ((!element) || (!elementList.Member(element))) return;

		bool active = (element == static_cast<Interface *>(static_cast<Window *>(activeWindow)));
		// Cleared first, so that SetActiveWindow finds no previous window and does not call
		// Deactivate on the one leaving, which may be in its destructor.
		if (active) activeWindow = nullptr;

		elementList.Remove(element);
		if (element->GetElementType() == kElementWindow) ReportWindow("closed", static_cast<Window *>(element));

		// The successor is chosen after the removal, so the search cannot find the same window
		// again.
		if (active) SelectActiveWindow();
	}

	void InterfaceMgr::SetActiveWindow(Window *window)
	{
		Window *previous = activeWindow;
		if ((window) && (elementList.Member(window)))
		{
			// The active window draws on top.
			elementList.Append(window);
		}

		// The window is already the active one and has been raised above, so it is activated only
		// if it does not yet count itself active.
		if (previous == window)
		{
			if ((window) && (!window->Active())) window->Activate();
			return;
		}

		// Set before Deactivate runs, so code called from there already sees the new active
		// window.
		activeWindow = window;
		if (previous) previous->Deactivate();

		// Deactivation may have deleted the window.
		window = activeWindow;
		if (window)
		{
			ReportWindow("activated", window);
			window->Activate();
		}
	}

	void InterfaceMgr::SelectActiveWindow()
	{
		Window *current = activeWindow;
		for (Element *element = elementList.Last(); element; element = element->Previous())
		{
			// Interfaces that are not windows are passed over, since they cannot become active.
			if ((element->GetElementType() == kElementWindow) && (element->Visible()))
			{
				Window *window = static_cast<Window *>(element);
				if (window != current) SetActiveWindow(window);
				return;
			}
		}

		SetActiveWindow(nullptr);
	}

	bool InterfaceMgr::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
	{
		bool press = (eventType == kEventKeyDown);
		bool release = (eventType == kEventKeyUp);
		// Key codes of 256 and above share slot 0, which keeps the array index in range; the calls
		// below still get the real code.
		uint32 slot = (key < kKeyCount) ? key : 0;

		// The release of a key belongs where its press went.
		if ((release) && (keyUsed[slot]))
		{
			keyUsed[slot] = false;
			return (true);
		}

		if ((release) && (keyAction[slot]))
		{
			keyAction[slot] = false;
			if (TheInputMgr) TheInputMgr->EndAction(TheInputMgr->GetKeyAction(key));
			return (true);
		}

		// While the input manager captures a control, the press is its and the release is swallowed.
		if ((press) && (TheInputMgr) && (TheInputMgr->CaptureKey(key)))
		{
			keyUsed[slot] = true;
			return (true);
		}

		bool handled = false;
		// The capture procedure sees releases too, except those already taken above, and an event
		// it declines goes on to the active window.
		if (captureProc)
		{
			handled = (*captureProc)(eventType, key, modifiers, captureCookie);
		}

		if (!handled)
		{
			Window *window = activeWindow;
			if ((window) && (window->Visible())) handled = window->HandleKeyboardEvent(eventType, key, modifiers);
		}

		if (handled)
		{
			if (press) keyUsed[slot] = true;
			return (true);
		}

		if ((press) && (TheInputMgr))
		{
			Type action = TheInputMgr->GetKeyAction(key);
			// If no action has the bound type, BeginAction returns false and no flag is set, so
			// the release takes the ordinary path as well.
			if ((action != 0) && (TheInputMgr->BeginAction(action)))
			{
				keyAction[slot] = true;
				return (true);
			}
		}

		return (false);
	}

	Element *InterfaceMgr::FindMouseElement(const Point3D& position, Window **window, Point3D *localPoint, PartCode *part) const
	{
		for (Element *element = elementList.Last(); element; element = element->Previous())
		{
			if ((element->GetElementType() != kElementWindow) || (!element->Visible())) continue;

			const Point3D& origin = element->GetElementPosition();
			Point3D local(position.x - origin.x, position.y - origin.y, 0.0F);
			// A window with no element at the point does not block the search, which goes on to
			// the window below it.
			Element *found = element->FindPickElement(local, localPoint, part);
			if (found)
			{
				*window = static_cast<Window *>(element);
				return (found);
			}
		}

		*window = nullptr;
		return (nullptr);
	}

	void InterfaceMgr::MoveMouse(const Point3D& position)
	{
		mousePosition = position;

		Window *window = nullptr;
		Point3D local;
		PartCode part = kElementPartNone;
		Element *element = FindMouseElement(position, &window, &local, &part);

		// The element the pointer leaves hears of it, in its own coordinates.
		Element *previous = hoverElement;
		if ((previous) && (previous != element))
		{
			Point3D origin = previous->GetGlobalPosition();
			hoverElement = nullptr;
			// The part kElementPartNone tells the old element that the pointer is no longer on it.
			previous->HandleMouseEvent(kMouseEventMoved, kElementPartNone, Point3D(position.x - origin.x, position.y - origin.y, 0.0F));
		}

		hoverElement = element;
		element = hoverElement;
		if (element) element->HandleMouseEvent(kMouseEventMoved, part, local);
	}

	void InterfaceMgr::PressMouse(const Point3D& position, bool doubleClick, int32 button)
	{
		mousePosition = position;
		// Tested before any pop-up or window, so a captured press moves no focus and records no
		// action for the release.
		if ((TheInputMgr) && (TheInputMgr->GetInputMode() == kInputModeCapture))
		{
			TheInputMgr->HandleMouseButton(button, true);
			return;
		}

		if ((button == kMouseButtonInterface) && (PressInterface(position, doubleClick))) return;
		if ((button < 1) || (button > InputMgr::kMouseButtonCount) || (!TheInputMgr)) return;

		// The binding is read now and the action kept, so the release ends what the press began even if the action
		// rebinds its controls in between.
		const InputControl *control = TheInputMgr->GetMouseButtonControl(button);
		Type type = (control) ? control->GetActionType() : 0;
		// Recorded only when the action really began, so the release never ends one that
		// BeginAction refused.
		if ((type != 0) && (TheInputMgr->BeginAction(type))) buttonAction[button - 1] = type;
	}

	bool InterfaceMgr::PressInterface(const Point3D& position, bool doubleClick)
	{
		MouseEventType pressEvent = (doubleClick) ? kMouseEventDoubleClick : kMouseEventButtonDown;

		bool closedPopup = false;
		Element *popup = popupElement;
		if (popup)
		{
			Point3D origin = popup->GetGlobalPosition();
			Point3D point(position.x - origin.x, position.y - origin.y, 0.0F);
			// The pick box is brought up to date before the point is tested against it.
			popup->UpdatePickBox();
			if ((popup->Visible()) && (popup->Enabled()) && (popup->GetPickBox().Contains(Point2D(point.x, point.y))))
			{
				trackElement = popup;
				trackPart = kElementPartHit;
				popup->HandleMouseEvent(pressEvent, kElementPartHit, point);
				return (true);
			}

			// The press that closes a pop-up is the interface's even where no window is.
			popupElement = nullptr;
			popup->HandleMouseEvent(pressEvent, kElementPartNone, point);
			closedPopup = true;
		}

		Window *window = nullptr;
		Point3D local;
		PartCode part = kElementPartNone;
		Element *element = FindMouseElement(position, &window, &local, &part);
		if (!element) return (closedPopup);

		// SetActiveWindow runs Deactivate and Activate, which may delete the element under the
		// pointer. The link then reads null, and the press still counts as used.
		Link<Element> target(element);
		if (window != static_cast<Window *>(activeWindow)) SetActiveWindow(window);
		element = target;
		if (!element) return (true);

		if ((element->GetElementState() & kElementClickFocus) && (element != window))
		{
			Window *owner = element->GetOwningWindow();
			if (owner) owner->SetFocusElement(element);
		}

		// An element with kElementNoTracking is not recorded, so this press sets up neither a
		// button-up event nor TrackTask calls for it.
		if (!(element->GetElementState() & kElementNoTracking))
		{
			trackElement = element;
			trackPart = part;
		}

		element->HandleMouseEvent(pressEvent, part, local);
		return (true);
	}

	void InterfaceMgr::ReleaseMouse(const Point3D& position, int32 button)
	{
		mousePosition = position;

		// The release of a button belongs where its press went.
		if ((button >= 1) && (button <= InputMgr::kMouseButtonCount) && (buttonAction[button - 1] != 0))
		{
			Type type = buttonAction[button - 1];
			// Cleared before EndAction, so a release arriving from inside the action cannot end it
			// a second time.
			buttonAction[button - 1] = 0;
			if (TheInputMgr) TheInputMgr->EndAction(type);
			return;
		}

		if (button != kMouseButtonInterface) return;

		Element *element = trackElement;
		trackElement = nullptr;
		if (!element) return;

		Point3D origin = element->GetGlobalPosition();
		// The element gets the part that was pressed, whatever lies under the pointer now, and the
		// position in its own coordinates, which may be outside it.
		element->HandleMouseEvent(kMouseEventButtonUp, trackPart, Point3D(position.x - origin.x, position.y - origin.y, 0.0F));
	}

	void InterfaceMgr::InterfaceTask()
	{
		taskSnapshot.clear();
		for (Element *element = elementList.First(); element; element = element->Next())
		{
			// The cast holds because AddElement, the only way into the list, takes an Interface.
			taskSnapshot.emplace_back(static_cast<Interface *>(element));
		}

		for (Link<Interface>& link : taskSnapshot)
		{
			Interface *element = link;
			// Two cases are skipped: a deleted element, whose link is null, and one that lives on
			// but was taken off the list by an earlier task.
			if ((element) && (elementList.Member(element))) element->InterfaceTask();
		}

		taskSnapshot.clear();

		// Read after the tasks, which may have deleted the tracked element. TrackTask runs every
		// frame with the last known position, even while the pointer rests.
		Element *track = trackElement;
		if (track)
		{
			Point3D origin = track->GetGlobalPosition();
			track->TrackTask(trackPart, Point3D(mousePosition.x - origin.x, mousePosition.y - origin.y, 0.0F));
		}

		Window *window = activeWindow;
		Element *focus = (window) ? window->GetFocusElement() : nullptr;
		if (focus) focus->FocusTask();
	}

	void InterfaceMgr::RenderInterface()
	{
		// Emptied at the start of a pass and not at its end, so the list can be read between
		// frames.
		renderList.RemoveAll();
		for (Element *element = elementList.First(); element; element = element->Next()) element->RenderTree(&renderList);
		renderCount++;
	}

	// Writes one line for the element, then its items, then its sub-elements by recursion. A
	// top-level window could give: window Window at 361,200 size 301x200 active.
	void InterfaceMgr::DumpElement(const Element *element, int32 depth, std::string *text)
	{
		text->append(static_cast<std::size_t>(depth) * 2, ' ');

		ElementType type = element->GetElementType();
		*text += ((type >= 0) && (type < kElementTypeCount)) ? elementKindName[type] : "element";
		*text += ' ';
		*text += GetClassName(element);

		const Point3D& p = element->GetElementPosition();
		*text += " at ";
		AppendNumber(p.x, text);
		*text += ',';
		AppendNumber(p.y, text);

		// The size is left out only when both width and height are zero.
		if ((element->GetElementWidth() != 0.0F) || (element->GetElementHeight() != 0.0F))
		{
			*text += " size ";
			AppendNumber(element->GetElementWidth(), text);
			*text += 'x';
			AppendNumber(element->GetElementHeight(), text);
		}

		uint32 state = element->GetElementState();
		if (!element->Visible()) *text += " hidden";
		if (state & kElementDisabled) *text += " disabled";
		if (state & kElementHover) *text += " hover";
		if (state & kElementDefault) *text += " default";
		if (state & kElementFocus) *text += " focus";
		if ((type == kElementWindow) && (static_cast<const Window *>(element)->Active())) *text += " active";

		const char *display = element->GetDisplayText();
		if ((display) && (display[0] != 0))
		{
			// Line breaks show as "\n", so one element stays on one line.
			std::string shown;
			for (const char *c = display; *c != 0; c++)
			{
				if (*c == '\n') shown += "\\n";
				else shown += *c;
			}

			char plain[256];
			TextElement::CopyPlainText(shown.c_str(), plain, 255);
			*text += " \"";
			*text += plain;
			*text += '"';
		}

		int32 value = 0;
		// The return value tells whether the element has a value at all, so a value of 0 is still
		// printed.
		if (element->GetDisplayValue(&value))
		{
			*text += " value ";
			*text += std::to_string(value);
		}

		*text += '\n';

		// Items are indented one level below their element: at depth 1 they start after four
		// spaces.
		auto appendItem = [depth, text](const char *itemText)
		{
			char plain[256];
			TextElement::CopyPlainText(itemText, plain, 255);
			text->append(static_cast<std::size_t>(depth + 1) * 2, ' ');
			*text += "item \"";
			*text += plain;
			*text += "\"\n";
		};

		if (type == kElementListBox)
		{
			const ListBoxElement *list = static_cast<const ListBoxElement *>(element);
			for (int32 i = 0; i < list->GetItemCount(); i++) appendItem(list->GetListItem(i)->GetText());
		}
		else if (type == kElementPopupMenu)
		{
			const PopupMenuElement *menu = static_cast<const PopupMenuElement *>(element);
			for (int32 i = 0; i < menu->GetMenuItemCount(); i++) appendItem(menu->GetMenuItemText(i));
		}

		for (const Element *sub = element->GetFirstSubElement(); sub; sub = sub->Next()) DumpElement(sub, depth + 1, text);
	}

	void InterfaceMgr::DumpTree(std::string *text) const
	{
		// Elements come out in drawing order, so the topmost one is last.
		for (const Element *element = elementList.First(); element; element = element->Next()) DumpElement(element, 0, text);
	}
}
