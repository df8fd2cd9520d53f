/*
 * A marker joins its zone's list in Preprocess and leaves it in Neutralize; a locator carries a
 * second type of its own beside the shared marker type.
 */
#include "world/C4Marker.h"

#include "world/C4Zone.h"

namespace C4
{
	Marker::Marker(Type type) : Node(kNodeMarker), markerType(type)
	{
	}

	Marker::~Marker() = default;

	LocatorMarker *Marker::GetLocatorMarker()
	{
		return ((markerType == kMarkerLocator) ? dynamic_cast<LocatorMarker *>(this) : nullptr);
	}

	const LocatorMarker *Marker::GetLocatorMarker() const
	{
		return ((markerType == kMarkerLocator) ? dynamic_cast<const LocatorMarker *>(this) : nullptr);
	}

	void Marker::Preprocess()
	{
		Node::Preprocess();

		// A marker that a module moved into a list of its own stays there.
		if (!ListElement<Marker>::GetOwningList())
		{
			Zone *zone = GetOwningZone();
			if (zone) zone->GetMarkerList().Append(this);
		}
	}

	void Marker::Neutralize()
	{
		Zone *zone = GetOwningZone();
		// Membership is checked first because the marker may be in a list other than the zone's,
		// where it then stays.
		if ((zone) && (zone->GetMarkerList().Member(this))) zone->GetMarkerList().Remove(this);

		Node::Neutralize();
	}

	LocatorMarker::LocatorMarker(Type type) : Marker(kMarkerLocator), locatorType(type)
	{
	}

	LocatorMarker::~LocatorMarker() = default;
}
