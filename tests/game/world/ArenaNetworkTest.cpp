// The application's network handling: what each machine does with each game message from each sender, and the
// connection and player events.

#include <algorithm>
#include <string>
#include <vector>

#include "support/ArenaGameTest.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/actors/CreateFighterMessage.h"
#include "game/actors/FighterController.h"
#include "game/actors/SoldierController.h"
#include "effects/C4Sound.h"
#include "interface/C4TextElement.h"

using namespace C4;
using ArenaTest::ArenaGameTest;
using MessageTest::Packet;

namespace
{
	using ArenaNetworkTest = ArenaGameTest;

	std::string Text(Type a, Type b)
	{
		return (TheArenaApplication->GetString(StringID(a, b)));
	}
}

TEST_F(ArenaNetworkTest, WhatOnlyTheServerSaysIsIgnoredFromAClient)
{
	Host();
	ArenaPlayer *alice = Join(1, "alice");
	ArenaPlayer *bob = Join(2, "bob");
	ASSERT_NE(alice, nullptr);
	ASSERT_NE(bob, nullptr);

	ArenaPlayer *host = GetLocalPlayer();
	int32 hostHealth = host->GetHealth();
	World *world = TheWorldMgr->GetWorld();

	ScoreboardMessage scoreboard(1);
	scoreboard.GetEntry(0)->playerKey = bob->GetPlayerKey();
	scoreboard.GetEntry(0)->score = 1000;
	scoreboard.GetEntry(0)->ping = 5;

	// A client that forges the server's messages: a world to load, a soldier, a kill, state and a scoreboard.
	GetReports().Clear();
	ClearSent();
	Inject(ClientAddress(1), Packet(WorldLoadMessage(0, "world/Kelvane")));
	Inject(ClientAddress(1), Packet(CreateSoldierMessage(40, Point3D(0.0F, 0.0F, 0.0F), 0.0F, 0.0F, Vector3D(0.0F, 0.0F, 1.0F), Vector3D(0.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F), 0, 0, 1, alice->GetPlayerKey())));
	Inject(ClientAddress(1), Packet(KillMessage(bob->GetPlayerKey(), alice->GetPlayerKey()), ScoreMessage(99), HealthMessage(5), WeaponAmmoMessage(kMessageGrantWeapon, 7, 100), scoreboard));
	RunFrames(2);

	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
	EXPECT_STREQ(world->GetWorldName(), "world/Arena");
	EXPECT_EQ(world->GetController(40), nullptr);
	EXPECT_EQ(alice->GetPlayerController(), nullptr);
	EXPECT_FALSE(GetReports().Contains(Text('MULT', 'KILL').c_str()));
	EXPECT_EQ(host->GetHealth(), hostHealth);
	EXPECT_EQ(host->GetScore(), 0);
	EXPECT_FALSE(host->HasWeapon(7));
	EXPECT_EQ(bob->GetScore(), 0);
	EXPECT_EQ(bob->GetPlayerPing(), -1);

	// Nothing was passed on to anybody either.
	EXPECT_TRUE(GameTypesSentTo(ClientAddress(2)).empty());
}

TEST_F(ArenaNetworkTest, ClientLoadsOnlyTheServersWorldAndLeavesWhenItCannot)
{
	// While it looks for its server, a datagram from anywhere names no world it loads.
	ASSERT_EQ(TheMessageMgr->BeginMultiplayerGame(false), kEngineOkay);
	ASSERT_EQ(TheMessageMgr->Connect(ServerAddress()), kEngineOkay);
	std::vector<uint8> stranger = Packet(WorldLoadMessage(0, "world/Arena"));
	transport.InjectConnectionless(NetworkAddress(kLoopbackAddress, 9999), stranger.data(), static_cast<uint32>(stranger.size()));
	RunFrames(1);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);

	TheMessageMgr->EndGame();
	BecomeClient(3);
	Inject(ServerAddress(), Packet(WorldLoadMessage(1, "world/Arena")));
	RunFrames(1);
	ASSERT_NE(GetWorld(), nullptr);
	EXPECT_STREQ(GetWorld()->GetWorldName(), "world/Arena");

	// The server's flags say its own player only watches.
	EXPECT_NE(GetPlayer(kPlayerServer)->GetPlayerFlags() & kPlayerObserver, 0U);
	EXPECT_EQ(application->GetGameFlags(), 0U);

	// A world this machine cannot load leaves it connected to nothing: it leaves the game and says so.
	GetReports().Clear();
	Inject(ServerAddress(), Packet(WorldLoadMessage(0, "../../outside")));
	RunFrames(1);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
	EXPECT_FALSE(TheMessageMgr->Multiplayer());
	EXPECT_EQ(TheMessageMgr->GetLocalPlayer(), nullptr);
	EXPECT_TRUE(GetReports().Contains("Left the game: the server's world \"../../outside\" could not be loaded"));
}

