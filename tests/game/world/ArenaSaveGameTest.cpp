// Quick save and restore in the arena: what a saved game brings back, and what a missing or bad one leaves alone.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ArenaGameTest.h"
#include "world/C4Geometry.h"
#include "core/C4Text.h"
#include "game/actors/FighterController.h"
#include "game/scenery/JumpPadProperty.h"
#include "game/actors/SoldierController.h"
#include "world/C4Marker.h"
#include "game/world/SavedPlayerProperty.h"
#include "game/interface/HeadsUpDisplay.h"
#include "game/interface/MainMenuWindow.h"
#include "game/interface/MessageLogInterface.h"

using namespace C4;
using ArenaTest::ArenaGameTest;

namespace
{
	// A single-player game in the arena with the soldier spawned.
	class ArenaSaveGameTest : public ArenaGameTest
	{
		protected:

			void SetUp() override
			{
				ArenaGameTest::SetUp();
				ASSERT_EQ(application->LoadWorld("world/Arena"), kEngineOkay);
				RunFrames(1);
				ASSERT_NE(Fighter(), nullptr);
			}

			FighterController *Fighter() const
			{
				ArenaPlayer *player = GetLocalPlayer();
				return ((player) ? player->GetPlayerController() : nullptr);
			}

			Point3D SoldierPosition() const { return (Fighter()->GetTargetNode()->GetWorldPosition()); }

			void Walk(int frames)
			{
				TheInputMgr->BeginAction('frwd');
				RunFrames(frames);
				TheInputMgr->EndAction('frwd');
				RunFrames(60);
			}

			void Press(Type action)
			{
				TheInputMgr->BeginAction(action);
				TheInputMgr->EndAction(action);
				RunFrames(1);
			}
	};
}

TEST_F(ArenaSaveGameTest, QuickLoadBringsBackTheSoldierWhereAndAsItWasSaved)
{
	Walk(40);
	ArenaPlayer *player = GetLocalPlayer();
	player->AddScore(0x28000);
	player->GrantWeapon(kWeaponRocketLauncher);
	player->SetAmmo(kWeaponRocketLauncher, 9);
	player->SetCurrentWeapon(kWeaponRocketLauncher);
	player->SetSpeedState(kSpeedStateBoosted);
	player->SetHealth(37 << 16);
	RunFrames(2);
	Fighter()->SetViewAngles(1.25F, -0.5F);

	ArenaPlayerState saved = player->GetPlayerState();
	Point3D savedPosition = SoldierPosition();

	GetReports().Clear();
	Press('save');
	EXPECT_TRUE(GetReports().Contains(TheArenaApplication->GetString(StringID('QSAV'))));
	EXPECT_TRUE(std::filesystem::exists(userFolder / "Save" / "QuickSave.sav"));
	EXPECT_EQ(GetWorld()->GetRootNode()->GetProperty(kPropertySavedPlayer), nullptr) << "the property lives only for the save";

	// Play goes on; the quick load puts everything back but the speed boost, whose timer is not saved.
	Walk(40);
	player->AddScore(50 << 16);
	World *before = TheWorldMgr->GetWorld();
	Press('load');

	ASSERT_NE(TheWorldMgr->GetWorld(), before);
	ArenaPlayer *restored = GetLocalPlayer();
	ASSERT_NE(restored, nullptr);
	FighterController *fighter = restored->GetPlayerController();
	ASSERT_NE(fighter, nullptr);
	EXPECT_EQ(fighter->GetFighterPlayer(), restored);
	EXPECT_LT(Magnitude(SoldierPosition() - savedPosition), 1.0e-3F);
	EXPECT_FLOAT_EQ(fighter->GetViewAzimuth(), 1.25F);
	EXPECT_FLOAT_EQ(fighter->GetViewAltitude(), -0.5F);
	EXPECT_EQ(GetWorld()->GetController(fighter->GetControllerIndex()), fighter);

	const ArenaPlayerState& state = restored->GetPlayerState();
	EXPECT_EQ(state.score, saved.score);
	EXPECT_EQ(state.scoreFraction, 0x8000);
	EXPECT_EQ(state.health, 37 << 16);
	EXPECT_EQ(state.weaponMask, saved.weaponMask);
	EXPECT_EQ(state.currentWeapon, kWeaponRocketLauncher);
	EXPECT_EQ(state.ammo[kWeaponRocketLauncher], 9);
	EXPECT_EQ(state.speedState, kSpeedStateNormal);

	// The display shows the restored record at once, not what was played after the save.
	ASSERT_NE(theHeadsUpDisplay, nullptr);
	EXPECT_STREQ(theHeadsUpDisplay->GetStatusText(HeadsUpDisplay::kStatusHealth).GetText(), "37");
	EXPECT_STREQ(theHeadsUpDisplay->GetStatusText(HeadsUpDisplay::kStatusScore).GetText(), std::to_string(saved.score).c_str());

	// The player watches through its soldier again, the soldier is left out of saves, and the property is gone.
	EXPECT_EQ(GetWorld()->GetCamera(), GetWorld()->GetCurrentCamera());
	EXPECT_NE(fighter->GetTargetNode()->GetNodeFlags() & kNodeNonpersistent, 0U);
	EXPECT_EQ(GetWorld()->GetRootNode()->GetProperty(kPropertySavedPlayer), nullptr);

	// The restored soldier plays on: it walks.
	Walk(30);
	EXPECT_GT(Magnitude(SoldierPosition() - savedPosition), 1.0F);
}

