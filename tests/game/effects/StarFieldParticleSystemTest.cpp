// The star field and its catalogue: where a star stands and how it is shaded, both byte orders, catalogues that are
// short, lie about their count or hold too many stars, a sky built once, and the shipped catalogue its tool writes.

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/C4Resource.h"
#include "game/effects/StarFieldParticleSystem.h"
#include "game/effects/StarResource.h"
#include "world/C4Packing.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	using Bytes = std::vector<uint8>;

	void PutWord(Bytes *bytes, uint32 word, bool bigEndian)
	{
		for (int k = 0; k < 4; k++) bytes->push_back(static_cast<uint8>(word >> (bigEndian ? 24 - 8 * k : 8 * k)));
	}

	void PutFloat(Bytes *bytes, float value, bool bigEndian)
	{
		uint32 word;
		std::memcpy(&word, &value, 4);
		PutWord(bytes, word, bigEndian);
	}

	// A catalogue in either byte order; a count, when given, is written whatever the records.
	Bytes Catalogue(const std::vector<StarRecord>& stars, bool bigEndian = false, std::optional<int32> count = std::nullopt, uint32 marker = 1)
	{
		Bytes bytes;
		PutWord(&bytes, marker, bigEndian);
		PutWord(&bytes, static_cast<uint32>(count.value_or(static_cast<int32>(stars.size()))), bigEndian);
		for (const StarRecord& star : stars)
		{
			PutFloat(&bytes, star.rightAscension, bigEndian);
			PutFloat(&bytes, star.declination, bigEndian);
			PutFloat(&bytes, star.magnitude, bigEndian);
		}

		return (bytes);
	}

	Bytes ReadFile(const std::filesystem::path& path)
	{
		std::ifstream file(path, std::ios::binary);
		return (Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
	}

	const std::vector<StarRecord> kThreeStars = {{0.0F, 90.0F, 0.0F}, {6.0F, 0.0F, 5.0F}, {18.5F, -30.0F, 2.5F}};

	// A star field world whose data folder holds a catalogue a test writes.
	class StarFieldTest : public TestSupport::ParticleWorldTest
	{
		protected:

			std::filesystem::path folder;

			void SetUp() override
			{
				ParticleWorldTest::SetUp();
				folder = std::filesystem::temp_directory_path() / ("varnu-star-test-" + std::to_string(getpid()));
				std::filesystem::remove_all(folder);
				std::filesystem::create_directories(folder / "star");
				TheResourceMgr->SetDataFolder(folder.c_str());
			}

			void TearDown() override
			{
				ParticleWorldTest::TearDown();
				std::filesystem::remove_all(folder);
			}

			void WriteCatalogue(const Bytes& bytes) const
			{
				std::ofstream file(folder / "star" / "Earth.fld", std::ios::binary | std::ios::trunc);
				file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
			}

			StarFieldParticleSystem *AddSky()
			{
				return (AddNode(new StarFieldParticleSystem));
			}
	};

	std::vector<Particle> Stars(const ParticleSystem *system)
	{
		std::vector<Particle> stars;
		for (const Particle *particle = system->GetFirstParticle(); particle; particle = particle->Next()) stars.push_back(*particle);
		return (stars);
	}

	void ExpectSameSky(const std::vector<Particle>& a, const std::vector<Particle>& b)
	{
		ASSERT_EQ(a.size(), b.size());
		for (std::size_t k = 0; k < a.size(); k++)
		{
			EXPECT_EQ(a[k].position, b[k].position);
			EXPECT_EQ(a[k].color, b[k].color);
			EXPECT_EQ(a[k].radius, b[k].radius);
		}
	}
}

