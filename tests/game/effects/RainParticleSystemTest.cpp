// Rain, burning rain and flames: drops per frame, the share of burning drops and the flames they leave, how a flame
// grows and dies, fireballs at intervals from the server only, the settings of the category 'rain' and packing.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/C4Emitter.h"
#include "game/effects/RainParticleSystem.h"
#include "game/effects/SmokeParticleSystem.h"
#include "network/C4Messages.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	class RainTest : public TestSupport::ParticleWorldTest
	{
		protected:

			Emitter *emitter = nullptr;

			void TearDown() override
			{
				if (TheMessageMgr) TheMessageMgr->EndGame();
				ParticleWorldTest::TearDown();
			}

			// Rain from a box whose top is height above a floor at z = 1.
			template <class T> T *AddRain(float height = 1.0F)
			{
				emitter = AddNode(new BoxEmitter(Vector3D(4.0F, 4.0F, height)), Point3D(0.0F, 0.0F, 1.0F));
				T *rain = new T;
				rain->SetConnectedEmitter(emitter);
				return (AddNode(rain));
			}

			// How many controller indices the world handed out since the last call.
			int32 IndicesTaken()
			{
				int32 next = world->NewControllerIndex();
				int32 taken = next - lastIndex - 1;
				lastIndex = next;
				return (taken);
			}

		private:

			int32 lastIndex = 0;
	};

	std::unique_ptr<Setting> TypedSetting(ParticleSystem *system, Type identifier, const char *text)
	{
		for (int32 index = 0; index < system->GetCategorySettingCount('rain'); index++)
		{
			std::unique_ptr<Setting> setting(system->GetCategorySetting('rain', index, 0));
			if ((setting) && (setting->GetSettingIdentifier() == identifier))
			{
				EXPECT_TRUE(setting->ReadText(text)) << text;
				return (setting);
			}
		}

		ADD_FAILURE() << "no setting";
		return (nullptr);
	}

	std::vector<uint8> Packed(const ParticleSystem *system)
	{
		std::vector<uint8> bytes;
		Packer packer(&bytes);
		system->Pack(packer, 0);
		return (bytes);
	}
}

TEST_F(RainTest, DropsFallFromTheTopUntilTheyPassTheEmittersHeight)
{
	RainParticleSystem *rain = AddRain<RainParticleSystem>(10.0F);

	// Two drops a millisecond, at most 100 a frame; a frame after one unseen moves nothing and adds nothing.
	Frame(10);
	EXPECT_EQ(rain->GetLiveParticleCount(), 20);
	Frame(60);
	EXPECT_EQ(rain->GetLiveParticleCount(), 120);
	Frame(10, false);
	Point3D position = rain->GetFirstParticle()->position;
	Frame(10);
	EXPECT_EQ(rain->GetLiveParticleCount(), 140);
	EXPECT_EQ(rain->GetFirstParticle()->position, position);

	for (const Particle *drop = rain->GetFirstParticle(); drop; drop = drop->Next())
	{
		ASSERT_EQ(drop->lifeTime, 0);
		ASSERT_EQ(drop->radius, 0.05F);
		ASSERT_LE(drop->position.z, 11.0F);
		ASSERT_GE(drop->velocity.z, -0.03F);
		ASSERT_LE(drop->velocity.z, -0.02F);
		ASSERT_GE(drop->color.red, 0.25F);
		ASSERT_EQ(drop->color.alpha, 0.5F);
	}

	// Falling 0.02 to 0.03 units a ms from 10 units above the floor, every drop is gone within 500 ms.
	for (int frame = 0; frame < 60; frame++) Frame(10);
	for (const Particle *drop = rain->GetFirstParticle(); drop; drop = drop->Next()) ASSERT_GE(drop->position.z, 1.0F);
	EXPECT_LE(rain->GetLiveParticleCount(), 50 * 20);

	// Without an emitter it rains no more.
	delete emitter;
	int32 count = rain->GetLiveParticleCount();
	Frame(10);
	EXPECT_EQ(rain->GetLiveParticleCount(), count);
}

