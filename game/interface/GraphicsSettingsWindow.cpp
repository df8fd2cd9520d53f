/*
 * Builds the graphics dialog from the state of the display and graphics managers, and turns its
 * controls back into engine variables and a display mode. The constructor reads the managers once;
 * after that the controls hold the pending choices until Apply reads them. Apply writes the
 * rendering variables first, then changes the display mode or restarts the graphics manager, and
 * finally records what the display reports. HandleElementTrigger is the hub: the buttons, a double
 * click in the mode list and the anisotropy slider all arrive there, and saving follows Apply
 * because Apply sets the variables to be saved.
 */
#include "game/interface/GraphicsSettingsWindow.h"

#include <cstdio>

#include "core/C4Engine.h"
#include "interface/C4Display.h"
#include "interface/C4Graphics.h"
#include "interface/C4InterfaceMgr.h"

#include "game/interface/DialogElements.h"

using namespace C4;
using namespace DialogElements;

GraphicsSettingsWindow *theGraphicsSettingsWindow = nullptr;

namespace
{
	constexpr float kMenuHeight = 13.0F;

	// The samples menu's items after 'OFF ', each offered only while the device supports that many samples.
	struct SampleItem
	{
		Type code;
		int32 samples;
	};

	// Entry i belongs to menu item i + 1, since item 0 is 'OFF '. The counts must stay in
	// ascending order: the device's limit then cuts items only from the end, and the indices of
	// those left still match the table.
	constexpr SampleItem sampleItemTable[] = {{'2   ', 2}, {'4   ', 4}, {'8   ', 8}};

	bool RenderOptionSet(uint32 flag)
	{
		return ((TheGraphicsMgr) && ((TheGraphicsMgr->GetRenderOptionFlags() & flag) != 0));
	}

	// The index of the first (or last) offered mode of a size; −1 when none has it.
	int32 FindDisplayMode(int32 width, int32 height, bool last)
	{
		// With last false the scan stops at the first match; with last true it runs on, so a later
		// mode of the same size replaces an earlier one.
		int32 found = -1;
		for (int32 i = 0; i < DisplayMgr::GetDisplayModeCount(); i++)
		{
			const DisplayMode *mode = DisplayMgr::GetDisplayMode(i);
			if ((mode->width != width) || (mode->height != height)) continue;

			found = i;
			if (!last) break;
		}

		return (found);
	}

	PopupMenuElement *AddMenu(Element *window, float x, float y, float width)
	{
		PopupMenuElement *menu = new PopupMenuElement(width, kMenuHeight, GuiFont());
		menu->SetItemHeight(kMenuHeight);
		menu->SetElementPosition(Point3D(x, y, 0.0F));
		window->AppendSubElement(menu);
		return (menu);
	}
}

