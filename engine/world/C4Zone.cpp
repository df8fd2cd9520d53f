/*
 * Tests world points against a zone's box and steps through its direct sub-zones, filtering by
 * node type because other kinds of node can sit among the same subnodes.
 */
#include "world/C4Zone.h"

#include "world/C4Marker.h"
#include "world/C4Portal.h"

namespace C4
{
	Zone::Zone() : Node(kNodeZone)
	{
	}

	Zone::~Zone()
	{
		markerList.RemoveAll();
		portalList.RemoveAll();
	}

	bool Zone::ContainsPoint(const Point3D& position) const
	{
		if (!zoneBoxed) return (false);

		// The box is axis-aligned only in zone space: with the zone moved to x = 10, world x = 12
		// tests as 2.
		Point3D p = GetInverseWorldTransform() * position;
		return ((p.x >= zoneBoxMin.x) && (p.x <= zoneBoxMax.x) && (p.y >= zoneBoxMin.y) && (p.y <= zoneBoxMax.y) && (p.z >= zoneBoxMin.z) && (p.z <= zoneBoxMax.z));
	}

	Zone *Zone::GetFirstSubzone() const
	{
		if (GetSubzoneCount() == 0) return (nullptr);

		for (Node *node = GetFirstSubnode(); node; node = node->GetNextSubnode())
		{
			if (node->GetNodeType() == kNodeZone) return (static_cast<Zone *>(node));
		}

		return (nullptr);
	}

	Zone *Zone::GetNextSubzone(const Zone *subzone) const
	{
		// The walk follows the subzone's own siblings, so one under another parent would yield
		// that parent's zones.
		if ((!subzone) || (subzone->GetSuperNode() != this)) return (nullptr);

		for (Node *node = subzone->GetNextSubnode(); node; node = node->GetNextSubnode())
		{
			if (node->GetNodeType() == kNodeZone) return (static_cast<Zone *>(node));
		}

		return (nullptr);
	}
}
