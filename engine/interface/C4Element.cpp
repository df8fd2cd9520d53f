/*
 * Implements the tree of interface elements: ownership, position, state, drawing and picking. A
 * parent deletes the elements left in its subList, and superElement must match the list an element
 * is in. RenderTree draws a parent before its children in list order, and FindPickElement asks in
 * the reverse order, so the topmost element gets the pointer. Trigger climbs to the nearest
 * window, whose HandleElementTrigger decides what happens.
 */
#include "interface/C4Element.h"

#include "interface/C4Window.h"

namespace C4
{
	Element::Element(ElementType type) : elementType(type)
	{
	}

	// Each deleted child unlinks itself from its parent's list through superElement, which is how
	// the loop ends and why a child may also be deleted directly.
	Element::~Element()
	{
		// Sub-elements held as members of a derived class have left the list by now; the rest were allocated.
		while (Element *element = subList.First()) delete element;

		if (superElement) superElement->subList.Remove(this);
		superElement = nullptr;
	}

	void Element::AppendSubElement(Element *element)
	{
		if ((!element) || (element == this)) return;

		// An element sits in one list at a time, so it leaves its old parent first; appending a
		// present child again moves it to the top. An ancestor must not be passed, as the
		// superElement walks would then run in a circle.
		if (element->superElement) element->superElement->RemoveSubElement(element);
		subList.Append(element);
		element->superElement = this;
	}

	void Element::PrependSubElement(Element *element)
	{
		if ((!element) || (element == this)) return;

		if (element->superElement) element->superElement->RemoveSubElement(element);
		subList.Prepend(element);
		element->superElement = this;
	}

	void Element::RemoveSubElement(Element *element)
	{
		if ((!element) || (element->superElement != this)) return;

		// From here on the parent no longer deletes the element; that falls to the caller.
		subList.Remove(element);
		element->superElement = nullptr;
	}

	Point3D Element::GetGlobalPosition() const
	{
		Point3D position = elementPosition;
		for (const Element *element = superElement; element; element = element->superElement)
		{
			const Point3D& p = element->elementPosition;
			position.Set(position.x + p.x, position.y + p.y, position.z + p.z);
		}

		return (position);
	}

	void Element::SetElementSize(float width, float height)
	{
		elementWidth = width;
		elementHeight = height;
		Invalidate();
	}

	void Element::SetElementState(uint32 state)
	{
		if (state != elementState)
		{
			elementState = state;
			Invalidate();
		}
	}

	void Element::Show()
	{
		visibleFlag = true;
	}

	void Element::Hide()
	{
		visibleFlag = false;
	}

	void Element::Enable()
	{
		SetElementState(elementState & ~kElementDisabled);
	}

	void Element::Disable()
	{
		SetElementState(elementState | kElementDisabled);
	}

	void Element::Activate()
	{
	}

	void Element::Deactivate()
	{
	}

	bool Element::CalculatePickBox(Box2D *box) const
	{
		box->min.Set(0.0F, 0.0F);
		box->max.Set(elementWidth, elementHeight);
		return (true);
	}

	PartCode Element::TestPickPoint(const Point3D&) const
	{
		// The base class takes no hits although it has a pick box; a derived class returns another
		// part to be pickable.
		return (kElementPartNone);
	}

	void Element::HandleMouseEvent(MouseEventType, PartCode, const Point3D&)
	{
	}

	bool Element::HandleKeyboardEvent(EventType, uint32, uint32)
	{
		return (false);
	}

	void Element::TrackTask(PartCode, const Point3D&)
	{
	}

	void Element::FocusTask()
	{
	}

	void Element::Build()
	{
		buildValid = true;
	}

	void Element::Render(List<Renderable> *)
	{
	}

	void Element::RenderTree(List<Renderable> *renderList)
	{
		if (!visibleFlag) return;

		if (!buildValid) Build();
		// Set here too, because an override of Build need not call the base version.
		buildValid = true;
		Render(renderList);

		for (Element *element = subList.First(); element; element = element->Next()) element->RenderTree(renderList);
	}

	void Element::Trigger()
	{
		if (elementState & kElementDisabled) return;

		Window *window = GetOwningWindow();
		// The handler may close the window that holds this element, so nothing after the call may
		// use it.
		if (window) window->HandleElementTrigger(this);
	}

	Window *Element::GetOwningWindow() const
	{
		for (const Element *element = this; element; element = element->superElement)
		{
			if (element->elementType == kElementWindow) return (static_cast<Window *>(const_cast<Element *>(element)));
		}

		return (nullptr);
	}

	Element *Element::FindPickElement(const Point3D& point, Point3D *localPoint, PartCode *part)
	{
		// This shuts out the whole subtree, as the children are not asked either.
		if ((!visibleFlag) || (elementState & kElementDisabled)) return (nullptr);

		// Later sub-elements draw over earlier ones, so they are asked first.
		for (Element *element = subList.Last(); element; element = element->Previous())
		{
			const Point3D& p = element->elementPosition;
			// Moves the point into the child's space: (30, 20) with a child at (12, 16) becomes
			// (18, 4). Children are not clipped to this element's own box.
			Element *found = element->FindPickElement(Point3D(point.x - p.x, point.y - p.y, point.z - p.z), localPoint, part);
			if (found) return (found);
		}

		UpdatePickBox();
		if ((!pickBoxValid) || (!pickBox.Contains(Point2D(point.x, point.y)))) return (nullptr);

		PartCode code = TestPickPoint(point);
		if (code == kElementPartNone) return (nullptr);

		*localPoint = point;
		*part = code;
		return (this);
	}

	const char *Element::GetDisplayText() const
	{
		return (nullptr);
	}

	bool Element::GetDisplayValue(int32 *) const
	{
		return (false);
	}

	RenderableElement::RenderableElement(ElementType type, RenderType renderType) : Element(type), elementRenderable(renderType)
	{
	}

	RenderableElement::~RenderableElement() = default;

	void RenderableElement::Render(List<Renderable> *renderList)
	{
		// The list receives the element's own member, so the element must outlive the list's use
		// of it.
		if ((renderList) && (elementRenderable.GetVertexCount() > 0)) renderList->Append(&elementRenderable);
	}
}
