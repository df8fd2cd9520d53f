// The torch's smoke column: puff fading, spin over long frames, emission while seen, the fire link and packing.

#include <cmath>
#include <cstring>
#include <vector>

#include "game/effects/SmokeParticleSystem.h"
#include "world/C4Packing.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	using SmokeTest = TestSupport::ParticleWorldTest;
}

TEST_F(SmokeTest, PuffFadesInHoldsHalfAndFadesOut)
{
	SmokeParticleSystem *smoke = AddNode(new SmokeParticleSystem(0.5F, 3.0F), Point3D(0.0F, 0.0F, 2.0F));
	EXPECT_EQ(smoke->GetEffectRenderable()->GetBlendState(), 181U);

	// The first frame emits, after the puffs have been animated: the new puff is untouched.
	Frame(100);
	const Particle *puff = smoke->GetFirstParticle();
	ASSERT_NE(puff, nullptr);
	EXPECT_EQ(puff->lifeTime, 3500);
	EXPECT_FLOAT_EQ(puff->color.alpha, 0.0F);
	EXPECT_EQ(puff->position, Point3D(0.0F, 0.0F, 2.0F));

	struct Step
	{
		int32 age;
		float alpha;
	};

	int32 age = 0;
	for (const Step& step : {Step{200, 0.2F}, Step{500, 0.5F}, Step{1500, 0.5F}, Step{2000, 0.375F}, Step{2500, 0.25F}})
	{
		while (age < step.age)
		{
			Frame(100);
			age += 100;
		}

		EXPECT_FLOAT_EQ(puff->color.alpha, step.alpha) << "at " << step.age << " ms";
	}

	// The first puff comes at once, the second 300 ms of frame time later (the overshoot is not carried below 0),
	// then one every 300 ms: nine in 26 frames.
	EXPECT_EQ(smoke->GetLiveParticleCount(), 9);
}

TEST_F(SmokeTest, SpinWrapsInThirtyTwoBitsOverLongFrames)
{
	TestSupport::ScriptedRandom script;
	SmokeParticleSystem *smoke = AddNode(new SmokeParticleSystem(0.5F, 3.0F));
	Frame(16);
	SmokeParticle *puff = static_cast<SmokeParticle *>(smoke->GetFirstParticle());
	ASSERT_EQ(puff->spinRate, 29999);

	uint32 before = puff->orientation;
	Frame(3400);
	EXPECT_EQ(puff->orientation, before + 29999U * 3400U * 32U);

	puff->spinRate = -30000;
	before = puff->orientation;
	Frame(90);
	EXPECT_EQ(puff->orientation, before - 30000U * 90U * 32U);
}

TEST_F(SmokeTest, EmissionStopsASecondAfterTheLastRender)
{
	SmokeParticleSystem *smoke = AddNode(new SmokeParticleSystem(0.5F, 3.0F), Point3D(100.0F, 0.0F, 0.0F));

	// Frames of 100 ms: the time since render reaches 1000 ms at the eleventh unseen frame.
	for (int frame = 0; frame < 10; frame++) Frame(100, false);
	int32 count = smoke->GetLiveParticleCount();
	EXPECT_EQ(count, 4);
	for (int frame = 0; frame < 10; frame++) Frame(100, false);
	EXPECT_EQ(smoke->GetLiveParticleCount(), count);

	// Seen again, it goes on where its timer stopped: 200 ms left.
	Frame(100);
	Frame(100);
	EXPECT_EQ(smoke->GetLiveParticleCount(), count);
	Frame(100);
	EXPECT_EQ(smoke->GetLiveParticleCount(), count + 1);
}

TEST_F(SmokeTest, SmokeOverAFireDrawsWithItAndPacksItsShape)
{
	FireEffect *fire = AddNode(new FireEffect(0.25F, 1.0F, 1.0F, 3, "texture/Flame"));
	SmokeParticleSystem *smoke = new SmokeParticleSystem(0.5F, 3.0F);
	fire->AppendNewSubnode(smoke);
	EXPECT_EQ(smoke->GetEffectRenderable()->GetLinkedRenderable(), fire->GetEffectRenderable());

	BoundingSphere sphere;
	ASSERT_TRUE(smoke->CalculateBoundingSphere(&sphere));
	EXPECT_EQ(sphere.center, Point3D(0.0F, 0.0F, 1.5F));
	EXPECT_FLOAT_EQ(sphere.radius, std::sqrt(0.25F + 2.25F));

	Frame(100);
	Frame(300);
	std::vector<uint8> bytes;
	Packer packer(&bytes);
	smoke->Pack(packer, 0);

	// A chunk of a later version ahead of the terminator is stepped over.
	bytes.resize(bytes.size() - 8);
	packer << ChunkHeader('late', 4) << 7;
	packer.WriteTerminator();

	SmokeParticleSystem copy(0.0F, 0.0F);
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(copy.Unpack(unpacker, 0));
	EXPECT_EQ(copy.GetSmokeRadius(), 0.5F);
	EXPECT_EQ(copy.GetSmokeHeight(), 3.0F);
	ASSERT_EQ(copy.GetLiveParticleCount(), 2);
	EXPECT_EQ(static_cast<const SmokeParticle *>(copy.GetLastParticle())->spinRate, static_cast<const SmokeParticle *>(smoke->GetLastParticle())->spinRate);

	// A shape beyond the world's range is refused whole: no particles and the shape it had.
	std::vector<uint8> bad;
	Packer badPacker(&bad);
	smoke->Pack(badPacker, 0);
	float huge = 2.0e6F;
	std::memcpy(&bad[bad.size() - 16], &huge, 4);

	SmokeParticleSystem refused(0.25F, 1.0F);
	Unpacker badUnpacker(bad.data(), static_cast<uint32>(bad.size()));
	EXPECT_FALSE(refused.Unpack(badUnpacker, 0));
	EXPECT_EQ(refused.GetFirstParticle(), nullptr);
	EXPECT_EQ(refused.GetParticlePool()->GetFreeCount(), SmokeParticleSystem::kMaxParticleCount);
	EXPECT_EQ(refused.GetSmokeRadius(), 0.25F);
}