GraphicsSettingsWindow::GraphicsSettingsWindow() : Singleton<GraphicsSettingsWindow>(theGraphicsSettingsWindow), ArenaWindow(kWindowWidth, kWindowHeight, GetLabel(StringID('GSET')), kDialogWindowFlags)
{
	okButton = AddDefaultButton(this, StringID('BTTN', 'OKAY'));
	cancelButton = AddCancelButton(this);
	applyButton = AddButton(this, Point3D(90.0F, kWindowHeight - 28.0F, 0.0F), StringID('BTTN', 'APLY'));

	// The display.
	AddHeading(this, 8.0F, 12.0F, 268.0F, StringID('GSET', 'DISP'));
	AddLabel(this, 16.0F, 44.0F, StringID('GSET', 'RESO'));

	modeList = AddListBox(this, 16.0F, 63.0F, 138.0F, 156.0F, 12, 1);
	// One item is added for each mode, in the engine's order, so a list index is also a display
	// mode index. SelectDisplayMode and Apply use it as such; sorting or filtering the list would
	// break both.
	for (int32 i = 0; i < DisplayMgr::GetDisplayModeCount(); i++)
	{
		const DisplayMode *mode = DisplayMgr::GetDisplayMode(i);
		char text[32];
		std::snprintf(text, sizeof(text), "%d x %d", mode->width, mode->height);
		modeList->AddListItem(new ListBoxItem(text));
	}

	SetFocusElement(modeList);
	SelectDisplayMode();

	uint32 displayFlags = (TheDisplayMgr) ? TheDisplayMgr->GetDisplayFlags() : 0;
	fullScreenBox = AddCheckBox(this, 34.0F, 240.0F, StringID('GSET', 'FULL'), (displayFlags & kDisplayFullScreen) != 0);
	syncBox = AddCheckBox(this, 34.0F, 258.0F, StringID('GSET', 'SYNC'), (displayFlags & kDisplaySync) != 0);

	AddLabel(this, 16.0F, 286.0F, StringID('GSET', 'BRIT'));
	brightnessSlider = AddSlider(this, 16.0F, 308.0F, 160.0F, 40, 0);

	TextElement *samplesLabel = AddLabel(this, 16.0F, 338.0F, StringID('GSET', 'SAMP'));
	// The menu starts 8 pixels after the end of the label, which itself starts at 16, so a longer
	// label text pushes the menu to the right.
	samplesMenu = AddMenu(this, samplesLabel->GetFormattedTextWidth() + 24.0F, 338.0F, 120.0F);
	samplesMenu->AddMenuItem(GetLabel(StringID('GSET', 'SAMP', 'OFF ')));
	int32 maxSamples = (TheGraphicsMgr) ? TheGraphicsMgr->GetMaxSamples() : 1;
	int32 currentSamples = (TheDisplayMgr) ? TheDisplayMgr->GetDisplaySamples() : 1;
	// Stays 0, the 'OFF ' item, when the display's sample count is not in the table, as with 1
	// sample.
	int32 samplesIndex = 0;
	for (int32 i = 0; i < 3; i++)
	{
		const SampleItem& item = sampleItemTable[i];
		// With a limit of 4 the menu holds off, 2 and 4 at indices 0, 1 and 2; a display running 4
		// samples then selects index 2.
		if (maxSamples >= item.samples) samplesMenu->AddMenuItem(GetLabel(StringID('GSET', 'SAMP', item.code)));
		if (currentSamples == item.samples) samplesIndex = i + 1;
	}

	samplesMenu->SetSelection(samplesIndex);

	// The rendering options.
	AddHeading(this, 288.0F, 12.0F, 264.0F, StringID('GSET', 'REND'));
	TextElement *detailLabel = AddLabel(this, 296.0F, 44.0F, StringID('GSET', 'REND', 'TDET'));
	textureDetailMenu = AddMenu(this, detailLabel->GetFormattedTextWidth() + 304.0F, 44.0F, 60.0F);
	// The order of the three items is the meaning of the level: 0 is high, 1 medium and 2 low.
	// Apply writes the selected index to the variable unchanged.
	textureDetailMenu->AddMenuItem(GetLabel(StringID('GSET', 'REND', 'TDET', 'HIGH')));
	textureDetailMenu->AddMenuItem(GetLabel(StringID('GSET', 'REND', 'TDET', 'MEDI')));
	textureDetailMenu->AddMenuItem(GetLabel(StringID('GSET', 'REND', 'TDET', 'LOW ')));
	textureDetailMenu->SetSelection((TheGraphicsMgr) ? TheGraphicsMgr->GetTextureDetailLevel() : 0);

	trilinearBox = AddCheckBox(this, 314.0F, 72.0F, StringID('GSET', 'REND', 'TRIL'), RenderOptionSet(kRenderOptionTextureTrilinear));

	int32 anisotropy = (TheGraphicsMgr) ? TheGraphicsMgr->GetTextureAnisotropy() : 1;
	AddLabel(this, 296.0F, 100.0F, StringID('GSET', 'REND', 'ANIS'));
	// The slider counts from 0 to 15 while anisotropy runs from 1 to 16, so 1 is taken off here
	// and added again wherever the slider is read.
	anisotropySlider = AddSlider(this, 296.0F, 122.0F, 200.0F, 15, anisotropy - 1);
	anisotropyText = AddText(this, 504.0F, 117.0F, nullptr);
	SetNumberText(anisotropyText, anisotropy);

	normalBox = AddCheckBox(this, 314.0F, 166.0F, StringID('GSET', 'REND', 'NRML'), RenderOptionSet(kRenderOptionNormalizeBumps));
	parallaxBox = AddCheckBox(this, 314.0F, 184.0F, StringID('GSET', 'REND', 'PLAX'), RenderOptionSet(kRenderOptionParallaxMapping));
	horizonBox = AddCheckBox(this, 314.0F, 202.0F, StringID('GSET', 'REND', 'HRZN'), RenderOptionSet(kRenderOptionHorizonMapping));
	microfacetBox = AddCheckBox(this, 314.0F, 220.0F, StringID('GSET', 'REND', 'MFCT'), RenderOptionSet(kRenderOptionMicrofacetShading));

	// Post-processing.
	AddHeading(this, 288.0F, 254.0F, 264.0F, StringID('GSET', 'POST'));
	glowBox = AddCheckBox(this, 314.0F, 286.0F, StringID('GSET', 'POST', 'GLOW'), RenderOptionSet(kRenderOptionGlowEffects));
	motionBlurBox = AddCheckBox(this, 314.0F, 304.0F, StringID('GSET', 'POST', 'BLUR'), RenderOptionSet(kRenderOptionMotionBlur));
}

