#pragma once

#include <string>

#include "interface/C4Element.h"

namespace C4
{
	// A top-level element of the interface manager without a frame: an overlay such as a heads-up display. The
	// manager runs every interface's InterfaceTask once a frame.
	class Interface : public Element
	{
		public:

			Interface();
			~Interface() override;

			// Every frame, from the interface manager's task.
			virtual void InterfaceTask();

			// Takes the interface off the display: by default it is deleted, so the caller must not touch it after.
			virtual void Close();

			// The name the interface manager reports it under, taken when it is added (its class).
			const char *GetInterfaceName() const { return (interfaceName.c_str()); }
			void SetInterfaceName(const char *name) { interfaceName = (name) ? name : ""; }

		protected:

			explicit Interface(ElementType type);

		private:

			std::string interfaceName;
	};

	// Window flags.
	enum : uint32
	{
		kWindowTitleBar = 1 << 0,
		kWindowNoFrame = 1 << 2,
		kWindowNoBackground = 1 << 3,
		kWindowCenter = 1 << 4          // placed at the display's centre when it is added
	};

	// A window: a size, a title, flags, the keyboard focus among its elements, and subwindows. Keys reach the
	// active subwindow first, then the window: Tab moves the focus to the next element that takes it (Shift+Tab
	// the previous), and other keys go to the focus element. An element's trigger reaches HandleElementTrigger.
	class Window : public Interface
	{
		public:

			Window(float width, float height, const char *title = nullptr, uint32 flags = 0);
			~Window() override;

			const char *GetWindowTitle() const { return (windowTitle.c_str()); }
			void SetWindowTitle(const char *title) { windowTitle = (title) ? title : ""; }
			uint32 GetWindowFlags() const { return (windowFlags); }

			float GetWindowWidth() const { return (GetElementWidth()); }
			float GetWindowHeight() const { return (GetElementHeight()); }
			virtual void SetWindowSize(float width, float height);

			const ColorRGBA& GetBackgroundColor() const { return (backgroundColor); }
			void SetBackgroundColor(const ColorRGBA& color) { backgroundColor = color; }

			Element *GetFocusElement() const { return (focusElement); }

			// Gives the keyboard focus to an element of the window (null for none); the old focus loses its state.
			void SetFocusElement(Element *element);

			// Moves the focus to the next (or previous) element in tree order that takes it, wrapping around.
			void AdvanceFocus(bool backward);

			// A window inside this one; it takes the keys while it is open.
			void AddSubwindow(Window *window);
			Window *GetActiveSubwindow() const { return (activeSubwindow); }

			bool Active() const { return (activeFlag); }
			void Activate() override;
			void Deactivate() override;

			PartCode TestPickPoint(const Point3D& point) const override;
			bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers) override;

			// The action of an element of the window: a click on a button, a change of a list.
			virtual void HandleElementTrigger(Element *element);

			const char *GetDisplayText() const override { return (windowTitle.c_str()); }

		private:

			std::string windowTitle;
			uint32 windowFlags;
			ColorRGBA backgroundColor = ColorRGBA(0.0F, 0.0F, 0.0F, 1.0F);
			Link<Element> focusElement;
			Link<Window> activeSubwindow;
			bool activeFlag = false;
	};

	// The completion procedure of a window that another one opened: the window calls it when it is confirmed or
	// cancelled, with itself and the cookie. Empty until a caller sets it.
	class Completable
	{
		public:

			using CompletionProc = void (Window *window, void *cookie);

			CompletionProc *GetCompletionProc() const { return (completionProc); }
			void *GetCompletionCookie() const { return (completionCookie); }
			void SetCompletionProc(CompletionProc *proc) { completionProc = proc; }
			void SetCompletionProc(CompletionProc *proc, void *cookie) { completionProc = proc; completionCookie = cookie; }

			// Calls the procedure, when one is set; the procedure may open windows, never delete this one.
			void CallCompletionProc(Window *window) const { if (completionProc) (*completionProc)(window, completionCookie); }

		protected:

			Completable() = default;
			~Completable() = default;

		private:

			CompletionProc *completionProc = nullptr;
			void *completionCookie = nullptr;
	};
}
