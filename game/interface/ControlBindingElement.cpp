/*
 * Draws one binding box of the control settings window and runs the capture that gives it a new
 * control. BeginCapture switches the input manager to capture mode and reports the box to the
 * window; the captured control comes back through the window to SetControl, which ends the capture
 * and has the window clear that control from other boxes. The choice stays in the box, as nothing
 * here changes a control's action. Focus decides how much of one shared index array is drawn, and
 * FocusTask blinks the outer frame by rewriting vertex colours.
 */
#include "game/interface/ControlBindingElement.h"

#include "core/C4Time.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/ControlSettingsWindow.h"

using namespace C4;

namespace
{
	const ColorRGBA kFaceColor(1.0F, 1.0F, 1.0F, 1.0F);
	const ColorRGBA kFrameColor(0.25F, 0.25F, 0.25F, 1.0F);
	const ColorRGBA kBlinkColor(0.0F, 0.0F, 0.0F, 1.0F);

	// The face, its thin frame (between the second and third rectangles) and the outer focus frame (between the
	// fourth and fifth).
	const uint16 boxIndex[ControlBindingElement::kTriangleCount * 3] =
	{
		0, 1, 2, 0, 2, 3,
		8, 9, 4, 4, 9, 5, 9, 10, 5, 5, 10, 6, 10, 11, 6, 6, 11, 7, 11, 8, 7, 7, 8, 4,
		16, 17, 12, 12, 17, 13, 17, 18, 13, 13, 18, 14, 18, 19, 14, 14, 19, 15, 19, 16, 15, 15, 16, 12
	};

	struct BoxRectangle
	{
		float left, top, right, bottom;
	};

	// Rectangle r supplies vertices 4r to 4r + 3. The first two coincide so that the face can be
	// white and the thin frame's inner edge grey at the same place, which one shared vertex could
	// not be.
	const BoxRectangle boxRectangle[5] = {{-50.0F, -2.0F, 50.0F, 14.0F}, {-50.0F, -2.0F, 50.0F, 14.0F}, {-51.0F, -3.0F, 51.0F, 15.0F}, {-52.0F, -4.0F, 52.0F, 16.0F}, {-54.0F, -6.0F, 54.0F, 18.0F}};

	// The outer frame's resting colour.
	ColorRGBA GetFrameColor()
	{
		return ((TheInterfaceMgr) ? TheInterfaceMgr->GetInterfaceColor(kInterfaceColorText) : K::opaque);
	}
}

ControlBindingElement::ControlBindingElement(ControlRow *owner, InputControl *initial, const Font *font) : TextElement((initial) ? initial->GetControlName() : nullptr, font), row(owner), control(initial), box(kRenderIndexedTriangles)
{
	SetTextAlignment(kTextAlignCenter);
	SetElementState(GetElementState() | kElementClickFocus | kElementNoTracking);

	ColorRGBA frame = GetFrameColor();
	for (int32 i = 0; i < kVertexCount; i++) boxColors[i] = (i < 4) ? kFaceColor : ((i < 12) ? kFrameColor : frame);

	box.SetVertexCount(kVertexCount);
	box.SetVertexArray(Renderable::kArrayPosition, boxPositions, 3);
	box.SetVertexArray(Renderable::kArrayColor, boxColors, 4);
	// Drawing stops after the first 2 + 8 triangles, the face and thin frame, so the outer frame's
	// 8 must stay last in boxIndex.
	box.SetPrimitiveIndexArray(boxIndex, kUnfocusedTriangleCount);
}

ControlBindingElement::~ControlBindingElement() = default;

void ControlBindingElement::SetFrameColor(const ColorRGBA& color)
{
	for (int32 i = 12; i < kVertexCount; i++) boxColors[i] = color;
}