TEST_F(RainTest, BurningDropsLeaveFlamesWhereTheyLand)
{
	struct Row
	{
		const char *name;
		Math::RandomScriptProc *random;     // scripted Random(100)
		const char *percent;
		bool burning;
	};

	const Row rows[] =
	{
		{"every drop at 100 percent", &TestSupport::ScriptedRandom::Highest, "100", true},
		{"not the highest draw at 99 percent", &TestSupport::ScriptedRandom::Highest, "99", false},
		{"the lowest draw at 1 percent", &TestSupport::ScriptedRandom::Lowest, "1", true}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		TestSupport::ScriptedRandom script(row.random);
		BurningRainParticleSystem *rain = AddRain<BurningRainParticleSystem>();
		EXPECT_EQ(ApplyCategorySettingText(rain, 'rain', 'BURN', row.percent), kEngineOkay);
		FlameParticleSystem *flames = rain->GetFlameSystem();
		ASSERT_NE(flames, nullptr);
		EXPECT_EQ(flames->GetSuperNode(), rain);

		Frame(10);
		const Particle *drop = rain->GetFirstParticle();
		EXPECT_EQ(drop->lifeTime, (row.burning) ? 1 : 0);
		EXPECT_EQ(drop->color == ColorRGBA(1.0F, 1.0F, 0.5F, 1.0F), row.burning);

		// The scripted drops fall 0.025 a ms from one unit up: the first twenty land in the 5th frame.
		for (int frame = 0; frame < 4; frame++) Frame(10);
		EXPECT_EQ(flames->GetLiveParticleCount(), 0);
		Frame(10);
		ASSERT_EQ(flames->GetLiveParticleCount(), (row.burning) ? 20 : 0);
		if (row.burning)
		{
			const Particle *flame = flames->GetFirstParticle();
			EXPECT_EQ(flame->position.z, 1.0F);
			EXPECT_GE(flame->lifeTime, FlameParticleSystem::kFlameLifeTime - 10);
			EXPECT_EQ(static_cast<const FlameParticle *>(flame)->flameIntensity, 0.25F);
		}

		delete rain;
		delete emitter;
	}

	// With the generator, about the share asked for burns.
	BurningRainParticleSystem *rain = AddRain<BurningRainParticleSystem>(100.0F);
	for (int frame = 0; frame < 20; frame++) Frame(50);
	int32 burning = 0;
	for (const Particle *drop = rain->GetFirstParticle(); drop; drop = drop->Next()) burning += drop->lifeTime;
	ASSERT_EQ(rain->GetLiveParticleCount(), 2000);
	EXPECT_NEAR(burning, 240, 60);
}

