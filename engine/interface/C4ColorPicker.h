#pragma once

#include "interface/C4ValueElements.h"
#include "interface/C4Widgets.h"
#include "interface/C4Window.h"

namespace C4
{
	// A window that edits one colour with a slider per channel (0..255) over a swatch of the result. OK calls the
	// completion procedure, which reads GetColor, and then deletes the picker; Cancel (or Escape) deletes it
	// without calling it. Usually a subwindow of the window whose colour it edits.
	class ColorPicker : public Window, public Completable
	{
		public:

			static constexpr float kPickerWidth = 300.0F;
			static constexpr float kPickerHeight = 160.0F;

			// Labels of the buttons; the engine's own words when none are given.
			ColorPicker(const char *title, const ColorRGBA& color, uint32 flags = 0, const char *okLabel = nullptr, const char *cancelLabel = nullptr);
			~ColorPicker() override;

			const ColorRGBA& GetColor() const { return (pickerColor); }
			void SetColor(const ColorRGBA& color);

			SliderElement *GetChannelSlider(int32 channel) const { return (channelSlider[((channel >= 0) && (channel < 3)) ? channel : 0]); }
			PushButtonElement *GetOkayButton() const { return (okayButton); }
			PushButtonElement *GetCancelButton() const { return (cancelButton); }

			// Enter confirms, Escape cancels.
			bool HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers) override;
			void HandleElementTrigger(Element *element) override;

		private:

			ColorRGBA pickerColor;
			SliderElement *channelSlider[3];
			ColorBoxElement *swatch;
			PushButtonElement *okayButton;
			PushButtonElement *cancelButton;
	};
}
