// The rotor: where it turns and about what, how a restricted rotor swings between its limits, how speed changes run,
// and its script functions.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "world/C4Geometry.h"
#include "world/C4Method.h"
#include "world/C4Packing.h"
#include "world/C4Registration.h"

#include "game/scenery/DoorController.h"
#include "game/scenery/RotorController.h"
#include "SceneryTestSupport.h"

using namespace C4;
using SceneryTest::Configure;

namespace
{
	// Each test builds its rotors with AddRotor, reaches them as a script would through Call, and
	// then reads the controller or the position of its node. Angles are counted in turns, and
	// speeds in turns per millisecond once a controller holds them, though SPED is given in turns
	// per second. A frame is 16 ms.
	class RotorTest : public SceneryTest::SceneryWorldTest
	{
		protected:

			// A rotor node at a position with a small box below it, turning about the line from centre towards axis.
			RotorController *AddRotor(SceneryTest::Settings settings, const Point3D& position, const Point3D *centre, const Point3D *axis = nullptr)
			{
				RotorController *rotor = new RotorController;
				Configure(rotor, settings);

				Node *node = AddControlled(new Node, rotor, position);
				node->AppendSubnode(new Geometry(Vector3D(-0.1F, -0.1F, -0.1F), Vector3D(0.1F, 0.1F, 0.1F)));
				if (centre)
				{
					// The centre and axis are nodes of their own, joined to the rotor's node by
					// connectors. Both connections are made before that node enters the world,
					// because tests read HasCenter and the rotation axis as soon as this returns,
					// with no frame run between.
					Node *c = NodeAt(*centre);
					GetRoot()->AppendNewSubnode(c);
					node->SetConnectedNode(kConnectorRotorCenter, c);
				}

				if (axis)
				{
					Node *a = NodeAt(*axis);
					GetRoot()->AppendNewSubnode(a);
					node->SetConnectedNode(kConnectorRotorAxis, a);
				}

				GetRoot()->AppendNewSubnode(node);
				return (rotor);
			}

			static EngineResult Call(const char *name, Type function, SceneryTest::Settings settings)
			{
				// Room for four settings. The calls below pass none, one or two.
				Type identifiers[4];
				const char *texts[4];
				int32 count = 0;
				for (const auto& setting : settings)
				{
					identifiers[count] = setting.first;
					texts[count++] = setting.second;
				}

				return (TheWorldMgr->CallFunction(name, function, identifiers, texts, count));
			}

			static void ExpectNear(const Point3D& a, const Point3D& b, const char *what)
			{
				// Positions come from sines and cosines of an angle summed frame by frame, so each
				// coordinate gets a tolerance instead of an exact match.
				EXPECT_NEAR(a.x, b.x, 1.0e-3F) << what;
				EXPECT_NEAR(a.y, b.y, 1.0e-3F) << what;
				EXPECT_NEAR(a.z, b.z, 1.0e-3F) << what;
			}
	};
}

