// The input actions: what each key asks of the server, and what the keys do while the player has no soldier.

#include <cmath>
#include <vector>

#include "interface/C4InterfaceMgr.h"
#include "game/interface/MainMenuWindow.h"
#include "support/ArenaGameTest.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/actors/CreateFighterMessage.h"
#include "game/actors/FighterController.h"

using namespace C4;
using ArenaTest::ArenaGameTest;
using ArenaTest::SentMessage;
using MessageTest::Packet;

namespace
{
	constexpr PlayerKey kOwnKey = 3;

	class SwitchController : public Controller
	{
		public:

			std::vector<InteractionEventType> events;

			SwitchController() : Controller('swch') {}

			void HandleInteractionEvent(InteractionEventType type, const Point3D *, Node *) override { events.push_back(type); }
	};

	// A client in the server's arena.
	class ArenaActionsTest : public ArenaGameTest
	{
		protected:

			void JoinArena()
			{
				BecomeClient(kOwnKey);
				Inject(ServerAddress(), Packet(WorldLoadMessage(0, "world/Arena")));
				RunFrames(1);
				ASSERT_NE(GetWorld(), nullptr);
			}

			// The server creates this machine's soldier.
			FighterController *Spawn()
			{
				Inject(ServerAddress(), Packet(CreateSoldierMessage(7, Point3D(0.0F, -3.0F, 0.0F), 0.0F, 0.0F, Vector3D(0.0F, 0.0F, 1.0F), Vector3D(0.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F), kCharacterGround | FighterController::kSpawnCharacterFlags, 0, kWeaponBlaster, kOwnKey)));
				RunFrames(1);
				return (GetLocalPlayer()->GetPlayerController());
			}

			// What an action sends to the server when it begins or ends.
			std::vector<SentMessage> Sent(Type action, bool begin)
			{
				ClearSent();
				if (begin) TheInputMgr->BeginAction(action);
				else TheInputMgr->EndAction(action);
				RunFrames(1);
				return (SentTo(ServerAddress()));
			}

			uint32 SpectatorFlags() { return (GetWorld()->GetSpectatorCamera()->GetSpectatorFlags()); }
	};
}

TEST_F(ArenaActionsTest, EachKeyAsksTheServerWithItsMessage)
{
	JoinArena();
	FighterController *fighter = Spawn();
	ASSERT_NE(fighter, nullptr);
	fighter->SetViewAngles(0.3F, -0.2F);

	struct Case
	{
		Type action;
		bool begin;
		MessageType type;       // 0: nothing is sent
		int32 value;            // movement bits or weapon
	};

	const Case cases[] =
	{
		{'frwd', true, kMessageBeginMovement, 1}, {'frwd', false, kMessageEndMovement, 1},
		{'bkwd', true, kMessageBeginMovement, 2}, {'left', true, kMessageBeginMovement, 4},
		{'rght', true, kMessageBeginMovement, 8}, {'jump', true, kMessageBeginMovement, 16},
		{'down', false, kMessageEndMovement, 32},
		{'fire', true, kMessageBeginPrimaryFire, 0}, {'fire', false, kMessageEndFire, 0},
		{'trig', true, kMessageBeginSecondaryFire, 0}, {'trig', false, kMessageEndFire, 0},
		{'fire', false, 0, 0},
		{'blst', true, kMessageSwitchWeapon, 1}, {'gren', true, kMessageSwitchWeapon, 4},
		{'rock', true, kMessageSwitchWeapon, 5}, {'plas', true, kMessageSwitchWeapon, 6},
		{'cann', true, kMessageSwitchWeapon, 7},
		{'next', true, 0, 0}, {'prev', true, 0, 0}, {'scor', true, kMessageScoreboardOpen, 0}, {'mess', true, kMessageChatTypingBegin, 0},
		{'camr', true, 0, 0}, {'save', true, 0, 0}, {'load', true, 0, 0}, {'lite', true, 0, 0}
	};

	for (const Case& c : cases)
	{
		char text[5];
		SCOPED_TRACE(std::string(TypeToText(c.action, text)) + ((c.begin) ? " begins" : " ends"));
		std::vector<SentMessage> sent = Sent(c.action, c.begin);
		if (c.type == 0)
		{
			EXPECT_TRUE(sent.empty());
			continue;
		}

		ASSERT_EQ(sent.size(), 1U);
		EXPECT_EQ(sent[0].type, c.type);
		if (const MovementMessage *movement = sent[0].As<MovementMessage>())
		{
			EXPECT_EQ(movement->GetMovementBits(), c.value);
			EXPECT_FLOAT_EQ(movement->GetAzimuth(), 0.3F);
			EXPECT_FLOAT_EQ(movement->GetAltitude(), -0.2F);
		}
		else if (const FireMessage *fire = sent[0].As<FireMessage>())
		{
			EXPECT_FLOAT_EQ(fire->GetAzimuth(), 0.3F);
			EXPECT_FLOAT_EQ(fire->GetAltitude(), -0.2F);
		}
		else if (const WeaponSwitchMessage *weapon = sent[0].As<WeaponSwitchMessage>())
		{
			EXPECT_EQ(weapon->GetWeapon(), c.value);
		}
	}

	// The flash light is this machine's alone; the camera key is for single-player play.
	EXPECT_NE(fighter->GetFlashLight(), nullptr);
	EXPECT_EQ(GetWorld()->GetCurrentCamera(), GetWorld()->GetEyeCamera());
}

