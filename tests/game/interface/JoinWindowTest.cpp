// The join and connecting windows on the in-process network: queries and the servers that answer, what a typed
// address connects to, the outcome of an attempt, leaving without joining, and each window's element tree.

#include <string>

#include "core/C4Time.h"
#include "interface/C4InterfaceMgr.h"
#include "support/ArenaGameTest.h"
#include "support/InterfaceTestSupport.h"

#include "game/interface/JoinGameWindow.h"
#include "game/interface/MainMenuWindow.h"

using namespace C4;
using namespace InterfaceTest;

namespace
{
	// A network whose connection attempts fail before they start.
	class RefusingTransport : public InProcessTransport
	{
		public:

			// Only the start of an attempt is replaced; opening, closing and the rest stay those
			// of the in-process transport. No request is recorded in the fixture's own transport.
			EngineResult Connect(const NetworkAddress&, uint32, int32) override { return (kNetworkBusy); }
	};

	class JoinWindowTest : public ArenaTest::ArenaGameTest
	{
		protected:

			void SetUp() override
			{
				ArenaGameTest::SetUp();
				// The game starts at its main menu. With it gone, keys and clicks go to the window
				// under test, and a menu that exists later can only have been opened by that
				// window.
				delete theMainMenuWindow;
			}

			// Plays a server's reply to a query: a connectionless packet that seems to come from
			// the given address. The window has it only after the next frame, so callers run one
			// before they look at the list.
			void Answer(const NetworkAddress& server, const char *gameName, const char *worldName, int32 players = 2, int32 maxPlayers = 8)
			{
				MessageTest::Bytes answer = MessageTest::Packet(ServerInfoMessage(players, maxPlayers, gameName, worldName));
				transport.InjectConnectionless(server, answer.data(), static_cast<uint32>(answer.size()));
			}

			// Counts the server queries sent to the game's port since the last ClearSent, or since
			// the start if there was none. The emptiness check must come before the first byte is
			// read.
			int QueriesSent() const
			{
				int count = 0;
				for (const InProcessTransport::SentPacket& packet : transport.GetSentPackets())
				{
					if ((packet.connectionless) && (packet.address.port == 28327) && (!packet.data.empty()) && (packet.data[0] == kMessageServerQuery)) count++;
				}

				return (count);
			}
	};
}

