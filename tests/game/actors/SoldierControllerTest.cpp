// The soldier in the arena: what every machine does with its controller messages, its death through the player
// record, jump pads and teleporters, what a joining player is sent, and a run across the hall.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/C4FlashController.h"
#include "interface/C4Input.h"
#include "effects/C4Light.h"
#include "world/C4Packing.h"
#include "world/C4Trigger.h"
#include "support/ArenaGameTest.h"
#include "support/MessageTestSession.h"
#include "support/SoldierTestWorld.h"

#include "game/world/ArenaMessages.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/actors/CreateFighterMessage.h"
#include "game/interface/FadingMessageInterface.h"
#include "game/interface/HeadsUpDisplay.h"
#include "game/scenery/JumpPadProperty.h"
#include "game/weapons/MissileController.h"
#include "game/scenery/PortalController.h"

using namespace C4;

namespace
{
	class SoldierControllerTest : public SoldierTest::SoldierWorldTest
	{
		protected:

			// The message carries no data beyond its type and the fighter's index and is handed
			// straight to the fighter, so its effect can be checked at once without running a
			// frame. It lives on the stack and is gone when this returns.
			static void Receive(FighterController *fighter, ControllerMessageType type)
			{
				const ControllerMessage message(type, fighter->GetControllerIndex());
				fighter->ReceiveMessage(&message);
			}

			// The first geometry of a model, the shape that a shell covers and a camera may hide.
			static Geometry *FindModelGeometry(const Node *model)
			{
				// The search covers direct subnodes and does not descend. It gives null when none
				// of them is a geometry, so callers assert the result before using it.
				for (Node *node = model->GetFirstSubnode(); node; node = node->GetNextSubnode())
				{
					if (node->GetNodeType() == kNodeGeometry) return (static_cast<Geometry *>(node));
				}

				return (nullptr);
			}

			// A soldier on a model that has no geometry.
			SoldierController *AddBareSoldier(const Point3D& position)
			{
				// The index, controller and position are all set before the entity enters the
				// world. No player is attached, so messages treat this soldier as someone else's.
				Entity *entity = Entity::New("model/Ball");
				SoldierController *soldier = new SoldierController(position);
				soldier->SetControllerIndex(world->NewControllerIndex());
				entity->SetController(soldier);
				entity->SetNodePosition(position);
				world->GetRootNode()->AppendNewSubnode(entity);
				return (soldier);
			}
	};

	// Counts the activations of the triggers that name its node and the interaction events it is given.
	class CountingController : public Controller
	{
		public:

			// Both members only grow, so a test compares totals, and the order of the events shows
			// the order in which they were delivered.
			int activations = 0;
			std::vector<InteractionEventType> events;

			CountingController() : Controller('cont') {}
			void Activate(Node *, Node *) override { activations++; }
			void HandleInteractionEvent(InteractionEventType type, const Point3D *, Node *) override { events.push_back(type); }
	};

	// The sound sources of a world playing a sound resource.
	int CountSources(const World *world, const char *name)
	{
		int count = 0;
		const Node *root = world->GetRootNode();
		// The walk goes through the whole tree below the root and ends on null. The type is tested
		// first because the cast to a sound source is unchecked.
		for (const Node *node = root; node; node = node->GetNextNode(root))
		{
			if ((node->GetNodeType() == kNodeSource) && (std::string(static_cast<const OmniSource *>(node)->GetSoundName()) == name)) count++;
		}

		return (count);
	}

	bool Contains(const MessageTest::Bytes& data, const MessageTest::Bytes& part)
	{
		// A packet may hold other messages around the one looked for, so the bytes are searched
		// for anywhere in it. An empty part would count as found in any packet that has data.
		return (std::search(data.begin(), data.end(), part.begin(), part.end()) != data.end());
	}

	// A client in the arena of a server that repeats itself, with the soldier it made for another player.
	class RogueServerSoldierTest : public ArenaTest::ArenaGameTest
	{
		protected:

			// The server chooses this index in its create message, and the later messages of the
			// tests reach the soldier by it.
			static constexpr int32 kSoldierIndex = 40;
			static constexpr PlayerKey kOwnerKey = 7;

			// Set by SetUp() and not owned here. A failed assertion there leaves it null.
			FighterController *soldier = nullptr;

			void SetUp() override
			{
				ArenaGameTest::SetUp();
				BecomeClient(3);
				// The world has to be loaded and a frame run before the soldier is sent, because
				// the create message needs a world to put the soldier into.
				Inject(ServerAddress(), MessageTest::Packet(WorldLoadMessage(0, "world/Arena"), Message(kMessageSynchronize)));
				RunFrames(1);
				ASSERT_NE(GetWorld(), nullptr);

				// The joining of the player comes first in the packet, since the create message
				// names that player as the soldier's owner and the soldier is then looked up
				// through the player's record.
				Inject(ServerAddress(), MessageTest::Packet(PlayerTextMessage(kMessagePlayerJoined, kOwnerKey, "bob"), CreateSoldierMessage(kSoldierIndex, Point3D(0.0F, -5.0F, 0.0F), 0.0F, 0.0F, Vector3D(0.0F, 0.0F, 1.0F), Vector3D(), Vector3D(), FighterController::kSpawnCharacterFlags, 0, kWeaponBlaster, kOwnerKey)));
				RunFrames(1);
				soldier = GetPlayer(kOwnerKey)->GetPlayerController();
				ASSERT_NE(soldier, nullptr);
			}

			// Packets of the messages in turn, all of them handled in the next frame.
			template <class... M> void Flood(int packets, const M&... messages)
			{
				// Packets are only queued here. The caller has to run a frame before it checks
				// anything, and that one frame then meets the whole flood.
				for (int i = 0; i < packets; i++) Inject(ServerAddress(), MessageTest::Repeated(1000, messages...));
			}

			int CountFlashes() const
			{
				int count = 0;
				const Node *root = GetWorld()->GetRootNode();
				// A light counts only if a flash controller drives it. The cast gives null for a
				// light with another controller or with none, and the condition adds 0 or 1.
				for (const Node *node = root; node; node = node->GetNextNode(root)) count += ((node->GetNodeType() == kNodeLight) && (dynamic_cast<const FlashController *>(node->GetController())));
				return (count);
			}
	};
}