TEST_F(RotorTest, TurnsAboutItsCentreOnlyWhenItHasOne)
{
	// A quarter turn per second: 62.5 frames of 16 ms.
	const Point3D centre(0.0F, 0.0F, 1.0F);
	const Point3D axisAtCentre(0.0F, 0.0F, 1.0F);
	const Point3D xAxis(1.0F, 0.0F, 1.0F);
	RotorController *still = AddRotor({{'SPED', "0.25"}}, Point3D(5.0F, 0.0F, 1.0F), nullptr);
	RotorController *vertical = AddRotor({{'SPED', "0.25"}}, Point3D(1.0F, 0.0F, 1.0F), &centre);
	RotorController *degenerate = AddRotor({{'SPED', "0.25"}}, Point3D(1.0F, 0.0F, 1.0F), &centre, &axisAtCentre);
	RotorController *horizontal = AddRotor({{'SPED', "0.25"}}, Point3D(0.0F, 1.0F, 1.0F), &centre, &xAxis);

	EXPECT_FALSE(still->HasCenter());
	// The direction from the centre to an axis point at the same place has no length, so it can't
	// be scaled to a unit vector. The rotor must still end up with a usable axis.
	EXPECT_EQ(degenerate->GetRotationAxis(), Vector3D(0.0F, 0.0F, 1.0F)) << "an axis point at the centre falls back to the vertical";
	// The flag is looked for on the box below the rotor's node, since the rotor moves whatever
	// geometry hangs under it.
	EXPECT_TRUE(static_cast<Geometry *>(vertical->GetTargetNode()->GetFirstSubnode())->GetGeometryObjectFlags() & kGeometryObjectMoving);

	// 62 frames are 992 ms, which at 0.00025 turns per millisecond is 0.248 of a turn. That stays
	// short of a full turn, so no wrap enters the expected value.
	RunFrames(62);
	float turned = vertical->GetRotorAngle();
	EXPECT_NEAR(turned, 62.0F * 16.0F * 0.00025F, 1.0e-5F);
	EXPECT_EQ(still->GetTargetNode()->GetWorldPosition(), Point3D(5.0F, 0.0F, 1.0F)) << "no centre: it never moves";
	EXPECT_EQ(still->GetRotorAngle(), 0.0F);

	// Turns become radians here. The first two rotors start one unit along x from the centre, so
	// they follow (cos, sin) in the plane z = 1. The last starts one unit along y and turns about
	// x, which carries y towards z: hence cosine in y and sine added to the height of 1.
	float a = turned * K::two_pi;
	ExpectNear(vertical->GetTargetNode()->GetWorldPosition(), Point3D(std::cos(a), std::sin(a), 1.0F), "about the vertical");
	ExpectNear(degenerate->GetTargetNode()->GetWorldPosition(), Point3D(std::cos(a), std::sin(a), 1.0F), "without a scale");
	ExpectNear(horizontal->GetTargetNode()->GetWorldPosition(), Point3D(0.0F, std::cos(a), 1.0F + std::sin(a)), "about x");
}

TEST_F(RotorTest, FastRotorsAndLongFramesWrapWithARemainder)
{
	// 200 turns per second is 3.2 turns a frame.
	const Point3D centre(0.0F, 0.0F, 0.0F);
	// 0.2 turns per millisecond over 16 ms gives 3.2 turns. Taking off a single turn would leave
	// 2.2 after the first frame and grow from there, so only a remainder keeps the angle bounded.
	RotorController *fast = AddRotor({{'SPED', "200"}}, Point3D(1.0F, 0.0F, 0.0F), &centre);
	RotorController *backward = AddRotor({{'SPED', "-200"}}, Point3D(1.0F, 0.0F, 0.0F), &centre);

	for (int frame = 1; frame <= 20; frame++)
	{
		RunFrames(1);
		// The size of the angle is bounded, not its sign, because a rotor running backward may
		// hold a negative angle.
		EXPECT_LE(std::fabs(fast->GetRotorAngle()), 1.0F) << frame;
		EXPECT_LE(std::fabs(backward->GetRotorAngle()), 1.0F) << frame;
	}

	// Twenty frames make 64 whole turns, so the remainder expected is about 0.
	EXPECT_NEAR(fast->GetRotorAngle(), std::fmod(20.0F * 3.2F, 1.0F), 1.0e-3F);
}

