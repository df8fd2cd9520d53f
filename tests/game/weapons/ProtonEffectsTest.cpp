// The proton cannon's effects: the arc's strands under a scripted random, and the beam stepped by the test against
// a wall and a character: control points, scorches, crackles, sparks and damage per second.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/C4Time.h"
#include "effects/C4Light.h"
#include "effects/C4Sound.h"
#include "support/ParticleTestSupport.h"
#include "MissileTestSupport.h"

#include "game/weapons/ProtonArcParticleSystem.h"
#include "game/weapons/ProtonBeamParticleSystem.h"

using namespace C4;
using namespace MissileTest;

namespace
{
	class ProtonEffectsTest : public MissileWorldTest
	{
		protected:

			// A beam carried by a character standing at x 7, aiming along +x at the east wall 12 units away.
			ProtonBeamParticleSystem *AddBeam(TargetActor **owner)
			{
				*owner = AddTarget(Point3D(7.0F, -2.5F, 0.0F));
				ProtonBeamParticleSystem *beam = new ProtonBeamParticleSystem((*owner)->GetTargetNode(), -1);
				beam->SetNodePosition(Point3D(0.5F, 0.0F, 1.0F));
				(*owner)->GetTargetNode()->AppendNewSubnode(beam);
				return (beam);
			}
	};
}

TEST_F(ProtonEffectsTest, ArcHasFourStrandsAlongItsAxisThatMoveOnlyWhenDrawn)
{
	TestSupport::ScriptedRandom random;
	ProtonArcParticleSystem *arc = new ProtonArcParticleSystem;
	arc->SetNodePosition(Point3D(4.0F, 0.0F, 2.0F));
	world->GetRootNode()->AppendNewSubnode(arc);

	ASSERT_EQ(arc->GetLiveParticleCount(), 64);
	EXPECT_TRUE(arc->NodeSpaceParticles());
	EXPECT_EQ(arc->GetParticleSystemFlags(), kParticleSystemNonpersistent);
	EXPECT_EQ(arc->GetParticleTransform().GetTranslation(), Point3D(4.0F, 0.0F, 2.0F));
	for (int32 i = 0; i < 4; i++)
	{
		EXPECT_FLOAT_EQ(arc->GetStrandAmplitude(i, 0), 0.15F);
		EXPECT_FLOAT_EQ(arc->GetStrandSpeed(i, 1), 0.015F);
		EXPECT_FLOAT_EQ(arc->GetStrandControlX(i, 0), 0.2F);
		EXPECT_FLOAT_EQ(arc->GetStrandControlX(i, 1), 0.4F);
	}

	BoundingSphere sphere;
	ASSERT_TRUE(arc->CalculateBoundingSphere(&sphere));
	EXPECT_EQ(sphere.center, Point3D(0.3F, 0.0F, 0.0F));
	EXPECT_FLOAT_EQ(sphere.radius, 0.3F);

	// Drawn each frame by the world's camera, it moves: each strand runs from the node's origin to nearly 0.6 along x.
	const ColorRGB colors[4] = {{1.0F, 0.0F, 0.0F}, {1.0F, 1.0F, 0.0F}, {1.0F, 0.375F, 0.0F}, {0.125F, 1.0F, 0.0F}};
	RunFrames(3);
	EXPECT_GT(arc->GetStrandAngle(0, 0), 0.0F);
	EXPECT_LE(arc->GetStrandAngle(0, 0), K::pi);
	const Particle *p = arc->GetFirstParticle();
	for (int32 i = 0; i < 4; i++)
	{
		for (int32 n = 0; n < 16; n++, p = p->Next())
		{
			const StrandParticle *strand = static_cast<const StrandParticle *>(p);
			EXPECT_EQ(strand->strandEnd, (n == 15) ? 1 : 0) << i << " " << n;
			EXPECT_EQ(strand->color, ColorRGBA(colors[i].red, colors[i].green, colors[i].blue, 1.0F)) << i;
			EXPECT_NEAR(Magnitude(strand->direction), 1.0F, 1.0e-5F);
			if (n == 0)
			{
				EXPECT_EQ(strand->position, Point3D(0.0F, 0.0F, 0.0F));
			}
			else if (n == 15)
			{
				EXPECT_NEAR(strand->position.x, 0.6F, 1.0e-3F);
				EXPECT_NEAR(strand->position.y, 0.0F, 1.0e-3F);
			}
		}
	}

	// Out of sight (not drawn) it keeps its shape.
	arc->SetNodeFlags(arc->GetNodeFlags() | kNodeDisabled);
	RunFrames(1);
	float angle = arc->GetStrandAngle(0, 0);
	Point3D first = static_cast<const StrandParticle *>(arc->GetFirstParticle()->Next())->position;
	RunFrames(5);
	EXPECT_EQ(arc->GetStrandAngle(0, 0), angle);
	EXPECT_EQ(static_cast<const StrandParticle *>(arc->GetFirstParticle()->Next())->position, first);
}