TEST_F(StarFieldTest, StarsStandByTheirCoordinatesAndShineByTheirMagnitude)
{
	struct Row
	{
		StarRecord star;
		Point3D position;
		float grey;
		float radius;
	};

	const Row rows[] =
	{
		{{0.0F, 90.0F, 0.0F}, Point3D(0.0F, 0.0F, 1.0F), 1.0F, 0.006F},
		{{6.0F, 0.0F, 5.0F}, Point3D(0.0F, 1.0F, 0.0F), 0.15F, 0.0025F},
		{{0.0F, 0.0F, 4.0F}, Point3D(1.0F, 0.0F, 0.0F), 0.48F, 0.0025F},
		{{12.0F, -90.0F, -5.0F}, Point3D(0.0F, 0.0F, -1.0F), 1.0F, 0.012F},
		{{18.0F, 45.0F, 3.75F}, Point3D(0.0F, -std::sqrt(0.5F), std::sqrt(0.5F)), 0.6F, 0.0025F}
	};

	StarFieldParticleSystem sky;
	for (const Row& row : rows) sky.AddStars(&row.star, 1);

	const Particle *particle = sky.GetFirstParticle();
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.star.magnitude);
		ASSERT_NE(particle, nullptr);
		EXPECT_NEAR(particle->position.x, row.position.x, 1.0e-6F);
		EXPECT_NEAR(particle->position.y, row.position.y, 1.0e-6F);
		EXPECT_NEAR(particle->position.z, row.position.z, 1.0e-6F);
		EXPECT_FLOAT_EQ(particle->color.red, row.grey);
		EXPECT_EQ(particle->color.red, particle->color.blue);
		EXPECT_EQ(particle->color.alpha, 1.0F);
		EXPECT_FLOAT_EQ(particle->radius, row.radius);
		EXPECT_EQ(particle->lifeTime, 2147483647);
		EXPECT_EQ(particle->velocity, Vector3D(0.0F, 0.0F, 0.0F));
		particle = particle->Next();
	}

	EXPECT_EQ(sky.GetParticleSystemFlags(), 26U);
	EXPECT_EQ(sky.GetVisibilityProc(), &Node::AlwaysVisible);
	EXPECT_EQ(sky.GetOcclusionProc(), &Node::NeverOccluded);
}

TEST_F(StarFieldTest, EitherByteOrderGivesTheSameSkyAndTheSkyIsBuiltOnce)
{
	WriteCatalogue(Catalogue(kThreeStars, false));
	StarFieldParticleSystem *little = AddSky();
	ASSERT_EQ(little->GetLiveParticleCount(), 3);

	WriteCatalogue(Catalogue(kThreeStars, true));
	StarFieldParticleSystem *big = AddSky();
	ExpectSameSky(Stars(little), Stars(big));

	// Preprocessed again (moved under another node), it keeps the sky it has; frames leave it as it is.
	std::vector<Particle> before = Stars(big);
	Node *holder = AddNode(new Node);
	holder->AppendNewSubnode(big);
	big->Preprocess();
	Frame(16);
	EXPECT_EQ(big->GetLiveParticleCount(), 3);
	ExpectSameSky(before, Stars(big));

	// A packed star field holds no stars; unpacked and preprocessed, it builds the sky again.
	std::vector<uint8> bytes;
	Packer packer(&bytes);
	big->Pack(packer, 0);
	EXPECT_EQ(bytes.size(), 8U);

	StarFieldParticleSystem *restored = new StarFieldParticleSystem;
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(restored->Unpack(unpacker, 0));
	AddNode(restored);
	ExpectSameSky(before, Stars(restored));

	// Open in the world editor, it shows none.
	StarFieldParticleSystem *edited = new StarFieldParticleSystem;
	edited->SetManipulator(new Manipulator);
	AddNode(edited);
	EXPECT_EQ(edited->GetFirstParticle(), nullptr);
}

TEST_F(StarFieldTest, AHeldCatalogueIsDecodedOnceAndSharedWhateverItsByteOrder)
{
	WriteCatalogue(Catalogue(kThreeStars, true));

	StarResource *first = StarResource::Get("star/Earth");
	ASSERT_NE(first, nullptr);
	StarResource *second = StarResource::Get("star/Earth");
	EXPECT_EQ(second, first);

	// Prepared again, a swapped catalogue is not swapped back.
	EXPECT_EQ(first->Preprocess(), kResourceOkay);
	ASSERT_EQ(first->GetStarCount(), 3);
	EXPECT_EQ(first->GetStarData()[2].rightAscension, 18.5F);
	EXPECT_EQ(first->GetStarData()[2].declination, -30.0F);

	// A sky built while the catalogue is held elsewhere is the same.
	StarFieldParticleSystem *sky = AddSky();
	EXPECT_EQ(sky->GetLiveParticleCount(), 3);

	first->Release();
	second->Release();
	EXPECT_EQ(TheResourceMgr->GetHeldResourceCount(), 0);
}