TEST_F(ArenaSaveGameTest, GameSavedWhileDeadRestoresWithASpectator)
{
	// The local player's death hands the view to the spectator camera where the player's camera was.
	Point3D eye = GetWorld()->GetCamera()->GetWorldPosition();
	GetLocalPlayer()->Kill(kPlayerNone);
	RunFrames(2);
	ASSERT_EQ(Fighter(), nullptr);
	EXPECT_EQ(GetWorld()->GetCamera(), GetWorld()->GetSpectatorCamera());
	EXPECT_LT(Magnitude(GetWorld()->GetSpectatorCamera()->GetWorldPosition() - eye), 0.5F);
	ASSERT_EQ(application->SaveGame("dead"), kEngineOkay);

	ASSERT_EQ(application->RestoreGame("dead"), kEngineOkay);
	EXPECT_EQ(Fighter(), nullptr);
	EXPECT_EQ(GetWorld()->GetCamera(), GetWorld()->GetSpectatorCamera());
	EXPECT_EQ(GetWorld()->GetRootNode()->GetProperty(kPropertySavedPlayer), nullptr);

	// The spectator moves with the keys, and asks for a soldier with the fire key.
	TheInputMgr->BeginAction('frwd');
	EXPECT_NE(GetWorld()->GetSpectatorCamera()->GetSpectatorFlags() & 1U, 0U);
	TheInputMgr->EndAction('frwd');
	Press('fire');
	RunFrames(1);
	EXPECT_NE(Fighter(), nullptr);
}

