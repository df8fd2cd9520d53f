// The scenery controllers' saved data and editor settings: what a controller packs comes back through Unpack (an
// unknown chunk skipped), a chunk that cannot be trusted is refused, and settings show seconds and store
// milliseconds.

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PackTestSupport.h"

#include "world/C4Packing.h"
#include "world/C4Setting.h"
#include "support/TestSupport.h"

#include "game/scenery/DoorController.h"
#include "game/scenery/FlickerController.h"
#include "game/scenery/LightningController.h"
#include "game/scenery/PendulumController.h"
#include "game/scenery/PickupController.h"
#include "game/scenery/PortalController.h"
#include "game/scenery/RotorController.h"
#include "game/scenery/TorchController.h"
#include "game/scenery/WindController.h"
#include "SceneryTestSupport.h"

using namespace C4;
using SceneryTest::Configure;

namespace
{
	using PackTest::Bytes;
	using PackTest::Pack;
	using PackTest::Unpack;

	// The engine's part comes first; a later version's chunk goes right after it, ahead of the controller's own.
	Bytes WithUnknownChunk(const Bytes& bytes)
	{
		// A bare Controller packs just the engine's part, so its packed size is the offset at
		// which a derived controller's own chunks begin. This holds as long as the engine's part
		// is equally long for both.
		size_t engineSize = Pack(Controller('none')).size();
		Bytes chunk;
		Packer data(&chunk);
		// The size in the header counts the data alone: two floats of four bytes make 8. A reader
		// that does not know the type has nothing but this size to find the next chunk.
		data << ChunkHeader('zzzz', 8) << 1.0F << 2.0F;

		Bytes result(bytes.begin(), bytes.begin() + engineSize);
		result.insert(result.end(), chunk.begin(), chunk.end());
		result.insert(result.end(), bytes.begin() + engineSize, bytes.end());
		return (result);
	}

	// The packed form with the fixed-size chunk of a type overwritten by other data of the same size, or added.
	Bytes WithChunk(const Bytes& bytes, Type type, const std::function<void (Packer&)>& write)
	{
		Bytes replacement;
		Packer data(&replacement);
		// The callback writes the chunk's data without a header: the header already in place is
		// kept, or one is added at the end.
		write(data);

		Bytes result = bytes;
		size_t offset = Pack(Controller('none')).size();
		// Walks the controller's own chunks, each an 8-byte header of type and size followed by
		// its data. A chunk with 16 bytes of data moves the offset on by 24. The condition keeps
		// the header reads inside the buffer.
		while (offset + 8 <= result.size())
		{
			uint32 chunkType, size;
			// The bytes have no promised alignment for a uint32, so the header is copied out and
			// not read through a cast pointer.
			std::memcpy(&chunkType, &result[offset], 4);
			std::memcpy(&size, &result[offset + 4], 4);
			// Type 0 marks the terminator. The offset stays at its start, which is where a new
			// chunk has to go.
			if (chunkType == 0) break;
			if (chunkType == type)
			{
				// The header stays as it was packed, so the replacement must be exactly as long as
				// the data it overwrites, or the chunks after it would no longer line up.
				EXPECT_EQ(size, replacement.size());
				std::memcpy(&result[offset + 8], replacement.data(), replacement.size());
				return (result);
			}

			offset += 8 + size;
		}

		// A chunk a fresh controller does not write yet goes in before the terminator.
		EXPECT_EQ(offset + 8, result.size()) << "no terminator";
		// Cuts off the terminator and writes it again last. The packer and the insert append to
		// the same vector, so the order of these calls is the order of the bytes.
		result.resize(offset);
		Packer added(&result);
		added << ChunkHeader(type, static_cast<uint32>(replacement.size()));
		result.insert(result.end(), replacement.begin(), replacement.end());
		added.WriteTerminator();
		return (result);
	}