TEST_F(RotorTest, RestrictedRotorSwingsToEachLimitAndStops)
{
	const Point3D hinge(0.0F, 0.0F, 0.0F);
	// The limits are in turns as well: from 0 to a quarter turn, which takes one second at this
	// speed. DSAB holds the gate still until a function enables it.
	RotorController *gate = AddRotor({{'SPED', "0.25"}, {'RSTC', "1"}, {'ANG1', "0"}, {'ANG2', "0.25"}, {'DSAB', "1"}}, Point3D(1.0F, 0.0F, 0.0F), &hinge);
	gate->GetTargetNode()->SetNodeName("TestGate");
	RunFrames(10);
	EXPECT_EQ(gate->GetRotorAngle(), 0.0F) << "disabled at its first limit";

	ASSERT_EQ(Call("TestGate", kFunctionRotorState, {{'DSAB', "0"}}), kEngineOkay);
	// The swing needs 62.5 frames. Running 80 shows that the gate stays at its limit instead of
	// swinging past it.
	RunFrames(80);
	// Exact equality is meant: the angle is set to the limit on arrival, not left wherever the
	// last step of 0.004 turns ended.
	EXPECT_EQ(gate->GetRotorAngle(), 0.25F);
	// On arrival the rotor disables itself and flips its direction, so its flags at rest already
	// point back the way it came.
	EXPECT_EQ(gate->GetRotorFlags() & (kRotorDisabled | kRotorReversed), kRotorDisabled | kRotorReversed);
	ExpectNear(gate->GetTargetNode()->GetWorldPosition(), Point3D(0.0F, 1.0F, 0.0F), "at the second limit");

	// Enabled again, reversed: back to the first limit.
	ASSERT_EQ(Call("TestGate", kFunctionRotorState, {{'DSAB', "0"}, {'RVRS', "1"}}), kEngineOkay);
	RunFrames(80);
	EXPECT_EQ(gate->GetRotorAngle(), 0.0F);
	EXPECT_EQ(gate->GetRotorFlags() & (kRotorDisabled | kRotorReversed), kRotorDisabled);

	// At speed 0 an enabled rotor below its second limit is there in its first frame.
	RotorController *still = AddRotor({{'SPED', "0"}, {'RSTC', "1"}, {'ANG2', "0.5"}}, Point3D(1.0F, 0.0F, 0.0F), &hinge);
	// A swing at speed 0 would never arrive by adding steps, so the rotor goes straight to the
	// limit, and it still ends disabled as after an ordinary swing.
	RunFrames(1);
	EXPECT_EQ(still->GetRotorAngle(), 0.5F);
	EXPECT_TRUE(still->GetRotorFlags() & kRotorDisabled);

	// And enabled again from there, reversed, it is back at its first limit in one frame.
	still->GetTargetNode()->SetNodeName("StillGate");
	ASSERT_EQ(Call("StillGate", kFunctionRotorState, {{'DSAB', "0"}, {'RVRS', "1"}}), kEngineOkay);
	RunFrames(1);
	EXPECT_EQ(still->GetRotorAngle(), 0.0F);
	EXPECT_EQ(still->GetRotorFlags() & (kRotorDisabled | kRotorReversed), kRotorDisabled);
}