TEST_F(RainTest, FlamesGrowBurnAndDieDown)
{
	FlameParticleSystem *flames = AddNode(new FlameParticleSystem);
	EXPECT_EQ(flames->GetNodeFlags() & kNodeNonpersistent, kNodeNonpersistent);
	flames->AddFlame(Point3D(1.0F, 2.0F, 3.0F));

	struct Step
	{
		int32 age;
		float height;
	};

	int32 age = 0;
	const FlameParticle *flame = static_cast<const FlameParticle *>(flames->GetFirstParticle());
	for (const Step& step : {Step{125, 0.25F}, Step{250, 0.5F}, Step{2000, 0.5F}, Step{4000, 0.25F}, Step{5500, 0.0625F}})
	{
		while (age < step.age)
		{
			Frame(5);
			age += 5;
		}

		EXPECT_FLOAT_EQ(flame->GetFlameHeight(), step.height) << "at " << step.age;
		EXPECT_FLOAT_EQ(flame->radius, step.height * 0.25F) << "at " << step.age;
	}

	while (age < 6000)
	{
		Frame(5);
		age += 5;
	}

	EXPECT_EQ(flames->GetFirstParticle(), nullptr);

	// A full pool takes no more flames.
	for (int32 k = 0; k < FlameParticleSystem::kMaxParticleCount + 3; k++) flames->AddFlame(Point3D(0.0F, 0.0F, 0.0F));
	EXPECT_EQ(flames->GetLiveParticleCount(), FlameParticleSystem::kMaxParticleCount);

	// Bounds come from a particle system above it, and from nothing else.
	BoundingSphere sphere;
	EXPECT_FALSE(flames->CalculateBoundingSphere(&sphere));
	SmokeParticleSystem *smoke = AddNode(new SmokeParticleSystem(0.5F, 3.0F));
	smoke->AppendNewSubnode(flames);
	ASSERT_TRUE(flames->CalculateBoundingSphere(&sphere));
	EXPECT_EQ(sphere.center, Point3D(0.0F, 0.0F, 1.5F));
	Node *plain = AddNode(new Node);
	plain->AppendNewSubnode(flames);
	EXPECT_FALSE(flames->CalculateBoundingSphere(&sphere));
}

TEST_F(RainTest, FireballsFallAtIntervalsSentByTheServerAlone)
{
	ASSERT_EQ(TheMessageMgr->BeginSinglePlayerGame(), kEngineOkay);
	BurningRainParticleSystem *rain = AddRain<BurningRainParticleSystem>();
	ASSERT_EQ(ApplyCategorySettingText(rain, 'rain', 'TMIN', "1.5"), kEngineOkay);
	ASSERT_EQ(ApplyCategorySettingText(rain, 'rain', 'TMAX', "1.5"), kEngineOkay);
	rain->Preprocess();
	EXPECT_EQ(rain->GetFireballTimer(), 1500);
	IndicesTaken();

	// The timer must fall below 0: with frames of 10 ms one fireball every 151 frames.
	for (int frame = 0; frame < 150; frame++) Frame(10);
	EXPECT_EQ(IndicesTaken(), 0);
	Frame(10);
	EXPECT_EQ(IndicesTaken(), 1);
	for (int frame = 0; frame < 150; frame++) Frame(10);
	EXPECT_EQ(IndicesTaken(), 0);
	Frame(10);
	EXPECT_EQ(IndicesTaken(), 1);

	// Intervals from the generator lie in [TMIN, TMAX), whichever of the two is larger.
	ASSERT_EQ(ApplyCategorySettingText(rain, 'rain', 'TMIN', "0.5"), kEngineOkay);
	ASSERT_EQ(ApplyCategorySettingText(rain, 'rain', 'TMAX', "0.2"), kEngineOkay);
	int32 fireballs = 0;
	for (int frame = 0; frame < 1000; frame++)
	{
		int32 before = rain->GetFireballTimer();
		Frame(10);
		int32 after = rain->GetFireballTimer();
		if (after > before)
		{
			fireballs++;
			ASSERT_GE(after, 200);
			ASSERT_LT(after, 500);
		}
	}

	EXPECT_GT(fireballs, 20);
	EXPECT_EQ(IndicesTaken(), fireballs);

	// Disabled, or with fireballs off, the burning rain sends none; it keeps raining.
	rain->SetNodeFlags(rain->GetNodeFlags() | kNodeDisabled);
	for (int frame = 0; frame < 100; frame++) Frame(10);
	EXPECT_EQ(IndicesTaken(), 0);
	EXPECT_GT(rain->GetLiveParticleCount(), 0);
	rain->SetNodeFlags(rain->GetNodeFlags() & ~kNodeDisabled);
	ASSERT_EQ(ApplyCategorySettingText(rain, 'rain', 'FIRE', "0"), kEngineOkay);
	EXPECT_EQ(rain->GetBurnFlags(), 0U);
	for (int frame = 0; frame < 100; frame++) Frame(10);
	EXPECT_EQ(IndicesTaken(), 0);
	ASSERT_EQ(ApplyCategorySettingText(rain, 'rain', 'FIRE', "1"), kEngineOkay);

	// A client counts the same timer but sends nothing; nor does a server without an emitter or a free index.
	TheMessageMgr->EndGame();
	for (int frame = 0; frame < 100; frame++) Frame(10);
	EXPECT_EQ(IndicesTaken(), 0);

	ASSERT_EQ(TheMessageMgr->BeginSinglePlayerGame(), kEngineOkay);
	rain->SetConnectedEmitter(nullptr);
	for (int frame = 0; frame < 100; frame++) Frame(10);
	EXPECT_EQ(IndicesTaken(), 0);
	EXPECT_GE(rain->GetFireballTimer(), -10);

	rain->SetConnectedEmitter(emitter);
	while (world->NewControllerIndex() != 0) {}
	for (int frame = 0; frame < 100; frame++) Frame(10);
	EXPECT_GE(rain->GetFireballTimer(), -10);
}

