#include "interface/C4ValueElements.h"

#include "interface/C4InterfaceMgr.h"

namespace C4
{
	namespace
	{
		void SetQuad(Point3D *position, float left, float top, float right, float bottom)
		{
			position[0].Set(left, top, 0.0F);
			position[1].Set(right, top, 0.0F);
			position[2].Set(right, bottom, 0.0F);
			position[3].Set(left, bottom, 0.0F);
		}

		ColorRGBA GetInterfaceColor(int32 index)
		{
			return ((TheInterfaceMgr) ? TheInterfaceMgr->GetInterfaceColor(index) : K::opaque);
		}
	}

	SliderElement::SliderElement(float width, int32 minimum, int32 maximum, int32 value) : RenderableElement(kElementSlider, kRenderQuads), minValue(minimum), maxValue((maximum > minimum) ? maximum : minimum), sliderValue(minimum)
	{
		SetElementSize(width, kSliderHeight);
		SetElementState(GetElementState() | kElementClickFocus);
		SetValue(value);

		Renderable *renderable = GetRenderable();
		renderable->SetVertexCount(8);
		renderable->SetVertexArray(Renderable::kArrayPosition, vertexPosition, 3);
		renderable->SetVertexArray(Renderable::kArrayColor, vertexColor, 4);
	}

	SliderElement::~SliderElement() = default;

	void SliderElement::SetValue(int32 value)
	{
		if (value < minValue) value = minValue;
		else if (value > maxValue) value = maxValue;

		if (value != sliderValue)
		{
			sliderValue = value;
			Invalidate();
		}
	}

	PartCode SliderElement::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	void SliderElement::SetValueAt(const Point3D& point)
	{
		float width = GetElementWidth();
		float f = (width > 0.0F) ? point.x / width : 0.0F;
		if (!(f > 0.0F)) f = 0.0F;
		else if (f > 1.0F) f = 1.0F;

		int32 previous = sliderValue;
		SetValue(minValue + static_cast<int32>(f * static_cast<float>(maxValue - minValue) + 0.5F));
		if (sliderValue != previous) Trigger();
	}

