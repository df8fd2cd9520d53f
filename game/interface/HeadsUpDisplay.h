#pragma once

#include "interface/C4TextElement.h"
#include "interface/C4Widgets.h"

#include "game/interface/ArenaInterface.h"

class HeadsUpDisplay;

// Non-null exactly while the display exists.
extern HeadsUpDisplay *theHeadsUpDisplay;

// The player's status in the lower left corner while the local player has a character. It keeps the score,
// health, weapon and ammunition elements up to date, but of them only the speed-state text is attached and drawn.
class HeadsUpDisplay : public C4::Singleton<HeadsUpDisplay>, public ArenaInterface
{
	public:

		static constexpr float kLeftMargin = 4.0F;
		static constexpr float kBottomOffset = 68.0F;
		static constexpr float kAmmoBarWidth = 52.0F;
		static constexpr C4::int32 kFirstWeapon = 4;       // the icons, texts and bars are those of weapons 4 to 7
		static constexpr C4::int32 kWeaponSlotCount = 4;

		enum
		{
			kStatusScore = 1,
			kStatusHealth = 2,
			kStatusSpeed = 3,
			kStatusCount = 4
		};

		HeadsUpDisplay();
		~HeadsUpDisplay() override;

		// Creates the display when there is none.
		static void New();

		// Places the display in the lower left corner of the current display size.
		void Place();

		// Each reads the local player's record; without a local player they change nothing.
		void UpdateScore();
		void UpdateHealth();
		void UpdateSpeed();
		void UpdateWeapons();
		void UpdateAmmo();

		// All four after the display is made for a new or restored character.
		void UpdateAll();

		// The shield icon follows the local player's spawn protection.
		bool ShieldIconVisible() const { return (shieldIcon.Visible()); }
		void ShowShieldIcon(bool show);

		// The values the display keeps, for the dump of the interface tree (only the speed text is drawn).
		const char *GetDisplayText() const override { return (summaryText); }

		const C4::TextElement& GetStatusText(C4::int32 index) const { return (statusText[index]); }
		const C4::ImageElement& GetWeaponIcon(C4::int32 slot) const { return (weaponIcon[slot]); }
		const C4::TextElement& GetAmmoText(C4::int32 slot) const { return (ammoText[slot]); }
		const C4::QuadElement& GetAmmoBar(C4::int32 slot) const { return (ammoBar[slot]); }

	private:

		C4::ImageElement healthIcon;
		C4::ImageElement shieldIcon;
		C4::TextElement statusText[kStatusCount];
		C4::ImageElement weaponIcon[kWeaponSlotCount];
		C4::TextElement ammoText[kWeaponSlotCount];
		C4::QuadElement ammoBar[kWeaponSlotCount];

		char summaryText[128] = {};

		// Rebuilt by the updates, never per frame.
		void UpdateSummary();
};
