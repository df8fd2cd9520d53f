#pragma once

#include "C4Node.h"

namespace C4
{
	class Marker;

	// A region of a world. A zone keeps the markers that lie directly in it (not those of its sub-zones) in a list of
	// its own, in the order they were preprocessed; sub-zones are subnodes of type 'ZONE'.
	class Zone : public Node
	{
		public:

			Zone();
			~Zone() override;

			Marker *GetFirstMarker() const { return (markerList.First()); }
			List<Marker>& GetMarkerList() { return (markerList); }
			const List<Marker>& GetMarkerList() const { return (markerList); }

			// The direct sub-zones, in subnode order.
			Zone *GetFirstSubzone() const;
			Zone *GetNextSubzone(const Zone *subzone) const;

		private:

			List<Marker> markerList;
	};
}
