// How a fighter moves: the direction the movement bits give, the speed factors, who may jump, the mouse look and
// its view message, the listener that follows the local fighter, and the body's turning behind the view.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/C4Sound.h"
#include "interface/C4Input.h"
#include "support/MessageTestSession.h"
#include "support/SoldierTestWorld.h"

#include "game/world/ArenaRequestMessages.h"

using namespace C4;

namespace
{
	// Expected pushes are multiples of the controller's own constant, so tuning the acceleration
	// does not upset these tests.
	constexpr float kRun = FighterController::kRunAcceleration;

	class FighterMovementTest : public SoldierTest::SoldierWorldTest
	{
	};

	// Brings the difference into -pi to pi, so that headings on either side of the seam count as
	// close: 3.1 and -3.1 differ by 6.2, which becomes about -0.083.
	float AngleBetween(float a, float b)
	{
		return (std::remainder(a - b, K::two_pi));
	}
}

// One soldier goes through all sixteen combinations in turn, so each row also checks that nothing
// is left over from the row before.
TEST_F(FighterMovementTest, EveryCombinationOfDirectionBits)
{
	struct Row
	{
		uint32 bits;
		bool moves;
		float angle;         // eighths of a turn from the view
		float lean;          // sixteenths of a turn
		int32 state;
	};

	// Opposite bits cancel; what is left of a forward, backward, left or right picks one of eight directions.
	const Row rows[16] =
	{
		{0, false, 0.0F, 0.0F, kFighterStateStand},
		{1, true, 0.0F, 0.0F, kFighterStateRun},
		{2, true, 4.0F, 0.0F, kFighterStateRunBackward},
		{3, false, 0.0F, 0.0F, kFighterStateStand},
		{4, true, 2.0F, 2.0F, kFighterStateRun},
		{5, true, 1.0F, 1.0F, kFighterStateRun},
		{6, true, 3.0F, -1.0F, kFighterStateRunBackward},
		{7, true, 2.0F, 2.0F, kFighterStateRun},
		{8, true, -2.0F, -2.0F, kFighterStateRun},
		{9, true, -1.0F, -1.0F, kFighterStateRun},
		{10, true, -3.0F, 1.0F, kFighterStateRunBackward},
		{11, true, -2.0F, -2.0F, kFighterStateRun},
		{12, false, 0.0F, 0.0F, kFighterStateStand},
		{13, true, 0.0F, 0.0F, kFighterStateRun},
		{14, true, 4.0F, 0.0F, kFighterStateRunBackward},
		{15, false, 0.0F, 0.0F, kFighterStateStand}
	};

	const float view = 0.3F;
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), view, LocalPlayer());
	ASSERT_NE(soldier, nullptr);
	RunFrames(1);
	// The soldier has to stand first, since in the air the push would be far weaker than the full
	// run expected below.
	ASSERT_TRUE(soldier->GetCharacterFlags() & kCharacterGround);

	for (const Row& row : rows)
	{
		// The jump bit is held in every row to show that it changes neither the direction nor the
		// state.
		soldier->SetMovementFlags(row.bits | kMovementJump);
		RunFrames(1);

		const Vector3D& motion = soldier->GetMotionVector();
		if (row.moves)
		{
			float angle = view + row.angle * K::pi * 0.25F;
			// The length of the difference checks direction and strength at once, with a tolerance
			// relative to the run.
			EXPECT_NEAR(Magnitude(motion - Vector3D(std::cos(angle), std::sin(angle), 0.0F) * kRun), 0.0F, kRun * 1.0e-5F) << row.bits;
			EXPECT_NEAR(soldier->GetBodyAzimuth(), view, 1.0e-6F) << row.bits;
		}
		else
		{
			EXPECT_EQ(motion, Vector3D(0.0F, 0.0F, 0.0F)) << row.bits;
		}

		// The lean belongs to the model alone; the body goes on facing the view. Compared around
		// the circle, as either angle may have wrapped.
		EXPECT_NEAR(AngleBetween(soldier->GetModelAzimuth(), soldier->GetBodyAzimuth()), row.lean * K::pi * 0.125F, 1.0e-6F) << row.bits;
		EXPECT_EQ(soldier->GetCharacterState(), row.state) << row.bits;
	}
}