TEST_F(ArenaActionsTest, MouseButtonsBoundToFireAskTheServerAsTheirKeysWould)
{
	JoinArena();
	FighterController *fighter = Spawn();
	ASSERT_NE(fighter, nullptr);
	delete theMainMenuWindow;
	ASSERT_EQ(TheInterfaceMgr->GetActiveWindow(), nullptr);
	TheInputMgr->GetMouseButtonControl(1)->SetControlAction(TheInputMgr->FindAction('fire'));
	TheInputMgr->GetMouseButtonControl(2)->SetControlAction(TheInputMgr->FindAction('trig'));

	// Pressed and released over the world, where no window is.
	const Point3D point(640.0F, 360.0F, 0.0F);
	struct Case { int32 button; bool press; MessageType type; };
	const Case cases[] = {{1, true, kMessageBeginPrimaryFire}, {1, false, kMessageEndFire}, {2, true, kMessageBeginSecondaryFire}, {2, false, kMessageEndFire}};
	for (const Case& c : cases)
	{
		ClearSent();
		if (c.press) TheInterfaceMgr->PressMouse(point, false, c.button);
		else TheInterfaceMgr->ReleaseMouse(point, c.button);
		RunFrames(1);
		std::vector<SentMessage> sent = SentTo(ServerAddress());
		ASSERT_EQ(sent.size(), 1U) << "button " << c.button << ((c.press) ? " pressed" : " released");
		EXPECT_EQ(sent[0].type, c.type) << "button " << c.button;
	}
}

TEST_F(ArenaActionsTest, WithoutASoldierTheKeysMoveTheSpectatorAndFireAsksToSpawn)
{
	// Before the server's synchronization the fire key asks for nothing.
	JoinArena();
	EXPECT_TRUE(Sent('fire', true).empty());
	Inject(ServerAddress(), Packet(Message(kMessageSynchronize)));
	RunFrames(1);

	// Each movement key drives its own bit of the free camera; nothing goes to the server.
	EXPECT_TRUE(Sent('frwd', true).empty());
	EXPECT_TRUE(Sent('left', true).empty());
	EXPECT_EQ(SpectatorFlags(), 5U);
	EXPECT_TRUE(Sent('frwd', false).empty());
	EXPECT_EQ(SpectatorFlags(), 4U);

	// On a client every press of the fire key asks for a soldier, and its release asks nothing.
	for (int press = 0; press < 2; press++)
	{
		std::vector<SentMessage> sent = Sent('fire', true);
		ASSERT_EQ(sent.size(), 1U);
		EXPECT_EQ(sent[0].type, kMessageRequestSpawn);
		EXPECT_TRUE(Sent('fire', false).empty());
	}

	// A key held across the spawn: its release ends the soldier's motion and stops the free camera too.
	FighterController *fighter = Spawn();
	ASSERT_NE(fighter, nullptr);
	std::vector<SentMessage> sent = Sent('left', false);
	ASSERT_EQ(sent.size(), 1U);
	EXPECT_EQ(sent[0].type, kMessageEndMovement);
	EXPECT_EQ(SpectatorFlags(), 0U);
}

TEST_F(ArenaActionsTest, ReleasingFireEndsWhatPressingItBegan)
{
	ASSERT_EQ(application->LoadWorld("world/Arena"), kEngineOkay);
	RunFrames(1);
	FighterController *fighter = GetLocalPlayer()->GetPlayerController();
	ASSERT_NE(fighter, nullptr);

	// A usable panel just ahead of the soldier's eyes, along azimuth 0.
	SwitchController *usable = new SwitchController;
	Geometry *panel = new Geometry(Vector3D(-0.1F, -0.5F, 0.0F), Vector3D(0.1F, 0.5F, 3.0F));
	panel->SetController(usable);
	Point3D feet = fighter->GetTargetNode()->GetWorldPosition();
	panel->SetNodePosition(Point3D(feet.x + 1.5F, feet.y, feet.z));
	GetWorld()->GetRootNode()->AppendNewSubnode(panel);
	fighter->SetViewAngles(0.0F, 0.0F);
	RunFrames(1);
	ASSERT_EQ(fighter->GetFighterInteractor()->GetInteractionNode(), panel);

	// Use begins on the panel; the aim moves away before the key is released; the use ends all the same, and
	// the soldier never fires.
	TheInputMgr->BeginAction('fire');
	RunFrames(2);
	fighter->SetViewAngles(K::pi, 0.0F);
	RunFrames(1);
	EXPECT_EQ(fighter->GetFighterInteractor()->GetInteractionNode(), nullptr);
	TheInputMgr->EndAction('fire');
	RunFrames(2);
	EXPECT_EQ(usable->events, (std::vector<InteractionEventType>{kInteractionEventActivate, kInteractionEventDeactivate}));
	EXPECT_EQ(fighter->GetFighterFlags() & kFighterFiring, 0U);

	// Firing begun away from the panel is ended by releasing the key, though the aim has come to the panel.
	usable->events.clear();
	TheInputMgr->BeginAction('trig');
	RunFrames(2);
	EXPECT_EQ(fighter->GetFighterFlags() & kFighterFiring, kFighterFiringSecondary);
	fighter->SetViewAngles(0.0F, 0.0F);
	RunFrames(1);
	ASSERT_EQ(fighter->GetFighterInteractor()->GetInteractionNode(), panel);
	TheInputMgr->EndAction('trig');
	RunFrames(2);
	EXPECT_EQ(fighter->GetFighterFlags() & kFighterFiring, 0U);
	EXPECT_TRUE(usable->events.empty());

	// In single-player play the camera key switches between the eye and the trailing camera.
	TheInputMgr->BeginAction('camr');
	EXPECT_EQ(GetWorld()->GetCurrentCamera(), GetWorld()->GetTrailingCamera());
}
