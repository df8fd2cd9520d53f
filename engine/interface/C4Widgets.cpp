#include "interface/C4Widgets.h"

#include "interface/C4InterfaceMgr.h"

namespace C4
{
	namespace
	{
		const ColorRGBA& InterfaceColor(int32 index)
		{
			static const ColorRGBA fallback = K::opaque;
			return ((TheInterfaceMgr) ? TheInterfaceMgr->GetInterfaceColor(index) : fallback);
		}

		void SetRectangle(Point3D *position, float width, float height)
		{
			position[0].Set(0.0F, 0.0F, 0.0F);
			position[1].Set(width, 0.0F, 0.0F);
			position[2].Set(width, height, 0.0F);
			position[3].Set(0.0F, height, 0.0F);
		}
	}

	QuadElement::QuadElement(float width, float height) : QuadElement(kElementQuad, width, height)
	{
	}

	QuadElement::QuadElement(ElementType type, float width, float height) : RenderableElement(type, kRenderQuads)
	{
		SetElementSize(width, height);
		for (ColorRGBA& color : vertexColor) color = K::opaque;

		Renderable *renderable = GetRenderable();
		renderable->SetVertexCount(kVertexCount);
		renderable->SetVertexArray(Renderable::kArrayPosition, vertexPosition, 3);
		renderable->SetVertexArray(Renderable::kArrayColor, vertexColor, 4);
	}

	QuadElement::~QuadElement() = default;

	void QuadElement::SetQuadColor(const ColorRGBA& color)
	{
		for (ColorRGBA& c : vertexColor) c = color;
		Invalidate();
	}

	void QuadElement::SetQuadAlpha(float alpha)
	{
		for (ColorRGBA& c : vertexColor) c.alpha = alpha;
		Invalidate();
	}

	void QuadElement::Build()
	{
		RenderableElement::Build();
		SetRectangle(vertexPosition, GetElementWidth(), GetElementHeight());
	}

	ImageElement::ImageElement(float width, float height, const char *textureName) : QuadElement(kElementImage, width, height), textureAttribute(((textureName) && (textureName[0] != 0)) ? textureName : kBlackTexture)
	{
		texcoord[0].Set(0.0F, 0.0F);
		texcoord[1].Set(1.0F, 0.0F);
		texcoord[2].Set(1.0F, 1.0F);
		texcoord[3].Set(0.0F, 1.0F);

		GetRenderable()->SetVertexArray(Renderable::kArrayTexcoord, texcoord, 2);
		attributeList.Append(&textureAttribute);
		GetRenderable()->SetMaterialAttributeList(&attributeList);
	}

	ImageElement::~ImageElement()
	{
		attributeList.RemoveAll();
	}

	void ImageElement::SetTexture(const char *textureName)
	{
		textureAttribute.SetTextureName(((textureName) && (textureName[0] != 0)) ? textureName : kBlackTexture);
		Invalidate();
	}

	void ImageElement::Build()
	{
		QuadElement::Build();
	}

	BorderElement::BorderElement(float width, float height, int32 style) : RenderableElement(kElementBorder, kRenderTriangles), borderStyle(style)
	{
		SetElementSize(width, height);
		GetRenderable()->SetVertexArray(Renderable::kArrayPosition, vertexPosition, 3);
	}

	BorderElement::~BorderElement() = default;

	void BorderElement::Build()
	{
		RenderableElement::Build();

		// The outer and the inner rectangle; the inset style frames one pixel outside the box.
		float inset = (borderStyle == 0) ? -1.0F : 0.0F;
		float w = GetElementWidth();
		float h = GetElementHeight();
		SetRectangle(vertexPosition, w - 2.0F * inset, h - 2.0F * inset);
		for (int32 i = 0; i < 4; i++) vertexPosition[i].Set(vertexPosition[i].x + inset, vertexPosition[i].y + inset, 0.0F);
		SetRectangle(&vertexPosition[4], w, h);
		GetRenderable()->SetVertexCount(8);
	}

	PushButtonElement::PushButtonElement(const char *label, const Font *font) : TextElement(kElementPushButton, label, font)
	{
		SetTextAlignment(kTextAlignCenter);
	}

	PushButtonElement::~PushButtonElement() = default;

	bool PushButtonElement::CalculatePickBox(Box2D *box) const
	{
		float half = GetFormattedTextWidth() * 0.5F + kButtonPadding;
		float top = (GetLineHeight() - kButtonHeight) * 0.5F;
		box->min.Set(-half, top);
		box->max.Set(half, top + kButtonHeight);
		return (true);
	}