// The push along the view is the run acceleration times the player's speed factor, times 0.02 off
// the ground.
TEST_F(FighterMovementTest, SpeedStateAndAirControlScaleThePush)
{
	struct Row
	{
		const char *name;
		bool owned;
		int32 speedState;
		float height;
		float factor;
	};

	// The factors multiply: boosted in the air gives 2.5 * 0.02 = 0.05 of the run. The last row
	// leaves the local player boosted but the soldier without an owner, so the boost must not
	// reach it.
	const Row rows[] =
	{
		{"normal", true, kSpeedStateNormal, 0.0F, 1.0F},
		{"boosted", true, kSpeedStateBoosted, 0.0F, 2.5F},
		{"normal in the air", true, kSpeedStateNormal, 3.0F, 0.02F},
		{"boosted in the air", true, kSpeedStateBoosted, 3.0F, 2.5F * 0.02F},
		{"without a player", false, kSpeedStateBoosted, 0.0F, 1.0F}
	};

	for (const Row& row : rows)
	{
		LocalPlayer()->SetSpeedState(row.speedState);
		SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, row.height), 0.0F, (row.owned) ? LocalPlayer() : nullptr);
		// Lets the soldier find the floor, or its absence, before the push is measured in the next
		// frame.
		RunFrames(1);
		soldier->SetMovementFlags(kMovementForward);
		RunFrames(1);

		EXPECT_NEAR(soldier->GetMotionVector().x, kRun * row.factor, kRun * 1.0e-5F) << row.name;
		EXPECT_EQ(soldier->GetMotionVector().y, 0.0F) << row.name;
		// The next row puts its soldier at the same x and y, so this one has to go first.
		delete soldier->GetTargetNode();
	}
}

// A jump needs either the ground flag, or contact with level geometry and floor that can be stood
// on close below. Contact alone is not enough.
TEST_F(FighterMovementTest, JumpsOnlyFromGroundWithinReach)
{
	struct Case
	{
		const char *name;
		float height;
		bool stands;            // the ground probe has found the floor
		bool contact;           // touched level geometry in the last collision pass
		bool steep;             // a slope too steep to stand on lies just below
		bool allowed;
	};

	// With contact, a floor 0.2 below is within reach and one 1.0 below is not. The steep case
	// hangs only 0.1 up, so distance cannot be the reason for its refusal.
	const Case cases[] =
	{
		{"standing on the floor", 0.0F, true, false, false, true},
		{"in the air", 3.0F, false, false, false, false},
		{"touching, the floor just below", 0.2F, false, true, false, true},
		{"touching, the floor out of reach", 1.0F, false, true, false, false},
		{"touching, only a steep slope below", 0.1F, false, true, true, false}
	};

	// The soldiers are not removed between cases; a step of 3 keeps them and the slope apart, at x
	// from -5 to 7.
	float x = -8.0F;
	for (const Case& c : cases)
	{
		x += 3.0F;
		Point3D position(x, -5.0F, c.height);
		if (c.steep)
		{
			Zone *zone = world->FindZone(position);
			Geometry *slope = new Geometry(Vector3D(-1.0F, -1.0F, -0.05F), Vector3D(1.0F, 1.0F, 0.05F));
			Matrix3D tilt;
			tilt.SetRotationAboutY(70.0F * K::radians);
			slope->SetNodeTransform(Transform4D(tilt, Point3D(x, -5.0F, 0.0F)));
			zone->AppendNewSubnode(slope);
		}

		SoldierController *soldier = AddSoldier(position);
		// A frame lets the physics set the ground flag. The other cases run none and get their
		// flags by hand, so the contact state is exactly the one in the table.
		if (c.stands) RunFrames(1);
		else soldier->SetCharacterFlags(FighterController::kSpawnCharacterFlags | ((c.contact) ? static_cast<uint32>(kCharacterGeometryContact) : 0U));
		ASSERT_EQ((soldier->GetCharacterFlags() & kCharacterGround) != 0, c.stands) << c.name;

		// Taken before the message arrives, to prove that a refused jump changes none of the
		// three.
		Point3D start = soldier->GetInitialPosition();
		Vector3D startVelocity = soldier->GetInitialVelocity();
		uint32 flags = soldier->GetCharacterFlags();

		Point3D p = soldier->GetFinalPosition();
		// The small sideways velocity tells what is kept from the message: an allowed jump takes
		// over its position and x velocity, but gets the jump speed as z.
		const FighterMotionMessage jump(kFighterMessageBeginMotion, soldier->GetControllerIndex(), p, Vector3D(0.001F, 0.0F, 0.0F), 0.0F, 0.0F, kMovementJump);
		soldier->ReceiveMessage(&jump);

		if (c.allowed)
		{
			EXPECT_EQ(soldier->GetInitialPosition(), p) << c.name;
			EXPECT_EQ(soldier->GetInitialVelocity(), Vector3D(0.001F, 0.0F, FighterController::kJumpSpeed)) << c.name;
			// Both flags that can permit a jump are cleared when it begins.
			EXPECT_EQ(soldier->GetCharacterFlags() & (kCharacterGround | kCharacterGeometryContact), 0U) << c.name;
		}
		else
		{
			// A refusal also ignores the position and velocity in the message, not just the upward
			// speed.
			EXPECT_EQ(soldier->GetInitialPosition(), start) << c.name;
			EXPECT_EQ(soldier->GetInitialVelocity(), startVelocity) << c.name;
			EXPECT_EQ(soldier->GetCharacterFlags(), flags) << c.name;
		}

		EXPECT_EQ(soldier->GetMovementFlags(), kMovementJump) << c.name << ": the bit is held either way";
	}
}

