// The saved player: the character and the player's state block through a save file, and the files it refuses.

#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

#include "world/C4Packing.h"
#include "world/C4Registration.h"
#include "world/C4Zone.h"
#include "support/ByteTestSupport.h"
#include "support/TestSupport.h"

#include "game/world/ArenaApplication.h"
#include "game/actors/FighterController.h"
#include "game/world/SavedPlayerProperty.h"
#include "game/actors/SoldierController.h"

using namespace C4;

namespace
{
	using Bytes = std::vector<uint8>;

	constexpr Type kTestFighterType = 'tftr';
	constexpr Type kTestDoorType = 'tdor';

	// Both test controllers count their destruction here, which lets the tests see who owned a
	// restored controller and whether a rejected one was deleted.
	int deletedControllers = 0;

	// Adds no data of its own, so it packs exactly what FighterController packs.
	class TestFighter : public FighterController
	{
		public:

			TestFighter() : FighterController(kTestFighterType) {}
			~TestFighter() override { deletedControllers++; }
	};

	// Any controller of the world that is not a player character.
	class TestDoor : public Controller
	{
		public:

			TestDoor() : Controller(kTestDoorType) {}
			~TestDoor() override { deletedControllers++; }
	};

	// The values agree with each other, because Unpack refuses states out of range: mask 0x32 sets
	// bits 1, 4 and 5, and those are the slots with ammunition (-1 for unlimited, 7 and 15).
	// Current weapon 5 and pending weapon 4 differ, so swapping the two fields would show.
	ArenaPlayerState SampleState()
	{
		ArenaPlayerState state = {};
		state.score = 12;
		state.scoreFraction = 0x8000;
		state.health = 55 << 16;
		state.weaponMask = 0x32;
		state.currentWeapon = 5;
		state.pendingWeapon = 4;
		const int32 ammo[kWeaponCount] = {0, -1, 0, 0, 7, 15, 0, 0};
		for (int32 weapon = 0; weapon < kWeaponCount; weapon++) state.ammo[weapon] = ammo[weapon];
		// Set away from normal on purpose: a round trip has to lose it, and
		// RoundTripWithACharacter checks that it does.
		state.speedState = kSpeedStateBoosted;
		return (state);
	}

	Bytes PackProperty(const SavedPlayerProperty& property)
	{
		Bytes buffer;
		Packer packer(&buffer);
		property.Pack(packer, 0);
		return (buffer);
	}

	// A saved property written by hand: the engine's property data, the given chunks, a terminator.
	Bytes PropertyData(const std::function<void (Packer&)>& chunks)
	{
		Bytes buffer;
		Packer packer(&buffer);
		// The base class alone writes the engine's part, so the chunks that follow can be
		// malformed in ways SavedPlayerProperty::Pack would not produce.
		Property('play').Pack(packer, 0);
		chunks(packer);
		packer.WriteTerminator();
		return (buffer);
	}

	bool Unpack(const Bytes& data, SavedPlayerProperty *property)
	{
		Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
		return (property->Unpack(unpacker, 0));
	}

	// Lists the chunk types in file order without interpreting their contents. The engine's
	// property data has to be read off first, or the first header would be taken from the middle
	// of it.
	std::vector<Type> ChunkTypes(const Bytes& data)
	{
		std::vector<Type> types;
		Unpacker unpacker(data.data(), static_cast<uint32>(data.size()));
		Property('play').Unpack(unpacker, 0);
		for (;;)
		{
			ChunkHeader header;
			unpacker >> header;
			// Stops at the terminator (type 0), at a header that cannot be read, or at a chunk
			// whose size runs past the data. Such an overrunning chunk is not listed, and the loop
			// cannot spin on damaged input.
			if ((unpacker.Failed()) || (header.type == 0) || (!unpacker.Skip(header.size))) return (types);
			types.push_back(header.type);
		}
	}

	// Compares the fields that the file carries. The speed state is left out because it is not
	// saved, so tests that care about it check it separately.
	void ExpectSavedState(const ArenaPlayerState& a, const ArenaPlayerState& b)
	{
		EXPECT_EQ(a.score, b.score);
		EXPECT_EQ(a.scoreFraction, b.scoreFraction);
		EXPECT_EQ(a.health, b.health);
		EXPECT_EQ(a.weaponMask, b.weaponMask);
		EXPECT_EQ(a.currentWeapon, b.currentWeapon);
		EXPECT_EQ(a.pendingWeapon, b.pendingWeapon);
		for (int32 weapon = 0; weapon < kWeaponCount; weapon++) EXPECT_EQ(a.ammo[weapon], b.ammo[weapon]) << weapon;
	}

