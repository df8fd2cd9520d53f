#pragma once

#include "interface/C4Widgets.h"

// The crosshair atlas "game/Crosshairs" (4 columns by 8 rows of 32 x 32 cells) on which a click picks a cell; the
// picked cell is lit from behind in the interface's text colour over a black backdrop.
class CrosshairPickerElement : public C4::ImageElement
{
	public:

		static constexpr float kPickerWidth = 128.0F;
		static constexpr float kPickerHeight = 256.0F;
		static constexpr float kCellSize = 32.0F;
		static constexpr C4::int32 kColumnCount = 4;
		static constexpr C4::int32 kRowCount = 8;
		static constexpr C4::int32 kCellCount = kColumnCount * kRowCount;

		// The cell is clamped to 0..31.
		explicit CrosshairPickerElement(C4::int32 cell);
		~CrosshairPickerElement() override;

		C4::int32 GetSelection() const { return (selection); }
		void SetSelection(C4::int32 cell);

		const C4::Renderable *GetHighlight() const { return (&highlight); }
		const C4::Point3D& GetHighlightPosition(C4::int32 index) const { return (highlightPositions[index & 7]); }

		bool CalculatePickBox(C4::Box2D *box) const override;
		C4::PartCode TestPickPoint(const C4::Point3D& point) const override;

		// A press (or double click) picks the cell under the point, clamped to the atlas; a release picks only over
		// the atlas; moves pick nothing.
		void HandleMouseEvent(C4::MouseEventType eventType, C4::PartCode part, const C4::Point3D& point) override;

		void Render(C4::List<C4::Renderable> *renderList) override;
		void Build() override;
		bool GetDisplayValue(C4::int32 *value) const override;

	private:

		C4::int32 selection;
		C4::Point3D highlightPositions[8];
		C4::ColorRGBA highlightColors[8];
		C4::Renderable highlight;
};
