#pragma once

#include <string>

#include "interface/C4TextElement.h"

namespace C4
{
	// A rectangle of the element's size with a colour per vertex (0 top left, 1 top right, 2 bottom right,
	// 3 bottom left).
	class QuadElement : public RenderableElement
	{
		public:

			static constexpr int32 kVertexCount = 4;

			QuadElement(float width = 0.0F, float height = 0.0F);
			~QuadElement() override;

			const ColorRGBA& GetVertexColor(int32 index) const { return (vertexColor[index & 3]); }
			void SetVertexColor(int32 index, const ColorRGBA& color) { vertexColor[index & 3] = color; Invalidate(); }

			// Every vertex the same colour.
			void SetQuadColor(const ColorRGBA& color);
			const ColorRGBA& GetQuadColor() const { return (vertexColor[0]); }

			// The alpha of every vertex; the colours stay.
			void SetQuadAlpha(float alpha);
			float GetQuadAlpha() const { return (vertexColor[0].alpha); }

			void Build() override;

		protected:

			QuadElement(ElementType type, float width, float height);

		private:

			Point3D vertexPosition[kVertexCount];
			ColorRGBA vertexColor[kVertexCount];
	};

	// A quad showing a texture resource; without a texture name it shows "C4/black".
	class ImageElement : public QuadElement
	{
		public:

			static constexpr const char *kBlackTexture = "C4/black";

			ImageElement(float width = 0.0F, float height = 0.0F, const char *textureName = nullptr);
			~ImageElement() override;

			const char *GetTextureName() const { return (textureAttribute.GetTextureName()); }
			void SetTexture(const char *textureName);

			void Build() override;
			const char *GetDisplayText() const override { return (GetTextureName()); }

		private:

			Point2D texcoord[kVertexCount];
			TextureMapAttribute textureAttribute;
			List<Attribute> attributeList;
	};

	// A frame around a rectangle of the element's size; the style picks its look (0 inset, 1 outline).
	class BorderElement : public RenderableElement
	{
		public:

			BorderElement(float width = 0.0F, float height = 0.0F, int32 style = 0);
			~BorderElement() override;

			int32 GetBorderStyle() const { return (borderStyle); }
			void SetBorderStyle(int32 style) { borderStyle = style; Invalidate(); }

			void Build() override;

		private:

			int32 borderStyle;
			Point3D vertexPosition[8];
	};

	// A button with a label: a press followed by a release over it triggers it. The default button (state
	// kElementDefault) is drawn in the interface's highlight colour.
	class PushButtonElement : public TextElement
	{
		public:

			static constexpr float kButtonHeight = 20.0F;
			static constexpr float kButtonPadding = 8.0F;       // pixels on each side of the label

			PushButtonElement(const char *label = nullptr, const Font *font = nullptr);
			~PushButtonElement() override;

