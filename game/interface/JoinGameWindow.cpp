/*
 * Finds servers on the network, lets the player pick one or type an address, and shows the
 * progress of the connection. JoinGameWindow runs the messenger as a client while open: its task
 * sends a query at intervals, AddServer takes in the answers, and items that stop answering run
 * out. Join hands over to ConnectingWindow, which outlives it and shows success or failure when
 * told. Both windows delete themselves, so any code after such a call may use only locals and
 * globals.
 */
#include "game/interface/JoinGameWindow.h"

#include <cstdio>
#include <new>

#include "core/C4Text.h"
#include "core/C4Time.h"
#include "interface/C4InterfaceMgr.h"
#include "network/C4Messages.h"

#include "game/interface/DialogElements.h"
#include "game/interface/MainMenuWindow.h"
#include "game/world/ArenaApplication.h"

using namespace C4;
using namespace DialogElements;

JoinGameWindow *theJoinGameWindow = nullptr;
ConnectingWindow *theConnectingWindow = nullptr;

namespace
{
	constexpr ColorRGBA kConnectingColor(1.0F, 0.75F, 0.0F, 1.0F);
	constexpr ColorRGBA kSucceededColor(0.0F, 0.875F, 0.0F, 1.0F);
	constexpr ColorRGBA kFailedColor(1.0F, 0.0F, 0.0F, 1.0F);

	int32 FrameTime()
	{
		return ((TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : 0);
	}
}

ServerListItem::ServerListItem(const NetworkAddress& sender, const ServerInfoMessage& message) : address(sender), playerCount(message.GetPlayerCount()), maxPlayerCount(message.GetMaxPlayerCount())
{
	// Both names come from whoever answered: shown only as plain text.
	char gameName[kMaxGameNameLength + 1];
	// The buffer has one character more than the limit, for the terminating zero.
	TextElement::CopyPlainText(message.GetGameName(), gameName, kMaxGameNameLength);
	SetText(gameName);
	TextElement::CopyPlainText(message.GetWorldName(), worldName, kMaxWorldNameLength);
}

JoinGameWindow::JoinGameWindow() : Singleton<JoinGameWindow>(theJoinGameWindow), ArenaWindow(kWindowWidth, kWindowHeight, GetLabel(StringID('JOIN')), kDialogWindowFlags)
{
	constexpr float w = kWindowWidth;

	joinButton = AddDefaultButton(this, StringID('BTTN', 'JOIN'));
	cancelButton = AddCancelButton(this);

	AddLabel(this, 16.0F, 10.0F, StringID('JOIN', 'AVGM'));
	serverList = AddListBox(this, 16.0F, 29.0F, 208.0F, 234.0F, 18, 0);
	SetFocusElement(serverList);

	AddLabel(this, 16.0F, 281.0F, StringID('JOIN', 'ADDR'));
	addressBox = new EditableTextElement(208.0F, 13.0F, NetworkAddressText::kMaxLength, GuiFont());
	addressBox->SetElementPosition(Point3D(16.0F, 299.0F, 0.0F));
	addressBox->SetKeyFilter(&AddressKeyFilter);
	AppendSubElement(addressBox);

	BorderElement *previewBorder = new BorderElement(320.0F, 240.0F, 1);
	previewBorder->SetElementPosition(Point3D(w - 332.0F, 26.0F, 0.0F));
	AppendSubElement(previewBorder);

	previewImage = new ImageElement(320.0F, 240.0F, ImageElement::kBlackTexture);
	previewImage->SetElementPosition(Point3D(w - 332.0F, 26.0F, 0.0F));
	AppendSubElement(previewImage);

	worldNameText = AddText(this, w - 332.0F, 272.0F, nullptr);
	playersText = AddText(this, w - 12.0F, 272.0F, nullptr);
	playersText->SetTextAlignment(kTextAlignRight);

	if (TheNetworkMgr)
	{
		// Protocol and ports are set before BeginMultiplayerGame, so that client mode starts with
		// them.
		TheNetworkMgr->SetProtocol(ArenaApplication::kHostProtocol);
		TheNetworkMgr->SetPortNumber(0);
		TheNetworkMgr->SetBroadcastPortNumber(NetworkMgr::kDefaultPort);
	}

	if (TheMessageMgr) TheMessageMgr->BeginMultiplayerGame(false);
}

JoinGameWindow::~JoinGameWindow()
{
	// Left without joining: the client mode and its socket end with the window.
	if ((!joined) && (TheMessageMgr) && (TheMessageMgr->Multiplayer()) && (!TheMessageMgr->Server())) TheMessageMgr->EndGame();
}

void JoinGameWindow::Open()
{
	OpenWindow(theJoinGameWindow);
}

bool JoinGameWindow::AddressKeyFilter(uint32 code)
{
	// Only digits, dots and a colon pass, enough for a numeric address with an optional port; host
	// names cannot be typed.
	return (((code >= '0') && (code <= '9')) || (code == '.') || (code == ':'));
}

void JoinGameWindow::AddServer(const NetworkAddress& address, const ServerInfoMessage& message)
{
	int32 count = serverList->GetItemCount();
	for (int32 i = 0; i < count; i++)
	{
		ServerListItem *item = GetServerItem(i);
		if (item->address == address)
		{
			// A repeated answer renews the item's time and adds no second line. The names and
			// player counts stay those of the answer that created the item.
			item->timeToLive = ServerListItem::kTimeToLive;
			return;
		}
	}

	// Checked after the search, so a full list still renews the servers it holds and only turns
	// away new ones.
	if (count >= kMaxServerCount) return;

	ServerListItem *item = new (std::nothrow) ServerListItem(address, message);
	if (item) serverList->AddListItem(item);
}

bool JoinGameWindow::GetTargetAddress(NetworkAddress *address) const
{
	// A selected server wins over the text in the address box; the text counts only when nothing
	// is selected.
	const ServerListItem *item = GetServerItem(serverList->GetSelection());
	if (item)
	{
		*address = item->address;
		return (true);
	}

	NetworkAddress typed;
	// Text that does not parse, and an address of zero, give no target; the caller's address is
	// then left unchanged.
	if ((!MessageMgr::StringToAddress(addressBox->GetText(), &typed)) || (typed.address == 0)) return (false);

	// A port of 0 stands for none given and becomes the default one.
	if (typed.port == 0) typed.port = NetworkMgr::kDefaultPort;
	*address = typed;
	return (true);
}

void JoinGameWindow::ClearDetails()
{
	previewImage->SetTexture(ImageElement::kBlackTexture);
	worldNameText->SetText(nullptr);
	playersText->SetText(nullptr);
}

void JoinGameWindow::ShowDetails(const ServerListItem *item)
{
	// Only a plain resource name may name a texture to load; anything else shows black.
	previewImage->SetTexture((Text::PlainResourceName(item->worldName, true)) ? item->worldName : ImageElement::kBlackTexture);
	worldNameText->SetText(item->worldName);

	char players[64];
	std::snprintf(players, sizeof(players), "%d / %d players", item->playerCount, item->maxPlayerCount);
	playersText->SetText(players);
}

bool JoinGameWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	if (HandleDialogKey(eventType, key, joinButton, cancelButton)) return (true);

