// Dripping water: the emission rate at short and odd frame times, a drop's fade-in, landing and splash dot, the
// frozen system while unseen or without an emitter, and packed drops.

#include <vector>

#include "effects/C4Emitter.h"
#include "game/effects/DropletParticleSystem.h"
#include "world/C4Packing.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	class DropletTest : public TestSupport::ParticleWorldTest
	{
		protected:

			Emitter *emitter = nullptr;

			// Drops from a box emitter of height h at the origin; the system at position.
			DropletParticleSystem *AddDroplets(float height, const Point3D& position = Point3D(0.0F, 0.0F, 0.0F))
			{
				emitter = AddNode(new BoxEmitter(Vector3D(1.0F, 1.0F, height)));
				DropletParticleSystem *system = AddNode(new DropletParticleSystem, position);
				system->SetConnectedEmitter(emitter);
				return (system);
			}
	};
}

TEST_F(DropletTest, DropsComeOnePerTwoMillisecondsOfFrameTimeAtMostSixteenAFrame)
{
	struct Row
	{
		int32 dt;
		int frames;
		int32 drops;
	};

	// Short and odd frames carry their leftover millisecond to the next; long ones are held to the cap.
	const Row rows[] = {{1, 100, 50}, {2, 50, 50}, {3, 40, 60}, {5, 7, 17}, {33, 4, 64}, {40, 5, 80}};
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.dt);
		DropletParticleSystem *system = AddDroplets(100.0F);
		for (int frame = 0; frame < row.frames; frame++)
		{
			Frame(row.dt);
			ASSERT_GE(system->GetEmitAccumulator(), 0);
			ASSERT_LT(system->GetEmitAccumulator(), DropletParticleSystem::kEmitInterval);
		}

		EXPECT_EQ(system->GetLiveParticleCount(), row.drops);
		delete system;
		delete emitter;
	}
}

TEST_F(DropletTest, ADropFadesInFallsAndSplashesNearTheSystem)
{
	TestSupport::ScriptedRandom script;
	DropletParticleSystem *system = AddDroplets(5.0F);

	// With the scripted random the drop starts on the emitter's axis and falls straight down.
	Frame(10);
	DropletParticle *drop = static_cast<DropletParticle *>(system->GetFirstParticle());
	ASSERT_NE(drop, nullptr);
	EXPECT_EQ(drop->position, Point3D(0.0F, 0.0F, 5.0F));
	EXPECT_FLOAT_EQ(drop->radius, 0.045F);
	EXPECT_EQ(drop->color, ColorRGBA(0.75F, 1.0F, 0.75F, 0.0F));

	for (int frame = 0; frame < 25; frame++) Frame(10);
	EXPECT_EQ(drop->lifeTime, 250);
	EXPECT_FLOAT_EQ(drop->color.alpha, 0.5F);
	for (int frame = 0; frame < 30; frame++) Frame(10);
	EXPECT_FLOAT_EQ(drop->color.alpha, 1.0F);
	EXPECT_FALSE(drop->landed);

	// It lands on the base: a splash dot that grows and fades over 250 ms.
	int frames = 0;
	while ((!drop->landed) && (frames++ < 200)) Frame(10);
	ASSERT_TRUE(drop->landed);
	EXPECT_NEAR(drop->position.z, 0.0F, 1.0e-5F);
	EXPECT_EQ(drop->lifeTime, 250);
	EXPECT_EQ(drop->radius, 0.02F);
	EXPECT_EQ(drop->velocity, Vector3D(0.0F, 0.0F, 0.0F));
	EXPECT_EQ(drop->color, ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F));

	Frame(10);
	EXPECT_FLOAT_EQ(drop->radius, 0.045F);
	for (int frame = 0; frame < 15; frame++) Frame(10);
	EXPECT_EQ(drop->lifeTime, 90);
	EXPECT_FLOAT_EQ(drop->color.alpha, 0.9F);
	for (int frame = 0; frame < 8; frame++) Frame(10);
	EXPECT_EQ(system->GetFirstParticle(), drop);
	Frame(10);
	EXPECT_NE(system->GetFirstParticle(), drop);

	// Far from the system a drop that reaches the base leaves nothing.
	DropletParticleSystem *far = AddDroplets(0.5F, Point3D(3.0F, 0.0F, 0.0F));
	for (int frame = 0; frame < 100; frame++) Frame(10);
	for (const Particle *particle = far->GetFirstParticle(); particle; particle = particle->Next()) ASSERT_FALSE(static_cast<const DropletParticle *>(particle)->landed);
	EXPECT_LT(far->GetLiveParticleCount(), 100 * 5);
}

TEST_F(DropletTest, NothingMovesWhileUnseenOrWithoutItsEmitter)
{
	DropletParticleSystem *system = AddDroplets(5.0F);
	Frame(10);
	Frame(10, false);
	Point3D position = system->GetFirstParticle()->position;
	int32 count = system->GetLiveParticleCount();

	// Not drawn in the frame before: frozen, and nothing added.
	Frame(10);
	EXPECT_EQ(system->GetFirstParticle()->position, position);
	EXPECT_EQ(system->GetLiveParticleCount(), count);

	Frame(10);
	EXPECT_NE(system->GetFirstParticle()->position, position);

	// Its emitter gone, it stops at once and keeps what it has.
	delete emitter;
	EXPECT_EQ(system->GetConnectedEmitter(), nullptr);
	position = system->GetFirstParticle()->position;
	count = system->GetLiveParticleCount();
	Frame(10);
	Frame(10);
	EXPECT_EQ(system->GetFirstParticle()->position, position);
	EXPECT_EQ(system->GetLiveParticleCount(), count);
}

TEST_F(DropletTest, PackedDropsKeepWhetherTheyLanded)
{
	DropletParticleSystem *system = AddDroplets(5.0F);
	Frame(4);
	static_cast<DropletParticle *>(system->GetFirstParticle())->landed = true;

	std::vector<uint8> bytes;
	Packer packer(&bytes);
	system->Pack(packer, 0);

	// The flag is a whole word after the engine's fields; any value but 0 is true.
	DropletParticleSystem copy;
	{
		Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
		ASSERT_TRUE(copy.Unpack(unpacker, 0));
	}

	ASSERT_EQ(copy.GetLiveParticleCount(), 2);
	EXPECT_TRUE(static_cast<const DropletParticle *>(copy.GetFirstParticle())->landed);
	EXPECT_FALSE(static_cast<const DropletParticle *>(copy.GetLastParticle())->landed);

	std::vector<uint8> odd = bytes;
	// After the chunk header, the count and the first record's 14 engine words.
	std::size_t flagOffset = 8 + 4 + 14 * 4;
	ASSERT_EQ(odd[flagOffset], 1);
	odd[flagOffset] = 0;
	odd[flagOffset + 3] = 0x80;
	Unpacker unpacker(odd.data(), static_cast<uint32>(odd.size()));
	ASSERT_TRUE(copy.Unpack(unpacker, 0));
	EXPECT_TRUE(static_cast<const DropletParticle *>(copy.GetFirstParticle())->landed);
}