	std::unique_ptr<Controller> NewController(Type type)
	{
		switch (type)
		{
			case kControllerRotor: return (std::unique_ptr<Controller>(RotorController::Construct()));
			case kControllerPendulum: return (std::unique_ptr<Controller>(PendulumController::Construct()));
			case kControllerDoor: return (std::unique_ptr<Controller>(DoorController::Construct()));
			case kControllerFlicker: return (std::unique_ptr<Controller>(FlickerController::Construct()));
			case kControllerTorch: return (std::unique_ptr<Controller>(TorchController::Construct()));
			case kControllerLightning: return (std::unique_ptr<Controller>(LightningController::Construct()));
			case kControllerPickup: return (std::unique_ptr<Controller>(PickupController::Construct()));
			case kControllerWind: return (std::unique_ptr<Controller>(WindController::Construct()));
		}

		// Anything not listed above becomes a portal controller, so a new controller type must get
		// a case or the tests would quietly run on the wrong kind.
		return (std::unique_ptr<Controller>(PortalController::Construct()));
	}

	// Finds a setting by its identifier and gives its value as text, with a boolean as "1" or "0".
	// "(none)" comes back when no setting has the identifier, or when the one that has it is of a
	// kind not handled here.
	std::string SettingText(const Configurable& object, Type identifier)
	{
		for (int32 index = 0; index < object.GetSettingCount(); index++)
		{
			// The setting is owned here and freed at the end of each turn. The text is copied into
			// the returned string before that happens, so the result does not point into a freed
			// setting.
			std::unique_ptr<Setting> setting(object.GetSetting(index));
			if ((!setting) || (setting->GetSettingIdentifier() != identifier)) continue;

			switch (setting->GetSettingType())
			{
				case kSettingText: return (static_cast<const TextSetting *>(setting.get())->GetText());
				case kSettingBoolean: return ((static_cast<const BooleanSetting *>(setting.get())->GetBooleanValue()) ? "1" : "0");
				case kSettingResource: return (static_cast<const ResourceSetting *>(setting.get())->GetResourceName());
			}
		}

		return ("(none)");
	}

	// A transform packed by columns with its fourth row, the first column scaled and leaning toward the second.
	void Transform(Packer& data, float scale, float skew)
	{
		// Scale 1 and skew 0 would give a plain move by (1, 2, 3). Scale 2 makes the first column
		// 2 long, and skew 0.5 gives it a dot product of 0.5 with the second column, so they are
		// no longer at right angles.
		data << scale << skew << 0.0F << 0.0F;
		data << 0.0F << 1.0F << 0.0F << 0.0F;
		data << 0.0F << 0.0F << 1.0F << 0.0F;
		data << 1.0F << 2.0F << 3.0F << 1.0F;
	}

	using SceneryPackTest = TestSupport::EngineTest;
}

TEST_F(SceneryPackTest, WhatIsPackedComesBackPastAnUnknownChunk)
{
	struct Case
	{
		Type type;
		SceneryTest::Settings settings;
	};

	// Values that could be mixed up differ within a case, such as the angles −0.125 and 0.375 or
	// the speeds 3 and 0.5, so two fields swapped between Pack and Unpack would not go unseen.
	const Case cases[] =
	{
		{kControllerRotor, {{'SPED', "0.5"}, {'RSTC', "1"}, {'ANG1', "-0.125"}, {'ANG2', "0.375"}, {'DSAB', "1"}, {'RVRS', "1"}}},
		{kControllerPendulum, {}},
		{kControllerDoor, {{'INOP', "1"}, {'BLCK', "0"}, {'SCRT', "1"}, {'OTIM', "2.5"}, {'OSPD', "3"}, {'CSPD', "0.5"}, {'OPEN', "sound/Open"}, {'MOVE', "sound/Move"}}},
		{kControllerPortal, {{'AMPL', "0.5"}, {'TIME', "2"}}}
	};

	for (const Case& c : cases)
	{
		std::unique_ptr<Controller> sent = NewController(c.type);
		Configure(sent.get(), c.settings);
		// The index belongs to the engine's part, ahead of the unknown chunk, so getting 7 back
		// shows that this part was read as well.
		sent->SetControllerIndex(7);
		Bytes bytes = Pack(*sent);

		std::unique_ptr<Controller> received = NewController(c.type);
		ASSERT_TRUE(Unpack(received.get(), WithUnknownChunk(bytes))) << c.type;
		EXPECT_EQ(received->GetControllerIndex(), 7);
		// The comparison is with the bytes from before the unknown chunk was put in: the chunk is
		// passed over and not carried along into the next save.
		EXPECT_EQ(Pack(*received), bytes) << c.type;
	}

	// The door's names survive, and an empty one is not written at all.
	std::unique_ptr<Controller> door = NewController(kControllerDoor);
	Configure(door.get(), {{'OPEN', "sound/Open"}});
	std::unique_ptr<Controller> copy = NewController(kControllerDoor);
	ASSERT_TRUE(Unpack(copy.get(), Pack(*door)));
	EXPECT_STREQ(static_cast<DoorController *>(copy.get())->GetOpenSoundName(), "sound/Open");
	EXPECT_STREQ(static_cast<DoorController *>(copy.get())->GetCloseSoundName(), "");
}

