/*
 * Keeps a fixed table of fonts and measures text by counting the characters left after
 * TextElement's format codes are skipped.
 */
#include "interface/C4Font.h"

#include <cstring>

#include "interface/C4TextElement.h"

namespace C4
{
	namespace
	{
		constexpr Font fontTable[] =
		{
			Font("font/Gui", 6.0F, 13.0F),
			Font("font/Normal", 6.0F, 13.0F),
			Font("font/Bold", 7.0F, 13.0F),
			Font("font/Heading", 7.0F, 16.0F),
			Font("font/Sword", 10.0F, 24.0F),
			Font("font/Hammer", 12.0F, 28.0F)
		};
	}

	float Font::GetTextWidth(const char *text, int32 length) const
	{
		if (!text) return (0.0F);

		int32 count = 0;
		// The limit counts bytes and is tested where a code starts, so a code begun before the
		// limit is skipped whole even if it runs past it.
		for (int32 i = 0; (text[i] != 0) && ((length < 0) || (i < length));)
		{
			int32 code = TextElement::GetFormatCodeLength(&text[i]);
			if (code > 0)
			{
				i += code;
				continue;
			}

			count++;
			i++;
		}

		return (static_cast<float>(count) * glyphAdvance);
	}

	const Font *Font::Get(const char *name)
	{
		if (!name) return (nullptr);

		for (const Font& font : fontTable)
		{
			if (std::strcmp(font.fontName, name) == 0) return (&font);
		}

		return (nullptr);
	}
}
