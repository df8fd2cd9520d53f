// Emitters and what particle systems take from them: the random top points of each volume, the emitter kind and the
// settings by category of world files, emitters in saved games, the data version of unpackers, and resources of a
// module's own type.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/C4Engine.h"
#include "core/C4Resource.h"
#include "core/C4Text.h"
#include "effects/C4Emitter.h"
#include "effects/C4Particles.h"
#include "world/C4Packing.h"
#include "world/C4Registration.h"
#include "world/C4Setting.h"
#include "world/C4WorldFile.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	// World files name these codes as text: "ttnt" is the type of a particles node and "tint" a
	// key in its settings.
	constexpr Type kTintType = 'ttnt';
	constexpr Type kTintCategory = 'tint';

	// A particle system with one category of its own: a colour 'COLR' and a count 'CONT' from 1 to 9.
	class TintParticles : public ParticleSystem
	{
		public:

			ColorRGBA tint = ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F);
			int32 count = 1;

			// Bases are constructed before members, so the base gets the address of a pool that is
			// not built yet and may only keep it at that point.
			TintParticles() : ParticleSystem(kTintType, &particlePool, 0), particlePool(1, particleArray) {}

			int32 GetCategoryCount() const override { return (ParticleSystem::GetCategoryCount() + 1); }

			// The category of this class follows those of the base, so its index equals the base's
			// count; other indexes go to the base, which also answers for those out of range.
			Type GetCategoryType(int32 index, const char **title) const override
			{
				if (index != ParticleSystem::GetCategoryCount()) return (ParticleSystem::GetCategoryType(index, title));
				*title = "Tint";
				return (kTintCategory);
			}

			int32 GetCategorySettingCount(Type category) const override { return ((category == kTintCategory) ? 2 : 0); }

			// Builds a new setting from the current value on each call and keeps no pointer to it.
			// A null return means a foreign category or an index past the two settings.
			Setting *GetCategorySetting(Type category, int32 index, uint32) const override
			{
				if (category != kTintCategory) return (nullptr);
				if (index == 0) return (new ColorSetting('COLR', tint, "Tint", "Pick", ColorSetting::kColorPickerAlpha));
				// The limits 1 and 9 are what make the texts "0" and "12" refused in the tests
				// below.
				if (index == 1) return (new IntegerSetting('CONT', count, "Count", 1, 9));
				return (nullptr);
			}

			// The identifier decides the cast, so each one must keep the setting class that
			// GetCategorySetting creates for it. Unknown identifiers are ignored.
			void SetCategorySetting(Type category, const Setting *setting) override
			{
				if (category != kTintCategory) return;
				if (setting->GetSettingIdentifier() == 'COLR') tint = static_cast<const ColorSetting *>(setting)->GetColor();
				else if (setting->GetSettingIdentifier() == 'CONT') count = static_cast<const IntegerSetting *>(setting)->GetIntegerValue();
			}

			// Unpack must read in exactly this order: the base's data, then tint, then count.
			void Pack(Packer& data, uint32 packFlags) const override
			{
				ParticleSystem::Pack(data, packFlags);
				data << tint << count;
			}

			bool Unpack(Unpacker& data, uint32 unpackFlags) override
			{
				// If the base fails, the position in the data can't be relied on, so nothing
				// further is read.
				if (!ParticleSystem::Unpack(data, unpackFlags)) return (false);
				data >> tint >> count;
				// The two reads are checked together here, since a short buffer shows only in the
				// unpacker's failed state.
				return (!data.Failed());
			}

			static ParticleSystem *Construct() { return (new TintParticles); }

		private:

			ParticlePool<> particlePool;
			Particle particleArray[1];
	};

	// Wraps node objects, separated by commas, in a minimal world, which is why the expected
	// messages place the first one at "zone.nodes[0]".
	std::string WorldText(const std::string& nodes)
	{
		return ("{ \"format\": \"varnu-world\", \"version\": 1, \"zone\": { \"name\": \"Root\", \"nodes\": [" + nodes + "] } }");
	}

	// Walks the tree from root, root included, and returns the first node with the name, or null.
	// Callers that cast the result rely on knowing the kind of node they named.
	Node *FindNamed(Node *root, const char *name)
	{
		for (Node *node = root; node; node = node->GetNextNode(root)) if (Text::CompareText(node->GetNodeName(), name)) return (node);
		return (nullptr);
	}

	// Runs an engine whose data folder is a temporary one, so each test writes the worlds and
	// resources it needs before loading them.
	class EmitterTest : public TestSupport::EngineTest
	{
		protected:

			std::filesystem::path folder;

			void SetUp() override
			{
				// The process id keeps test processes that run at the same time out of each
				// other's folder.
				folder = std::filesystem::temp_directory_path() / ("varnu-emitter-test-" + std::to_string(getpid()));
				// A folder left by an earlier process with the same id would otherwise lend its
				// files to this test.
				std::filesystem::remove_all(folder);
				std::filesystem::create_directories(folder / "world");
				StartEngine(16, 1, folder.c_str());
				TheEngine->SetUserFolder((folder / "user").c_str());
			}

			void TearDown() override
			{
				// The engine stops before its data and user folders are deleted.
				StopEngine();
				std::filesystem::remove_all(folder);
			}

			void WriteFile(const char *name, const std::string& contents) const
			{
				// Creates the folders in the name first, as an output stream does not:
				// "thing/One.cnt" needs "thing".
				std::filesystem::create_directories((folder / name).parent_path());
				std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
				file << contents;
			}
	};

	// A resource that counts how often it is prepared and refuses data that begins with "bad".
	class CountedResource : public Resource<CountedResource>
	{
		public:

			static constexpr ResourceDescriptor kDescriptor = ResourceDescriptor('tcnt', "cnt");
			// Counts constructed objects minus destroyed ones, so a test can see that a released
			// or refused resource was really deleted.
			static inline int32 liveCount = 0;

			int32 preparedCount = 0;

			CountedResource(const char *name, ResourceCatalog *catalog) : Resource<CountedResource>(name, catalog) { liveCount++; }
			~CountedResource() override { liveCount--; }

			EngineResult Preprocess() override
			{
				preparedCount++;
				// The size is checked first, because data shorter than three bytes must not be
				// read as a three-character string.
				return (((GetSize() >= 3) && (std::string(static_cast<const char *>(GetData()), 3) == "bad")) ? kResourceMalformed : kResourceOkay);
			}
	};
}

