/*
 * Lists the bindable actions in a scrolling table and edits their controls and the mouse settings
 * as a draft. The constructor fills the boxes from the input manager and registers
 * ControlCaptured, which hands a captured control to the box recorded by SetCaptureElement. The
 * draft lives in the boxes, the slider and the check boxes until HandleElementTrigger handles OK,
 * so Cancel has nothing to undo. UpdateScroll turns the scroll bar's value into the container's
 * position and the rows' visibility. The destructor must end a capture and remove the procedure
 * before the rows go.
 */
#include "game/interface/ControlSettingsWindow.h"

#include "core/C4Engine.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/DialogElements.h"

using namespace C4;
using namespace DialogElements;

ControlSettingsWindow *theControlSettingsWindow = nullptr;

void ControlRow::Show()
{
	nameText->Show();
	binding1->Show();
	binding2->Show();
}

void ControlRow::Hide()
{
	nameText->Hide();
	binding1->Hide();
	binding2->Hide();
}

ControlSettingsWindow::ControlSettingsWindow() : Singleton<ControlSettingsWindow>(theControlSettingsWindow), ArenaWindow(kWindowWidth, kWindowHeight, GetLabel(StringID('CSET')), kDialogWindowFlags), inputTable(new StringTable("game/Input"))
{
	okButton = AddDefaultButton(this, StringID('BTTN', 'OKAY'));
	cancelButton = AddCancelButton(this);

	BorderElement *border = new BorderElement(380.0F, 351.0F, 0);
	border->SetElementPosition(Point3D(12.0F, 12.0F, 0.0F));
	AppendSubElement(border);

	rowContainer.SetElementPosition(Point3D(12.0F, 12.0F, 0.0F));
	AppendSubElement(&rowContainer);

	if (TheInputMgr)
	{
		for (Action *action = TheInputMgr->GetFirstAction(); action; action = action->Next())
		{
			if (action->GetActionFlags() & kActionHidden) continue;

			// rows.size() is the new row's index, since the row is added last, and skipped actions
			// leave no gap. Row 0 lies at 8, row 14 at 8 + 14 * 23 = 330.
			float y = 8.0F + kRowSpacing * static_cast<float>(rows.size());
			// Each row is allocated on its own because its boxes keep a pointer to it, which must
			// survive the vector growing.
			auto row = std::make_unique<ControlRow>();
			row->window = this;
			row->action = action;

			row->nameText = AddText(&rowContainer, 128.0F, y, inputTable->GetString(StringID(action->GetActionType())));
			row->nameText->SetTextAlignment(kTextAlignRight);

			row->binding1 = new ControlBindingElement(row.get(), TheInputMgr->GetActionControl(action, 1), GuiFont());
			row->binding1->SetElementPosition(Point3D(188.0F, y, 0.0F));
			rowContainer.AppendSubElement(row->binding1);
			row->binding2 = new ControlBindingElement(row.get(), TheInputMgr->GetActionControl(action, 2), GuiFont());
			row->binding2->SetElementPosition(Point3D(300.0F, y, 0.0F));
			rowContainer.AppendSubElement(row->binding2);

			if (rows.size() >= static_cast<std::size_t>(kVisibleRowCount)) row->Hide();
			rows.push_back(std::move(row));
		}
	}

	// With 20 rows the highest value is 5, which shows rows 5 to 19. The page step of 14 keeps one
	// row of the old page in view.
	scrollBar = new ScrollBarElement(351.0F, GetRowCount() - kVisibleRowCount);
	scrollBar->SetElementPosition(Point3D(377.0F, 12.0F, 0.0F));
	scrollBar->SetPageStep(14);
	AppendSubElement(scrollBar);

	int32 sensitivity = (TheInputMgr) ? TheInputMgr->GetMouseSensitivity() : InputMgr::kDefaultMouseSensitivity;
	uint32 mouseFlags = (TheInputMgr) ? TheInputMgr->GetMouseFlags() : 0;
	AddLabel(this, 414.0F, 27.0F, StringID('CSET', 'SENS'));
	// The slider counts 0 to 99 for sensitivities 1 to 100, hence the 1 taken off here and added
	// back where its value is read.
	sensitivitySlider = AddSlider(this, 414.0F, 49.0F, 118.0F, 99, sensitivity - 1);
	sensitivityText = AddText(this, 540.0F, 45.0F, nullptr);
	SetNumberText(sensitivityText, sensitivity);
	invertBox = AddCheckBox(this, 432.0F, 73.0F, StringID('CSET', 'IVRT'), (mouseFlags & kMouseInverted) != 0);
	smoothBox = AddCheckBox(this, 432.0F, 91.0F, StringID('CSET', 'SMTH'), (mouseFlags & kMouseSmooth) != 0);

	if (!rows.empty()) SetFocusElement(rows.front()->binding1);
	if (TheInputMgr) TheInputMgr->SetControlCaptureProc(&ControlCaptured, this);
}

ControlSettingsWindow::~ControlSettingsWindow()
{
	// A capture in progress ends with the window: normal input and the cursor come back.
	ControlBindingElement *capture = captureElement;
	// EndCapture reaches the window through the box's row, so it must run while the rows exist.
	if (capture) capture->EndCapture();

	if (TheInputMgr)
	{
		TheInputMgr->SetControlCaptureProc(nullptr, nullptr);
		TheInputMgr->SetInputMode(kInputModeNormal);
	}

	delete inputTable;
	rows.clear();
}

void ControlSettingsWindow::Open()
{
	OpenWindow(theControlSettingsWindow);
}