TEST_F(RainTest, FireballTimesAreTypedInSecondsAndHeldToTheirRange)
{
	struct Row
	{
		const char *text;
		int32 ms;
		const char *shown;
	};

	const Row rows[] =
	{
		{"1.25", 1250, "1.25"},
		{"0.0004", 0, "0.0"},
		{"0.0005", 1, "0.001"},
		{"-3", 0, "0.0"},
		{"9999999", BurningRainParticleSystem::kMaxFireballTime, "1000000"},
		{"", 0, "0.0"}
	};

	BurningRainParticleSystem rain;
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.text);
		std::unique_ptr<Setting> setting = TypedSetting(&rain, 'TMIN', row.text);
		ASSERT_NE(setting, nullptr);
		rain.SetCategorySetting('rain', setting.get());
		EXPECT_EQ(rain.GetFireballTimeMin(), row.ms);

		std::unique_ptr<Setting> shown(rain.GetCategorySetting('rain', 7, 0));
		ASSERT_EQ(shown->GetSettingType(), kSettingText);
		EXPECT_STREQ(static_cast<TextSetting *>(shown.get())->GetText(), row.shown);
		EXPECT_EQ(static_cast<TextSetting *>(shown.get())->GetMaxLength(), 7);
	}

	EXPECT_EQ(ApplyCategorySettingText(&rain, 'rain', 'TMAX', "nan"), kSettingRefused);
	EXPECT_EQ(rain.GetFireballTimeMax(), 2000);
}