// Checks each volume twice: once with scripted random numbers, where the exact point is known, and
// then with many generated points, where only the bounds are.
TEST(EmitterVolumeTest, TopPointsLieOnTheTopOfEachVolume)
{
	struct Row
	{
		const char *name;
		Type type;
		Vector3D size;
		Point3D scripted;        // with RandomFloat(x) = x / 2
	};

	// The square root of one half, about 0.707. The cylinder's point lies half a turn round at
	// radius 2 × 0.707 = 1.414, the circle that halves the disc's area; the sphere's lies 45
	// degrees up, and 0.5 + 0.5 gives the unit radius.
	float half = std::sqrt(0.5F);
	const Row rows[] =
	{
		{"box", kEmitterBox, Vector3D(2.0F, 4.0F, 3.0F), Point3D(0.0F, 0.0F, 3.0F)},
		{"cylinder", kEmitterCylinder, Vector3D(2.0F, 1.5F, 0.0F), Point3D(-2.0F * half, 0.0F, 1.5F)},
		{"sphere", kEmitterSphere, Vector3D(1.0F, 0.0F, 0.0F), Point3D(-half, 0.0F, half)}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		std::unique_ptr<Emitter> emitter(Emitter::Construct(row.type, row.size));
		ASSERT_NE(emitter, nullptr);
		EXPECT_EQ(emitter->GetNodeType(), kNodeEmitter);
		EXPECT_EQ(emitter->GetEmitterType(), row.type);
		EXPECT_EQ(emitter->GetEmitterSize(), row.size);

		{
			// The script lives only in this block, so the loop below draws from the seeded
			// generator again.
			TestSupport::ScriptedRandom script;
			Point3D p = emitter->GetRandomTopPoint();
			EXPECT_NEAR(p.x, row.scripted.x, 1.0e-5F);
			EXPECT_NEAR(p.y, row.scripted.y, 1.0e-5F);
			EXPECT_NEAR(p.z, row.scripted.z, 1.0e-5F);
		}

		// From the generator: every point on the top, none outside it.
		Math::SetRandomSeed(7);
		for (int k = 0; k < 2000; k++)
		{
			Point3D p = emitter->GetRandomTopPoint();
			if (row.type == kEmitterBox)
			{
				// Boxes are centred on x and y but stand on z = 0: a size of 2 by 4 by 3 gives x
				// within 1, y within 2 and a top at z = 3.
				ASSERT_LE(std::fabs(p.x), 1.0F);
				ASSERT_LE(std::fabs(p.y), 2.0F);
				ASSERT_EQ(p.z, 3.0F);
			}
			else if (row.type == kEmitterCylinder)
			{
				// Compares squared distances, so radius 2 gives 4; the small margin allows for
				// float rounding.
				ASSERT_LE(p.x * p.x + p.y * p.y, 4.0F + 1.0e-4F);
				ASSERT_EQ(p.z, 1.5F);
			}
			else
			{
				ASSERT_GE(p.z, 0.0F);
				// The top of a sphere is its upper half surface, not just the pole, so points have
				// z of at least 0 and distance 1 from the centre.
				ASSERT_NEAR(SquaredMag(p), 1.0F, 1.0e-4F);
			}
		}
	}

	// A size no emitter has builds none.
	for (const Vector3D& size : {Vector3D(0.0F, 1.0F, 1.0F), Vector3D(1.0F, -1.0F, 1.0F), Vector3D(1.0F, 1.0F, NAN), Vector3D(1.0F, 1.0F, 2.0e6F)})
	{
		// The sizes hold a zero, a negative, a NaN and an extent that is too large. NaN makes
		// every ordered comparison false, so a check written only as "not above 0" would miss it.
		std::unique_ptr<Emitter> box(Emitter::Construct(kEmitterBox, size));
		EXPECT_EQ(box, nullptr);
	}

	// A cylinder keeps its height in y, so the zero there is refused, while the zero in z is
	// unused and was accepted above.
	EXPECT_EQ(std::unique_ptr<Emitter>(Emitter::Construct(kEmitterCylinder, Vector3D(1.0F, 0.0F, 0.0F))), nullptr);
	EXPECT_EQ(std::unique_ptr<Emitter>(Emitter::Construct('CUBE', Vector3D(1.0F, 1.0F, 1.0F))), nullptr);
}

