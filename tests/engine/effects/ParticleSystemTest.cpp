// The engine's particle services: the pool, the list, the frame and render timing, packing, the saved particles of
// registered systems, surface marks, and the math and random helpers the particle systems use.

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

#include "effects/C4Marking.h"
#include "effects/C4Particles.h"
#include "world/C4Packing.h"
#include "world/C4Registration.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	// One type code ties the saved game test together: each TaggedParticles passes it to its base,
	// the registration pairs it with ConstructTagged, and the search after the restore looks for
	// it.
	constexpr Type kTaggedType = 'tprt';

	// Adds a field of its own to the engine record, so that the tests cover the pool, packing and
	// unpacking with a record larger than the plain one.
	struct TaggedParticle : Particle
	{
		// Tells one particle from another: the tests give each a different value and read the list
		// order back through Tags.
		float tag;

		void Pack(Packer& data) const
		{
			// The base fields go first and the tag last, which puts the tag at byte 56 of a
			// 60-byte record. Unpack reads in the same order; a change in only one of them would
			// shift every field after it.
			Particle::Pack(data);
			data << tag;
		}

		void Unpack(Unpacker& data)
		{
			Particle::Unpack(data);
			data >> tag;
		}
	};

	// Four records, and a log of the time since render that each AnimateParticles saw.
	class TaggedParticles : public ParticleSystem
	{
		public:

			// Sizes both the pool and the array behind it, so the two agree. Several tests count
			// on exactly four, such as the damaged count of 5 that has to be refused.
			static constexpr int32 kCapacity = 4;

			std::vector<int32> seenTimes;

			// The base and then the pool are built before the array, in declaration order, so each
			// is handed the address of something whose constructor has yet to run.
			TaggedParticles() : ParticleSystem(kTaggedType, &particlePool, 0), particlePool(kCapacity, particleArray) {}

			ParticlePool<TaggedParticle>& GetPool() { return (particlePool); }

			// Fills each field with a value fixed or derived from the tag, so records differ in a
			// known way: tag 2 gives radius 1, position (2, -2, 2) and velocity z of -2. Returns
			// null, with the list unchanged, once the pool is used up.
			TaggedParticle *Add(float tag, int32 lifeTime = 1000)
			{
				TaggedParticle *particle = particlePool.NewParticle();
				if (!particle) return (nullptr);

				particle->tag = tag;
				particle->lifeTime = lifeTime;
				particle->emitTime = 3;
				particle->radius = tag * 0.5F;
				particle->color.Set(0.1F, 0.2F, 0.3F, 0.4F);
				particle->orientation = 0xAB000000U;
				particle->position.Set(tag, -tag, 2.0F);
				particle->velocity.Set(0.001F, 0.002F, -tag);
				// Joins the tail of the list, so the order of the Add calls is the order that Tags
				// and the packed bytes show.
				AddParticle(particle);
				return (particle);
			}

			// Only logs and leaves the particles alone, so whatever moves or frees them during a
			// frame happens outside this override.
			bool AnimateParticles() override
			{
				seenTimes.push_back(GetTimeSinceRender());
				return (true);
			}

		private:

			ParticlePool<TaggedParticle> particlePool;
			// The records live inside the system itself, so a pointer from Add is good only as
			// long as the system is.
			TaggedParticle particleArray[kCapacity];
	};

	// The constructor function given to the registration. It returns a new system without
	// particles; those of a saved game have to come from its data.
	ParticleSystem *ConstructTagged()
	{
		return (new TaggedParticles);
	}

	// Lists the tags from head to tail, and gives an empty vector for an empty list. The cast
	// holds only for systems whose particles all come from a TaggedParticle pool.
	std::vector<float> Tags(const ParticleSystem *system)
	{
		std::vector<float> tags;
		for (const Particle *particle = system->GetFirstParticle(); particle; particle = particle->Next()) tags.push_back(static_cast<const TaggedParticle *>(particle)->tag);
		return (tags);
	}

	// The packer writes into the local vector through its pointer, so the bytes are returned only
	// after Pack is done.
	std::vector<uint8> PackSystem(const ParticleSystem *system)
	{
		std::vector<uint8> bytes;
		Packer packer(&bytes);
		system->Pack(packer, 0);
		return (bytes);
	}

	// Overwrites four bytes in place, so offset + 4 must not pass the end. The copy needs no
	// alignment and keeps the exact bits, which matters for the infinities and NaNs put in by the
	// damage cases.
	void PutFloat(std::vector<uint8>& bytes, std::size_t offset, float value)
	{
		std::memcpy(&bytes[offset], &value, 4);
	}

	using ParticleSystemTest = TestSupport::ParticleWorldTest;

	// An engine on the test data, saving in a folder of its own.
	class ParticleSaveTest : public TestSupport::EngineTest
	{
		protected:

			std::filesystem::path userFolder;

			void SetUp() override
			{
				StartEngine(16, 1, TestSupport::GetTestDataFolder());
				// The process id keeps test processes that run at the same time out of each
				// other's saves.
				userFolder = std::filesystem::temp_directory_path() / ("varnu-particle-save-" + std::to_string(getpid()));
				// An earlier process with the same id may have left its folder behind; a stale
				// save there could hide a failure to write a new one.
				std::filesystem::remove_all(userFolder);
				TheEngine->SetUserFolder(userFolder.c_str());
			}

			void TearDown() override
			{
				// The engine stops first, so that it is no longer running on the folder when that
				// is deleted.
				StopEngine();
				std::filesystem::remove_all(userFolder);
			}
	};
}

