#pragma once

#include "interface/C4ValueElements.h"
#include "interface/C4Widgets.h"

#include "game/interface/ArenaWindow.h"

class GraphicsSettingsWindow;

// Non-null exactly while the window exists.
extern GraphicsSettingsWindow *theGraphicsSettingsWindow;

// The display mode (resolution, full screen, sync, multisampling) and the rendering options. The controls are
// filled from the display and graphics managers when the window is built; Apply writes the variables and changes
// the display mode or restarts the graphics manager as needed. OK applies, saves and closes; Apply applies and
// saves; Cancel closes and changes nothing.
class GraphicsSettingsWindow : public C4::Singleton<GraphicsSettingsWindow>, public ArenaWindow, public C4::Completable
{
	public:

		static constexpr float kWindowWidth = 560.0F;
		static constexpr float kWindowHeight = 428.0F;

		GraphicsSettingsWindow();
		~GraphicsSettingsWindow() override;

		static void Open();

		// Writes the texture and render variables, then switches the display mode when the chosen resolution,
		// samples or flags differ from the display's, else restarts the graphics manager when glow or motion blur
		// changed. The display variables record the mode the display really took. True only when the display
		// mode was changed; false when nothing needed changing or the display refused the mode.
		bool Apply();

		C4::PushButtonElement *GetOkayButton() const { return (okButton); }
		C4::PushButtonElement *GetCancelButton() const { return (cancelButton); }
		C4::PushButtonElement *GetApplyButton() const { return (applyButton); }
		C4::ListBoxElement *GetModeList() const { return (modeList); }
		C4::CheckBoxElement *GetFullScreenBox() const { return (fullScreenBox); }
		C4::CheckBoxElement *GetSyncBox() const { return (syncBox); }
		C4::PopupMenuElement *GetSamplesMenu() const { return (samplesMenu); }
		C4::PopupMenuElement *GetTextureDetailMenu() const { return (textureDetailMenu); }
		C4::SliderElement *GetBrightnessSlider() const { return (brightnessSlider); }
		C4::SliderElement *GetAnisotropySlider() const { return (anisotropySlider); }
		C4::TextElement *GetAnisotropyText() const { return (anisotropyText); }

		// The box of a render option flag (kRenderOptionTextureTrilinear ... kRenderOptionMotionBlur); null for
		// another value.
		C4::CheckBoxElement *GetRenderOptionBox(C4::uint32 flag) const;

		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;
		void HandleElementTrigger(C4::Element *element) override;

	private:

		C4::PushButtonElement *okButton;
		C4::PushButtonElement *cancelButton;
		C4::PushButtonElement *applyButton;
		C4::ListBoxElement *modeList;
		C4::CheckBoxElement *fullScreenBox;
		C4::CheckBoxElement *syncBox;
		C4::SliderElement *brightnessSlider;
		C4::PopupMenuElement *samplesMenu;
		C4::PopupMenuElement *textureDetailMenu;
		C4::CheckBoxElement *trilinearBox;
		C4::SliderElement *anisotropySlider;
		C4::TextElement *anisotropyText;
		C4::CheckBoxElement *normalBox;
		C4::CheckBoxElement *parallaxBox;
		C4::CheckBoxElement *horizonBox;
		C4::CheckBoxElement *microfacetBox;
		C4::CheckBoxElement *glowBox;
		C4::CheckBoxElement *motionBlurBox;

		// Selects the last mode of the list whose size is the display's; none when no mode matches.
		void SelectDisplayMode();
};