// Saved in the very frame of the death, while the body still stands, the game has no character to keep.
TEST_F(ArenaSaveGameTest, GameSavedInTheFrameOfDeathRestoresWithASpectator)
{
	GetLocalPlayer()->Kill(kPlayerNone);
	ASSERT_EQ(application->SaveGame("dying"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->CheckDeltaWorld("dying"), kEngineOkay);
	ASSERT_EQ(application->RestoreGame("dying"), kEngineOkay);
	EXPECT_EQ(Fighter(), nullptr);
	EXPECT_EQ(GetWorld()->GetCamera(), GetWorld()->GetSpectatorCamera());
}

TEST_F(ArenaSaveGameTest, MissingOrBadQuickSaveLeavesTheGameRunning)
{
	World *world = TheWorldMgr->GetWorld();
	FighterController *fighter = Fighter();

	struct Case
	{
		const char *what;
		std::vector<char> contents;     // empty: no file
	};

	const Case cases[] =
	{
		{"no quick save", {}},
		{"a file of something else", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
		{"a cut saved game", {'W', 'D', '4', 'C', 1, 0, 0, 0, 'M', 'A', 'N', 'W', 100, 0}}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::filesystem::remove_all(userFolder / "Save");
		if (!c.contents.empty())
		{
			std::filesystem::create_directories(userFolder / "Save");
			std::ofstream(userFolder / "Save" / "QuickSave.sav", std::ios::binary).write(c.contents.data(), static_cast<std::streamsize>(c.contents.size()));
		}

		Press('load');
		EXPECT_EQ(TheWorldMgr->GetWorld(), world);
		EXPECT_EQ(Fighter(), fighter);
		EXPECT_TRUE(TheMessageMgr->Server());
	}

	// A save that fails says nothing of a saved game.
	TheEngine->SetUserFolder("");
	GetReports().Clear();
	Press('save');
	EXPECT_FALSE(GetReports().Contains(TheArenaApplication->GetString(StringID('QSAV'))));
	EXPECT_TRUE(GetReports().Contains("refused"));
}

TEST_F(ArenaSaveGameTest, AJumpPadStillLaunchesTowardItsTargetAfterARestore)
{
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	Geometry *pad = new Geometry(Vector3D(-1.0F, -1.0F, 0.0F), Vector3D(1.0F, 1.0F, 0.1F));
	pad->SetNodeName("Pad");
	pad->SetNodePosition(Point3D(0.0F, -5.0F, 0.0F));
	JumpPadProperty *property = new JumpPadProperty;
	property->SetJumpHeight(2.5F);
	ASSERT_TRUE(pad->AddProperty(property));
	Node *target = new Node;
	target->SetNodeName("Landing");
	target->SetNodePosition(Point3D(5.0F, -5.0F, 0.1F));
	pad->SetConnectedNode(kConnectorJumpTarget, target);
	root->AppendNewSubnode(pad);
	root->AppendNewSubnode(target);

	Press('save');
	Press('load');
	ASSERT_NE(TheWorldMgr->GetWorld()->GetRootNode(), root);
	root = TheWorldMgr->GetWorld()->GetRootNode();

	Node *restoredPad = nullptr;
	Node *restoredTarget = nullptr;
	for (Node *node = root; node; node = node->GetNextNode(root))
	{
		if (Text::CompareText(node->GetNodeName(), "Pad")) restoredPad = node;
		if (Text::CompareText(node->GetNodeName(), "Landing")) restoredTarget = node;
	}

	ASSERT_NE(restoredPad, nullptr);
	ASSERT_NE(restoredTarget, nullptr);
	EXPECT_EQ(restoredPad->GetConnectedNode(kConnectorJumpTarget), restoredTarget);
	const JumpPadProperty *restoredProperty = dynamic_cast<const JumpPadProperty *>(restoredPad->GetProperty(kPropertyJumpPad));
	ASSERT_NE(restoredProperty, nullptr);
	EXPECT_EQ(restoredProperty->GetJumpHeight(), 2.5F);
}

TEST_F(ArenaSaveGameTest, ASoldierGraftedOntoAnotherNodeIsLeftOut)
{
	// Only a soldier's entity takes a soldier, in a saved game as in a world file.
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	Marker *marker = new Marker('mark');
	marker->SetNodeName("Grafted");
	root->AppendNewSubnode(marker);
	root->SetController(new SoldierController);
	marker->SetController(new SoldierController);
	ASSERT_EQ(TheArenaApplication->SaveGame("grafted"), kEngineOkay);
	root->SetController(nullptr);
	marker->SetController(nullptr);

	GetReports().Clear();
	ASSERT_EQ(TheArenaApplication->RestoreGame("grafted"), kEngineOkay);
	root = TheWorldMgr->GetWorld()->GetRootNode();
	EXPECT_EQ(root->GetController(), nullptr);
	Node *grafted = root;
	while ((grafted) && (!Text::CompareText(grafted->GetNodeName(), "Grafted"))) grafted = grafted->GetNextNode(root);
	ASSERT_NE(grafted, nullptr);
	EXPECT_EQ(grafted->GetController(), nullptr);

	EXPECT_TRUE(GetReports().Contains("controller type 'sold' does not accept its node; left out"));
	ASSERT_NE(Fighter(), nullptr);
	EXPECT_TRUE(SoldierController::ValidNode(Fighter()->GetTargetNode()));
}

TEST_F(ArenaSaveGameTest, AWorldThatCannotBeLoadedLeavesTheGameRunning)
{
	World *world = TheWorldMgr->GetWorld();
	FighterController *fighter = Fighter();

	for (const char *name : {"world/NotThere", "../outside", ""})
	{
		SCOPED_TRACE(name);
		EXPECT_NE(application->LoadWorld(name), kEngineOkay);
		EXPECT_EQ(TheWorldMgr->GetWorld(), world);
		EXPECT_EQ(Fighter(), fighter);
		EXPECT_TRUE(TheMessageMgr->Server());
	}

	RunFrames(2);
	EXPECT_EQ(Fighter(), fighter);
}

TEST_F(ArenaSaveGameTest, QuickSaveAndLoadAreSinglePlayerOnly)
{
	Press('save');
	ASSERT_TRUE(std::filesystem::exists(userFolder / "Save" / "QuickSave.sav"));
	std::filesystem::remove(userFolder / "Save" / "QuickSave.sav");

	// In a hosted game neither key does anything, and nothing is said.
	Host();
	World *world = TheWorldMgr->GetWorld();
	GetReports().Clear();
	Press('save');
	EXPECT_FALSE(std::filesystem::exists(userFolder / "Save" / "QuickSave.sav"));
	ASSERT_EQ(application->SaveGame("QuickSave"), kEngineOkay);
	Press('load');
	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
	EXPECT_TRUE(TheMessageMgr->Multiplayer());
	EXPECT_FALSE(GetReports().Contains(TheArenaApplication->GetString(StringID('QSAV'))));
}

TEST_F(ArenaSaveGameTest, ARestoreThatFailsIsToldInThePlayersLogAndTheMenuComesBackWhenNoWorldIsLeft)
{
	const std::string failure = TheArenaApplication->GetString(StringID('RSTR', 'FAIL'));
	auto log = []() { return (std::string(theMessageLogInterface->GetLogText().GetText())); };

	// Nothing saved yet: the quick load and the command each say so, and the game that runs goes on.
	World *world = TheWorldMgr->GetWorld();
	Press('load');
	TheEngine->ExecuteCommand("restore missing");
	EXPECT_EQ(TheWorldMgr->GetWorld(), world);
	EXPECT_EQ(theMainMenuWindow, nullptr);
	EXPECT_NE(log().find(failure + "QuickSave"), std::string::npos) << log();
	EXPECT_NE(log().find(failure + "missing"), std::string::npos) << log();

	// Without a world the player is not left before an empty screen.
	application->ExitGame(true);
	TheEngine->ExecuteCommand("restore missing");
	EXPECT_NE(theMainMenuWindow, nullptr);
}
