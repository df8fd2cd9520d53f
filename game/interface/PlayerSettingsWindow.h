#pragma once

#include "interface/C4ColorPicker.h"
#include "interface/C4EditableTextElement.h"
#include "interface/C4ValueElements.h"
#include "interface/C4Widgets.h"

#include "game/interface/ArenaWindow.h"
#include "game/interface/CrosshairPickerElement.h"

class PlayerSettingsWindow;

// Non-null exactly while the window exists.
extern PlayerSettingsWindow *thePlayerSettingsWindow;

// The player's name, the automatic weapon switches, whether chat stays open, and the crosshair's colour, size and
// shape. The variables are read when the window is built and written, and saved, only on OK.
class PlayerSettingsWindow : public C4::Singleton<PlayerSettingsWindow>, public ArenaWindow, public C4::Completable
{
	public:

		static constexpr float kWindowWidth = 546.0F;
		static constexpr float kWindowHeight = 448.0F;
		static constexpr C4::int32 kMaxNameLength = 63;

		PlayerSettingsWindow();
		~PlayerSettingsWindow() override;

		static void Open();

		C4::PushButtonElement *GetOkayButton() const { return (okButton); }
		C4::PushButtonElement *GetCancelButton() const { return (cancelButton); }
		C4::EditableTextElement *GetNameBox() const { return (nameBox); }
		C4::ColorBoxElement *GetColorBox() const { return (colorBox); }
		C4::SliderElement *GetSizeSlider() const { return (sizeSlider); }
		CrosshairPickerElement *GetCrosshairPicker() const { return (crosshairPicker); }
		C4::CheckBoxElement *GetChatOpenBox() const { return (chatOpenBox); }

		// The name as OK stores it: the box's text without leading and trailing spaces; empty when only spaces.
		void GetTrimmedName(char (&name)[kMaxNameLength + 1]) const;

		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;

		// OK is enabled while the name holds more than spaces.
		void InterfaceTask() override;

		void HandleElementTrigger(C4::Element *element) override;

	private:

		C4::PushButtonElement *okButton;
		C4::PushButtonElement *cancelButton;
		C4::EditableTextElement *nameBox;
		C4::CheckBoxElement *weaponSwitchBox;
		C4::CheckBoxElement *betterSwitchBox;
		C4::CheckBoxElement *ammoSwitchBox;
		C4::CheckBoxElement *chatOpenBox;
		C4::ColorBoxElement *colorBox;
		C4::SliderElement *sizeSlider;
		CrosshairPickerElement *crosshairPicker;

		static void ColorPicked(C4::Window *picker, void *cookie);
};