TEST_F(ArenaNetworkTest, AServersWorldNameIsReportedOnlyAsPlainText)
{
	struct Case
	{
		const char *name;
		const char *shown;
	};

	// Bytes that are no UTF-8, among them a terminal's 8-bit CSI; a terminal escape; a format code.
	const Case cases[] =
	{
		{"world/Ar\xFF\xFE" "ena", "world/Arena"},
		{"world/\x9B" "31mRed", "world/31mRed"},
		{"world/\x1B[2JGone", "world/[2JGone"},
		{"world/[#FF0000]Red", "world/Red"}
	};

	for (const Case& c : cases)
	{
		BecomeClient(3);
		GetReports().Clear();
		Inject(ServerAddress(), Packet(WorldLoadMessage(0, c.name)));
		RunFrames(1);
		EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr) << c.shown;
		EXPECT_FALSE(TheMessageMgr->Multiplayer()) << c.shown;

		// Every line leaves out what plain text leaves out, and the name is still told.
		for (const std::string& line : GetReports().GetLines())
		{
			char plain[1024];
			TextElement::CopyPlainText(line.c_str(), plain, sizeof(plain) - 1);
			EXPECT_EQ(line, plain) << c.shown;
		}

		EXPECT_TRUE(GetReports().Contains((std::string("the server's world \"") + c.shown + "\" could not be loaded").c_str())) << c.shown;
	}
}

TEST_F(ArenaNetworkTest, ClientStoresItsStateAndTheServerKeepsItsOwn)
{
	BecomeClient(3);
	ArenaPlayer *local = GetLocalPlayer();
	ASSERT_NE(local, nullptr);

	Inject(ServerAddress(), Packet(ScoreMessage(12), HealthMessage(65535), SpeedStateMessage(2), WeaponAmmoMessage(kMessageAmmo, 5, 7), WeaponAmmoMessage(kMessageGrantWeapon, 6, 50)));
	RunFrames(1);
	EXPECT_EQ(local->GetScore(), 12);
	// The wire's largest health does not fit 16.16 and saturates rather than turning negative.
	EXPECT_EQ(local->GetHealth(), HealthMessage::kMaxWholeHealth << 16);
	EXPECT_EQ(local->GetSpeedState(), 2);
	EXPECT_EQ(local->GetAmmo(5), 7);
	EXPECT_TRUE(local->HasWeapon(6));
	EXPECT_EQ(local->GetAmmo(6), 50);

	Inject(ServerAddress(), Packet(SpeedStateMessage(1)));
	RunFrames(1);
	EXPECT_EQ(local->GetSpeedState(), 1);

	// In single-player play the local machine is the server: what it tells itself overwrites nothing.
	TheMessageMgr->EndGame();
	ASSERT_EQ(application->LoadWorld("world/Arena"), kEngineOkay);
	RunFrames(1);
	local = GetLocalPlayer();
	ASSERT_NE(local->GetPlayerController(), nullptr);
	int32 health = local->GetHealth();
	EXPECT_EQ(health, kFullHealth);
	TheMessageMgr->SendMessage(kPlayerServer, HealthMessage(5));
	TheMessageMgr->SendMessage(kPlayerServer, ScoreMessage(77));
	TheMessageMgr->SendMessage(kPlayerServer, SpeedStateMessage(2));
	RunFrames(1);
	EXPECT_EQ(local->GetHealth(), health);
	EXPECT_EQ(local->GetScore(), 0);
	EXPECT_EQ(local->GetSpeedState(), 1);
}

