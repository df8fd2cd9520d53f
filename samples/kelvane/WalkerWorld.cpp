/*
 * Looks for the spawn locator once the base world has been preprocessed, and keeps a link to its
 * marker for later callers.
 */
#include "WalkerWorld.h"

using namespace C4;

namespace Kelvane
{
	WalkerWorld::WalkerWorld(const char *name) : World(name)
	{
	}

	WalkerWorld::~WalkerWorld() = default;

	EngineResult WalkerWorld::Preprocess()
	{
		EngineResult result = World::Preprocess();
		// A failed load returns before the search, so the locator stays null.
		if (result != kEngineOkay) return (result);

		spawnLocator = FindSpawnLocator(GetRootNode());
		return (kEngineOkay);
	}

	Marker *FindSpawnLocator(const Zone *zone)
	{
		if (!zone) return (nullptr);

		for (Marker *marker = zone->GetFirstMarker(); marker; marker = marker->GetNextMarker())
		{
			const LocatorMarker *locator = marker->GetLocatorMarker();
			if ((locator) && (locator->GetLocatorType() == WalkerWorld::kLocatorSpawn)) return (marker);
		}

		// World files limit how deeply zones nest, so the recursion is bounded.
		for (const Zone *subzone = zone->GetFirstSubzone(); subzone; subzone = zone->GetNextSubzone(subzone))
		{
			Marker *marker = FindSpawnLocator(subzone);
			// The first hit ends the loops at every level of the recursion, so later sub-zones are
			// not visited.
			if (marker) return (marker);
		}

		return (nullptr);
	}
}
