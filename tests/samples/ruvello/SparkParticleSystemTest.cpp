// The spark burst: how many sparks, their ranges, the bounce at z = 0, the fade and the end.

#include "core/C4Time.h"
#include "support/RuvelloTestSupport.h"
#include "SparkParticleSystem.h"

using namespace C4;
using Ruvello::SparkParticleSystem;

namespace
{
	// The position is set before the append because the burst is emitted during the append, at the
	// world position the node has then. The node stays in the world's tree, so callers do not
	// delete the result.
	SparkParticleSystem *AddSparks(World *world, int32 count, const Point3D& position)
	{
		SparkParticleSystem *sparks = new SparkParticleSystem(count);
		sparks->SetNodePosition(position);
		world->GetRootNode()->AppendNewSubnode(sparks);
		return (sparks);
	}
}

TEST_F(RuvelloTest, BurstEmitsAtMostOneHundredWithinRange)
{
	SparkParticleSystem *sparks = AddSparks(world, 150, Point3D(1.0F, 2.0F, 3.0F));
	// 150 sparks were asked for; the count is cut to 100.
	EXPECT_EQ(sparks->GetLiveParticleCount(), 100);
	EXPECT_EQ(sparks->GetParticleStyle(), 1);
	EXPECT_EQ(sparks->GetTextureName(), nullptr);

	for (const Particle *particle = sparks->GetFirstParticle(); particle; particle = particle->Next())
	{
		EXPECT_GE(particle->lifeTime, 500);
		EXPECT_LE(particle->lifeTime, 1249);
		EXPECT_LE(Magnitude(particle->velocity), 0.004F);
		EXPECT_FLOAT_EQ(particle->radius, 0.025F);
		EXPECT_EQ(particle->color, ColorRGBA(1.0F, 1.0F, 0.1F, 1.0F));
		EXPECT_EQ(particle->position, Point3D(1.0F, 2.0F, 3.0F));
		EXPECT_EQ(particle->emitTime, 0);
	}

	// Preprocessing again does not emit a second burst.
	sparks->Preprocess();
	EXPECT_EQ(sparks->GetLiveParticleCount(), 100);

	BoundingSphere sphere;
	EXPECT_TRUE(sparks->CalculateBoundingSphere(&sphere));
	// The radius is fixed rather than fitted to the sparks. At 0.004 per millisecond for 1249
	// milliseconds, the start velocity alone carries a spark about 5 units.
	EXPECT_FLOAT_EQ(sphere.radius, 20.0F);
}

TEST_F(RuvelloTest, BurstCentreIsTheWorldPositionUnderItsParent)
{
	Node *parent = new Node;
	parent->SetNodePosition(Point3D(10.0F, 0.0F, 0.0F));
	world->GetRootNode()->AppendNewSubnode(parent);

	SparkParticleSystem *sparks = new SparkParticleSystem(3);
	sparks->SetNodePosition(Point3D(0.0F, 1.0F, 0.0F));
	parent->AppendNewSubnode(sparks);

	// Particles hold world positions: (10, 0, 0) + (0, 1, 0). Using the node's own position would
	// give (0, 1, 0).
	EXPECT_EQ(sparks->GetFirstParticle()->position, Point3D(10.0F, 1.0F, 0.0F));
}

TEST_F(RuvelloTest, SparkCrossingTheFloorBouncesUpAtHalfItsSpeed)
{
	SparkParticleSystem *sparks = AddSparks(world, 1, Point3D(0.0F, 0.0F, 0.5F));
	Particle *particle = sparks->GetFirstParticle();
	ASSERT_NE(particle, nullptr);
	// The emitted values vary, so the test sets its own: the spark's lower edge is 0.002 above the
	// floor, and one millisecond at -0.004 takes it through.
	particle->position.z = 0.025F + 0.002F;
	particle->velocity.Set(0.0F, 0.0F, -0.004F);
	particle->lifeTime = 1000;

	TheTimeMgr->SetDeltaTime(1, 1.0F);
	EXPECT_TRUE(sparks->AnimateParticles());

	EXPECT_NEAR(particle->velocity.z, 0.002F, 1.0e-5F);
	float after = 0.027F + (-0.004F + K::gravity) - 0.025F;
	EXPECT_NEAR(particle->position.z, 0.05F - after, 1.0e-6F);
}

TEST_F(RuvelloTest, SparksFadeInTheirLastHundredMillisecondsAndTheBurstDeletesItself)
{
	SparkParticleSystem *sparks = AddSparks(world, 2, Point3D(0.0F, 0.0F, 3.0F));
	Particle *first = sparks->GetFirstParticle();
	Particle *second = first->Next();
	// After 60 milliseconds the first spark has 90 left, and 90 / 100 gives alpha 0.9. The second
	// has 940 left, more than 100, so it stays opaque.
	first->lifeTime = 150;
	second->lifeTime = 1000;

	TheTimeMgr->SetDeltaTime(60, 60.0F);
	EXPECT_TRUE(sparks->AnimateParticles());
	EXPECT_EQ(first->lifeTime, 90);
	EXPECT_FLOAT_EQ(first->color.alpha, 0.9F);
	EXPECT_FLOAT_EQ(second->color.alpha, 1.0F);

	TheTimeMgr->SetDeltaTime(90, 90.0F);
	EXPECT_TRUE(sparks->AnimateParticles());
	// The first spark's lifetime reaches exactly 0 here, and that already removes it.
	EXPECT_EQ(sparks->GetLiveParticleCount(), 1);
	EXPECT_EQ(sparks->GetFirstParticle(), second);

	// The system deletes itself during a move, so the raw pointer cannot be tested afterwards; the
	// link turns null when its target goes. The second spark has 1000 - 150 = 850 milliseconds
	// left, about 54 moves of 16, well inside the limit of 100.
	Link<Node> link(sparks);
	TheTimeMgr->SetDeltaTime(16, 16.0F);
	for (int i = 0; (i < 100) && (link.GetTarget()); i++) world->Move();
	EXPECT_EQ(link.GetTarget(), nullptr);
	EXPECT_EQ(world->GetParticleSystemList().GetElementCount(), 0);
}

TEST_F(RuvelloTest, RegistrationMadeSystemBurstsTheDefaultAndStays)
{
	const ParticleSystemRegistration *registration = ParticleSystemRegistration::Find('sprk');
	ASSERT_NE(registration, nullptr);

	ParticleSystem *system = registration->Construct();
	ASSERT_NE(system, nullptr);
	world->GetRootNode()->AppendNewSubnode(system);

	EXPECT_EQ(static_cast<SparkParticleSystem *>(system)->GetSparkCount(), SparkParticleSystem::kDefaultSparkCount);
	EXPECT_EQ(system->GetLiveParticleCount(), SparkParticleSystem::kDefaultSparkCount);
	// Unlike the burst of a collider hit, this system lacks the self-destruct flag, so it must
	// outlive its sparks.
	EXPECT_EQ(system->GetParticleSystemFlags(), 0U);

	Link<Node> link(system);
	// 100 moves of 16 milliseconds make 1600, longer than the longest spark lifetime of 1249.
	for (int i = 0; i < 100; i++) world->Move();
	EXPECT_NE(link.GetTarget(), nullptr);
	EXPECT_EQ(system->GetLiveParticleCount(), 0);
}
