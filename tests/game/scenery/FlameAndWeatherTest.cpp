// The flicker, the torch, the wind and the lightning in the scenery world: the colours they start from survive a
// save in the middle of their changes, the torch's fire, the first gust and the first burst come when they should,
// and values from settings, saves and messages are held to what the controllers can use.

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/C4Text.h"
#include "effects/C4Effect.h"
#include "effects/C4Light.h"
#include "network/C4Compression.h"
#include "world/C4Cloth.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"
#include "support/ArenaGameTest.h"

#include "game/effects/SmokeParticleSystem.h"
#include "game/scenery/FlickerController.h"
#include "game/scenery/LightningController.h"
#include "game/scenery/TorchController.h"
#include "game/scenery/WindController.h"

using namespace C4;

namespace
{
	class FlameAndWeatherTest : public ArenaTest::ArenaGameTest
	{
		protected:

			void SetUp() override
			{
				ArenaGameTest::SetUp();
				ASSERT_EQ(application->StartSinglePlayer("world/Scenery"), kEngineOkay);
			}

			template <class T> T *Find(const char *nodeName) const
			{
				Zone *root = GetWorld()->GetRootNode();
				for (Node *node = root; node; node = node->GetNextNode(root))
				{
					if (Text::CompareText(node->GetNodeName(), nodeName)) return (dynamic_cast<T *>(node->GetController()));
				}

				return (nullptr);
			}

			static Light *LightOf(const Controller *controller) { return (static_cast<Light *>(controller->GetTargetNode())); }

			// Saves and restores the running game, as the quick save and load do.
			void SaveAndRestore()
			{
				ASSERT_EQ(application->SaveGame("weather"), kEngineOkay);
				ASSERT_EQ(application->RestoreGame("weather"), kEngineOkay);
			}
	};

	const ColorRGB kLampColor(1.0F, 0.8F, 0.5F);
	const ColorRGB kTorchColor(1.0F, 0.6F, 0.2F);
	const ColorRGB kSkyColor(0.3F, 0.3F, 0.4F);
}

TEST_F(FlameAndWeatherTest, FlickerAndTorchKeepTheirBaseColourAndPlaceThroughARestore)
{
	RunFrames(37);
	FlickerController *flicker = Find<FlickerController>("Lamp");
	TorchController *torch = Find<TorchController>("WestTorchLight");
	ASSERT_NE(flicker, nullptr);
	ASSERT_NE(torch, nullptr);

	// Saved in the middle of a pulse and a tremble, so the lights are dimmed and moved.
	ASSERT_NE(LightOf(flicker)->GetLightColor(), kLampColor);
	SaveAndRestore();
	RunFrames(1);

	flicker = Find<FlickerController>("Lamp");
	torch = Find<TorchController>("WestTorchLight");
	ASSERT_NE(flicker, nullptr);
	ASSERT_NE(torch, nullptr);
	EXPECT_EQ(flicker->GetBaseColor(), kLampColor);
	EXPECT_EQ(flicker->GetHomePosition(), Point3D(-9.0F, 4.0F, 5.0F));
	EXPECT_EQ(torch->GetBaseColor(), kTorchColor);
	EXPECT_NEAR(torch->GetTorchOffset().z, 0.3F, 1.0e-6F);

	// Every frame stays within the pulse's reach of the base colour.
	for (int frame = 0; frame < 200; frame++)
	{
		RunFrames(1);
		float scale = LightOf(flicker)->GetLightColor().red / kLampColor.red;
		ASSERT_GE(scale, 0.5F - 1.0e-5F);
		ASSERT_LE(scale, 0.5F + flicker->GetIntensityRange() + 1.0e-5F);
		ASSERT_LE(Magnitude(LightOf(flicker)->GetNodePosition() - flicker->GetHomePosition()), flicker->GetTrembleRange() + 1.0e-5F);
	}
}

