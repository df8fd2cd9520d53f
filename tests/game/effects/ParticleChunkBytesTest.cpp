// The particle systems' saved bytes: the engine's 'PRTL' chunk with each system's own record after the engine's
// fields, then the system's own chunks. A change of layout would leave every existing save unreadable, or read into
// the wrong fields.

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "effects/C4Particles.h"
#include "support/ChunkBytesSupport.h"
#include "support/TestSupport.h"

#include "game/effects/DropletParticleSystem.h"
#include "game/effects/ExplosionParticleSystem.h"
#include "game/effects/HelixParticleSystem.h"
#include "game/effects/MaterializeParticleSystem.h"
#include "game/effects/RainParticleSystem.h"
#include "game/effects/SmokeParticleSystem.h"
#include "game/effects/WaterParticleSystem.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	// The engine's fields of the one record each system holds: emit delay, lifetime, radius, colour, orientation,
	// position, velocity.
	const Bytes kRecord = Join({Words({3, 1500}), Floats({0.25F, 0.1F, 0.2F, 0.3F, 0.4F}), Word(0xAB000000U), Floats({1.0F, -2.0F, 3.0F, 0.004F, -0.005F, 0.006F})});

	void SetRecord(Particle *p)
	{
		p->emitTime = 3;
		p->lifeTime = 1500;
		p->radius = 0.25F;
		p->color.Set(0.1F, 0.2F, 0.3F, 0.4F);
		p->orientation = 0xAB000000U;
		p->position.Set(1.0F, -2.0F, 3.0F);
		p->velocity.Set(0.004F, -0.005F, 0.006F);
	}

	void ExpectRecord(const Particle *p)
	{
		EXPECT_EQ(p->emitTime, 3);
		EXPECT_EQ(p->lifeTime, 1500);
		EXPECT_EQ(p->radius, 0.25F);
		EXPECT_EQ(p->color, ColorRGBA(0.1F, 0.2F, 0.3F, 0.4F));
		EXPECT_EQ(p->orientation, 0xAB000000U);
		EXPECT_EQ(p->position, Point3D(1.0F, -2.0F, 3.0F));
		EXPECT_EQ(p->velocity, Vector3D(0.004F, -0.005F, 0.006F));
	}

	// The engine's list of a system holding one record with the system's own fields after the engine's.
	Bytes OneRecord(const Bytes& ownFields)
	{
		return (Join({Chunk('PRTL', Join({Word(1), kRecord, ownFields})), Terminator()}));
	}

	struct Row
	{
		const char *name;
		std::function<ParticleSystem *()> make;         // a system whose own fields are the ones in the bytes
		Bytes recordFields;                              // the record's own fields after the engine's
		Bytes systemChunks;                              // the system's own list after the engine's
		std::function<void (Particle *)> setRecord;
		std::function<void (const Particle *, const ParticleSystem&)> check;
		std::function<ParticleSystem *()> fresh = nullptr;       // one to read the bytes into, when make's would already hold them
	};

	std::vector<Row> Rows()
	{
		const auto none = [](Particle *) {};
		const Bytes rainChunks = Join({Chunk('rain', Word(2000)), Chunk('colr', Floats({0.25F, 0.75F, 1.0F, 0.5F, 1.0F, 1.0F, 1.0F, 0.5F})), Terminator()});
		const auto rainCheck = [](const ParticleSystem& s)
		{
			const RainParticleSystem& rain = static_cast<const RainParticleSystem&>(s);
			EXPECT_EQ(rain.GetRainSpeed(), 2000);
			EXPECT_EQ(rain.GetMinColor(), ColorRGBA(0.25F, 0.75F, 1.0F, 0.5F));
			EXPECT_EQ(rain.GetMaxColor(), ColorRGBA(1.0F, 1.0F, 1.0F, 0.5F));
		};

		return (std::vector<Row>
		{
			{"rain: rain (speed), colr (low, then high)", [] { return (new RainParticleSystem); }, {}, rainChunks, none,
				[rainCheck](const Particle *, const ParticleSystem& s) { rainCheck(s); }},

			{"burning rain: the rain's, then flag, burn, time (shortest, then longest)", [] { return (new BurningRainParticleSystem); }, {},
				Join({rainChunks, Chunk('flag', Word(BurningRainParticleSystem::kBurnFireballs)), Chunk('burn', Word(12)), Chunk('time', Words({1000, 2000})), Terminator()}), none,
				[rainCheck](const Particle *, const ParticleSystem& s)
				{
					rainCheck(s);
					const BurningRainParticleSystem& rain = static_cast<const BurningRainParticleSystem&>(s);
					EXPECT_EQ(rain.GetBurnFlags(), BurningRainParticleSystem::kBurnFireballs);
					EXPECT_EQ(rain.GetBurnPercent(), 12);
					EXPECT_EQ(rain.GetFireballTimeMin(), 1000);
					EXPECT_EQ(rain.GetFireballTimeMax(), 2000);
				}},

			{"smoke: record spin rate; parm (radius, height)", [] { return (new SmokeParticleSystem(0.75F, 2.25F)); }, Word(9),
				Join({Chunk('parm', Floats({0.75F, 2.25F})), Terminator()}),
				[](Particle *p) { static_cast<SmokeParticle *>(p)->spinRate = 9; },
				[](const Particle *p, const ParticleSystem& s)
				{
					EXPECT_EQ(static_cast<const SmokeParticle *>(p)->spinRate, 9);
					EXPECT_EQ(static_cast<const SmokeParticleSystem&>(s).GetSmokeRadius(), 0.75F);
					EXPECT_EQ(static_cast<const SmokeParticleSystem&>(s).GetSmokeHeight(), 2.25F);
				},
				[] { return (new SmokeParticleSystem(0.5F, 1.0F)); }},

			{"mist: colr", []
				{
					MistParticleSystem *mist = new MistParticleSystem;
					mist->SetWaterColor(ColorRGBA(0.15F, 0.35F, 0.55F, 0.65F));
					return (mist);
				}, {}, Join({Chunk('colr', Floats({0.15F, 0.35F, 0.55F, 0.65F})), Terminator()}), none,
				[](const Particle *, const ParticleSystem& s) { EXPECT_EQ(static_cast<const WaterParticleSystem&>(s).GetWaterColor(), ColorRGBA(0.15F, 0.35F, 0.55F, 0.65F)); },
				[] { return (new MistParticleSystem); }},

			{"droplets: record landed", [] { return (new DropletParticleSystem); }, Word(1), {},
				[](Particle *p) { static_cast<DropletParticle *>(p)->landed = true; },
				[](const Particle *p, const ParticleSystem&) { EXPECT_TRUE(static_cast<const DropletParticle *>(p)->landed); }},

			{"explosion: record smoke timer", [] { return (new GrenadeExplosionParticleSystem); }, Word(17), {},
				[](Particle *p) { static_cast<ExplosionParticle *>(p)->smokeTimer = 17; },
				[](const Particle *p, const ParticleSystem&) { EXPECT_EQ(static_cast<const ExplosionParticle *>(p)->smokeTimer, 17); }},

			{"helix: record angle, angular speed, radius", [] { return (new HelixParticleSystem(ColorRGB(1.0F, 0.5F, 0.25F), 0.5F, 0.001F)); }, Floats({0.5F, 0.002F, 0.3F}), {},
				[](Particle *p)
				{
					HelixParticle *h = static_cast<HelixParticle *>(p);
					h->angle = 0.5F;
					h->angularSpeed = 0.002F;
					h->helixRadius = 0.3F;
				},
				[](const Particle *p, const ParticleSystem&)
				{
					const HelixParticle *h = static_cast<const HelixParticle *>(p);
					EXPECT_EQ(h->angle, 0.5F);
					EXPECT_EQ(h->angularSpeed, 0.002F);
					EXPECT_EQ(h->helixRadius, 0.3F);
				}},

			{"materialize: record angle", [] { return (new MaterializeParticleSystem(ColorRGB(1.0F, 0.5F, 0.25F), 0.5F, 0.001F)); }, Float(1.75F), {},
				[](Particle *p) { static_cast<MaterializeParticle *>(p)->angle = 1.75F; },
				[](const Particle *p, const ParticleSystem&) { EXPECT_EQ(static_cast<const MaterializeParticle *>(p)->angle, 1.75F); }}
		});
	}

	using ParticleChunkBytesTest = TestSupport::EngineTest;
}

// Each system holding one record with fields set by hand writes the pinned bytes, and a fresh system reads those
// bytes back into the same fields.
TEST_F(ParticleChunkBytesTest, EveryRecordAndChunkIsWrittenAndReadAsPinned)
{
	for (const Row& row : Rows())
	{
		SCOPED_TRACE(row.name);
		const Bytes bytes = Join({OneRecord(row.recordFields), row.systemChunks});

		std::unique_ptr<ParticleSystem> built(row.make());
		Particle *particle = built->GetParticlePool()->NewParticle();
		ASSERT_NE(particle, nullptr);
		SetRecord(particle);
		row.setRecord(particle);
		built->AddParticle(particle);
		EXPECT_EQ(Pack(*built), bytes);

		ExpectPinned(std::unique_ptr<ParticleSystem>((row.fresh) ? row.fresh() : row.make()), bytes, [&row](const ParticleSystem& s)
		{
			ASSERT_EQ(s.GetLiveParticleCount(), 1);
			ExpectRecord(s.GetFirstParticle());
			row.check(s.GetFirstParticle(), s);
		});
	}
}