TEST_F(EmitterTest, WorldFilesPlaceEmittersConnectThemAndSetCategories)
{
	// Registered before the text is read, so that the reader can build "ttnt" nodes. Declared
	// before root, it also outlives the nodes, as locals are destroyed in reverse order.
	ParticleSystemRegistration registration(kTintType, "Tint", &TintParticles::Construct);

	Zone *zone = nullptr;
	std::string text = WorldText(
		"{ \"kind\": \"emitter\", \"name\": \"Box\", \"shape\": \"box\", \"size\": [2, 3, 4], \"position\": [1, 0, 0] },"
		"{ \"kind\": \"emitter\", \"name\": \"Can\", \"shape\": \"cylinder\", \"radius\": 0.5, \"height\": 2 },"
		"{ \"kind\": \"emitter\", \"name\": \"Ball\", \"shape\": \"sphere\", \"radius\": 3 },"
		"{ \"kind\": \"node\", \"name\": \"Plain\" },"
		"{ \"kind\": \"particles\", \"name\": \"Tinted\", \"type\": \"ttnt\", \"connections\": { \"EMIT\": \"Can\" },"
		"  \"settings\": { \"tint\": { \"COLR\": \"FF000080\", \"CONT\": \"7\", \"NONE\": \"1\" }, \"othr\": { \"COLR\": \"00FF00\" } } },"
		"{ \"kind\": \"particles\", \"name\": \"Unlinked\", \"type\": \"ttnt\", \"connections\": { \"EMIT\": \"Plain\" } }");
	ASSERT_EQ(ReadWorldText("emitters", text.c_str(), &zone), kEngineOkay);
	// Takes over the zone the reader returned, so the tree is freed even when an ASSERT leaves the
	// test early.
	std::unique_ptr<Zone> root(zone);

	Emitter *box = static_cast<Emitter *>(FindNamed(zone, "Box"));
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->GetEmitterType(), kEmitterBox);
	EXPECT_EQ(box->GetEmitterSize(), Vector3D(2.0F, 3.0F, 4.0F));
	EXPECT_EQ(box->GetNodePosition(), Point3D(1.0F, 0.0F, 0.0F));
	// A cylinder's radius goes to x and its height to y; z stays 0.
	EXPECT_EQ(static_cast<Emitter *>(FindNamed(zone, "Can"))->GetEmitterSize(), Vector3D(0.5F, 2.0F, 0.0F));
	EXPECT_EQ(static_cast<Emitter *>(FindNamed(zone, "Ball"))->GetEmitterType(), kEmitterSphere);

	TintParticles *tinted = static_cast<TintParticles *>(FindNamed(zone, "Tinted"));
	EXPECT_EQ(tinted->GetConnectedEmitter(), FindNamed(zone, "Can"));
	// The last two digits of FF000080 are the alpha: hexadecimal 80 is 128, so 128 / 255.
	EXPECT_EQ(tinted->tint, ColorRGBA(1.0F, 0.0F, 0.0F, 128.0F / 255.0F));
	EXPECT_EQ(tinted->count, 7);
	// An unknown setting or category is reported and skipped while the load succeeds, unlike a bad
	// value for a known setting, which fails it.
	EXPECT_TRUE(GetReports().Contains("settings.tint.NONE: the particle system has no such setting; ignored"));
	EXPECT_TRUE(GetReports().Contains("settings.othr.COLR: the particle system has no such setting; ignored"));

	// A node linked under the emitter key that is no emitter is no emitter connection.
	TintParticles *unlinked = static_cast<TintParticles *>(FindNamed(zone, "Unlinked"));
	// The link itself is kept, since "Plain" is a valid node; only the lookup that asks for an
	// emitter gives null.
	EXPECT_NE(unlinked->GetConnectedNode(kConnectorEmitter), nullptr);
	EXPECT_EQ(unlinked->GetConnectedEmitter(), nullptr);
	unlinked->SetConnectedEmitter(box);
	EXPECT_EQ(unlinked->GetConnectedEmitter(), box);

	// Starts as a text so that the null below proves the call wrote to it.
	const char *title = "unset";
	EXPECT_EQ(tinted->GetCategoryType(1, &title), 0U);
	EXPECT_EQ(title, nullptr);
	EXPECT_EQ(ApplyCategorySettingText(tinted, kTintCategory, 'CONT', "3"), kEngineOkay);
	// 12 is above the maximum of 9; the refusal leaves the 3 set just before.
	EXPECT_EQ(ApplyCategorySettingText(tinted, kTintCategory, 'CONT', "12"), kSettingRefused);
	EXPECT_EQ(tinted->count, 3);
}