TEST_F(SoldierControllerTest, ProtectionShellAndChatIcon)
{
	SoldierController *remote = AddSoldier(Point3D(0.0F, -5.0F, 0.0F));
	SoldierController *bare = AddBareSoldier(Point3D(3.0F, -5.0F, 0.0F));
	Geometry *body = FindModelGeometry(remote->GetTargetNode());
	ASSERT_NE(body, nullptr);

	// Another player's fighter gets one shell on its first geometry; the local one gets the display's icon.
	Receive(remote, kFighterMessageEnableProtection);
	ShellEffect *shell = remote->GetShellEffect();
	ASSERT_NE(shell, nullptr);
	EXPECT_EQ(shell->GetSuperNode(), body);
	EXPECT_EQ(shell->GetShellGeometry(), body);
	EXPECT_EQ(shell->GetShellSize(), 0.03125F);
	EXPECT_EQ(shell->GetShellColor(), ColorRGBA(0.25F, 0.25F, 0.0F, 0.0F));
	// Protection enabled twice must keep the same shell. The subnode count of 1 also catches a
	// second shell that was attached but not recorded by the fighter.
	Receive(remote, kFighterMessageEnableProtection);
	EXPECT_EQ(remote->GetShellEffect(), shell);
	EXPECT_EQ(body->GetSubnodeCount(), 1);
	Receive(remote, kFighterMessageDisableProtection);
	EXPECT_EQ(remote->GetShellEffect(), nullptr);
	EXPECT_EQ(body->GetSubnodeCount(), 0);

	Receive(bare, kFighterMessageEnableProtection);
	EXPECT_EQ(bare->GetShellEffect(), nullptr) << "no geometry, no shell";

	SoldierController *local = AddSoldier(Point3D(-3.0F, -5.0F, 0.0F), 0.0F, LocalPlayer());
	// The display is created after the remote fighters had their messages, so their shells are
	// shown to work without it. It must exist before the local fighter's message, which shows an
	// icon on it.
	HeadsUpDisplay::New();
	ASSERT_NE(theHeadsUpDisplay, nullptr);
	Receive(local, kFighterMessageEnableProtection);
	EXPECT_TRUE(theHeadsUpDisplay->ShieldIconVisible());
	EXPECT_EQ(local->GetShellEffect(), nullptr);
	Receive(local, kFighterMessageDisableProtection);
	EXPECT_FALSE(theHeadsUpDisplay->ShieldIconVisible());

	// The chat icon floats over the head from message 11 to message 12.
	const FighterIconMessage show(kFighterMessageBeginIcon, remote->GetControllerIndex(), 0);
	const FighterIconMessage hide(kFighterMessageEndIcon, remote->GetControllerIndex(), 0);
	remote->ReceiveMessage(&show);
	QuadEffect *icon = remote->GetIconEffect();
	ASSERT_NE(icon, nullptr);
	EXPECT_EQ(remote->GetIconIndex(), 0);
	EXPECT_EQ(icon->GetSuperNode(), remote->GetTargetNode());
	// The position is relative to the fighter's node, so the icon moves along, 2 units above the
	// node's origin.
	EXPECT_EQ(icon->GetNodePosition(), Point3D(0.0F, 0.0F, 2.0F));
	EXPECT_EQ(icon->GetRenderableState(), 181U);
	EXPECT_EQ(icon->GetQuadSize(), 0.25F);
	EXPECT_EQ(icon->GetQuadColor(), K::opaque);
	EXPECT_STREQ(icon->GetTextureName(), "game/Chat");
	remote->ReceiveMessage(&show);
	EXPECT_EQ(remote->GetIconEffect(), icon) << "the icon already shown stays";
	remote->ReceiveMessage(&hide);
	EXPECT_EQ(remote->GetIconEffect(), nullptr);
	EXPECT_EQ(remote->GetIconIndex(), -1);
	// Hiding an icon that is no longer there must change nothing; an index of -1 stands for no
	// icon.
	remote->ReceiveMessage(&hide);
	EXPECT_EQ(remote->GetIconIndex(), -1);
}

TEST_F(SoldierControllerTest, EngagingAControllerAndTheEmptyClick)
{
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F));
	int32 index = soldier->GetControllerIndex();

	// A panel answers with a sound; anything else with the use prompt.
	CountingController *panelController = new CountingController;
	// The kind of effect is what sets the panel apart from the door, which is a plain node. Both
	// have the same sort of controller, so the different answers come from the node.
	Effect *panel = new Effect(kEffectPanel);
	panel->SetController(panelController);
	world->GetRootNode()->AppendNewSubnode(panel);
	// The messages name the controller by index and not by pointer, so it needs an index in this
	// world before any message is built.
	panelController->SetControllerIndex(world->NewControllerIndex());

	CountingController *doorController = new CountingController;
	Node *door = new Node;
	door->SetController(doorController);
	world->GetRootNode()->AppendNewSubnode(door);
	doorController->SetControllerIndex(world->NewControllerIndex());

	const FighterEngageMessage engagePanel(index, panelController->GetControllerIndex(), Point3D(1.0F, 0.0F, 0.0F));
	const FighterDisengageMessage disengagePanel(index, panelController->GetControllerIndex());
	soldier->ReceiveMessage(&engagePanel);
	soldier->ReceiveMessage(&disengagePanel);
	// Comparing the whole list checks that each event arrived once and in order.
	EXPECT_EQ(panelController->events, (std::vector<InteractionEventType>{kInteractionEventEngage, kInteractionEventDisengage}));
	EXPECT_EQ(CountSources(world, "sound/Engage"), 1);
	EXPECT_EQ(CountSources(world, "sound/Disengage"), 1);

	// The prompt is created only now, so the panel's messages were handled without one.
	UsePromptInterface::New();
	const FighterEngageMessage engageDoor(index, doorController->GetControllerIndex(), Point3D(1.0F, 0.0F, 0.0F));
	soldier->ReceiveMessage(&engageDoor);
	EXPECT_EQ(doorController->events, (std::vector<InteractionEventType>{kInteractionEventEngage}));
	ASSERT_NE(theUsePromptInterface, nullptr);
	EXPECT_EQ(theUsePromptInterface->GetFadeState(), FadingMessageInterface::kFadeIn);
	EXPECT_TRUE(theUsePromptInterface->Visible()) << "a prompt fading in is shown, or it would fade in unseen";
	const FighterDisengageMessage disengageDoor(index, doorController->GetControllerIndex());
	soldier->ReceiveMessage(&disengageDoor);
	EXPECT_EQ(theUsePromptInterface->GetFadeState(), FadingMessageInterface::kFadeOut);

	const FighterEngageMessage nobody(index, 0xFFFF, Point3D());
	// The index 0xFFFF names no controller in this world. Nothing is expected afterwards: the
	// message just has to be handled without a target.
	soldier->ReceiveMessage(&nobody);

	// On the local fighter an empty click asks the server for the best weapon that still has ammunition.
	std::unique_ptr<MessageTest::Session> session(new MessageTest::Session);
	// The constructor has to be set before the session accepts, so that the local player is made
	// as an ArenaPlayer and the lookup below finds one.
	session->messages->SetPlayerConstructor([](PlayerKey key, void *) -> Player * { return (new ArenaPlayer(key)); });
	session->Accept(5);
	ArenaPlayer *local = ArenaPlayer::Get(session->messages->GetLocalPlayer());
	local->AttachController(soldier);
	// Weapon 7 ranks above 5 but is empty, as is 4, so the request has to name weapon 5 with its 3
	// rounds. Choosing by rank alone would ask for 7.
	local->ReceiveWeapon(4, 0);
	local->ReceiveWeapon(5, 3);
	local->ReceiveWeapon(7, 0);

	Node *click = new Node;
	soldier->GetTargetNode()->AppendNewSubnode(click);
	soldier->SetClickNode(click);
	Receive(soldier, kFighterMessageEmptyClick);
	EXPECT_TRUE(soldier->GetFighterFlags() & kFighterEmptyClick);
	EXPECT_EQ(CountSources(world, "sound/Click"), 1);

	// The request waits in the queue until messages are sent, so the packets can be searched only
	// after this call.
	session->messages->SendMessages();
	bool asked = false;
	for (const MessageTest::Bytes& packet : session->Sent(MessageTest::Session::ServerAddress())) asked |= Contains(packet, MessageTest::Packet(WeaponSwitchMessage(kMessageSwitchWeapon, 5)));
	EXPECT_TRUE(asked);

	soldier->EndFiring(0.0F, 0.0F);
	EXPECT_FALSE(soldier->GetFighterFlags() & kFighterEmptyClick);
}

