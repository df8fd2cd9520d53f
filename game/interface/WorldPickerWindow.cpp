/*
 * Lets the player pick a world and starts a single-player or hosted game in it. The shared base
 * fills the list from a string table, keeps the preview in step with the selection and handles
 * Cancel; each derived window adds its start button and passes other elements and keys on to the
 * base. Starting a game follows a fixed order: copy the world's name, read what is still needed
 * from the elements, delete the window, then call the application. A failed start is reported and
 * brings the main menu back.
 */
#include "game/interface/WorldPickerWindow.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "interface/C4InterfaceMgr.h"
#include "network/C4Messages.h"

#include "game/interface/DialogElements.h"
#include "game/interface/MainMenuWindow.h"
#include "game/world/ArenaApplication.h"

using namespace C4;
using namespace DialogElements;

NewGameWindow *theNewGameWindow = nullptr;
HostGameWindow *theHostGameWindow = nullptr;

namespace
{
	// The text after the last '/': the name a list shows for a resource.
	const char *GetFileName(const char *name)
	{
		// A name without a slash is shown whole; "a/b/c" shows as "c".
		const char *slash = std::strrchr(name, '/');
		return ((slash) ? slash + 1 : name);
	}
}

WorldPickerWindow::WorldPickerWindow() : ArenaWindow(kWindowWidth, kWindowHeight, nullptr, kDialogWindowFlags)
{
	cancelButton = AddCancelButton(this);
	AddLabel(this, 16.0F, 10.0F, StringID('STRT', 'WRLD'));

	worldList = AddListBox(this, 16.0F, 29.0F, 168.0F, 104.0F, 8, 0);
	SetFocusElement(worldList);

	BorderElement *previewBorder = new BorderElement(320.0F, 240.0F, 1);
	previewBorder->SetElementPosition(Point3D(212.0F, 12.0F, 0.0F));
	AppendSubElement(previewBorder);

	previewImage = new ImageElement(320.0F, 240.0F, ImageElement::kBlackTexture);
	previewImage->SetElementPosition(Point3D(212.0F, 12.0F, 0.0F));
	AppendSubElement(previewImage);

	// Every entry names a world; one that a window could not hand on whole is left out, not cut.
	worldTable = new StringTable("game/Worlds");
	for (int32 entry = 0; entry < worldTable->GetEntryCount(); entry++)
	{
		const char *name = worldTable->GetEntryString(entry);
		if ((Text::GetTextLength(name) > kMaxWorldNameLength) || (!Text::PlainResourceName(name, true))) continue;

		worldList->AddListItem(new ListBoxItem(GetFileName(name)));
		// Skipped entries shift the list against the table, so each item records its entry. If
		// entry 1 of three is left out, the items 0 and 1 stand for entries 0 and 2. An item added
		// without this push would make every later selection name the wrong world.
		itemEntry.push_back(entry);
	}

	// No item has index -1, so the first UpdatePreview loads a texture for any real selection.
	// With nothing selected the index matches and the black texture stays.
	previewIndex = -1;
	worldList->SetSelection(0);
	UpdatePreview();
}

WorldPickerWindow::~WorldPickerWindow()
{
	delete worldTable;
}

const char *WorldPickerWindow::GetSelectedWorld() const
{
	int32 index = worldList->GetSelection();
	// The selection is -1 without a choice, and the upper check keeps an index outside itemEntry
	// from being read.
	if ((index < 0) || (index >= static_cast<int32>(itemEntry.size()))) return (nullptr);

	int32 entry = itemEntry[index];
	return ((entry < worldTable->GetEntryCount()) ? worldTable->GetEntryString(entry) : nullptr);
}

bool WorldPickerWindow::CopySelectedWorld(char (&name)[kMaxWorldNameLength + 1]) const
{
	const char *world = GetSelectedWorld();
	if (!world) return (false);

	// The constructor listed no name longer than kMaxWorldNameLength, so the copy is whole: at
	// most 95 characters and the terminator in 96 bytes.
	Text::CopyText(world, name, kMaxWorldNameLength);
	return (true);
}