TEST_F(FighterMovementTest, MouseLookWrapsTheHeadingAndStopsThePitch)
{
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, LocalPlayer());
	SoldierController *other = AddSoldier(Point3D(3.0F, -5.0F, 0.0F), 0.0F);
	// One mouse unit turns the view by 0.002, so 10 units are 0.02 radians.
	TheInputMgr->SetMouseScale(0.002F, 0.002F);

	struct Step
	{
		float startAzimuth, startAltitude;
		float mouseX, mouseY;
		float azimuth, altitude;
	};

	// The first step goes from pi - 0.01 by 0.02 past the seam to -pi + 0.01, while the pitch
	// would reach 1.5 and stops at 1.45. The second mirrors it, and the third stays clear of both
	// limits: 0.5 + 0.2 and 0.2 - 0.2.
	const Step steps[] =
	{
		{K::pi - 0.01F, 1.4F, 10.0F, 50.0F, -K::pi + 0.01F, 1.45F},
		{-K::pi + 0.01F, -1.4F, -10.0F, -50.0F, K::pi - 0.01F, -1.45F},
		{0.5F, 0.2F, 100.0F, -100.0F, 0.7F, 0.0F}
	};

	for (const Step& step : steps)
	{
		soldier->SetViewAngles(step.startAzimuth, step.startAltitude);
		other->SetViewAngles(step.startAzimuth, step.startAltitude);
		TheInputMgr->MoveMouse(step.mouseX, step.mouseY);
		RunFrames(1);

		EXPECT_NEAR(soldier->GetViewAzimuth(), step.azimuth, 1.0e-5F);
		EXPECT_LE(std::fabs(soldier->GetViewAzimuth()), K::pi);
		EXPECT_NEAR(soldier->GetViewAltitude(), step.altitude, 1.0e-6F);
		// Picks the steps that end at the limit. The 1.45 in the table has to equal the constant
		// exactly, or this check is silently passed over.
		if (std::fabs(step.altitude) == FighterController::kMaxAltitude)
		{
			EXPECT_EQ(std::fabs(soldier->GetViewAltitude()), FighterController::kMaxAltitude) << "stops exactly";
		}

		// Only the local fighter follows the mouse.
		EXPECT_EQ(other->GetViewAzimuth(), step.startAzimuth);
		EXPECT_EQ(other->GetViewAltitude(), step.startAltitude);
	}
}

