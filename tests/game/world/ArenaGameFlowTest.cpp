// The game flow: the server task's score messages, scoreboards and countdowns, spawn requests, the observing host,
// and the save and restore commands.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ArenaGameTest.h"
#include "game/world/ArenaRequestMessages.h"

using namespace C4;
using ArenaTest::ArenaGameTest;
using ArenaTest::SentMessage;
using MessageTest::Packet;

namespace
{
	class ArenaGameFlowTest : public ArenaGameTest
	{
		protected:

			// Runs frames until the time has passed, noting the game time of every frame in which a message of the
			// type left for the machine.
			std::vector<int32> TimesSent(const NetworkAddress& address, MessageType type, int32 durationMs)
			{
				std::vector<int32> times;
				int32 end = TheTimeMgr->GetAbsoluteTime() + durationMs;
				while (TheTimeMgr->GetAbsoluteTime() < end)
				{
					ClearSent();
					RunFrames(1);
					for (const SentMessage& sent : SentTo(address))
					{
						if (sent.type == type)
						{
							times.push_back(TheTimeMgr->GetAbsoluteTime());
							break;
						}
					}
				}

				return (times);
			}
	};
}

TEST_F(ArenaGameFlowTest, ScoreMessagesComeAtMostEvery150Milliseconds)
{
	TheTimeMgr->SetFrameTime(10);
	Host();
	ArenaPlayer *alice = Join(1, "alice");
	ASSERT_NE(alice, nullptr);
	RunFrames(20);

	// A change is sent in the next task; a second one 50 ms later waits until 150 ms after the first message.
	alice->AddScore(3 << 16);
	std::vector<int32> first = TimesSent(ClientAddress(1), kMessageScore, 50);
	ASSERT_EQ(first.size(), 1U);
	alice->AddScore(1 << 16);
	std::vector<int32> second = TimesSent(ClientAddress(1), kMessageScore, 500);
	ASSERT_EQ(second.size(), 1U);
	EXPECT_EQ(second[0] - first[0], ArenaApplication::kScoreInterval);

	// The message carries the whole points; an unchanged score sends nothing more.
	ClearSent();
	alice->AddScore(1 << 15);
	RunFrames(20);
	std::vector<SentMessage> sent = SentTo(ClientAddress(1));
	ASSERT_EQ(sent.size(), 1U);
	EXPECT_EQ(sent[0].As<ScoreMessage>()->GetScore(), 4);
	EXPECT_TRUE(TimesSent(ClientAddress(1), kMessageScore, 1000).empty());
}

TEST_F(ArenaGameFlowTest, OpenScoreboardsGetEveryPlayerInMessagesOfEight)
{
	TheTimeMgr->SetFrameTime(10);
	Host();
	std::vector<ArenaPlayer *> clients;
	for (int n = 1; n <= 9; n++) clients.push_back(Join(n, ("player" + std::to_string(n)).c_str()));
	clients[4]->AddScore(7 << 16);

	// Client 1 opens its scoreboard; client 2 opens and closes it again.
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageScoreboardOpen)));
	Inject(ClientAddress(2), Packet(RequestMessage(kMessageScoreboardOpen), RequestMessage(kMessageScoreboardClose)));
	ClearSent();

	std::vector<int32> sizes;
	std::vector<int32> times;
	std::vector<PlayerKey> keys;
	int32 end = TheTimeMgr->GetAbsoluteTime() + 4100;
	while (TheTimeMgr->GetAbsoluteTime() < end)
	{
		ClearSent();
		RunFrames(1);
		for (const SentMessage& sent : SentTo(ClientAddress(1)))
		{
			const ScoreboardMessage *scoreboard = sent.As<ScoreboardMessage>();
			if (!scoreboard) continue;

			sizes.push_back(scoreboard->GetEntryCount());
			times.push_back(TheTimeMgr->GetAbsoluteTime());
			for (int32 i = 0; i < scoreboard->GetEntryCount(); i++)
			{
				keys.push_back(scoreboard->GetEntry(i)->playerKey);
				if (scoreboard->GetEntry(i)->playerKey == clients[4]->GetPlayerKey())
				{
					EXPECT_EQ(scoreboard->GetEntry(i)->score, 7);
				}
			}
		}

		EXPECT_TRUE(GameTypesSentTo(ClientAddress(2)).empty() || (GameTypesSentTo(ClientAddress(2))[0] != kMessageScoreboard));
	}

	// At once, then every 2000 ms: 8 entries and 2, the host's player first.
	EXPECT_EQ(sizes, (std::vector<int32>{8, 2, 8, 2, 8, 2}));
	ASSERT_EQ(times.size(), 6U);
	EXPECT_EQ(times[2] - times[0], ArenaApplication::kScoreboardInterval);
	EXPECT_EQ(times[4] - times[2], ArenaApplication::kScoreboardInterval);
	ASSERT_EQ(keys.size(), 30U);
	EXPECT_EQ(keys[0], kPlayerServer);
	EXPECT_EQ(keys[9], clients[8]->GetPlayerKey());

	// Closed, and opened again between two sends: the board comes at once, not when the old interval would end.
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageScoreboardClose)));
	RunFrames(50);
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageScoreboardOpen)));
	ClearSent();
	RunFrames(1);
	int32 boards = 0;
	for (const SentMessage& sent : SentTo(ClientAddress(1))) boards += (sent.As<ScoreboardMessage>() != nullptr);
	EXPECT_EQ(boards, 2) << "eight entries and two";
}