TEST_F(SoldierControllerTest, LocalFighterKeepsItsOwnView)
{
	SoldierController *local = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.5F, LocalPlayer());
	SoldierController *remote = AddSoldier(Point3D(3.0F, -5.0F, 0.0F), 0.5F);

	// Both soldiers get the same messages, so the expected values differ by nothing but whose
	// fighter it is. The local view stays at 0.5 and 0 while the remote one follows the message to
	// 1.0 and 0.25.
	for (SoldierController *soldier : {local, remote})
	{
		bool own = (soldier == local);
		int32 index = soldier->GetControllerIndex();
		// Half a unit away from where the fighter is, so that a fighter which ignored the server's
		// position would fail the check.
		Point3D position = soldier->GetFinalPosition() + Vector3D(0.5F, 0.0F, 0.0F);

		const FighterMotionMessage begin(kFighterMessageBeginMotion, index, position, Vector3D(), 1.0F, 0.25F, kMovementForward);
		soldier->ReceiveMessage(&begin);
		EXPECT_EQ(soldier->GetViewAzimuth(), (own) ? 0.5F : 1.0F);
		EXPECT_EQ(soldier->GetViewAltitude(), (own) ? 0.0F : 0.25F);
		EXPECT_EQ(soldier->GetMovementFlags(), kMovementForward);
		EXPECT_EQ(soldier->GetInitialPosition(), position) << "every machine takes the server's position";

		const FighterMotionMessage end(kFighterMessageEndMotion, index, position, Vector3D(), -1.0F, -0.25F, kMovementForward);
		soldier->ReceiveMessage(&end);
		EXPECT_EQ(soldier->GetViewAzimuth(), (own) ? 0.5F : -1.0F);
		EXPECT_EQ(soldier->GetMovementFlags(), 0U);

		// A snapshot slides a remote fighter's shown view from where it was and corrects every fighter's position.
		const FighterSnapshotMessage snapshot(index, soldier->GetFinalPosition() + Vector3D(0.5F, 0.0F, 0.0F), Vector3D(), 0.0F, 0.0F);
		soldier->ReceiveMessage(&snapshot);
		// The snapshot's view is 0, but the remote fighter still shows -1.0 because the slide
		// starts at weight 1, all old view, and runs down to 0. The local fighter starts no slide
		// at all.
		EXPECT_EQ(soldier->GetViewInterpolation(), (own) ? 0.0F : 1.0F);
		EXPECT_EQ(soldier->GetInterpolatedAzimuth(), (own) ? 0.5F : -1.0F);
		// The offset is how far the snapshot moved the fighter, here the half unit added to its
		// own position.
		EXPECT_NEAR(Magnitude(soldier->GetCorrectionOffset() - Vector3D(0.5F, 0.0F, 0.0F)), 0.0F, 1.0e-6F);
	}

	// The slide takes one snapshot interval.
	int32 interval = TheMessageMgr->GetSnapshotInterval();
	RunFrames(1);
	// One frame takes its share of the interval off the weight, so the expected value is 1 minus
	// frame time over interval.
	EXPECT_NEAR(remote->GetViewInterpolation(), 1.0F - FrameTime() / static_cast<float>(interval), 1.0e-6F);
	// With frames of 16 ms or longer this many frames outlast the interval, and the extra one
	// makes up for the rounding down of the division. The weight then has to stop at 0 and not run
	// below it.
	RunFrames(interval / 16 + 1);
	EXPECT_EQ(remote->GetViewInterpolation(), 0.0F);
	EXPECT_EQ(remote->GetInterpolatedAzimuth(), 0.0F);
}