TEST_F(ParticleSystemTest, PoolHandsOutZeroedRecordsUntilFullAndCountsWhatIsFree)
{
	TaggedParticles system;
	ParticlePool<TaggedParticle>& pool = system.GetPool();
	EXPECT_EQ(pool.GetFreeCount(), 4);

	TaggedParticle *first = system.Add(1.0F);
	for (float tag : {2.0F, 3.0F, 4.0F}) ASSERT_NE(system.Add(tag), nullptr);
	EXPECT_EQ(pool.GetFreeCount(), 0);
	// A full pool answers with null and does not take a record that is in use.
	EXPECT_EQ(pool.NewParticle(), nullptr);

	// A record given back and handed out again keeps nothing of its last life.
	system.FreeParticle(first);
	EXPECT_EQ(pool.GetFreeCount(), 1);
	TaggedParticle *reused = pool.NewParticle();
	// Only one record was free, so the pool has to hand out that very address.
	ASSERT_EQ(reused, first);
	TaggedParticle zero;
	// The whole object is cleared, padding and list links included, because memcmp below compares
	// every byte and not only the named fields.
	std::memset(static_cast<void *>(&zero), 0, sizeof(zero));
	EXPECT_EQ(std::memcmp(static_cast<const void *>(reused), static_cast<const void *>(&zero), sizeof(zero)), 0);

	// The farthest particle goes to the head of the list, the others to its tail.
	reused->tag = 9.0F;
	// NewParticle only takes a record out of the pool; it is in no list until it is added here.
	system.AddFarthestParticle(reused);
	EXPECT_EQ(Tags(&system), (std::vector<float>{9.0F, 2.0F, 3.0F, 4.0F}));
	EXPECT_EQ(system.GetLiveParticleCount(), 4);

	system.FreeAllParticles();
	EXPECT_EQ(pool.GetFreeCount(), 4);
	EXPECT_EQ(system.GetFirstParticle(), nullptr);
	EXPECT_EQ(system.GetLastParticle(), nullptr);
}