			// Centred on its position, as wide as the label and its padding.
			bool CalculatePickBox(Box2D *box) const override;
			PartCode TestPickPoint(const Point3D& point) const override;
			void HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point) override;
			void Build() override;
	};

	// A box that a click ticks or clears, with a label to its right; the change triggers it.
	class CheckBoxElement : public TextElement
	{
		public:

			static constexpr float kBoxSize = 13.0F;

			CheckBoxElement(const char *label = nullptr, const Font *font = nullptr, int32 value = 0);
			~CheckBoxElement() override;

			int32 GetValue() const { return (checkValue); }
			void SetValue(int32 value) { checkValue = (value != 0) ? 1 : 0; Invalidate(); }

			bool CalculatePickBox(Box2D *box) const override;
			PartCode TestPickPoint(const Point3D& point) const override;
			void HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point) override;
			bool GetDisplayValue(int32 *value) const override;

		private:

			int32 checkValue;
	};

	// One line of a list box.
	class ListBoxItem : public ListElement<ListBoxItem>
	{
		public:

			explicit ListBoxItem(const char *text = nullptr) : itemText((text) ? text : "") {}

			const char *GetText() const { return (itemText.c_str()); }
			void SetText(const char *text) { itemText = (text) ? text : ""; }

		private:

			std::string itemText;
	};

	// A list of items with one selected (or none, −1). A click selects the item under it and triggers the list;
	// Up and Down move the selection while the list has the focus.
	class ListBoxElement : public RenderableElement
	{
		public:

			ListBoxElement(float width = 0.0F, float height = 0.0F, const Font *font = nullptr);
			~ListBoxElement() override;

			// The list owns its items.
			void AddListItem(ListBoxItem *item);
			void PurgeListItems();
			int32 GetItemCount() const { return (itemList.GetElementCount()); }
			ListBoxItem *GetListItem(int32 index) const { return ((index >= 0) ? itemList[index] : nullptr); }

			int32 GetSelection() const { return (selectionIndex); }

			// An index outside the items selects nothing (−1).
			void SetSelection(int32 index);

			int32 GetDisplayItemCount() const { return (displayItemCount); }
			float GetItemSpacing() const { return (itemSpacing); }
			void SetDisplayItemCount(int32 count) { displayItemCount = (count > 0) ? count : 1; }
			void SetItemSpacing(float spacing) { itemSpacing = (spacing > 0.0F) ? spacing : 1.0F; }

			// The first item shown; the list scrolls to keep the selection in view.
			int32 GetFirstVisibleItem() const { return (firstVisible); }

			// True inside the trigger of a click that was a double click; false for every other trigger.
			bool DoubleClicked() const { return (doubleClickFlag); }

			PartCode TestPickPoint(const Point3D& point) const override;
			void HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point) override;
			bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers) override;
			void Build() override;
			bool GetDisplayValue(int32 *value) const override;

		private:

			const Font *listFont;
			List<ListBoxItem> itemList;
			int32 selectionIndex = -1;
			int32 firstVisible = 0;
			bool doubleClickFlag = false;
			int32 displayItemCount = 1;
			float itemSpacing = 13.0F;
			Point3D vertexPosition[4];
			ColorRGBA vertexColor[4];
	};

	// A box showing one item of a list (or none, −1). A press on it opens the list of items below it; a press, or
	// the release of the opening press, on an item selects it, closes the list and triggers the menu when the
	// selection changed. A press anywhere else closes the list. Up and Down step the selection while the menu has
	// the focus, and trigger it.
	class PopupMenuElement : public RenderableElement
	{
		public:

			PopupMenuElement(float width, float height, const Font *font = nullptr);
			~PopupMenuElement() override;

			const Font *GetFont() const { return (menuFont); }

			void AddMenuItem(const char *text);
			int32 GetMenuItemCount() const { return (itemList.GetElementCount()); }

			// Null outside the items.
			const char *GetMenuItemText(int32 index) const;

			int32 GetSelection() const { return (selectionIndex); }

			// An index outside the items selects nothing (−1).
			void SetSelection(int32 index);

			float GetItemHeight() const { return (itemHeight); }
			void SetItemHeight(float height) { itemHeight = (height > 0.0F) ? height : 1.0F; }

			bool MenuOpen() const { return (openFlag); }
			void OpenMenu();
			void CloseMenu();

			bool CalculatePickBox(Box2D *box) const override;
			PartCode TestPickPoint(const Point3D& point) const override;
			void HandleMouseEvent(MouseEventType eventType, PartCode part, const Point3D& point) override;
			bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers) override;
			void Build() override;

			// The dump shows the selected item's text.
			const char *GetDisplayText() const override;
			bool GetDisplayValue(int32 *value) const override;

		private:

			const Font *menuFont;
			List<ListBoxItem> itemList;
			int32 selectionIndex = -1;
			float itemHeight = 13.0F;
			bool openFlag = false;
			Point3D vertexPosition[8];
			ColorRGBA vertexColor[8];

			// The item row under a point, −1 when the point is not on the open list.
			int32 GetItemAt(const Point3D& point) const;

			// Closes the list and selects a row; triggers when it changed. The menu may be gone afterwards.
			void ChooseItem(int32 index);
	};
}