TEST_F(ArenaNetworkTest, ASecondSoldierForAPlayerReplacesTheFirstWithoutArrivalEffects)
{
	constexpr PlayerKey kOwnKey = 3;
	constexpr PlayerKey kBobKey = 7;
	BecomeClient(kOwnKey);
	Inject(ServerAddress(), Packet(WorldLoadMessage(0, "world/Arena"), Message(kMessageSynchronize), PlayerTextMessage(kMessagePlayerJoined, kBobKey, "bob")));
	RunFrames(1);
	World *world = GetWorld();
	ASSERT_NE(world, nullptr);

	auto create = [](int32 index, PlayerKey key)
	{
		return (CreateSoldierMessage(index, Point3D(0.0F, -5.0F, 0.0F), 0.0F, 0.0F, Vector3D(0.0F, 0.0F, 1.0F), Vector3D(), Vector3D(), FighterController::kSpawnCharacterFlags, 0, kWeaponBlaster, key));
	};

	// The soldiers in the world, and the rings and spawn sounds that came with them.
	auto count = [world](auto test)
	{
		int n = 0;
		const Node *root = world->GetRootNode();
		for (const Node *node = root; node; node = node->GetNextNode(root)) n += test(node);
		return (n);
	};

	auto soldiers = [&count]() { return (count([](const Node *node) { return ((node->GetController()) && (node->GetController()->GetControllerType() == kControllerSoldier)); })); };
	auto rings = [&count]() { return (count([](const Node *node) { return (node->GetNodeSubtype() == 'mtlz'); })); };
	auto spawnSounds = [&count]() { return (count([](const Node *node) { return ((node->GetNodeType() == kNodeSource) && (std::string(static_cast<const OmniSource *>(node)->GetSoundName()) == "sound/Spawn")); })); };

	// A flood of creates for bob and for this machine's own player, each at a new index.
	for (int32 index = 40; index < 240; index += 10)
	{
		std::vector<uint8> packet;
		for (int32 i = index; i < index + 10; i++) packet = MessageTest::Join({packet, Packet(create(i, ((i & 1) != 0) ? kBobKey : kOwnKey))});
		Inject(ServerAddress(), packet);
	}

	RunFrames(1);

	// Each player keeps one soldier, the last one made; only the first of each arrived with a ring and a sound.
	EXPECT_EQ(soldiers(), 2);
	ASSERT_NE(GetPlayer(kBobKey)->GetPlayerController(), nullptr);
	EXPECT_EQ(GetPlayer(kBobKey)->GetPlayerController()->GetControllerIndex(), 239);
	ASSERT_NE(GetLocalPlayer()->GetPlayerController(), nullptr);
	EXPECT_EQ(GetLocalPlayer()->GetPlayerController()->GetControllerIndex(), 238);
	EXPECT_EQ(world->GetController(40), nullptr);
	EXPECT_EQ(GetWorld()->GetEyeCamera()->GetTargetModel(), GetLocalPlayer()->GetPlayerController()->GetTargetNode());
	EXPECT_EQ(rings(), 2);
	EXPECT_EQ(spawnSounds(), 2);

	// A soldier of no player is made as before.
	Inject(ServerAddress(), Packet(create(300, 99)));
	RunFrames(1);
	EXPECT_EQ(soldiers(), 3);
}

TEST_F(ArenaNetworkTest, APlayersChatAndRenamesWriteAtMostTenLinesASecond)
{
	Host();
	ArenaPlayer *alice = Join(1, "alice");
	ArenaPlayer *bob = Join(2, "bob");
	ASSERT_NE(alice, nullptr);
	ASSERT_NE(bob, nullptr);
	GetReports().Clear();

	// Alice floods the chat; bob's line is his own and gets through.
	Inject(ClientAddress(1), MessageTest::Repeated(60, PlayerTextMessage(kMessageChat, 0, "spam")));
	Inject(ClientAddress(2), Packet(PlayerTextMessage(kMessageChat, 0, "hello")));
	RunFrames(1);
	EXPECT_EQ(GetReports().CountContaining(("alice" + Text('MULT', 'CHAT') + "spam").c_str()), 10);
	EXPECT_EQ(GetReports().CountContaining(("bob" + Text('MULT', 'CHAT') + "hello").c_str()), 1);

	// Once the second is over, one line tells how many were left out.
	RunFrames(30);
	EXPECT_FALSE(GetReports().Contains("Left out"));
	RunFrames(40);
	EXPECT_EQ(GetReports().CountContaining("Left out 50 more lines from alice"), 1);
	RunFrames(100);
	EXPECT_EQ(GetReports().CountContaining("Left out"), 1);

	// A new second, and renames count as lines too: the name is the last one, the lines stop at ten.
	GetReports().Clear();
	std::vector<uint8> renames;
	for (int i = 0; i < 20; i++) renames = MessageTest::Join({renames, Packet(PlayerTextMessage(kMessagePlayerRename, 0, ("alice" + std::to_string(i)).c_str()))});
	Inject(ClientAddress(1), renames);
	RunFrames(1);
	EXPECT_STREQ(alice->GetPlayerName(), "alice19");
	EXPECT_EQ(GetReports().CountContaining(Text('MULT', 'NAME').c_str()), 10);

	// A player who leaves before the second is over takes no count with it.
	transport.InjectDisconnect(ClientAddress(1), kDisconnectClosed);
	RunFrames(1);
	EXPECT_EQ(GetReports().CountContaining("Left out 10 more lines from alice19"), 1);
}

