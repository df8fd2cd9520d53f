#pragma once

#include "interface/C4Input.h"

namespace Ruvello
{
	// A movement key: while it is held, its bit is set in the current world's spectator camera flags.
	class SpectatorAction : public C4::Action
	{
		public:

			SpectatorAction(C4::Type type, C4::uint32 bit);
			~SpectatorAction() override;

			C4::uint32 GetMovementBit() const { return (movementBit); }

			void Begin() override;
			void End() override;

		private:

			C4::uint32 movementBit;
	};
}
