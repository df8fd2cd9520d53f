// Centred messages and the message log with a fixed frame time, the chat window's keys, and the scoreboard.

#include <string>

#include "interface/C4InterfaceMgr.h"
#include "support/ArenaGameTest.h"

#include "game/interface/ChatWindow.h"
#include "game/interface/FadingMessageInterface.h"
#include "game/interface/MainMenuWindow.h"
#include "game/interface/MessageLogInterface.h"
#include "game/interface/ScoreboardInterface.h"

using namespace C4;
using MessageTest::Packet;

namespace
{
	using MessagesTest = ArenaTest::ArenaGameTest;

	// 16 ms frames.
	constexpr int kFramesPerScroll = 188;      // the first frame at which 3000 ms have passed

	std::vector<std::string> Lines(const char *text)
	{
		std::vector<std::string> lines;
		std::string all(text);
		std::size_t start = 0;
		while (start <= all.size())
		{
			std::size_t end = all.find('\n', start);
			std::string line = all.substr(start, (end == std::string::npos) ? std::string::npos : end - start);
			if (line.compare(0, 6, "[INIT]") == 0) line.erase(0, 6);
			if (!all.empty()) lines.push_back(line);
			if (end == std::string::npos) break;
			start = end + 1;
		}

		return (lines);
	}

	void TypeText(const char *text)
	{
		for (const char *c = text; *c != 0; c++)
		{
			TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, static_cast<uint8>(*c), 0);
			TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, static_cast<uint8>(*c), 0);
		}
	}

	void PressKey(uint32 key)
	{
		TheInterfaceMgr->HandleKeyboardEvent(kEventKeyDown, key, 0);
		TheInterfaceMgr->HandleKeyboardEvent(kEventKeyUp, key, 0);
	}
}

TEST_F(MessagesTest, CentredMessagesFadeInAndOutAtTheFrameRate)
{
	ASSERT_NE(theUsePromptInterface, nullptr);
	TextElement& text = theUsePromptInterface->GetMessageText();
	EXPECT_FLOAT_EQ(text.GetTextAlpha(), 0.0F);
	EXPECT_FALSE(theUsePromptInterface->Visible());

	// In: 0.16 a frame up to 1, and the state stays "fading in".
	theUsePromptInterface->SetFadeState(FadingMessageInterface::kFadeIn);
	theUsePromptInterface->Show();
	RunFrames(1);
	EXPECT_FLOAT_EQ(text.GetTextAlpha(), 0.16F);
	RunFrames(6);
	EXPECT_FLOAT_EQ(text.GetTextAlpha(), 1.0F);
	EXPECT_EQ(theUsePromptInterface->GetFadeState(), FadingMessageInterface::kFadeIn);

	// Out from 0.5: gone in the fourth frame (64 ms), hidden and idle.
	text.SetTextAlpha(0.5F);
	theUsePromptInterface->SetFadeState(FadingMessageInterface::kFadeOut);
	RunFrames(3);
	EXPECT_TRUE(theUsePromptInterface->Visible());
	RunFrames(1);
	EXPECT_FALSE(theUsePromptInterface->Visible());
	EXPECT_FLOAT_EQ(text.GetTextAlpha(), 0.0F);
	EXPECT_EQ(theUsePromptInterface->GetFadeState(), FadingMessageInterface::kFadeIdle);

	// A target set twice changes nothing the second time; null twice fades out once. The name is made plain.
	Host();
	ArenaPlayer *joiner = Join(1, "\x1B[1mjoe[#FF0000]");
	ASSERT_NE(joiner, nullptr);
	theTargetNameInterface->SetTarget(joiner);
	EXPECT_STREQ(theTargetNameInterface->GetMessageText().GetText(), "[1mjoe");
	EXPECT_EQ(theTargetNameInterface->GetFadeState(), FadingMessageInterface::kFadeIn);
	RunFrames(3);
	float alpha = theTargetNameInterface->GetMessageText().GetTextAlpha();
	theTargetNameInterface->SetTarget(joiner);
	EXPECT_FLOAT_EQ(theTargetNameInterface->GetMessageText().GetTextAlpha(), alpha);

	theTargetNameInterface->SetTarget(nullptr);
	EXPECT_EQ(theTargetNameInterface->GetFadeState(), FadingMessageInterface::kFadeOut);
	RunFrames(10);
	EXPECT_EQ(theTargetNameInterface->GetFadeState(), FadingMessageInterface::kFadeIdle);
	theTargetNameInterface->SetTarget(nullptr);
	EXPECT_EQ(theTargetNameInterface->GetFadeState(), FadingMessageInterface::kFadeIdle);
}

