#pragma once

#include "cameras/C4Camera.h"
#include "world/C4World.h"

namespace Ruvello
{
	// Every world the engine loads while Ruvello runs: a spectator camera placed at the world's spectator locator.
	class BallWorld : public C4::World
	{
		public:

			static constexpr C4::Type kLocatorSpectator = 'spec';

			explicit BallWorld(const char *name);
			~BallWorld() override;

			C4::SpectatorCamera *GetSpectatorCamera() { return (&spectatorCamera); }

			// The world manager's current world when it is a BallWorld; null otherwise.
			static BallWorld *GetCurrent();

			C4::EngineResult Preprocess() override;
			void Render() override;

		private:

			C4::SpectatorCamera spectatorCamera;
	};
}
