#pragma once

#include <cmath>
#include <random>

#include "network/C4Messages.h"

#include "game/world/ArenaMessages.h"
#include "game/world/ArenaRequestMessages.h"
#include "game/actors/FighterController.h"

// The input of one player of a busy arena, the same every run for a seed: the view turns every frame and is sent
// every frame, the walking direction changes every 15 to 45 frames, and one change in eight also jumps.

namespace ArenaBench
{
	class PlayerLoad
	{
		public:

			// Twice as busy halves the time between changes.
			explicit PlayerLoad(C4::uint32 seed, bool busy = false) : random(seed), intervalScale((busy) ? 1 : 2)
			{
				std::uniform_real_distribution<float> angle(-3.0F, 3.0F);
				azimuth = angle(random);
				nextChange = NextInterval();
			}

			// Writes this frame's requests: a movement change first when one is due, then the view.
			template <class Send> void Frame(const Send& send)
			{
				azimuth += turnRate;
				if (azimuth > 3.14159265F) azimuth -= 6.28318531F;
				else if (azimuth < -3.14159265F) azimuth += 6.28318531F;

				if (--nextChange <= 0)
				{
					nextChange = NextInterval();
					if (movementBits != 0) send(MovementMessage(kMessageEndMovement, static_cast<C4::int32>(movementBits), azimuth, altitude));

					static constexpr C4::uint32 direction[6] = {kMovementForward, kMovementForward | kMovementLeft, kMovementForward | kMovementRight, kMovementLeft, kMovementRight, kMovementBackward};
					movementBits = direction[random() % 6];
					if (random() % 8 == 0) movementBits |= kMovementJump;
					send(MovementMessage(kMessageBeginMovement, static_cast<C4::int32>(movementBits), azimuth, altitude));

					turnRate = std::uniform_real_distribution<float>(-0.03F, 0.03F)(random);
				}

				send(ViewMessage(azimuth, altitude));
			}

			// Ends the walk in progress, so that the player comes to rest.
			template <class Send> void Stop(const Send& send)
			{
				if (movementBits != 0) send(MovementMessage(kMessageEndMovement, static_cast<C4::int32>(movementBits), azimuth, altitude));
				movementBits = 0;
			}

		private:

			std::mt19937 random;
			float azimuth = 0.0F;
			float altitude = 0.0F;
			float turnRate = 0.01F;
			C4::uint32 movementBits = 0;
			int nextChange = 0;
			int intervalScale;

			// 15 to 45 frames, or 7 to 22 for a busy player.
			int NextInterval() { return (((30 + static_cast<int>(random() % 61)) * intervalScale) / 4); }
	};
}