TEST_F(FlameAndWeatherTest, TorchBuildsItsFireOnlyBesideAFireLocator)
{
	TorchController *torch = Find<TorchController>("WestTorchLight");
	ASSERT_NE(torch, nullptr);
	Light *light = LightOf(torch);
	ASSERT_NE(torch->GetFireLocator(), nullptr);

	FireEffect *fire = torch->GetFireEffect();
	FlareEffect *flare = torch->GetFlareEffect();
	ASSERT_NE(fire, nullptr);
	ASSERT_NE(flare, nullptr);
	EXPECT_EQ(fire->GetSuperNode(), light->GetSuperNode());
	EXPECT_NEAR(fire->GetNodePosition().z, -0.1F, 1.0e-6F);
	ASSERT_NE(dynamic_cast<SmokeParticleSystem *>(fire->GetFirstSubnode()), nullptr);
	EXPECT_EQ(flare->GetFlareColor(), K::gray_90);
	EXPECT_NEAR(flare->GetNodePosition().z, 0.15F, 1.0e-6F);
	for (const Node *node : {static_cast<const Node *>(fire), static_cast<const Node *>(flare)}) EXPECT_TRUE(node->GetNodeFlags() & kNodeNonpersistent);

	// Sharp shadows become soft ones of the torch's radius.
	EXPECT_EQ(light->GetLightFlags(), static_cast<uint32>(kLightSoftShadow));
	EXPECT_FLOAT_EQ(light->GetSoftShadowRadius(), 0.02F);

	// A torch light with no fire locator beside it stays a plain light.
	PointLight *plain = new PointLight(kTorchColor, 5.0F);
	plain->SetNodePosition(Point3D(-8.0F, 0.0F, 3.0F));
	TorchController *inert = new TorchController;
	plain->SetController(inert);
	GetWorld()->GetRootNode()->AppendNewSubnode(plain);
	RunFrames(30);
	EXPECT_EQ(inert->GetFireLocator(), nullptr);
	EXPECT_EQ(inert->GetFireEffect(), nullptr);
	EXPECT_EQ(plain->GetLightColor(), kTorchColor);
	EXPECT_EQ(plain->GetNodePosition(), Point3D(-8.0F, 0.0F, 3.0F));
}

TEST_F(FlameAndWeatherTest, FlickerRangesAreHeldToTheirSettings)
{
	struct Row
	{
		float intensity, tremble;                 // as given
		float intensityHeld, trembleHeld;
	};

	const Row rows[] = {{0.3F, 0.02F, 0.3F, 0.02F}, {5.0F, 1.0F, 1.0F, 0.05F}, {-1.0F, 0.0F, 0.05F, 0.001F}};
	for (const Row& row : rows)
	{
		// Through the editor's setting and through saved data alike.
		FlickerController edited;
		FloatSetting intensity('INTS', row.intensity, nullptr, -10.0F, 10.0F, 0.1F);
		FloatSetting tremble('AMPL', row.tremble, nullptr, -10.0F, 10.0F, 0.1F);
		edited.SetSetting(&intensity);
		edited.SetSetting(&tremble);
		EXPECT_FLOAT_EQ(edited.GetIntensityRange(), row.intensityHeld);
		EXPECT_FLOAT_EQ(edited.GetTrembleRange(), row.trembleHeld);

		std::vector<uint8> bytes;
		Packer packer(&bytes);
		Controller('none').Pack(packer, 0);
		packer << ChunkHeader('parm', 8) << row.intensity << row.tremble;
		packer.WriteTerminator();
		FlickerController unpacked;
		Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
		unpacked.SetControllerFlags(0);
		ASSERT_TRUE(unpacked.Unpack(unpacker, 0));
		EXPECT_FLOAT_EQ(unpacked.GetIntensityRange(), row.intensityHeld);
		EXPECT_FLOAT_EQ(unpacked.GetTrembleRange(), row.trembleHeld);
	}

	// A text outside the range is refused, as the editor's slider would.
	FlickerController flicker;
	EXPECT_EQ(ApplySettingText(&flicker, 'INTS', "0.8"), kEngineOkay);
	EXPECT_EQ(ApplySettingText(&flicker, 'INTS', "3"), kSettingRefused);
	EXPECT_FLOAT_EQ(flicker.GetIntensityRange(), 0.8F);
}