	if (eventType == kEventKeyDown)
	{
		// A typed address is not to be overwritten by the selected server's.
		if (GetFocusElement() == addressBox)
		{
			// Clearing the selection makes GetTargetAddress read the typed text, and stops
			// InterfaceTask from writing the server's address over it. This comes before the key
			// is passed on, so the edit starts with the box already free.
			serverList->SetSelection(-1);
			addressShown = false;
		}
	}

	return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void JoinGameWindow::InterfaceTask()
{
	queryTimer -= FrameTime();
	if (queryTimer <= 0)
	{
		queryTimer = kQueryIntervalMs;
		if (TheMessageMgr) TheMessageMgr->BroadcastServerQuery();

		int32 selection = serverList->GetSelection();
		// Runs from the end, so that removing an item does not shift those still to be visited.
		for (int32 i = serverList->GetItemCount() - 1; i >= 0; i--)
		{
			ServerListItem *item = GetServerItem(i);
			// Each query round takes one from the count and an answer sets it back to full. An
			// item at 2 stays with 1 left; an item at 1 reaches 0 and is removed.
			if (--item->timeToLive > 0) continue;

			// Items after the removed one move up, and so does a selection below it.
			if (i == selection) ClearDetails();
			delete item;
			// With item 5 selected, removing item 3 makes the selection 4. Removing item 5 itself
			// leaves nothing selected.
			if (selection > i) selection--;
			else if (selection == i) selection = -1;
			serverList->SetSelection(selection);
		}
	}

	// The box shows the selected server; it is written again only when that server changes, not every frame.
	const ServerListItem *item = GetServerItem(serverList->GetSelection());
	// Forgetting what was shown means that selecting the same server again writes its address
	// anew.
	if (!item) addressShown = false;
	else if ((!addressShown) || (!(shownAddress == item->address)))
	{
		addressBox->SetText(MessageMgr::AddressToString(item->address, true));
		shownAddress = item->address;
		addressShown = true;
	}

	NetworkAddress address;
	// Tested every frame, since typing, a new selection or an expired server can each change
	// whether there is a target.
	if (GetTargetAddress(&address)) joinButton->Enable();
	else joinButton->Disable();

	ArenaWindow::InterfaceTask();
}

void JoinGameWindow::Join()
{
	// A local copy, because the selected item goes away with the window before the address is used
	// to connect.
	NetworkAddress address;
	// Checked again here, as a double click reaches this method without passing through the
	// button's state.
	if (!GetTargetAddress(&address)) return;

	// Must be set before the delete: the destructor would otherwise find a multiplayer client and
	// end the session begun just below.
	joined = true;
	if (TheArenaApplication) TheArenaApplication->ExitGame(true);
	EngineResult result = (TheMessageMgr) ? TheMessageMgr->BeginMultiplayerGame(false) : kEngineOkay;

	// From here on no member may be touched. The window goes before the connecting window opens,
	// and the result and address live on as locals.
	delete this;

	if ((result == kEngineOkay) && (TheMessageMgr)) result = TheMessageMgr->Connect(address);
	// Opened even when the attempt failed to start, as this window is where the failure is shown.
	ConnectingWindow::Open(address);

	// An attempt that never started sends no event: the window would wait for nothing.
	if ((result != kEngineOkay) && (theConnectingWindow)) theConnectingWindow->SetFailed(GetLabel(StringID('MULT', 'FAIL', 'STRT')));
}

void JoinGameWindow::HandleElementTrigger(Element *element)
{
	if (element == joinButton)
	{
		Join();
	}
	else if (element == cancelButton)
	{
		// The completion call needs the window, so it comes before the delete.
		CallCompletionProc(this);
		delete this;
	}
	else if (element == serverList)
	{
		// Join at once: the button is enabled only from the next frame on, as the selection is new.
		if (serverList->DoubleClicked())
		{
			Join();
			// Leaves at once, since Join has normally deleted this window and the list with it.
			return;
		}

		const ServerListItem *item = GetServerItem(serverList->GetSelection());
		if (item) ShowDetails(item);
		else ClearDetails();
	}
}

ConnectingWindow::ConnectingWindow(const NetworkAddress& address) : Singleton<ConnectingWindow>(theConnectingWindow), ArenaWindow(kWindowWidth, kWindowHeight, GetLabel(StringID('MULT', 'CNTG')), kDialogWindowFlags)
{
	constexpr float w = kWindowWidth;

	// Cancel is the only button here and takes the place a default button would have.
	cancelButton = AddButton(this, GetDefaultButtonPosition(), StringID('BTTN', 'CANC'));

	char status[64];
	std::snprintf(status, sizeof(status), "%s%s", GetLabel(StringID('MULT', 'CNTO')), static_cast<const char *>(MessageMgr::AddressToString(address, false)));
	statusText = AddText(this, 8.0F, 20.0F, status);
	statusText->SetFont(HeadingFont());

	BorderElement *border = new BorderElement(w - 16.0F, 8.0F, 1);
	border->SetElementPosition(Point3D(8.0F, 50.0F, 0.0F));
	AppendSubElement(border);

	// The bar's range is the connection timeout, and InterfaceTask adds the frame time to it, so
	// it fills as the timeout runs out. With a timeout of 5000, it is half full after 2500 ms of
	// frames.
	progressBar = new ProgressBarElement(w - 16.0F, 8.0F, (TheNetworkMgr) ? TheNetworkMgr->GetConnectionTimeout() : 0);
	progressBar->SetElementPosition(Point3D(8.0F, 50.0F, 0.0F));
	progressBar->SetBarColor(kConnectingColor);
	AppendSubElement(progressBar);
}

ConnectingWindow::~ConnectingWindow() = default;

void ConnectingWindow::Open(const NetworkAddress& address)
{
	// One connection window at a time: a second call while one is open leaves the first with its
	// own address.
	if ((theConnectingWindow) || (!TheArenaApplication)) return;

	ConnectingWindow *window = new (std::nothrow) ConnectingWindow(address);
	if (window) TheArenaApplication->AddWindow(window);
}

void ConnectingWindow::Finish(const char *text, const ColorRGBA& color)
{
	statusText->SetText(text);
	progressBar->SetBarColor(color);
	// The bar jumps to full, so the result shows as a solid colour however early it came.
	progressBar->SetValue(progressBar->GetMaxValue());
}

void ConnectingWindow::SetSucceeded(const char *text)
{
	Finish(text, kSucceededColor);
}

void ConnectingWindow::SetFailed(const char *text)
{
	Finish(text, kFailedColor);
}

bool ConnectingWindow::HandleKeyboardEvent(EventType eventType, uint32 key, uint32 modifiers)
{
	// There is no default button to trigger, so only Escape has a button to act on.
	if (HandleDialogKey(eventType, key, nullptr, cancelButton)) return (true);
	return (ArenaWindow::HandleKeyboardEvent(eventType, key, modifiers));
}

void ConnectingWindow::InterfaceTask()
{
	ArenaWindow::InterfaceTask();
	progressBar->SetValue(progressBar->GetValue() + FrameTime());
}

void ConnectingWindow::HandleElementTrigger(Element *element)
{
	if (element != cancelButton) return;

	// Leaving the game comes before the window goes, and the menu is opened last. Open is static,
	// so calling it after the delete uses nothing of this object.
	if (TheArenaApplication) TheArenaApplication->ExitGame(true);
	delete this;
	MainMenuWindow::Open();
}
