#pragma once

#include "world/C4Node.h"

namespace C4
{
	class Zone;

	enum : Type
	{
		kPortalRemote = 'REMO',          // leads to a distant place through its remote transform
		kConnectorPortalZone = 'ZONE'    // the connected node of a portal: the zone it leads to
	};

	// An opening of the zone that holds it into another zone. Once preprocessed it is in the portal list of its
	// owning zone. A portal with the disabled node flag is blocked (a closed door). A remote portal carries what
	// passes through by its remote transform, in its own space: world × remote × inverse world maps this side onto
	// the far side.
	class Portal : public Node, public ListElement<Portal>
	{
		public:

			explicit Portal(Type portalType);
			~Portal() override;

			Type GetPortalType() const { return (portalType); }
			Type GetNodeSubtype() const override { return (portalType); }

			// The next portal of the zone's list.
			Portal *GetNextPortal() const { return (ListElement<Portal>::Next()); }

			// The zone the portal leads to: its connected node 'ZONE' when that is a zone; null otherwise.
			Zone *GetConnectedZone() const;
			void SetConnectedZone(Zone *zone);

			// The locator type that marks the destination in the connected zone; 0 for none.
			Type GetRemoteLocatorType() const { return (remoteLocatorType); }
			void SetRemoteLocatorType(Type type) { remoteLocatorType = type; }

			// Identity until something aims the portal.
			const Transform4D& GetRemoteTransform() const { return (remoteTransform); }
			void SetRemoteTransform(const Transform4D& transform) { remoteTransform = transform; }

			void Preprocess() override;
			void Neutralize() override;

		private:

			Type portalType;
			Type remoteLocatorType = 0;
			Transform4D remoteTransform;
	};
}
