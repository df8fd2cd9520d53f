// The scenery's saved bytes, chunk by chunk: a change of layout would leave every existing save unreadable, or read
// into the wrong fields, so each chunk a scenery controller, function or property writes is pinned here.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChunkBytesSupport.h"
#include "support/CodeWorldTest.h"
#include "support/TestSupport.h"

#include "game/scenery/DoorController.h"
#include "game/scenery/FlickerController.h"
#include "game/scenery/JumpPadProperty.h"
#include "game/scenery/LightningController.h"
#include "game/scenery/PendulumController.h"
#include "game/scenery/PickupController.h"
#include "game/scenery/PortalController.h"
#include "game/scenery/RotorController.h"
#include "game/scenery/TorchController.h"
#include "SceneryTestSupport.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	// The engine's part of each controller: no flags, an index that no other field holds.
	const Bytes kEngine = EngineController(0, 0x0102);

	// A quarter turn about z and a move, packed by columns with the fourth row.
	const Bytes kTurned = Floats({0.0F, 1.0F, 0.0F, 0.0F, -1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 5.0F, -6.0F, 7.0F, 1.0F});

	// The data of the first chunk of a type in a controller's packed bytes after the engine's list; empty when there
	// is none.
	Bytes ChunkData(const Bytes& bytes, Type type)
	{
		// The engine's list is as long for any flags and index, so one built from zeros gives the
		// offset of the first chunk.
		size_t offset = EngineController(0, 0).size();
		// A chunk starts with eight bytes, four of type and four of size, and the loop goes on
		// only while a whole header is left.
		while (offset + 8 <= bytes.size())
		{
			// Lowest byte first. The top byte is widened before its shift, since a value of 128 or
			// more shifted by 24 would not fit a signed int.
			Type chunkType = static_cast<Type>(bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) | (static_cast<uint32>(bytes[offset + 3]) << 24));
			size_t size = bytes[offset + 4] | (bytes[offset + 5] << 8) | (bytes[offset + 6] << 16) | (static_cast<size_t>(bytes[offset + 7]) << 24);
			// Type 0 is the terminator. A size that runs past the end also stops the search, so
			// the copy below never reads outside the bytes.
			if ((chunkType == 0) || (offset + 8 + size > bytes.size())) break;
			if (chunkType == type) return (Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 8), bytes.begin() + static_cast<std::ptrdiff_t>(offset + 8 + size)));
			// The size leaves out the header: a 'flag' chunk with one word of data moves the
			// offset by 12.
			offset += 8 + size;
		}

		// A missing chunk thus compares unequal to the expected data, and the test fails there
		// without a crash.
		return (Bytes());
	}

	// One pinned layout: a label for failures, the exact bytes, and the check to run on them. The
	// check is a std::function because each row reads a different class.
	struct Row
	{
		const char *name;
		Bytes bytes;
		std::function<void (const Bytes&)> pin;
	};

	// The values within a chunk are chosen to differ where fields could be confused, so two fields
	// read in the wrong order show up as wrong values. To add a chunk or a class, extend the row's
	// bytes and its checks together.
	std::vector<Row> Rows()
	{
		return (std::vector<Row>
		{
			{"rotor: flag, stat, xfrm, angl", Join({kEngine,
				Chunk('flag', Word(kRotorInitialized | kRotorReversed | kRotorRestricted)),
				Chunk('stat', Floats({0.75F, 0.0025F, -0.005F, 0.000125F})),
				Chunk('xfrm', kTurned),
				Chunk('angl', Floats({-0.5F, 1.5F})),
				Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<RotorController>(), b, [](const RotorController& c)
				{
					// The two low bytes of the index differ, so reading them in the wrong order
					// would give 0x0201.
					EXPECT_EQ(c.GetControllerIndex(), 0x0102);
					EXPECT_EQ(c.GetRotorFlags(), kRotorInitialized | kRotorReversed | kRotorRestricted);
					EXPECT_EQ(c.GetRotorAngle(), 0.75F);
					EXPECT_EQ(c.GetRotorSpeed(), 0.0025F);
					// The speed being aimed at has the opposite sign to the current one, so the
					// two can't be taken for each other.
					EXPECT_EQ(c.GetTargetSpeed(), -0.005F);
					EXPECT_EQ(c.GetSpeedRate(), 0.000125F);
					EXPECT_EQ(c.GetLimitAngle1(), -0.5F);
					EXPECT_EQ(c.GetLimitAngle2(), 1.5F);
				}); }},

			{"pendulum: flag, parm, xfrm, stat", Join({kEngine,
				Chunk('flag', Word(kPendulumInitialized)),
				Chunk('parm', Floats({2.5F, 0.875F})),
				Chunk('xfrm', kTurned),
				Chunk('stat', Floats({0.25F, -0.375F, 0.0625F, 0.1875F})),
				Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<PendulumController>(), b, [](const PendulumController& c)
				{
					// The second float of 'parm'; the first, 2.5, has no check of its own here.
					EXPECT_EQ(c.GetMaxSwingAngle(), 0.875F);
					// 'stat' holds both components of the phase, then both of the amplitude, not
					// one pair for each axis.
					EXPECT_EQ(c.GetSwingPhase(), Vector2D(0.25F, -0.375F));
					EXPECT_EQ(c.GetSwingAmplitude(), Vector2D(0.0625F, 0.1875F));
				}); }},

			{"door: data, flag, open, clos, move", Join({kEngine,
				Chunk('data', Join({Words({kDoorOpening, kDoorOpen, 4500}), Floats({0.003F, 0.0015F, 0.5F, -1.25F, 2.0F, 0.625F}), Word(321)})),
				Chunk('flag', Word(kDoorBlockPortals | kDoorSecret)),
				Chunk('open', String("sound/DoorOpen")),
				Chunk('clos', String("sound/DoorShut")),
				Chunk('move', String("sound/DoorMove")),
				Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<DoorController>(), b, [](const DoorController& c)
				{
					// The 'data' chunk is 40 bytes: three words, six floats and a last word. The
					// current state and the initial one are given different values because they
					// sit side by side.
					EXPECT_EQ(c.GetDoorState(), kDoorOpening);
					EXPECT_EQ(c.GetInitialState(), kDoorOpen);
					EXPECT_EQ(c.GetOpenTime(), 4500);
					EXPECT_EQ(c.GetOpenSpeed(), 0.003F);
					EXPECT_EQ(c.GetCloseSpeed(), 0.0015F);
					EXPECT_EQ(c.GetDoorOffset(), Vector3D(0.5F, -1.25F, 2.0F));
					EXPECT_EQ(c.GetLegPosition(), 0.625F);
					// An integer after the floats, so a float too many or too few before it would
					// turn it into nonsense.
					EXPECT_EQ(c.GetCloseCountdown(), 321);
					EXPECT_EQ(c.GetDoorFlags(), kDoorBlockPortals | kDoorSecret);
					// Each sound name has a chunk of its own, written only when there is a name:
					// the door built from settings below names one sound and writes one such
					// chunk.
					EXPECT_STREQ(c.GetOpenSoundName(), "sound/DoorOpen");
					EXPECT_STREQ(c.GetCloseSoundName(), "sound/DoorShut");
					EXPECT_STREQ(c.GetMoveSoundName(), "sound/DoorMove");
				}); }},

			{"flicker: flag, parm, data", Join({kEngine,
				Chunk('flag', Word(kFlickerInitialized)),
				Chunk('parm', Floats({0.5F, 0.025F})),
				Chunk('data', Floats({1.5F, -2.5F, 3.5F, 0.2F, 0.4F, 0.6F})),
				Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<FlickerController>(), b, [](const FlickerController& c)
				{
					EXPECT_EQ(c.GetFlickerFlags(), kFlickerInitialized);
					EXPECT_EQ(c.GetIntensityRange(), 0.5F);
					EXPECT_EQ(c.GetTrembleRange(), 0.025F);
					// Position and colour share one chunk of six floats, position first.
					EXPECT_EQ(c.GetHomePosition(), Point3D(1.5F, -2.5F, 3.5F));
					EXPECT_EQ(c.GetBaseColor(), ColorRGB(0.2F, 0.4F, 0.6F));
				}); }},

			{"torch: data", Join({kEngine,
				Chunk('data', Floats({0.125F, -0.25F, 0.375F, 0.9F, 0.7F, 0.5F})),
				Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<TorchController>(), b, [](const TorchController& c)
				{
					EXPECT_EQ(c.GetTorchOffset(), Vector3D(0.125F, -0.25F, 0.375F));
					EXPECT_EQ(c.GetBaseColor(), ColorRGB(0.9F, 0.7F, 0.5F));
				}); }},

			{"lightning: base", Join({kEngine,
				Chunk('base', Floats({0.3F, 0.6F, 0.95F})),
				Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<LightningController>(), b, [](const LightningController& c)
				{
					EXPECT_EQ(c.GetBaseColor(), ColorRGB(0.3F, 0.6F, 0.95F));
				}); }},

			{"pickup: parm, rtim, stat, cent", Join({kEngine,
				Chunk('parm', Word(kPickupInitialized | kPickupGone)),
				Chunk('rtim', Word(15000)),
				Chunk('stat', Join({Word(7250), Float(2.75F)})),
				Chunk('cent', Floats({4.0F, -5.0F, 6.5F})),
				Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<PickupController>(), b, [](const PickupController& c)
				{
					EXPECT_EQ(c.GetPickupFlags(), kPickupInitialized | kPickupGone);
					EXPECT_EQ(c.GetRespawnTime(), 15000);
					// Below the full respawn time of 15000, as for a pickup in the middle of its
					// wait. The countdown is a word and the spin phase behind it a float, within
					// the same chunk.
					EXPECT_EQ(c.GetRespawnCountdown(), 7250);
					EXPECT_EQ(c.GetSpinPhase(), 2.75F);
					EXPECT_EQ(c.GetHomePosition(), Point3D(4.0F, -5.0F, 6.5F));
				}); }},

			{"portal: parm, stat", Join({kEngine,
				Chunk('parm', Floats({0.0375F, 2500.0F})),
				Chunk('stat', Float(625.0F)),
				Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<PortalController>(), b, [](const PortalController& c)
				{
					EXPECT_EQ(c.GetWobbleAmplitude(), 0.0375F);
					EXPECT_EQ(c.GetWobblePeriod(), 2500.0F);
					// The time lies within the period of 2500, so the rule that folds it into the
					// period leaves it as it was saved.
					EXPECT_EQ(c.GetWobbleTime(), 625.0F);
				}); }},

			{"rotor speed function: speed, time", Floats({0.004F, 1.5F}),
				[](const Bytes& b) { ExpectPinned(New<RotorSpeedFunction>(), b, [](const RotorSpeedFunction& f)
				{
					// A function writes its bare fields, eight bytes here, without an engine list,
					// chunk headers or a terminator.
					EXPECT_EQ(f.GetFunctionSpeed(), 0.004F);
					EXPECT_EQ(f.GetFunctionTime(), 1.5F);
				}); }},

			{"rotor state function: flags", Word(kRotorDisabled | kRotorReversed),
				[](const Bytes& b) { ExpectPinned(New<RotorStateFunction>(), b, [](const RotorStateFunction& f)
				{
					EXPECT_EQ(f.GetFunctionFlags(), kRotorDisabled | kRotorReversed);
				}); }},

			{"jump pad property: the engine's list, then the height", Join({EngineProperty(0), Float(3.25F)}),
				[](const Bytes& b) { ExpectPinned(New<JumpPadProperty>(), b, [](const JumpPadProperty& p)
				{
					// The property has the engine's list in front like a controller, but its
					// height follows directly, with neither header nor terminator.
					EXPECT_EQ(p.GetJumpHeight(), 3.25F);
				}); }}
		});
	}

	using SceneryChunkBytesTest = TestSupport::EngineTest;
	using SceneryTransformBytesTest = TestSupport::CodeWorldTest;
}

