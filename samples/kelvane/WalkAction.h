#pragma once

#include "interface/C4Input.h"

namespace Kelvane
{
	// A movement key: while it is held its bit is set in the walker's movement flags.
	class WalkAction : public C4::Action
	{
		public:

			WalkAction(C4::Type type, C4::uint32 bit);
			~WalkAction() override;

			C4::uint32 GetMovementBit() const { return (movementBit); }

			void Begin() override;
			void End() override;

		private:

			C4::uint32 movementBit;
	};
}