TEST_F(ArenaNetworkTest, ARenameTakesANameAsThePlayerSettingsDo)
{
	struct Case
	{
		const char *sent;
		const char *name;          // the name every machine knows the player by afterwards
		bool line;                 // whether the rename is told in the log
	};

	// Spaces before and after are no part of a name, and a name of nothing is refused.
	const Case cases[] =
	{
		{"", "bob", false},
		{"   ", "bob", false},
		{"  bobby ", "bobby", true},
		{"bobby", "bobby", false},
		{"bob", "bob", true}
	};

	// On the server for a client's rename, and on a client for the server's word of another player's.
	for (bool server : {true, false})
	{
		application->ExitGame(true);
		PlayerKey key = 7;
		NetworkAddress from = ServerAddress();
		if (server)
		{
			Host();
			key = Join(1, "bob")->GetPlayerKey();
			from = ClientAddress(1);
		}
		else
		{
			BecomeClient(3);
			Inject(ServerAddress(), Packet(PlayerTextMessage(kMessagePlayerJoined, key, "bob")));
			RunFrames(1);
		}

		for (const Case& c : cases)
		{
			SCOPED_TRACE(std::string((server) ? "server, " : "client, ") + "'" + c.sent + "'");
			ASSERT_NE(GetPlayer(key), nullptr);
			std::string before = GetPlayer(key)->GetPlayerName();
			GetReports().Clear();
			Inject(from, Packet(PlayerTextMessage(kMessagePlayerRename, key, c.sent)));
			RunFrames(1);
			EXPECT_STREQ(GetPlayer(key)->GetPlayerName(), c.name);
			EXPECT_EQ(GetReports().Contains((before + Text('MULT', 'NAME') + c.name + Text('MULT', 'STOP')).c_str()), c.line);
		}
	}
}

TEST_F(ArenaNetworkTest, NewWeaponSwitchesAutomaticallyAsTheVariablesSay)
{
	struct Case
	{
		const char *what;
		int32 current;
		int32 currentAmmo;
		int32 granted;
		const char *weaponSwitch;
		const char *betterSwitch;
		MessageType request;        // 0 for none
	};

	const Case cases[] =
	{
		{"a better weapon", 4, 3, 5, "1", "1", kMessageAutoSwitchWeapon},
		{"a lesser weapon", 5, 10, 4, "1", "1", 0},
		{"away from an empty weapon", 5, 0, 4, "1", "1", kMessageSwitchWeapon},
		{"switching off", 4, 0, 5, "0", "1", 0},
		{"any new weapon", 5, 10, 4, "1", "0", kMessageAutoSwitchWeapon},
		{"the weapon in hand again", 4, 0, 4, "1", "1", 0}
	};

	BecomeClient(3);
	ArenaPlayer *local = GetLocalPlayer();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		TheEngine->GetVariable("weaponSwitch")->SetValue(c.weaponSwitch);
		TheEngine->GetVariable("weaponBetterSwitch")->SetValue(c.betterSwitch);
		local->SetCurrentWeapon(c.current);
		local->ReceiveAmmo(c.current, c.currentAmmo);

		ClearSent();
		Inject(ServerAddress(), Packet(WeaponAmmoMessage(kMessageGrantWeapon, c.granted, 20)));
		RunFrames(1);

		std::vector<ArenaTest::SentMessage> sent = SentTo(ServerAddress());
		if (c.request == 0)
		{
			EXPECT_TRUE(sent.empty());
		}
		else
		{
			ASSERT_EQ(sent.size(), 1U);
			EXPECT_EQ(sent[0].type, c.request);
			ASSERT_NE(sent[0].As<WeaponSwitchMessage>(), nullptr);
			EXPECT_EQ(sent[0].As<WeaponSwitchMessage>()->GetWeapon(), c.granted);
		}
	}
}