TEST_F(SoldierControllerTest, DamageAndDeathThroughThePlayerRecord)
{
	ArenaPlayer *player = LocalPlayer();
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, player);
	Geometry *body = FindModelGeometry(soldier->GetTargetNode());
	ASSERT_NE(body, nullptr);
	EXPECT_EQ(body->GetGeometryExclusionMask(), 1U) << "the local soldier is hidden from its own eyes";
	// The soldier is running when it dies, so the zero motion vector checked later shows that
	// death stopped it.
	soldier->SetMovementFlags(kMovementForward);
	RunFrames(5);

	EXPECT_TRUE(soldier->Damage(30 << 16, kPlayerServer));
	// Health is held in 16.16 fixed point: 100 less 30 leaves 70, each shifted up by 16 bits.
	EXPECT_EQ(player->GetHealth(), 70 << 16);
	player->SetProtectionTimer(100);
	EXPECT_FALSE(soldier->Damage(30 << 16, kPlayerServer)) << "spawn protection";
	player->SetProtectionTimer(-1);

	EXPECT_TRUE(soldier->Damage(100 << 16, 3));
	// 100 points against the remaining 70 leave 0 and not -30, so health stops at zero.
	EXPECT_EQ(player->GetHealth(), 0);
	EXPECT_FALSE(soldier->GetFighterFlags() & kFighterDead) << "death waits for its message";

	// The killing hit only sends the death message. This frame delivers it, and the fighter
	// changes state then.
	RunFrames(1);
	EXPECT_TRUE(soldier->GetFighterFlags() & kFighterDead);
	EXPECT_EQ(soldier->GetFighterPlayer(), nullptr);
	EXPECT_EQ(soldier->GetColliderKind(), 0x10000U);
	EXPECT_EQ(soldier->GetExclusionMask(), 0xFFFFFFFEU);
	EXPECT_EQ(soldier->GetCharacterState(), kFighterStateDeath);
	EXPECT_STREQ(soldier->GetFrameAnimator()->GetAnimationName(), "model/Soldier/Death");
	EXPECT_EQ(soldier->GetMotionVector(), Vector3D(0.0F, 0.0F, 0.0F));
	// The timer is set when the message is handled and counted down in the same frame, so one
	// frame time is already gone.
	EXPECT_EQ(soldier->GetDeathTimer(), FighterController::kDeathTime - TheTimeMgr->GetDeltaTime());
	EXPECT_EQ(body->GetGeometryExclusionMask(), 0U) << "a body is seen by every camera";
	EXPECT_FALSE(soldier->GetFighterInteractor()->GetInteractorWorld());

	// A body takes no more damage, and the player's next death is not this fighter's.
	EXPECT_FALSE(soldier->Damage(10 << 16, 3));
	// The fighter no longer has a player. The exact frame count at the end would also show it if
	// this call had started the death over.
	soldier->Kill(3);

	// The body lies until the first frame after ten seconds, and is then removed on every machine.
	Link<Node> node(soldier->GetTargetNode());
	// The link goes null when its node is deleted, so the loop can go on asking for the node after
	// the body is gone. The soldier pointer must not be used from there on.
	int frames = 0;
	while ((node) && (frames < 1000))
	{
		RunFrames(1);
		frames++;
	}

	EXPECT_EQ(node.GetTarget(), nullptr);
	// With 16 ms frames the timer stands at 9984 after the frame of death and at 0 after 624 more.
	// The 625th sends the removal and the 626th carries it out, which is 10000 / 16 + 1.
	EXPECT_EQ(frames, FighterController::kDeathTime / TheTimeMgr->GetDeltaTime() + 1) << "the removal is sent in the first frame past 10000 ms and arrives in the next";
}

TEST_F(SoldierControllerTest, BodyRemovalIsSentOnce)
{
	std::unique_ptr<MessageTest::Session> session(NewHostSession());
	NetworkAddress client = MessageTest::Session::ClientAddress(1);
	ASSERT_NE(session->Join(client, "client"), kPlayerNone);

	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F));
	Receive(soldier, kFighterMessageDeath);
	// What the client was sent for joining and for the new soldier is dropped, so the counts below
	// start from the death.
	session->transport.ClearSent();

	// This machine never gets its own removal here, so the body stays; it must still be removed only once.
	auto removals = [&]()
	{
		// The text must match the form in which ObjectMessages lists a controller message: the
		// word, the controller's index and the message type.
		std::string text = "controller " + std::to_string(soldier->GetControllerIndex()) + " 250";
		std::vector<std::string> sent = ObjectMessages(*session, client);
		return (std::count(sent.begin(), sent.end(), text));
	};

	int firstFrame = 0;
	// The loop runs well past the ten seconds on purpose, to catch a timer that goes on sending
	// removals after it has expired.
	for (int frame = 1; frame <= 700; frame++)
	{
		TheTimeMgr->TimeTask();
		TheWorldMgr->Move();
		session->messages->SendMessages();
		// The count covers everything sent since the clearing, so it stays above zero once the
		// removal is out. The test for 0 keeps the first such frame.
		if ((firstFrame == 0) && (removals() != 0)) firstFrame = frame;
	}

	EXPECT_EQ(removals(), 1);
	EXPECT_EQ(firstFrame, FighterController::kDeathTime / TheTimeMgr->GetDeltaTime() + 1);
}

TEST_F(SoldierControllerTest, JoiningPlayerGetsTheSoldierThenItsProtectionAndIcon)
{
	std::unique_ptr<MessageTest::Session> session(NewHostSession());
	ArenaPlayer *host = ArenaPlayer::Get(session->messages->GetLocalPlayer());
	ASSERT_NE(host, nullptr);

	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.5F, host);
	// This soldier has no player, and the exact lists below would show anything sent for it.
	AddSoldier(Point3D(3.0F, -5.0F, 0.0F));
	host->SetProtectionTimer(4000);
	host->SetCurrentWeapon(4);
	soldier->SetMovementFlags(kMovementLeft);
	const FighterIconMessage show(kFighterMessageBeginIcon, soldier->GetControllerIndex(), 0);
	soldier->ReceiveMessage(&show);

	std::string index = std::to_string(soldier->GetControllerIndex());
	NetworkAddress first = MessageTest::Session::ClientAddress(1);
	ASSERT_NE(session->Join(first, "first"), kPlayerNone);
	// The order matters as well as the content: messages 9 and 11 are addressed to the soldier's
	// controller, so the message that creates it has to come before them.
	EXPECT_EQ(ObjectMessages(*session, first), (std::vector<std::string>{"type 19", "controller " + index + " 9", "controller " + index + " 11"})) << "the soldier without a player sends nothing";

	// The create message carries the fighter as it is now.
	const CreateSoldierMessage expected(soldier->GetControllerIndex(), soldier->GetTargetNode()->GetWorldPosition(), 0.5F, 0.0F, soldier->GetGroundNormal(), soldier->GetContactNormal(0), soldier->GetContactNormal(1), soldier->GetCharacterFlags(), kMovementLeft, 4, kPlayerServer);
	bool found = false;
	// The list above gives only the type of the create message. Searching for its packed bytes
	// checks each field, such as the azimuth of 0.5, the leftward movement and weapon 4.
	for (const MessageTest::Bytes& packet : session->Sent(first)) found |= Contains(packet, MessageTest::Packet(expected));
	EXPECT_TRUE(found);

	// With protection over and the icon hidden, the second player must get the create message
	// alone. This shows that the extra messages follow the present state and are not a record of
	// what was once sent.
	host->SetProtectionTimer(-1);
	const FighterIconMessage hide(kFighterMessageEndIcon, soldier->GetControllerIndex(), 0);
	soldier->ReceiveMessage(&hide);
	NetworkAddress second = MessageTest::Session::ClientAddress(2);
	ASSERT_NE(session->Join(second, "second"), kPlayerNone);
	EXPECT_EQ(ObjectMessages(*session, second), (std::vector<std::string>{"type 19"}));
}

