#pragma once

#include <string>

#include "core/C4List.h"
#include "core/C4Math.h"
#include "interface/C4Graphics.h"

namespace C4
{
	class Window;

	using ElementType = int32;
	using PartCode = int32;
	using EventType = int32;
	using MouseEventType = int32;

	// What an element is; the dump of the interface tree names them.
	enum : ElementType
	{
		kElementGeneric = 0,
		kElementText = 1,
		kElementQuad = 2,
		kElementImage = 3,
		kElementBorder = 4,
		kElementInterface = 5,
		kElementWindow = 6,
		kElementEditableText = 7,
		kElementPushButton = 8,
		kElementCheckBox = 9,
		kElementListBox = 10,
		kElementSlider = 11,
		kElementProgressBar = 12,
		kElementColorBox = 13,
		kElementPopupMenu = 14,
		kElementScrollBar = 15,
		kElementTypeCount = 16
	};

	// Element states.
	enum : uint32
	{
		kElementDisabled = 1 << 0,         // ignores triggers and the mouse
		kElementHover = 1 << 2,            // the pointer is over it
		kElementDefault = 1 << 4,          // the window's default button, drawn in the highlight colour
		kElementFocus = 1 << 6,            // it has the keyboard focus of its window
		kElementClickFocus = 1 << 7,       // a click on it gives it the focus; Tab stops at it
		kElementNoTracking = 1 << 9        // a press on it is not tracked until the release
	};

	// Pick results: 0 misses, anything else is a hit on that part.
	enum : PartCode
	{
		kElementPartNone = 0,
		kElementPartHit = 1
	};

	// Keyboard events and key codes.
	enum : EventType
	{
		kEventKeyDown = 9,
		kEventKeyUp = 10,
		kEventKeyCommand = 11          // a key pressed with the command modifier
	};

	enum : uint32
	{
		kKeyCodeBackspace = 8,
		kKeyCodeTab = 9,
		kKeyCodeEnter = 13,
		kKeyCodeEscape = 27,
		kKeyCodeLeftArrow = 28,
		kKeyCodeRightArrow = 29,
		kKeyCodeUpArrow = 30,
		kKeyCodeDownArrow = 31,
		kKeyCodeDelete = 127
	};

	enum : uint32
	{
		kModifierShift = 1 << 0,
		kModifierCommand = 1 << 1
	};

	// Mouse events, with the point in the receiving element's coordinates.
	enum : MouseEventType
	{
		kMouseEventButtonDown = 1,
		kMouseEventButtonUp = 2,
		kMouseEventDoubleClick = 3,
		kMouseEventMoved = 7
	};

	// A rectangle in an element's coordinates (x right, y down).
	struct Box2D
	{
		Point2D min;
		Point2D max;

		bool Contains(const Point2D& p) const { return ((p.x >= min.x) && (p.x <= max.x) && (p.y >= min.y) && (p.y <= max.y)); }
	};

	// A node of the interface tree: a position relative to its super-element, a size, states and sub-elements,
	// which it owns (heap sub-elements are deleted with it; an element held as a member leaves the tree when its
	// holder destroys it). Top-level elements (windows, interfaces) belong to the interface manager.
	//
	// Deletion during dispatch: the interface manager reaches elements only through self-clearing links and runs
	// its per-frame tasks over a snapshot, so an element (or its window) may delete itself, or others, inside a
	// trigger, task or event handler. Whoever calls out to an element touches nothing of it afterwards.
	class Element : public LinkTarget, public ListElement<Element>
	{
		public:

			explicit Element(ElementType type = kElementGeneric);
			~Element() override;

			Element(const Element&) = delete;
			Element& operator =(const Element&) = delete;

			ElementType GetElementType() const { return (elementType); }

			Element *GetSuperElement() const { return (superElement); }
			Element *GetFirstSubElement() const { return (subList.First()); }
			const List<Element>& GetSubElementList() const { return (subList); }

			// The element leaves its previous super-element first.
			void AppendSubElement(Element *element);
			void PrependSubElement(Element *element);
			void RemoveSubElement(Element *element);

			const Point3D& GetElementPosition() const { return (elementPosition); }
			void SetElementPosition(const Point3D& position) { elementPosition = position; }

			// The position on the display: the sum of the positions up to the top of the tree.
			Point3D GetGlobalPosition() const;

			float GetElementWidth() const { return (elementWidth); }
			float GetElementHeight() const { return (elementHeight); }
			void SetElementSize(float width, float height);

			uint32 GetElementState() const { return (elementState); }
			virtual void SetElementState(uint32 state);

			bool Visible() const { return (visibleFlag); }
			bool Enabled() const { return ((elementState & kElementDisabled) == 0); }

			virtual void Show();
			virtual void Hide();
			virtual void Enable();
			virtual void Disable();

			// Called when the element's window becomes or stops being the active one.
			virtual void Activate();
			virtual void Deactivate();

			// The pick box, in the element's coordinates: by default its size from the origin. True when the element
			// can be picked at all.
			virtual bool CalculatePickBox(Box2D *box) const;
			void UpdatePickBox() { pickBoxValid = CalculatePickBox(&pickBox); }
			const Box2D& GetPickBox() const { return (pickBox); }

			// Which part of the element a point inside its pick box hits; plain elements take no clicks.
			virtual PartCode TestPickPoint(const Point3D& point) const;

			virtual void HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point);

			// True when the element used the key.
			virtual bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers);

			// Every frame while a press on the element is tracked, with the pointer in its coordinates.
			virtual void TrackTask(PartCode part, const Point3D& point);

			// Every frame while the element has the focus of the active window.
			virtual void FocusTask();

			// Lays the element out again before it is next drawn.
			void Invalidate() { buildValid = false; }
			bool BuildValid() const { return (buildValid); }

			// Builds what is drawn from the element's state; called before drawing while the element is invalid.
			virtual void Build();

			// Adds what the element draws to the list; RenderTree does so for the element and its visible
			// sub-elements in tree order.
			virtual void Render(List<Renderable> *renderList);
			void RenderTree(List<Renderable> *renderList);

			// The element's action: reaches the owning window's HandleElementTrigger, unless the element is disabled.
			// The window may delete the element, so the caller must not touch it afterwards.
			void Trigger();

			// The nearest window above the element, or the element itself when it is one; null outside a window.
			Window *GetOwningWindow() const;

			// The deepest visible, enabled element at a point in this element's coordinates whose pick box holds the
			// point and whose TestPickPoint hits; the local point and part are stored. Null when none.
			Element *FindPickElement(const Point3D& point, Point3D *localPoint, PartCode *part);

			// What the dump of the interface tree shows of the element besides its kind, place, size and states.
			virtual const char *GetDisplayText() const;
			virtual bool GetDisplayValue(int32 *value) const;

		private:

			ElementType elementType;
			Element *superElement = nullptr;
			List<Element> subList;

			Point3D elementPosition;
			float elementWidth = 0.0F;
			float elementHeight = 0.0F;
			uint32 elementState = 0;
			bool visibleFlag = true;
			bool buildValid = false;
			bool pickBoxValid = false;
			Box2D pickBox;
	};

	// An element that draws: a renderable that the element's Build fills and Render hands to the interface's
	// render list.
	class RenderableElement : public Element
	{
		public:

			RenderableElement(ElementType type, RenderType renderType);
			~RenderableElement() override;

			Renderable *GetRenderable() { return (&elementRenderable); }
			const Renderable *GetRenderable() const { return (&elementRenderable); }

			void Render(List<Renderable> *renderList) override;

		private:

			Renderable elementRenderable;
	};
}
