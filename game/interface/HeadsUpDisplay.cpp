/*
 * Copies the local player's score, health, speed and weapon state into interface elements and into
 * one summary line. The update methods pull their values from ArenaPlayer when called, and nothing
 * here polls for changes, so whoever changes a value must call the matching update. The elements
 * serve as the store: UpdateSummary reads the texts, alphas and visibility back from them and not
 * from the player.
 */
#include "game/interface/HeadsUpDisplay.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "interface/C4Display.h"

#include "game/world/GameServices.h"
#include "game/world/ArenaPlayer.h"

using namespace C4;

HeadsUpDisplay *theHeadsUpDisplay = nullptr;

namespace
{
	void SetNumber(TextElement *text, int32 value)
	{
		char number[16];
		std::snprintf(number, sizeof(number), "%d", value);
		text->SetText(number);
	}
}

HeadsUpDisplay::HeadsUpDisplay() : Singleton<HeadsUpDisplay>(theHeadsUpDisplay), healthIcon(32.0F, 32.0F, "game/HealthIcon"), shieldIcon(26.0F, 40.0F, "game/ShieldIcon")
{
	shieldIcon.Hide();

	TextElement& speed = statusText[kStatusSpeed];
	speed.SetFont(Font::Get("font/Hammer"));
	speed.SetTextColor(ColorRGBA(1.0F, 1.0F, 0.1F, 1.0F));
	speed.SetTextAlignment(kTextAlignRight);
	speed.SetElementPosition(Point3D(600.0F, 32.0F, 0.0F));
	AppendSubElement(&speed);
	// Fills the summary once, so it is readable before the first update arrives.
	UpdateSummary();
}

HeadsUpDisplay::~HeadsUpDisplay() = default;

void HeadsUpDisplay::New()
{
	if ((theHeadsUpDisplay) || (!Game::Running())) return;

	HeadsUpDisplay *display = new (std::nothrow) HeadsUpDisplay;
	if (!display) return;

	display->Place();
	Game::AddInterface(display);
}

void HeadsUpDisplay::Place()
{
	float height = (TheDisplayMgr) ? static_cast<float>(TheDisplayMgr->GetDisplayHeight()) : 0.0F;
	// On a display 600 pixels high the top edge lands at 532. The position is not adjusted by
	// itself when the display size changes; Place has to be called again.
	SetElementPosition(Point3D(kLeftMargin, height - kBottomOffset, 0.0F));
}

void HeadsUpDisplay::UpdateScore()
{
	const ArenaPlayer *player = ArenaPlayer::GetLocal();
	if (player) SetNumber(&statusText[kStatusScore], player->GetScore());
	UpdateSummary();
}

void HeadsUpDisplay::UpdateHealth()
{
	// The 16.16 health rounded up to a whole number.
	const ArenaPlayer *player = ArenaPlayer::GetLocal();
	// A health of 1.5 is 0x18000; adding 0xFFFF gives 0x27FFF, which shifts down to 2, while an
	// exact 2.0 stays 2. The tiniest positive health therefore shows 1, not 0. The 64-bit sum
	// keeps the addition from overflowing.
	if (player) SetNumber(&statusText[kStatusHealth], static_cast<int32>((static_cast<int64>(player->GetHealth()) + 0xFFFF) >> 16));
	UpdateSummary();
}

void HeadsUpDisplay::UpdateSpeed()
{
	const ArenaPlayer *player = ArenaPlayer::GetLocal();
	if (player) statusText[kStatusSpeed].SetText((player->GetSpeedState() == kSpeedStateNormal) ? "Speed: Normal" : "Speed: Boosted!");
}

void HeadsUpDisplay::UpdateWeapons()
{
	const ArenaPlayer *player = ArenaPlayer::GetLocal();
	if (!player) return;

	for (int32 i = 0; i < kWeaponSlotCount; i++)
	{
		// Slot 0 tests bit 4 of the mask. The exact 1.0 matters, because UpdateSummary takes it as
		// the sign of an owned weapon.
		float alpha = (player->GetWeaponMask() & (1U << (i + kFirstWeapon))) ? 1.0F : 0.25F;
		weaponIcon[i].SetQuadAlpha(alpha);
		ammoText[i].SetTextAlpha(alpha);
		ammoBar[i].SetQuadAlpha(alpha);
	}

	UpdateAmmo();
}

void HeadsUpDisplay::UpdateAmmo()
{
	const ArenaPlayer *player = ArenaPlayer::GetLocal();
	if (!player) return;

	for (int32 i = 0; i < kWeaponSlotCount; i++)
	{
		int32 weapon = i + kFirstWeapon;
		int32 ammo = player->GetAmmo(weapon);
		SetNumber(&ammoText[i], ammo);

		// From red through yellow to green as the bar fills; the components are not held above 0.
		float width = static_cast<float>(ammo) / static_cast<float>(kWeaponMaxAmmo[weapon]) * kAmmoBarWidth;
		// An empty bar is pure red. At a third, about 17.3 wide, both components are near 1,
		// giving yellow; at half, 26 wide, red has reached 0 and green is 1.
		float red = std::fmin((26.0F - width) * 0.115F, 1.0F);
		float green = std::fmin((width - 8.67F) * 0.115F, 1.0F);
		float alpha = (player->GetWeaponMask() & (1U << weapon)) ? 1.0F : 0.25F;

		ammoBar[i].SetElementSize(width, 5.0F);
		ammoBar[i].SetQuadColor(ColorRGBA(red, green, 0.0F, alpha));
	}

	UpdateSummary();
}

void HeadsUpDisplay::UpdateAll()
{
	UpdateScore();
	UpdateHealth();
	UpdateSpeed();
	// Also refreshes the ammunition, as UpdateWeapons ends with UpdateAmmo.
	UpdateWeapons();
}

void HeadsUpDisplay::ShowShieldIcon(bool show)
{
	if (show) shieldIcon.Show();
	else shieldIcon.Hide();

	UpdateSummary();
}

void HeadsUpDisplay::UpdateSummary()
{
	char owned[kWeaponSlotCount + 1];
	// Owning weapons 4 and 6 alone gives "4-6-".
	for (int32 i = 0; i < kWeaponSlotCount; i++) owned[i] = (ammoText[i].GetTextAlpha() == 1.0F) ? static_cast<char>('4' + i) : '-';
	owned[kWeaponSlotCount] = 0;

	std::snprintf(summaryText, sizeof(summaryText), "score %s, health %s, weapons %s, ammo %s %s %s %s, shield %s", statusText[kStatusScore].GetText(), statusText[kStatusHealth].GetText(), owned,
			ammoText[0].GetText(), ammoText[1].GetText(), ammoText[2].GetText(), ammoText[3].GetText(), (shieldIcon.Visible()) ? "on" : "off");
}