TEST_F(SoldierControllerTest, JumpPadLaunchesOntoItsTarget)
{
	struct Row
	{
		const char *name;
		float height;
		bool connected;
		bool launches;
	};

	const Row rows[] =
	{
		{"height 1", 1.0F, true, true},
		{"height 0 is ground", 0.0F, true, false},
		{"no target is ground", 1.0F, false, false}
	};

	// The constant points down and is negative, so the sign is turned for the formulas below.
	const float g = -K::gravity;
	for (const Row& row : rows)
	{
		RestartArena();

		Geometry *pad = AddBox(Point3D(-1.0F, -6.0F, 0.0F), Point3D(1.0F, -4.0F, 0.1F));
		// A second box as high as the pad stands at the target, so the flight ends at the height
		// at which it began and rise and fall take equally long.
		AddBox(Point3D(4.0F, -6.0F, 0.0F), Point3D(6.0F, -4.0F, 0.1F));
		JumpPadProperty *property = new JumpPadProperty;
		property->SetJumpHeight(row.height);
		ASSERT_TRUE(pad->AddProperty(property));

		Node *target = new Node;
		target->SetNodePosition(Point3D(5.0F, -5.0F, 0.1F));
		world->GetRootNode()->AppendNewSubnode(target);
		if (row.connected) pad->SetConnectedNode(kConnectorJumpTarget, target);

		// Falling fast enough that the step meets the pad rather than the ground probe.
		SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.2F));
		// The speed is in units per millisecond: at 0.01 the 0.1 down to the pad takes 10 ms. The
		// state is set after the soldier is added, in place of the rest it starts in.
		soldier->SetCharacterState(Point3D(0.0F, -5.0F, 0.2F), Vector3D(0.0F, 0.0F, -0.01F));
		int32 launchTime = -1;
		int32 landTime = -1;
		float top = 0.0F;
		for (int frame = 0; (frame < 200) && (landTime < 0); frame++)
		{
			RunFrames(1);
			float z = soldier->GetFinalPosition().z;
			top = std::max(top, z);
			// The launch is seen through the velocity at the start of a step, so it took place one
			// frame time before the present time.
			if ((launchTime < 0) && (soldier->GetInitialVelocity().z > 0.001F)) launchTime = TheTimeMgr->GetAbsoluteTime() - TheTimeMgr->GetDeltaTime();
			// The ground flag counts only after a launch, otherwise standing on the pad would pass
			// for a landing.
			if ((launchTime >= 0) && (soldier->GetCharacterFlags() & kCharacterGround)) landTime = TheTimeMgr->GetAbsoluteTime();
		}

		if (row.launches)
		{
			// Up by the height, down on the target after twice the rise time.
			float vz = std::sqrt(2.0F * g * row.height);
			ASSERT_GE(launchTime, 0) << row.name;
			ASSERT_GE(landTime, 0) << row.name;
			EXPECT_NEAR(static_cast<float>(landTime - launchTime), 2.0F * vz / g, 2.0F * FrameTime()) << row.name;
			EXPECT_NEAR(top, 0.1F + row.height, 0.01F) << row.name;
			EXPECT_NEAR(soldier->GetFinalPosition().x, 5.0F, 0.05F) << row.name;
			EXPECT_NEAR(soldier->GetFinalPosition().y, -5.0F, 0.05F) << row.name;
			EXPECT_NEAR(soldier->GetFinalPosition().z, 0.1F, 1.0e-3F) << row.name;
		}
		else
		{
			// Without a launch the soldier has to rest on top of the pad, at 0.1, and must not
			// have moved sideways.
			EXPECT_LT(launchTime, 0) << row.name;
			EXPECT_TRUE(soldier->GetCharacterFlags() & kCharacterGround) << row.name;
			EXPECT_NEAR(soldier->GetFinalPosition().z, 0.1F, 1.0e-3F) << row.name;
			EXPECT_NEAR(soldier->GetFinalPosition().x, 0.0F, 1.0e-3F) << row.name;
		}
	}
}

