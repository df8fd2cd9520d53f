// A burst of sparks checks the world's range in its own walk: a spark carried past it goes that frame, as from any
// other system, and the rest fly on.

#include <limits>
#include <vector>

#include "game/effects/SparksParticleSystem.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	using SparksParticleSystemTest = TestSupport::ParticleWorldTest;
}

TEST_F(SparksParticleSystemTest, ASparkCarriedPastTheWorldsRangeGoesTheSameFrame)
{
	BlastSparksParticleSystem *sparks = AddNode(new BlastSparksParticleSystem(Point3D(1.0F, 2.0F, 3.0F), Vector3D(0.0F, 0.0F, 1.0F)));
	ASSERT_EQ(sparks->GetLiveParticleCount(), 50);

	// Out of range by its position, its velocity or a value that is no number.
	std::vector<Particle *> kept;
	Particle *particle = sparks->GetFirstParticle();
	particle->position.x = 2.0e6F;
	particle = particle->Next();
	particle->velocity.y = -2.0e6F;
	particle = particle->Next();
	particle->position.z = std::numeric_limits<float>::quiet_NaN();
	for (particle = particle->Next(); particle; particle = particle->Next()) kept.push_back(particle);

	Frame(16);
	std::vector<Particle *> left;
	for (particle = sparks->GetFirstParticle(); particle; particle = particle->Next()) left.push_back(particle);
	EXPECT_EQ(left, kept);
	for (Particle *spark : left) EXPECT_NE(spark->position, Point3D(1.0F, 2.0F, 3.0F)) << "moved";
}