TEST_F(FighterMovementTest, ListenerVelocityIsTheLocalFightersEveryFrame)
{
	SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, LocalPlayer());
	// Faces a quarter turn away from the local soldier, so that its forward run has a different
	// direction and cannot be mistaken for the local one's.
	SoldierController *other = AddSoldier(Point3D(3.0F, -5.0F, 0.0F), K::pi * 0.5F);
	ASSERT_NE(other, nullptr);
	RunFrames(1);

	struct Step
	{
		uint32 localBits, otherBits;
		int32 frames;
	};

	// Another fighter running never moves the listener; the local one's velocity is taken each frame, stopping too.
	const Step steps[] = {{0, kMovementForward, 20}, {kMovementForward, kMovementForward, 20}, {kMovementLeft, 0, 5}, {0, kMovementBackward, 30}};
	for (const Step& step : steps)
	{
		soldier->SetMovementFlags(step.localBits);
		other->SetMovementFlags(step.otherBits);
		for (int32 frame = 0; frame < step.frames; frame++)
		{
			RunFrames(1);
			const Vector3D& listener = TheSoundMgr->GetListenerVelocity();
			// Exactly zero: the listener must hold this frame's velocity, not the one of the frame
			// before.
			EXPECT_EQ(Magnitude(listener - soldier->GetCurrentVelocity()), 0.0F) << step.localBits << " frame " << frame;
		}

		// Checked after the step's last frame, so a fighter that was running has had 30 frames to
		// come to rest.
		if (step.localBits == 0) EXPECT_LT(Magnitude(TheSoundMgr->GetListenerVelocity()), 1.0e-4F) << "stands";
		else EXPECT_GT(Magnitude(TheSoundMgr->GetListenerVelocity()), 1.0e-4F) << "runs";
	}
}

// Runs the same six frames as a client and as a server, and counts the view messages sent to the
// server's address.
TEST_F(FighterMovementTest, ViewMessageOnlyFromAClientAndOnlyWhenTheViewChanges)
{
	TheInputMgr->SetMouseScale(0.002F, 0.002F);

	struct Machine
	{
		const char *name;
		bool client;
		int expectedMessages;
	};

	const Machine machines[] = {{"client", true, 2}, {"server", false, 0}};
	for (const Machine& machine : machines)
	{
		MessageTest::Session session;
		// Must be set before the session begins, because the local player is used as an
		// ArenaPlayer right after.
		session.messages->SetPlayerConstructor([](PlayerKey key, void *) -> Player * { return (new ArenaPlayer(key)); });
		session.application.constructor = ConstructArenaMessage;
		if (machine.client) session.Accept(5);
		else session.messages->BeginMultiplayerGame(true);

		ArenaPlayer *local = ArenaPlayer::Get(session.messages->GetLocalPlayer());
		ASSERT_NE(local, nullptr);
		SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, local);

		// One whole frame: the mouse moves before the input is read, the world moves next, and
		// sending comes last, so a turn of the view can go out in the same frame.
		auto frame = [&](float mouseX, float mouseY)
		{
			TheInputMgr->MoveMouse(mouseX, mouseY);
			TheTimeMgr->TimeTask();
			session.messages->ReceiveMessages();
			TheInputMgr->InputTask();
			TheWorldMgr->Move();
			session.messages->SendMessages();
		};

		// Only the second and the fifth frame move the mouse. The still frames between and after
		// them must add no message, which leaves two.
		frame(0.0F, 0.0F);
		frame(10.0F, 0.0F);
		float azimuth = soldier->GetViewAzimuth();
		frame(0.0F, 0.0F);
		frame(0.0F, 0.0F);
		frame(0.0F, 5.0F);
		float altitude = soldier->GetViewAltitude();
		frame(0.0F, 0.0F);

		std::vector<MessageTest::Bytes> views;
		for (const MessageTest::Bytes& packet : session.Sent(MessageTest::Session::ServerAddress(), false))
		{
			if ((!packet.empty()) && (packet[0] == kMessageView)) views.push_back(packet);
		}

		// Must stop on a wrong count, since the client's branch indexes two entries.
		ASSERT_EQ(static_cast<int>(views.size()), machine.expectedMessages) << machine.name;
		if (machine.client)
		{
			EXPECT_EQ(views[0], MessageTest::Packet(ViewMessage(azimuth, 0.0F)));
			// A message carries both angles even when one has changed: here the altitude is new
			// and the azimuth repeats the first message.
			EXPECT_EQ(views[1], MessageTest::Packet(ViewMessage(azimuth, altitude)));
		}
		else
		{
			// The server must not deliver a view message to itself either.
			for (const MessageTest::Received& received : session.application.messages) EXPECT_NE(received.type, kMessageView);
		}

		// The soldier belongs to a player of this session, so it is removed before the session
		// ends with the loop's pass.
		delete soldier->GetTargetNode();
	}
}