TEST_F(SoldierControllerTest, TeleporterCarriesTheFighterAndSkipsTheNextTriggerSweep)
{
	struct Row
	{
		const char *name;
		Transform4D transit;
		float altitude;
		float newAzimuth;
		float newAltitude;
	};

	// This turn takes (x, y) to (-y, x), so a contact at y = -5 comes out at x = 5, and a view
	// along x becomes one along y.
	Matrix3D quarterTurn = Matrix3D::RotationAboutZ(K::pi_over_2);
	Matrix3D tilt;
	// A negative angle about y tips the forward direction up by 0.3. With the row's altitude of
	// 1.2 that makes 1.5, which has to be cut to the limit.
	tilt.SetRotationAboutY(-0.3F);
	const Row rows[] =
	{
		{"a quarter turn", Transform4D(quarterTurn, Point3D(0.0F, 0.0F, 0.0F)), 0.2F, K::pi_over_2, 0.2F},
		{"tilted past the pitch limit", Transform4D(tilt, Point3D(-3.0F, 0.0F, 0.0F)), 1.2F, 0.0F, FighterController::kMaxAltitude}
	};

	for (const Row& row : rows)
	{
		RestartArena();

		Point3D wallMin(3.0F, -6.0F, 0.0F), wallMax(3.2F, -4.0F, 3.0F);
		// The geometry is built around its own centre and then moved there, so the corners are
		// passed relative to the centre.
		Point3D centre = (wallMin + wallMax) * 0.5F;
		Geometry *wall = new Geometry(wallMin - centre, wallMax - centre);
		wall->SetNodePosition(centre);
		PortalController *portal = new PortalController;
		portal->SetTransitTransform(row.transit);
		wall->SetController(portal);
		world->FindZone(centre)->AppendNewSubnode(wall);

		SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, LocalPlayer());
		soldier->SetViewAngles(0.0F, row.altitude);
		soldier->SetMovementFlags(kMovementForward);

		// Wait for the frame in which the fighter steps into the portal.
		int frames = 0;
		// The flag is set in the frame of the teleport and ends the loop before the counter moves.
		// The count therefore reaches 200 only if the fighter never entered the portal.
		do
		{
			RunFrames(1);
		} while ((!(soldier->GetFighterFlags() & kFighterSkipTriggers)) && (++frames < 200));
		ASSERT_LT(frames, 200) << row.name;

		// The collision data still describes the contact with the portal. It is read before the
		// next frame, which would replace it, and both the arrival and the place of the flash
		// follow from it.
		Point3D contact = soldier->GetCollisionData().position;
		Point3D arrival = row.transit * contact;
		Point3D flash = contact + soldier->GetCollisionData().normal * 0.4F;

		// A trigger where the fighter arrives: the first sweep after the teleport is skipped, the next one counts.
		CountingController *counter = new CountingController;
		Node *target = new Node;
		target->SetController(counter);
		world->GetRootNode()->AppendNewSubnode(target);
		SphereTrigger *trigger = new SphereTrigger(Vector3D(1.5F, 1.5F, 1.5F));
		trigger->SetTriggerTarget(target);
		// The trigger is centred 0.9 above the arrival point with a radius of 1.5, so the fighter
		// is inside it from the start. The count of 0 is thus due to the skipped sweep and not to
		// distance.
		trigger->SetNodePosition(arrival + Vector3D(0.0F, 0.0F, 0.9F));
		world->GetRootNode()->AppendNewSubnode(trigger);

		RunFrames(1);
		// The comparison is exact because both sides come from the same product of transform and
		// contact point.
		EXPECT_EQ(soldier->GetInitialPosition(), arrival) << row.name;
		EXPECT_NEAR(soldier->GetViewAzimuth(), row.newAzimuth, 1.0e-5F) << row.name;
		EXPECT_NEAR(soldier->GetViewAltitude(), row.newAltitude, 1.0e-5F) << row.name;
		EXPECT_NEAR(soldier->GetBodyAzimuth(), row.newAzimuth, 1.0e-5F) << row.name;
		EXPECT_EQ(counter->activations, 0) << row.name;

		RunFrames(1);
		EXPECT_EQ(counter->activations, 1) << row.name;

		// The entry flash: a light that fades out under its flash controller.
		const PointLight *light = nullptr;
		for (const Node *node = world->GetRootNode(); node; node = node->GetNextNode(world->GetRootNode()))
		{
			// The first light in tree order is kept. The arena is restarted for each row, so no
			// flash of an earlier row is left to be found instead.
			if ((node->GetNodeType() == kNodeLight) && (!light)) light = static_cast<const PointLight *>(node);
		}

		ASSERT_NE(light, nullptr) << row.name;
		EXPECT_NEAR(Magnitude(light->GetWorldPosition() - flash), 0.0F, 1.0e-5F) << row.name;
		EXPECT_EQ(light->GetLightRange(), 4.0F);
		EXPECT_EQ(light->GetLightFlags(), 2U);
		const FlashController *flashController = dynamic_cast<const FlashController *>(light->GetController());
		ASSERT_NE(flashController, nullptr);
		EXPECT_EQ(flashController->GetFlashIntensity(), 0.75F);
		EXPECT_EQ(flashController->GetFlashTime(), 300);
	}
}

// A shot that strikes nothing for itself: what the fighter's side of a contact does with it.
class InertShot final : public MissileController
{
	public:

		// The shot has no motion and zero velocity, so it hangs where it is placed and the fighter
		// runs into it.
		InertShot(const Point3D& position, PlayerKey shooter) : MissileController('tsht', 0.2F, {0, 1, 2}, kProjectileNoMotion, position, Vector3D(), 0.0F, shooter) {}

		// Both hits are ignored, so the shot is not used up by a contact and whatever happens to
		// the fighter comes from the fighter's own side.
		int32 HandleGeometryHit(const Point3D&) override { return (kMissileHitIgnored); }
		int32 HandleColliderHit(const Point3D&) override { return (kMissileHitIgnored); }
		void Explode(const Point3D&) override {}

	protected:

		void ShowExplode(const Point3D&, const Vector3D&) override {}
};

TEST_F(SoldierControllerTest, OwnShotsPassThroughTheFighter)
{
	struct Row
	{
		const char *name;
		PlayerKey shooter;
		bool struck;
	};

	const Row rows[] = {{"own shot", kPlayerServer, false}, {"another player's shot", 3, true}};
	float y = -7.0F;
	for (const Row& row : rows)
	{
		// Each row has its own lane, y = -4 and then y = -1, because the shot of the first row
		// stays in the world.
		y += 3.0F;
		Node *shot = new Node;
		shot->SetNodePosition(Point3D(1.5F, y, 0.9F));
		shot->SetController(new InertShot(Point3D(1.5F, y, 0.9F), row.shooter));
		world->GetRootNode()->AppendNewSubnode(shot);

		SoldierController *soldier = AddSoldier(Point3D(0.0F, y, 0.0F), 0.0F, LocalPlayer());
		soldier->SetMovementFlags(kMovementForward);

		bool struck = false;
		for (int frame = 0; frame < 60; frame++)
		{
			RunFrames(1);
			// The contact shows only in the frame in which it happens, so the result is gathered
			// over the whole run. The cast goes across from the controller to the collider part of
			// the same object, whose address may differ.
			struck |= ((soldier->GetCollisionState() == kCollisionCollider) && (soldier->GetCollisionData().collider == dynamic_cast<Collider *>(shot->GetController())));
		}

		EXPECT_EQ(struck, row.struck) << row.name;
		// The shot hangs at x = 1.5, so a fighter beyond 3 has passed it. This is asked of both
		// rows, even where the contact was reported.
		EXPECT_GT(soldier->GetFinalPosition().x, 3.0F) << row.name << ": a shot never stops a fighter";
		delete soldier->GetTargetNode();
	}
}

