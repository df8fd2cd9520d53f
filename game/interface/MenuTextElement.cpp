/*
 * Makes a piece of text behave like a button, with its lit state held in the element's
 * kElementHover bit. HandleMouseEvent sets or clears that bit by testing the pointer against the
 * area from CalculatePickBox, and Build chooses the text colour from it.
 */
#include "game/interface/MenuTextElement.h"

using namespace C4;

MenuTextElement::MenuTextElement(const char *text, const Font *font) : TextElement(text, font)
{
}

MenuTextElement::~MenuTextElement() = default;

void MenuTextElement::SetColors(const ColorRGBA& normal, const ColorRGBA& hover)
{
	normalColor = normal;
	hoverColor = hover;
	Invalidate();
}

bool MenuTextElement::CalculatePickBox(Box2D *box) const
{
	float width = GetFormattedTextWidth();
	switch (GetTextAlignment())
	{
		case kTextAlignLeft: box->min.x = 0.0F; box->max.x = width; break;
		case kTextAlignCenter: box->min.x = -width * 0.5F; box->max.x = width * 0.5F; break;
		// The element's position is the text's right edge here: a width of 80 gives a box from x =
		// -80 to 0.
		case kTextAlignRight: box->min.x = -width; box->max.x = 0.0F; break;
		default: return (true);
	}

	box->min.y = 0.0F;
	box->max.y = GetLineHeight();
	return (true);
}

PartCode MenuTextElement::TestPickPoint(const Point3D&) const
{
	return (kElementPartHit);
}

void MenuTextElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D& point)
{
	uint32 state = GetElementState();
	if (eventType == kMouseEventButtonDown)
	{
		SetElementState(state | kElementHover);
		return;
	}

	if ((eventType != kMouseEventMoved) && (eventType != kMouseEventButtonUp)) return;

	Box2D box;
	CalculatePickBox(&box);
	bool inside = ((point.y >= 0.0F) && (point.y <= GetLineHeight()) && (point.x >= box.min.x) && (point.x <= box.max.x));

	if (eventType == kMouseEventMoved)
	{
		SetElementState((inside) ? (state | kElementHover) : (state & ~kElementHover));
		return;
	}

	SetElementState(state & ~kElementHover);
	if (inside) Trigger();
}

void MenuTextElement::Build()
{
	const ColorRGBA& color = (GetElementState() & kElementHover) ? hoverColor : normalColor;
	// The colour is set before the base class builds the text, and only when it differs from the
	// current one.
	if (!(GetTextColor() == color)) SetTextColor(color);
	TextElement::Build();
}
