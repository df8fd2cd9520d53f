#pragma once

#include <memory>
#include <vector>

#include "core/C4StringTable.h"
#include "interface/C4Input.h"
#include "interface/C4ValueElements.h"
#include "interface/C4Widgets.h"

#include "game/interface/ArenaWindow.h"
#include "game/interface/ControlBindingElement.h"

class ControlSettingsWindow;

// Non-null exactly while the window exists.
extern ControlSettingsWindow *theControlSettingsWindow;

// One action's line of the control window: its name and its two binding boxes.
struct ControlRow
{
	ControlSettingsWindow *window = nullptr;
	C4::Action *action = nullptr;
	C4::TextElement *nameText = nullptr;
	ControlBindingElement *binding1 = nullptr;
	ControlBindingElement *binding2 = nullptr;

	void Show();
	void Hide();
};

// Every action the player may bind, with two controls each, and the mouse sensitivity, inversion and smoothing.
// The bindings change only inside the window until OK, which applies them and saves the variables and the engine
// configuration; Cancel drops them. The window's own keys (Escape, Tab, arrows) pause while a box captures.
class ControlSettingsWindow : public C4::Singleton<ControlSettingsWindow>, public ArenaWindow, public C4::Completable
{
	public:

		static constexpr float kWindowWidth = 580.0F;
		static constexpr float kWindowHeight = 375.0F;
		static constexpr C4::int32 kVisibleRowCount = 15;
		static constexpr float kRowSpacing = 23.0F;

		ControlSettingsWindow();
		~ControlSettingsWindow() override;

		static void Open();

		// The input manager's capture procedure while the window exists (cookie: the window): the control goes to
		// the box that began the capture.
		static void ControlCaptured(C4::InputControl *control, C4::int32 value, void *cookie);

		C4::int32 GetRowCount() const { return (static_cast<C4::int32>(rows.size())); }
		ControlRow *GetRow(C4::int32 index) const { return (((index >= 0) && (index < GetRowCount())) ? rows[static_cast<std::size_t>(index)].get() : nullptr); }
		C4::ScrollBarElement *GetScrollBar() const { return (scrollBar); }
		C4::SliderElement *GetSensitivitySlider() const { return (sensitivitySlider); }
		C4::TextElement *GetSensitivityText() const { return (sensitivityText); }
		C4::CheckBoxElement *GetInvertBox() const { return (invertBox); }
		C4::CheckBoxElement *GetSmoothBox() const { return (smoothBox); }
		C4::PushButtonElement *GetOkayButton() const { return (okButton); }
		C4::PushButtonElement *GetCancelButton() const { return (cancelButton); }
		bool Capturing() const { return (capturing); }

		// The box that is capturing (null for none), as the boxes report it.
		ControlBindingElement *GetCaptureElement() const { return (captureElement); }
		void SetCaptureElement(ControlBindingElement *element);

		// Clears every box but one that holds the control, so a control is shown at most once.
		void ReleaseControl(const C4::InputControl *control, const ControlBindingElement *keeper);

		void UpdateScroll();
		void EnsureRowVisible(C4::int32 index);

		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;
		void HandleElementTrigger(C4::Element *element) override;

	private:

		C4::PushButtonElement *okButton;
		C4::PushButtonElement *cancelButton;
		C4::Element rowContainer;

		C4::ScrollBarElement *scrollBar;
		C4::SliderElement *sensitivitySlider;
		C4::TextElement *sensitivityText;
		C4::CheckBoxElement *invertBox;
		C4::CheckBoxElement *smoothBox;

		C4::StringTable *inputTable;
		std::vector<std::unique_ptr<ControlRow>> rows;

		bool capturing = false;
		C4::Link<ControlBindingElement> captureElement;

		// Moves the focus to a box of a row and scrolls the row into view.
		void FocusBox(C4::int32 index, bool second);

		// The row and column of the focused box; false when the focus is on no box.
		bool FindFocusBox(C4::int32 *index, bool *second) const;

		void ApplyBindings() const;
};
