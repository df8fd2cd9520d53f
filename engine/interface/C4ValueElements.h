#pragma once

#include "interface/C4Element.h"

namespace C4
{
	// A horizontal slider over a range of whole values. A press or drag sets the value under the pointer (the left
	// end is the minimum, the right end the maximum) and triggers it when the value changed; Left and Right step
	// it while it has the focus.
	class SliderElement : public RenderableElement
	{
		public:

			static constexpr float kSliderHeight = 13.0F;

			// A maximum below the minimum is taken as the minimum.
			SliderElement(float width, int32 minValue, int32 maxValue, int32 value);
			~SliderElement() override;

			int32 GetMinValue() const { return (minValue); }
			int32 GetMaxValue() const { return (maxValue); }
			int32 GetValue() const { return (sliderValue); }

			// Clamped to the range.
			void SetValue(int32 value);

			PartCode TestPickPoint(const Point3D& point) const override;
			void HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point) override;
			void TrackTask(PartCode part, const Point3D& point) override;
			bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers) override;
			void Build() override;
			bool GetDisplayValue(int32 *value) const override;

		private:

			int32 minValue;
			int32 maxValue;
			int32 sliderValue;
			Point3D vertexPosition[8];
			ColorRGBA vertexColor[8];

			// Sets the value under a point and triggers when it changed; the element may be gone afterwards.
			void SetValueAt(const Point3D& point);
	};

	// A bar that fills from the left in proportion to its value over its maximum. The maximum is never below 0 and
	// the value stays within 0..maximum.
	class ProgressBarElement : public RenderableElement
	{
		public:

			ProgressBarElement(float width, float height, int32 maximum = 0);
			~ProgressBarElement() override;

			int32 GetValue() const { return (barValue); }
			int32 GetMaxValue() const { return (barMaximum); }
			void SetValue(int32 value);
			void SetMaxValue(int32 maximum);

			const ColorRGBA& GetBarColor() const { return (barColor); }
			void SetBarColor(const ColorRGBA& color);

			void Build() override;
			bool GetDisplayValue(int32 *value) const override;

		private:

			int32 barValue = 0;
			int32 barMaximum;
			ColorRGBA barColor = K::opaque;
			Point3D vertexPosition[4];
			ColorRGBA vertexColor[4];
	};

	// A vertical scroll bar over the values 0..maximum (the maximum is never below 0): a press on the arrow at
	// either end steps the value by 1, a press on the track above or below the thumb by the page step; a change
	// triggers it.
	class ScrollBarElement : public RenderableElement
	{
		public:

			static constexpr float kScrollBarWidth = 16.0F;     // also the height of each arrow

			ScrollBarElement(float height, int32 maximum = 0, int32 value = 0);
			~ScrollBarElement() override;

			int32 GetValue() const { return (barValue); }
			int32 GetMaxValue() const { return (barMaximum); }
			int32 GetPageStep() const { return (pageStep); }

			// Clamped to 0..maximum; a new maximum clamps the value. The page step is at least 1 (1 by default).
			void SetValue(int32 value);
			void SetMaxValue(int32 maximum);
			void SetPageStep(int32 step) { pageStep = (step > 1) ? step : 1; }

			PartCode TestPickPoint(const Point3D& point) const override;
			void HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point) override;
			void Build() override;
			bool GetDisplayValue(int32 *value) const override;

		private:

			int32 barValue = 0;
			int32 barMaximum;
			int32 pageStep = 1;
			Point3D vertexPosition[16];
			ColorRGBA vertexColor[16];

			// The thumb's top and bottom, in element coordinates.
			float GetThumbTop() const;
			float GetThumbBottom() const { return (GetThumbTop() + kScrollBarWidth); }
	};

	// A swatch of one colour; a click on it triggers it (a window usually opens a ColorPicker then).
	class ColorBoxElement : public RenderableElement
	{
		public:

			ColorBoxElement(float width, float height, const ColorRGBA& color = K::opaque);
			~ColorBoxElement() override;

			const ColorRGBA& GetColor() const { return (boxColor); }
			void SetColor(const ColorRGBA& color);

			PartCode TestPickPoint(const Point3D& point) const override;
			void HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point) override;
			void Build() override;

			// The dump shows the colour as "RRGGBB".
			const char *GetDisplayText() const override { return (hexText); }

		private:

			ColorRGBA boxColor;
			char hexText[7];
			Point3D vertexPosition[4];
			ColorRGBA vertexColor[4];
	};
}
