#pragma once

#include "world/C4Marker.h"
#include "world/C4World.h"

#include "ChaseCamera.h"

namespace Kelvane
{
	// Kelvane's world: it finds the first spawn locator and holds the chase camera.
	class WalkerWorld : public C4::World
	{
		public:

			static constexpr C4::Type kLocatorSpawn = 'spwn';

			explicit WalkerWorld(const char *name);
			~WalkerWorld() override;

			// The first spawn locator of the world; null before Preprocess and in a world without one.
			C4::Marker *GetSpawnLocator() const { return (spawnLocator); }

			ChaseCamera *GetChaseCamera() { return (&camera); }

			C4::EngineResult Preprocess() override;

		private:

			C4::Link<C4::Marker> spawnLocator;
			ChaseCamera camera;
	};

	// The first spawn locator of a zone tree: a zone's own markers in list order first, then each sub-zone in order,
	// depth first. Null when there is none; the markers stay in their lists.
	C4::Marker *FindSpawnLocator(const C4::Zone *zone);
}
