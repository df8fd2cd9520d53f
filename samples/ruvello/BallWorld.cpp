/*
 * Aims and places the spectator camera from a locator while the world is preprocessed, then makes
 * it the world's camera. GetCurrent gives other code typed access to the running world.
 */
#include "BallWorld.h"

#include <cmath>

#include "world/C4Marker.h"

using namespace C4;

namespace Ruvello
{
	BallWorld::BallWorld(const char *name) : World(name, 0), spectatorCamera(2.0F, 1.0F, 0.3F)
	{
	}

	BallWorld::~BallWorld() = default;

	BallWorld *BallWorld::GetCurrent()
	{
		return ((TheWorldMgr) ? dynamic_cast<BallWorld *>(TheWorldMgr->GetWorld()) : nullptr);
	}

	EngineResult BallWorld::Preprocess()
	{
		EngineResult result = World::Preprocess();
		if (result != kEngineOkay) return (result);

		const Zone *zone = GetRootNode();
		if (zone)
		{
			// Only the root zone's own markers count, and every match is applied, so the last one wins.
			for (Marker *marker = zone->GetFirstMarker(); marker; marker = marker->GetNextMarker())
			{
				const LocatorMarker *locator = marker->GetLocatorMarker();
				if ((!locator) || (locator->GetLocatorType() != kLocatorSpectator)) continue;

				// The first column of the transform is the marker's x axis, which becomes the view
				// direction: (0, 1, 0) gives an azimuth of pi/2 and an altitude of 0.
				Vector3D d = marker->GetWorldTransform()[0];
				spectatorCamera.SetAzimuth(std::atan2(d.y, d.x));
				spectatorCamera.SetAltitude(std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)));
				spectatorCamera.SetNodePosition(marker->GetWorldPosition());
			}
		}
		else
		{
			// This fallback applies only when there is no root zone, not when the zone lacks a
			// locator.
			spectatorCamera.SetNodePosition(Point3D(0.0F, 0.0F, 1.0F));
		}

		SetCamera(&spectatorCamera);
		return (kEngineOkay);
	}

	void BallWorld::Render()
	{
		World::Render();
	}
}
