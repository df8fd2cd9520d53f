#pragma once

#include "world/C4Node.h"

namespace C4
{
	class Marker;
	class Portal;

	// A region of a world. A zone keeps the markers that lie directly in it (not those of its sub-zones) in a list of
	// its own, in the order they were preprocessed, and its portals likewise; sub-zones are subnodes of type 'ZONE'.
	class Zone : public Node
	{
		public:

			Zone();
			~Zone() override;

			Marker *GetFirstMarker() const { return (markerList.First()); }
			List<Marker>& GetMarkerList() { return (markerList); }
			const List<Marker>& GetMarkerList() const { return (markerList); }

			// The portals that lie directly in the zone, in the order they were preprocessed.
			Portal *GetFirstPortal() const { return (portalList.First()); }
			List<Portal>& GetPortalList() { return (portalList); }
			const List<Portal>& GetPortalList() const { return (portalList); }

			// Something changed what light passes between the zone and its neighbours (a portal was blocked or
			// opened); the headless engine only counts the calls.
			void InvalidateLightRegions() { lightRegionInvalidations++; }
			int32 GetLightRegionInvalidationCount() const { return (lightRegionInvalidations); }

			// The zone's extent: a box in its own space. A zone without one holds no point (the root zone is still the
			// world's fallback, see World::FindZone).
			void SetZoneBox(const Vector3D& boxMin, const Vector3D& boxMax) { zoneBoxMin = boxMin; zoneBoxMax = boxMax; zoneBoxed = true; }
			bool ZoneBoxed() const { return (zoneBoxed); }
			const Vector3D& GetZoneBoxMin() const { return (zoneBoxMin); }
			const Vector3D& GetZoneBoxMax() const { return (zoneBoxMax); }

			// True when the world position lies in the zone's box, its faces included.
			bool ContainsPoint(const Point3D& position) const;

			// The direct sub-zones, in subnode order.
			Zone *GetFirstSubzone() const;
			Zone *GetNextSubzone(const Zone *subzone) const;

		private:

			List<Marker> markerList;
			List<Portal> portalList;
			int32 lightRegionInvalidations = 0;
			Vector3D zoneBoxMin;
			Vector3D zoneBoxMax;
			bool zoneBoxed = false;
	};
}