TEST_F(ParticleSystemTest, TimeSinceRenderCountsFramesUnseenDisabledOrWithoutCamera)
{
	TaggedParticles *system = AddNode(new TaggedParticles);
	EXPECT_EQ(system->GetEffectRenderable()->GetBlendState(), 21U);

	// Seen every frame, each animation sees 0; unseen, the count grows by a frame after each.
	Frame(16);
	Frame(16, false);
	Frame(20, false);
	Frame(10);
	// Each animation sees the count from before its own frame. The second frame sees 0 and leaves
	// 16, the third sees 16 and leaves 16 + 20 = 36, the fourth sees 36 and is rendered, which
	// brings the count back to 0.
	EXPECT_EQ(system->seenTimes, (std::vector<int32>{0, 0, 16, 36}));
	EXPECT_EQ(system->GetTimeSinceRender(), 0);

	// A disabled node is not rendered, and a world without a camera renders nothing.
	system->SetNodeFlags(kNodeDisabled);
	Frame(16);
	EXPECT_EQ(system->GetTimeSinceRender(), 16);
	system->SetNodeFlags(0);
	world->SetCamera(nullptr);
	Frame(16);
	// Enabling the node does not reset the count, only rendering does: 16 from the disabled frame
	// and 16 from the one without a camera.
	EXPECT_EQ(system->GetTimeSinceRender(), 32);
}

TEST_F(ParticleSystemTest, PackedRecordsComeBackInOrderReplacingWhatWasThere)
{
	TaggedParticles source;
	for (float tag : {1.0F, 2.0F, 3.0F}) source.Add(tag, 500 + static_cast<int32>(tag));
	std::vector<uint8> bytes = PackSystem(&source);

	TaggedParticles target;
	// This particle must be gone after the unpacking, and its record back in the pool: three of
	// four in use leaves one free.
	target.Add(7.0F);
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(target.Unpack(unpacker, 0));
	// Nothing is left over, so the closing bytes of the system are read along with the records.
	EXPECT_EQ(unpacker.GetRemaining(), 0U);
	EXPECT_EQ(Tags(&target), (std::vector<float>{1.0F, 2.0F, 3.0F}));
	EXPECT_EQ(target.GetPool().GetFreeCount(), 1);

	// The second record is compared because it is read correctly only if the first one took up
	// exactly its own length.
	const Particle *a = source.GetFirstParticle()->Next();
	const Particle *b = target.GetFirstParticle()->Next();
	EXPECT_EQ(b->emitTime, a->emitTime);
	EXPECT_EQ(b->lifeTime, 502);
	EXPECT_EQ(b->radius, a->radius);
	EXPECT_EQ(b->color, a->color);
	EXPECT_EQ(b->orientation, a->orientation);
	EXPECT_EQ(b->position, a->position);
	EXPECT_EQ(b->velocity, a->velocity);

	// Particles of a system marked so are not packed; unpacking that leaves the system empty.
	source.SetParticleSystemFlags(kParticleSystemNonpersistent);
	bytes = PackSystem(&source);
	// Just the 8 closing bytes, without a record chunk or a count.
	EXPECT_EQ(bytes.size(), 8U);
	Unpacker empty(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(target.Unpack(empty, 0));
	EXPECT_EQ(target.GetFirstParticle(), nullptr);
}

TEST_F(ParticleSystemTest, BadPackedRecordsAreRefusedAndLeaveTheSystemEmpty)
{
	TaggedParticles source;
	source.Add(1.0F);
	source.Add(2.0F);
	const std::vector<uint8> good = PackSystem(&source);

	// Chunk header at 0, count at 8, records of 15 words from 12 (the radius third, the tag last).
	constexpr std::size_t kRecordSize = 4 * 15;
	struct Case
	{
		const char *name;
		std::function<void (std::vector<uint8>&)> damage;
	};

	// The first four cases set the count against the pool's 4 records or the 2 in the chunk: 5 is
	// too many for the pool, 3 fits the pool but not the chunk, 1 leaves a record unread. The
	// truncation cuts into the closing bytes and leaves both records whole. Field offsets within a
	// record are 8 for the radius, 32 for the position, 52 for velocity z and 56 for the tag; the
	// lifetime bytes make the lowest int32, and the emit delay is 0x40000001.
	const Case cases[] =
	{
		{"more records than the pool holds", [](std::vector<uint8>& b) { b[8] = 5; }},
		{"a negative count", [](std::vector<uint8>& b) { std::memset(&b[8], 0xFF, 4); }},
		{"a count beyond the chunk", [](std::vector<uint8>& b) { b[8] = 3; }},
		{"a chunk longer than its records", [](std::vector<uint8>& b) { b[8] = 1; }},
		{"a chunk size beyond the data", [](std::vector<uint8>& b) { b[4] = 0xFF; b[5] = 0xFF; }},
		{"a truncated list", [](std::vector<uint8>& b) { b.resize(b.size() - 6); }},
		{"an infinite radius", [](std::vector<uint8>& b) { PutFloat(b, 20, std::numeric_limits<float>::infinity()); }},
		{"a NaN in the second record's own field", [](std::vector<uint8>& b) { PutFloat(b, 12 + kRecordSize + 56, std::numeric_limits<float>::quiet_NaN()); }},
		{"a position beyond the world", [](std::vector<uint8>& b) { PutFloat(b, 12 + kRecordSize + 32, 2.0e6F); }},
		{"a velocity beyond the world", [](std::vector<uint8>& b) { PutFloat(b, 12 + 52, -2.0e6F); }},
		{"a lifetime at the end of its range", [](std::vector<uint8>& b) { std::memcpy(&b[16], "\x00\x00\x00\x80", 4); }},
		{"an emit delay beyond any effect's", [](std::vector<uint8>& b) { std::memcpy(&b[12 + kRecordSize], "\x01\x00\x00\x40", 4); }}
	};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<uint8> bytes = good;
		c.damage(bytes);

		TaggedParticles target;
		// Gives the refused unpacking something to clear: even on failure the old contents do not
		// stay.
		target.Add(7.0F);
		Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
		EXPECT_FALSE(target.Unpack(unpacker, 0));
		EXPECT_EQ(target.GetFirstParticle(), nullptr);
		// Records read before the bad one was met must return to the pool too, as in the cases
		// that damage only the second record.
		EXPECT_EQ(target.GetPool().GetFreeCount(), TaggedParticles::kCapacity);
	}
}

