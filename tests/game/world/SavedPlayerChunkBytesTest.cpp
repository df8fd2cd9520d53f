// The saved player's 'ctrl' chunk as a save holds it: the character's type word, then the character's own data (whose
// lists the engine's and the fighter's golden-byte tests pin), ahead of the player's state chunks.

#include <gtest/gtest.h>

#include "support/ChunkBytesSupport.h"
#include "support/TestSupport.h"

#include "game/actors/SoldierController.h"
#include "game/world/ArenaApplication.h"
#include "game/world/SavedPlayerProperty.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	using SavedPlayerChunkBytesTest = TestSupport::EngineTest;
}

TEST_F(SavedPlayerChunkBytesTest, TheCharactersTypeAndDataComeFirstInTheirOwnChunk)
{
	// The restore below builds the soldier from its type word, which works for registered types.
	// The test registers none itself, so the application has to exist before Unpack runs.
	ArenaApplication application;
	SoldierController soldier(Point3D(4.0F, -1.0F, 0.5F));
	soldier.SetControllerIndex(9);
	soldier.SetBodyAzimuth(1.5F);

	ArenaPlayerState state = {};
	state.score = 3;
	state.scoreFraction = 0x4000;
	// Whole health points sit above the low 16 bits: 70 << 16 is 4587520, or 0x460000.
	state.health = 70 << 16;
	// 0x52 sets bits 1, 4 and 6, the same three weapons whose ammunition is filled in below.
	state.weaponMask = 0x52;
	state.currentWeapon = 4;
	state.pendingWeapon = 6;
	// Minus one means unlimited ammunition and shows up in the pinned words as 0xFFFFFFFF.
	state.ammo[1] = -1;
	state.ammo[4] = 25;
	state.ammo[6] = 80;

	const Bytes pinned = Join({
		EngineProperty(0),
		Chunk('ctrl', Join({Word('sold'), Pack(soldier)})),
		Chunk('posi', Floats({4.0F, -1.0F, 0.5F})),
		Chunk('scor', Words({3, 0x4000})),
		Chunk('hlth', Word(70 << 16)),
		Chunk('weap', Words({0x52, 4})),
		Chunk('dfer', Word(6)),
		Chunk('ammo', Words({0, 0xFFFFFFFF, 0, 0, 25, 0, 80, 0})),
		Terminator()});

	EXPECT_EQ(Pack(SavedPlayerProperty(&soldier, Point3D(4.0F, -1.0F, 0.5F), state)), pinned);

	// Reading starts from the pinned bytes, so a change made alike to writer and reader still
	// fails here.
	SavedPlayerProperty restored;
	ASSERT_TRUE(Unpack(&restored, pinned));
	const SoldierController *copy = dynamic_cast<const SoldierController *>(restored.GetSavedController());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->GetControllerIndex(), 9);
	EXPECT_EQ(copy->GetBodyAzimuth(), 1.5F);
	EXPECT_EQ(copy->GetFinalPosition(), Point3D(4.0F, -1.0F, 0.5F));
	EXPECT_EQ(restored.GetSavedPosition(), Point3D(4.0F, -1.0F, 0.5F));
	EXPECT_EQ(restored.GetSavedState().health, 70 << 16);
	EXPECT_EQ(restored.GetSavedState().currentWeapon, 4);
	EXPECT_EQ(restored.GetSavedState().pendingWeapon, 6);
	// Packing the restored property again catches what the field checks leave out, such as the
	// score and the ammunition.
	EXPECT_EQ(Pack(restored), pinned);
}
