#include "interface/C4TextElement.h"

#include <cstring>

#include "core/C4Text.h"

namespace C4
{
	namespace
	{
		bool HexDigit(char c)
		{
			return (((c >= '0') && (c <= '9')) || ((c >= 'A') && (c <= 'F')) || ((c >= 'a') && (c <= 'f')));
		}

		// The length of a well-formed UTF-8 sequence at text and its code point; 0 for a malformed one.
		int32 ReadUtf8(const unsigned char *text, uint32 *code)
		{
			unsigned char c = text[0];
			int32 length = (c < 0x80) ? 1 : (((c & 0xE0) == 0xC0) ? 2 : (((c & 0xF0) == 0xE0) ? 3 : (((c & 0xF8) == 0xF0) ? 4 : 0)));
			if (length == 0) return (0);

			uint32 value = (length == 1) ? c : (c & (0x7F >> length));
			for (int32 i = 1; i < length; i++)
			{
				if ((text[i] & 0xC0) != 0x80) return (0);
				value = (value << 6) | (text[i] & 0x3F);
			}

			// Overlong forms could hide a control character.
			static const uint32 minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
			if ((value < minimum[length]) || (value > 0x10FFFF)) return (0);

			*code = value;
			return (length);
		}

		// One pass of CopyPlainText; returns the copied length. dest may be text itself: a byte is only written at or
		// before where it was read.
		int32 StripPass(const char *text, char *dest, int32 max)
		{
			int32 length = 0;
			const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
			while ((*s != 0) && (length < max))
			{
				int32 code = TextElement::GetFormatCodeLength(reinterpret_cast<const char *>(s));
				if (code > 0)
				{
					s += code;
					continue;
				}

				uint32 point = 0;
				int32 size = ReadUtf8(s, &point);
				if (size == 0)
				{
					s++;
					continue;
				}

				// C0 and C1 control characters and DEL.
				bool control = ((point < 32) || ((point >= 0x7F) && (point <= 0x9F)));
				if ((!control) && (length + size <= max))
				{
					std::memmove(&dest[length], s, size);
					length += size;
				}
				else if (!control)
				{
					break;
				}

				s += size;
			}

			dest[length] = 0;
			return (length);
		}
	}

	TextElement::TextElement(const char *text, const Font *font) : TextElement(kElementText, text, font)
	{
	}

	TextElement::TextElement(ElementType type, const char *text, const Font *font) : RenderableElement(type, kRenderQuads), elementText((text) ? text : ""), textFont(font)
	{
	}

	TextElement::~TextElement() = default;

	void TextElement::SetText(const char *text)
	{
		elementText = (text) ? text : "";
		Invalidate();
	}

	float TextElement::GetFormattedTextWidth() const
	{
		return ((textFont) ? textFont->GetTextWidth(elementText.c_str()) : 0.0F);
	}

	int32 TextElement::GetFormatCodeLength(const char *text)
	{
		if ((!text) || (text[0] != '[')) return (0);
		if (std::strncmp(text, "[INIT]", 6) == 0) return (6);

		if (text[1] == '#')
		{
			for (int32 i = 2; i < 8; i++)
			{
				if (!HexDigit(text[i])) return (0);
			}

			if (text[8] == ']') return (9);
		}

		return (0);
	}

	int32 TextElement::CopyPlainText(const char *text, char *dest, int32 max)
	{
		if (max < 0) max = 0;
		if (!text)
		{
			dest[0] = 0;
			return (0);
		}

		// Taking one code out may join the text around it into another, so passes go on until nothing changes. A pass
		// only takes bytes out, so later passes run in place and a pass that keeps the length changed nothing.
		int32 length = StripPass(text, dest, max);
		for (;;)
		{
			int32 previous = length;
			length = StripPass(dest, dest, max);
			if (length == previous) break;
		}

		return (length);
	}

