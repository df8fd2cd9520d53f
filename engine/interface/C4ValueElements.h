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