TEST_F(MessagesTest, TheNameOfATargetWhoLeavesFadesOutAsALostTargetsDoes)
{
	Host();
	ArenaPlayer *joiner = Join(1, "joe");
	ASSERT_NE(joiner, nullptr);
	theTargetNameInterface->SetTarget(joiner);
	RunFrames(7);
	ASSERT_FLOAT_EQ(theTargetNameInterface->GetMessageText().GetTextAlpha(), 1.0F);

	// The player leaves while aimed at; the probe then finds no one, as it does when the aim moves off a target.
	transport.InjectDisconnect(ClientAddress(1), kDisconnectClosed);
	RunFrames(1);
	ASSERT_EQ(theTargetNameInterface->GetTarget(), nullptr);
	theTargetNameInterface->SetTarget(nullptr);
	EXPECT_EQ(theTargetNameInterface->GetFadeState(), FadingMessageInterface::kFadeOut);
	RunFrames(7);
	EXPECT_FALSE(theTargetNameInterface->Visible());
	EXPECT_FLOAT_EQ(theTargetNameInterface->GetMessageText().GetTextAlpha(), 0.0F);
	EXPECT_EQ(theTargetNameInterface->GetFadeState(), FadingMessageInterface::kFadeIdle);

	// Faded out, null again changes nothing.
	theTargetNameInterface->SetTarget(nullptr);
	EXPECT_EQ(theTargetNameInterface->GetFadeState(), FadingMessageInterface::kFadeIdle);
}

TEST_F(MessagesTest, LeavingTheGameTakesTheTargetsNameOffTheScreen)
{
	Host();
	ArenaPlayer *joiner = Join(1, "joe");
	ASSERT_NE(joiner, nullptr);
	theTargetNameInterface->SetTarget(joiner);
	RunFrames(7);
	ASSERT_TRUE(theTargetNameInterface->Visible());

	application->ExitGame(true);
	ASSERT_NE(theTargetNameInterface, nullptr);
	EXPECT_FALSE(theTargetNameInterface->Visible());
	EXPECT_EQ(theTargetNameInterface->GetFadeState(), FadingMessageInterface::kFadeIdle);
}

TEST_F(MessagesTest, TheLogKeepsSevenLinesAndScrollsThemAwayEveryThreeSeconds)
{
	ASSERT_NE(theMessageLogInterface, nullptr);
	for (int i = 1; i <= 8; i++) ArenaApplication::AddLogMessage(("line " + std::to_string(i)).c_str());

	const std::vector<std::string> seven = {"line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8"};
	EXPECT_EQ(Lines(theMessageLogInterface->GetLogText().GetText()), seven);

	// Every line also went into the hidden chat window's history.
	EXPECT_EQ(Lines(theChatWindow->GetHistoryText().GetText()).size(), 8U);
	EXPECT_FALSE(theChatWindow->Visible());

	RunFrames(kFramesPerScroll - 1);
	EXPECT_EQ(Lines(theMessageLogInterface->GetLogText().GetText()).size(), 7U);
	RunFrames(1);
	EXPECT_EQ(Lines(theMessageLogInterface->GetLogText().GetText()).front(), "line 3");

	// A line added while the log scrolls restarts the wait for the next removal.
	RunFrames(100);
	ArenaApplication::AddLogMessage("line 9");
	RunFrames(kFramesPerScroll - 1);
	EXPECT_EQ(Lines(theMessageLogInterface->GetLogText().GetText()).front(), "line 3");
	RunFrames(1);
	EXPECT_EQ(Lines(theMessageLogInterface->GetLogText().GetText()).front(), "line 4");

	// The last line goes and leaves the log empty.
	RunFrames(kFramesPerScroll * 6);
	EXPECT_FALSE(theMessageLogInterface->GetLogText().HasText());

	// Control characters and codes from outside never reach the log or the console.
	GetReports().Clear();
	ArenaApplication::AddLogMessage("bad\x1B]2;x\x07[INIT]\nline");
	EXPECT_STREQ(theMessageLogInterface->GetLogText().GetText(), "bad]2;xline");
	EXPECT_TRUE(GetReports().Contains("bad]2;xline"));
}