TEST_F(ArenaNetworkTest, KillLinesNameWhoKilledWhom)
{
	Host();
	ArenaPlayer *alice = Join(1, "alice");
	ArenaPlayer *bob = Join(2, "bob");
	PlayerKey a = alice->GetPlayerKey();
	PlayerKey b = bob->GetPlayerKey();

	struct Case
	{
		PlayerKey victim;
		PlayerKey killer;
		std::string line;       // empty: no line at all
	};

	const Case cases[] =
	{
		{a, a, "alice" + Text('MULT', 'SUIC')},
		{b, a, "alice" + Text('MULT', 'KILL') + "bob" + Text('MULT', 'STOP')},
		{a, 999, "alice" + Text('MULT', 'DIED')},
		{999, a, ""}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.line);
		GetReports().Clear();
		TheMessageMgr->SendMessageAll(KillMessage(c.victim, c.killer));
		RunFrames(1);

		if (c.line.empty())
		{
			EXPECT_EQ(GetReports().CountContaining(Text('MULT', 'KILL').c_str()) + GetReports().CountContaining(Text('MULT', 'DIED').c_str()) + GetReports().CountContaining(Text('MULT', 'SUIC').c_str()), 0);
		}
		else
		{
			EXPECT_EQ(GetReports().CountContaining(c.line.c_str()), 1);
		}
	}

	// The kill reaches every client as it was.
	std::vector<MessageType> types = GameTypesSentTo(ClientAddress(2));
	EXPECT_EQ(std::count(types.begin(), types.end(), kMessageKill), 4);
}

TEST_F(ArenaNetworkTest, ConnectionAndPlayerEventsTellThePlayers)
{
	Host();
	ArenaPlayer *alice = Join(1, "alice");
	ASSERT_NE(alice, nullptr);
	EXPECT_TRUE(GetReports().Contains(("alice" + Text('MULT', 'CONN')).c_str()));

	// The new player was told which world to load before its initial state and synchronization.
	std::vector<ArenaTest::SentMessage> sent = SentTo(ClientAddress(1));
	auto worldLoad = std::find_if(sent.begin(), sent.end(), [](const ArenaTest::SentMessage& m) { return (m.type == kMessageWorldLoad); });
	auto synchronize = std::find_if(sent.begin(), sent.end(), [](const ArenaTest::SentMessage& m) { return (m.type == kMessageSynchronize); });
	ASSERT_NE(worldLoad, sent.end());
	EXPECT_STREQ(worldLoad->As<WorldLoadMessage>()->GetWorldName(), "world/Arena");
	EXPECT_LT(worldLoad - sent.begin(), synchronize - sent.begin());

	// A server query is answered without a connection while a world is loaded.
	transport.ClearSent();
	std::vector<uint8> query = Packet(ServerQueryMessage(kProtocol));
	transport.InjectConnectionless(NetworkAddress(kLoopbackAddress + 9, 4000), query.data(), static_cast<uint32>(query.size()));
	RunFrames(1);
	ASSERT_EQ(transport.GetSentPackets().size(), 1U);
	const InProcessTransport::SentPacket& answer = transport.GetSentPackets()[0];
	EXPECT_TRUE(answer.connectionless);
	std::vector<ArenaTest::SentMessage> info = ArenaTest::ReadPacket(answer.data);
	ASSERT_EQ(info.size(), 1U);
	const ServerInfoMessage *server = info[0].As<ServerInfoMessage>();
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(server->GetPlayerCount(), 2);
	EXPECT_EQ(server->GetMaxPlayerCount(), TheMessageMgr->GetMaxPlayerCount());
	EXPECT_STREQ(server->GetWorldName(), "world/Arena");

	// Chat and renaming come out as lines.
	Inject(ClientAddress(1), Packet(PlayerTextMessage(kMessageChat, 0, "hello"), PlayerTextMessage(kMessagePlayerRename, 0, "alicia")));
	RunFrames(1);
	EXPECT_TRUE(GetReports().Contains(("alice" + Text('MULT', 'CHAT') + "hello").c_str()));
	EXPECT_TRUE(GetReports().Contains(("alice" + Text('MULT', 'NAME') + "alicia" + Text('MULT', 'STOP')).c_str()));

	// A client that leaves is announced.
	transport.InjectDisconnect(ClientAddress(1), kDisconnectClosed);
	RunFrames(1);
	EXPECT_TRUE(GetReports().Contains(("alicia" + Text('MULT', 'DSCN')).c_str()));

	// A client that loses its server ends the game and unloads the world.
	application->ExitGame(true);
	BecomeClient(4);
	Inject(ServerAddress(), Packet(WorldLoadMessage(0, "world/Arena")));
	RunFrames(1);
	ASSERT_NE(TheWorldMgr->GetWorld(), nullptr);
	transport.InjectDisconnect(ServerAddress(), kDisconnectTimedOut);
	RunFrames(1);
	EXPECT_EQ(TheWorldMgr->GetWorld(), nullptr);
	EXPECT_FALSE(TheMessageMgr->Multiplayer());
	EXPECT_TRUE(GetReports().Contains(Text('MULT', 'LOST').c_str()));
}
