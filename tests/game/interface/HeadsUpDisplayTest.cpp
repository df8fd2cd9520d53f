// The heads-up display after the server's messages, its rounding and ammunition bars, and the crosshair's size.

#include <string>

#include "support/ArenaGameTest.h"

#include "game/interface/CrosshairRenderable.h"
#include "game/interface/HeadsUpDisplay.h"

using namespace C4;
using MessageTest::Packet;

namespace
{
	using HeadsUpDisplayTest = ArenaTest::ArenaGameTest;

	// The text is read through the global pointer, so the display must exist before the call. The
	// returned string belongs to the display's text element, so each check fetches it again.
	const char *Status(int32 index) { return (theHeadsUpDisplay->GetStatusText(index).GetText()); }
}

TEST_F(HeadsUpDisplayTest, TheDisplayFollowsTheServersMessagesOnAClient)
{
	BecomeClient(3);
	// No world is loaded in this test, so the display is made directly.
	HeadsUpDisplay::New();
	ASSERT_NE(theHeadsUpDisplay, nullptr);

	// Each message in turn and what the display then shows.
	struct Step
	{
		std::vector<uint8> packet;
		int32 status;
		const char *text;
	};

	// Any order will not do for the speed steps: Normal stands between the two boosted ones, so
	// state 7 has to change the text back and cannot pass on what state 2 left behind.
	const Step steps[] =
	{
		{Packet(ScoreMessage(12)), HeadsUpDisplay::kStatusScore, "12"},
		{Packet(HealthMessage(73)), HeadsUpDisplay::kStatusHealth, "73"},
		{Packet(SpeedStateMessage(2)), HeadsUpDisplay::kStatusSpeed, "Speed: Boosted!"},
		{Packet(SpeedStateMessage(1)), HeadsUpDisplay::kStatusSpeed, "Speed: Normal"},
		{Packet(SpeedStateMessage(7)), HeadsUpDisplay::kStatusSpeed, "Speed: Boosted!"}
	};

	for (const Step& step : steps)
	{
		Inject(ServerAddress(), step.packet);
		RunFrames(1);
		EXPECT_STREQ(Status(step.status), step.text);
	}

	// A granted grenade launcher lights its slot; its ammunition then fills the bar from red to green.
	EXPECT_FLOAT_EQ(theHeadsUpDisplay->GetWeaponIcon(0).GetQuadAlpha(), 1.0F) << "not updated before a grant";
	Inject(ServerAddress(), Packet(WeaponAmmoMessage(kMessageGrantWeapon, 4, 20)));
	RunFrames(1);
	// Slot 0 has alpha 1.0 before and after the grant. Slot 1, which was not granted, has its icon
	// and its ammunition text at a quarter.
	EXPECT_FLOAT_EQ(theHeadsUpDisplay->GetWeaponIcon(0).GetQuadAlpha(), 1.0F);
	EXPECT_FLOAT_EQ(theHeadsUpDisplay->GetWeaponIcon(1).GetQuadAlpha(), 0.25F);
	EXPECT_FLOAT_EQ(theHeadsUpDisplay->GetAmmoText(1).GetTextAlpha(), 0.25F);

	// The width is 1.3 for each round: 40 gives 52, 20 gives 26 and 0 gives 0. The colours are
	// expected unclamped, so red may be −2.99 at 40 rounds and green below zero at none.
	const struct { int32 ammo; float width, red, green; } bars[] = {{40, 52.0F, -2.99F, 1.0F}, {20, 26.0F, 0.0F, 1.0F}, {0, 0.0F, 1.0F, -0.99705F}};
	for (const auto& bar : bars)
	{
		// The message sets the count and does not add to it: 40 after the granted 20 must read 40,
		// not 60.
		Inject(ServerAddress(), Packet(WeaponAmmoMessage(kMessageAmmo, 4, bar.ammo)));
		RunFrames(1);
		const QuadElement& quad = theHeadsUpDisplay->GetAmmoBar(0);
		EXPECT_STREQ(theHeadsUpDisplay->GetAmmoText(0).GetText(), std::to_string(bar.ammo).c_str());
		EXPECT_FLOAT_EQ(quad.GetElementWidth(), bar.width) << bar.ammo;
		EXPECT_FLOAT_EQ(quad.GetElementHeight(), 5.0F);
		EXPECT_NEAR(quad.GetQuadColor().red, bar.red, 1.0e-4F) << bar.ammo;
		EXPECT_NEAR(quad.GetQuadColor().green, bar.green, 1.0e-4F) << bar.ammo;
		EXPECT_FLOAT_EQ(quad.GetQuadColor().alpha, 1.0F);
	}

	// Only the speed text is drawn.
	ASSERT_EQ(theHeadsUpDisplay->GetSubElementList().GetElementCount(), 1);
	EXPECT_EQ(theHeadsUpDisplay->GetFirstSubElement(), &theHeadsUpDisplay->GetStatusText(HeadsUpDisplay::kStatusSpeed));
}

TEST_F(HeadsUpDisplayTest, HealthIsRoundedUpToAWholeNumber)
{
	ASSERT_EQ(application->LoadWorld("world/Arena"), kEngineOkay);
	RunFrames(2);
	ArenaPlayer *local = GetLocalPlayer();
	ASSERT_NE(theHeadsUpDisplay, nullptr);
	EXPECT_STREQ(Status(HeadsUpDisplay::kStatusHealth), "100") << "filled in when the soldier came";
	EXPECT_STREQ(Status(HeadsUpDisplay::kStatusSpeed), "Speed: Normal");

	// Health is 16.16 fixed point. 0x638000 is 99.5 and shows 100, 655 is about 0.01 and shows 1,
	// while 0x10000 is exactly 1 and stays 1. For 0x7FFFFFFF, adding 0xFFFF in 32 signed bits
	// before the shift would overflow; the right answer is 32768.
	const struct { int32 health; const char *text; } cases[] = {{0x638000, "100"}, {0, "0"}, {655, "1"}, {0x10000, "1"}, {0x7FFFFFFF, "32768"}};
	for (const auto& c : cases)
	{
		local->ReceiveHealth(c.health);
		// No frame runs here, so the display is told to read the player's new health.
		theHeadsUpDisplay->UpdateHealth();
		EXPECT_STREQ(Status(HeadsUpDisplay::kStatusHealth), c.text) << c.health;
	}
}

TEST_F(HeadsUpDisplayTest, TheCrosshairSizeIsHeldAtZeroOrMore)
{
	CrosshairRenderable *crosshair = application->GetCrosshair();
	// The extent is 0.02 plus 0.01 for each unit of size, so 8 gives 0.1. Unheld, −5 would give
	// −0.03 and turn the crosshair inside out. The last value is the lowest int32, which has no
	// positive counterpart.
	const struct { const char *size; float extent; } cases[] = {{"0", 0.02F}, {"8", 0.1F}, {"-5", 0.02F}, {"-2147483648", 0.02F}};
	for (const auto& c : cases)
	{
		TheEngine->GetVariable("crossSize")->SetValue(c.size);
		EXPECT_FLOAT_EQ(crosshair->GetVertexPositions()[2].x, c.extent) << c.size;
		EXPECT_FLOAT_EQ(crosshair->GetVertexPositions()[0].y, -c.extent) << c.size;
	}
}