TEST_F(ArenaGameFlowTest, SpawnRequestsWaitForTheRespawnDelay)
{
	TheTimeMgr->SetFrameTime(10);
	Host();
	ArenaPlayer *alice = Join(1, "alice");
	ArenaPlayer *watcher = Join(2, "watcher");
	watcher->SetPlayerFlags(kPlayerObserver);
	alice->SetRespawnTimer(1500);

	// The delay runs down on the server; a request before it ends, or from an observer, spawns nobody.
	ClearSent();
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageRequestSpawn)));
	Inject(ClientAddress(2), Packet(RequestMessage(kMessageRequestSpawn)));
	RunFrames(100);
	EXPECT_TRUE(GameTypesSentTo(ClientAddress(1)).empty());
	EXPECT_GE(alice->GetRespawnTimer(), 0);

	RunFrames(60);
	EXPECT_LT(alice->GetRespawnTimer(), 0);

	// Two requests before the soldier's create message is back make one soldier, at a spawn point of the arena.
	ClearSent();
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageRequestSpawn), RequestMessage(kMessageRequestSpawn)));
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageRequestSpawn)));
	RunFrames(1);
	std::vector<MessageType> types = GameTypesSentTo(ClientAddress(1));
	EXPECT_EQ(std::count(types.begin(), types.end(), kMessageCreateObject), 1);

	// Spawn protection starts with it, and the server task of the same frame already counts it down.
	EXPECT_EQ(alice->GetProtectionTimer(), ArenaApplication::kSpawnProtectionTime - 10);
}

TEST_F(ArenaGameFlowTest, SpawnFailsWhenNoControllerIndexIsLeft)
{
	Host();
	ArenaPlayer *alice = Join(1, "alice");
	ArenaPlayer *bob = Join(2, "bob");
	ASSERT_NE(alice, nullptr);
	ASSERT_NE(bob, nullptr);
	EXPECT_EQ(application->SpawnPlayer(alice), kEngineOkay);
	RunFrames(1);

	// Every index the world could still hand out is taken: bob's soldier cannot be made, and no machine is told of one.
	ArenaWorld *world = GetWorld();
	ASSERT_NE(world, nullptr);
	while (world->NewControllerIndex() != 0) {}
	ClearSent();
	EXPECT_EQ(application->SpawnPlayer(bob), kGameNoControllerIndex);
	RunFrames(1);
	EXPECT_FALSE(bob->GetSpawnPending());
	for (int n : {1, 2})
	{
		std::vector<MessageType> types = GameTypesSentTo(ClientAddress(n));
		EXPECT_EQ(std::count(types.begin(), types.end(), kMessageCreateObject), 0) << n;
	}
}

