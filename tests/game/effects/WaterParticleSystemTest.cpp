// Mist and splashes: the emission accumulator and its caps, the colour setting in its category, and the colour
// chunk with the data version that gates it.

#include <cstring>
#include <memory>
#include <vector>

#include "effects/C4Emitter.h"
#include "game/effects/WaterParticleSystem.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	// Drives mist and splash systems through timed frames and compares their particles, settings
	// and packed bytes with exact numbers. AddWater ties a new system to its emitter, Frame then
	// advances the world by a given number of milliseconds, and the tests read back what came of
	// it. The connection has to stand before the first frame, as particles take their place from
	// the emitter. Systems that only offer settings or unpack data are plain locals outside the
	// world and run no frames.
	class WaterTest : public TestSupport::ParticleWorldTest
	{
		protected:

			template <class T> T *AddWater()
			{
				Emitter *emitter = AddNode(new CylinderEmitter(1.0F, 1.0F));
				T *system = AddNode(new T);
				system->SetConnectedEmitter(emitter);
				return (system);
			}
	};
}

// Mist emits every 15 ms and at most 10 a frame, splashes every 30 ms and at most 3. Time short of
// an interval carries over, but whole intervals beyond the cap are dropped: 200 ms of mist is 13
// intervals and 5 ms, so 10 puffs appear and 5 ms remain.
TEST_F(WaterTest, EmissionCarriesTheLeftoverTimeAndIsCappedPerFrame)
{
	struct Row
	{
		const char *name;
		bool mist;
		std::vector<int32> frames;
		std::vector<int32> counts;          // live particles after each frame
		int32 carry;                        // ms kept at the end
	};

	// In the first row the accumulator reaches 10, 20, 15, 10, 20 and 15 ms. Each sum of 15 or
	// more gives one puff, and the 20s leave 5 ms for the next frame.
	const Row rows[] =
	{
		{"mist at 10 ms", true, {10, 10, 10, 10, 10, 10}, {0, 1, 2, 2, 3, 4}, 0},
		{"mist at 100 ms", true, {100}, {6}, 10},
		{"mist capped", true, {200}, {10}, 5},
		{"splash at 100 ms", false, {100, 20}, {3, 4}, 0},
		{"splash capped", false, {250}, {3}, 10}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		// The two arms are pointers to sibling classes with no common type of their own, so one is
		// cast to the base and the other converts to match.
		WaterParticleSystem *system = (row.mist) ? static_cast<WaterParticleSystem *>(AddWater<MistParticleSystem>()) : AddWater<SplashParticleSystem>();
		for (std::size_t k = 0; k < row.frames.size(); k++)
		{
			Frame(row.frames[k]);
			EXPECT_EQ(system->GetLiveParticleCount(), row.counts[k]) << "after frame " << k;
			EXPECT_LT(system->GetEmitAccumulator(), (row.mist) ? 15 : 30);
		}

		EXPECT_EQ(system->GetEmitAccumulator(), row.carry);
		// Removed so that the next row's frames advance only its own system.
		delete system;
	}
}

TEST_F(WaterTest, PuffsTakeTheWaterColourAndStopWhileUnseen)
{
	TestSupport::ScriptedRandom script;
	MistParticleSystem *mist = AddWater<MistParticleSystem>();
	mist->SetWaterColor(ColorRGBA(0.5F, 0.75F, 1.0F, 0.5F));

	// Exactly one mist interval, so a single puff exists and the first particle is the one just
	// born.
	Frame(15);
	const Particle *puff = mist->GetFirstParticle();
	ASSERT_NE(puff, nullptr);
	EXPECT_EQ(puff->lifeTime, 2400);
	EXPECT_EQ(puff->color, ColorRGBA(0.5F, 0.75F, 1.0F, 0.0F));
	EXPECT_EQ(puff->radius, 2.0F);

	// The puff leaves the emitter's axis along its first axis, a quarter unit below its top.
	EXPECT_EQ(puff->position.x, 0.0F);
	EXPECT_NEAR(puff->position.y, 0.0F, 1.0e-6F);
	EXPECT_EQ(puff->position.z, 0.75F);
	EXPECT_FLOAT_EQ(puff->velocity.x, 0.0045F);

	// A puff is born with alpha 0 and fades in: 100 ms brings it to half the water's alpha of 0.5,
	// and 200 ms to all of it.
	Frame(100);
	EXPECT_FLOAT_EQ(puff->color.alpha, 0.25F);
	Frame(100);
	EXPECT_FLOAT_EQ(puff->color.alpha, 0.5F);

	// A second unseen: nothing moves or is added.
	for (int frame = 0; frame < 10; frame++) Frame(100, false);
	// Sampled after ten unseen frames, so the comparison covers the eleventh. The puff's 2400 ms
	// of life outlast the 1300 ms run since its birth, which keeps the pointer usable.
	int32 count = mist->GetLiveParticleCount();
	Point3D position = puff->position;
	Frame(100, false);
	EXPECT_EQ(mist->GetLiveParticleCount(), count);
	EXPECT_EQ(puff->position, position);

	SplashParticleSystem *splash = AddWater<SplashParticleSystem>();
	splash->SetWaterColor(ColorRGBA(1.0F, 1.0F, 1.0F, 0.8F));
	Frame(30);
	const Particle *drop = splash->GetFirstParticle();
	ASSERT_NE(drop, nullptr);
	EXPECT_EQ(drop->lifeTime, 2199);
	// White water still gives a drop with less red than blue, and unlike a puff it starts at the
	// water's full alpha.
	EXPECT_FLOAT_EQ(drop->color.red, 0.8F);
	EXPECT_FLOAT_EQ(drop->color.blue, 0.9F);
	EXPECT_FLOAT_EQ(drop->color.alpha, 0.8F);
	EXPECT_FLOAT_EQ(drop->position.z, 1.5F);
}

