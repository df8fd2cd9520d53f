// The bundled worlds whose scenery throws fireballs declare the fireball's entity type, so what the burning rain and
// the pumpkin head throw is really made on every machine.

#include <gtest/gtest.h>

#include "support/ArenaGameTest.h"
#include "game/weapons/FireballController.h"

using namespace C4;

namespace
{
	class BundledFireballTest : public ArenaTest::ArenaGameTest
	{
		protected:

			bool FireballFlies() const
			{
				for (const Controller *controller = GetWorld()->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
				{
					if (dynamic_cast<const FireballController *>(controller)) return (true);
				}

				return (false);
			}
	};
}

TEST_F(BundledFireballTest, TheBurningRainOfTheNightWorldThrowsFireballs)
{
	ASSERT_EQ(application->LoadWorld("world/Night"), kEngineOkay);

	// The rain throws one every 2.5 to 6 seconds.
	bool flies = false;
	for (int32 frame = 0; (frame < 1000) && (!flies); frame++)
	{
		RunFrames(1);
		flies = FireballFlies();
	}

	EXPECT_TRUE(flies);
}
