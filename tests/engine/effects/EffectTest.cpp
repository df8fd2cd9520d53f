// The inert effects and lights, and the flash controller that fades a light and then removes it (and is no part of a save).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/C4Effect.h"
#include "effects/C4FlashController.h"
#include "effects/C4Light.h"
#include "core/C4Time.h"
#include "support/CodeWorldTest.h"
#include "support/UserFolder.h"

using namespace C4;

namespace
{
	using EffectTest = TestSupport::CodeWorldTest;

	// An engine on the test data, saving in a folder of its own.
	class FlashSaveTest : public TestSupport::EngineTest
	{
		protected:

			TestSupport::UserFolder userFolder;

			void SetUp() override
			{
				StartEngine(16, 1, TestSupport::GetTestDataFolder());
				TheEngine->SetUserFolder(userFolder.GetPath().c_str());
			}

			void TearDown() override
			{
				StopEngine();
			}

			std::vector<char> SaveBytes(const char *name) const
			{
				std::ifstream file(std::filesystem::path(userFolder.GetPath()) / "Save" / (std::string(name) + ".sav"), std::ios::binary);
				return (std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
			}

			static int32 CountLights()
			{
				int32 count = 0;
				Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
				for (const Node *node = root; node; node = node->GetNextNode(root)) count += (node->GetNodeType() == kNodeLight);
				return (count);
			}
	};
}

TEST_F(EffectTest, FlashFadesOverItsTimeThenDeletesItsLight)
{
	PointLight *light = new PointLight(ColorRGB(2.0F, 2.0F, 2.0F), 4.0F);
	light->SetLightFlags(2);
	light->SetController(new FlashController(ColorRGB(2.0F, 2.0F, 2.0F), 0.75F, 300));
	Link<Node> link(light);
	AddNode(light);

	// It starts at colour × intensity and falls in a straight line.
	EXPECT_FLOAT_EQ(light->GetLightColor().red, 1.5F);
	Frames(5);
	EXPECT_FLOAT_EQ(light->GetLightColor().green, 1.5F * (1.0F - 80.0F / 300.0F));
	EXPECT_EQ(light->GetLightFlags(), 2U);

	// 18 frames of 16 ms are 288 ms: still there; the 19th reaches 304 ms and takes the light away.
	Frames(13);
	ASSERT_NE(link.GetTarget(), nullptr);
	EXPECT_GT(light->GetLightColor().blue, 0.0F);
	Frames(1);
	EXPECT_EQ(link.GetTarget(), nullptr);
	EXPECT_EQ(GetRoot()->GetSubnodeCount(), 0);
}

TEST_F(EffectTest, FlashOnANodeThatIsNoLightLeavesItAlone)
{
	Node *node = AddNode(new Node);
	node->SetController(new FlashController(ColorRGB(1.0F, 1.0F, 1.0F), 1.0F, 16));
	node->Preprocess();
	Frames(5);
	EXPECT_EQ(GetRoot()->GetFirstSubnode(), node);
}

TEST_F(EffectTest, EffectReferencesZonesOnceAndForgetsThoseThatGo)
{
	QuadEffect *quad = AddNode(new QuadEffect(0.25F, K::opaque, "game/Chat"));
	EXPECT_EQ(quad->GetRenderableState(), 1U);
	EXPECT_EQ(quad->GetNodeSubtype(), Type(kEffectQuad));

	Zone *nearZone = AddNode(new Zone);
	Zone *farZone = new Zone;
	AddNode(farZone);

	quad->AddEffectReference(nearZone);
	quad->AddEffectReference(nearZone);
	quad->AddEffectReference(farZone);
	quad->AddEffectReference(nullptr);
	EXPECT_EQ(quad->GetEffectReferenceCount(), 2);

	delete farZone;
	EXPECT_EQ(quad->GetEffectReferenceCount(), 1);
	EXPECT_TRUE(quad->EffectReferenced(nearZone));
	EXPECT_FALSE(quad->EffectReferenced(nullptr));
}

TEST_F(FlashSaveTest, AFlashInProgressIsLeftOutOfTheSaveAndTheRestoredWorldSavesTheSameBytes)
{
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);
	int32 lights = CountLights();

	// An explosion's flash, halfway through.
	PointLight *light = new PointLight(ColorRGB(2.0F, 1.0F, 0.2F), 8.0F);
	light->SetLightFlags(2);
	light->SetController(new FlashController(ColorRGB(2.0F, 1.0F, 0.2F), 0.5F, 300));
	TheWorldMgr->GetWorld()->GetRootNode()->AppendNewSubnode(light);

	// A controller nothing registers could not come back, so its node is saved without it.
	Node *inert = new Node;
	inert->SetNodeName("Inert");
	inert->SetController(new FlashController(ColorRGB(1.0F, 1.0F, 1.0F), 1.0F, 16));
	TheWorldMgr->GetWorld()->GetRootNode()->AppendNewSubnode(inert);
	RunFrames(10);
	ASSERT_EQ(CountLights(), lights + 1);

	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("flash"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("flash"), kEngineOkay);
	EXPECT_EQ(CountLights(), lights);
	EXPECT_FALSE(GetReports().Contains("'FLSH' is not registered"));
	RunFrames(30);
	EXPECT_EQ(CountLights(), lights);

	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("again"), kEngineOkay);
	std::vector<char> first = SaveBytes("flash");
	ASSERT_FALSE(first.empty());
	EXPECT_EQ(SaveBytes("again"), first);
}