	Controller *ConstructTestFighter()
	{
		return (new TestFighter);
	}

	Controller *ConstructTestDoor()
	{
		return (new TestDoor);
	}

	class SavedPlayerPropertyTest : public TestSupport::EngineTest
	{
		protected:

			// As members, the registrations exist before SetUp and last until the fixture is
			// destroyed, so Unpack can construct both test types by their type word throughout a
			// test body.
			ControllerRegistration fighterRegistration = ControllerRegistration(kTestFighterType, nullptr, &ConstructTestFighter);
			ControllerRegistration doorRegistration = ControllerRegistration(kTestDoorType, nullptr, &ConstructTestDoor);

			void SetUp() override
			{
				EngineTest::SetUp();
				// The counter is a global shared by the tests of one process, so a count left by
				// an earlier test must not leak into this one.
				deletedControllers = 0;
			}
	};
}

TEST_F(SavedPlayerPropertyTest, RoundTripWithACharacter)
{
	// Lives on the stack until the test ends, after the last count is checked, so its own
	// destruction is not among the one and two expected below.
	TestFighter fighter;
	fighter.SetControllerIndex(42);
	SavedPlayerProperty saved(&fighter, Point3D(1.0F, -2.0F, 3.5F), SampleState());
	Bytes data = PackProperty(saved);
	EXPECT_EQ(ChunkTypes(data), (std::vector<Type>{'ctrl', 'posi', 'scor', 'hlth', 'weap', 'dfer', 'ammo'}));

	{
		// The inner scope destroys the property, and the character it still owns, before the count
		// is checked.
		SavedPlayerProperty restored;
		ASSERT_TRUE(Unpack(data, &restored));
		ExpectSavedState(restored.GetSavedState(), SampleState());
		EXPECT_EQ(restored.GetSavedPosition(), Point3D(1.0F, -2.0F, 3.5F));

		// The speed state is not in the file: the player comes back at normal speed.
		EXPECT_EQ(restored.GetSavedState().speedState, kSpeedStateNormal);

		Controller *controller = restored.GetSavedController();
		ASSERT_NE(dynamic_cast<FighterController *>(controller), nullptr);
		EXPECT_EQ(controller->GetControllerType(), kTestFighterType);
		EXPECT_EQ(controller->GetControllerIndex(), 42);
	}

	// Nobody took the restored character, so it went with the property; the saved one stays its owner's.
	EXPECT_EQ(deletedControllers, 1);

	SavedPlayerProperty again;
	ASSERT_TRUE(Unpack(data, &again));
	// Taking the character hands over ownership: the property then holds null and the caller must
	// delete it. That delete raises the count from 1 to 2.
	Controller *taken = again.TakeSavedController();
	EXPECT_EQ(again.GetSavedController(), nullptr);
	delete taken;
	EXPECT_EQ(deletedControllers, 2);
}

TEST_F(SavedPlayerPropertyTest, TheGamesSoldierComesBackWhereItWas)
{
	// Unlike the test fighter, the soldier has no registration in the fixture, so the application
	// must exist before its type word can be turned into a controller.
	ArenaApplication application;
	SoldierController soldier(Point3D(4.0F, -1.0F, 0.5F));
	soldier.SetControllerIndex(9);
	SavedPlayerProperty saved(&soldier, Point3D(4.0F, -1.0F, 0.5F), SampleState());
	Bytes data = PackProperty(saved);

	SavedPlayerProperty restored;
	ASSERT_TRUE(Unpack(data, &restored));
	SoldierController *copy = dynamic_cast<SoldierController *>(restored.GetSavedController());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->GetControllerType(), Type('sold'));
	EXPECT_EQ(copy->GetControllerIndex(), 9);
	EXPECT_EQ(copy->GetFinalPosition(), Point3D(4.0F, -1.0F, 0.5F));
	ExpectSavedState(restored.GetSavedState(), SampleState());
}

namespace
{
	// Spells each word low byte first whatever the host's byte order: 0x8000 becomes 00 80 00 00.
	// Negative numbers must be given as their unsigned pattern, since a braced list of uint32 does
	// not accept a constant such as -1.
	Bytes Words(std::initializer_list<uint32> words)
	{
		Bytes result;
		for (uint32 word : words)
		{
			for (int k = 0; k < 4; k++) result.push_back(static_cast<uint8>(word >> (8 * k)));
		}

		return (result);
	}

	// Copies the float's bit pattern instead of converting its value: 1.0F gives 0x3F800000, not
	// 1.
	uint32 Bits(float value)
	{
		uint32 word;
		std::memcpy(&word, &value, 4);
		return (word);
	}

