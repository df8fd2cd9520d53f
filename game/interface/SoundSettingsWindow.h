#pragma once

#include "interface/C4ValueElements.h"
#include "interface/C4Widgets.h"

#include "game/interface/ArenaWindow.h"

class SoundSettingsWindow;

// Non-null exactly while the window exists.
extern SoundSettingsWindow *theSoundSettingsWindow;

// The effects and music volumes, heard at once while their sliders move, and reverb. OK keeps and saves them;
// Cancel puts back the volumes the window opened with.
class SoundSettingsWindow : public C4::Singleton<SoundSettingsWindow>, public ArenaWindow, public C4::Completable
{
	public:

		static constexpr float kWindowWidth = 264.0F;
		static constexpr float kWindowHeight = 192.0F;

		SoundSettingsWindow();
		~SoundSettingsWindow() override;

		static void Open();

		C4::SliderElement *GetEffectsSlider() const { return (effectsSlider); }
		C4::SliderElement *GetMusicSlider() const { return (musicSlider); }
		C4::TextElement *GetEffectsText() const { return (effectsText); }
		C4::CheckBoxElement *GetReverbBox() const { return (reverbBox); }
		C4::PushButtonElement *GetOkayButton() const { return (okButton); }
		C4::PushButtonElement *GetCancelButton() const { return (cancelButton); }

		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;
		void HandleElementTrigger(C4::Element *element) override;

	private:

		C4::int32 openingEffects;
		C4::int32 openingMusic;

		C4::PushButtonElement *okButton;
		C4::PushButtonElement *cancelButton;
		C4::SliderElement *effectsSlider;
		C4::TextElement *effectsText;
		C4::SliderElement *musicSlider;
		C4::TextElement *musicText;
		C4::CheckBoxElement *reverbBox;
};
