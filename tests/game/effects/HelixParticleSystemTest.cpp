// The helix: the shape of a strand, strands only while seen, and whole strands only when the pool runs low.

#include "game/effects/HelixParticleSystem.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	using HelixTest = TestSupport::ParticleWorldTest;

	HelixParticleSystem *NewHelix()
	{
		return (new HelixParticleSystem(ColorRGB(1.0F, 0.875F, 0.25F), 0.2F, 0.001F));
	}
}

TEST_F(HelixTest, StrandIsEightPointsWithTextureAlongItAndAnEndOnTheLast)
{
	TestSupport::ScriptedRandom script;
	HelixParticleSystem *helix = AddNode(NewHelix(), Point3D(1.0F, 1.0F, 0.0F));
	EXPECT_NE(helix->GetNodeFlags() & kNodeNonpersistent, 0U);
	EXPECT_EQ(helix->GetParticleSystemFlags(), 0U);
	EXPECT_EQ(helix->GetParticleStyle(), 4);

	Frame(16);
	ASSERT_EQ(helix->GetLiveParticleCount(), 8);

	const float texcoords[8] = {0.09375F, 0.53125F, 0.53125F, 0.53125F, 0.53125F, 0.53125F, 0.53125F, 0.96875F};
	int j = 0;
	for (const Particle *p = helix->GetFirstParticle(); p; p = p->Next(), j++)
	{
		const HelixParticle *point = static_cast<const HelixParticle *>(p);
		SCOPED_TRACE(j);
		EXPECT_EQ(point->texcoord, texcoords[j]);
		EXPECT_EQ(point->strandEnd, (j == 7) ? 1 : 0);

		// k = 255, each point 4/256 of a turn behind and 0.01 below the one before.
		int q = 255 - 4 * j;
		EXPECT_FLOAT_EQ(point->position.x, 1.0F + 0.2F * Math::cosineTable[q]);
		EXPECT_FLOAT_EQ(point->position.z, -0.01F * static_cast<float>(j));
		EXPECT_FLOAT_EQ(point->direction.y, -Math::cosineTable[q]);
		EXPECT_FLOAT_EQ(point->angularSpeed, 0.0075F);
		EXPECT_EQ(point->velocity.z, 0.001F);
	}
}

TEST_F(HelixTest, StrandsStopWhenTheHelixHasNotBeenDrawnForHalfASecond)
{
	// Random(250) = 0: a strand every frame while strands may start.
	TestSupport::ScriptedRandom script(&TestSupport::ScriptedRandom::Lowest);
	HelixParticleSystem *helix = AddNode(NewHelix());

	for (int frame = 0; frame < 5; frame++) Frame(100, false);
	EXPECT_EQ(helix->GetLiveParticleCount(), 5 * 8);
	for (int frame = 0; frame < 6; frame++) Frame(100, false);
	EXPECT_EQ(helix->GetLiveParticleCount(), 4 * 8) << "the first strand died; none was added";
}

TEST_F(HelixTest, PoolRunningLowStartsNoPartialStrand)
{
	// A strand every 16 ms that lives a second needs 504 records of a pool of 256.
	TestSupport::ScriptedRandom script(&TestSupport::ScriptedRandom::Lowest);
	HelixParticleSystem *helix = AddNode(NewHelix());

	for (int frame = 0; frame < 100; frame++)
	{
		Frame(16);
		ASSERT_LE(helix->GetLiveParticleCount(), HelixParticleSystem::kMaxParticleCount);
		ASSERT_EQ(helix->GetLiveParticleCount() % 8, 0);
	}

	// Every strand in the list is whole: an end flag on each eighth record and no other.
	int index = 0;
	for (const Particle *p = helix->GetFirstParticle(); p; p = p->Next(), index++)
	{
		EXPECT_EQ(static_cast<const HelixParticle *>(p)->strandEnd, ((index % 8) == 7) ? 1 : 0) << index;
	}

	EXPECT_EQ(index, HelixParticleSystem::kMaxParticleCount);
}