TEST_F(SceneryPackTest, SettingsAtTheirExtremesAreSavedAndRestored)
{
	struct Case
	{
		Type type;
		SceneryTest::Settings settings;
	};

	// Whatever a world's settings may hold (as typed: at most seven characters of digits, sign and point), the save
	// reader takes back, and the controller it makes saves the same.
	const Case cases[] =
	{
		{kControllerRotor, {{'SPED', "9999999"}, {'RSTC', "1"}, {'ANG1', "-999999"}, {'ANG2', "9999999"}}},
		{kControllerRotor, {{'SPED', "-999999"}, {'RSTC', "1"}, {'ANG1', "9999999"}, {'ANG2', "0.00001"}}},
		{kControllerPendulum, {}},
		{kControllerDoor, {{'OTIM', "9999999"}, {'OSPD', "9999999"}, {'CSPD', "0"}}},
		{kControllerDoor, {{'OTIM', "-999999"}, {'OSPD', "-999999"}, {'CSPD', "0.00001"}}},
		{kControllerFlicker, {{'INTS', "1"}, {'AMPL', "0.05"}}},
		{kControllerFlicker, {{'INTS', "0.05"}, {'AMPL', "0.001"}}},
		{kControllerTorch, {}},
		{kControllerPortal, {{'AMPL', "9999999"}, {'TIME', "2000"}}},
		{kControllerPortal, {{'AMPL', "-999999"}, {'TIME', "9999999"}}},
		{kControllerPortal, {{'AMPL', "0.00001"}, {'TIME', "-999999"}}},
		{kControllerPickup, {{'RSPN', "0"}, {'RTIM', "9999999"}}},
		{kControllerPickup, {{'RTIM', "-999999"}}},
		{kControllerWind, {}},
		{kControllerLightning, {}}
	};

	// Setting a value and reading a save have to agree on the range. An open time of 9999999
	// seconds would be 9,999,999,000 milliseconds, too many for an int32, and is held to
	// 2,000,000,000. A close speed of 0 is raised to a small positive one, since a save with a
	// door speed of 0 is refused. If one side's limits change, the other's must follow.
	for (const Case& c : cases)
	{
		std::unique_ptr<Controller> saved = NewController(c.type);
		Configure(saved.get(), c.settings);
		Bytes bytes = Pack(*saved);

		std::unique_ptr<Controller> restored = NewController(c.type);
		ASSERT_TRUE(Unpack(restored.get(), bytes)) << c.type;
		// Equal bytes also show that reading did not adjust a value a second time.
		EXPECT_EQ(Pack(*restored), bytes) << c.type;
	}

	// The speed change a script holds likewise.
	const SceneryTest::Settings functionCases[] = {{{'SPED', "9999999"}, {'TIME', "9999999"}}, {{'SPED', "-999999"}, {'TIME', "-999999"}}};
	// The function is packed and unpacked directly, with its own packer and unpacker, and held to
	// the same rule: what its settings accept, it reads back and writes again unchanged.
	for (const SceneryTest::Settings& settings : functionCases)
	{
		RotorSpeedFunction saved;
		Configure(&saved, settings);
		Bytes bytes;
		Packer data(&bytes);
		saved.Pack(data, 0);

		RotorSpeedFunction restored;
		Unpacker read(bytes.data(), static_cast<uint32>(bytes.size()));
		ASSERT_TRUE(restored.Unpack(read, 0));
		Bytes again;
		Packer repacked(&again);
		restored.Pack(repacked, 0);
		EXPECT_EQ(again, bytes);
	}
}