TEST_F(ProtonEffectsTest, BeamOnAWallTwelveUnitsAway)
{
	TimeMgr *timeMgr = TheTimeMgr;
	timeMgr->SetFrameTime(20);
	TargetActor *owner = nullptr;
	ProtonBeamParticleSystem *beam = AddBeam(&owner);

	// Its light, flare and sounds are its own subnodes; the flames and sparks hang on the owner.
	ASSERT_NE(beam->GetBeamLight(), nullptr);
	EXPECT_EQ(beam->GetBeamLight()->GetSuperNode(), beam);
	EXPECT_EQ(beam->GetBeamLight()->GetLightFlags(), 34U);
	ASSERT_NE(beam->GetBeamFlare(), nullptr);
	EXPECT_EQ(beam->GetBeamFlare()->GetSuperNode(), beam->GetBeamLight());
	ASSERT_NE(beam->GetShockSource(), nullptr);
	EXPECT_EQ(beam->GetShockSource()->GetSourceFlags(), 72U);
	EXPECT_EQ(beam->GetHumSource()->GetSourceFlags(), 76U);
	ASSERT_NE(beam->GetFlameSystem(), nullptr);
	EXPECT_EQ(beam->GetFlameSystem()->GetSuperNode(), owner->GetTargetNode());
	EXPECT_EQ(beam->GetSparksSystem()->GetSuperNode(), owner->GetTargetNode());
	EXPECT_EQ(beam->GetLiveParticleCount(), 256);

	std::vector<int32> scorchTimes, crackleTimes;
	int32 sparks = 0;
	for (int32 n = 0; n < 250; n++)
	{
		RunFrames(1);
		int32 before = beam->GetSparksSystem()->GetLiveParticleCount();
		beam->UpdateBeam(Vector3D(1.0F, 0.0F, 0.0F));
		if (n == 0) sparks = beam->GetSparksSystem()->GetLiveParticleCount() - before;
		if (beam->GetScorchTimer() == 100) scorchTimes.push_back(n * 20);
		if (beam->GetCrackleTimer() == 2000) crackleTimes.push_back(n * 20);
	}

	// A frame of 20 ms throws 20 sparks; the control points stand at 4 and 8 and every strand ends 12 out.
	EXPECT_EQ(sparks, 20);
	for (int32 k = 0; k < 4; k++)
	{
		EXPECT_NEAR(beam->GetStrandControlX(k, 1), 4.0F, 1.0e-4F);
		EXPECT_NEAR(beam->GetStrandControlX(k, 2), 8.0F, 1.0e-4F);
	}

	int32 ends = 0;
	for (const Particle *p = beam->GetFirstParticle(); p; p = p->Next())
	{
		const StrandParticle *strand = static_cast<const StrandParticle *>(p);
		if (!strand->strandEnd) continue;
		ends++;
		EXPECT_NEAR(strand->position.x, 12.0F * std::pow(63.0F * 0.015873F, 3.0F), 0.05F);
	}

	EXPECT_EQ(ends, 4);
	EXPECT_TRUE(beam->GetShockSource()->Playing());
	EXPECT_NEAR(beam->GetBeamLight()->GetNodePosition().x, 11.75F, 1.0e-3F);

	// At most one scorch per 100 ms and one crackle per 2000 ms, and they keep coming.
	ASSERT_GE(scorchTimes.size(), 2U);
	for (size_t i = 1; i < scorchTimes.size(); i++) EXPECT_GE(scorchTimes[i] - scorchTimes[i - 1], 100);
	ASSERT_GE(crackleTimes.size(), 2U);
	for (size_t i = 1; i < crackleTimes.size(); i++) EXPECT_GE(crackleTimes[i] - crackleTimes[i - 1], 2000);
	EXPECT_GT(beam->GetFlameSystem()->GetLiveParticleCount(), 0);
	const Mark& mark = world->GetMarkList().GetMark(world->GetMarkList().GetMarkCount() - 1);
	EXPECT_NEAR(Magnitude(mark.tangent), 1.0F, 1.0e-5F);
	EXPECT_EQ(mark.radius, 1.0F);

	// Deleted, it leaves its flames and sparks to die out on their own.
	ProtonFlameParticleSystem *flames = beam->GetFlameSystem();
	delete beam;
	EXPECT_TRUE(flames->GetParticleSystemFlags() & kParticleSystemSelfDestruct);
}

TEST_F(ProtonEffectsTest, BeamHeldOnACharacterDealsAbout122PerSecond)
{
	TheTimeMgr->SetFrameTime(20);
	TargetActor *owner = nullptr;
	ProtonBeamParticleSystem *beam = AddBeam(&owner);
	TargetActor *victim = AddTarget(Point3D(12.0F, -2.5F, 0.0F));

	for (int32 n = 0; n < 50; n++)
	{
		RunFrames(1);
		beam->UpdateBeam(Vector3D(1.0F, 0.0F, 0.0F));
	}

	EXPECT_EQ(owner->hitCount, 0);
	EXPECT_EQ(victim->hitCount, 50);
	EXPECT_EQ(victim->damageTaken, 1000 * 8000);
	EXPECT_NEAR(static_cast<float>(victim->damageTaken) / 65536.0F, 122.07F, 0.01F);
	EXPECT_LT(beam->GetStrandControlX(0, 2), 8.0F);

	// A projectile in its way is set off.
	delete victim->GetTargetNode();
	PlasmaController *plasma = LaunchPlasma(Point3D(12.0F, -2.5F, 1.0F), Vector3D(0.0F, 0.0F, 0.0F));
	ASSERT_NE(plasma, nullptr);
	beam->UpdateBeam(Vector3D(1.0F, 0.0F, 0.0F));
	EXPECT_TRUE(plasma->Spent());
}
