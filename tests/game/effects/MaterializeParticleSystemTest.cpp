// The materialize ring: its ten points, their delays, sparkles only while seen, one ring per system, and its end.

#include <cmath>

#include "game/effects/MaterializeParticleSystem.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	using MaterializeTest = TestSupport::ParticleWorldTest;

	MaterializeParticleSystem *NewRing()
	{
		return (new MaterializeParticleSystem(ColorRGB(0.2F, 1.0F, 0.3F), 0.5F, 0.002F));
	}
}

TEST_F(MaterializeTest, RingStartsOnePointAtOnceAndTheRestWithinASecondOnce)
{
	for (bool scripted : {false, true})
	{
		SCOPED_TRACE(scripted);
		TestSupport::ScriptedRandom script((scripted) ? &TestSupport::ScriptedRandom::Highest : nullptr, nullptr);
		MaterializeParticleSystem *ring = AddNode(NewRing(), Point3D(2.0F, 3.0F, 4.0F));
		EXPECT_EQ(ring->GetParticleSystemFlags(), 3U);
		EXPECT_NE(ring->GetNodeFlags() & kNodeNonpersistent, 0U);
		ASSERT_EQ(ring->GetLiveParticleCount(), 10);

		int index = 0;
		for (const Particle *p = ring->GetFirstParticle(); p; p = p->Next(), index++)
		{
			const MaterializeParticle *point = static_cast<const MaterializeParticle *>(p);
			if (index == 0)
			{
				EXPECT_EQ(point->emitTime, 0);
			}
			else if (scripted)
			{
				EXPECT_EQ(point->emitTime, 999);
			}

			EXPECT_GE(point->emitTime, 0);
			EXPECT_LE(point->emitTime, 999);
			EXPECT_NEAR(std::hypot(point->position.x - 2.0F, point->position.y - 3.0F), 0.5F, 1e-5F);
			EXPECT_EQ(point->position.z, 4.0F);
			EXPECT_NEAR(point->position.x, 2.0F + 0.5F * std::cos(point->angle), 1e-5F);
			EXPECT_EQ(point->velocity, Vector3D(0.0F, 0.0F, 0.002F));
		}

		// A second preprocess keeps the one ring.
		ring->Preprocess();
		EXPECT_EQ(ring->GetLiveParticleCount(), 10);
		delete ring;
	}
}

TEST_F(MaterializeTest, SparklesStopWhenTheRingHasNotBeenDrawnForHalfASecond)
{
	// Only the first point is under way in the first second; it sheds dt / 4 sparkles a frame.
	TestSupport::ScriptedRandom script;
	MaterializeParticleSystem *ring = AddNode(NewRing());

	Frame(16);
	EXPECT_EQ(ring->GetLiveParticleCount(), 10 + 4);
	const Particle *sparkle = ring->GetLastParticle();
	EXPECT_EQ(sparkle->color, ColorRGBA(0.2F, 1.0F, 0.3F, 1.0F));
	EXPECT_LT(sparkle->velocity.z, 0.0F);

	// Unseen, the time since render is 16 (k − 1) ms at the k-th frame: sheds through k = 32 (496 ms).
	for (int frame = 0; frame < 32; frame++) Frame(16, false);
	int32 count = ring->GetLiveParticleCount();
	EXPECT_EQ(count, 10 + 4 + 32 * 4);
	for (int frame = 0; frame < 8; frame++) Frame(16, false);
	EXPECT_EQ(ring->GetLiveParticleCount(), count);

	// A long frame still sheds at least one.
	Frame(2);
	Frame(2);
	EXPECT_EQ(ring->GetLiveParticleCount(), count + 1);
}

TEST_F(MaterializeTest, RingIsDeletedWhenItsLastParticleDies)
{
	MaterializeParticleSystem *ring = AddNode(NewRing());
	Link<Node> link(ring);

	// Delays below 1000 ms, lifetimes of 1000 ms, sparkles of 1000 ms shed up to the last ring frame.
	int frames = 0;
	while ((link.GetTarget()) && (frames < 200))
	{
		Frame(16);
		frames++;
	}

	EXPECT_EQ(link.GetTarget(), nullptr);
	EXPECT_GT(frames * 16, 1000);
	EXPECT_LE(frames * 16, 3000 + 16);
}
