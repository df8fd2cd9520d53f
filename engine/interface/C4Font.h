#pragma once

#include "core/C4Types.h"

namespace C4
{
	// A font of the headless interface: every glyph has the same advance, so a text's width is its visible
	// character count times the advance (format codes such as "[INIT]" take no room). The fonts and their metrics
	// in pixels (advance x line height):
	//     "font/Gui" 6 x 13, "font/Normal" 6 x 13, "font/Bold" 7 x 13, "font/Heading" 7 x 16,
	//     "font/Sword" 10 x 24, "font/Hammer" 12 x 28.
	class Font
	{
		public:

			constexpr Font(const char *name, float advance, float height) : fontName(name), glyphAdvance(advance), lineHeight(height) {}

			const char *GetFontName() const { return (fontName); }
			float GetGlyphAdvance() const { return (glyphAdvance); }
			float GetLineHeight() const { return (lineHeight); }

			// The width of the first length bytes of text (all of it for −1), format codes left out.
			float GetTextWidth(const char *text, int32 length = -1) const;

			// The font of a resource name; null for a name that is no font.
			static const Font *Get(const char *name);

		private:

			const char *fontName;
			float glyphAdvance;
			float lineHeight;
	};
}