TEST_F(JoinWindowTest, AnsweringServersAreListedOnceEachAndTheSelectedOneIsShownSafely)
{
	JoinGameWindow::Open();
	ASSERT_NE(theJoinGameWindow, nullptr);
	// Opening the window already makes this machine a client: multiplayer, but not the server.
	EXPECT_EQ(TheNetworkMgr->GetProtocol(), 10U);
	EXPECT_EQ(TheNetworkMgr->GetBroadcastPortNumber(), 28327);
	EXPECT_TRUE(TheMessageMgr->Multiplayer());
	EXPECT_FALSE(TheMessageMgr->Server());

	// A query goes out at once and then once a second.
	RunFrames(1);
	EXPECT_EQ(QueriesSent(), 1);
	// At 16 milliseconds a frame this is 63 frames, or 1008 milliseconds, just enough to pass the
	// second query and not a third.
	RunFrames(1000 / 16 + 1);
	EXPECT_EQ(QueriesSent(), 2);

	// One machine, two ports: two servers; a second answer only refreshes the first.
	const NetworkAddress first(kLoopbackAddress, 28327);
	const NetworkAddress second(kLoopbackAddress, 28330);
	Answer(first, "Arena night", "world/Arena", 3, 8);
	// The colour tag and the escape character are dropped from the name, while the harmless "[2J"
	// stays as text. The world name climbs out of the resource folders, so it must never become a
	// texture name.
	Answer(second, "[#FF0000]Red\x1b[2J", "../../etc/passwd");
	// Same address and port as the first answer, so no third row appears, and the row keeps its
	// first name and its count of 3 instead of 7.
	Answer(first, "Renamed", "world/Other", 7, 9);
	RunFrames(1);
	ListBoxElement *list = theJoinGameWindow->GetServerList();
	ASSERT_EQ(list->GetItemCount(), 2);
	EXPECT_STREQ(list->GetListItem(0)->GetText(), "Arena night");
	EXPECT_EQ(theJoinGameWindow->GetServerItem(0)->playerCount, 3);
	EXPECT_STREQ(list->GetListItem(1)->GetText(), "Red[2J") << "remote names are shown as plain text";

	// Selecting shows the world's preview, its name and the count; a name that is no plain resource name shows black.
	ClickAt(list, 10.0F, 3.0F);
	EXPECT_STREQ(theJoinGameWindow->GetPreviewImage()->GetTextureName(), "world/Arena");
	EXPECT_STREQ(theJoinGameWindow->GetWorldNameText()->GetText(), "world/Arena");
	EXPECT_STREQ(theJoinGameWindow->GetPlayersText()->GetText(), "3 / 8 players");
	// The details change with the click itself; the address box is checked a frame later.
	RunFrames(1);
	EXPECT_STREQ(theJoinGameWindow->GetAddressBox()->GetText(), "127.0.0.1:28327");
	ClickAt(list, 10.0F, 16.0F);
	EXPECT_STREQ(theJoinGameWindow->GetPreviewImage()->GetTextureName(), "C4/black");

	// However many answer, the list stops growing.
	for (int i = 0; i < 100; i++) Answer(NetworkAddress(kLoopbackAddress + 1 + static_cast<uint32>(i), 28327), "Flood", "world/Arena");
	RunFrames(1);
	EXPECT_EQ(list->GetItemCount(), JoinGameWindow::kMaxServerCount);

	// Servers that stop answering go after ten query periods; the selected one takes its details with it.
	for (int period = 0; period < 10; period++)
	{
		Answer(first, "Arena night", "world/Arena");
		RunFrames(1000 / 16 + 1);
	}

	ASSERT_EQ(list->GetItemCount(), 1);
	EXPECT_STREQ(list->GetListItem(0)->GetText(), "Arena night");
	// The row selected before has expired, so the survivor is selected here to see what happens to
	// the details when it goes too.
	ClickAt(list, 10.0F, 3.0F);
	EXPECT_STREQ(theJoinGameWindow->GetWorldNameText()->GetText(), "world/Arena");

	// One last answer restarts the count, and clearing the sent packets makes the queries below
	// count from that moment.
	Answer(first, "Arena night", "world/Arena");
	RunFrames(1);
	transport.ClearSent();
	int queries = 0;
	// The limit of 2000 frames, about 32 seconds, only keeps a server that never expires from
	// hanging the test.
	for (int frame = 0; (frame < 2000) && (list->GetItemCount() != 0); frame++)
	{
		RunFrames(1);
		// Read after each frame, so it ends as the number of queries sent by the frame that
		// removed the server.
		queries = QueriesSent();
	}

	EXPECT_EQ(queries, 10);
	EXPECT_EQ(list->GetItemCount(), 0);
	EXPECT_EQ(list->GetSelection(), -1);
	EXPECT_STREQ(theJoinGameWindow->GetPreviewImage()->GetTextureName(), "C4/black");
	EXPECT_STREQ(theJoinGameWindow->GetWorldNameText()->GetText(), "");
}