void WorldPickerWindow::UpdatePreview()
{
	int32 selection = worldList->GetSelection();
	// Called after each key the window used, so an unchanged selection returns before the texture
	// is set again.
	if (selection == previewIndex) return;

	previewIndex = selection;
	previewImage->SetTexture(GetSelectedWorld());
}

bool WorldPickerWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	if (eventType != kEventKeyDown) return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));

	if (key == kKeyCodeEscape)
	{
		cancelButton->Trigger();
		return (true);
	}

	// The base window must handle the key first, because that is what moves the selection the
	// preview then reads.
	if (!ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers)) return (false);

	UpdatePreview();
	return (true);
}

void WorldPickerWindow::HandleElementTrigger(Element *element)
{
	if (element == cancelButton)
	{
		CallCompletionProc(this);
		// The window is gone after this, so a derived class that passes an element here must not
		// touch its members afterwards.
		delete this;
	}
	else if (element == worldList)
	{
		UpdatePreview();
	}
}

// Static because its callers have deleted their window by now; the world name must therefore be
// their own copy.
void WorldPickerWindow::ReportStartFailure(const StringID& label, const char *worldName, EngineResult result)
{
	if (result == kEngineOkay) return;

	ArenaApplication::ReportGameFailure(label, worldName, result);
	MainMenuWindow::Open();
}

NewGameWindow::NewGameWindow() : Singleton<NewGameWindow>(theNewGameWindow)
{
	// The base is built without a title, so each derived window sets its own.
	SetWindowTitle(GetLabel(StringID('NGAM')));
	startButton = AddDefaultButton(this, StringID('BTTN', 'STRT'));
}

NewGameWindow::~NewGameWindow() = default;

void NewGameWindow::Open()
{
	if (theNewGameWindow)
	{
		// A second request brings the existing window to the front and makes no other.
		if (TheInterfaceMgr) TheInterfaceMgr->SetActiveWindow(theNewGameWindow);
		return;
	}

	if (!TheArenaApplication) return;

	NewGameWindow *window = new (std::nothrow) NewGameWindow;
	if (window) TheArenaApplication->AddWindow(window);
}