TEST_F(WaterTest, TheColourIsASettingOfItsOwnCategory)
{
	MistParticleSystem mist;
	ASSERT_EQ(mist.GetCategoryCount(), 1);
	const char *title = "unset";
	EXPECT_EQ(mist.GetCategoryType(0, &title), WaterParticleSystem::kCategoryWater);
	EXPECT_EQ(mist.GetCategoryType(1, &title), 0U);
	EXPECT_EQ(mist.GetCategorySettingCount('watr'), 2);
	EXPECT_EQ(mist.GetCategorySettingCount('othr'), 0);

	// Each call hands over a new Setting that the caller must delete. Index 0 is the heading and
	// index 1 the colour; an index past them or a foreign category gives null.
	std::unique_ptr<Setting> heading(mist.GetCategorySetting('watr', 0, 0));
	ASSERT_NE(heading, nullptr);
	EXPECT_EQ(heading->GetSettingType(), kSettingHeading);
	EXPECT_EQ(heading->GetSettingIdentifier(), static_cast<Type>('WSET'));
	EXPECT_EQ(mist.GetCategorySetting('watr', 2, 0), nullptr);
	EXPECT_EQ(mist.GetCategorySetting('othr', 1, 0), nullptr);

	std::unique_ptr<Setting> color(mist.GetCategorySetting('watr', 1, 0));
	ASSERT_NE(color, nullptr);
	ASSERT_EQ(color->GetSettingType(), kSettingColor);
	EXPECT_EQ(color->GetSettingIdentifier(), static_cast<Type>('COLR'));
	EXPECT_EQ(static_cast<ColorSetting *>(color.get())->GetColor(), ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F));
	EXPECT_EQ(static_cast<ColorSetting *>(color.get())->GetColorFlags(), ColorSetting::kColorPickerAlpha);

	// Round trip through the setting; a colour offered under another category changes nothing.
	ASSERT_TRUE(color->ReadText("336699CC"));
	mist.SetCategorySetting('othr', color.get());
	EXPECT_EQ(mist.GetWaterColor(), ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F));
	mist.SetCategorySetting('watr', color.get());
	EXPECT_EQ(mist.GetWaterColor(), static_cast<ColorSetting *>(color.get())->GetColor());
	std::unique_ptr<Setting> again(mist.GetCategorySetting('watr', 1, 0));
	EXPECT_EQ(static_cast<ColorSetting *>(again.get())->GetColor(), mist.GetWaterColor());
	EXPECT_EQ(ApplyCategorySettingText(&mist, 'watr', 'COLR', "not a colour"), kSettingRefused);
}

TEST_F(WaterTest, TheColourIsPackedAndReadFromDataThatHasIt)
{
	SplashParticleSystem *splash = AddWater<SplashParticleSystem>();
	splash->SetWaterColor(ColorRGBA(0.25F, 0.5F, 0.75F, 1.0F));
	// Two splash intervals, hence the two particles expected after unpacking.
	Frame(60);

	std::vector<uint8> bytes;
	Packer packer(&bytes);
	splash->Pack(packer, 0);

	SplashParticleSystem copy;
	{
		Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
		ASSERT_TRUE(copy.Unpack(unpacker, 0));
		EXPECT_EQ(unpacker.GetRemaining(), 0U);
	}

	EXPECT_EQ(copy.GetWaterColor(), ColorRGBA(0.25F, 0.5F, 0.75F, 1.0F));
	EXPECT_EQ(copy.GetLiveParticleCount(), 2);

	// Data older than version 9 ends with the engine's part: the colour stays white.
	std::vector<uint8> old;
	Packer oldPacker(&old);
	// The qualified call bypasses the override and writes the base class's part alone, with no
	// colour after it.
	splash->ParticleSystem::Pack(oldPacker, 0);
	SplashParticleSystem older;
	{
		Unpacker unpacker(old.data(), static_cast<uint32>(old.size()));
		unpacker.SetDataVersion(8);
		ASSERT_TRUE(older.Unpack(unpacker, 0));
	}

	EXPECT_EQ(older.GetWaterColor(), ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F));
	EXPECT_EQ(older.GetLiveParticleCount(), 2);

	// A colour that is not a number is refused with the particles.
	std::vector<uint8> bad = bytes;
	float nan = NAN;
	// The float replaced starts 12 bytes from the end, so anything packed after the colour would
	// shift it and this offset must follow.
	std::memcpy(&bad[bad.size() - 8 - 4], &nan, 4);
	MistParticleSystem refused;
	Unpacker unpacker(bad.data(), static_cast<uint32>(bad.size()));
	EXPECT_FALSE(refused.Unpack(unpacker, 0));
	EXPECT_EQ(refused.GetFirstParticle(), nullptr);
	EXPECT_EQ(refused.GetWaterColor(), ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F));
}