TEST_F(JoinWindowTest, ATypedAddressJoinsOnlyWhenItNamesAMachine)
{
	struct Case { const char *typed; bool enabled; NetworkAddress target; };
	// An address without a port gets 28327, and a typed port such as 4000 is kept. The all-zero
	// address is refused with or without a port. The empty targets are not compared.
	const Case cases[] = {
		{"", false, {}}, {"0.0.0.0", false, {}}, {"0.0.0.0:28327", false, {}}, {"...", false, {}}, {"127.0.0", false, {}},
		{"127.0.0.1", true, NetworkAddress(kLoopbackAddress, 28327)}, {"127.0.0.2:4000", true, NetworkAddress(kLoopbackAddress + 1, 4000)}};

	for (const Case& c : cases)
	{
		JoinGameWindow::Open();
		ASSERT_NE(theJoinGameWindow, nullptr);
		theJoinGameWindow->GetAddressBox()->SetText(c.typed);
		// The button's state is read after a frame, which lets the window take in the new text.
		RunFrames(1);
		EXPECT_EQ(theJoinGameWindow->GetJoinButton()->Enabled(), c.enabled) << c.typed;

		// Enter joins, or does nothing while Join is disabled.
		transport.ClearSent();
		PressKey(kKeyCodeEnter);
		EXPECT_EQ(theJoinGameWindow == nullptr, c.enabled) << c.typed;
		if (c.enabled)
		{
			ASSERT_EQ(transport.GetConnectRequests().size(), 1U) << c.typed;
			EXPECT_EQ(transport.GetConnectRequests()[0].address, c.target) << c.typed;
			EXPECT_EQ(transport.GetConnectRequests()[0].protocol, 10U);
			ASSERT_NE(theConnectingWindow, nullptr);
			delete theConnectingWindow;
			// Leaves client mode, so the next round opens its window with no attempt pending.
			application->ExitGame(true);
		}
		else
		{
			EXPECT_TRUE(transport.GetConnectRequests().empty()) << c.typed;
			delete theJoinGameWindow;
		}
	}

	// Typing into the address box drops the list's selection, so the typed address is what joins.
	JoinGameWindow::Open();
	Answer(ServerAddress(), "Arena", "world/Arena");
	RunFrames(1);
	theJoinGameWindow->GetServerList()->SetSelection(0);
	// The key goes to the focused element, so the box needs the focus before the 5 is typed.
	theJoinGameWindow->SetFocusElement(theJoinGameWindow->GetAddressBox());
	PressKey('5');
	EXPECT_EQ(theJoinGameWindow->GetServerList()->GetSelection(), -1);
}

