#pragma once

#include "interface/C4TextElement.h"

// A clickable text of the main menu: it lights up while the pointer is over it and triggers when the button is
// released over it.
class MenuTextElement : public C4::TextElement
{
	public:

		MenuTextElement(const char *text, const C4::Font *font);
		~MenuTextElement() override;

		const C4::ColorRGBA& GetNormalColor() const { return (normalColor); }
		const C4::ColorRGBA& GetHoverColor() const { return (hoverColor); }
		void SetColors(const C4::ColorRGBA& normal, const C4::ColorRGBA& hover);

		// The formatted text's width placed by the alignment, one line high.
		bool CalculatePickBox(C4::Box2D *box) const override;

		// Any point inside the pick box hits.
		C4::PartCode TestPickPoint(const C4::Point3D& point) const override;

		// A press lights it, moving lights it while inside, a release clears the light and triggers when inside. The
		// trigger may delete the menu, so the state is set first and nothing is touched after it.
		void HandleMouseEvent(C4::MouseEventType eventType, C4::PartCode part, const C4::Point3D& point) override;

		void Build() override;

	private:

		C4::ColorRGBA normalColor = C4::ColorRGBA(0.5F, 0.5F, 0.5F, 1.0F);
		C4::ColorRGBA hoverColor = C4::K::white;
};