	int32 TextElement::SplitLines(const char *text, std::vector<int32> *lineStart) const
	{
		lineStart->clear();
		if ((!text) || (text[0] == 0)) return (0);

		float advance = (textFont) ? textFont->GetGlyphAdvance() : 0.0F;
		bool wrap = ((textFlags & kTextWrapped) && (textBoxWidth > 0.0F) && (advance > 0.0F));

		int32 start = 0;
		lineStart->push_back(0);
		float width = 0.0F;
		int32 lastSpace = -1;
		for (int32 i = 0; text[i] != 0;)
		{
			if (text[i] == '\n')
			{
				start = i + 1;
				lineStart->push_back(start);
				width = 0.0F;
				lastSpace = -1;
				i++;
				continue;
			}

			int32 code = GetFormatCodeLength(&text[i]);
			if (code > 0)
			{
				i += code;
				continue;
			}

			if ((wrap) && (width + advance > textBoxWidth) && (i > start))
			{
				// Break after the last space of the line, or inside a word too long for the box.
				start = (lastSpace >= start) ? lastSpace + 1 : i;
				lineStart->push_back(start);
				width = (textFont) ? textFont->GetTextWidth(&text[start], i - start) : 0.0F;
				lastSpace = -1;
			}

			if (text[i] == ' ') lastSpace = i;
			width += advance;
			i++;
		}

		return (static_cast<int32>(lineStart->size()));
	}

	void TextElement::Build()
	{
		RenderableElement::Build();

		glyphPosition.clear();
		glyphColor.clear();

		Renderable *renderable = GetRenderable();
		if ((textFont) && (!elementText.empty()))
		{
			int32 lineCount = SplitLines(elementText.c_str(), &lineStart);
			float advance = textFont->GetGlyphAdvance();
			float height = textFont->GetLineHeight();
			ColorRGBA color = textColor;
			const char *text = elementText.c_str();
			int32 total = static_cast<int32>(elementText.size());

			for (int32 line = 0; line < lineCount; line++)
			{
				int32 begin = lineStart[line];
				int32 end = (line + 1 < lineCount) ? lineStart[line + 1] : total;
				if ((end > begin) && (text[end - 1] == '\n')) end--;

				float lineWidth = textFont->GetTextWidth(&text[begin], end - begin);
				float x = (textAlignment == kTextAlignCenter) ? -lineWidth * 0.5F : ((textAlignment == kTextAlignRight) ? -lineWidth : 0.0F);
				float y = static_cast<float>(line) * height;

				for (int32 i = begin; i < end;)
				{
					int32 code = GetFormatCodeLength(&text[i]);
					if (code > 0)
					{
						uint32 rgba = 0;
						if (text[i + 1] == '#')
						{
							char hex[7];
							std::memcpy(hex, &text[i + 2], 6);
							hex[6] = 0;
							if (Text::StringToColor(hex, &rgba)) color.Set(static_cast<float>(rgba >> 24) / 255.0F, static_cast<float>((rgba >> 16) & 0xFF) / 255.0F, static_cast<float>((rgba >> 8) & 0xFF) / 255.0F, textColor.alpha);
						}
						else
						{
							color = textColor;
						}

						i += code;
						continue;
					}

					if (text[i] != ' ')
					{
						glyphPosition.emplace_back(x, y, 0.0F);
						glyphPosition.emplace_back(x + advance, y, 0.0F);
						glyphPosition.emplace_back(x + advance, y + height, 0.0F);
						glyphPosition.emplace_back(x, y + height, 0.0F);
						for (int32 k = 0; k < 4; k++) glyphColor.push_back(color);
					}

					x += advance;
					i++;
				}
			}
		}

		renderable->SetVertexCount(static_cast<int32>(glyphPosition.size()));
		renderable->SetVertexArray(Renderable::kArrayPosition, glyphPosition.data(), 3);
		renderable->SetVertexArray(Renderable::kArrayColor, glyphColor.data(), 4);
	}

	const char *TextElement::GetDisplayText() const
	{
		return (elementText.c_str());
	}
}