TEST_F(EmitterTest, BadEmittersAndSettingsFailTheLoadNamingThePlace)
{
	ParticleSystemRegistration registration(kTintType, "Tint", &TintParticles::Construct);

	struct Row
	{
		const char *node;
		const char *message;
	};

	// Each row breaks one rule, and its message is a part of the expected report, mostly the path
	// to the faulty value.
	const Row rows[] =
	{
		{"{ \"kind\": \"emitter\", \"shape\": \"cube\" }", "zone.nodes[0].shape: expected \"box\", \"cylinder\" or \"sphere\""},
		{"{ \"kind\": \"emitter\" }", "zone.nodes[0]: 'shape' must be"},
		{"{ \"kind\": \"emitter\", \"shape\": \"box\" }", "zone.nodes[0]: 'size' is missing"},
		{"{ \"kind\": \"emitter\", \"shape\": \"box\", \"size\": [1, 0, 1] }", "every extent of an emitter must be above 0"},
		{"{ \"kind\": \"emitter\", \"shape\": \"cylinder\", \"radius\": 1 }", "'height' is missing"},
		{"{ \"kind\": \"emitter\", \"shape\": \"cylinder\", \"radius\": 1, \"height\": -2 }", "every extent of an emitter must be above 0"},
		{"{ \"kind\": \"emitter\", \"shape\": \"sphere\", \"radius\": 1e9 }", "zone.nodes[0].radius: number out of range"},
		{"{ \"kind\": \"particles\", \"type\": \"ttnt\", \"settings\": [] }", "zone.nodes[0].settings: expected an object of categories"},
		{"{ \"kind\": \"particles\", \"type\": \"ttnt\", \"settings\": { \"tint\": 5 } }", "zone.nodes[0].settings.tint: expected an object of texts"},
		{"{ \"kind\": \"particles\", \"type\": \"ttnt\", \"settings\": { \"tint\": { \"CONT\": 5 } } }", "settings.tint.CONT: expected a text"},
		{"{ \"kind\": \"particles\", \"type\": \"ttnt\", \"settings\": { \"tint\": { \"CONT\": \"0\" } } }", "settings.tint.CONT: \"0\" is not a value this setting takes"},
		{"{ \"kind\": \"particles\", \"type\": \"ttnt\", \"settings\": { \"toolong\": { \"CONT\": \"1\" } } }", "settings.toolong"}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.node);
		// Without this, a report from an earlier row could satisfy the check for this one.
		GetReports().Clear();
		Zone *zone = nullptr;
		EXPECT_EQ(ReadWorldText("bad", WorldText(row.node).c_str(), &zone), kWorldMalformed);
		// A failed load must hand back no zone, so the caller has nothing to free.
		EXPECT_EQ(zone, nullptr);
		EXPECT_TRUE(GetReports().Contains(row.message));
	}
}

