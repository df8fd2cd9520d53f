#pragma once

#include <string>
#include <vector>

#include "interface/C4Element.h"
#include "interface/C4Font.h"

namespace C4
{
	// Text alignment relative to the element's position.
	enum : int32
	{
		kTextAlignLeft = 0,
		kTextAlignCenter = 1,
		kTextAlignRight = 2
	};

	// Text flags.
	enum : uint32
	{
		kTextWrapped = 1 << 1           // lines break at the text box width as well as at line breaks
	};

	// A text drawn in a font: alignment, flags, a text box (width 0: no wrapping) and a colour. Format codes in the
	// text take no room: "[INIT]" resets the formatting, "[#RRGGBB]" sets the colour.
	class TextElement : public RenderableElement
	{
		public:

			explicit TextElement(const char *text = nullptr, const Font *font = nullptr);
			~TextElement() override;

			const char *GetText() const { return (elementText.c_str()); }
			int32 GetTextLength() const { return (static_cast<int32>(elementText.size())); }
			bool HasText() const { return (!elementText.empty()); }
			virtual void SetText(const char *text);

			const Font *GetFont() const { return (textFont); }
			void SetFont(const Font *font) { textFont = font; Invalidate(); }

			int32 GetTextAlignment() const { return (textAlignment); }
			void SetTextAlignment(int32 alignment) { textAlignment = alignment; Invalidate(); }

			uint32 GetTextFlags() const { return (textFlags); }
			void SetTextFlags(uint32 flags) { textFlags = flags; Invalidate(); }

			float GetTextBoxWidth() const { return (textBoxWidth); }
			float GetTextBoxHeight() const { return (textBoxHeight); }
			void SetTextBox(float width, float height) { textBoxWidth = width; textBoxHeight = height; Invalidate(); }

			const ColorRGBA& GetTextColor() const { return (textColor); }
			void SetTextColor(const ColorRGBA& color) { textColor = color; Invalidate(); }
			float GetTextAlpha() const { return (textColor.alpha); }
			void SetTextAlpha(float alpha) { textColor.alpha = alpha; Invalidate(); }

			// The width of the whole text in its font, format codes left out; 0 without a font.
			float GetFormattedTextWidth() const;
			float GetLineHeight() const { return ((textFont) ? textFont->GetLineHeight() : 0.0F); }

			// Splits text into the lines this element shows it in (at line breaks, and at the box width when the text
			// is wrapped) and stores each line's first byte offset. Returns the line count: 0 for empty text.
			int32 SplitLines(const char *text, std::vector<int32> *lineStart) const;

			// The length of the format code at the start of text, or 0 when none starts there.
			static int32 GetFormatCodeLength(const char *text);

			// Copies text for display as it came from outside: control characters and format codes are left out, so
			// what a peer sends can neither break lines nor reach a terminal as escapes. At most max bytes, terminated.
			// Returns the copied length.
			static int32 CopyPlainText(const char *text, char *dest, int32 max);

			void Build() override;

			const char *GetDisplayText() const override;

		protected:

			TextElement(ElementType type, const char *text, const Font *font);

		private:

			std::string elementText;
			const Font *textFont;
			int32 textAlignment = kTextAlignLeft;
			uint32 textFlags = 0;
			float textBoxWidth = 0.0F;
			float textBoxHeight = 0.0F;
			ColorRGBA textColor = K::opaque;

			// One quad per visible glyph, rebuilt when the text changes; the arrays keep their room between builds, so
			// a fade that rebuilds every frame allocates nothing.
			std::vector<int32> lineStart;
			std::vector<Point3D> glyphPosition;
			std::vector<ColorRGBA> glyphColor;
	};
}
