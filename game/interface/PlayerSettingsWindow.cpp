/*
 * Loads engine variables into the dialog's controls on construction and writes them back only when
 * OK is triggered, so Cancel discards every edit. The colour box opens a picker as a subwindow,
 * and ColorPicked brings its colour back to the box, where it too waits for OK. GetTrimmedName
 * serves both InterfaceTask, which enables OK only for a usable name, and the saving code, so both
 * judge the name alike.
 */
#include "game/interface/PlayerSettingsWindow.h"

#include <new>

#include "core/C4Engine.h"
#include "core/C4Text.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/DialogElements.h"
#include "game/world/ArenaPlayer.h"

using namespace C4;
using namespace DialogElements;

PlayerSettingsWindow *thePlayerSettingsWindow = nullptr;

namespace
{
	// A missing engine or variable reads as an empty string, so callers can pass the result on
	// without a null test.
	const char *GetTextVariable(const char *name)
	{
		const Variable *variable = (TheEngine) ? TheEngine->GetVariable(name) : nullptr;
		return ((variable) ? variable->GetValue() : "");
	}

	// Without the engine or the variable the value is dropped; nothing is created here.
	void SetTextVariable(const char *name, const char *value)
	{
		Variable *variable = (TheEngine) ? TheEngine->GetVariable(name) : nullptr;
		if (variable) variable->SetValue(value);
	}
}

PlayerSettingsWindow::PlayerSettingsWindow() : Singleton<PlayerSettingsWindow>(thePlayerSettingsWindow), ArenaWindow(kWindowWidth, kWindowHeight, GetLabel(StringID('PSET')), kDialogWindowFlags)
{
	okButton = AddDefaultButton(this, StringID('BTTN', 'OKAY'));
	cancelButton = AddCancelButton(this);

	AddHeading(this, 8.0F, 12.0F, 272.0F, StringID('PSET', 'NAME'));
	nameBox = new EditableTextElement(256.0F, 13.0F, kMaxNameLength, GuiFont());
	nameBox->SetElementPosition(Point3D(16.0F, 44.0F, 0.0F));
	nameBox->SetText(GetTextVariable("playerName"));
	AppendSubElement(nameBox);
	SetFocusElement(nameBox);

	AddHeading(this, 8.0F, 92.0F, 272.0F, StringID('PSET', 'AUTO'));
	weaponSwitchBox = AddCheckBox(this, 34.0F, 124.0F, StringID('PSET', 'AUTO', 'WEAP'), GetIntegerVariable("weaponSwitch") != 0);
	betterSwitchBox = AddCheckBox(this, 34.0F, 142.0F, StringID('PSET', 'AUTO', 'BTTR'), GetIntegerVariable("weaponBetterSwitch") != 0);
	ammoSwitchBox = AddCheckBox(this, 34.0F, 160.0F, StringID('PSET', 'AUTO', 'AMMO'), GetIntegerVariable("weaponAmmoSwitch") != 0);

	AddHeading(this, 8.0F, 200.0F, 272.0F, StringID('PSET', 'OPTN'));
	chatOpenBox = AddCheckBox(this, 34.0F, 232.0F, StringID('PSET', 'OPTN', 'CHAT'), GetIntegerVariable("chatOpen") != 0);

	AddHeading(this, 338.0F, 12.0F, 200.0F, StringID('PSET', 'CROS'));
	TextElement *colorLabel = AddLabel(this, 346.0F, 44.0F, StringID('PSET', 'CROS', 'CCOL'));

	// A colour text that does not read as six digits leaves the box white, as the crosshair stays white then.
	ColorRGBA color = K::opaque;
	color.SetHexString(GetTextVariable("crossColor"));
	colorBox = new ColorBoxElement(20.0F, 13.0F, color);
	// The box follows the translated label, whose width is known only at run time. The label
	// starts at 346, so 356 plus its width leaves a gap of 10: a label 60 wide puts the box at
	// 416.
	colorBox->SetElementPosition(Point3D(colorLabel->GetFormattedTextWidth() + 356.0F, 44.0F, 0.0F));
	AppendSubElement(colorBox);

	AddLabel(this, 346.0F, 72.0F, StringID('PSET', 'CROS', 'CSIZ'));
	sizeSlider = AddSlider(this, 346.0F, 94.0F, 180.0F, 8, GetIntegerVariable("crossSize", 1));

	AddLabel(this, 346.0F, 118.0F, StringID('PSET', 'CROS', 'CROS'));
	// The border has the picker's exact size and position, so the two must be moved together.
	BorderElement *pickerBorder = new BorderElement(CrosshairPickerElement::kPickerWidth, CrosshairPickerElement::kPickerHeight, 1);
	pickerBorder->SetElementPosition(Point3D(346.0F, 134.0F, 0.0F));
	AppendSubElement(pickerBorder);

	crosshairPicker = new CrosshairPickerElement(GetIntegerVariable("crossType", 2));
	crosshairPicker->SetElementPosition(Point3D(346.0F, 134.0F, 0.0F));
	AppendSubElement(crosshairPicker);
}