	void SliderElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D& point)
	{
		if ((eventType == kMouseEventButtonDown) || (eventType == kMouseEventButtonUp)) SetValueAt(point);
	}

	void SliderElement::TrackTask(PartCode, const Point3D& point)
	{
		SetValueAt(point);
	}

	bool SliderElement::HandleKeyboardEvent(EventType eventType, uint32 key, uint32)
	{
		if ((eventType != kEventKeyDown) || ((key != kKeyCodeLeftArrow) && (key != kKeyCodeRightArrow))) return (false);

		int32 previous = sliderValue;
		SetValue(sliderValue + ((key == kKeyCodeRightArrow) ? 1 : -1));
		if (sliderValue != previous) Trigger();
		return (true);
	}

	void SliderElement::Build()
	{
		RenderableElement::Build();

		// The track, then the thumb over the value.
		float width = GetElementWidth();
		float range = static_cast<float>(maxValue - minValue);
		float x = (range > 0.0F) ? width * static_cast<float>(sliderValue - minValue) / range : 0.0F;
		SetQuad(vertexPosition, 0.0F, kSliderHeight * 0.5F - 1.0F, width, kSliderHeight * 0.5F + 1.0F);
		SetQuad(vertexPosition + 4, x - 3.0F, 0.0F, x + 3.0F, kSliderHeight);

		ColorRGBA track = GetInterfaceColor(kInterfaceColorText);
		ColorRGBA thumb = GetInterfaceColor((GetElementState() & kElementDisabled) ? kInterfaceColorDisabled : kInterfaceColorHighlight);
		for (int32 i = 0; i < 4; i++)
		{
			vertexColor[i] = track;
			vertexColor[i + 4] = thumb;
		}
	}

	bool SliderElement::GetDisplayValue(int32 *value) const
	{
		*value = sliderValue;
		return (true);
	}

	ProgressBarElement::ProgressBarElement(float width, float height, int32 maximum) : RenderableElement(kElementProgressBar, kRenderQuads), barMaximum((maximum > 0) ? maximum : 0)
	{
		SetElementSize(width, height);

		Renderable *renderable = GetRenderable();
		renderable->SetVertexCount(4);
		renderable->SetVertexArray(Renderable::kArrayPosition, vertexPosition, 3);
		renderable->SetVertexArray(Renderable::kArrayColor, vertexColor, 4);
	}

	ProgressBarElement::~ProgressBarElement() = default;

	void ProgressBarElement::SetValue(int32 value)
	{
		if (value < 0) value = 0;
		else if (value > barMaximum) value = barMaximum;

		barValue = value;
		Invalidate();
	}

	void ProgressBarElement::SetMaxValue(int32 maximum)
	{
		barMaximum = (maximum > 0) ? maximum : 0;
		SetValue(barValue);
	}

	void ProgressBarElement::SetBarColor(const ColorRGBA& color)
	{
		barColor = color;
		Invalidate();
	}

	void ProgressBarElement::Build()
	{
		RenderableElement::Build();

		float f = (barMaximum > 0) ? static_cast<float>(barValue) / static_cast<float>(barMaximum) : 0.0F;
		SetQuad(vertexPosition, 0.0F, 0.0F, GetElementWidth() * f, GetElementHeight());
		for (ColorRGBA& color : vertexColor) color = barColor;
	}

	bool ProgressBarElement::GetDisplayValue(int32 *value) const
	{
		*value = barValue;
		return (true);
	}

	ScrollBarElement::ScrollBarElement(float height, int32 maximum, int32 value) : RenderableElement(kElementScrollBar, kRenderQuads), barMaximum((maximum > 0) ? maximum : 0)
	{
		SetElementSize(kScrollBarWidth, height);
		SetValue(value);

		Renderable *renderable = GetRenderable();
		renderable->SetVertexCount(16);
		renderable->SetVertexArray(Renderable::kArrayPosition, vertexPosition, 3);
		renderable->SetVertexArray(Renderable::kArrayColor, vertexColor, 4);
	}

	ScrollBarElement::~ScrollBarElement() = default;

	void ScrollBarElement::SetValue(int32 value)
	{
		if (value < 0) value = 0;
		else if (value > barMaximum) value = barMaximum;

		if (value != barValue)
		{
			barValue = value;
			Invalidate();
		}
	}

	void ScrollBarElement::SetMaxValue(int32 maximum)
	{
		barMaximum = (maximum > 0) ? maximum : 0;
		SetValue(barValue);
		Invalidate();
	}

	float ScrollBarElement::GetThumbTop() const
	{
		// The thumb travels between the two arrows.
		float travel = GetElementHeight() - kScrollBarWidth * 3.0F;
		if ((barMaximum == 0) || (!(travel > 0.0F))) return (kScrollBarWidth);
		return (kScrollBarWidth + travel * static_cast<float>(barValue) / static_cast<float>(barMaximum));
	}

	PartCode ScrollBarElement::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	void ScrollBarElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D& point)
	{
		if ((eventType != kMouseEventButtonDown) && (eventType != kMouseEventDoubleClick)) return;

		int32 step = 0;
		if (point.y < kScrollBarWidth) step = -1;
		else if (point.y >= GetElementHeight() - kScrollBarWidth) step = 1;
		else if (point.y < GetThumbTop()) step = -pageStep;
		else if (point.y >= GetThumbBottom()) step = pageStep;

		int32 previous = barValue;
		SetValue(barValue + step);
		if (barValue != previous) Trigger();
	}

	void ScrollBarElement::Build()
	{
		RenderableElement::Build();

		// The track, the two arrows and the thumb.
		float width = kScrollBarWidth;
		float height = GetElementHeight();
		float top = GetThumbTop();
		SetQuad(vertexPosition, 0.0F, 0.0F, width, height);
		SetQuad(vertexPosition + 4, 1.0F, 1.0F, width - 1.0F, width - 1.0F);
		SetQuad(vertexPosition + 8, 1.0F, height - width + 1.0F, width - 1.0F, height - 1.0F);
		SetQuad(vertexPosition + 12, 2.0F, top + 1.0F, width - 2.0F, top + width - 1.0F);

		ColorRGBA track(0.25F, 0.25F, 0.25F, 1.0F);
		ColorRGBA arrow = GetInterfaceColor(kInterfaceColorText);
		ColorRGBA thumb = GetInterfaceColor((GetElementState() & kElementDisabled) ? kInterfaceColorDisabled : kInterfaceColorHighlight);
		for (int32 i = 0; i < 4; i++)
		{
			vertexColor[i] = track;
			vertexColor[i + 4] = arrow;
			vertexColor[i + 8] = arrow;
			vertexColor[i + 12] = thumb;
		}
	}

	bool ScrollBarElement::GetDisplayValue(int32 *value) const
	{
		*value = barValue;
		return (true);
	}

	ColorBoxElement::ColorBoxElement(float width, float height, const ColorRGBA& color) : RenderableElement(kElementColorBox, kRenderQuads)
	{
		SetElementSize(width, height);
		SetColor(color);

		Renderable *renderable = GetRenderable();
		renderable->SetVertexCount(4);
		renderable->SetVertexArray(Renderable::kArrayPosition, vertexPosition, 3);
		renderable->SetVertexArray(Renderable::kArrayColor, vertexColor, 4);
	}

	ColorBoxElement::~ColorBoxElement() = default;

	void ColorBoxElement::SetColor(const ColorRGBA& color)
	{
		boxColor = color;
		boxColor.GetHexString(hexText);
		Invalidate();
	}

	PartCode ColorBoxElement::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	void ColorBoxElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D& point)
	{
		if (eventType != kMouseEventButtonUp) return;

		Box2D box;
		CalculatePickBox(&box);
		if (box.Contains(Point2D(point.x, point.y))) Trigger();
	}

	void ColorBoxElement::Build()
	{
		RenderableElement::Build();

		SetQuad(vertexPosition, 0.0F, 0.0F, GetElementWidth(), GetElementHeight());
		for (ColorRGBA& color : vertexColor) color = ColorRGBA(boxColor.red, boxColor.green, boxColor.blue, 1.0F);
	}
}
