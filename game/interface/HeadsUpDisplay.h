#pragma once

#include "interface/ArenaInterface.h"

class HeadsUpDisplay;

// Non-null exactly while the display exists.
extern HeadsUpDisplay *theHeadsUpDisplay;

// The player's status in the lower left corner while the local player has a character.
class HeadsUpDisplay : public C4::Singleton<HeadsUpDisplay>, public ArenaInterface
{
	public:

		static constexpr float kLeftMargin = 4.0F;
		static constexpr float kBottomOffset = 68.0F;

		HeadsUpDisplay();
		~HeadsUpDisplay() override;

		// Creates the display when there is none.
		static void New();

		// Places the display in the lower left corner of the current display size.
		void Place();

		// The shield icon shows while the local player's spawn protection lasts.
		bool ShieldIconVisible() const { return (shieldIconVisible); }
		void ShowShieldIcon(bool show) { shieldIconVisible = show; }

	private:

		bool shieldIconVisible = false;
};