TEST_F(EmitterTest, SavedGamesKeepEmittersTheirConnectionsAndCategorySettings)
{
	ParticleSystemRegistration registration(kTintType, "Tint", &TintParticles::Construct);
	// Written into the engine's data folder, where LoadWorld finds it by the name without ".json".
	WriteFile("world/Emitters.json", WorldText(
		"{ \"kind\": \"emitter\", \"name\": \"Box\", \"shape\": \"box\", \"size\": [2, 3, 4], \"position\": [1, 2, 3] },"
		"{ \"kind\": \"emitter\", \"name\": \"Can\", \"shape\": \"cylinder\", \"radius\": 0.5, \"height\": 2 },"
		"{ \"kind\": \"emitter\", \"name\": \"Ball\", \"shape\": \"sphere\", \"radius\": 3 },"
		"{ \"kind\": \"particles\", \"name\": \"Tinted\", \"type\": \"ttnt\", \"connections\": { \"EMIT\": \"Ball\" },"
		"  \"settings\": { \"tint\": { \"COLR\": \"00FF00\", \"CONT\": \"4\" } } }"));

	ASSERT_EQ(TheWorldMgr->LoadWorld("world/Emitters"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("emitters"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("emitters"), kEngineOkay);

	// Fetched after the restore, so the nodes examined below belong to the restored world and not
	// to the loaded one.
	Zone *root = TheWorldMgr->GetWorld()->GetRootNode();
	struct Row
	{
		const char *name;
		Type type;
		Vector3D size;
	};

	// Extents a shape does not use are 0: the sphere has only its radius in x, the cylinder radius
	// and height in x and y.
	for (const Row& row : {Row{"Box", kEmitterBox, Vector3D(2.0F, 3.0F, 4.0F)}, Row{"Can", kEmitterCylinder, Vector3D(0.5F, 2.0F, 0.0F)}, Row{"Ball", kEmitterSphere, Vector3D(3.0F, 0.0F, 0.0F)}})
	{
		SCOPED_TRACE(row.name);
		Node *node = FindNamed(root, row.name);
		ASSERT_NE(node, nullptr);
		ASSERT_EQ(node->GetNodeType(), kNodeEmitter);
		EXPECT_EQ(static_cast<Emitter *>(node)->GetEmitterType(), row.type);
		EXPECT_EQ(static_cast<Emitter *>(node)->GetEmitterSize(), row.size);
	}

	EXPECT_EQ(FindNamed(root, "Box")->GetNodePosition(), Point3D(1.0F, 2.0F, 3.0F));
	TintParticles *tinted = static_cast<TintParticles *>(FindNamed(root, "Tinted"));
	// The connection must lead to the emitter in the restored tree, so it is compared with the
	// node found there by name.
	EXPECT_EQ(tinted->GetConnectedEmitter(), FindNamed(root, "Ball"));
	// Six digits in the file mean full alpha, hence the 1.0.
	EXPECT_EQ(tinted->tint, ColorRGBA(0.0F, 1.0F, 0.0F, 1.0F));
	EXPECT_EQ(tinted->count, 4);
}

TEST(UnpackerVersionTest, SubrangesReadTheVersionOfTheirData)
{
	std::vector<uint8> bytes(16, 0);
	Unpacker data(bytes.data(), static_cast<uint32>(bytes.size()));
	EXPECT_EQ(data.GetDataVersion(), kPackDataVersion);

	// Stands for data of another version; a subrange must take this value and not fall back to
	// kPackDataVersion.
	data.SetDataVersion(8);
	Unpacker part = data.Subrange(8);
	EXPECT_EQ(part.GetDataVersion(), 8U);
	// 100 bytes exceed the 16-byte buffer, so the source is marked as failed, yet the part
	// returned still carries version 8.
	Unpacker beyond = data.Subrange(100);
	EXPECT_TRUE(data.Failed());
	EXPECT_EQ(beyond.GetDataVersion(), 8U);
}

TEST_F(EmitterTest, ResourcesAreSharedPreparedOnceAndDeletedWithTheirLastRelease)
{
	WriteFile("thing/One.cnt", "good data");
	WriteFile("thing/Bad.cnt", "bad data");

	CountedResource *first = CountedResource::Get("thing/One");
	ASSERT_NE(first, nullptr);
	EXPECT_STREQ(first->GetName(), "thing/One");
	ASSERT_EQ(first->GetSize(), 9U);
	EXPECT_EQ(std::string(static_cast<const char *>(first->GetData()), 9), "good data");

	// A second Get of the same name returns the same object without preparing it again, but counts
	// as another reference that needs its own Release.
	CountedResource *second = CountedResource::Get("thing/One");
	EXPECT_EQ(second, first);
	EXPECT_EQ(first->preparedCount, 1);
	EXPECT_EQ(TheResourceMgr->GetHeldResourceCount(), 1);

	first->Release();
	// One reference is left, so the object must survive the first release.
	EXPECT_EQ(CountedResource::liveCount, 1);
	second->Release();
	EXPECT_EQ(CountedResource::liveCount, 0);
	EXPECT_EQ(TheResourceMgr->GetHeldResourceCount(), 0);

	// Missing, refused and unnamed resources give nothing and keep nothing.
	EXPECT_EQ(CountedResource::Get("thing/Missing"), nullptr);
	// The file exists, but Preprocess refuses its data; the object made for it must be deleted, as
	// the live count below confirms.
	EXPECT_EQ(CountedResource::Get("thing/Bad"), nullptr);
	EXPECT_TRUE(GetReports().Contains("Resource \"thing/Bad\" is malformed"));

	// A file past the largest a resource may be is not read into memory.
	WriteFile("thing/Huge.cnt", std::string(ResourceMgr::kMaxResourceSize + 1, 'h'));
	std::string contents;
	// The file is one byte over the limit, the smallest size that must be refused.
	EXPECT_EQ(TheResourceMgr->LoadResource("thing/Huge", ".cnt", &contents), kResourceTooLarge);
	EXPECT_LE(contents.size(), ResourceMgr::kMaxResourceSize);
	EXPECT_EQ(CountedResource::Get("thing/Huge"), nullptr);
	// The name would lead out of the data folder through "..", so it is refused.
	EXPECT_EQ(CountedResource::Get("../thing/One"), nullptr);
	EXPECT_EQ(TheResourceMgr->GetResource(&CountedResource::kDescriptor, nullptr, "thing/One", 0, nullptr, nullptr), nullptr);
	// Covers all the failed requests above at once: none may leave an object alive or an entry
	// held by the manager.
	EXPECT_EQ(CountedResource::liveCount, 0);
	EXPECT_EQ(TheResourceMgr->GetHeldResourceCount(), 0);
}
