// The night world with every ambient system, loaded by type from its file with their settings and emitters, run,
// saved and restored: settings and drops come back, the sky and the flame system are built again; a drop that leaves
// the world's range is gone before it can reach a save.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cameras/C4Camera.h"
#include "core/C4Engine.h"
#include "core/C4StringTable.h"
#include "core/C4Text.h"
#include "effects/C4Emitter.h"
#include "game/effects/DropletParticleSystem.h"
#include "game/effects/ParticleRegistrations.h"
#include "game/effects/RainParticleSystem.h"
#include "game/effects/StarFieldParticleSystem.h"
#include "game/effects/WaterParticleSystem.h"
#include "world/C4World.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	class AmbientWorldTest : public TestSupport::EngineTest
	{
		protected:

			std::filesystem::path userFolder;

			void SetUp() override
			{
				EngineTest::SetUp();
				userFolder = std::filesystem::temp_directory_path() / ("varnu-ambient-test-" + std::to_string(getpid()));
				std::filesystem::remove_all(userFolder);
				TheEngine->SetUserFolder(userFolder.c_str());
			}

			void TearDown() override
			{
				EngineTest::TearDown();
				std::filesystem::remove_all(userFolder);
			}

			// The world's systems drawn every frame from a camera of its own.
			void Watch()
			{
				Camera *camera = new Camera('tcam');
				TheWorldMgr->GetWorld()->GetRootNode()->AppendNewSubnode(camera);
				TheWorldMgr->GetWorld()->SetCamera(camera);
			}

			template <class T> T *Find(const char *name) const
			{
				Node *root = TheWorldMgr->GetWorld()->GetRootNode();
				for (Node *node = root; node; node = node->GetNextNode(root))
				{
					if (Text::CompareText(node->GetNodeName(), name)) return (dynamic_cast<T *>(node));
				}

				return (nullptr);
			}
	};
}

TEST_F(AmbientWorldTest, TheNightWorldRunsSavesAndRestoresItsWeather)
{
	StringTable table("game/Game");
	ParticleRegistrations registrations(table);

	ASSERT_EQ(TheWorldMgr->LoadWorld("world/Night"), kEngineOkay);
	Watch();

	BurningRainParticleSystem *burning = Find<BurningRainParticleSystem>("BurningRain");
	ASSERT_NE(burning, nullptr);
	EXPECT_EQ(burning->GetBurnPercent(), 20);
	EXPECT_EQ(burning->GetFireballTimeMin(), 2500);
	EXPECT_EQ(burning->GetFireballTimeMax(), 6000);
	ASSERT_NE(burning->GetConnectedEmitter(), nullptr);
	ASSERT_NE(burning->GetFlameSystem(), nullptr);
	EXPECT_EQ(Find<StarFieldParticleSystem>("Sky")->GetLiveParticleCount(), 9096);
	EXPECT_NE(Find<MistParticleSystem>("Mist")->GetWaterColor(), ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F));

	RunFrames(120);
	RainParticleSystem *rain = Find<RainParticleSystem>("Rain");
	DropletParticleSystem *drips = Find<DropletParticleSystem>("Drips");
	int32 rainDrops = rain->GetLiveParticleCount();
	int32 dripDrops = drips->GetLiveParticleCount();
	EXPECT_GT(rainDrops, 1000);
	EXPECT_GT(dripDrops, 0);
	EXPECT_GT(Find<SplashParticleSystem>("Splash")->GetLiveParticleCount(), 0);
	EXPECT_GT(burning->GetFlameSystem()->GetLiveParticleCount(), 0);
	ColorRGBA minColor = rain->GetMinColor();
	ColorRGBA mistColor = Find<MistParticleSystem>("Mist")->GetWaterColor();

	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("night"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("night"), kEngineOkay);

	// The drops and settings come back; stars and flames are not saved, the sky and the flame system are made again.
	rain = Find<RainParticleSystem>("Rain");
	ASSERT_NE(rain, nullptr);
	EXPECT_EQ(rain->GetLiveParticleCount(), rainDrops);
	EXPECT_EQ(rain->GetMinColor(), minColor);
	EXPECT_EQ(Find<DropletParticleSystem>("Drips")->GetLiveParticleCount(), dripDrops);
	EXPECT_EQ(Find<MistParticleSystem>("Mist")->GetWaterColor(), mistColor);
	EXPECT_EQ(Find<StarFieldParticleSystem>("Sky")->GetLiveParticleCount(), 9096);

	burning = Find<BurningRainParticleSystem>("BurningRain");
	ASSERT_NE(burning, nullptr);
	EXPECT_EQ(burning->GetBurnPercent(), 20);
	EXPECT_EQ(burning->GetFireballTimeMax(), 6000);
	ASSERT_NE(burning->GetConnectedEmitter(), nullptr);
	EXPECT_EQ(burning->GetConnectedEmitter(), Find<Emitter>("FireCloud"));
	ASSERT_NE(burning->GetFlameSystem(), nullptr);
	EXPECT_EQ(burning->GetSubnodeCount(), 1);

	Watch();
	RunFrames(10);
	EXPECT_GT(burning->GetFlameSystem()->GetLiveParticleCount(), 0);
}

TEST_F(AmbientWorldTest, ParticlesThatLeaveTheWorldsRangeDieAndTheSaveStaysReadable)
{
	StringTable table("game/Game");
	ParticleRegistrations registrations(table);
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/Night"), kEngineOkay);
	Watch();
	RunFrames(120);

	// One particle of each system just inside the bound and flying out of it, as a saved game may send one.
	const char *const names[] = {"Rain", "Drips", "Splash"};
	for (const char *name : names)
	{
		SCOPED_TRACE(name);
		ParticleSystem *system = Find<ParticleSystem>(name);
		ASSERT_NE(system, nullptr);
		ASSERT_NE(system->GetFirstParticle(), nullptr);
		Particle *stray = system->GetFirstParticle();
		if (system == Find<DropletParticleSystem>("Drips")) static_cast<DropletParticle *>(stray)->landed = false;
		stray->lifeTime = 100000;
		stray->position.Set(0.0F, 0.0F, kMaxWorldValue - 10.0F);
		stray->velocity.Set(0.0F, 0.0F, 5.0F);
	}

	RunFrames(4);
	for (const char *name : names)
	{
		SCOPED_TRACE(name);
		int32 outside = 0;
		for (const Particle *particle = Find<ParticleSystem>(name)->GetFirstParticle(); particle; particle = particle->Next())
		{
			outside += !InWorldRange(particle->radius, particle->position, particle->velocity);
		}

		EXPECT_EQ(outside, 0);
	}

	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("stray"), kEngineOkay);
	EXPECT_EQ(TheWorldMgr->RestoreDeltaWorld("stray"), kEngineOkay);
	EXPECT_GT(Find<ParticleSystem>("Drips")->GetLiveParticleCount(), 0);
}