TEST_F(SoldierControllerTest, FlashLightInTheHand)
{
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, LocalPlayer());
	soldier->ToggleFlashLight();
	SpotLight *light = soldier->GetFlashLight();
	ASSERT_NE(light, nullptr);
	EXPECT_EQ(light->GetSuperNode(), soldier->GetViewNode());
	EXPECT_EQ(light->GetLightColor(), ColorRGB(2.0F, 2.0F, 2.0F));
	EXPECT_EQ(light->GetLightRange(), 20.0F);
	EXPECT_EQ(light->GetApexTangent(), 2.0F);
	EXPECT_STREQ(light->GetTextureName(), "game/FlashLight");
	EXPECT_EQ(light->GetLightFlags(), 32U);
	EXPECT_EQ(light->GetExcludedNode(), soldier->GetTargetNode());

	// The hand is half a unit along the view from the eye, a quarter to the right and 0.45 below; the light
	// shines along the view.
	soldier->SetViewAngles(0.0F, 0.0F);
	// The hand follows the view when a frame is run, so its position is checked only afterwards.
	RunFrames(1);
	const Node *view = soldier->GetViewNode();
	// The view runs along x, so half a unit ahead is x = 0.5 and a quarter to the right is y =
	// -0.25. The eye is 1.6 up, which puts the hand at 1.15.
	EXPECT_NEAR(Magnitude(view->GetNodePosition() - Point3D(0.5F, -0.25F, 1.6F - 0.45F)), 0.0F, 1.0e-5F);
	EXPECT_NEAR(Magnitude(light->GetWorldTransform()[2] - soldier->GetViewDirection()), 0.0F, 1.0e-5F);

	soldier->ToggleFlashLight();
	EXPECT_EQ(soldier->GetFlashLight(), nullptr);
	// The view node stays when the light goes; having no subnodes shows that the light was removed
	// from it and not merely forgotten.
	EXPECT_EQ(view->GetSubnodeCount(), 0);
}

TEST_F(SoldierControllerTest, FiringTellsTheClientsOfTheBeamOnly)
{
	std::unique_ptr<MessageTest::Session> session(NewHostSession());
	NetworkAddress client = MessageTest::Session::ClientAddress(1);
	ASSERT_NE(session->Join(client, "client"), kPlayerNone);
	ArenaPlayer *host = ArenaPlayer::Get(session->messages->GetLocalPlayer());
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, host);

	struct Row
	{
		int32 weapon;
		bool beam;
	};

	const Row rows[] = {{kWeaponBlaster, false}, {kWeaponProtonCannon, true}};
	for (const Row& row : rows)
	{
		host->SetCurrentWeapon(row.weapon);
		// The cannon's ammunition is given in the blaster's row as well, so that the beam messages
		// can depend only on the weapon in hand. The start message carries this amount.
		host->ReceiveWeapon(kWeaponProtonCannon, 150);
		session->transport.ClearSent();

		// The first argument picks the trigger, false for the secondary. The primary then begins
		// with no end between them, and the masked flags show that it replaces the secondary
		// instead of joining it.
		soldier->BeginFiring(false, 1.0F, 0.5F);
		EXPECT_EQ(soldier->GetFighterFlags() & kFighterFiring, static_cast<uint32>(kFighterFiringSecondary));
		EXPECT_EQ(soldier->GetViewAzimuth(), 1.0F) << "the server takes the view of the shot";
		soldier->BeginFiring(true, 1.0F, 0.5F);
		EXPECT_EQ(soldier->GetFighterFlags() & kFighterFiring, static_cast<uint32>(kFighterFiringPrimary));
		soldier->EndFiring(-1.0F, 0.0F);
		EXPECT_EQ(soldier->GetFighterFlags() & kFighterFiring, 0U);
		EXPECT_EQ(soldier->GetViewAzimuth(), -1.0F);
		// The whole sequence is sent in one go, so starting and stopping are both looked for among
		// the same packets.
		session->messages->SendMessages();

		bool started = false, stopped = false;
		for (const MessageTest::Bytes& packet : session->Sent(client))
		{
			started |= Contains(packet, MessageTest::Packet(BeamStartMessage(kPlayerServer, 150)));
			stopped |= Contains(packet, MessageTest::Packet(BeamStopMessage(kPlayerServer)));
		}

		EXPECT_EQ(started, row.beam) << row.weapon;
		EXPECT_EQ(stopped, row.beam) << row.weapon;
	}
}

TEST_F(SoldierControllerTest, RestoredFighterIsNeverFiring)
{
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, LocalPlayer());
	soldier->BeginFiring(true, 0.75F, -0.5F);
	// The body gets an angle different from the view's 0.75, so a mix-up of the two when packing
	// or unpacking would show.
	soldier->SetBodyAzimuth(0.25F);
	EXPECT_TRUE(soldier->GetFighterFlags() & kFighterFiringPrimary);

	std::vector<uint8> data;
	Packer packer(&data);
	soldier->PackType(packer);
	soldier->Pack(packer, 0);

	Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
	std::unique_ptr<Controller> copy(Controller::Construct(unpacker));
	ASSERT_NE(dynamic_cast<SoldierController *>(copy.get()), nullptr) << "the registered type builds a soldier";
	unpacker.Skip(4);
	ASSERT_TRUE(copy->Unpack(unpacker, 0));
	// Nothing may remain: Unpack() has to read exactly what Pack() wrote, or whatever follows in a
	// saved stream would be read from the wrong place.
	EXPECT_EQ(unpacker.GetRemaining(), 0U);

	const SoldierController *restored = static_cast<const SoldierController *>(copy.get());
	EXPECT_EQ(restored->GetFighterFlags() & kFighterFiring, 0U);
	EXPECT_EQ(restored->GetBodyAzimuth(), 0.25F);
	EXPECT_EQ(restored->GetViewAzimuth(), 0.75F);
	EXPECT_EQ(restored->GetViewAltitude(), -0.5F);

	// An orientation that is no number is not taken, and the data is reported malformed.
	soldier->SetViewAngles(std::numeric_limits<float>::quiet_NaN(), 0.0F);
	// The packer keeps appending to this vector, so it is emptied for the second pass. The earlier
	// unpacker points at the old contents and must not be used again, hence a new one.
	data.clear();
	soldier->Pack(packer, 0);
	Unpacker bad(data.data(), static_cast<uint32>(data.size()));
	SoldierController fresh;
	EXPECT_FALSE(fresh.Unpack(bad, 0));
	EXPECT_EQ(fresh.GetViewAzimuth(), 0.0F);
	// The packed body azimuth was a valid 0.25, yet the fresh soldier keeps 0. One bad angle means
	// that none of the orientation is taken over.
	EXPECT_EQ(fresh.GetBodyAzimuth(), 0.0F);
}