void ControlSettingsWindow::ControlCaptured(InputControl *control, int32, void *cookie)
{
	ControlSettingsWindow *window = static_cast<ControlSettingsWindow *>(cookie);
	ControlBindingElement *box = window->captureElement;
	// SetControl ends the capture and so resets captureElement during this call. A control that
	// arrives with no box capturing is dropped.
	if (box) box->SetControl(control);
}

void ControlSettingsWindow::SetCaptureElement(ControlBindingElement *element)
{
	captureElement = element;
	capturing = (element != nullptr);
}

void ControlSettingsWindow::ReleaseControl(const InputControl *control, const ControlBindingElement *keeper)
{
	for (const std::unique_ptr<ControlRow>& row : rows)
	{
		for (ControlBindingElement *box : {row->binding1, row->binding2})
		{
			if ((box != keeper) && (box->GetControl() == control)) box->SetControl(nullptr);
		}
	}
}

void ControlSettingsWindow::UpdateScroll()
{
	int32 top = scrollBar->GetValue();
	// With top = 3 the container rises by 69, so row 3, at 77 inside it, appears where row 0 was.
	rowContainer.SetElementPosition(Point3D(12.0F, 12.0F - kRowSpacing * static_cast<float>(top), 0.0F));

	for (int32 i = 0; i < GetRowCount(); i++)
	{
		if ((i < top) || (i >= top + kVisibleRowCount)) rows[static_cast<std::size_t>(i)]->Hide();
		else rows[static_cast<std::size_t>(i)]->Show();
	}
}

void ControlSettingsWindow::EnsureRowVisible(int32 index)
{
	int32 top = scrollBar->GetValue();
	// A row already in view causes no scrolling. Otherwise index 20 asks for a top of 20 - 7 = 13,
	// with seven rows above it.
	if ((index >= top) && (index < top + kVisibleRowCount)) return;

	// The row comes to the middle where the list allows.
	scrollBar->SetValue(index - kVisibleRowCount / 2);
	UpdateScroll();
}

bool ControlSettingsWindow::FindFocusBox(int32 *index, bool *second) const
{
	const Element *focus = GetFocusElement();
	for (int32 i = 0; i < GetRowCount(); i++)
	{
		const ControlRow *row = rows[static_cast<std::size_t>(i)].get();
		if ((focus == row->binding1) || (focus == row->binding2))
		{
			*index = i;
			*second = (focus == row->binding2);
			return (true);
		}
	}

	return (false);
}

void ControlSettingsWindow::FocusBox(int32 index, bool second)
{
	const ControlRow *row = rows[static_cast<std::size_t>(index)].get();
	SetFocusElement((second) ? row->binding2 : row->binding1);
	EnsureRowVisible(index);
}

bool ControlSettingsWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	// During a capture even Escape and Tab go to the base class, so they neither cancel the window
	// nor move the focus here while a box waits.
	if ((eventType != kEventKeyDown) || (capturing)) return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));

	if (key == kKeyCodeEscape)
	{
		cancelButton->Trigger();
		return (true);
	}

	// The range test relies on the Right and Up codes lying between Left and Down; the switch
	// below leaves Down to its default case.
	if ((key != kKeyCodeTab) && ((key < kKeyCodeLeftArrow) || (key > kKeyCodeDownArrow))) return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));

	int32 index = 0;
	bool second = false;
	// With no box focused, as when there are no rows, the key is used up without effect and
	// FocusBox gets no invalid index.
	if (!FindFocusBox(&index, &second)) return (true);

	int32 last = GetRowCount() - 1;
	switch (key)
	{
		case kKeyCodeTab:
			// Tab visits both boxes of a row, then the next row's first, and wraps from the last
			// row to row 0; the arrows stop at the edges.
			if (!second) FocusBox(index, true);
			else FocusBox((index < last) ? index + 1 : 0, false);
			break;

		case kKeyCodeLeftArrow:
			if (second) FocusBox(index, false);
			break;

		case kKeyCodeRightArrow:
			if (!second) FocusBox(index, true);
			break;

		case kKeyCodeUpArrow:
			if (index > 0) FocusBox(index - 1, second);
			break;

		default:
			if (index < last) FocusBox(index + 1, second);
			break;
	}

	return (true);
}

void ControlSettingsWindow::ApplyBindings() const
{
	if (!TheInputMgr) return;

	// Only the listed actions are cleared: the hidden ones, the engine's escape among them, keep their controls.
	for (const std::unique_ptr<ControlRow>& row : rows) TheInputMgr->ClearActionControls(row->action);

	// The boxes are applied only after the listed actions have lost their controls, so a control
	// taken off a box and put in no other does not keep its old action.
	for (const std::unique_ptr<ControlRow>& row : rows)
	{
		for (const ControlBindingElement *box : {row->binding1, row->binding2})
		{
			InputControl *control = box->GetControl();
			if (control) control->SetControlAction(row->action);
		}
	}
}

void ControlSettingsWindow::HandleElementTrigger(Element *element)
{
	if (element == okButton)
	{
		// The input manager must have the new bindings before SaveBindings writes them, and the
		// variables their new values before SaveVariables.
		ApplyBindings();
		SetIntegerVariable("sensitivity", sensitivitySlider->GetValue() + 1);
		SetIntegerVariable("invertMouse", invertBox->GetValue());
		SetIntegerVariable("smoothMouse", smoothBox->GetValue());
		SaveVariables();
		SaveBindings();
		CallCompletionProc(this);
		Close();
	}
	else if (element == cancelButton)
	{
		CallCompletionProc(this);
		Close();
	}
	else if (element == scrollBar)
	{
		UpdateScroll();
	}
	else if (element == sensitivitySlider)
	{
		SetNumberText(sensitivityText, sensitivitySlider->GetValue() + 1);
	}
}