TEST_F(MessagesTest, TheChatWindowSendsTypedLinesAndClosesAsChatOpenSays)
{
	BecomeClient(3);
	ASSERT_NE(theChatWindow, nullptr);
	delete theMainMenuWindow;
	ClearSent();

	ChatWindow::Open();
	EXPECT_TRUE(theChatWindow->Visible());
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), theChatWindow);
	EXPECT_EQ(theChatWindow->GetFocusElement(), &theChatWindow->GetChatEdit());
	ChatWindow::Open();
	RunFrames(1);
	const std::vector<MessageType> twice = {kMessageChatTypingBegin, kMessageChatTypingBegin};
	EXPECT_EQ(GameTypesSentTo(ServerAddress()), twice) << "every opening tells the server";

	// "chatOpen" 1: the line goes and the window stays, with an empty edit line.
	ClearSent();
	TypeText("hi all");
	PressKey(kKeyCodeEnter);
	RunFrames(1);
	EXPECT_TRUE(theChatWindow->Visible());
	EXPECT_FALSE(theChatWindow->GetChatEdit().HasText());
	int chats = 0;
	for (const ArenaTest::SentMessage& sent : SentTo(ServerAddress())) chats += (sent.type == kMessageChat);
	EXPECT_EQ(chats, 1);

	// "chatOpen" 0: an empty line sends nothing but closes the window, which tells the server typing ended.
	TheEngine->GetVariable("chatOpen")->SetValue("0");
	ClearSent();
	PressKey(kKeyCodeEnter);
	RunFrames(1);
	EXPECT_FALSE(theChatWindow->Visible());
	EXPECT_EQ(TheInterfaceMgr->GetActiveWindow(), nullptr);
	const std::vector<MessageType> ended = {kMessageChatTypingEnd};
	EXPECT_EQ(GameTypesSentTo(ServerAddress()), ended);
	EXPECT_NE(theChatWindow, nullptr) << "closing keeps the window";

	// The edit line holds 241 characters; the history keeps 25 lines.
	ChatWindow::Open();
	TypeText(std::string(242, 'x').c_str());
	EXPECT_EQ(theChatWindow->GetChatEdit().GetTextLength(), 241);
	PressKey(kKeyCodeEscape);
	EXPECT_FALSE(theChatWindow->Visible());

	for (int i = 1; i <= 26; i++) theChatWindow->AddLine(("chat " + std::to_string(i)).c_str());
	std::vector<std::string> history = Lines(theChatWindow->GetHistoryText().GetText());
	ASSERT_EQ(history.size(), 25U);
	EXPECT_EQ(history.front(), "chat 2");
}

TEST_F(MessagesTest, TheScoreboardListsThePlayersWithTheirScoresAfterAKill)
{
	Host();
	ArenaPlayer *alice = Join(1, "alice");
	ArenaPlayer *bob = Join(2, "bob\x1B[2J");
	ASSERT_TRUE((alice) && (bob));

	ArenaPlayer *local = GetLocalPlayer();
	ASSERT_EQ(application->SpawnPlayer(local), kEngineOkay);
	RunFrames(2);
	ASSERT_NE(local->GetPlayerController(), nullptr);
	local->SetProtectionTimer(-1);

	// Alice kills the host's player: the host's scoreboard opens, rows in player order, the dead player's hint shows.
	ASSERT_TRUE(local->Damage(local->GetHealth() + (50 << 16), alice->GetPlayerKey()));
	RunFrames(2);
	ASSERT_NE(theScoreboardInterface, nullptr);
	ASSERT_NE(theScoreboardInterface->GetFireText(), nullptr);
	EXPECT_TRUE(theScoreboardInterface->GetFireText()->Visible());

	struct Row { std::string name, score, ping; };
	std::vector<Row> rows;
	for (const ScoreboardRow *row = theScoreboardInterface->GetRowList().First(); row; row = row->Next())
	{
		rows.push_back({row->GetNameText().GetText(), row->GetScoreText().GetText(), row->GetPingText().GetText()});
	}

	ASSERT_EQ(rows.size(), 3U);
	EXPECT_EQ(rows[1].name, "alice");
	EXPECT_EQ(rows[1].score, std::to_string(alice->GetScore()));
	EXPECT_GT(alice->GetScore(), 0);
	EXPECT_EQ(rows[2].name, "bob[2J") << "names from peers are made plain";
	EXPECT_EQ(rows[0].score, std::to_string(local->GetScore()));

	// The scoreboard asked the server for updates; 'scor' takes it away again, and the server hears of that too.
	EXPECT_TRUE(local->GetPlayerFlags() & kPlayerScoreboardOpen);
	TheInputMgr->BeginAction(kActionScoreboard);
	EXPECT_EQ(theScoreboardInterface, nullptr);
	RunFrames(1);
	EXPECT_FALSE(local->GetPlayerFlags() & kPlayerScoreboardOpen);

	// Leaving the game deletes a scoreboard that is open.
	TheInputMgr->BeginAction(kActionScoreboard);
	ASSERT_NE(theScoreboardInterface, nullptr);
	application->ExitGame(true);
	EXPECT_EQ(theScoreboardInterface, nullptr);
}