TEST_F(StarFieldTest, CataloguesAreReadOnlyAsFarAsTheyHoldStars)
{
	std::vector<StarRecord> many(StarCatalogue::kMaxStarCount + 5, StarRecord{1.0F, 2.0F, 3.0F});
	many.back().magnitude = 9.0F;
	std::vector<StarRecord> withNonfinite = kThreeStars;
	withNonfinite[1].declination = NAN;
	withNonfinite.push_back({INFINITY, 0.0F, 0.0F});
	withNonfinite.push_back({3.0e38F, 0.0F, 0.0F});
	withNonfinite.push_back({1.0F, 2.0F, -2.0e6F});

	Bytes partial = Catalogue(kThreeStars);
	partial.resize(partial.size() - 1);

	struct Row
	{
		const char *name;
		Bytes bytes;
		bool okay;
		int32 stars;
	};

	const Row rows[] =
	{
		{"empty", Bytes(), false, 0},
		{"shorter than the header", Bytes{1, 0, 0, 0, 3, 0, 0}, false, 0},
		{"marker 2", Catalogue(kThreeStars, false, std::nullopt, 2), false, 0},
		{"marker 0", Catalogue(kThreeStars, false, std::nullopt, 0), false, 0},
		{"header only", Catalogue({}), true, 0},
		{"count beyond the records", Catalogue(kThreeStars, false, 50), true, 3},
		{"count beyond the records, big-endian", Catalogue(kThreeStars, true, 0x7FFFFFFF), true, 3},
		{"count below the records", Catalogue(kThreeStars, false, 2), true, 2},
		{"negative count", Catalogue(kThreeStars, true, -7), true, 0},
		{"last record cut short", partial, true, 2},
		{"more stars than a sky takes", Catalogue(many), true, StarCatalogue::kMaxStarCount},
		{"records that are not finite or out of range", Catalogue(withNonfinite), true, 2}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		std::vector<StarRecord> stars = {StarRecord{0.0F, 0.0F, 0.0F}};
		const char *error = nullptr;
		EXPECT_EQ(StarCatalogue::Decode(row.bytes.data(), static_cast<uint32>(row.bytes.size()), &stars, &error), row.okay);
		EXPECT_EQ(static_cast<int32>(stars.size()), row.stars);
		EXPECT_EQ(error != nullptr, !row.okay);

		// The sky takes what the catalogue gives, and nothing of a refused one.
		WriteCatalogue(row.bytes);
		GetReports().Clear();
		StarFieldParticleSystem *sky = AddSky();
		EXPECT_EQ(sky->GetLiveParticleCount(), row.stars);
		for (const Particle *star = sky->GetFirstParticle(); star; star = star->Next()) ASSERT_TRUE(InWorldRange(star->position, star->radius, star->color.red));
		EXPECT_EQ(GetReports().Contains("Star catalogue \"star/Earth\" refused"), !row.okay);
		delete sky;
	}

	// The first 12000 stars are the ones taken.
	std::vector<StarRecord> stars;
	const char *error = nullptr;
	Bytes bytes = Catalogue(many);
	ASSERT_TRUE(StarCatalogue::Decode(bytes.data(), static_cast<uint32>(bytes.size()), &stars, &error));
	EXPECT_EQ(stars.back().magnitude, 3.0F);

	// Without a catalogue the sky stays empty.
	std::filesystem::remove(folder / "star" / "Earth.fld");
	EXPECT_EQ(AddSky()->GetFirstParticle(), nullptr);
}