TEST_F(ArenaGameFlowTest, ObservingHostNeverSpawnsAndClientsKnowIt)
{
	Host(kGameObserverHost);
	ArenaPlayer *host = GetLocalPlayer();
	ASSERT_NE(host, nullptr);
	EXPECT_EQ(host->GetPlayerFlags(), kPlayerObserver);
	EXPECT_EQ(application->GetGameFlags(), kGameObserverHost);
	EXPECT_TRUE(TheMessageMgr->Multiplayer());
	EXPECT_EQ(TheNetworkMgr->GetProtocol(), 10U);
	EXPECT_EQ(TheNetworkMgr->GetPortNumber(), 28327);
	EXPECT_EQ(TheNetworkMgr->GetBroadcastPortNumber(), 28327);

	// The fire key of an observing host asks for nothing, and a request in its name is refused.
	ArenaPlayer *alice = Join(1, "alice");
	ClearSent();
	TheInputMgr->BeginAction('fire');
	TheInputMgr->EndAction('fire');
	TheMessageMgr->SendMessage(kPlayerServer, RequestMessage(kMessageRequestSpawn));
	RunFrames(5);
	EXPECT_FALSE(host->GetSpawnPending());
	EXPECT_TRUE(GameTypesSentTo(ClientAddress(1)).empty());

	// The joining client is told that the host only watches.
	ASSERT_NE(alice, nullptr);
	ArenaPlayer *bob = Join(2, "bob");
	ASSERT_NE(bob, nullptr);
	std::vector<SentMessage> sent = SentTo(ClientAddress(2));
	auto worldLoad = std::find_if(sent.begin(), sent.end(), [](const SentMessage& m) { return (m.type == kMessageWorldLoad); });
	ASSERT_NE(worldLoad, sent.end());
	EXPECT_EQ(worldLoad->As<WorldLoadMessage>()->GetGameFlags(), 1);

	// Every other game start clears the flags.
	ASSERT_EQ(application->StartSinglePlayer("world/Arena"), kEngineOkay);
	EXPECT_EQ(application->GetGameFlags(), 0U);
	EXPECT_FALSE(TheMessageMgr->Multiplayer());
}

TEST_F(ArenaGameFlowTest, SaveAndRestoreCommandsReadOneWord)
{
	ASSERT_EQ(application->LoadWorld("world/Arena"), kEngineOkay);
	std::filesystem::path saves = userFolder / "Save";

	TheEngine->ExecuteCommand("save");
	EXPECT_FALSE(std::filesystem::exists(saves));

	TheEngine->ExecuteCommand("save first second");
	EXPECT_TRUE(std::filesystem::exists(saves / "first.sav"));
	EXPECT_FALSE(std::filesystem::exists(saves / "second.sav"));

	// A name the engine cannot use is refused and reported; the game goes on.
	World *world = TheWorldMgr->GetWorld();
	GetReports().Clear();
	TheEngine->ExecuteCommand("save ../outside");
	TheEngine->ExecuteCommand("restore missing");
	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
	EXPECT_TRUE(GetReports().Contains("refused"));
	EXPECT_TRUE(GetReports().Contains("There is no saved game \"missing\""));
	EXPECT_FALSE(std::filesystem::exists(userFolder / "outside.sav"));

	// A name longer than a saved game's is refused with a line, not cut to another name.
	const std::string longest(static_cast<std::size_t>(ArenaApplication::kMaxSaveNameLength), 'n');
	GetReports().Clear();
	TheEngine->ExecuteCommand(("save " + longest + "x").c_str());
	TheEngine->ExecuteCommand(("restore " + longest + "x").c_str());
	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
	EXPECT_EQ(GetReports().CountContaining("Saved game name refused: it has more than 95 characters"), 2);
	EXPECT_FALSE(std::filesystem::exists(saves / (longest + ".sav")));
	TheEngine->ExecuteCommand(("save " + longest).c_str());
	EXPECT_TRUE(std::filesystem::exists(saves / (longest + ".sav")));

	// A save that cannot be written or read is told with its path and the reason, not as a missing game.
	std::filesystem::path blocked = saves / "blocked.sav";
	std::filesystem::create_directories(blocked / "inside");
	GetReports().Clear();
	TheEngine->ExecuteCommand("save blocked");
	TheEngine->ExecuteCommand("restore blocked");
	TheEngine->ExecuteCommand("restore missing");
	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
	EXPECT_TRUE(GetReports().Contains(("Saved game \"blocked\" could not be written to " + blocked.string() + ": ").c_str()));
	EXPECT_TRUE(GetReports().Contains(("Saved game \"blocked\" cannot be read from " + blocked.string() + ": Is a directory").c_str()));
	EXPECT_TRUE(GetReports().Contains(("There is no saved game \"missing\" (" + (saves / "missing.sav").string() + ")").c_str()));
	EXPECT_FALSE(std::filesystem::exists(saves / "blocked.sav.tmp"));

	TheEngine->ExecuteCommand("restore first");
	EXPECT_NE(TheWorldMgr->GetWorld(), world);
	ASSERT_NE(GetWorld(), nullptr);
	EXPECT_STREQ(GetWorld()->GetWorldName(), "world/Arena");
	EXPECT_EQ(GetWorld()->GetSpawnLocatorCount(), 6);
}
