/*
 * Connects a portal node to the zone it leads to; Preprocess puts it in its owning zone's portal
 * list and Neutralize takes it out.
 */
#include "world/C4Portal.h"

#include "world/C4Zone.h"

namespace C4
{
	Portal::Portal(Type type) : Node(kNodePortal), portalType(type)
	{
	}

	Portal::~Portal() = default;

	Zone *Portal::GetConnectedZone() const
	{
		Node *node = GetConnectedNode(kConnectorPortalZone);
		return (((node) && (node->GetNodeType() == kNodeZone)) ? static_cast<Zone *>(node) : nullptr);
	}

	void Portal::SetConnectedZone(Zone *zone)
	{
		SetConnectedNode(kConnectorPortalZone, zone);
	}

	void Portal::Preprocess()
	{
		Node::Preprocess();

		// A portal already in a list stays where it is, so preprocessing twice does not move it.
		if (!ListElement<Portal>::GetOwningList())
		{
			Zone *zone = GetOwningZone();
			if (zone) zone->GetPortalList().Append(this);
		}
	}

	void Portal::Neutralize()
	{
		if (List<Portal> *list = ListElement<Portal>::GetOwningList()) list->Remove(this);
		Node::Neutralize();
	}
}