TEST_F(SceneryChunkBytesTest, EveryChunkComesBackFromItsPinnedBytes)
{
	for (const Row& row : Rows())
	{
		// The checks run through shared helpers, so the row's name is what tells which layout
		// failed.
		SCOPED_TRACE(row.name);
		row.pin(row.bytes);
	}
}

// Built from their settings, not from bytes, the same fields land where the pinned bytes have them (the rotor's
// target speed and rate, the door's state and offset stay at their starting zeros).
TEST_F(SceneryChunkBytesTest, ControllersBuiltFromTheirSettingsWriteThePinnedLayout)
{
	// Not in a world, so the index written is -1 and the flags lack kRotorInitialized.
	std::unique_ptr<RotorController> rotor = New<RotorController>();
	SceneryTest::Configure(rotor.get(), {{'SPED', "2.5"}, {'RSTC', "1"}, {'ANG1', "-0.5"}, {'ANG2', "1.5"}, {'DSAB', "1"}});
	ASSERT_FLOAT_EQ(rotor->GetRotorSpeed(), 0.0025F);
	// The expected bytes take the speed from the rotor itself, since scaling 2.5 to milliseconds
	// may differ from the literal 0.0025 in its last bit, and bytes must match exactly. The line
	// above has already checked the value. There is no 'xfrm' chunk, because the rotor hasn't
	// taken a transform from a node yet.
	EXPECT_EQ(Pack(*rotor), Join({EngineController(0, -1),
		Chunk('flag', Word(kRotorDisabled | kRotorRestricted)),
		Chunk('stat', Floats({0.0F, rotor->GetRotorSpeed(), 0.0F, 0.0F})),
		Chunk('angl', Floats({-0.5F, 1.5F})),
		Terminator()}));

	std::unique_ptr<DoorController> door = New<DoorController>();
	SceneryTest::Configure(door.get(), {{'SCRT', "1"}, {'OTIM', "4.5"}, {'OSPD', "3"}, {'CSPD', "1.5"}, {'MOVE', "sound/DoorMove"}});
	// The open time goes from 4.5 seconds to 4500 ms and the speeds are divided by 1000.
	// kDoorBlockPortals is expected although no setting asks for it: a new door starts with it.
	EXPECT_EQ(Pack(*door), Join({EngineController(0, -1),
		Chunk('data', Join({Words({kDoorInert, kDoorClosed, 4500}), Floats({0.003F, 0.0015F, 0.0F, 0.0F, 0.0F, 0.0F}), Word(0)})),
		Chunk('flag', Word(kDoorBlockPortals | kDoorSecret)),
		Chunk('move', String("sound/DoorMove")),
		Terminator()}));

	std::unique_ptr<PortalController> portal = New<PortalController>();
	SceneryTest::Configure(portal.get(), {{'AMPL', "0.0375"}, {'TIME', "2.5"}});
	// The period becomes milliseconds, while the amplitude is stored as given.
	EXPECT_EQ(Pack(*portal), Join({EngineController(0, -1), Chunk('parm', Floats({0.0375F, 2500.0F})), Chunk('stat', Float(0.0F)), Terminator()}));

	RotorSpeedFunction speed;
	SceneryTest::Configure(&speed, {{'SPED', "4"}, {'TIME', "1.5"}});
	EXPECT_EQ(Pack(speed), Floats({0.004F, 1.5F}));

	JumpPadProperty pad;
	pad.SetJumpHeight(3.25F);
	EXPECT_EQ(Pack(pad), Join({EngineProperty(0), Float(3.25F)}));
}