TEST_F(ParticleSystemTest, ARecordOutsideTheWorldsRangeIsNeitherPackedNorKept)
{
	TaggedParticles *system = new TaggedParticles;
	for (float tag : {1.0F, 2.0F, 3.0F}) system->Add(tag);
	// The middle particle is the one moved out, so leaving it out must keep the neighbours on both
	// sides.
	system->GetFirstParticle()->Next()->position.z = kMaxWorldValue * 2.0F;

	// What is written is what Unpack takes: the stray record is left out.
	std::vector<uint8> bytes = PackSystem(system);
	TaggedParticles target;
	Unpacker unpacker(bytes.data(), static_cast<uint32>(bytes.size()));
	ASSERT_TRUE(target.Unpack(unpacker, 0));
	EXPECT_EQ(Tags(&target), (std::vector<float>{1.0F, 3.0F}));

	// Moved by the world, it is dead.
	AddNode(system);
	Frame(16);
	EXPECT_EQ(Tags(system), (std::vector<float>{1.0F, 3.0F}));
	EXPECT_EQ(system->GetPool().GetFreeCount(), 2);
}

TEST_F(ParticleSaveTest, SavedGameBringsBackTheParticlesOfRegisteredSystems)
{
	// Has to be in place before the restore, which makes the system from its type code, and stays
	// until the test ends.
	ParticleSystemRegistration registration(kTaggedType, "Tagged", &ConstructTagged);
	ASSERT_EQ(TheWorldMgr->LoadWorld("world/SaveRoundTrip"), kEngineOkay);

	TaggedParticles *system = new TaggedParticles;
	system->SetNodeName("Tagged");
	system->Add(5.0F, 250);
	system->Add(6.0F, 260);
	TheWorldMgr->GetWorld()->GetRootNode()->AppendNewSubnode(system);

	ASSERT_EQ(TheWorldMgr->SaveDeltaWorld("particles"), kEngineOkay);
	ASSERT_EQ(TheWorldMgr->RestoreDeltaWorld("particles"), kEngineOkay);

	const TaggedParticles *restored = nullptr;
	// The system is looked up in the world as it is after the restore; the pointer from before the
	// save is not used again.
	for (const ParticleSystem *s = TheWorldMgr->GetWorld()->GetParticleSystemList().First(); s; s = WorldList<ParticleSystem>::Next(s))
	{
		// The type is checked before the cast, since the list may hold particle systems of other
		// classes.
		if (s->GetParticleSystemType() == kTaggedType) restored = static_cast<const TaggedParticles *>(s);
	}

	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(Tags(restored), (std::vector<float>{5.0F, 6.0F}));
	EXPECT_EQ(restored->GetLastParticle()->lifeTime, 260);
}

