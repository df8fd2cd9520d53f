#pragma once

#include "interface/C4Input.h"
#include "interface/C4TextElement.h"

struct ControlRow;

// A box showing the control bound to an action, in which the player captures a new one: a click or Enter starts
// the capture (the next key, mouse button or wheel turn becomes the box's control), Backspace or Delete clears
// the box. The box's outer frame blinks while it waits; the frame shows only while the box has the focus.
class ControlBindingElement : public C4::TextElement
{
	public:

		static constexpr C4::int32 kVertexCount = 20;
		static constexpr C4::int32 kTriangleCount = 18;
		static constexpr C4::int32 kUnfocusedTriangleCount = 10;

		// State bits.
		static constexpr C4::int32 kStateBlink = 1;        // the blink phase, while capturing
		static constexpr C4::int32 kStateCapturing = 2;

		ControlBindingElement(ControlRow *row, C4::InputControl *control, const C4::Font *font);
		~ControlBindingElement() override;

		ControlRow *GetRow() const { return (row); }
		C4::InputControl *GetControl() const { return (control); }
		bool Capturing() const { return ((state & kStateCapturing) != 0); }

		// Null clears the box. Otherwise any capture ends; a control bound to a locked action is refused (the box
		// keeps its control); else the box takes it, and any other box of the window holding it is cleared.
		void SetControl(C4::InputControl *newControl);

		// The input manager's capture mode, with the cursor hidden, until a control arrives or EndCapture.
		void BeginCapture();
		void EndCapture();

		const C4::Renderable *GetBox() const { return (&box); }
		const C4::ColorRGBA& GetBoxColor(C4::int32 index) const { return (boxColors[index]); }

		// The box as it is drawn without the focus: the face and its thin frame.
		bool CalculatePickBox(C4::Box2D *pickBox) const override;
		void SetElementState(C4::uint32 elementState) override;
		C4::PartCode TestPickPoint(const C4::Point3D& point) const override;
		void HandleMouseEvent(C4::MouseEventType eventType, C4::PartCode part, const C4::Point3D& point) override;
		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;
		void FocusTask() override;
		void Render(C4::List<C4::Renderable> *renderList) override;
		void Build() override;

	private:

		C4::int32 state = 0;
		C4::int32 blinkTimer = 0;        // ms
		ControlRow *row;
		C4::InputControl *control;

		C4::Point3D boxPositions[kVertexCount];
		C4::ColorRGBA boxColors[kVertexCount];
		C4::Renderable box;

		void SetFrameColor(const C4::ColorRGBA& color);
};
