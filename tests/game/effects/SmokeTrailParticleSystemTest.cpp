// The projectile trail: how it is drawn, how its puffs fade, and that it outlives its last puff.

#include "game/effects/SmokeTrailParticleSystem.h"
#include "support/ParticleTestSupport.h"

using namespace C4;

namespace
{
	using SmokeTrailTest = TestSupport::ParticleWorldTest;
}

TEST_F(SmokeTrailTest, PuffsHoldTheirAlphaThenFadeOverTheLastSecondAndTheTrailStays)
{
	SmokeTrailParticleSystem *trail = AddNode(new SmokeTrailParticleSystem(ColorRGBA(1.0F, 1.0F, 1.0F, 0.3F), "texture/Trail"));
	EXPECT_EQ(trail->GetEffectRenderable()->GetBlendState(), 181U);
	EXPECT_EQ(trail->GetVisibilityProc(), &Node::AlwaysVisible);
	EXPECT_EQ(trail->GetOcclusionProc(), &Node::NeverOccluded);
	EXPECT_NE(trail->GetNodeFlags() & kNodeNonpersistent, 0U);
	EXPECT_EQ(trail->GetActiveUpdateFlags() & kUpdateVisibility, 0U);
	EXPECT_EQ(trail->GetParticleSystemFlags(), 0U);

	trail->AddTrailParticle(Point3D(1.0F, 0.0F, 0.0F), 1500, 0.4F);
	trail->AddTrailParticle(Point3D(2.0F, 0.0F, 0.0F), 750, 0.1F);

	// The newest puff is drawn behind the older ones.
	EXPECT_EQ(trail->GetFirstParticle()->position.x, 2.0F);
	// New puffs go to the front, so the last one is the first added, with 1500 ms to live. The
	// other's 750 ms run out within the third step, so only this one lasts through all four.
	const Particle *puff = trail->GetLastParticle();

	struct Step
	{
		int32 dt;
		float alpha;
	};

	// After the steps 1250, 1000, 500 and 100 ms of life remain. Alpha stays at 0.3 down to 1000
	// ms, then scales with what is left: 0.3 * 500 / 1000 = 0.15.
	for (const Step& step : {Step{250, 0.3F}, Step{250, 0.3F}, Step{500, 0.15F}, Step{400, 0.03F}})
	{
		Frame(step.dt);
		EXPECT_FLOAT_EQ(puff->color.alpha, step.alpha);
	}

	// Growth is 0.0005 per ms, so 0.4 becomes 1.1. This is read before the next frame, which
	// brings the age to exactly 1500 ms and removes the puff.
	EXPECT_FLOAT_EQ(puff->radius, 0.4F + 1400.0F * 0.0005F);
	Frame(100);
	EXPECT_EQ(trail->GetFirstParticle(), nullptr);
	EXPECT_EQ(world->GetParticleSystemList().GetElementCount(), 1);
}