TEST_F(ParticleSystemTest, GeometriesTouchingASphereAreMarkedUntilTheMarkExpires)
{
	Geometry *wall = AddBox(Vector3D(0.0F, -5.0F, 0.0F), Vector3D(1.0F, 5.0F, 5.0F), Point3D(10.0F, 0.0F, 0.0F));
	Geometry *floor = AddNode(new Geometry(Vector3D(0.0F, 0.0F, 1.0F)));
	// This box reaches from x 8.5 to 10.5 and z 1 to 3, so it holds the centre of the first
	// sphere; it is missing from the result only because it is disabled.
	Geometry *disabled = AddBox(Vector3D(-1.0F, -1.0F, -1.0F), Vector3D(1.0F, 1.0F, 1.0F), Point3D(9.5F, 0.0F, 2.0F));
	disabled->SetNodeFlags(kNodeDisabled);

	struct Case
	{
		Point3D center;
		float radius;
		std::vector<Geometry *> touched;
	};

	// The wall's near face is at x = 10 and the floor at z = 0. A centre at x = 9.5 is 0.5 from
	// the wall, within the radius of 0.6; at z = 2 the floor is out of reach, at z = 0.5 it is
	// not.
	const Case cases[] =
	{
		{Point3D(9.5F, 0.0F, 2.0F), 0.6F, {wall}},                // beside the wall, well above the floor
		{Point3D(9.5F, 0.0F, 0.5F), 0.6F, {wall, floor}},         // in the corner, in tree order
		{Point3D(10.5F, 0.0F, -0.5F), 0.6F, {wall, floor}},       // a plane counts from either side
		{Point3D(0.0F, 0.0F, 2.0F), 1.0F, {}}
	};

	for (const Case& c : cases)
	{
		std::vector<Geometry *> found;
		GetRoot()->EnumerateGeometries(c.center, c.radius, [](Geometry *geometry, void *cookie) { static_cast<std::vector<Geometry *> *>(cookie)->push_back(geometry); }, &found);
		EXPECT_EQ(found, c.touched);
	}

	MarkingData data {Point3D(10.0F, 0.0F, 2.0F), Vector3D(-1.0F, 0.0F, 0.0F), Vector3D(0.0F, 1.0F, 0.0F), 0.5F, "texture/Blood1", ColorRGBA(1.0F, 1.0F, 1.0F, 0.5F), 30000};
	// The centre lies on the wall's face, 2 above the floor with a radius of 0.5, so the wall
	// alone gets a mark.
	GetRoot()->EnumerateGeometries(data.center, data.radius, &MarkingEffect::MarkGeometry, &data);
	MarkList& marks = world->GetMarkList();
	ASSERT_EQ(marks.GetMarkCount(), 1);
	EXPECT_EQ(marks.GetMark(0).geometry.GetTarget(), wall);
	EXPECT_STREQ(marks.GetMark(0).textureName, "texture/Blood1");
	EXPECT_EQ(marks.GetMark(0).expiryTime, TheTimeMgr->GetAbsoluteTime() + 30000);

	// Not finite: nothing is laid.
	data.center.x = std::numeric_limits<float>::infinity();
	// Called directly on the wall, so the result does not depend on whether the enumeration would
	// find anything for an infinite centre.
	MarkingEffect::MarkGeometry(wall, &data);
	EXPECT_EQ(marks.GetMarkCount(), 1);

	int32 expiry = marks.GetMark(0).expiryTime;
	marks.Expire(expiry - 1);
	EXPECT_EQ(marks.GetMarkCount(), 1);
	// The expiry time itself already counts as expired; one millisecond earlier the mark was still
	// there.
	marks.Expire(expiry);
	EXPECT_EQ(marks.GetMarkCount(), 0);
}