TEST_F(JoinWindowTest, ADoubleClickJoinsAndTheConnectingWindowShowsTheOutcome)
{
	struct Case { bool accepted; int32 reason; const char *text; };
	const Case cases[] = {
		{true, 0, "Connected; loading the world"}, {false, kConnectionFailedProtocol, "The server runs another version of the game"},
		{false, kConnectionFailedNotServer, "No game is hosted at that address"}, {false, kConnectionFailedFull, "The server is full"},
		{false, kConnectionFailedTimedOut, "The server did not answer"}};

	for (const Case& c : cases)
	{
		JoinGameWindow::Open();
		Answer(ServerAddress(), "Arena", "world/Arena");
		RunFrames(1);
		transport.ClearSent();
		// The last argument makes it a double click, which both selects the row and joins.
		ClickAt(theJoinGameWindow->GetServerList(), 10.0F, 3.0F, true);
		EXPECT_EQ(theJoinGameWindow, nullptr);
		ASSERT_EQ(transport.GetConnectRequests().size(), 1U);
		EXPECT_EQ(transport.GetConnectRequests()[0].address, ServerAddress());

		ASSERT_NE(theConnectingWindow, nullptr);
		EXPECT_STREQ(theConnectingWindow->GetStatusText()->GetText(), "Connecting to 127.0.0.1");
		// The bar belongs to the connecting window and is used again after the outcome, which is
		// why the window is asserted to exist before that.
		ProgressBarElement *bar = theConnectingWindow->GetProgressBar();
		EXPECT_EQ(bar->GetMaxValue(), 15 * 300);
		EXPECT_EQ(bar->GetBarColor(), ColorRGBA(1.0F, 0.75F, 0.0F, 1.0F));

		if (c.accepted)
		{
			transport.InjectConnect(ServerAddress(), 0, false);
			RunFrames(1);
			// Acceptance takes two steps: the transport connects first, then the server gives this
			// client its player key, 2, and names the host in the same packet. The text changes to
			// loading only then.
			Inject(ServerAddress(), MessageTest::Packet(PlayerKeyMessage(kMessageConnectionAccepted, 2), PlayerTextMessage(kMessagePlayerJoined, kPlayerServer, "host")));
			RunFrames(1);
		}
		else
		{
			// The refusal's reason travels as the disconnect's number, and the window turns it
			// into its text.
			transport.InjectDisconnect(ServerAddress(), static_cast<uint32>(c.reason));
			RunFrames(1);
		}

		ASSERT_NE(theConnectingWindow, nullptr);
		EXPECT_STREQ(theConnectingWindow->GetStatusText()->GetText(), c.text);
		// Either outcome fills the bar at once; only the colour, green or red instead of the
		// waiting amber, tells them apart.
		EXPECT_EQ(bar->GetValue(), bar->GetMaxValue());
		EXPECT_EQ(bar->GetBarColor(), (c.accepted) ? ColorRGBA(0.0F, 0.875F, 0.0F, 1.0F) : ColorRGBA(1.0F, 0.0F, 0.0F, 1.0F));

		// The server's synchronization puts the client in the game and takes the window away.
		if (c.accepted)
		{
			Inject(ServerAddress(), MessageTest::Packet(Message(kMessageSynchronize)));
			RunFrames(1);
			EXPECT_EQ(theConnectingWindow, nullptr);
			EXPECT_TRUE(TheMessageMgr->Synchronized());
			application->ExitGame(true);
		}
		else
		{
			PressKey(kKeyCodeEscape);
			EXPECT_EQ(theConnectingWindow, nullptr);
			ASSERT_NE(theMainMenuWindow, nullptr);
			// The next round must start without the menu, as the fixture does.
			delete theMainMenuWindow;
		}
	}
}

TEST_F(JoinWindowTest, AnAttemptThatCannotStartFailsAtOnceAndTheBarStopsFull)
{
	RefusingTransport refusing;
	// Set before the window opens, so that the network is opened on this transport.
	TheNetworkMgr->SetTransport(&refusing);
	JoinGameWindow::Open();
	theJoinGameWindow->GetAddressBox()->SetText("127.0.0.1");
	RunFrames(1);
	PressKey(kKeyCodeEnter);

	ASSERT_NE(theConnectingWindow, nullptr);
	// No frame has run since Enter, so the failure must be shown by the attempt itself and not by
	// a later timeout.
	EXPECT_STREQ(theConnectingWindow->GetStatusText()->GetText(), "The connection could not be started");
	EXPECT_EQ(theConnectingWindow->GetProgressBar()->GetBarColor(), ColorRGBA(1.0F, 0.0F, 0.0F, 1.0F));

	// However long it stays, the bar is full and no more.
	RunFrames(400);
	EXPECT_EQ(theConnectingWindow->GetProgressBar()->GetValue(), 15 * 300);
	delete theConnectingWindow;
	application->ExitGame(true);
	// The refusing transport is local to this test, so the fixture's one goes back before it is
	// destroyed, and after the game has been left.
	TheNetworkMgr->SetTransport(&transport);
}

