// The blood burst: how many drops and how many large, the marks and sounds of large drops on walls, and its end.

#include <cstring>

#include "game/effects/BloodParticleSystem.h"
#include "effects/C4Sound.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	using BloodTest = TestSupport::ParticleWorldTest;
}

TEST_F(BloodTest, BurstHasOneLargeDropInEightAndAtMostAPoolOfDrops)
{
	struct Case
	{
		int32 asked;
		int32 emitted;
		int32 large;
	};

	// A large drop is counted for every eight asked for, rounded down, and from the number asked,
	// not the capped one: 200 emits 128 drops but 200 / 8 = 25 large ones, where 128 / 8 would
	// give 16. A negative request emits nothing.
	for (const Case& c : {Case{20, 20, 2}, Case{200, 128, 25}, Case{7, 7, 0}, Case{-3, 0, 0}})
	{
		SCOPED_TRACE(c.asked);
		BloodParticleSystem *blood = AddNode(new BloodParticleSystem(c.asked), Point3D(0.0F, 0.0F, 1.0F));
		EXPECT_EQ(blood->GetLiveParticleCount(), c.emitted);

		int32 index = 0;
		for (const Particle *p = blood->GetFirstParticle(); p; p = p->Next(), index++)
		{
			// The large drops stand first in the particle list, which the tests below rely on when
			// they take the first particle as the large one.
			bool large = (index < c.large);
			EXPECT_GE(p->radius, (large) ? 0.3F : 0.05F);
			EXPECT_LT(p->radius, (large) ? 0.5F : 0.25F);
			EXPECT_GE(p->lifeTime, 1000);
			EXPECT_LE(p->lifeTime, 1999);
		}

		// The drops are already there, so preprocessing must not add a second burst.
		blood->Preprocess();
		EXPECT_EQ(blood->GetLiveParticleCount(), c.emitted);
		delete blood;
	}
}

TEST_F(BloodTest, LargeDropOnAWallLeavesOneMarkAndASoundWhileSmallDropsPass)
{
	Geometry *wall = AddBox(Vector3D(0.0F, -5.0F, -5.0F), Vector3D(1.0F, 5.0F, 5.0F), Point3D(0.5F, 0.0F, 0.0F));
	BloodParticleSystem *blood = AddNode(new BloodParticleSystem(8), Point3D(0.0F, 0.0F, 1.0F));
	EXPECT_EQ(blood->GetParticleSystemFlags(), 3U);
	EXPECT_NE(blood->GetNodeFlags() & kNodeNonpersistent, 0U);

	// One common velocity replaces the random ones: 0.01 × 100 ms carries each drop from x = 0 to
	// 1.0, past the wall's face at 0.5.
	for (Particle *p = blood->GetFirstParticle(); p; p = p->Next()) p->velocity.Set(0.01F, 0.0F, 0.0F);
	const Particle *large = blood->GetFirstParticle();
	ASSERT_GE(large->radius, BloodParticleSystem::kLargeDropRadius);

	int32 now = TheTimeMgr->GetAbsoluteTime();
	Frame(100);

	// Seven small drops fly on into the wall; the large one is gone.
	EXPECT_EQ(blood->GetLiveParticleCount(), 7);
	for (const Particle *p = blood->GetFirstParticle(); p; p = p->Next()) EXPECT_NEAR(p->position.x, 1.0F, 1e-5F);

	const MarkList& marks = world->GetMarkList();
	ASSERT_EQ(marks.GetMarkCount(), 1);
	const Mark& mark = marks.GetMark(0);
	EXPECT_EQ(mark.geometry.GetTarget(), wall);
	EXPECT_NEAR(mark.center.x, 0.5F, 1e-5F);
	EXPECT_GE(mark.radius, 0.25F);
	EXPECT_LT(mark.radius, 0.75F);
	EXPECT_EQ(mark.expiryTime - now, 30000);
	EXPECT_TRUE((std::strcmp(mark.textureName, "texture/Blood1") == 0) || (std::strcmp(mark.textureName, "texture/Blood2") == 0));
	// A dot product of 0 means the mark's tangent lies in the plane of the wall.
	EXPECT_NEAR(mark.tangent * mark.normal, 0.0F, 1e-5F);

	const OmniSource *sound = world->GetSourceList().First();
	ASSERT_NE(sound, nullptr);
	EXPECT_STREQ(sound->GetSoundName(), "sound/Blood");
	EXPECT_EQ(sound->GetSuperNode(), GetRoot());
	EXPECT_NEAR(sound->GetWorldPosition().x, 0.5F, 1e-5F);
	EXPECT_TRUE(sound->Played());
}

TEST_F(BloodTest, ADropSoundsInTheZoneItHitsInAtThePointItHit)
{
	// A room away from the world's origin, its wall 0.5 inside it: the sound belongs to the room, at the wall.
	Zone *room = new Zone;
	room->SetZoneBox(Vector3D(-5.0F, -5.0F, -5.0F), Vector3D(5.0F, 5.0F, 5.0F));
	AddNode(room, Point3D(30.0F, 0.0F, 0.0F));
	Geometry *wall = new Geometry(Vector3D(0.0F, -5.0F, -5.0F), Vector3D(1.0F, 5.0F, 5.0F));
	wall->SetNodePosition(Point3D(0.5F, 0.0F, 0.0F));
	room->AppendNewSubnode(wall);
	BloodParticleSystem *blood = new BloodParticleSystem(8);
	blood->SetNodePosition(Point3D(-1.0F, 0.0F, 1.0F));
	room->AppendNewSubnode(blood);

	// The burst starts at world x = 29 and the wall's face is at 30.5. At 0.02 the drops reach 31
	// in 100 ms; the 0.01 of the test above would stop them short at 30.
	for (Particle *p = blood->GetFirstParticle(); p; p = p->Next()) p->velocity.Set(0.02F, 0.0F, 0.0F);
	Frame(100);

	const OmniSource *sound = world->GetSourceList().First();
	ASSERT_NE(sound, nullptr);
	EXPECT_EQ(sound->GetSuperNode(), room);
	// The sound is a subnode of the room, so its position has to be in the room's space: 0.5
	// there. The world point 30.5 stored unchanged would put it at 60.5.
	EXPECT_NEAR(sound->GetWorldPosition().x, 30.5F, 1.0e-4F);
	EXPECT_NEAR(sound->GetWorldPosition().z, 1.0F, 0.2F) << "a little lower, as the drop fell";
}

TEST_F(BloodTest, DropsFadeAndTheBurstEndsWithItsLastDrop)
{
	// With random draws the lifetimes would spread over 1000 to 1999 ms and the times below would
	// not hold.
	TestSupport::ScriptedRandom script;
	BloodParticleSystem *blood = AddNode(new BloodParticleSystem(16));
	// The link turns null when its node is deleted, so the end can be checked without touching the
	// freed pointer.
	Link<Node> link(blood);

	// Every drop lives 1999 ms: faded to lifetime × 0.004 in its last 250 ms, freed at 0.
	for (int frame = 0; frame < 18; frame++) Frame(100);
	ASSERT_NE(link.GetTarget(), nullptr);
	// After 18 frames 1999 − 1800 = 199 ms remain, so alpha is 0.796.
	EXPECT_FLOAT_EQ(blood->GetFirstParticle()->color.alpha, 199.0F * 0.004F);

	Frame(100);
	// 199 − 100 − 99 leaves exactly 0, which already ends the drops and the system with them.
	Frame(99);
	EXPECT_EQ(link.GetTarget(), nullptr);
}
