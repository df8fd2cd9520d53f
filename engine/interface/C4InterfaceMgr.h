#pragma once

#include <string>
#include <vector>

#include "interface/C4Input.h"
#include "interface/C4Window.h"

namespace C4
{
	// Interface colours.
	enum : int32
	{
		kInterfaceColorButton = 0,         // button labels
		kInterfaceColorHighlight = 1,      // the default button, the selection, what the pointer is over
		kInterfaceColorDisabled = 2,       // disabled elements
		kInterfaceColorText = 3,           // plain texts
		kInterfaceColorCount = 4
	};

	// The windows and overlays on the display, and where keys and the mouse go.
	//
	// Keys go to the keyboard capture procedure when one is installed, else to the active window (when it is
	// visible), else to the input action bound to the key (Escape is bound to the engine's 'ESCP'); while the input
	// manager captures a control, key presses and mouse presses go to it before anything else. A key whose
	// press a window used has its release swallowed too. Mouse button 1 works the interface: a press goes to an
	// open pop-up first (see SetPopupElement); otherwise to the topmost visible window under the pointer: a press
	// activates that window, gives the focus to an element that takes it, and is tracked until the release, which
	// goes to the element pressed. A press of button 1 that falls on no window, and any press of the other
	// buttons, begins the action bound to the button, as a key that no window uses does, and its release ends
	// that action wherever the pointer is then. Elements may delete themselves and others inside any of
	// these calls and inside their tasks (see Element). None of the per-frame passes allocates.
	class InterfaceMgr
	{
		public:

			using CaptureProc = bool (EventType eventType, uint32 key, uint32 modifiers, void *cookie);

			static constexpr float kMenuBarHeight = 19.0F;
			static constexpr int32 kKeyCount = 256;
			static constexpr int32 kMouseButtonInterface = 1;

			InterfaceMgr();
			~InterfaceMgr();

			InterfaceMgr(const InterfaceMgr&) = delete;
			InterfaceMgr& operator =(const InterfaceMgr&) = delete;

			// Adds a window or interface on top of the others. A window with kWindowCenter is centred on the display;
			// a visible window becomes the active one, a hidden one does not.
			void AddElement(Interface *element);

			// Takes an element off the manager (its destructor does this); the active window's successor is chosen.
			void RemoveElement(Interface *element);

			const List<Element>& GetElementList() const { return (elementList); }

			Window *GetActiveWindow() const { return (activeWindow); }

			// Makes the window the active one and puts it on top; the previous one is deactivated. Null deactivates.
			void SetActiveWindow(Window *window);

			// Makes the topmost visible window active, or none.
			void SelectActiveWindow();

			// Routes a key as described above. True when something used it.
			bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers = 0);

			// The pointer's position on the display, and its buttons (from 1; button 1 is the interface's).
			void MoveMouse(const Point3D& position);
			void PressMouse(const Point3D& position, bool doubleClick = false, int32 button = kMouseButtonInterface);
			void ReleaseMouse(const Point3D& position, int32 button = kMouseButtonInterface);
			const Point3D& GetMousePosition() const { return (mousePosition); }

			// The element a press is tracked on until the release; null when none.
			Element *GetTrackElement() const { return (trackElement); }

			// An open pop-up (a menu's list) takes the next press wherever it falls: inside its pick box it gets the
			// press, elsewhere it is told with part kElementPartNone (it then closes) and the press goes on as usual.
			Element *GetPopupElement() const { return (popupElement); }
			void SetPopupElement(Element *element) { popupElement = element; }

			CaptureProc *GetCaptureProc() const { return (captureProc); }
			void SetKeyboardCaptureProc(CaptureProc *proc, void *cookie = nullptr) { captureProc = proc; captureCookie = cookie; }

			const ColorRGBA& GetInterfaceColor(int32 index) const { return (interfaceColor[((index >= 0) && (index < kInterfaceColorCount)) ? index : 0]); }
			void SetInterfaceColor(int32 index, const ColorRGBA& color) { if ((index >= 0) && (index < kInterfaceColorCount)) interfaceColor[index] = color; }

			// The two colours of a heading bar, strong (top) and weak (bottom): the highlight colour at half intensity
			// with alpha 0.35 and 0.1.
			ColorRGBA GetHeadingColor(bool strong) const
			{
				const ColorRGBA& c = interfaceColor[kInterfaceColorHighlight];
				return (ColorRGBA(c.red * 0.5F, c.green * 0.5F, c.blue * 0.5F, (strong) ? 0.35F : 0.1F));
			}

			// Whether the mouse cursor is drawn; a window capturing a control hides it.
			bool CursorVisible() const { return (cursorFlag); }
			void SetCursorVisible(bool visible) { cursorFlag = visible; }

			// The half period of blinking things (carets, a box waiting for a control), in milliseconds.
			static constexpr int32 kBlinkInterval = 500;
			int32 GetBlinkInterval() const { return (kBlinkInterval); }

			bool MenuBarVisible() const { return (menuBarFlag); }
			void SetMenuBarVisible(bool visible) { menuBarFlag = visible; }
			float GetMenuBarHeight() const { return ((menuBarFlag) ? kMenuBarHeight : 0.0F); }

			// The interface phase of a frame: every window's and interface's InterfaceTask (over a snapshot, so an
			// element deleted or added by a task is skipped or waits), then the tracked element's TrackTask and the
			// active window's focus element's FocusTask.
			void InterfaceTask();

			// Draws every visible window and interface in order, after the world: the elements' renderables go into
			// the interface render list, which holds what the last frame drew.
			void RenderInterface();
			const List<Renderable>& GetRenderList() const { return (renderList); }
			int32 GetRenderCount() const { return (renderCount); }

			// Windows opened, activated and closed are reported while tracing is on.
			void SetTraceEnabled(bool enabled) { traceFlag = enabled; }
			bool TraceEnabled() const { return (traceFlag); }

			// The open windows and interfaces as an indented tree, one element a line: kind, position, size, states,
			// text and value.
			void DumpTree(std::string *text) const;
			static void DumpElement(const Element *element, int32 depth, std::string *text);

			// The class name an element is reported under (its C++ class, without the engine's namespace).
			static std::string GetClassName(const Element *element);

		private:

			List<Element> elementList;
			Link<Window> activeWindow;

			Link<Element> trackElement;
			Link<Element> hoverElement;
			Link<Element> popupElement;
			PartCode trackPart = kElementPartNone;
			Point3D mousePosition;

			CaptureProc *captureProc = nullptr;
			void *captureCookie = nullptr;

			// Keys whose press a window or the capture used, and keys whose press began a bound action.
			bool keyUsed[kKeyCount] = {};
			bool keyAction[kKeyCount] = {};

			// The action each mouse button's press began (0 for none), which its release ends.
			Type buttonAction[InputMgr::kMouseButtonCount] = {};

			ColorRGBA interfaceColor[kInterfaceColorCount];
			bool menuBarFlag = false;
			bool cursorFlag = true;
			bool traceFlag = false;

			std::vector<Link<Interface>> taskSnapshot;
			List<Renderable> renderList;
			int32 renderCount = 0;

			// The topmost visible window under a display point, and the element of it there.
			Element *FindMouseElement(const Point3D& position, Window **window, Point3D *localPoint, PartCode *part) const;

			// Gives a press of button 1 to an open pop-up or the window under it; false when no window is there.
			bool PressInterface(const Point3D& position, bool doubleClick);

			void ReportWindow(const char *what, const Window *window) const;
	};

	extern InterfaceMgr *TheInterfaceMgr;
}