bool NewGameWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	if ((eventType == kEventKeyDown) && (key == kKeyCodeEnter))
	{
		startButton->Trigger();
		return (true);
	}

	return (WorldPickerWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void NewGameWindow::HandleElementTrigger(Element *element)
{
	if (element != startButton)
	{
		WorldPickerWindow::HandleElementTrigger(element);
		return;
	}

	// The name must outlive the window, which owns the table it comes from.
	char name[kMaxWorldNameLength + 1];
	// Without a selected world nothing happens and the window stays open.
	if (!CopySelectedWorld(name)) return;

	delete this;

	// The completion procedure is not called, so the menu stays closed while the game runs, unless it fails.
	if (TheArenaApplication) ReportStartFailure(StringID('STRT', 'FAIL'), name, TheArenaApplication->StartSinglePlayer(name));
}

void NewGameWindow::InterfaceTask()
{
	// The constructor selects the first item, so a list with a world in it starts the game on the
	// first call. The trigger deletes the window, so no code that uses a member may follow it.
	if (GetWorldList()->GetSelection() >= 0) HandleElementTrigger(startButton);
	else startButton->Disable();
}

HostGameWindow::HostGameWindow() : Singleton<HostGameWindow>(theHostGameWindow)
{
	SetWindowTitle(GetLabel(StringID('HOST')));

	hostButton = AddDefaultButton(this, StringID('BTTN', 'HOST'));

	AddLabel(this, 16.0F, 171.0F, StringID('HOST', 'GAME'));
	gameNameBox = new EditableTextElement(168.0F, 13.0F, kMaxGameNameLength, GuiFont());
	gameNameBox->SetElementPosition(Point3D(16.0F, 189.0F, 0.0F));
	const Variable *gameName = (TheEngine) ? TheEngine->GetVariable("gameName") : nullptr;
	gameNameBox->SetText((gameName) ? gameName->GetValue() : "");
	AppendSubElement(gameNameBox);

	TextElement *maxLabel = AddLabel(this, 16.0F, 223.0F, StringID('HOST', 'MAXP'));
	maxPlayersBox = new EditableTextElement(32.0F, 13.0F, 2, GuiFont());
	// The label starts at 16, so the box lies 8 beyond the end of its text, however long the
	// translation is.
	maxPlayersBox->SetElementPosition(Point3D(maxLabel->GetFormattedTextWidth() + 24.0F, 223.0F, 0.0F));
	// Digits alone, and two of them at most, so the limit typed here cannot pass 99.
	maxPlayersBox->SetKeyFilter(&EditableTextElement::NumberKeyFilter);
	char count[16];
	std::snprintf(count, sizeof(count), "%d", (TheMessageMgr) ? TheMessageMgr->GetMaxPlayerCount() : 0);
	maxPlayersBox->SetText(count);
	AppendSubElement(maxPlayersBox);

	playCheckBox = new CheckBoxElement(GetLabel(StringID('HOST', 'PLAY')), GuiFont(), 1);
	playCheckBox->SetElementPosition(Point3D(32.0F, 273.0F, 0.0F));
	AppendSubElement(playCheckBox);
}

HostGameWindow::~HostGameWindow() = default;

void HostGameWindow::Open()
{
	if (theHostGameWindow)
	{
		if (TheInterfaceMgr) TheInterfaceMgr->SetActiveWindow(theHostGameWindow);
		return;
	}

	if (!TheArenaApplication) return;

	HostGameWindow *window = new (std::nothrow) HostGameWindow;
	if (window) TheArenaApplication->AddWindow(window);
}

bool HostGameWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	if ((eventType == kEventKeyDown) && (key == kKeyCodeEnter))
	{
		hostButton->Trigger();
		return (true);
	}

	return (WorldPickerWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void HostGameWindow::HandleElementTrigger(Element *element)
{
	if (element != hostButton)
	{
		WorldPickerWindow::HandleElementTrigger(element);
		return;
	}

	// The name must outlive the window, which owns the table it comes from.
	ArenaApplication *application = TheArenaApplication;
	char name[kMaxWorldNameLength + 1];
	// Both checks come before the running game is left, so a press that cannot lead to a new game
	// leaves the old one alone.
	if ((!application) || (!CopySelectedWorld(name))) return;

	application->ExitGame(true);

	Variable *gameName = (TheEngine) ? TheEngine->GetVariable("gameName") : nullptr;
	if (gameName)
	{
		gameName->SetValue(gameNameBox->GetText());
		DialogElements::SaveVariables();
	}

	if (TheMessageMgr) TheMessageMgr->SetMaxPlayerCount(Text::StringToInteger(maxPlayersBox->GetText()));

	// The check box belongs to the window, so its value is read before the window is deleted.
	// Unchecked means the host only observes, which sets kGameObserverHost.
	uint32 flags = (playCheckBox->GetValue() == 0) ? static_cast<uint32>(kGameObserverHost) : 0U;
	delete this;

	// The application comes from the local variable and the name from the local buffer; no member
	// may be used here.
	ReportStartFailure(StringID('HOST', 'FAIL'), name, application->HostGame(name, flags));
}

void HostGameWindow::InterfaceTask()
{
	// The player limit must be at least 2: "1" or an empty box leaves Host disabled. This is
	// checked again on each call, so the button follows the typing.
	bool ready = ((GetWorldList()->GetSelection() >= 0) && (gameNameBox->HasText()) && (Text::StringToInteger(maxPlayersBox->GetText()) > 1));
	if (ready) hostButton->Enable();
	else hostButton->Disable();

	ArenaWindow::InterfaceTask();
}