TEST_F(RotorTest, SpeedChangesRunOverTheirTimeAndCopiesTakeTheFinalSpeed)
{
	const Point3D centre(0.0F, 0.0F, 0.0F);
	RotorController *fan = AddRotor({{'SPED', "0"}}, Point3D(1.0F, 0.0F, 0.0F), &centre);
	fan->GetTargetNode()->SetNodeName("TestFan");

	// One turn per second, reached over 0.32 s (20 frames).
	ASSERT_EQ(Call("TestFan", kFunctionRotorSpeed, {{'SPED', "1"}, {'TIME', "0.32"}}), kEngineOkay);
	// Eleven frames are 176 ms of a 320 ms ramp, far enough from both ends that the speed must lie
	// strictly between 0 and the target.
	RunFrames(11);
	EXPECT_GT(fan->GetRotorSpeed(), 0.0F);
	EXPECT_LT(fan->GetRotorSpeed(), 0.001F);

	// Copied in the middle of the ramp on purpose: the copy must not inherit a half-reached speed
	// with no ramp to finish it. It also starts uninitialized and at angle 0, while the original
	// is initialized and has already turned.
	std::unique_ptr<RotorController> copy(static_cast<RotorController *>(fan->Replicate()));
	EXPECT_FLOAT_EQ(copy->GetRotorSpeed(), 0.001F) << "the ramp's final speed";
	EXPECT_EQ(copy->GetRotorAngle(), 0.0F);
	EXPECT_EQ(copy->GetSpeedRate(), 0.0F);
	EXPECT_FALSE(copy->GetRotorFlags() & kRotorInitialized);

	// With the eleven before, 31 frames are well past the 20 of the ramp. The rate must be back at
	// 0, or the speed would go on changing beyond its target.
	RunFrames(20);
	EXPECT_FLOAT_EQ(fan->GetRotorSpeed(), 0.001F);
	EXPECT_EQ(fan->GetSpeedRate(), 0.0F);

	// Time 0, or below: at once.
	ASSERT_EQ(Call("TestFan", kFunctionRotorSpeed, {{'SPED', "-2"}, {'TIME', "-1"}}), kEngineOkay);
	RunFrames(1);
	EXPECT_FLOAT_EQ(fan->GetRotorSpeed(), -0.002F);

	// A state function makes a free rotor restricted from then on.
	ASSERT_EQ(Call("TestFan", kFunctionRotorState, {}), kEngineOkay);
	// Even with no settings the function has this effect, so calling it on a freely turning fan
	// changes how the fan behaves from then on.
	RunFrames(1);
	EXPECT_TRUE(fan->GetRotorFlags() & kRotorRestricted);
}

TEST_F(RotorTest, StateMessageSetsOnlyTheDisabledAndReversedStates)
{
	RotorController *rotor = AddRotor({}, Point3D(1.0F, 0.0F, 0.0F), nullptr);
	// Every bit is set, so a flag word copied whole would show up as stray bits in the exact
	// comparison below.
	RotorStateMessage every(rotor->GetControllerIndex(), 0.5F, 0.001F, 0xFFFFFFFFU);
	rotor->ReceiveMessage(&every);
	EXPECT_EQ(rotor->GetRotorFlags(), kRotorInitialized | kRotorDisabled | kRotorReversed | kRotorRestricted);
	EXPECT_EQ(rotor->GetRotorAngle(), 0.5F);

	RotorStateMessage none(rotor->GetControllerIndex(), 0.0F, 0.0F, 0);
	rotor->ReceiveMessage(&none);
	// A flag word of 0 clears disabled and reversed but leaves initialized and restricted alone,
	// so a state message can't turn the rotor back into a free one.
	EXPECT_EQ(rotor->GetRotorFlags(), kRotorInitialized | kRotorRestricted);
}

TEST_F(RotorTest, FunctionsActOnlyOnRotorsAndAlwaysComplete)
{
	struct Completion
	{
		int count = 0;
		// Static, so that it can serve as a plain callback; the cookie carries the counter it adds
		// to.
		static void Proc(Function *, void *cookie) { static_cast<Completion *>(cookie)->count++; }
	};

	// A working door: a rotor message sent to its index would read as "open" (type 0).
	Node *open = NodeAt(Point3D(0.0F, 0.0F, 2.0F));
	Node *closed = NodeAt(Point3D(0.0F, 0.0F, 0.0F));
	GetRoot()->AppendNewSubnode(open);
	GetRoot()->AppendNewSubnode(closed);
	DoorController *door = new DoorController;
	Node *doorNode = AddControlled(new Node, door, Point3D(0.0F, 0.0F, 0.0F));
	doorNode->SetConnectedNode(kConnectorDoorOpen, open);
	doorNode->SetConnectedNode(kConnectorDoorClosed, closed);
	GetRoot()->AppendNewSubnode(doorNode);
	// The door settles into its closed state in this frame, which gives the later check a known
	// state to compare with.
	RunFrames(1);
	ASSERT_EQ(door->GetDoorState(), kDoorClosed);

	std::unique_ptr<RotorSpeedFunction> speed(new RotorSpeedFunction);
	std::unique_ptr<RotorStateFunction> state(new RotorStateFunction);
	Configure(speed.get(), {{'SPED', "1"}});
	Completion completion;
	speed->SetCompletionProc(&Completion::Proc, &completion);
	state->SetCompletionProc(&Completion::Proc, &completion);

	speed->Execute(door, nullptr);
	state->Execute(door, nullptr);
	// A function may also run with no controller at all, and it must complete then too. With the
	// two runs on the door, that makes the three completions counted.
	speed->Execute(nullptr, nullptr);
	// Time for a message, had one been sent, to reach the door and open it.
	RunFrames(2);
	EXPECT_EQ(door->GetDoorState(), kDoorClosed) << "nothing was sent to the door";
	EXPECT_EQ(completion.count, 3);
}