// The transform at rest that a rotor and a pendulum take from their node is the one their 'xfrm' holds, and a rotor
// read from those bytes puts its node back there.
TEST_F(SceneryTransformBytesTest, TheTransformAtRestIsWrittenAndReadAsPinned)
{
	// The casts give both elements the same pointer type, which a braced list in a range-based for
	// needs.
	for (Controller *controller : {static_cast<Controller *>(RotorController::Construct()), static_cast<Controller *>(PendulumController::Construct())})
	{
		Node *node = new Node;
		node->SetNodeTransform(QuarterTurnAndMove());
		// The node has its transform before it joins the world, and joining is when the controller
		// takes it as its rest position. No frame is run before packing, so nothing has moved the
		// node yet.
		node->SetController(controller);
		GetRoot()->AppendNewSubnode(node);
		// Just this chunk is compared, since the rest of the bytes differ between the two
		// controllers.
		EXPECT_EQ(ChunkData(Pack(*controller), 'xfrm'), kTurned) << controller->GetControllerType();
	}

	// The saved angle is 0.75 and the flag says initialized, so the rotor must keep the transform
	// from the bytes and not take that of its new node. No 'angl' chunk is present, and reading
	// must succeed without it.
	const Bytes rotorBytes = Join({EngineController(0, -1),
		Chunk('flag', Word(kRotorInitialized)),
		Chunk('stat', Floats({0.75F, 0.0F, 0.0F, 0.0F})),
		Chunk('xfrm', kTurned),
		Terminator()});
	std::unique_ptr<RotorController> rotor = New<RotorController>();
	ASSERT_TRUE(Unpack(rotor.get(), rotorBytes));

	// The centre lies away from the rest position, so a rotation left over from the saved angle
	// would move the node as well as turn it.
	Node *center = AddNode(new Node, Point3D(1.0F, 1.0F, 0.0F));
	Node *node = new Node;
	node->SetConnectedNode(kConnectorRotorCenter, center);
	// The node takes over the controller here, which is why the rotor is reached through the node
	// from now on.
	node->SetController(rotor.release());
	GetRoot()->AppendNewSubnode(node);
	// At angle 0 the node stands at its rest transform. The node itself was never given one, so
	// the values checked below can only have come from the 'xfrm' bytes.
	static_cast<RotorController *>(node->GetController())->SetRotorAngle(0.0F);
	// The axes are compared column by column, in the order they're packed; the fourth value of
	// each packed column belongs to the constant bottom row and isn't part of the node's axes.
	EXPECT_EQ(node->GetNodeTransform().m[0], Vector3D(0.0F, 1.0F, 0.0F));
	EXPECT_EQ(node->GetNodeTransform().m[1], Vector3D(-1.0F, 0.0F, 0.0F));
	EXPECT_EQ(node->GetNodeTransform().m[2], Vector3D(0.0F, 0.0F, 1.0F));
	EXPECT_EQ(node->GetNodeTransform().t, Point3D(5.0F, -6.0F, 7.0F));
}
