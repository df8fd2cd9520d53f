// The three explosions: one design behind three type codes, so every case runs for each of them.

#include <vector>

#include "game/effects/ExplosionParticleSystem.h"
#include "world/C4Packing.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	// Adding an explosion to the test world already sets off its burst; the tests then step time
	// with Frame and read the particle list. Embers and the puffs they shed share that list and
	// are told apart by smokeTimer alone: 0 or more on an ember, kSmokePuff on a puff. Tests reach
	// the fixture through this-> because their base class depends on the type parameter.
	template <class T> class ExplosionTest : public TestSupport::ParticleWorldTest
	{
		protected:

			T *AddExplosion(const Point3D& position = Point3D(1.0F, 2.0F, 3.0F))
			{
				return (AddNode(new T, position));
			}

			// The pointers are a snapshot: puffs shed by a later frame are missing from it, and a
			// freed particle leaves its pointer stale, so take a new one after each Frame.
			static std::vector<const ExplosionParticle *> Records(const ParticleSystem *system)
			{
				std::vector<const ExplosionParticle *> records;
				for (const Particle *p = system->GetFirstParticle(); p; p = p->Next()) records.push_back(static_cast<const ExplosionParticle *>(p));
				return (records);
			}

			static int CountPuffs(const ParticleSystem *system)
			{
				int count = 0;
				for (const ExplosionParticle *p : Records(system)) count += (p->smokeTimer == ExplosionParticle::kSmokePuff);
				return (count);
			}
	};

	using ExplosionTypes = ::testing::Types<FireballExplosionParticleSystem, GrenadeExplosionParticleSystem, RocketExplosionParticleSystem>;
	TYPED_TEST_SUITE(ExplosionTest, ExplosionTypes);
}

TYPED_TEST(ExplosionTest, BurstThrowsFortyEmbersOnceAndIsLeftOutOfSaves)
{
	TypeParam *explosion = this->AddExplosion();
	EXPECT_EQ(explosion->GetParticleSystemType(), TypeParam::kParticleSystemType);
	EXPECT_EQ(explosion->GetParticleSystemFlags(), kParticleSystemSelfDestruct);
	EXPECT_EQ(explosion->GetEffectRenderable()->GetBlendState(), 181U);
	EXPECT_STREQ(explosion->GetTextureName(), "texture/Trail");
	EXPECT_NE(explosion->GetNodeFlags() & kNodeNonpersistent, 0U);

	auto records = this->Records(explosion);
	ASSERT_EQ(records.size(), 40U);
	for (const ExplosionParticle *p : records)
	{
		EXPECT_GE(p->lifeTime, 200);
		EXPECT_LE(p->lifeTime, 999);
		EXPECT_EQ(p->position, Point3D(1.0F, 2.0F, 3.0F));
		EXPECT_GE(Magnitude(p->velocity), 0.001F - 1e-6F);
		EXPECT_LE(Magnitude(p->velocity), 0.016F + 1e-6F);
		EXPECT_EQ(p->orientation & 0x00FFFFFFU, 0U);
		EXPECT_EQ(p->smokeTimer, 0);
	}

	// A second burst here would make 80 particles.
	explosion->Preprocess();
	EXPECT_EQ(explosion->GetLiveParticleCount(), 40);

	BoundingSphere sphere;
	ASSERT_TRUE(explosion->CalculateBoundingSphere(&sphere));
	EXPECT_FLOAT_EQ(sphere.radius, 25.15F);
}