	using TestSupport::Join;
}

TEST_F(SavedPlayerPropertyTest, GoldenBytesOfThePlayerAndTheFighter)
{
	// The player's block after the engine's property data, little-endian words.
	Bytes engineProperty;
	{
		Packer packer(&engineProperty);
		Property('play').Pack(packer, 0);
	}

	// Each chunk is its type, its size in bytes and its data: 'posi' has 12 for three floats,
	// 'ammo' has 32 for eight words. The closing pair of zeros is the terminator, a header with
	// type and size 0. There is no 'ctrl' chunk because the property is packed with a null
	// controller.
	const Bytes player = Join({engineProperty, Words({
		'posi', 12, Bits(1.0F), Bits(-2.0F), Bits(3.5F),
		'scor', 8, 12, 0x8000,
		'hlth', 4, 55 << 16,
		'weap', 8, 0x32, 5,
		'dfer', 4, 4,
		'ammo', 32, 0, 0xFFFFFFFF, 0, 0, 7, 15, 0, 0,
		0, 0})});

	EXPECT_EQ(PackProperty(SavedPlayerProperty(nullptr, Point3D(1.0F, -2.0F, 3.5F), SampleState())), player);
	SavedPlayerProperty fromBytes;
	ASSERT_TRUE(Unpack(player, &fromBytes));
	ExpectSavedState(fromBytes.GetSavedState(), SampleState());

	// The fighter's own chunks follow the engine character's: its flags without the firing bits, then the body
	// azimuth and the view azimuth and altitude.
	SoldierController soldier(Point3D(4.0F, -1.0F, 0.5F));
	soldier.SetBodyAzimuth(1.5F);
	soldier.SetViewAngles(0.25F, -0.5F);
	Bytes character, whole;
	{
		Packer packer(&character);
		// The qualified call bypasses the override and writes the character's part alone, while
		// the plain call below writes everything. What the second buffer has beyond the first is
		// therefore the fighter's own data.
		soldier.CharacterController::Pack(packer, 0);
		Packer all(&whole);
		soldier.Pack(all, 0);
	}

	const Bytes fighter = Words({'flag', 4, 0, 'ornt', 12, Bits(1.5F), Bits(0.25F), Bits(-0.5F), 0, 0});
	EXPECT_EQ(whole, Join({character, fighter}));

	// And the lists before them, in order: the engine controller's, then the character's (0 ends a list).
	std::vector<Type> types;
	Unpacker walk(character.data(), static_cast<uint32>(character.size()));
	// Runs to the end of the buffer rather than to the first type 0, because two lists follow one
	// another here. A terminator has size 0, so skipping it moves straight on to the next list,
	// and its 0 is recorded as the boundary.
	while (walk.GetRemaining() != 0)
	{
		ChunkHeader header;
		walk >> header;
		if ((walk.Failed()) || (!walk.Skip(header.size))) break;
		types.push_back(header.type);
	}

	EXPECT_EQ(types, (std::vector<Type>{'FLAG', 'INDX', 0, 'FLAG', 'DAMP', 'SLOP', 'COLL', 'STAT', 'MOTN', 'GRND', 'CTCT', 0}));

	// Unpacks straight into a soldier that already exists. Pack wrote no type word, so no
	// registration is needed here.
	SoldierController restored;
	Unpacker data(whole.data(), static_cast<uint32>(whole.size()));
	ASSERT_TRUE(restored.Unpack(data, 0));
	// Nothing may be left over: a reader that stopped short would leave whatever follows a
	// controller to be read from the wrong place.
	EXPECT_EQ(data.GetRemaining(), 0U);
	EXPECT_EQ(restored.GetBodyAzimuth(), 1.5F);
	EXPECT_EQ(restored.GetViewAzimuth(), 0.25F);
	EXPECT_EQ(restored.GetViewAltitude(), -0.5F);
}

TEST_F(SavedPlayerPropertyTest, RoundTripWithoutACharacterAndFromNothing)
{
	SavedPlayerProperty saved(nullptr, Point3D(0.0F, 0.0F, 0.0F), SampleState());
	Bytes data = PackProperty(saved);
	EXPECT_EQ(ChunkTypes(data), (std::vector<Type>{'posi', 'scor', 'hlth', 'weap', 'dfer', 'ammo'}));

	SavedPlayerProperty restored;
	ASSERT_TRUE(Unpack(data, &restored));
	EXPECT_EQ(restored.GetSavedController(), nullptr);
	ExpectSavedState(restored.GetSavedState(), SampleState());

	// A property that read nothing holds a zeroed state, not whatever the memory held.
	SavedPlayerProperty empty;
	// The speed state has its own check below because ExpectSavedState does not look at it.
	ArenaPlayerState zero = {};
	ExpectSavedState(empty.GetSavedState(), zero);
	EXPECT_EQ(empty.GetSavedState().speedState, kSpeedStateNormal);
}