// Each case starts from a controller's own packed form and changes one chunk, so the refusal comes
// from that chunk and not from the data around it.
TEST_F(SceneryPackTest, ChunksThatCannotBeTrustedAreRefused)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();

	struct Case
	{
		const char *name;
		Type type;
		Type chunk;
		std::function<void (Packer&)> write;
	};

	// The door's 'data' chunk is written in a fixed order: state, initial state, open time in
	// milliseconds, two speeds, offset, position along the leg and a last integer. Each door case
	// spoils one of these. The types must be exact, hence the int32 casts, because the size has to
	// match the chunk being replaced. The flicker's −1.0e-20 shows that a colour gets no tolerance
	// below zero.
	const Case cases[] =
	{
		{"rotor speed that is no number", kControllerRotor, 'stat', [nan](Packer& d) { d << 0.0F << nan << 0.0F << 0.0F; }},
		{"door state 7", kControllerDoor, 'data', [](Packer& d) { d << int32(7) << int32(2) << int32(5000) << 0.002F << 0.002F << Vector3D(0, 0, 0) << 0.0F << int32(0); }},
		{"door initial state 3", kControllerDoor, 'data', [](Packer& d) { d << int32(2) << int32(3) << int32(5000) << 0.002F << 0.002F << Vector3D(0, 0, 0) << 0.0F << int32(0); }},
		{"door speed 0", kControllerDoor, 'data', [](Packer& d) { d << int32(2) << int32(2) << int32(5000) << 0.0F << 0.002F << Vector3D(0, 0, 0) << 0.0F << int32(0); }},
		{"door past its leg", kControllerDoor, 'data', [](Packer& d) { d << int32(3) << int32(2) << int32(5000) << 0.002F << 0.002F << Vector3D(0, 0, 0) << 2.0F << int32(0); }},
		{"door offset that is no number", kControllerDoor, 'data', [nan](Packer& d) { d << int32(2) << int32(2) << int32(5000) << 0.002F << 0.002F << Vector3D(nan, 0, 0) << 0.0F << int32(0); }},
		{"door offset out of the world", kControllerDoor, 'data', [](Packer& d) { d << int32(2) << int32(2) << int32(5000) << 0.002F << 0.002F << Vector3D(2.0e6F, 0, 0) << 0.0F << int32(0); }},
		{"rotor start that scales", kControllerRotor, 'xfrm', [](Packer& d) { Transform(d, 2.0F, 0.0F); }},
		{"rotor start that skews", kControllerRotor, 'xfrm', [](Packer& d) { Transform(d, 1.0F, 0.5F); }},
		{"flicker colour below black", kControllerFlicker, 'data', [](Packer& d) { d << Point3D(0, 0, 0) << 0.5F << 0.5F << -1.0e-20F; }},
		{"torch colour below black", kControllerTorch, 'data', [](Packer& d) { d << Vector3D(0, 0, 1) << -0.5F << 0.5F << 0.5F; }},
		{"lightning colour below black", kControllerLightning, 'base', [](Packer& d) { d << 0.5F << -0.5F << 0.5F; }},
		{"pendulum mass 0", kControllerPendulum, 'parm', [](Packer& d) { d << 0.0F << 1.2F; }},
		{"portal time that is no number", kControllerPortal, 'stat', [nan](Packer& d) { d << nan; }}
	};

	for (const Case& c : cases)
	{
		std::unique_ptr<Controller> sent = NewController(c.type);
		if (c.type == kControllerRotor) Configure(sent.get(), {{'SPED', "1"}});
		// The chunk is replaced if the controller packed one and otherwise added before the
		// terminator, so a case works either way.
		Bytes bytes = WithChunk(Pack(*sent), c.chunk, c.write);

		std::unique_ptr<Controller> received = NewController(c.type);
		EXPECT_FALSE(Unpack(received.get(), bytes)) << c.name;
	}

	// A negative open time is a door that closes as soon as it is open: it restores, held to the range the
	// setting keeps.
	for (int32 time : {-5000, std::numeric_limits<int32>::min()})
	{
		Bytes bytes = WithChunk(Pack(*NewController(kControllerDoor)), 'data', [time](Packer& d) { d << int32(1) << int32(2) << time << 0.002F << 0.002F << Vector3D(0, 0, 0) << 1.0F << int32(5); });
		std::unique_ptr<Controller> received = NewController(kControllerDoor);
		ASSERT_TRUE(Unpack(received.get(), bytes)) << time;
		// −5000 comes back as it is, while the lowest int32, −2,147,483,648, is raised to
		// −2,000,000,000. Out of range here means adjusted, not refused, unlike the cases above.
		EXPECT_EQ(static_cast<DoorController *>(received.get())->GetOpenTime(), std::max(time, -2000000000)) << time;
	}

	// A door name that leaves the data folder is refused like the rest.
	std::unique_ptr<Controller> door = NewController(kControllerDoor);
	Bytes bytes = Pack(*door);
	// Takes off the 8-byte terminator so that another chunk can follow. A fresh door has no sound
	// names and writes no chunk for them, so this 'move' chunk is the only one.
	bytes.resize(bytes.size() - 8);
	Packer data(&bytes);
	uint32 chunk = data.BeginChunk('move');
	data.WriteString("../outside");
	// A string's length varies, so the chunk is opened and closed around it instead of being given
	// a fixed size in a header.
	data.EndChunk(chunk);
	data.WriteTerminator();
	EXPECT_FALSE(Unpack(NewController(kControllerDoor).get(), bytes));
}

