// The display's modes and what it refuses, its variables; the graphics manager's render variables, their
// observers and a restart that reads them again.

#include "interface/C4Display.h"
#include "interface/C4Graphics.h"
#include "support/InterfaceTestSupport.h"
#include "support/TestSupport.h"

using namespace C4;

namespace
{
	// The fixture adds a display-change counter to the engine that EngineTest starts, so a test
	// can tell a mode that was taken from one that was refused without an event. Settings arrive
	// by two routes: direct calls on the display manager, and engine variables set as text. The
	// graphics manager follows its variables as soon as they are set, while the display manager
	// takes its own only in ApplyDisplayVariables. A restarted graphics manager has to pick up
	// both the variables and the device limits by itself.
	class DisplayTest : public TestSupport::EngineTest
	{
		protected:

			InterfaceTest::DisplayChangeCounter events;

			void SetUp() override
			{
				// The engine is set up first; the counter goes in afterwards, so display changes
				// during the base set-up are not in its count.
				EngineTest::SetUp();
				events.Install();
			}

			// The variable is used without a null check, so the name must be one the engine has
			// registered. Numbers are passed as text and go through the variable's own parsing.
			static void SetVariable(const char *name, const char *value) { TheEngine->GetVariable(name)->SetValue(value); }
	};
}

TEST_F(DisplayTest, TheDisplayTakesOnlyModesWithinItsLimitsAndLeavesEverythingAsItWasOtherwise)
{
	// Both limits are set before the cases run: 1920x1200 then fails on its height alone, and 8
	// samples fail against a maximum of 4.
	TheDisplayMgr->SetLargestMode(1920, 1080);
	TheDisplayMgr->SetMaxSamples(4);

	struct Case { int32 width, height, samples; uint32 flags; bool taken; };
	const Case cases[] =
	{
		{1024, 768, 2, kDisplayFullScreen, true},
		{1920, 1080, 4, kDisplayFullScreen | kDisplaySync, true},
		{1920, 1200, 1, 0, false},         // taller than the monitor
		{2560, 1440, 1, 0, false},
		{800, 600, 8, 0, false},           // more samples than the device has
		{800, 600, 3, 0, false},           // not a sample count at all
		{0, 600, 1, 0, false},
		{800, -1, 1, 0, false},
		{800, 600, 1, 0xFFFFFFFF, true}    // unknown flags are dropped
	};

	for (const Case& c : cases)
	{
		// The cases share one manager, so the state to keep is whatever the last taken case left.
		// The refused 1920x1200, for instance, must leave 1920x1080 with 4 samples and both flags
		// from the row before it.
		int32 width = TheDisplayMgr->GetDisplayWidth();
		int32 height = TheDisplayMgr->GetDisplayHeight();
		int32 samples = TheDisplayMgr->GetDisplaySamples();
		uint32 flags = TheDisplayMgr->GetDisplayFlags();
		int32 before = events.count;

		EngineResult result = TheDisplayMgr->SetDisplayMode(DisplayMode{c.width, c.height}, c.samples, c.flags);
		EXPECT_EQ(result, (c.taken) ? kEngineOkay : kDisplayModeRefused) << c.width << "x" << c.height << " " << c.samples;
		// The counter runs on through the whole loop, so only the difference counts: one event for
		// a mode taken, none for one refused.
		EXPECT_EQ(events.count - before, (c.taken) ? 1 : 0);
		if (c.taken)
		{
			EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), c.width);
			EXPECT_EQ(TheDisplayMgr->GetDisplaySamples(), c.samples);
			// The mask leaves the two known flags, so 0xFFFFFFFF is stored as full screen plus
			// sync and nothing else.
			EXPECT_EQ(TheDisplayMgr->GetDisplayFlags(), c.flags & (kDisplayFullScreen | kDisplaySync));
		}
		else
		{
			EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), width);
			EXPECT_EQ(TheDisplayMgr->GetDisplayHeight(), height);
			EXPECT_EQ(TheDisplayMgr->GetDisplaySamples(), samples);
			EXPECT_EQ(TheDisplayMgr->GetDisplayFlags(), flags);
		}
	}

	// The mode list is fixed, smallest first, and reads nothing outside it.
	EXPECT_EQ(DisplayMgr::GetDisplayMode(0)->width, 640);
	EXPECT_EQ(DisplayMgr::GetDisplayMode(DisplayMgr::GetDisplayModeCount() - 1)->width, 2560);
	// -1 and the count itself are the nearest indices outside the list at either end, where an
	// off-by-one check would first let a read through.
	EXPECT_EQ(DisplayMgr::GetDisplayMode(-1), nullptr);
	EXPECT_EQ(DisplayMgr::GetDisplayMode(DisplayMgr::GetDisplayModeCount()), nullptr);
}