TEST_F(SavedPlayerPropertyTest, UnknownChunksAreSkippedAndUntrustedOnesRefused)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case
	{
		const char *what;
		std::function<void (Packer&)> chunk;
		bool unpacked;
	};

	// Many of the refused values lie just past a limit: weapon 8 where indices run from 0 to 7, a
	// score fraction of 0x10000 where 0xFFFF is the largest 16-bit value, mask bit 8, or one more
	// than full health. StateAtItsLimitsIsTaken holds the accepting side of several of these
	// limits.
	const Case cases[] =
	{
		{"an unknown chunk", [](Packer& p) { p << ChunkHeader('what', 8) << int32(1) << int32(2); }, true},
		{"a current weapon of 8", [](Packer& p) { p << ChunkHeader('weap', 8) << uint32(0xFFFF) << int32(8); }, false},
		{"a negative current weapon", [](Packer& p) { p << ChunkHeader('weap', 8) << uint32(0xFFFF) << int32(-1); }, false},
		{"a pending weapon of 8", [](Packer& p) { p << ChunkHeader('dfer', 4) << int32(8); }, false},
		{"health of the wrong size", [](Packer& p) { p << ChunkHeader('hlth', 8) << int32(1) << int32(2); }, false},
		{"ammunition for four weapons", [](Packer& p) { p << ChunkHeader('ammo', 16) << int32(9) << int32(9) << int32(9) << int32(9); }, false},
		{"a score fraction past 16 bits", [](Packer& p) { p << ChunkHeader('scor', 8) << int32(5) << int32(0x10000); }, false},
		{"a position that is not a number", [nan](Packer& p) { p << ChunkHeader('posi', 12) << Point3D(nan, 0.0F, 0.0F); }, false},
		{"no health left", [](Packer& p) { p << ChunkHeader('hlth', 4) << int32(0); }, false},
		{"health below nothing", [](Packer& p) { p << ChunkHeader('hlth', 4) << int32(-1); }, false},
		{"health past full", [](Packer& p) { p << ChunkHeader('hlth', 4) << int32(kFullHealth + 1); }, false},
		{"a weapon past the last in the mask", [](Packer& p) { p << ChunkHeader('weap', 8) << (uint32(1) << kWeaponCount) << int32(1); }, false},
		{"ammunition below unlimited", [](Packer& p) { p << ChunkHeader('ammo', 32); for (int32 w = 0; w < kWeaponCount; w++) p << int32((w == 4) ? -2 : 0); }, false},
		{"more ammunition than a weapon carries", [](Packer& p) { p << ChunkHeader('ammo', 32); for (int32 w = 0; w < kWeaponCount; w++) p << int32((w == 7) ? kWeaponMaxAmmo[7] + 1 : 0); }, false},
		{"ammunition for a weapon that takes none", [](Packer& p) { p << ChunkHeader('ammo', 32); for (int32 w = 0; w < kWeaponCount; w++) p << int32((w == 1) ? 5 : 0); }, false}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Bytes data = PropertyData([&](Packer& p)
		{
			c.chunk(p);
			// A valid chunk placed after the one under test shows whether reading went on: health
			// becomes 30 << 16 (1966080) if it did and stays 0 if Unpack gave up.
			p << ChunkHeader('hlth', 4) << int32(30 << 16);
		});

		SavedPlayerProperty restored;
		EXPECT_EQ(Unpack(data, &restored), c.unpacked);

		// The bad chunk left its fields at zero; the good one behind an unknown one was still read.
		ArenaPlayerState expected = {};
		expected.health = (c.unpacked) ? 30 << 16 : 0;
		ExpectSavedState(restored.GetSavedState(), expected);
		EXPECT_EQ(restored.GetSavedPosition(), Point3D(0.0F, 0.0F, 0.0F));
	}
}

