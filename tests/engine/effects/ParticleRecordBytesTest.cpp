// The engine particle record's saved bytes and the system chunk that holds the records: every particle system's save
// starts with them, so a change of layout would leave every existing save unreadable, or read into the wrong fields.

#include <memory>

#include <gtest/gtest.h>

#include "effects/C4Particles.h"
#include "support/ChunkBytesSupport.h"

using namespace C4;
using namespace ChunkBytes;

namespace
{
	// A system of plain engine records.
	class PlainParticles : public ParticleSystem
	{
		public:

			PlainParticles() : ParticleSystem('tpln', &pool, 0), pool(4, records) {}

			Particle *Add(int32 emit, int32 life, float radius, const ColorRGBA& color, uint32 orientation, const Point3D& position, const Vector3D& velocity)
			{
				Particle *p = pool.NewParticle();
				p->emitTime = emit;
				p->lifeTime = life;
				p->radius = radius;
				p->color = color;
				p->orientation = orientation;
				p->position = position;
				p->velocity = velocity;
				AddParticle(p);
				return (p);
			}

		private:

			ParticlePool<> pool;
			Particle records[4];
	};

	void ExpectParticle(const Particle *p, int32 emit, int32 life, float radius, const ColorRGBA& color, uint32 orientation, const Point3D& position, const Vector3D& velocity)
	{
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(p->emitTime, emit);
		EXPECT_EQ(p->lifeTime, life);
		EXPECT_EQ(p->radius, radius);
		EXPECT_EQ(p->color, color);
		EXPECT_EQ(p->orientation, orientation);
		EXPECT_EQ(p->position, position);
		EXPECT_EQ(p->velocity, velocity);
	}
}

TEST(ParticleRecordBytesTest, RecordsAndTheirChunkAreWrittenAndReadAsPinned)
{
	// The helper's words are the packer's: low byte first, a float by its bits.
	ASSERT_EQ(Word('PRTL'), (Bytes{'L', 'T', 'R', 'P'}));
	ASSERT_EQ(Float(1.5F), (Bytes{0x00, 0x00, 0xC0, 0x3F}));

	PlainParticles built;
	built.Add(7, 1250, 0.375F, ColorRGBA(0.1F, 0.2F, 0.3F, 0.4F), 0xAB000000U, Point3D(1.0F, -2.0F, 3.0F), Vector3D(0.004F, -0.005F, 0.006F));
	built.Add(-40, 90, 2.5F, ColorRGBA(0.9F, 0.8F, 0.7F, 0.6F), 0x12000000U, Point3D(-8.0F, 9.0F, -10.0F), Vector3D(-0.25F, 0.5F, -0.75F));

	// 'PRTL': the count, then each record in list order: emit delay, lifetime, radius, colour, orientation, position,
	// velocity; then the system's terminator.
	const Bytes pinned = Join({
		Chunk('PRTL', Join({
			Word(2),
			Words({7, 1250}), Floats({0.375F, 0.1F, 0.2F, 0.3F, 0.4F}), Word(0xAB000000U), Floats({1.0F, -2.0F, 3.0F, 0.004F, -0.005F, 0.006F}),
			Word(static_cast<uint32>(-40)), Word(90), Floats({2.5F, 0.9F, 0.8F, 0.7F, 0.6F}), Word(0x12000000U), Floats({-8.0F, 9.0F, -10.0F, -0.25F, 0.5F, -0.75F})})),
		Terminator()});

	EXPECT_EQ(Pack(built), pinned);

	// Spot check of the first record by hand: emit delay 7, lifetime 1250 (0x4E2), radius 0.375 (0x3EC00000).
	const Bytes bytes = Pack(built);
	ASSERT_GE(bytes.size(), 24U);
	EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 24), (Bytes{7, 0, 0, 0, 0xE2, 0x04, 0, 0, 0x00, 0x00, 0xC0, 0x3E}));

	ExpectPinned(std::make_unique<PlainParticles>(), pinned, [](const PlainParticles& read)
	{
		ASSERT_EQ(read.GetLiveParticleCount(), 2);
		const Particle *first = read.GetFirstParticle();
		ExpectParticle(first, 7, 1250, 0.375F, ColorRGBA(0.1F, 0.2F, 0.3F, 0.4F), 0xAB000000U, Point3D(1.0F, -2.0F, 3.0F), Vector3D(0.004F, -0.005F, 0.006F));
		ExpectParticle(first->Next(), -40, 90, 2.5F, ColorRGBA(0.9F, 0.8F, 0.7F, 0.6F), 0x12000000U, Point3D(-8.0F, 9.0F, -10.0F), Vector3D(-0.25F, 0.5F, -0.75F));
	});

	// With no records, or marked to keep none, the system writes only its terminator.
	EXPECT_EQ(Pack(PlainParticles()), Terminator());
	built.SetParticleSystemFlags(kParticleSystemNonpersistent);
	EXPECT_EQ(Pack(built), Terminator());
}