TEST_F(ParticleSystemTest, MarkListKeepsTheNewestWhenFull)
{
	MarkList marks;
	Geometry *wall = AddBox(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));
	MarkingData data {Point3D(0.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 1.0F), Vector3D(1.0F, 0.0F, 0.0F), 1.0F, "texture/a-name-longer-than-any-texture-table-holds", K::opaque, 0};
	for (int32 k = 0; k < MarkList::kMaxMarkCount + 3; k++)
	{
		// Mark k expires at 1000 + k, so its time tells which mark it is. Three more are added
		// than fit, which pushes out those of 1000, 1001 and 1002.
		data.lifeTime = k;
		marks.AddMark(wall, data, 1000);
	}

	EXPECT_EQ(marks.GetMarkCount(), MarkList::kMaxMarkCount);
	EXPECT_EQ(marks.GetMark(0).expiryTime, 1003);
	EXPECT_EQ(std::strlen(marks.GetMark(0).textureName), static_cast<std::size_t>(Mark::kMaxTextureNameLength));

	// Expiry keeps the survivors in order, whatever their place in the ring.
	marks.Expire(1100);
	// Those left expire from 1101 up to 1000 + kMaxMarkCount + 2, which makes kMaxMarkCount + 2 -
	// 100 marks.
	ASSERT_EQ(marks.GetMarkCount(), MarkList::kMaxMarkCount + 2 - 100);
	EXPECT_EQ(marks.GetMark(0).expiryTime, 1101);
	EXPECT_EQ(marks.GetMark(marks.GetMarkCount() - 1).expiryTime, 1000 + MarkList::kMaxMarkCount + 2);
}

TEST_F(ParticleSystemTest, MarkOnADeletedGeometryOutlivesItWithoutALink)
{
	MarkList marks;
	Geometry *wall = AddBox(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F));
	Geometry *crate = AddBox(Vector3D(0.0F, 0.0F, 0.0F), Vector3D(1.0F, 1.0F, 1.0F), Point3D(3.0F, 0.0F, 0.0F));
	MarkingData data {Point3D(0.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, 1.0F), Vector3D(1.0F, 0.0F, 0.0F), 1.0F, "texture/Scorch", K::opaque, 100};
	marks.AddMark(wall, data, 1000);
	data.lifeTime = 5000;
	marks.AddMark(crate, data, 1000);
	marks.AddMark(wall, data, 1000);

	// The crate's mark moves down over the expired one after the crate is gone.
	delete crate;
	// Drops the first wall mark, due at 1100. The other two, due at 6000, move to places 0 and 1.
	marks.Expire(1100);
	ASSERT_EQ(marks.GetMarkCount(), 2);
	EXPECT_EQ(marks.GetMark(0).geometry.GetTarget(), nullptr);
	EXPECT_EQ(marks.GetMark(1).geometry.GetTarget(), wall);

	marks.Expire(6000);
	EXPECT_EQ(marks.GetMarkCount(), 0);
	marks.AddMark(wall, data, 7000);
	// A place whose last link was cleared by the deletion must take a new link like any other.
	EXPECT_EQ(marks.GetMark(0).geometry.GetTarget(), wall);
}