TEST_F(DisplayTest, TheDisplayVariablesSetTheModeOnlyWhenTheDisplayTakesIt)
{
	EXPECT_STREQ(TheEngine->GetVariable("displayWidth")->GetValue(), "1280");
	EXPECT_STREQ(TheEngine->GetVariable("displaySamples")->GetValue(), "1");

	SetVariable("displayWidth", "1600");
	SetVariable("displayHeight", "900");
	SetVariable("displaySamples", "2");
	SetVariable("displaySync", "1");
	// Four separate variables make up one mode. Applying each as it is set would pass through
	// mixtures such as the new width with the old height, so nothing may change before the
	// explicit call.
	EXPECT_EQ(events.count, 0) << "the display reads its variables only when told";
	EXPECT_EQ(TheDisplayMgr->ApplyDisplayVariables(), kEngineOkay);
	EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), 1600);
	EXPECT_EQ(TheDisplayMgr->GetDisplayFlags(), kDisplaySync);

	// A configuration the display cannot take leaves the mode.
	for (const char *width : {"wide", "99999"})
	{
		// The limit is raised to 2560x1440, so 1600x900 stays well inside it and only the width
		// can cause the refusal: "wide" is no number and 99999 is beyond the limit.
		TheDisplayMgr->SetLargestMode(2560, 1440);
		SetVariable("displayWidth", width);
		EXPECT_EQ(TheDisplayMgr->ApplyDisplayVariables(), kDisplayModeRefused) << width;
		EXPECT_EQ(TheDisplayMgr->GetDisplayWidth(), 1600);
		EXPECT_EQ(TheDisplayMgr->GetDisplaySamples(), 2);
	}
}