TEST_F(FighterMovementTest, BodyTurnsInPlaceBehindTheView)
{
	struct Row
	{
		float view;            // degrees from the body
		int32 state;
		float body;            // degrees, after one frame
	};

	// At 30 degrees the body stays as it is; at 50 it starts a turn but has not moved after one
	// frame. At 100 it is also pulled along at once, to 10, which keeps it 90 degrees behind the
	// view.
	const Row rows[] =
	{
		{30.0F, kFighterStateStand, 0.0F},
		{-30.0F, kFighterStateStand, 0.0F},
		{50.0F, kFighterStateTurnLeft, 0.0F},
		{-50.0F, kFighterStateTurnRight, 0.0F},
		{100.0F, kFighterStateTurnLeft, 10.0F},
		{-100.0F, kFighterStateTurnRight, -10.0F}
	};

	for (const Row& row : rows)
	{
		SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, LocalPlayer());
		RunFrames(1);
		soldier->SetViewAngles(row.view * K::radians, 0.0F);
		RunFrames(1);

		EXPECT_EQ(soldier->GetCharacterState(), row.state) << row.view;
		EXPECT_NEAR(soldier->GetBodyAzimuth(), row.body * K::radians, 1.0e-6F) << row.view;
		delete soldier->GetTargetNode();
	}

	// When the turn animation ends the body has turned a quarter turn, the way the view went, and stands.
	for (float view : {50.0F, -50.0F})
	{
		SCOPED_TRACE(view);
		SoldierController *soldier = AddSoldier(Point3D(0.0F, -5.0F, 0.0F), 0.0F, LocalPlayer());
		RunFrames(1);
		soldier->SetViewAngles(view * K::radians, 0.0F);
		RunFrames(1);
		int32 turn = soldier->GetCharacterState();
		ASSERT_EQ(turn, (view > 0.0F) ? kFighterStateTurnLeft : kFighterStateTurnRight);

		int frames = 0;
		// The cap keeps a turn that never ends from hanging the test; the state check below then
		// fails.
		while ((soldier->GetCharacterState() == turn) && (frames < 100))
		{
			RunFrames(1);
			frames++;
		}

		EXPECT_EQ(soldier->GetCharacterState(), kFighterStateStand);
		// The turn is a fixed quarter, not a turn up to the view: with the view at 50 degrees the
		// body ends at 90.
		EXPECT_NEAR(soldier->GetBodyAzimuth(), (view > 0.0F) ? K::pi_over_2 : -K::pi_over_2, 1.0e-6F);
		// In milliseconds. The slack of two frames allows for the frame that began the turn before
		// counting, and for the end falling between frames.
		EXPECT_NEAR(frames * FrameTime(), 480.0F, 2.0F * FrameTime()) << "the length of the turn animation";

		// Standing on, it turns no further.
		RunFrames(40);
		// The body is now 40 degrees past the view, and that must not start a turn back.
		EXPECT_NEAR(soldier->GetBodyAzimuth(), (view > 0.0F) ? K::pi_over_2 : -K::pi_over_2, 1.0e-6F);
		delete soldier->GetTargetNode();
	}
}