TEST_F(SavedPlayerPropertyTest, StateAtItsLimitsIsTaken)
{
	ArenaPlayerState state = SampleState();
	state.health = kFullHealth;
	// With eight weapons this is 0xFF, every valid bit set; the next bit up is the one the refusal
	// test uses.
	state.weaponMask = (1U << kWeaponCount) - 1;
	for (int32 weapon = 0; weapon < kWeaponCount; weapon++) state.ammo[weapon] = kWeaponMaxAmmo[weapon];
	// Replaces the maximum of weapon 0 with unlimited, the lowest ammunition value accepted; -2 is
	// refused.
	state.ammo[0] = -1;

	SavedPlayerProperty restored;
	ASSERT_TRUE(Unpack(PackProperty(SavedPlayerProperty(nullptr, Point3D(0.0F, 0.0F, 0.0F), state)), &restored));
	ExpectSavedState(restored.GetSavedState(), state);

	// The property sits on a zone only, so a saved game cannot hang a character on any other node.
	Node plain;
	Zone zone;
	EXPECT_TRUE(SavedPlayerProperty::ValidNode(&zone));
	EXPECT_FALSE(SavedPlayerProperty::ValidNode(&plain));
	EXPECT_FALSE(SavedPlayerProperty::ValidNode(nullptr));
}

TEST_F(SavedPlayerPropertyTest, ACharacterChunkIsTakenOnlyForASoundFighter)
{
	// The door and the fighter outlive the loop, so their destructors do not disturb the counts
	// taken for each case.
	TestDoor door;
	TestFighter fighter;
	Bytes fighterData;
	{
		Packer packer(&fighterData);
		// A 'ctrl' chunk holds the type word and then the controller's data, so the type must be
		// packed first.
		fighter.PackType(packer);
		fighter.Pack(packer, 0);
	}

	struct Case
	{
		const char *what;
		std::function<void (Packer&)> chunk;
		// True also covers a character that was left out: an unregistered type or a controller of
		// the wrong kind costs the player the character but not the rest of the state. Damaged
		// data fails the whole property.
		bool unpacked;
		int built;              // controllers made for the chunk, all of which must be gone again
		const char *report;
	};

	const Case cases[] =
	{
		{"a controller that is no player character", [&](Packer& p)
		{
			// The door's packed size is not known beforehand, so the chunk is opened and closed
			// around it; the other cases write their header with a size chosen by hand.
			uint32 handle = p.BeginChunk('ctrl');
			door.PackType(p);
			door.Pack(p, 0);
			p.EndChunk(handle);
		}, true, 1, "'tdor' is not a player character"},
		{"a fighter whose data stops after its type", [&](Packer& p) { p << ChunkHeader('ctrl', 4) << kTestFighterType; }, false, 1, "damaged"},
		{"a fighter whose data is cut inside the chunk", [&](Packer& p)
		{
			// The size in the header matches the bytes written, so the chunk itself is well formed
			// and only the fighter's data inside ends four bytes early. By then the fighter has
			// been built from its type, hence the one deletion expected.
			p << ChunkHeader('ctrl', static_cast<uint32>(fighterData.size()) - 4);
			p.WriteData(fighterData.data(), static_cast<uint32>(fighterData.size()) - 4);
		}, false, 1, "damaged"},
		{"a type nobody registered", [](Packer& p) { p << ChunkHeader('ctrl', 8) << Type('none') << int32(0); }, true, 0, "'none' is not registered"},
		{"a chunk that runs past the end of the data", [&](Packer& p)
		{
			// The claimed 1000 bytes exceed what follows, so the chunk is refused before a
			// controller is built and the expected count is 0.
			p << ChunkHeader('ctrl', 1000);
			p.WriteData(fighterData.data(), static_cast<uint32>(fighterData.size()));
		}, false, 0, nullptr}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		deletedControllers = 0;
		// Two cases expect the same word "damaged", so a report left over from the first would let
		// the second pass without reporting anything.
		GetReports().Clear();

		Bytes data = PropertyData([&](Packer& p)
		{
			c.chunk(p);
			// Pending weapon 6 plays the part of the trailing health chunk in the test above: it
			// is read when the list goes on and stays 0 when Unpack stops.
			p << ChunkHeader('dfer', 4) << int32(6);
		});

		{
			SavedPlayerProperty restored;
			EXPECT_EQ(Unpack(data, &restored), c.unpacked);
			EXPECT_EQ(restored.GetSavedController(), nullptr);

			// The rest of the list was still read after a character left out, not after a damaged one.
			EXPECT_EQ(restored.GetSavedState().pendingWeapon, (c.unpacked) ? 6 : 0);
		}

		// Checked after the property is gone. Since it held no controller, the deletions counted
		// here come from Unpack discarding what it had built.
		EXPECT_EQ(deletedControllers, c.built);
		if (c.report)
		{
			EXPECT_TRUE(GetReports().Contains(c.report));
		}
	}
}