GraphicsSettingsWindow::~GraphicsSettingsWindow() = default;

void GraphicsSettingsWindow::Open()
{
	OpenWindow(theGraphicsSettingsWindow);
}

void GraphicsSettingsWindow::SelectDisplayMode()
{
	// Without a display manager the list keeps the selection it has.
	if (TheDisplayMgr) modeList->SetSelection(FindDisplayMode(TheDisplayMgr->GetDisplayWidth(), TheDisplayMgr->GetDisplayHeight(), true));
}

CheckBoxElement *GraphicsSettingsWindow::GetRenderOptionBox(uint32 flag) const
{
	switch (flag)
	{
		case kRenderOptionTextureTrilinear: return (trilinearBox);
		case kRenderOptionNormalizeBumps: return (normalBox);
		case kRenderOptionParallaxMapping: return (parallaxBox);
		case kRenderOptionHorizonMapping: return (horizonBox);
		case kRenderOptionMicrofacetShading: return (microfacetBox);
		case kRenderOptionGlowEffects: return (glowBox);
		case kRenderOptionMotionBlur: return (motionBlurBox);
		default: return (nullptr);
	}
}

bool GraphicsSettingsWindow::Apply()
{
	constexpr uint32 kPostFlags = kRenderOptionGlowEffects | kRenderOptionMotionBlur;
	// Read before the variables are written, so that the comparison further down shows which flags
	// those writes changed.
	uint32 previousFlags = (TheGraphicsMgr) ? TheGraphicsMgr->GetRenderOptionFlags() : 0;

	SetIntegerVariable("textureDetailLevel", textureDetailMenu->GetSelection());
	SetIntegerVariable("textureTrilinear", trilinearBox->GetValue());
	SetIntegerVariable("textureAnisotropy", anisotropySlider->GetValue() + 1);
	SetIntegerVariable("renderNormalizeBumps", normalBox->GetValue());
	SetIntegerVariable("renderParallaxMapping", parallaxBox->GetValue());
	SetIntegerVariable("renderHorizonMapping", horizonBox->GetValue());
	SetIntegerVariable("renderMicrofacetShading", microfacetBox->GetValue());
	SetIntegerVariable("postGlowEffects", glowBox->GetValue());
	SetIntegerVariable("postMotionBlur", motionBlurBox->GetValue());

	// The rendering variables are already set at this point; only the display part is left out.
	if (!TheDisplayMgr) return (false);

	// Without a selection (the display's size is none of the modes) the current size is kept.
	const DisplayMode *selected = DisplayMgr::GetDisplayMode(modeList->GetSelection());
	// The mode is copied, so the comparisons after the switch still have the size that was asked
	// for.
	DisplayMode mode = (selected) ? *selected : DisplayMode{TheDisplayMgr->GetDisplayWidth(), TheDisplayMgr->GetDisplayHeight()};
	uint32 flags = 0;
	if (fullScreenBox->GetValue() != 0) flags |= kDisplayFullScreen;
	if (syncBox->GetValue() != 0) flags |= kDisplaySync;
	int32 samplesIndex = samplesMenu->GetSelection();
	// Index 2 takes table entry 1, which is 4 samples. Index 0, or one outside the table, means 1
	// sample.
	int32 samples = ((samplesIndex >= 1) && (samplesIndex <= 3)) ? sampleItemTable[samplesIndex - 1].samples : 1;

	// All four properties must match for the switch to be skipped, so a change of sync alone still
	// sets the mode.
	if ((mode.width == TheDisplayMgr->GetDisplayWidth()) && (mode.height == TheDisplayMgr->GetDisplayHeight()) && (samples == TheDisplayMgr->GetDisplaySamples()) && (flags == TheDisplayMgr->GetDisplayFlags()))
	{
		// Post-processing takes a change only when the graphics manager starts.
		if ((TheGraphicsMgr) && (((TheGraphicsMgr->GetRenderOptionFlags() ^ previousFlags) & kPostFlags) != 0))
		{
			// The old manager has to go before New can start another that takes up the changed
			// flags. For example, glow switched off leaves its bit set in the exclusive-or, which
			// leads here.
			Manager<GraphicsMgr>::Delete();
			if ((Manager<GraphicsMgr>::New() != kEngineOkay) && (TheEngine)) TheEngine->Report("The graphics manager could not be restarted", kReportError);
		}

		return (false);
	}

	EngineResult result = TheDisplayMgr->SetDisplayMode(mode, samples, flags);

	// The size is read back from the display, as it may differ from the one requested.
	int32 width = TheDisplayMgr->GetDisplayWidth();
	int32 height = TheDisplayMgr->GetDisplayHeight();
	if ((width != mode.width) || (height != mode.height))
	{
		int32 index = FindDisplayMode(width, height, false);
		// The list moves to the size in use, so the next Apply does not ask for the refused mode
		// again. If no listed mode has that size, the selection stays.
		if (index >= 0) modeList->SetSelection(index);
	}

	// What the display really took, so a refused mode is not kept for the next start.
	uint32 displayFlags = TheDisplayMgr->GetDisplayFlags();
	SetIntegerVariable("displayWidth", width);
	SetIntegerVariable("displayHeight", height);
	SetIntegerVariable("displaySamples", TheDisplayMgr->GetDisplaySamples());
	SetIntegerVariable("displayFull", ((displayFlags & kDisplayFullScreen) != 0) ? 1 : 0);
	SetIntegerVariable("displaySync", ((displayFlags & kDisplaySync) != 0) ? 1 : 0);
	return (result == kEngineOkay);
}

bool GraphicsSettingsWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	// Returns without touching a member, because the triggered button may already have closed the
	// window.
	if (HandleDialogKey(eventType, key, okButton, cancelButton)) return (true);
	return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void GraphicsSettingsWindow::HandleElementTrigger(Element *element)
{
	if (element == okButton)
	{
		// The result is not looked at: OK saves and closes even when the display refused the mode.
		Apply();
		SaveVariables();
		// The completion call comes before Close, while the window can still be passed to it.
		CallCompletionProc(this);
		Close();
	}
	else if (element == applyButton)
	{
		Apply();
		SaveVariables();
	}
	else if (element == cancelButton)
	{
		// Cancel makes the same completion call as OK, so the call alone does not tell which
		// button ended the dialog.
		CallCompletionProc(this);
		Close();
	}
	else if (element == modeList)
	{
		// Going through the button gives a double click the same path as Apply, including the
		// save.
		if (modeList->DoubleClicked()) applyButton->Trigger();
	}
	else if (element == anisotropySlider)
	{
		// Slider position 0 is shown as 1 and position 15 as 16.
		SetNumberText(anisotropyText, anisotropySlider->GetValue() + 1);
	}
}