TEST_F(SceneryPackTest, SettingsShowSecondsAndStoreMilliseconds)
{
	struct Case
	{
		Type type;
		Type identifier;
		const char *typed;
		const char *shown;
		// Reads the value as the controller keeps it, in the controller's own units, while the
		// typed and shown texts are in the editor's.
		std::function<float (const Controller&)> stored;
		float expected;
	};

	// These casts are unchecked, so a row must pair each helper with the controller type it
	// expects.
	auto rotor = [](const Controller& c) -> const RotorController& { return (static_cast<const RotorController&>(c)); };
	auto door = [](const Controller& c) -> const DoorController& { return (static_cast<const DoorController&>(c)); };
	auto portal = [](const Controller& c) -> const PortalController& { return (static_cast<const PortalController&>(c)); };

	// A speed typed per second is divided by 1000, so 0.25 is kept as 0.00025, and a time is
	// multiplied by 1000. The door's open time is a whole number of milliseconds: 0.0004 seconds
	// is 0.4 and becomes 0, −0.0014 is −1.4 and becomes −1, shown as −0.001. What is shown comes
	// from the kept value, so a limit is visible: 9999999 reads back as 2e+06, and a close speed
	// of 0 as 0.001.
	const Case cases[] =
	{
		{kControllerRotor, 'SPED', "0.25", "0.25", [rotor](const Controller& c) { return (rotor(c).GetRotorSpeed()); }, 0.00025F},
		{kControllerRotor, 'ANG2', "0.5", "0.5", [rotor](const Controller& c) { return (rotor(c).GetLimitAngle2()); }, 0.5F},
		{kControllerDoor, 'OTIM', "2.5", "2.5", [door](const Controller& c) { return (float(door(c).GetOpenTime())); }, 2500.0F},
		{kControllerDoor, 'OTIM', "0.0004", "0.0", [door](const Controller& c) { return (float(door(c).GetOpenTime())); }, 0.0F},
		{kControllerDoor, 'OTIM', "9999999", "2e+06", [door](const Controller& c) { return (float(door(c).GetOpenTime())); }, 2.0e9F},
		{kControllerDoor, 'OTIM', "-3", "-3", [door](const Controller& c) { return (float(door(c).GetOpenTime())); }, -3000.0F},
		{kControllerDoor, 'OTIM', "-0.0014", "-0.001", [door](const Controller& c) { return (float(door(c).GetOpenTime())); }, -1.0F},
		{kControllerDoor, 'OTIM', "-999999", "-1e+06", [door](const Controller& c) { return (float(door(c).GetOpenTime())); }, -999999000.0F},
		{kControllerDoor, 'OSPD', "4", "4.0", [door](const Controller& c) { return (door(c).GetOpenSpeed()); }, 0.004F},
		{kControllerDoor, 'CSPD', "0", "0.001", [door](const Controller& c) { return (door(c).GetCloseSpeed()); }, 0.000001F},
		{kControllerPortal, 'TIME', "6.25", "6.25", [portal](const Controller& c) { return (portal(c).GetWobblePeriod()); }, 6250.0F},
		{kControllerPortal, 'TIME', "0", "0.001", [portal](const Controller& c) { return (portal(c).GetWobblePeriod()); }, PortalController::kMinPeriod},
		{kControllerPortal, 'AMPL', "0", "0.0", [portal](const Controller& c) { return (portal(c).GetWobbleAmplitude()); }, 0.0F}
	};

	for (const Case& c : cases)
	{
		std::unique_ptr<Controller> controller = NewController(c.type);
		Configure(controller.get(), {{c.identifier, c.typed}});
		// The kept value may be off by a rounding step, as 0.001 has no exact binary form, so it
		// is compared as a float; the shown text has to match exactly.
		EXPECT_FLOAT_EQ(c.stored(*controller), c.expected) << c.typed;
		EXPECT_EQ(SettingText(*controller, c.identifier), c.shown) << c.typed;
	}

	// Titles come from the game's string table, by controller type and identifier.
	std::unique_ptr<ArenaApplication> application = std::make_unique<ArenaApplication>();
	std::unique_ptr<Controller> fan = NewController(kControllerRotor);
	std::unique_ptr<Setting> speed(fan->GetSetting(0));
	EXPECT_STREQ(speed->GetSettingLabel(), "Speed (turns per second)");
	// Valid indices run from 0 to kSettingCount − 1, so the first one past the end gives null.
	// SettingText skips such a null.
	EXPECT_EQ(fan->GetSetting(RotorController::kSettingCount), nullptr);
}