TEST_F(FlameAndWeatherTest, LightningFirstBurstsAtTenSecondsAndGivesBackItsColour)
{
	LightningController *lightning = Find<LightningController>("Sky");
	ASSERT_NE(lightning, nullptr);
	Light *light = LightOf(lightning);

	// 16 ms frames: the countdown goes below 0 in the 626th.
	RunFrames(625);
	EXPECT_EQ(lightning->GetFlashCount(), 0);
	EXPECT_EQ(light->GetLightColor(), kSkyColor);
	RunFrames(2);
	EXPECT_GE(lightning->GetFlashCount(), 4);
	EXPECT_LE(lightning->GetFlashCount(), 7);
	EXPECT_GE(lightning->GetBurstCountdown(), 10000);
	EXPECT_LT(lightning->GetBurstCountdown(), 30000);

	// Saved in the middle of a flash: the restored light has its base colour, not the flash's, from its first frame.
	RunFrames(3);
	ASSERT_NE(light->GetLightColor(), kSkyColor);
	SaveAndRestore();
	RunFrames(1);
	lightning = Find<LightningController>("Sky");
	ASSERT_NE(lightning, nullptr);
	light = LightOf(lightning);
	EXPECT_EQ(lightning->GetBaseColor(), kSkyColor);
	EXPECT_EQ(light->GetLightColor(), kSkyColor);

	// A whole burst never darkens it and ends on the base colour exactly.
	RunFrames(627);
	ASSERT_NE(lightning->GetFlashCount(), 0);
	while (lightning->GetFlashCount() != 0)
	{
		RunFrames(1);
		const ColorRGB& color = light->GetLightColor();
		ASSERT_GE(color.blue, kSkyColor.blue);
		ASSERT_LE(color.blue, 1.0F);
	}

	EXPECT_EQ(light->GetLightColor(), kSkyColor);
}

TEST_F(FlameAndWeatherTest, TheFirstGustComesInTheFirstServerFrameAndABadOneIsRefused)
{
	WindController *wind = Find<WindController>("Banner");
	ASSERT_NE(wind, nullptr);
	ClothController *cloth = wind->GetClothController();
	ASSERT_NE(cloth, nullptr);
	EXPECT_EQ(cloth->GetWindVector(), Vector3D(0.0F, 0.0F, 0.0F));

	// Sent in the first frame, it arrives with the next frame's messages.
	RunFrames(1);
	EXPECT_GE(wind->GetGustCountdown(), 500);
	EXPECT_EQ(cloth->GetWindVector(), Vector3D(0.0F, 0.0F, 0.0F));
	RunFrames(1);
	Vector3D gust = cloth->GetWindVector();
	EXPECT_GE(gust.x, 0.004F);
	EXPECT_LT(gust.x, 0.012F);
	EXPECT_GE(gust.y, 0.001F);
	EXPECT_LT(gust.y, 0.005F);
	EXPECT_GE(gust.z, -0.007F);
	EXPECT_LT(gust.z, 0.007F);
	EXPECT_GE(wind->GetGustCountdown(), 500 - 16);
	EXPECT_LT(wind->GetGustCountdown(), 1500);

	// The cloth billows with it.
	RunFrames(60);
	EXPECT_GT(cloth->GetBillow().x, 0.0F);

	// A wind that is not finite does not come off the wire, and a cloth refuses one given it directly.
	constexpr float nan = std::numeric_limits<float>::quiet_NaN();
	uint8 buffer[12];
	Compressor compressor(buffer, sizeof(buffer));
	compressor << Vector3D(nan, 0.0F, 0.0F);
	WindMessage message(wind->GetControllerIndex());
	Decompressor data(buffer, sizeof(buffer));
	EXPECT_FALSE(message.Decompress(data));

	Vector3D before = cloth->GetWindVector();
	WindMessage infinite(wind->GetControllerIndex(), Vector3D(0.0F, std::numeric_limits<float>::infinity(), 0.0F));
	wind->ReceiveMessage(&infinite);
	EXPECT_EQ(cloth->GetWindVector(), before);

	// Saved and restored, the cloth keeps its wind and the new world's first frame sends the next gust.
	Vector3D saved = cloth->GetWindVector();
	SaveAndRestore();
	wind = Find<WindController>("Banner");
	ASSERT_NE(wind, nullptr);
	ASSERT_NE(wind->GetClothController(), nullptr);
	EXPECT_EQ(wind->GetClothController()->GetWindVector(), saved);
}