TYPED_TEST(ExplosionTest, EmbersShedOnePuffPerThirtyTwoMillisecondsAndCarryTheRest)
{
	struct Case
	{
		int32 dt;
		int puffsPerEmber;
		int32 timerLeft;
	};

	// Timers start at 0, so 100 ms give 100 / 32 = 3 puffs and leave 4 ms, while 31 ms fall just
	// short of the first puff.
	for (const Case& c : {Case{31, 0, 31}, Case{32, 1, 0}, Case{100, 3, 4}})
	{
		SCOPED_TRACE(c.dt);
		TestSupport::ScriptedRandom script;
		TypeParam *explosion = this->AddExplosion();
		this->Frame(c.dt);

		EXPECT_EQ(this->CountPuffs(explosion), 40 * c.puffsPerEmber);
		int agedPuffs = 0;
		for (const ExplosionParticle *p : this->Records(explosion))
		{
			if (p->smokeTimer >= 0)
			{
				EXPECT_EQ(p->smokeTimer, c.timerLeft);
			}
			else
			{
				// With the scripted random a puff starts at 1249 ms, so after a 100 ms frame it
				// must stand at 1149.
				agedPuffs += (p->lifeTime == 1249 - c.dt);
			}
		}

		// The walk goes on to the puffs appended behind it and ages them in the same pass.
		EXPECT_EQ(agedPuffs, 40 * c.puffsPerEmber);
		delete explosion;
	}
}

TYPED_TEST(ExplosionTest, FadingEmberPassesItsAlphaToItsPuffs)
{
	TestSupport::ScriptedRandom script;
	TypeParam *explosion = this->AddExplosion();
	// The 32 ms frame below leaves 400 ms, where the ember is already fading, and is just long
	// enough for one puff per ember.
	for (const ExplosionParticle *p : this->Records(explosion)) const_cast<ExplosionParticle *>(p)->lifeTime = 432;

	this->Frame(32);
	const ExplosionParticle *ember = static_cast<const ExplosionParticle *>(explosion->GetFirstParticle());
	EXPECT_EQ(ember->lifeTime, 400);
	EXPECT_FLOAT_EQ(ember->color.alpha, 0.8F);

	// Puffs are appended behind the embers, so the last record is a puff, grown in its first frame
	// from 0.2 to 0.232.
	const ExplosionParticle *lastPuff = static_cast<const ExplosionParticle *>(explosion->GetLastParticle());
	ASSERT_EQ(lastPuff->smokeTimer, ExplosionParticle::kSmokePuff);
	EXPECT_FLOAT_EQ(lastPuff->color.alpha, 0.8F);
	EXPECT_FLOAT_EQ(lastPuff->radius, 0.2F + 32.0F * 0.001F);
}

TYPED_TEST(ExplosionTest, ParticlesAtExactlyZeroAreFreedAndTheEmptySystemIsDeleted)
{
	TypeParam *explosion = this->AddExplosion();
	// The link turns null when its node is deleted, so the test can see the deletion without
	// touching the explosion pointer, by then dangling.
	Link<Node> link(explosion);
	// 16 - 16 is exactly 0, and 16 ms are too short to shed a puff that would keep the system
	// alive.
	for (const ExplosionParticle *p : this->Records(explosion)) const_cast<ExplosionParticle *>(p)->lifeTime = 16;

	int32 before = this->world->GetParticleSystemList().GetElementCount();
	this->Frame(16);
	EXPECT_EQ(link.GetTarget(), nullptr);
	EXPECT_EQ(this->world->GetParticleSystemList().GetElementCount(), before - 1);
}

TYPED_TEST(ExplosionTest, PackedBurstComesBackWithItsSmokeTimers)
{
	TypeParam *explosion = this->AddExplosion();
	// In 40 ms each ember sheds one puff and keeps 8 ms, so the 80 packed records hold both kinds
	// and timers other than 0.
	this->Frame(40);

	std::vector<uint8> bytes;
	Packer packer(&bytes);
	explosion->Pack(packer, 0);

	TypeParam *copy = new TypeParam;
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(copy->Unpack(unpacker, 0));

	auto original = this->Records(explosion);
	auto restored = this->Records(copy);
	ASSERT_EQ(restored.size(), original.size());
	for (std::size_t k = 0; k < original.size(); k++)
	{
		EXPECT_EQ(restored[k]->smokeTimer, original[k]->smokeTimer);
		EXPECT_EQ(restored[k]->lifeTime, original[k]->lifeTime);
		EXPECT_EQ(restored[k]->position, original[k]->position);
		EXPECT_EQ(restored[k]->color, original[k]->color);
	}

	// A restored system does not burst again.
	this->AddNode(copy);
	EXPECT_EQ(copy->GetLiveParticleCount(), static_cast<int32>(original.size()));
}
