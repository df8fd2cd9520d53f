/*
 * Builds a small window that edits the red, green and blue of one colour with three sliders and
 * shows the result in a swatch. A slider's trigger arrives in HandleElementTrigger, which rewrites
 * that channel of pickerColor and recolours the swatch. The buttons report there too, and Enter
 * and Escape reach the same branches by triggering them. SetColor goes the other way, from a
 * colour to the sliders and swatch.
 */
#include "interface/C4ColorPicker.h"

namespace C4
{
	namespace
	{
		// Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
		int32 ChannelValue(float c)
		{
			// Written as a negation so that NaN, which fails every ordered comparison, gives 0 too
			// and never reaches the cast.
			if (!(c > 0.0F)) return (0);
			return ((c >= 1.0F) ? 255 : static_cast<int32>(c * 255.0F + 0.5F));
		}
	}

	ColorPicker::ColorPicker(const char *title, const ColorRGBA& color, uint32 flags, const char *okLabel, const char *cancelLabel) : Window(kPickerWidth, kPickerHeight, title, flags | kWindowTitleBar | kWindowCenter), pickerColor(color)
	{
		const Font *font = Font::Get("font/Gui");
		static const char *const channelName[3] = {"R", "G", "B"};
		const int32 value[3] = {ChannelValue(color.red), ChannelValue(color.green), ChannelValue(color.blue)};

		for (int32 i = 0; i < 3; i++)
		{
			float y = 16.0F + 24.0F * static_cast<float>(i);
			TextElement *label = new TextElement(channelName[i], font);
			label->SetElementPosition(Point3D(12.0F, y, 0.0F));
			AppendSubElement(label);

			channelSlider[i] = new SliderElement(180.0F, 0, 255, value[i]);
			channelSlider[i]->SetElementPosition(Point3D(32.0F, y, 0.0F));
			AppendSubElement(channelSlider[i]);
		}

		swatch = new ColorBoxElement(64.0F, 64.0F, color);
		swatch->SetElementPosition(Point3D(224.0F, 16.0F, 0.0F));
		swatch->Disable();
		AppendSubElement(swatch);

		const Font *heading = Font::Get("font/Heading");
		okayButton = new PushButtonElement((okLabel) ? okLabel : "OK", heading);
		okayButton->SetElementPosition(Point3D(kPickerWidth - 38.0F, kPickerHeight - 28.0F, 0.0F));
		okayButton->SetElementState(okayButton->GetElementState() | kElementDefault);
		AppendSubElement(okayButton);

		cancelButton = new PushButtonElement((cancelLabel) ? cancelLabel : "Cancel", heading);
		cancelButton->SetElementPosition(Point3D(kPickerWidth - 108.0F, kPickerHeight - 28.0F, 0.0F));
		AppendSubElement(cancelButton);
	}

	ColorPicker::~ColorPicker() = default;

	void ColorPicker::SetColor(const ColorRGBA& color)
	{
		pickerColor = color;
		channelSlider[0]->SetValue(ChannelValue(color.red));
		channelSlider[1]->SetValue(ChannelValue(color.green));
		channelSlider[2]->SetValue(ChannelValue(color.blue));
		swatch->SetColor(color);
	}

	bool ColorPicker::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
	{
		if (eventType == kEventKeyDown)
		{
			if (key == kKeyCodeEnter)
			{
				okayButton->Trigger();
				return (true);
			}

			if (key == kKeyCodeEscape)
			{
				cancelButton->Trigger();
				return (true);
			}
		}

		return (Window::HandleKeyboardEvent(eventType, key, modifiers));
	}

	void ColorPicker::HandleElementTrigger(Element *element)
	{
		if (element == okayButton)
		{
			// The procedure must run before Close, because it reads the colour from this picker.
			CallCompletionProc(this);
			Close();
		}
		else if (element == cancelButton)
		{
			Close();
		}
		else
		{
			for (int32 i = 0; i < 3; i++)
			{
				if (element == channelSlider[i])
				{
					// A slider at 128 gives 128 / 255, about 0.502. The other channels and alpha
					// keep their exact values, as nothing is read back from their sliders.
					float c = static_cast<float>(channelSlider[i]->GetValue()) / 255.0F;
					if (i == 0) pickerColor.red = c;
					else if (i == 1) pickerColor.green = c;
					else pickerColor.blue = c;
					swatch->SetColor(pickerColor);
					break;
				}
			}
		}
	}
}
