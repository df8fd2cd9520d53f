// The server carrying out players' requests on their soldiers: firing and spawn protection, weapon switches,
// movement, view, use and chat typing; and what becomes of a soldier when its player dies or leaves.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "support/ArenaGameTest.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/actors/FighterController.h"
#include "game/actors/FighterMessages.h"

using namespace C4;
using ArenaTest::ArenaGameTest;
using MessageTest::Packet;

namespace
{
	constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

	// A usable thing: it counts what is done to it.
	class SwitchController : public Controller
	{
		public:

			std::vector<InteractionEventType> events;
			Node *initiator = nullptr;

			SwitchController() : Controller('swch') {}

			void HandleInteractionEvent(InteractionEventType type, const Point3D *, Node *node) override
			{
				events.push_back(type);
				initiator = node;
			}
	};

	// A hosted arena with one client whose soldier stands ready.
	class ArenaRequestTest : public ArenaGameTest
	{
		protected:

			ArenaPlayer *alice = nullptr;
			FighterController *fighter = nullptr;

			void SetUp() override
			{
				ArenaGameTest::SetUp();
				Host();
				alice = Join(1, "alice");
				ASSERT_NE(alice, nullptr);
				Inject(ClientAddress(1), Packet(RequestMessage(kMessageRequestSpawn)));
				RunFrames(2);
				fighter = alice->GetPlayerController();
				ASSERT_NE(fighter, nullptr);
				ClearSent();
			}

			// The controller messages for alice's soldier that reached her machine since the last ClearSent, but the
			// snapshots that go out all the time.
			std::vector<int32> ToAlice() const
			{
				std::vector<int32> types = ControllerTypesSentTo(ClientAddress(1), fighter->GetControllerIndex());
				types.erase(std::remove(types.begin(), types.end(), kFighterMessageSnapshot), types.end());
				return (types);
			}

			// A request arrives in one frame; what the server tells every machine, itself included, applies in the next.
			void Handle() { RunFrames(2); }
	};
}

TEST_F(ArenaRequestTest, FiringEndsSpawnProtectionAndAnAutomaticSwitchWaitsForIt)
{
	EXPECT_GE(alice->GetProtectionTimer(), 0);
	alice->GrantWeapon(kWeaponRocketLauncher);
	RunFrames(1);
	ClearSent();

	Inject(ClientAddress(1), Packet(FireMessage(kMessageBeginPrimaryFire, 0.5F, 0.1F)));
	Handle();
	EXPECT_EQ(alice->GetProtectionTimer(), -1);
	EXPECT_EQ(ToAlice(), (std::vector<int32>{kFighterMessageDisableProtection}));
	EXPECT_EQ(fighter->GetFighterFlags() & kFighterFiring, kFighterFiringPrimary);
	EXPECT_FLOAT_EQ(fighter->GetViewAzimuth(), 0.5F);

	// The automatic switch while firing is kept for later; a weapon not owned is not switched to at all.
	ClearSent();
	Inject(ClientAddress(1), Packet(WeaponSwitchMessage(kMessageAutoSwitchWeapon, kWeaponRocketLauncher), WeaponSwitchMessage(kMessageSwitchWeapon, kWeaponPlasmaGun)));
	Handle();
	EXPECT_EQ(alice->GetPendingWeapon(), kWeaponRocketLauncher);
	EXPECT_TRUE(ToAlice().empty());

	// Firing ends: the kept switch is made now, once.
	Inject(ClientAddress(1), Packet(FireMessage(kMessageEndFire, 0.5F, 0.1F)));
	Handle();
	EXPECT_EQ(fighter->GetFighterFlags() & kFighterFiring, 0U);
	EXPECT_EQ(alice->GetPendingWeapon(), 0);
	EXPECT_EQ(ToAlice(), (std::vector<int32>{kFighterMessageWeapon}));

	// A second shot finds no protection left to end; a chosen weapon is switched to at once, firing or not.
	ClearSent();
	Inject(ClientAddress(1), Packet(FireMessage(kMessageBeginSecondaryFire, 0.5F, 0.1F), WeaponSwitchMessage(kMessageSwitchWeapon, kWeaponBlaster)));
	Handle();
	EXPECT_EQ(fighter->GetFighterFlags() & kFighterFiring, kFighterFiringSecondary);
	EXPECT_EQ(ToAlice(), (std::vector<int32>{kFighterMessageWeapon}));
}