TEST_F(RainTest, SettingsOfTheCategoryRainComeBackAsTheyWereSet)
{
	RainParticleSystem rain;
	BurningRainParticleSystem burning;
	ASSERT_EQ(rain.GetCategoryCount(), 1);
	const char *title = nullptr;
	EXPECT_EQ(rain.GetCategoryType(0, &title), static_cast<Type>('rain'));
	EXPECT_EQ(burning.GetCategoryType(0, &title), static_cast<Type>('rain'));
	EXPECT_EQ(rain.GetCategorySettingCount('rain'), 4);
	EXPECT_EQ(burning.GetCategorySettingCount('rain'), 9);
	EXPECT_EQ(burning.GetCategorySettingCount('watr'), 0);

	const std::vector<std::pair<Type, SettingType>> expected = {{'RSET', kSettingHeading}, {'SPED', kSettingInteger}, {'CMIN', kSettingColor}, {'CMAX', kSettingColor}, {'FSET', kSettingHeading}, {'BURN', kSettingInteger}, {'FIRE', kSettingBoolean}, {'TMIN', kSettingText}, {'TMAX', kSettingText}};
	for (int32 index = 0; index < 9; index++)
	{
		std::unique_ptr<Setting> setting(burning.GetCategorySetting('rain', index, 0));
		ASSERT_NE(setting, nullptr);
		EXPECT_EQ(setting->GetSettingIdentifier(), expected[index].first);
		EXPECT_EQ(setting->GetSettingType(), expected[index].second);
		if (index < 4)
		{
			EXPECT_EQ(std::unique_ptr<Setting>(rain.GetCategorySetting('rain', index, 0))->GetSettingIdentifier(), expected[index].first);
		}
	}

	EXPECT_EQ(rain.GetCategorySetting('rain', 4, 0), nullptr);
	EXPECT_EQ(burning.GetCategorySetting('rain', 9, 0), nullptr);

	struct Row
	{
		Type identifier;
		const char *text;
	};

	for (const Row& row : {Row{'SPED', "400"}, Row{'CMIN', "10203040"}, Row{'CMAX', "FFEEDDCC"}, Row{'BURN', "55"}, Row{'FIRE', "0"}, Row{'TMIN', "3"}, Row{'TMAX', "7.5"}})
	{
		EXPECT_EQ(ApplyCategorySettingText(&burning, 'rain', row.identifier, row.text), kEngineOkay);
	}

	EXPECT_EQ(burning.GetRainSpeed(), 400);
	ColorSetting low('CMIN', ColorRGBA(), nullptr), high('CMAX', ColorRGBA(), nullptr);
	ASSERT_TRUE((low.ReadText("10203040")) && (high.ReadText("FFEEDDCC")));
	EXPECT_EQ(burning.GetMinColor(), low.GetColor());
	EXPECT_EQ(burning.GetMaxColor(), high.GetColor());
	EXPECT_EQ(burning.GetBurnPercent(), 55);
	EXPECT_EQ(burning.GetBurnFlags(), 0U);
	EXPECT_EQ(burning.GetFireballTimeMin(), 3000);
	EXPECT_EQ(burning.GetFireballTimeMax(), 7500);

	// Values outside a setting's range are refused by the setting, and one of another category changes nothing.
	EXPECT_EQ(ApplyCategorySettingText(&burning, 'rain', 'SPED', "4000"), kSettingRefused);
	EXPECT_EQ(ApplyCategorySettingText(&burning, 'rain', 'BURN', "0"), kSettingRefused);
	EXPECT_EQ(ApplyCategorySettingText(&rain, 'rain', 'BURN', "5"), kSettingUnknown);
	std::unique_ptr<Setting> speed = TypedSetting(&rain, 'SPED', "100");
	burning.SetCategorySetting('watr', speed.get());
	EXPECT_EQ(burning.GetRainSpeed(), 400);

	// And packed, they come back; the burning rain reads the rain's list and then its own.
	BurningRainParticleSystem copy;
	std::vector<uint8> bytes = Packed(&burning);
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(copy.Unpack(unpacker, 0));
	EXPECT_EQ(unpacker.GetRemaining(), 0U);
	EXPECT_EQ(copy.GetRainSpeed(), 400);
	EXPECT_EQ(copy.GetMaxColor(), burning.GetMaxColor());
	EXPECT_EQ(copy.GetBurnPercent(), 55);
	EXPECT_EQ(copy.GetBurnFlags(), 0U);
	EXPECT_EQ(copy.GetFireballTimeMax(), 7500);
}

