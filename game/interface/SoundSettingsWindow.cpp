/*
 * Lets the player set the effects and music volumes and reverb. A slider writes its variable as it
 * moves, so the constructor first notes the opening volumes for Cancel to restore. The check box
 * is read on OK alone. OK and Cancel both end by calling the completion procedure and then
 * closing.
 */
#include "game/interface/SoundSettingsWindow.h"

#include <new>

#include "effects/C4Sound.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/DialogElements.h"

using namespace C4;
using namespace DialogElements;

SoundSettingsWindow *theSoundSettingsWindow = nullptr;

namespace
{
	bool ReverbOn()
	{
		return ((TheSoundMgr) && ((TheSoundMgr->GetSoundFlags() & kSoundReverb) != 0));
	}
}

// Both volumes count as 100 when their variable is missing. They are read before the sliders
// exist, since moving a slider overwrites the variables.
SoundSettingsWindow::SoundSettingsWindow() : Singleton<SoundSettingsWindow>(theSoundSettingsWindow), ArenaWindow(kWindowWidth, kWindowHeight, GetLabel(StringID('ASET')), kDialogWindowFlags), openingEffects(GetIntegerVariable("volumeEffects", 100)), openingMusic(GetIntegerVariable("volumeMusic", 100))
{
	okButton = AddDefaultButton(this, StringID('BTTN', 'OKAY'));
	cancelButton = AddCancelButton(this);

	AddLabel(this, 12.0F, 10.0F, StringID('ASET', 'EVOL'));
	effectsText = AddText(this, 228.0F, 28.0F, nullptr);
	SetNumberText(effectsText, openingEffects);
	effectsSlider = AddSlider(this, 12.0F, 32.0F, 208.0F, 100, openingEffects);

	AddLabel(this, 12.0F, 58.0F, StringID('ASET', 'MVOL'));
	musicText = AddText(this, 228.0F, 76.0F, nullptr);
	SetNumberText(musicText, openingMusic);
	musicSlider = AddSlider(this, 12.0F, 80.0F, 208.0F, 100, openingMusic);

	reverbBox = AddCheckBox(this, 30.0F, 120.0F, StringID('ASET', 'RVRB'), ReverbOn());
}

SoundSettingsWindow::~SoundSettingsWindow() = default;

void SoundSettingsWindow::Open()
{
	OpenWindow(theSoundSettingsWindow);
}

bool SoundSettingsWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	// The dialog keys go first; a key they leave unused goes on to the base window.
	if (HandleDialogKey(eventType, key, okButton, cancelButton)) return (true);
	return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void SoundSettingsWindow::HandleElementTrigger(Element *element)
{
	if (element == effectsSlider)
	{
		SetNumberText(effectsText, effectsSlider->GetValue());
		SetIntegerVariable("volumeEffects", effectsSlider->GetValue());
	}
	else if (element == musicSlider)
	{
		SetNumberText(musicText, musicSlider->GetValue());
		SetIntegerVariable("volumeMusic", musicSlider->GetValue());
	}
	else if (element == okButton)
	{
		SetIntegerVariable("volumeEffects", effectsSlider->GetValue());
		SetIntegerVariable("volumeMusic", musicSlider->GetValue());
		SetIntegerVariable("soundReverb", reverbBox->GetValue());
		// Saving comes after all three variables are set, so one save holds them all.
		SaveVariables();
		CallCompletionProc(this);
		Close();
	}
	else if (element == cancelButton)
	{
		// The sliders may have changed these two variables already, so they are written back;
		// nothing is saved here. Reverb takes the sound manager's present state, not the box's.
		SetIntegerVariable("volumeEffects", openingEffects);
		SetIntegerVariable("volumeMusic", openingMusic);
		SetIntegerVariable("soundReverb", (ReverbOn()) ? 1 : 0);
		CallCompletionProc(this);
		Close();
	}
}