TEST_F(ArenaRequestTest, MovementViewAndUseTakeOnlyNumbersAndKnownBits)
{
	Inject(ClientAddress(1), Packet(MovementMessage(kMessageBeginMovement, 0xFF, 0.0F, 0.0F)));
	Handle();
	EXPECT_EQ(ToAlice(), (std::vector<int32>{kFighterMessageBeginMotion}));
	EXPECT_EQ(fighter->GetMovementFlags(), 0x3FU);

	Inject(ClientAddress(1), Packet(MovementMessage(kMessageEndMovement, 0xFF, 0.0F, 0.0F)));
	Handle();
	EXPECT_EQ(fighter->GetMovementFlags(), 0U);

	// What is not a number is no request: no motion, no view, no firing, no use.
	ClearSent();
	float azimuth = fighter->GetViewAzimuth();
	Inject(ClientAddress(1), Packet(MovementMessage(kMessageBeginMovement, 1, kNaN, 0.0F), MovementMessage(kMessageEndMovement, 1, 0.0F, std::numeric_limits<float>::infinity()), ViewMessage(kNaN, 0.0F), FireMessage(kMessageBeginPrimaryFire, 0.0F, kNaN), InteractionMessage(kMessageBeginInteraction, Point3D(kNaN, 0.0F, 0.0F))));
	Handle();
	EXPECT_TRUE(ToAlice().empty());
	EXPECT_EQ(fighter->GetMovementFlags(), 0U);
	EXPECT_EQ(fighter->GetFighterFlags() & kFighterFiring, 0U);
	EXPECT_FLOAT_EQ(fighter->GetViewAzimuth(), azimuth);
	EXPECT_GE(alice->GetProtectionTimer(), 0);

	// A view request slides the view to the new angles.
	Inject(ClientAddress(1), Packet(ViewMessage(1.0F, 0.25F)));
	RunFrames(1);
	EXPECT_FLOAT_EQ(fighter->GetViewAzimuth(), 1.0F);
	EXPECT_FLOAT_EQ(fighter->GetViewAltitude(), 0.25F);

	// Use reaches the controller of what the soldier's probe touches, with the soldier as the one who acts.
	SwitchController *usable = new SwitchController;
	Geometry *panel = new Geometry(Vector3D(-0.1F, -0.5F, 0.0F), Vector3D(0.1F, 0.5F, 3.0F));
	panel->SetController(usable);
	const Node *model = fighter->GetTargetNode();
	Point3D eye = model->GetWorldPosition() + Vector3D(0.0F, 0.0F, 1.6F);
	panel->SetNodePosition(Point3D(eye.x + std::cos(1.0F) * 1.5F, eye.y + std::sin(1.0F) * 1.5F, model->GetWorldPosition().z));
	panel->SetNodeMatrix3D(Matrix3D().SetRotationAboutZ(1.0F));
	GetWorld()->GetRootNode()->AppendNewSubnode(panel);
	fighter->SetViewAngles(1.0F, 0.0F);
	RunFrames(1);
	ASSERT_EQ(fighter->GetFighterInteractor()->GetInteractionNode(), panel);

	Inject(ClientAddress(1), Packet(InteractionMessage(kMessageBeginInteraction, panel->GetWorldPosition()), InteractionMessage(kMessageEndInteraction, panel->GetWorldPosition())));
	RunFrames(1);
	EXPECT_EQ(usable->events, (std::vector<InteractionEventType>{kInteractionEventActivate, kInteractionEventDeactivate}));
	EXPECT_EQ(usable->initiator, model);
}

TEST_F(ArenaRequestTest, ViewRequestsWrapTheAzimuthIntoHalfATurnEitherWay)
{
	// Around half a turn, on either side of it and further out: the fighter takes the remainder by a full turn, bit
	// for bit, and an angle already within half a turn as it is, the sign of a zero included.
	const float half = K::two_pi * 0.5F;
	const float azimuths[] = {0.5F, -0.0F, half, -half, std::nextafter(half, 4.0F), std::nextafter(-half, -4.0F), std::nextafter(half, 0.0F), 3.5F, -4.0F, 9.0F, -20.0F};
	for (float azimuth : azimuths)
	{
		Inject(ClientAddress(1), Packet(ViewMessage(azimuth, 0.25F)));
		RunFrames(1);
		float expected = std::remainder(azimuth, K::two_pi);
		EXPECT_EQ(std::bit_cast<uint32>(fighter->GetViewAzimuth()), std::bit_cast<uint32>(expected)) << azimuth;
	}
}

