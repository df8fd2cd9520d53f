// The actors' saved bytes, chunk by chunk: the engine's controller and character lists, then the monster's own state,
// as a save holds them. (The fighter's own chunks are pinned with the saved player.) A change of layout would leave
// every existing save unreadable, or read into the wrong fields.

#include <gtest/gtest.h>

#include "physics/C4Character.h"
#include "physics/C4Collider.h"
#include "support/ChunkBytesSupport.h"
#include "support/TestSupport.h"

#include "actors/PumpkinheadController.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	// The engine's part of a character: its controller list, then flags, the two dampings, the slope threshold, the
	// collider kind and exclusion mask, position and velocity, propulsion, ground normal and the contact normals.
	const Bytes kCharacter = Join({
		EngineController(0, 0x0102),
		Chunk('FLAG', Word(kCharacterGravity | kCharacterGroundProbe | kCharacterGround)),
		Chunk('DAMP', Floats({0.125F, 0.0625F})),
		Chunk('SLOP', Float(0.7F)),
		Chunk('COLL', Words({kColliderCharacter, 0x14})),
		Chunk('STAT', Floats({10.0F, -20.0F, 1.5F, 0.001F, 0.002F, -0.003F})),
		Chunk('MOTN', Floats({0.0004F, -0.0002F, 0.0001F})),
		Chunk('GRND', Floats({0.0F, 0.0F, 1.0F})),
		Chunk('CTCT', Join({Word(1), Floats({-1.0F, 0.0F, 0.0F})})),
		Terminator()});

	void ExpectCharacter(const CharacterController& c)
	{
		EXPECT_EQ(c.GetControllerIndex(), 0x0102);
		EXPECT_EQ(c.GetCharacterFlags(), kCharacterGravity | kCharacterGroundProbe | kCharacterGround);
		EXPECT_EQ(c.GetGroundDamping(), 0.125F);
		EXPECT_EQ(c.GetSecondaryDamping(), 0.0625F);
		EXPECT_EQ(c.GetSlopeThreshold(), 0.7F);
		EXPECT_EQ(c.GetColliderKind(), kColliderCharacter);
		EXPECT_EQ(c.GetExclusionMask(), 0x14U);
		EXPECT_EQ(c.GetFinalPosition(), Point3D(10.0F, -20.0F, 1.5F));
		EXPECT_EQ(c.GetVelocity(c.GetStateTime()), Vector3D(0.001F, 0.002F, -0.003F));
		EXPECT_EQ(c.GetMotionVector(), Vector3D(0.0004F, -0.0002F, 0.0001F));
		EXPECT_EQ(c.GetGroundNormal(), Vector3D(0.0F, 0.0F, 1.0F));
		ASSERT_EQ(c.GetContactCount(), 1);
		EXPECT_EQ(c.GetContactNormal(0), Vector3D(-1.0F, 0.0F, 0.0F));
	}

	using ActorChunkBytesTest = TestSupport::EngineTest;
}

TEST_F(ActorChunkBytesTest, EveryChunkComesBackFromItsPinnedBytes)
{
	// The pumpkin head's 'PMKN': health, azimuth, character state, AI state, the throw, release and death timers, the
	// distance to its target.
	const Bytes pumpkinhead = Join({kCharacter,
		Chunk('PMKN', Join({Word(42 << 16), Float(1.25F), Words({kPumpkinheadThrow, kPumpkinheadActive, 333, 444, 555}), Float(6.5F)})),
		Terminator()});

	ExpectPinned(New<PumpkinheadController>(), pumpkinhead, [](const PumpkinheadController& c)
	{
		ExpectCharacter(c);
		EXPECT_EQ(c.GetHealth(), 42 << 16);
		EXPECT_EQ(c.GetAzimuth(), 1.25F);
		EXPECT_EQ(c.GetCharacterState(), kPumpkinheadThrow);
		EXPECT_EQ(c.GetAIState(), kPumpkinheadActive);
		EXPECT_EQ(c.GetThrowTimer(), 333);
		EXPECT_EQ(c.GetReleaseTimer(), 444);
		EXPECT_EQ(c.GetDeathTimer(), 555);
		EXPECT_EQ(c.GetTargetDistance(), 6.5F);
	});
}
