#pragma once

#include "interface/C4EditableTextElement.h"
#include "interface/C4ValueElements.h"
#include "interface/C4Widgets.h"
#include "network/C4Network.h"

#include "game/interface/ArenaWindow.h"
#include "game/world/ArenaMessages.h"

class JoinGameWindow;
class ConnectingWindow;

// Non-null exactly while the window exists.
extern JoinGameWindow *theJoinGameWindow;
extern ConnectingWindow *theConnectingWindow;

// A server that answered a query: its game name is the item's text.
class ServerListItem : public C4::ListBoxItem
{
	public:

		static constexpr C4::int32 kTimeToLive = 10;          // query periods without an answer before it goes

		ServerListItem(const C4::NetworkAddress& address, const ServerInfoMessage& message);

		C4::NetworkAddress address;
		C4::int32 timeToLive = kTimeToLive;
		C4::int32 playerCount;
		C4::int32 maxPlayerCount;
		char worldName[kMaxWorldNameLength + 1];
};

// Finds servers by broadcasting a query once a second and lists those that answer, with the selected one's world
// preview and player count; a typed address joins instead. Join starts the client, connects and opens the
// connecting window. Until Join the window holds the machine in client mode; leaving without joining ends it.
class JoinGameWindow : public C4::Singleton<JoinGameWindow>, public ArenaWindow, public C4::Completable
{
	public:

		static constexpr float kWindowWidth = 584.0F;
		static constexpr float kWindowHeight = 348.0F;
		static constexpr C4::int32 kQueryIntervalMs = 1000;

		// Answers beyond this many servers are dropped, so a flood of answers cannot grow the list without end.
		static constexpr C4::int32 kMaxServerCount = 64;

		JoinGameWindow();
		~JoinGameWindow() override;

		static void Open();

		// A server's answer: refreshes its item, or adds one while there is room.
		void AddServer(const C4::NetworkAddress& address, const ServerInfoMessage& message);

		C4::PushButtonElement *GetJoinButton() const { return (joinButton); }
		C4::PushButtonElement *GetCancelButton() const { return (cancelButton); }
		C4::EditableTextElement *GetAddressBox() const { return (addressBox); }
		C4::ListBoxElement *GetServerList() const { return (serverList); }
		C4::ImageElement *GetPreviewImage() const { return (previewImage); }
		C4::TextElement *GetWorldNameText() const { return (worldNameText); }
		C4::TextElement *GetPlayersText() const { return (playersText); }
		ServerListItem *GetServerItem(C4::int32 index) const { return (static_cast<ServerListItem *>(serverList->GetListItem(index))); }

		// Where Join connects: the selected server, else the typed address (port 28327 when it names none); false
		// when neither gives a non-zero address.
		bool GetTargetAddress(C4::NetworkAddress *address) const;

		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;
		void InterfaceTask() override;
		void HandleElementTrigger(C4::Element *element) override;

	private:

		C4::PushButtonElement *joinButton;
		C4::PushButtonElement *cancelButton;
		C4::ListBoxElement *serverList;
		C4::EditableTextElement *addressBox;
		C4::ImageElement *previewImage;
		C4::TextElement *worldNameText;
		C4::TextElement *playersText;
		C4::int32 queryTimer = 0;
		bool joined = false;
		bool addressShown = false;          // the box holds shownAddress, the selected server's
		C4::NetworkAddress shownAddress;

		void ClearDetails();
		void ShowDetails(const ServerListItem *item);
		void Join();

		static bool AddressKeyFilter(C4::uint32 code);
};

// The progress of a connection attempt: a bar that fills over the engine's connection time-out, then the outcome
// in green or red. Cancel ends the attempt and brings the menu back.
class ConnectingWindow : public C4::Singleton<ConnectingWindow>, public ArenaWindow
{
	public:

		static constexpr float kWindowWidth = 400.0F;
		static constexpr float kWindowHeight = 108.0F;

		explicit ConnectingWindow(const C4::NetworkAddress& address);
		~ConnectingWindow() override;

		// Builds the window when there is none; an existing one is left as it is.
		static void Open(const C4::NetworkAddress& address);

		void SetSucceeded(const char *text);
		void SetFailed(const char *text);

		C4::TextElement *GetStatusText() const { return (statusText); }
		C4::ProgressBarElement *GetProgressBar() const { return (progressBar); }
		C4::PushButtonElement *GetCancelButton() const { return (cancelButton); }

		bool HandleKeyboardEvent(C4::EventType eventType, C4::uint32 key, C4::uint32 modifiers) override;
		void InterfaceTask() override;
		void HandleElementTrigger(C4::Element *element) override;

	private:

		C4::PushButtonElement *cancelButton;
		C4::TextElement *statusText;
		C4::ProgressBarElement *progressBar;

		void Finish(const char *text, const C4::ColorRGBA& color);
};
