/*
 * Edits one line of text at a caret from key events and blinks the caret while the field is
 * focused. HandleKeyboardEvent changes a copy of the text and stores it with TextElement::SetText,
 * since this class's own SetText would send the caret to the end. caretPosition counts the
 * characters before the caret and must stay between 0 and the text length, as the erase and insert
 * positions rest on it.
 */
#include "interface/C4EditableTextElement.h"

#include <string>

#include "core/C4Time.h"

namespace C4
{
	EditableTextElement::EditableTextElement(float width, float height, int32 maxLength, const Font *font) : TextElement(kElementEditableText, nullptr, (font) ? font : Font::Get("font/Gui")), maxTextLength((maxLength > 0) ? maxLength : 0)
	{
		SetElementSize(width, height);
		SetElementState(kElementClickFocus);
	}

	EditableTextElement::~EditableTextElement() = default;

	void EditableTextElement::SetCaretPosition(int32 position)
	{
		int32 length = GetTextLength();
		// For a text of 5 characters, -3 becomes 0 and 9 becomes 5, the place after the last
		// character.
		caretPosition = (position < 0) ? 0 : ((position > length) ? length : position);
	}

	void EditableTextElement::SetText(const char *text)
	{
		std::string value((text) ? text : "");
		if (static_cast<int32>(value.size()) > maxTextLength) value.resize(static_cast<std::size_t>(maxTextLength));
		TextElement::SetText(value.c_str());
		caretPosition = GetTextLength();
	}

	bool EditableTextElement::CalculatePickBox(Box2D *box) const
	{
		return (Element::CalculatePickBox(box));
	}

	PartCode EditableTextElement::TestPickPoint(const Point3D&) const
	{
		return (kElementPartHit);
	}

	bool EditableTextElement::HandleKeyboardEvent(EventType eventType, uint32 key, uint32)
	{
		if (eventType != kEventKeyDown) return (false);

		std::string text(GetText());
		int32 length = static_cast<int32>(text.size());
		switch (key)
		{
			case kKeyCodeBackspace:

				if (caretPosition > 0)
				{
					text.erase(static_cast<std::size_t>(caretPosition - 1), 1);
					TextElement::SetText(text.c_str());
					caretPosition--;
				}

				return (true);

			case kKeyCodeDelete:

				if (caretPosition < length)
				{
					text.erase(static_cast<std::size_t>(caretPosition), 1);
					TextElement::SetText(text.c_str());
				}

				return (true);

			case kKeyCodeLeftArrow:

				if (caretPosition > 0) caretPosition--;
				return (true);

			case kKeyCodeRightArrow:

				if (caretPosition < length) caretPosition++;
				return (true);

			case kKeyCodeUpArrow:

				caretPosition = 0;
				return (true);

			case kKeyCodeDownArrow:

				caretPosition = length;
				return (true);
		}

		// Printable characters only; Enter, Escape and Tab belong to the window.
		if ((key < 32) || (key > 126)) return (false);

		// SetMaxTextLength does not cut a text already there, so the length may exceed the
		// maximum; typing is then refused until enough is deleted.
		if ((length < maxTextLength) && ((!keyFilter) || ((*keyFilter)(key))))
		{
			text.insert(static_cast<std::size_t>(caretPosition), 1, static_cast<char>(key));
			TextElement::SetText(text.c_str());
			caretPosition++;
		}

		// A refused character is still the field's: it goes nowhere else.
		return (true);
	}

	void EditableTextElement::FocusTask()
	{
		caretTimer -= (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
		if (caretTimer <= 0)
		{
			caretTimer += kCaretBlinkTime;
			// A delta beyond a whole period flips the caret once: 100 - 700 + 500 = -100, so the
			// timer restarts at 500. A small overshoot is carried over: 10 - 16 + 500 = 494.
			if (caretTimer <= 0) caretTimer = kCaretBlinkTime;
			caretVisible = !caretVisible;
		}
	}

	void EditableTextElement::Deactivate()
	{
		caretVisible = false;
		// With the timer at 0, the next FocusTask flips the caret to visible at once.
		caretTimer = 0;
	}

	bool EditableTextElement::NumberKeyFilter(uint32 code)
	{
		return ((code >= '0') && (code <= '9'));
	}

	bool EditableTextElement::FloatNumberKeyFilter(uint32 code)
	{
		// Judges one character without its place in the text, so "1-2" passes as well as "-1.2".
		return (((code >= '0') && (code <= '9')) || (code == '-') || (code == '.'));
	}
}