TEST_F(RainTest, PackedRainKeepsItsDropsAndRefusesWhatItCannotHold)
{
	BurningRainParticleSystem *rain = AddRain<BurningRainParticleSystem>(10.0F);
	Frame(20);
	std::vector<uint8> bytes = Packed(rain);

	BurningRainParticleSystem copy;
	{
		Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
		ASSERT_TRUE(copy.Unpack(unpacker, 0));
	}

	ASSERT_EQ(copy.GetLiveParticleCount(), 40);
	const Particle *a = rain->GetFirstParticle();
	for (const Particle *b = copy.GetFirstParticle(); b; b = b->Next(), a = a->Next())
	{
		ASSERT_EQ(a->lifeTime, b->lifeTime);
		ASSERT_EQ(a->position, b->position);
		ASSERT_EQ(a->color, b->color);
	}

	// Each value out of range, and a list cut short, is refused, leaving no drops and the settings as they were.
	struct Row
	{
		const char *name;
		std::size_t offsetFromEnd;        // of the 32-bit value to replace
		uint32 value;
	};

	// From the end: terminator; 'time' (low, high); 'burn'; 'flag'; the rain's terminator; 'colr' (low, high); 'rain'.
	const Row rows[] =
	{
		{"fireball time below 0", 16, 0xFFFFFFFFU},
		{"fireball time beyond the longest", 12, 0x7FFFFFFFU},
		{"burn percent 0", 28, 0},
		{"burn percent 101", 28, 101},
		{"rain speed 0", 100, 0},
		{"rain speed beyond the fastest", 100, 2001},
		{"colour not a number", 88, 0x7FC00000U},
		{"interval chunk of another size", 20, 4}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		std::vector<uint8> bad = bytes;
		std::memcpy(&bad[bad.size() - row.offsetFromEnd], &row.value, 4);
		BurningRainParticleSystem refused;
		Unpacker unpacker(bad.data(), static_cast<uint32>(bad.size()));
		EXPECT_FALSE(refused.Unpack(unpacker, 0));
		EXPECT_EQ(refused.GetFirstParticle(), nullptr);
		EXPECT_EQ(refused.GetBurnPercent(), 12);
	}

	// More drops than the pool holds are refused before any is read.
	std::vector<uint8> crowded = bytes;
	uint32 count = RainParticleSystem::kMaxParticleCount + 1;
	std::memcpy(&crowded[8], &count, 4);
	{
		Unpacker unpacker(crowded.data(), static_cast<uint32>(crowded.size()));
		BurningRainParticleSystem refused;
		EXPECT_FALSE(refused.Unpack(unpacker, 0));
		EXPECT_EQ(refused.GetParticlePool()->GetFreeCount(), RainParticleSystem::kMaxParticleCount);
	}

	std::vector<uint8> cut(bytes.begin(), bytes.end() - 4);
	Unpacker unpacker(cut.data(), static_cast<uint32>(cut.size()));
	BurningRainParticleSystem refused;
	EXPECT_FALSE(refused.Unpack(unpacker, 0));
	EXPECT_EQ(refused.GetFirstParticle(), nullptr);
}

TEST_F(RainTest, TheFlameSystemIsMadeOnceAndOnlyForPlay)
{
	BurningRainParticleSystem *rain = AddRain<BurningRainParticleSystem>();
	FlameParticleSystem *flames = rain->GetFlameSystem();
	ASSERT_NE(flames, nullptr);
	rain->Preprocess();
	EXPECT_EQ(rain->GetFlameSystem(), flames);
	EXPECT_EQ(rain->GetSubnodeCount(), 1);

	// In the world editor there is none, and burning drops that land leave nothing.
	TestSupport::ScriptedRandom script;
	BurningRainParticleSystem *edited = new BurningRainParticleSystem;
	edited->SetManipulator(new Manipulator);
	edited->SetConnectedEmitter(emitter);
	AddNode(edited);
	EXPECT_EQ(edited->GetFlameSystem(), nullptr);
	EXPECT_EQ(edited->GetFireballTimer(), 1000);
	ASSERT_EQ(ApplyCategorySettingText(edited, 'rain', 'BURN', "100"), kEngineOkay);
	for (int frame = 0; frame < 10; frame++) Frame(10);
	EXPECT_EQ(edited->GetSubnodeCount(), 0);
	EXPECT_EQ(edited->GetLiveParticleCount(), 100);

	// The flame system leaves with its rain, and a rain whose flames went on alone carries on without them.
	delete flames;
	EXPECT_EQ(rain->GetFlameSystem(), nullptr);
	for (int frame = 0; frame < 10; frame++) Frame(10);
}
