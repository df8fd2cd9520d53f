// The projectiles' saved bytes, chunk by chunk: the engine's controller and projectile lists, the missile's, then
// each weapon's own 'data', as a save holds them. A change of layout would leave every existing save unreadable, or
// read into the wrong fields.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "physics/C4Projectile.h"
#include "support/ChunkBytesSupport.h"
#include "support/TestSupport.h"

#include "game/weapons/BlastController.h"
#include "game/weapons/FireballController.h"
#include "game/weapons/GrenadeController.h"
#include "game/weapons/PlasmaController.h"
#include "game/weapons/RocketController.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	// Everything a missile saves before its weapon's own list: the engine controller's list, the projectile's (radius,
	// flags, exclusion mask, drag, path), the missile's (impulse, shooter, first position still to be shown).
	const Bytes kMissile = Join({
		EngineController(0, 0x0102),
		Chunk('PRAD', Float(0.375F)),
		Chunk('PFLG', Word(kProjectileGravity)),
		Chunk('PMSK', Word(0x30)),
		Chunk('PDRG', Float(0.03125F)),
		Chunk('PATH', Floats({1.0F, 2.0F, 3.0F, 0.01F, -0.02F, 0.005F, 48.0F})),
		Terminator(),
		Chunk('ipls', Float(0.75F)),
		Chunk('shot', Word(5)),
		Chunk('frst', Floats({1.5F, 2.5F, 3.5F})),
		Terminator()});

	void ExpectMissile(const MissileController& c)
	{
		EXPECT_EQ(c.GetControllerIndex(), 0x0102);
		EXPECT_EQ(c.GetColliderRadius(), 0.375F);
		EXPECT_EQ(c.GetProjectileFlags(), kProjectileGravity);
		EXPECT_EQ(c.GetExclusionMask(), 0x30U);
		EXPECT_EQ(c.GetDragCoefficient(), 0.03125F);
		EXPECT_EQ(c.GetInitialPosition(), Point3D(1.0F, 2.0F, 3.0F));
		EXPECT_EQ(c.GetInitialVelocity(), Vector3D(0.01F, -0.02F, 0.005F));
		EXPECT_EQ(c.GetPathTime(), 48.0F);
		EXPECT_EQ(c.GetImpulse(), 0.75F);
		EXPECT_EQ(c.GetShooterKey(), 5);
		EXPECT_TRUE(c.FirstPositionPending());
		EXPECT_EQ(c.GetFirstPosition(), Point3D(1.5F, 2.5F, 3.5F));
	}

	struct Row
	{
		const char *name;
		Bytes data;          // the weapon's own list after the missile's
		std::function<void (const Bytes&)> pin;
	};

	std::vector<Row> Rows()
	{
		return (std::vector<Row>
		{
			{"blast: lifetime, trail distance, flags, reflections", Join({Chunk('data', Words({1234, 56, BlastController::kBlastReflecting, 3})), Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<BlastController>(), b, [](const BlastController& c)
				{
					ExpectMissile(c);
					EXPECT_EQ(c.GetLifetime(), 1234);
					EXPECT_EQ(c.GetTrailDistance(), 56);
					EXPECT_EQ(c.GetBlastFlags(), BlastController::kBlastReflecting);
					EXPECT_EQ(c.GetReflectCount(), 3);
				}); }},

			{"fireball: lifetime, puff distance", Join({Chunk('data', Join({Word(2345), Float(0.4F)})), Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<FireballController>(), b, [](const FireballController& c)
				{
					ExpectMissile(c);
					EXPECT_EQ(c.GetLifetime(), 2345);
					EXPECT_EQ(c.GetPuffDistance(), 0.4F);
				}); }},

			{"grenade: lifetime, bounces, trail timer", Join({Chunk('data', Words({3456, 7, 120})), Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<GrenadeController>(), b, [](const GrenadeController& c)
				{
					ExpectMissile(c);
					EXPECT_EQ(c.GetLifetime(), 3456);
					EXPECT_EQ(c.GetBounceCount(), 7);
					EXPECT_EQ(c.GetTrailTimer(), 120);
				}); }},

			{"plasma: lifetime", Join({Chunk('data', Word(4567)), Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<PlasmaController>(), b, [](const PlasmaController& c)
				{
					ExpectMissile(c);
					EXPECT_EQ(c.GetLifetime(), 4567);
				}); }},

			{"rocket: lifetime, trail distance", Join({Chunk('data', Join({Word(5678), Float(0.6F)})), Terminator()}),
				[](const Bytes& b) { ExpectPinned(New<RocketController>(), b, [](const RocketController& c)
				{
					ExpectMissile(c);
					EXPECT_EQ(c.GetLifetime(), 5678);
					EXPECT_EQ(c.GetTrailDistance(), 0.6F);
				}); }}
		});
	}

	using ProjectileChunkBytesTest = TestSupport::EngineTest;
}

TEST_F(ProjectileChunkBytesTest, EveryChunkComesBackFromItsPinnedBytes)
{
	for (const Row& row : Rows())
	{
		SCOPED_TRACE(row.name);
		row.pin(Join({kMissile, row.data}));
	}
}

// A shot as it is fired, not read from bytes: its path, flags, shooter and lifetime land where the pinned bytes have
// them ('frst' comes only once the shot has a first position to show).
TEST_F(ProjectileChunkBytesTest, AShotAsFiredWritesThePinnedLayout)
{
	BlastController blast(false, Point3D(1.0F, 2.0F, 3.0F), Vector3D(0.01F, -0.02F, 0.005F), 5);
	const Bytes expected = Join({
		EngineController(0, -1),
		Chunk('PRAD', Float(blast.GetColliderRadius())),
		Chunk('PFLG', Word(blast.GetProjectileFlags())),
		Chunk('PMSK', Word(blast.GetExclusionMask())),
		Chunk('PDRG', Float(ProjectileController::kDefaultDragCoefficient)),
		Chunk('PATH', Floats({1.0F, 2.0F, 3.0F, 0.01F, -0.02F, 0.005F, 0.0F})),
		Terminator(),
		Chunk('ipls', Float(blast.GetImpulse())),
		Chunk('shot', Word(5)),
		Terminator(),
		Chunk('data', Words({BlastController::kLifetime, 0, BlastController::kBlastReflecting, 0})),
		Terminator()});
	EXPECT_EQ(Pack(blast), expected);
}