TEST_F(ArenaRequestTest, ChatTypingShowsAnIconOverTheSoldier)
{
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageChatTypingBegin)));
	Handle();
	EXPECT_EQ(fighter->GetIconIndex(), 0);

	Inject(ClientAddress(1), Packet(RequestMessage(kMessageChatTypingEnd)));
	Handle();
	EXPECT_EQ(fighter->GetIconIndex(), -1);
	EXPECT_EQ(ToAlice(), (std::vector<int32>{kFighterMessageBeginIcon, kFighterMessageEndIcon}));
}

TEST_F(ArenaRequestTest, RequestsThatChangeNothingAreNotPassedOn)
{
	ArenaPlayer *bob = Join(2, "bob");
	ASSERT_NE(bob, nullptr);
	alice->GrantWeapon(kWeaponRocketLauncher);
	alice->GrantWeapon(kWeaponProtonCannon);
	alice->SetCurrentWeapon(kWeaponProtonCannon);
	alice->SetProtectionTimer(-1);
	RunFrames(1);

	using MessageTest::Repeated;
	const RequestMessage typingBegins(kMessageChatTypingBegin);
	const RequestMessage typingEnds(kMessageChatTypingEnd);
	const MovementMessage forward(kMessageBeginMovement, kMovementForward, 0.0F, 0.0F);
	const MovementMessage forwardLeft(kMessageBeginMovement, kMovementForward | kMovementLeft, 0.0F, 0.0F);
	const MovementMessage released(kMessageEndMovement, kMovementForward | kMovementLeft, 0.0F, 0.0F);
	const WeaponSwitchMessage blaster(kMessageSwitchWeapon, kWeaponBlaster);
	const WeaponSwitchMessage rockets(kMessageSwitchWeapon, kWeaponRocketLauncher);
	const FireMessage fire(kMessageBeginPrimaryFire, 0.0F, 0.0F);
	const FireMessage ceaseFire(kMessageEndFire, 0.0F, 0.0F);

	// Each flood of alice's requests, in turn, and what bob's machine is told of it: fighter messages, and the
	// beam's game messages.
	struct Step
	{
		const char *what;
		std::vector<uint8> packet;
		std::vector<int32> fighterMessages;
		std::vector<MessageType> gameMessages;
	};

	const Step steps[] =
	{
		{"typing begins", Repeated(200, typingBegins), {kFighterMessageBeginIcon}, {}},
		{"typing begins while the icon shows", Repeated(200, typingBegins), {}, {}},
		{"typing ends", Repeated(200, typingEnds), {kFighterMessageEndIcon}, {}},
		{"a key held", Repeated(50, forward), {kFighterMessageBeginMotion}, {}},
		{"a second key with it", Repeated(50, forwardLeft), {kFighterMessageBeginMotion}, {}},
		{"both let go", Repeated(50, released), {kFighterMessageEndMotion}, {}},
		{"let go of again", Repeated(50, released), {}, {}},
		{"the weapon in hand", Repeated(100, blaster), {}, {}},
		{"another weapon", Repeated(100, rockets), {kFighterMessageWeapon}, {}},
		{"the beam fires", Repeated(50, fire), {}, {kMessageBeamStart}},
		{"the beam stops", Repeated(50, ceaseFire), {}, {kMessageBeamStop}}
	};

	for (const Step& step : steps)
	{
		ClearSent();
		Inject(ClientAddress(1), step.packet);
		Handle();

		std::vector<int32> fighterMessages = ControllerTypesSentTo(ClientAddress(2), fighter->GetControllerIndex());
		fighterMessages.erase(std::remove(fighterMessages.begin(), fighterMessages.end(), kFighterMessageSnapshot), fighterMessages.end());
		EXPECT_EQ(fighterMessages, step.fighterMessages) << step.what;
		EXPECT_EQ(GameTypesSentTo(ClientAddress(2)), step.gameMessages) << step.what;
	}

	EXPECT_EQ(fighter->GetIconIndex(), -1);
	EXPECT_EQ(fighter->GetMovementFlags(), 0U);
	EXPECT_EQ(fighter->GetWeaponInHand(), kWeaponRocketLauncher);
}