void ControlBindingElement::SetControl(InputControl *newControl)
{
	if (!newControl)
	{
		// This path returns before ReleaseControl, which itself clears boxes through here, so the
		// two do not call each other endlessly.
		control = nullptr;
		SetText(nullptr);
		return;
	}

	// The capture ends before the lock test, so a refused control also brings back the normal
	// input mode and the cursor.
	EndCapture();

	const Action *action = newControl->GetControlAction();
	if ((action) && (action->GetActionFlags() & kActionLocked)) return;

	control = newControl;
	SetText(newControl->GetControlName());
	row->window->ReleaseControl(newControl, this);
}

void ControlBindingElement::BeginCapture()
{
	state = kStateCapturing;
	// At zero the timer runs out on the first FocusTask with time elapsed, so the frame turns
	// black at once instead of after a full interval.
	blinkTimer = 0;
	row->window->SetCaptureElement(this);
	if (TheInputMgr) TheInputMgr->SetInputMode(kInputModeCapture);
	if (TheInterfaceMgr) TheInterfaceMgr->SetCursorVisible(false);
}

void ControlBindingElement::EndCapture()
{
	if (!(state & kStateCapturing)) return;

	state = 0;
	// The capture may end in the black phase of the blink.
	SetFrameColor(GetFrameColor());
	row->window->SetCaptureElement(nullptr);
	if (TheInputMgr) TheInputMgr->SetInputMode(kInputModeNormal);
	if (TheInterfaceMgr) TheInterfaceMgr->SetCursorVisible(true);
}

bool ControlBindingElement::CalculatePickBox(Box2D *pickBox) const
{
	const BoxRectangle& frame = boxRectangle[2];
	pickBox->min.Set(frame.left, frame.top);
	pickBox->max.Set(frame.right, frame.bottom);
	return (true);
}

void ControlBindingElement::SetElementState(uint32 elementState)
{
	// The XOR shows whether the focus bit changes. This must come before the base call, while
	// GetElementState still gives the old state.
	if ((elementState ^ GetElementState()) & kElementFocus) box.SetPrimitiveIndexArray(boxIndex, (elementState & kElementFocus) ? kTriangleCount : kUnfocusedTriangleCount);
	TextElement::SetElementState(elementState);
}

PartCode ControlBindingElement::TestPickPoint(const Point3D&) const
{
	return (kElementPartHit);
}

void ControlBindingElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D&)
{
	if (eventType == kMouseEventButtonDown) BeginCapture();
}

bool ControlBindingElement::HandleKeyboardEvent(EventType eventType, uint32 key, uint32)
{
	if (eventType != kEventKeyDown) return (false);

	if (key == kKeyCodeEnter) BeginCapture();
	else if ((key == kKeyCodeBackspace) || (key == kKeyCodeDelete)) SetControl(nullptr);
	return (true);
}

void ControlBindingElement::FocusTask()
{
	if (!(state & kStateCapturing)) return;

	blinkTimer -= (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0;
	if (blinkTimer < 0)
	{
		state ^= kStateBlink;
		blinkTimer = (TheInterfaceMgr) ? TheInterfaceMgr->GetBlinkInterval() : InterfaceMgr::kBlinkInterval;
		SetFrameColor((state & kStateBlink) ? kBlinkColor : GetFrameColor());
	}
}

void ControlBindingElement::Render(List<Renderable> *renderList)
{
	renderList->Append(&box);
	TextElement::Render(renderList);
}

void ControlBindingElement::Build()
{
	TextElement::Build();

	for (int32 r = 0; r < 5; r++)
	{
		const BoxRectangle& rectangle = boxRectangle[r];
		// Top left, bottom left, bottom right, top right: boxIndex depends on this order. For r =
		// 3 the corners are vertices 12 to 15.
		Point3D *corner = &boxPositions[r * 4];
		corner[0].Set(rectangle.left, rectangle.top, 0.0F);
		corner[1].Set(rectangle.left, rectangle.bottom, 0.0F);
		corner[2].Set(rectangle.right, rectangle.bottom, 0.0F);
		corner[3].Set(rectangle.right, rectangle.top, 0.0F);
	}
}