TEST_F(SoldierControllerTest, RunsTurnsAndStopsOnTheFloorTheSameWayEveryTime)
{
	struct Outcome
	{
		Point3D position;
		Vector3D velocity;
		float azimuth;
		int32 state;
		uint32 characterFlags;
	};

	auto run = [this]() -> Outcome
	{
		const Point3D start(-6.0F, -6.0F, 0.0F);
		SoldierController *soldier = AddSoldier(start, K::pi * 0.25F, LocalPlayer());
		// The scale is fixed here because the mouse steps below are worked out from it.
		TheInputMgr->SetMouseScale(0.002F, 0.002F);
		RunFrames(2);

		soldier->BeginMotion(kMovementForward, soldier->GetViewAzimuth(), 0.0F);
		RunFrames(40);
		Vector3D travelled = soldier->GetFinalPosition() - start;
		EXPECT_EQ(soldier->GetCharacterState(), kFighterStateRun);
		EXPECT_GT(Magnitude(travelled), 4.0F);
		EXPECT_NEAR(std::atan2(travelled.y, travelled.x), K::pi * 0.25F, 0.01F);

		// A quarter turn to the right over 20 frames, still running.
		for (int frame = 0; frame < 20; frame++)
		{
			// Dividing by the scale turns radians into mouse counts: about -39.27 a frame, which
			// is -0.0785 radians, and 20 of them make the quarter turn from 45 to -45 degrees.
			TheInputMgr->MoveMouse(-K::pi_over_2 / 20.0F / 0.002F, 0.0F);
			RunFrames(1);
		}

		// The view turns at once, but the velocity needs time to swing round to it. These frames
		// let it settle, and its direction still gets a wider tolerance than the view's.
		RunFrames(30);
		Vector3D velocity = soldier->GetVelocity(soldier->GetStateTime());
		EXPECT_NEAR(soldier->GetViewAzimuth(), -K::pi * 0.25F, 1.0e-4F);
		EXPECT_NEAR(std::atan2(velocity.y, velocity.x), -K::pi * 0.25F, 0.02F);
		EXPECT_NEAR(soldier->GetBodyAzimuth(), -K::pi * 0.25F, 1.0e-4F);

		soldier->EndMotion(kMovementForward, soldier->GetViewAzimuth(), 0.0F);
		// Long enough for the soldier to slow down, stop and go back to standing, which the checks
		// on the first outcome rely on.
		RunFrames(150);
		return (Outcome{soldier->GetFinalPosition(), soldier->GetVelocity(soldier->GetStateTime()), soldier->GetBodyAzimuth(), soldier->GetCharacterState(), soldier->GetCharacterFlags()});
	};

	Outcome first = run();
	EXPECT_EQ(first.state, kFighterStateStand);
	EXPECT_TRUE(first.characterFlags & kCharacterGround);
	EXPECT_LT(Magnitude(first.velocity), 1.0e-4F);
	EXPECT_NEAR(first.position.z, 0.0F, 1.0e-4F);
	EXPECT_LT(std::fabs(first.position.x), 9.0F);
	EXPECT_LT(std::fabs(first.position.y), 9.0F);

	RestartArena();
	Outcome second = run();
	// The second run starts from a fresh arena with the same input and is compared exactly,
	// without a tolerance. Anything carried over from the first run or depending on real time
	// would show here.
	EXPECT_EQ(second.position, first.position);
	EXPECT_EQ(second.velocity, first.velocity);
	EXPECT_EQ(second.azimuth, first.azimuth);
}

TEST_F(RogueServerSoldierTest, RepeatedTeleportsLaunchesAndSoundsMakeOneEffectEachAFrame)
{
	World *world = GetWorld();
	const FighterTeleportMessage first(kSoldierIndex, Point3D(2.0F, -5.0F, 0.0F), Vector3D(), 0.5F, 0.0F, Point3D(1.0F, -5.0F, 1.0F));
	const FighterTeleportMessage second(kSoldierIndex, Point3D(-2.0F, -5.0F, 0.0F), Vector3D(), -0.5F, 0.0F, Point3D(-1.0F, -5.0F, 1.0F));
	// The two teleports alternate and the second comes last, so the view has to end at its -0.5.
	// Telling the two apart shows that effects are limited while the moves themselves are not
	// dropped.
	Flood(4, first, second);
	RunFrames(1);

	// Every teleport moves the soldier; one flash and the two sounds of one pass come of them.
	EXPECT_NEAR(soldier->GetViewAzimuth(), -0.5F, 1.0e-6F);
	EXPECT_EQ(CountFlashes(), 1);
	// One teleport makes two sounds, so 2 is the count for a single pass however many messages the
	// frame handled.
	EXPECT_EQ(CountSources(world, "sound/Teleport"), 2);

	Flood(4, CharacterStateMessage(kFighterMessageLaunch, kSoldierIndex, Point3D(0.0F, -5.0F, 0.0F), Vector3D(0.0F, 0.0F, 0.01F)));
	RunFrames(1);
	EXPECT_EQ(CountSources(world, "sound/Launch"), 1);

	// The sounds of a panel used and left, and of the empty click.
	CountingController *panelController = new CountingController;
	Effect *panel = new Effect(kEffectPanel);
	panel->SetController(panelController);
	world->GetRootNode()->AppendNewSubnode(panel);
	panelController->SetControllerIndex(world->NewControllerIndex());
	Node *click = new Node;
	soldier->GetTargetNode()->AppendNewSubnode(click);
	soldier->SetClickNode(click);
	// Three different sounds are asked for over and over in one frame. Each must be heard once, so
	// the limit holds for each sound by itself and one does not silence another.
	Flood(2, FighterEngageMessage(kSoldierIndex, panelController->GetControllerIndex(), Point3D()), FighterDisengageMessage(kSoldierIndex, panelController->GetControllerIndex()), ControllerMessage(kFighterMessageEmptyClick, kSoldierIndex));
	RunFrames(1);
	EXPECT_EQ(CountSources(world, "sound/Engage"), 1);
	EXPECT_EQ(CountSources(world, "sound/Disengage"), 1);
	EXPECT_EQ(CountSources(world, "sound/Click"), 1);

	// The next frame has its own.
	Flood(1, first);
	RunFrames(1);
	// The first flash is still fading a few frames later, so the total of 2 means that this frame
	// added one of its own. A limit that was not lifted between frames would leave 1.
	EXPECT_EQ(CountFlashes(), 2);
}
