// The actors' saved bytes, chunk by chunk: the engine's controller and character lists, then the monster's own state,
// as a save holds them. (The fighter's own chunks are pinned with the saved player.) A change of layout would leave
// every existing save unreadable, or read into the wrong fields.

#include <gtest/gtest.h>

#include "physics/C4Character.h"
#include "physics/C4Collider.h"
#include "support/ChunkBytesSupport.h"
#include "support/TestSupport.h"

#include "game/actors/PumpkinheadController.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	// The engine's part of the monster: a character's lists, with a propulsion of its own.
	const Vector3D kMotion(0.0004F, -0.0002F, 0.0001F);
	const Bytes kCharacter = Join({CharacterBytes(0, 0x0102, kMotion), Terminator()});

	void ExpectCharacter(const CharacterController& c)
	{
		ExpectCharacterFields(c, 0x0102, kMotion);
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