TEST_F(RotorTest, EveryApplicationsRotorHasItsFunctions)
{
	for (int round = 0; round < 2; round++)
	{
		// Looked up again in each round, so that the second round tests what the new application
		// registered and not a pointer from the first.
		const ControllerRegistration *registration = ControllerRegistration::Find(kControllerRotor);
		ASSERT_NE(registration, nullptr);
		EXPECT_NE(registration->FindFunctionRegistration(kFunctionRotorSpeed), nullptr) << round;
		EXPECT_NE(registration->FindFunctionRegistration(kFunctionRotorState), nullptr) << round;
		EXPECT_EQ(registration->GetFunctionList().GetElementCount(), 2) << round;

		// The old application is destroyed before the next is built. Assigning the new one
		// directly would construct it while the old one was still alive.
		application.reset();
		application = std::make_unique<ArenaApplication>();
	}
}

TEST_F(RotorTest, FunctionSettingsAndSavedArguments)
{
	std::unique_ptr<RotorSpeedFunction> speed(new RotorSpeedFunction);
	Configure(speed.get(), {{'SPED', "0.5"}, {'TIME', "2"}});
	// The speed is scaled to turns per millisecond, 0.5 becoming 0.0005, but the time stays in
	// seconds.
	EXPECT_FLOAT_EQ(speed->GetFunctionSpeed(), 0.0005F);
	EXPECT_FLOAT_EQ(speed->GetFunctionTime(), 2.0F);
	EXPECT_EQ(ApplySettingText(speed.get(), 'TIME', "nan"), kSettingRefused);

	std::unique_ptr<RotorStateFunction> state(new RotorStateFunction);
	Configure(state.get(), {{'DSAB', "1"}, {'RVRS', "1"}});
	EXPECT_EQ(state->GetFunctionFlags(), kRotorDisabled | kRotorReversed);

	std::vector<uint8> bytes;
	Packer data(&bytes);
	// Both functions go into one buffer with nothing between them, so they must be read back in
	// the same order, and each must read exactly as many bytes as it wrote.
	speed->Pack(data, 0);
	state->Pack(data, 0);

	std::unique_ptr<RotorSpeedFunction> speedCopy(new RotorSpeedFunction);
	std::unique_ptr<RotorStateFunction> stateCopy(new RotorStateFunction);
	Unpacker read(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(speedCopy->Unpack(read, 0));
	ASSERT_TRUE(stateCopy->Unpack(read, 0));
	EXPECT_EQ(speedCopy->GetFunctionSpeed(), speed->GetFunctionSpeed());
	EXPECT_EQ(speedCopy->GetFunctionTime(), 2.0F);
	EXPECT_EQ(stateCopy->GetFunctionFlags(), state->GetFunctionFlags());

	std::unique_ptr<Function> replica(state->Replicate());
	EXPECT_EQ(static_cast<RotorStateFunction *>(replica.get())->GetFunctionFlags(), kRotorDisabled | kRotorReversed);
}