TEST_F(DisplayTest, RenderVariablesSetTheOptionsAtOnceWithinRange)
{
	// The defaults: every option but motion blur, full texture detail, no anisotropy.
	uint32 defaults = kRenderOptionTextureTrilinear | kRenderOptionNormalizeBumps | kRenderOptionParallaxMapping | kRenderOptionHorizonMapping | kRenderOptionMicrofacetShading | kRenderOptionGlowEffects;
	EXPECT_EQ(TheGraphicsMgr->GetRenderOptionFlags(), defaults);
	EXPECT_EQ(TheGraphicsMgr->GetTextureDetailLevel(), 0);
	EXPECT_EQ(TheGraphicsMgr->GetTextureAnisotropy(), 1);
	EXPECT_EQ(TheGraphicsMgr->GetMaxSamples(), DisplayMgr::kDefaultMaxSamples);

	struct FlagCase { const char *name; uint32 flag; };
	const FlagCase flags[] =
	{
		{"textureTrilinear", kRenderOptionTextureTrilinear}, {"renderNormalizeBumps", kRenderOptionNormalizeBumps},
		{"renderParallaxMapping", kRenderOptionParallaxMapping}, {"renderHorizonMapping", kRenderOptionHorizonMapping},
		{"renderMicrofacetShading", kRenderOptionMicrofacetShading}, {"postGlowEffects", kRenderOptionGlowEffects},
		{"postMotionBlur", kRenderOptionMotionBlur}
	};

	for (const FlagCase& c : flags)
	{
		// Each step flips one option from its present state, and the exclusive or also proves that
		// no other bit moved. The flips add up: the six options that start set go off, and motion
		// blur goes on.
		uint32 before = TheGraphicsMgr->GetRenderOptionFlags();
		SetVariable(c.name, ((before & c.flag) != 0) ? "0" : "1");
		EXPECT_EQ(TheGraphicsMgr->GetRenderOptionFlags(), before ^ c.flag) << c.name;
	}

	// Values from a configuration file are clamped.
	struct RangeCase { const char *name; const char *value; int32 detail, anisotropy; };
	// The rows build on each other, and each gives both values as they stand after it. Detail is
	// held to 0..2 (9 gives 2, -4 gives 0) and anisotropy to 1..16 (40 gives 16, 0 gives 1).
	// Detail stays 1 from the third row on, because the later rows touch only anisotropy.
	const RangeCase ranges[] = {{"textureDetailLevel", "9", 2, 1}, {"textureDetailLevel", "-4", 0, 1}, {"textureDetailLevel", "1", 1, 1}, {"textureAnisotropy", "40", 1, 16}, {"textureAnisotropy", "0", 1, 1}, {"textureAnisotropy", "8", 1, 8}};
	for (const RangeCase& c : ranges)
	{
		SetVariable(c.name, c.value);
		EXPECT_EQ(TheGraphicsMgr->GetTextureDetailLevel(), c.detail) << c.name << " " << c.value;
		EXPECT_EQ(TheGraphicsMgr->GetTextureAnisotropy(), c.anisotropy) << c.name << " " << c.value;
	}
}

TEST_F(DisplayTest, ARestartedGraphicsManagerReadsTheVariablesAndTheDeviceAgain)
{
	List<Renderable> list;
	TheGraphicsMgr->DrawRenderList(&list);
	SetVariable("postMotionBlur", "1");
	SetVariable("textureAnisotropy", "4");
	TheDisplayMgr->SetMaxSamples(4);
	EXPECT_EQ(TheGraphicsMgr->GetMaxSamples(), DisplayMgr::kDefaultMaxSamples) << "the device is read when the manager starts";

	// Deleting the manager must also detach its observers, since the variable set just below would
	// otherwise notify an object that is gone.
	Manager<GraphicsMgr>::Delete();
	EXPECT_EQ(TheGraphicsMgr, nullptr);
	SetVariable("renderParallaxMapping", "0");     // no manager hears it, the next one reads it
	EXPECT_EQ(Manager<GraphicsMgr>::New(), kEngineOkay);
	// A fatal check, because every line after it goes through this pointer.
	ASSERT_NE(TheGraphicsMgr, nullptr);
	EXPECT_EQ(TheGraphicsMgr->GetRenderListCount(), 0);
	EXPECT_NE(TheGraphicsMgr->GetRenderOptionFlags() & kRenderOptionMotionBlur, 0U);
	EXPECT_EQ(TheGraphicsMgr->GetRenderOptionFlags() & kRenderOptionParallaxMapping, 0U);
	EXPECT_EQ(TheGraphicsMgr->GetTextureAnisotropy(), 4);
	EXPECT_EQ(TheGraphicsMgr->GetMaxSamples(), 4);

	// New on a running manager keeps it; the new one still observes.
	GraphicsMgr *manager = TheGraphicsMgr;
	EXPECT_EQ(Manager<GraphicsMgr>::New(), kEngineOkay);
	EXPECT_EQ(TheGraphicsMgr, manager);
	// The variable still held "1" from before the restart, so this is a real change, and it must
	// reach the running manager without another restart.
	SetVariable("postMotionBlur", "0");
	EXPECT_EQ(TheGraphicsMgr->GetRenderOptionFlags() & kRenderOptionMotionBlur, 0U);
}