TEST_F(StarFieldTest, TheToolWritesTheStarsOfItsTextAndRefusesABadLine)
{
	std::filesystem::path text = folder / "Stars.txt";
	std::filesystem::path written = folder / "Tool.fld";
	auto runTool = [&](const std::string& lines) -> int
	{
		std::filesystem::remove(written);
		std::ofstream(text, std::ios::trunc) << lines;
		std::string command = std::string(VARNU_BIN_DIR) + "/MakeStarCatalogue " + text.string() + " " + written.string() + " 2>/dev/null";
		return (std::system(command.c_str()));
	};

	// Notes and blank lines are skipped, names after the magnitude ignored, and the stars keep the text's order.
	ASSERT_EQ(runTool("# Dec RA Mag Name\n\n 89.2642  2.5302  2.02 \"  1Alp UMi\"  424\n-16.7161  6.7525 -1.46 \"  9Alp CMa\" 2491\n  0  0  6.5\r\n"), 0);
	const std::vector<StarRecord> expected = {{2.5302F, 89.2642F, 2.02F}, {6.7525F, -16.7161F, -1.46F}, {0.0F, 0.0F, 6.5F}};
	EXPECT_EQ(ReadFile(written), Catalogue(expected));

	// A bad line after a good one refuses the whole text, as does a text without a star.
	const char *const refused[] = {"0 0 1\n10 5\n", "0 0 1\n10 5 x\n", "0 0 1\n91 5 1\n", "0 0 1\n-90.5 5 1\n", "0 0 1\n10 24 1\n", "0 0 1\n10 -1 1\n", "0 0 1\n10 5 1x\n", "0 0 1\n10 5 nan\n", "0 0 1\n10 5 99\n", "# only a note\n", ""};
	for (const char *lines : refused)
	{
		SCOPED_TRACE(lines);
		EXPECT_NE(runTool(lines), 0);
		EXPECT_FALSE(std::filesystem::exists(written));
	}
}

TEST_F(StarFieldTest, TheShippedCatalogueIsTheEarthsSky)
{
	Bytes shipped = ReadFile(std::filesystem::path(VARNU_DATA_DIR) / "star" / "Earth.fld");
	std::vector<StarRecord> stars;
	const char *error = nullptr;
	ASSERT_TRUE(StarCatalogue::Decode(shipped.data(), static_cast<uint32>(shipped.size()), &stars, &error));
	EXPECT_EQ(shipped[0], 1);
	EXPECT_EQ(shipped.size(), 8U + 12U * stars.size());
	EXPECT_GT(stars.size(), 9000U);
	ASSERT_LE(stars.size(), static_cast<std::size_t>(StarCatalogue::kMaxStarCount));

	// Sirius is the brightest, Polaris the only bright star within a degree of the north pole, and the Pleiades'
	// Alcyone where the sky has it.
	const StarRecord *brightest = &stars[0], *polaris = nullptr, *alcyone = nullptr;
	int nearPole = 0;
	for (const StarRecord& star : stars)
	{
		if (star.magnitude < brightest->magnitude) brightest = &star;
		if ((star.declination > 89.0F) && (star.magnitude < 5.0F))
		{
			polaris = &star;
			nearPole++;
		}

		if ((std::fabs(star.rightAscension - 3.7914F) < 0.01F) && (std::fabs(star.declination - 24.105F) < 0.01F)) alcyone = &star;
	}

	EXPECT_NEAR(brightest->rightAscension, 6.7525F, 0.001F);
	EXPECT_NEAR(brightest->declination, -16.716F, 0.001F);
	EXPECT_NEAR(brightest->magnitude, -1.46F, 0.001F);
	ASSERT_EQ(nearPole, 1);
	EXPECT_NEAR(polaris->rightAscension, 2.53F, 0.01F);
	EXPECT_NEAR(polaris->magnitude, 2.02F, 0.01F);
	ASSERT_NE(alcyone, nullptr);
	EXPECT_NEAR(alcyone->magnitude, 2.87F, 0.01F);

	// In the sky Polaris stands at the pole and Sirius is the largest star.
	TheResourceMgr->SetDataFolder(VARNU_DATA_DIR);
	std::vector<Particle> sky = Stars(AddSky());
	ASSERT_EQ(sky.size(), stars.size());
	const Particle *largest = &sky[0];
	for (const Particle& star : sky) if (star.radius > largest->radius) largest = &star;
	EXPECT_GT(sky[static_cast<std::size_t>(polaris - stars.data())].position.z, 0.9998F);
	EXPECT_EQ(largest - sky.data(), brightest - stars.data());

	// Where the source text is at hand, the tool still writes the shipped file from it.
	const char *source = "/usr/share/xplanet/stars/BSC";
	if (std::filesystem::exists(source))
	{
		std::filesystem::path written = folder / "Tool.fld";
		std::string command = std::string(VARNU_BIN_DIR) + "/MakeStarCatalogue " + source + " " + written.string();
		ASSERT_EQ(std::system(command.c_str()), 0);
		EXPECT_EQ(ReadFile(written), shipped);
	}
}