TEST(ParticleMathTest, PerpendicularsAreUnitAndRotationKeepsLengthAndAxis)
{
	// The zero vector is included: it has no direction, yet the result must be of unit length. Its
	// tolerance below comes to 0, so the dot product has to be exactly 0.
	for (const Vector3D& v : {Vector3D(1.0F, 0.0F, 0.0F), Vector3D(0.0F, 0.0F, -1.0F), Vector3D(0.3F, -2.0F, 5.0F), Vector3D(1e-3F, 1e-3F, 0.0F), Vector3D(0.0F, 0.0F, 0.0F)})
	{
		Vector3D p = Math::CreatePerpendicular(v);
		EXPECT_NEAR(Magnitude(p), 1.0F, 1e-5F);
		EXPECT_NEAR(p * v, 0.0F, 1e-5F * Magnitude(v));
	}

	Vector3D x(1.0F, 0.0F, 0.0F);
	Vector3D turned = x;
	turned.RotateAboutAxis(K::pi_over_2, Vector3D(0.0F, 0.0F, 1.0F));
	EXPECT_NEAR(turned.x, 0.0F, 1e-6F);
	EXPECT_NEAR(turned.y, 1.0F, 1e-6F);

	Vector3D axis = Normalize(Vector3D(1.0F, 1.0F, 1.0F));
	Vector3D v(0.5F, -2.0F, 3.0F);
	Vector3D w = v;
	w.RotateAboutAxis(2.0F, axis);
	EXPECT_NEAR(Magnitude(w), Magnitude(v), 1e-5F);
	// Turning about an axis leaves the part of the vector along that axis as it was.
	EXPECT_NEAR(w * axis, v * axis, 1e-5F);
}

TEST(ParticleMathTest, ScriptedRandomNumbersAreHeldToRangeAndLeaveTheGeneratorWhereItWas)
{
	Math::SetRandomSeed(7);
	int32 expected[3];
	// Notes what the seed gives with no script in place, to compare with at the end.
	for (int32& e : expected) e = Math::Random(1000);

	Math::SetRandomSeed(7);
	{
		TestSupport::ScriptedRandom script;
		// With no functions given, the script answers with the highest number allowed, and with
		// half the range for floats.
		EXPECT_EQ(Math::Random(256), 255);
		EXPECT_EQ(Math::Random(0), 0);
		EXPECT_FLOAT_EQ(Math::RandomFloat(0.5F), 0.25F);
	}

	{
		TestSupport::ScriptedRandom script([](int32 n) { return (n + 5); }, nullptr);
		// The script answers 10 + 5 = 15, which is held to 9, the highest result for a range of
		// 10.
		EXPECT_EQ(Math::Random(10), 9);
	}

	// Had a scripted call drawn from the real generator, this sequence would start later than the
	// one noted.
	for (int32 e : expected) EXPECT_EQ(Math::Random(1000), e);
}

TEST_F(ParticleSystemTest, MoveFreesAParticleCarriedPastTheWorldsRange)
{
	struct Case
	{
		const char *name;
		std::function<void (Particle *)> change;
		bool kept;
	};

	const float nan = std::numeric_limits<float>::quiet_NaN();
	// The limit of 1.0e6 itself is still inside, for position and velocity alike. NaN compares
	// false with every number, so it is caught only where a value has to prove itself in range.
	const Case cases[] =
	{
		{"on the edge", [](Particle *p) { p->position.x = 1.0e6F; p->velocity.z = -1.0e6F; }, true},
		{"just past it", [](Particle *p) { p->position.x = -1000001.0F; }, false},
		{"too fast", [](Particle *p) { p->velocity.y = 2.0e6F; }, false},
		{"too large", [](Particle *p) { p->radius = std::numeric_limits<float>::infinity(); }, false},
		{"no number", [nan](Particle *p) { p->position.z = nan; }, false}
	};

	for (const Case& c : cases)
	{
		TaggedParticles system;
		// The change comes after Add, which would otherwise overwrite it with the regular values.
		c.change(system.Add(1.0F));
		system.Move();
		EXPECT_EQ(system.GetLiveParticleCount(), (c.kept) ? 1 : 0) << c.name;
	}
}