TEST_F(JoinWindowTest, LeavingWithoutJoiningEndsClientModeAndClosesTheNetwork)
{
	for (bool byCancel : {true, false})
	{
		JoinGameWindow::Open();
		ASSERT_TRUE(transport.Opened());
		ASSERT_TRUE(TheMessageMgr->Multiplayer());

		// Escape goes through the Cancel button, while the deletion goes through the destructor
		// alone. Both must end client mode and close the transport.
		if (byCancel) PressKey(kKeyCodeEscape);
		else delete theJoinGameWindow;

		EXPECT_EQ(theJoinGameWindow, nullptr);
		EXPECT_FALSE(TheMessageMgr->Multiplayer()) << ((byCancel) ? "Cancel" : "deleted");
		EXPECT_FALSE(transport.Opened()) << ((byCancel) ? "Cancel" : "deleted");
	}

	// The window does not end a game that somebody hosts.
	JoinGameWindow::Open();
	// Hosting starts while the window is still open, so its destructor finds a server where it had
	// set up a client, and must leave it running.
	Host();
	delete theJoinGameWindow;
	EXPECT_TRUE(TheMessageMgr->Server());
	EXPECT_TRUE(TheMessageMgr->Multiplayer());
}

TEST_F(JoinWindowTest, CancellingWhileConnectingEndsTheAttempt)
{
	JoinGameWindow::Open();
	theJoinGameWindow->GetAddressBox()->SetText("127.0.0.1");
	RunFrames(1);
	PressKey(kKeyCodeEnter);
	ASSERT_NE(theConnectingWindow, nullptr);
	ASSERT_EQ(transport.GetConnectRequests().size(), 1U);
	// The server stays silent for these frames, so the attempt is still pending when Cancel is
	// clicked.
	RunFrames(5);

	// Before the server answers: the menu is back and this machine is no client waiting on it.
	ClickAt(theConnectingWindow->GetCancelButton(), 5.0F, 5.0F);
	EXPECT_EQ(theConnectingWindow, nullptr);
	EXPECT_NE(theMainMenuWindow, nullptr);
	EXPECT_FALSE(TheMessageMgr->Multiplayer());
	EXPECT_FALSE(transport.Opened());
}

TEST_F(JoinWindowTest, TheJoinAndConnectingWindowTreesAreTheSameEveryTime)
{
	JoinGameWindow::Open();
	ASSERT_NE(theJoinGameWindow, nullptr);
	std::string tree;
	InterfaceMgr::DumpElement(theJoinGameWindow, 0, &tree);
	// The tree fixes the order, place, size and text of every element, so any change of layout has
	// to be made here too. The window is centred on 1280 x 720: (1280 − 584) / 2 = 348 and (720 −
	// 348) / 2 = 186. The list's value of −1 means no selection.
	EXPECT_EQ(tree,
			"window JoinGameWindow at 348,186 size 584x348 active \"Join Game\"\n"
			"  button PushButtonElement at 546,320 default \"Join\"\n"
			"  button PushButtonElement at 476,320 \"Cancel\"\n"
			"  text TextElement at 16,10 \"Available games\"\n"
			"  border BorderElement at 16,29 size 208x234\n"
			"  listbox ListBoxElement at 16,29 size 208x234 focus value -1\n"
			"  text TextElement at 16,281 \"Server address\"\n"
			"  edit EditableTextElement at 16,299 size 208x13\n"
			"  border BorderElement at 252,26 size 320x240\n"
			"  image ImageElement at 252,26 size 320x240 \"C4/black\"\n"
			"  text TextElement at 252,272\n"
			"  text TextElement at 572,272\n");

	theJoinGameWindow->GetAddressBox()->SetText("127.0.0.1:28327");
	RunFrames(1);
	PressKey(kKeyCodeEnter);
	ASSERT_NE(theConnectingWindow, nullptr);
	tree.clear();
	InterfaceMgr::DumpElement(theConnectingWindow, 0, &tree);
	// The status names the machine without the typed port. The bar is still at 0 because no frame
	// runs between Enter and the dump.
	EXPECT_EQ(tree,
			"window ConnectingWindow at 440,306 size 400x108 active \"Connecting\"\n"
			"  button PushButtonElement at 362,80 \"Cancel\"\n"
			"  text TextElement at 8,20 \"Connecting to 127.0.0.1\"\n"
			"  border BorderElement at 8,50 size 384x8\n"
			"  progress ProgressBarElement at 8,50 size 384x8 value 0\n");
}
