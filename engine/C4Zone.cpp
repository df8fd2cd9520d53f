/*
 * Finds a zone's direct sub-zones by walking its subnodes and passing over those of other types.
 */
#include "C4Zone.h"

#include "C4Marker.h"

namespace C4
{
	Zone::Zone() : Node(kNodeZone)
	{
	}

	Zone::~Zone()
	{
		markerList.RemoveAll();
	}

	Zone *Zone::GetFirstSubzone() const
	{
		for (Node *node = GetFirstSubnode(); node; node = node->GetNextSubnode())
		{
			if (node->GetNodeType() == kNodeZone) return (static_cast<Zone *>(node));
		}

		return (nullptr);
	}

	Zone *Zone::GetNextSubzone(const Zone *subzone) const
	{
		// Null, or a zone whose parent is not this one, ends the walk instead of continuing among
		// another node's children.
		if ((!subzone) || (subzone->GetSuperNode() != this)) return (nullptr);

		for (Node *node = subzone->GetNextSubnode(); node; node = node->GetNextSubnode())
		{
			if (node->GetNodeType() == kNodeZone) return (static_cast<Zone *>(node));
		}

		return (nullptr);
	}
}