PlayerSettingsWindow::~PlayerSettingsWindow() = default;

void PlayerSettingsWindow::Open()
{
	OpenWindow(thePlayerSettingsWindow);
}

// Taking the array by reference fixes its size at compile time, so a caller cannot pass a shorter
// buffer.
void PlayerSettingsWindow::GetTrimmedName(char (&name)[kMaxNameLength + 1]) const
{
	// The rule every machine applies to a rename from the network as well.
	static_assert(kMaxNameLength == kMaxPlayerNameLength, "the settings take the names a player record holds");
	ArenaPlayer::MakePlayerName(nameBox->GetText(), name);
}

bool PlayerSettingsWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	// The colour picker, while open, takes Enter and Escape itself.
	Window *subwindow = GetActiveSubwindow();
	if (((!subwindow) || (!subwindow->Visible())) && (HandleDialogKey(eventType, key, okButton, cancelButton))) return (true);
	return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void PlayerSettingsWindow::InterfaceTask()
{
	char name[kMaxNameLength + 1];
	GetTrimmedName(name);
	if (name[0] != 0) okButton->Enable();
	else okButton->Disable();

	ArenaWindow::InterfaceTask();
}

void PlayerSettingsWindow::HandleElementTrigger(Element *element)
{
	if (element == okButton)
	{
		char name[kMaxNameLength + 1];
		GetTrimmedName(name);
		// The name is tested again because the button's state is only as recent as the last
		// InterfaceTask, and the text may have changed since.
		if (name[0] == 0) return;

		// Six digits and the terminating zero.
		char hex[7];
		colorBox->GetColor().GetHexString(hex);

		SetTextVariable("playerName", name);
		SetTextVariable("crossColor", hex);
		SetIntegerVariable("crossType", crosshairPicker->GetSelection());
		SetIntegerVariable("crossSize", sizeSlider->GetValue());
		SetIntegerVariable("chatOpen", chatOpenBox->GetValue());
		SetIntegerVariable("weaponSwitch", weaponSwitchBox->GetValue());
		SetIntegerVariable("weaponBetterSwitch", betterSwitchBox->GetValue());
		SetIntegerVariable("weaponAmmoSwitch", ammoSwitchBox->GetValue());
		// Saving follows the last assignment, so that it covers all the new values.
		SaveVariables();

		// The completion procedure receives this window, so it must run before the deletion. When
		// the main menu opened the dialog, this call is what brings the menu back.
		CallCompletionProc(this);
		delete this;
	}
	else if (element == cancelButton)
	{
		// Cancel completes in the same way but writes no variable, so the opener gets control back
		// in either case.
		CallCompletionProc(this);
		delete this;
	}
	else if (element == colorBox)
	{
		ColorPicker *picker = new (std::nothrow) ColorPicker(GetLabel(StringID('PSET', 'CROS', 'CPCK')), colorBox->GetColor(), 0, GetLabel(StringID('BTTN', 'OKAY')), GetLabel(StringID('BTTN', 'CANC')));
		if (!picker) return;

		// The cookie carries this window to the static ColorPicked, which has no object of its
		// own.
		picker->SetCompletionProc(&ColorPicked, this);
		// Centres the picker in coordinates relative to this window, since it is added as a
		// subwindow.
		picker->SetElementPosition(Point3D((kWindowWidth - ColorPicker::kPickerWidth) * 0.5F, (kWindowHeight - ColorPicker::kPickerHeight) * 0.5F, 0.0F));
		AddSubwindow(picker);
	}
}

void PlayerSettingsWindow::ColorPicked(Window *picker, void *cookie)
{
	// Both casts rely on the registration in HandleElementTrigger, which pairs this procedure with
	// a ColorPicker and passes the settings window as the cookie.
	PlayerSettingsWindow *window = static_cast<PlayerSettingsWindow *>(cookie);
	window->colorBox->SetColor(static_cast<ColorPicker *>(picker)->GetColor());
}