	PartCode PushButtonElement::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	void PushButtonElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D& point)
	{
		uint32 state = GetElementState();
		if (eventType == kMouseEventButtonDown)
		{
			SetElementState(state | kElementHover);
		}
		else if (eventType == kMouseEventButtonUp)
		{
			Box2D box;
			CalculatePickBox(&box);
			SetElementState(state & ~kElementHover);

			// The trigger may delete the button with its window.
			if (box.Contains(Point2D(point.x, point.y))) Trigger();
		}
	}

	void PushButtonElement::Build()
	{
		uint32 state = GetElementState();
		int32 index = (state & kElementDisabled) ? kInterfaceColorDisabled : ((state & (kElementDefault | kElementHover)) ? kInterfaceColorHighlight : kInterfaceColorButton);
		const ColorRGBA& color = InterfaceColor(index);
		if (!(GetTextColor() == color)) SetTextColor(color);
		TextElement::Build();
	}

	CheckBoxElement::CheckBoxElement(const char *label, const Font *font, int32 value) : TextElement(kElementCheckBox, label, font), checkValue((value != 0) ? 1 : 0)
	{
	}

	CheckBoxElement::~CheckBoxElement() = default;

	bool CheckBoxElement::CalculatePickBox(Box2D *box) const
	{
		box->min.Set(-kBoxSize - 4.0F, 0.0F);
		box->max.Set(GetFormattedTextWidth(), (GetLineHeight() > kBoxSize) ? GetLineHeight() : kBoxSize);
		return (true);
	}

	PartCode CheckBoxElement::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	void CheckBoxElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D& point)
	{
		if (eventType != kMouseEventButtonUp) return;

		Box2D box;
		CalculatePickBox(&box);
		if (!box.Contains(Point2D(point.x, point.y))) return;

		SetValue(checkValue ^ 1);
		Trigger();
	}

	bool CheckBoxElement::GetDisplayValue(int32 *value) const
	{
		*value = checkValue;
		return (true);
	}

	ListBoxElement::ListBoxElement(float width, float height, const Font *font) : RenderableElement(kElementListBox, kRenderQuads), listFont((font) ? font : Font::Get("font/Gui"))
	{
		SetElementSize(width, height);
		SetElementState(kElementClickFocus);

		Renderable *renderable = GetRenderable();
		renderable->SetVertexArray(Renderable::kArrayPosition, vertexPosition, 3);
		renderable->SetVertexArray(Renderable::kArrayColor, vertexColor, 4);
	}

	ListBoxElement::~ListBoxElement()
	{
		PurgeListItems();
	}

	void ListBoxElement::AddListItem(ListBoxItem *item)
	{
		if (item) itemList.Append(item);
		Invalidate();
	}

	void ListBoxElement::PurgeListItems()
	{
		itemList.Purge();
		selectionIndex = -1;
		firstVisible = 0;
		Invalidate();
	}

	void ListBoxElement::SetSelection(int32 index)
	{
		selectionIndex = ((index >= 0) && (index < itemList.GetElementCount())) ? index : -1;

		if (selectionIndex >= 0)
		{
			if (selectionIndex < firstVisible) firstVisible = selectionIndex;
			else if (selectionIndex >= firstVisible + displayItemCount) firstVisible = selectionIndex - displayItemCount + 1;
		}

		Invalidate();
	}

	PartCode ListBoxElement::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	void ListBoxElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D& point)
	{
		if ((eventType != kMouseEventButtonDown) && (eventType != kMouseEventDoubleClick)) return;

		int32 index = firstVisible + static_cast<int32>(point.y / itemSpacing);
		if ((point.y < 0.0F) || (index >= itemList.GetElementCount())) return;

		SetSelection(index);

		// The flag is read inside the trigger, which may delete the list, so it is not touched afterwards.
		doubleClickFlag = (eventType == kMouseEventDoubleClick);
		Trigger();
	}

	bool ListBoxElement::HandleKeyboardEvent(EventType eventType, uint32 key, uint32)
	{
		if (eventType != kEventKeyDown) return (false);

		int32 count = itemList.GetElementCount();
		if (key == kKeyCodeUpArrow)
		{
			if (count > 0) SetSelection((selectionIndex > 0) ? selectionIndex - 1 : 0);
			return (true);
		}

		if (key == kKeyCodeDownArrow)
		{
			if (count > 0) SetSelection((selectionIndex + 1 < count) ? selectionIndex + 1 : count - 1);
			return (true);
		}

		return (false);
	}

	void ListBoxElement::Build()
	{
		RenderableElement::Build();

		// The selection's highlight bar; nothing without a selection in view.
		int32 row = selectionIndex - firstVisible;
		if ((selectionIndex < 0) || (row < 0) || (row >= displayItemCount))
		{
			GetRenderable()->SetVertexCount(0);
			return;
		}

		float top = static_cast<float>(row) * itemSpacing;
		vertexPosition[0].Set(0.0F, top, 0.0F);
		vertexPosition[1].Set(GetElementWidth(), top, 0.0F);
		vertexPosition[2].Set(GetElementWidth(), top + itemSpacing, 0.0F);
		vertexPosition[3].Set(0.0F, top + itemSpacing, 0.0F);
		for (ColorRGBA& color : vertexColor) color = InterfaceColor(kInterfaceColorHighlight);
		GetRenderable()->SetVertexCount(4);
	}

	bool ListBoxElement::GetDisplayValue(int32 *value) const
	{
		*value = selectionIndex;
		return (true);
	}

	PopupMenuElement::PopupMenuElement(float width, float height, const Font *font) : RenderableElement(kElementPopupMenu, kRenderQuads), menuFont((font) ? font : Font::Get("font/Gui"))
	{
		SetElementSize(width, height);
		SetElementState(kElementClickFocus);

		Renderable *renderable = GetRenderable();
		renderable->SetVertexArray(Renderable::kArrayPosition, vertexPosition, 3);
		renderable->SetVertexArray(Renderable::kArrayColor, vertexColor, 4);
	}

	PopupMenuElement::~PopupMenuElement()
	{
		itemList.Purge();
	}

	void PopupMenuElement::AddMenuItem(const char *text)
	{
		itemList.Append(new ListBoxItem(text));
		Invalidate();
	}

	const char *PopupMenuElement::GetMenuItemText(int32 index) const
	{
		const ListBoxItem *item = ((index >= 0) && (index < itemList.GetElementCount())) ? itemList[index] : nullptr;
		return ((item) ? item->GetText() : nullptr);
	}

	void PopupMenuElement::SetSelection(int32 index)
	{
		selectionIndex = ((index >= 0) && (index < itemList.GetElementCount())) ? index : -1;
		Invalidate();
	}

	void PopupMenuElement::OpenMenu()
	{
		openFlag = true;
		if (TheInterfaceMgr) TheInterfaceMgr->SetPopupElement(this);
		Invalidate();
	}

	void PopupMenuElement::CloseMenu()
	{
		openFlag = false;
		if ((TheInterfaceMgr) && (TheInterfaceMgr->GetPopupElement() == this)) TheInterfaceMgr->SetPopupElement(nullptr);
		Invalidate();
	}

	bool PopupMenuElement::CalculatePickBox(Box2D *box) const
	{
		float listHeight = (openFlag) ? itemHeight * static_cast<float>(itemList.GetElementCount()) : 0.0F;
		box->min.Set(0.0F, 0.0F);
		box->max.Set(GetElementWidth(), GetElementHeight() + listHeight);
		return (true);
	}

	PartCode PopupMenuElement::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	int32 PopupMenuElement::GetItemAt(const Point3D& point) const
	{
		if ((!openFlag) || (point.x < 0.0F) || (point.x > GetElementWidth())) return (-1);

		float y = point.y - GetElementHeight();
		if (y < 0.0F) return (-1);

		int32 index = static_cast<int32>(y / itemHeight);
		return ((index < itemList.GetElementCount()) ? index : -1);
	}

	void PopupMenuElement::ChooseItem(int32 index)
	{
		CloseMenu();
		if (index == selectionIndex) return;

		SetSelection(index);
		Trigger();
	}

	void PopupMenuElement::HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point)
	{
		if ((eventType == kMouseEventButtonDown) || (eventType == kMouseEventDoubleClick))
		{
			// A press outside the open list (part none, from the interface manager) only closes it.
			if (part == kElementPartNone)
			{
				CloseMenu();
				return;
			}

			if (!openFlag)
			{
				OpenMenu();
				return;
			}

			int32 index = GetItemAt(point);
			if (index >= 0) ChooseItem(index);
			else CloseMenu();
		}
		else if (eventType == kMouseEventButtonUp)
		{
			int32 index = GetItemAt(point);
			if (index >= 0) ChooseItem(index);
		}
	}

	bool PopupMenuElement::HandleKeyboardEvent(EventType eventType, uint32 key, uint32)
	{
		if ((eventType != kEventKeyDown) || ((key != kKeyCodeUpArrow) && (key != kKeyCodeDownArrow))) return (false);

		int32 count = itemList.GetElementCount();
		if (count == 0) return (true);

		int32 index = (key == kKeyCodeUpArrow) ? ((selectionIndex > 0) ? selectionIndex - 1 : 0) : ((selectionIndex + 1 < count) ? selectionIndex + 1 : count - 1);
		ChooseItem(index);
		return (true);
	}

	void PopupMenuElement::Build()
	{
		RenderableElement::Build();

		// The box; while open, the list under it too.
		float w = GetElementWidth();
		float h = GetElementHeight();
		SetRectangle(vertexPosition, w, h);
		for (int32 i = 0; i < 4; i++) vertexColor[i] = InterfaceColor(kInterfaceColorButton);

		int32 count = 4;
		if (openFlag)
		{
			float listHeight = itemHeight * static_cast<float>(itemList.GetElementCount());
			SetRectangle(&vertexPosition[4], w, listHeight);
			for (int32 i = 4; i < 8; i++)
			{
				vertexPosition[i].y += h;
				vertexColor[i] = InterfaceColor(kInterfaceColorText);
			}

			count = 8;
		}

		GetRenderable()->SetVertexCount(count);
	}

	const char *PopupMenuElement::GetDisplayText() const
	{
		return (GetMenuItemText(selectionIndex));
	}

	bool PopupMenuElement::GetDisplayValue(int32 *value) const
	{
		*value = selectionIndex;
		return (true);
	}
}
