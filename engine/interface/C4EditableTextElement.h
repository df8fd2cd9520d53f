#pragma once

#include "interface/C4TextElement.h"

namespace C4
{
	// Editable text flags.
	enum : uint32
	{
		kEditableTextNoFrame = 1 << 1      // drawn without its border and background
	};

	// A one-line text field: typed characters go in at the caret while the text is shorter than its maximum and
	// the key filter, when there is one, takes them; Backspace and Delete remove the character before and after
	// the caret, Left and Right move it, Up and Down put it at the start and the end. Control characters never go in.
	class EditableTextElement : public TextElement
	{
		public:

			// Whether a typed character may go into the text.
			using KeyFilterProc = bool (uint32 code);

			EditableTextElement(float width = 0.0F, float height = 0.0F, int32 maxLength = 255, const Font *font = nullptr);
			~EditableTextElement() override;

			int32 GetMaxTextLength() const { return (maxTextLength); }
			void SetMaxTextLength(int32 length) { maxTextLength = (length > 0) ? length : 0; }

			KeyFilterProc *GetKeyFilter() const { return (keyFilter); }
			void SetKeyFilter(KeyFilterProc *filter) { keyFilter = filter; }

			uint32 GetEditableTextFlags() const { return (editableTextFlags); }
			void SetEditableTextFlags(uint32 flags) { editableTextFlags = flags; }

			int32 GetCaretPosition() const { return (caretPosition); }
			void SetCaretPosition(int32 position);

			const ColorRGBA& GetBorderColor() const { return (borderColor); }
			const ColorRGBA& GetBackgroundColor() const { return (backgroundColor); }
			const ColorRGBA& GetCaretColor() const { return (caretColor); }
			void SetBorderColor(const ColorRGBA& color) { borderColor = color; }
			void SetBackgroundColor(const ColorRGBA& color) { backgroundColor = color; }
			void SetCaretColor(const ColorRGBA& color) { caretColor = color; }

			// The text, cut at the maximum length; the caret goes to its end.
			void SetText(const char *text) override;

			// Whether the caret shows, blinking while the field has the focus.
			bool CaretVisible() const { return (caretVisible); }

			bool CalculatePickBox(Box2D *box) const override;
			PartCode TestPickPoint(const Point3D& point) const override;
			bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers) override;
			void FocusTask() override;
			void Deactivate() override;

			// Digits only: what a count may hold.
			static bool NumberKeyFilter(uint32 code);

			// Digits, a sign and a decimal point: what a float setting may hold.
			static bool FloatNumberKeyFilter(uint32 code);

		private:

			static constexpr int32 kCaretBlinkTime = 500;      // ms

			int32 maxTextLength;
			KeyFilterProc *keyFilter = nullptr;
			uint32 editableTextFlags = 0;
			int32 caretPosition = 0;
			int32 caretTimer = 0;
			bool caretVisible = false;

			ColorRGBA borderColor = K::opaque;
			ColorRGBA backgroundColor = ColorRGBA(0.0F, 0.0F, 0.0F, 1.0F);
			ColorRGBA caretColor = K::opaque;
	};
}