TEST_F(ArenaRequestTest, SpawnProtectionEndsInTheFirstFrameBelowZero)
{
	// Counted down by the frame time on the server; the message goes out once, in the frame the countdown passes 0.
	int32 frames = 0;
	int32 before = alice->GetProtectionTimer();
	while ((alice->GetProtectionTimer() >= 0) && (frames < 1000))
	{
		before = alice->GetProtectionTimer();
		EXPECT_TRUE(ToAlice().empty()) << before;
		RunFrames(1);
		frames++;
	}

	EXPECT_LT(before - 16, 0);
	EXPECT_GE(before, 0);
	EXPECT_EQ(ToAlice(), (std::vector<int32>{kFighterMessageDisableProtection}));
	ClearSent();
	RunFrames(10);
	EXPECT_TRUE(ToAlice().empty());

	// A player whose soldier is gone by then gets no message.
	ArenaPlayer *bob = Join(2, "bob");
	Inject(ClientAddress(2), Packet(RequestMessage(kMessageRequestSpawn)));
	RunFrames(2);
	FighterController *bobFighter = bob->GetPlayerController();
	ASSERT_NE(bobFighter, nullptr);
	int32 index = bobFighter->GetControllerIndex();
	delete bobFighter->GetTargetNode();
	ClearSent();
	RunFrames(300);
	EXPECT_LT(bob->GetProtectionTimer(), 0);
	EXPECT_TRUE(ControllerTypesSentTo(ClientAddress(2), index).empty());
}

TEST_F(ArenaRequestTest, DeathLetsTheSoldierGoAndLeavingTakesItAway)
{
	// A request from a player with a soldier makes no second one.
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageRequestSpawn)));
	RunFrames(2);
	std::vector<MessageType> types = GameTypesSentTo(ClientAddress(1));
	EXPECT_EQ(std::count(types.begin(), types.end(), kMessageCreateObject), 0);

	// Killed through the record on the server: the kill reaches the client and the record lets the body go.
	alice->SetProtectionTimer(-1);
	EXPECT_TRUE(alice->Damage(150 << 16, kPlayerServer));
	RunFrames(1);
	EXPECT_EQ(alice->GetPlayerController(), nullptr);
	EXPECT_NE(fighter->GetFighterFlags() & kFighterDead, 0U);
	EXPECT_EQ(GetLocalPlayer()->GetScore(), 100);
	types = GameTypesSentTo(ClientAddress(1));
	EXPECT_EQ(std::count(types.begin(), types.end(), kMessageKill), 1);

	// A second kill message for a player already let go of is harmless.
	TheMessageMgr->SendMessageAll(KillMessage(alice->GetPlayerKey(), kPlayerServer));
	RunFrames(1);

	// A new soldier after the respawn delay; leaving the game deletes it on the server.
	RunFrames(100);
	Inject(ClientAddress(1), Packet(RequestMessage(kMessageRequestSpawn)));
	RunFrames(2);
	FighterController *second = alice->GetPlayerController();
	ASSERT_NE(second, nullptr);
	int32 index = second->GetControllerIndex();
	ASSERT_EQ(GetWorld()->GetController(index), second);

	transport.InjectDisconnect(ClientAddress(1), kDisconnectClosed);
	RunFrames(1);
	EXPECT_EQ(GetWorld()->GetController(index), nullptr);
}

TEST_F(ArenaRequestTest, RequestsOfAPlayerWithoutASoldierAndOnAClientDoNothing)
{
	ArenaPlayer *bob = Join(2, "bob");
	ClearSent();
	Inject(ClientAddress(2), Packet(FireMessage(kMessageBeginPrimaryFire, 0.0F, 0.0F), MovementMessage(kMessageBeginMovement, 1, 0.0F, 0.0F), RequestMessage(kMessageChatTypingBegin), WeaponSwitchMessage(kMessageSwitchWeapon, kWeaponBlaster)));
	RunFrames(1);
	EXPECT_EQ(bob->GetPlayerController(), nullptr);
	EXPECT_TRUE(GameTypesSentTo(ClientAddress(2)).empty());
	EXPECT_TRUE(ToAlice().empty());

	// A client carries out no requests, not even those its server would send it.
	application->ExitGame(true);
	BecomeClient(5);
	Inject(ServerAddress(), Packet(WorldLoadMessage(0, "world/Arena")));
	Inject(ServerAddress(), Packet(RequestMessage(kMessageRequestSpawn), RequestMessage(kMessageScoreboardOpen)));
	RunFrames(2);
	EXPECT_TRUE(GameTypesSentTo(ServerAddress()).empty());
	EXPECT_EQ(GetPlayer(kPlayerServer)->GetPlayerFlags() & kPlayerScoreboardOpen, 0U);
}