TEST_F(SceneryPackTest, SettingTextsThatAreNoValueChangeNothing)
{
	struct Case
	{
		Type type;
		Type identifier;
		const char *text;
	};

	// 1e39 is a well-formed number but lies beyond the largest float, about 3.4e38, so it counts
	// as no value just like "inf". The two sound names are refused for where they lead: one climbs
	// out with "..", the other starts at the root.
	const Case cases[] =
	{
		{kControllerRotor, 'SPED', "nan"}, {kControllerRotor, 'SPED', "inf"}, {kControllerRotor, 'SPED', "1e39"},
		{kControllerRotor, 'ANG1', "x"}, {kControllerRotor, 'RSTC', "yes"},
		{kControllerDoor, 'OTIM', "-inf"}, {kControllerDoor, 'OPEN', "../sound/Open"}, {kControllerDoor, 'MOVE', "/etc/passwd"},
		{kControllerPortal, 'TIME', "nan"}
	};

	for (const Case& c : cases)
	{
		std::unique_ptr<Controller> controller = NewController(c.type);
		// Packed before and after, the controller shows that a refused text left none of its saved
		// data altered, not just the setting it was meant for.
		Bytes before = Pack(*controller);
		EXPECT_EQ(ApplySettingText(controller.get(), c.identifier, c.text), kSettingRefused) << c.text;
		EXPECT_EQ(Pack(*controller), before) << c.text;
	}

	// An identifier that the controller does not have gives a result of its own, so a caller can
	// tell a wrong name from a wrong value.
	EXPECT_EQ(ApplySettingText(NewController(kControllerDoor).get(), 'ZZZZ', "1"), kSettingUnknown);
}
