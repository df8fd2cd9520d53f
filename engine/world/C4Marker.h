#pragma once

#include "world/C4Node.h"

namespace C4
{
	enum : Type
	{
		kMarkerLocator = 'LOCA'
	};

	class LocatorMarker;

	// A placed point of interest. Once preprocessed it is in the marker list of the zone that holds it.
	class Marker : public Node, public ListElement<Marker>
	{
		public:

			explicit Marker(Type type);
			~Marker() override;

			Type GetMarkerType() const { return (markerType); }
			Type GetNodeSubtype() const override { return (markerType); }

			// The marker as a locator; null for any other marker, even one that code made with the type 'LOCA'.
			LocatorMarker *GetLocatorMarker();
			const LocatorMarker *GetLocatorMarker() const;

			// The next marker of the list the marker is in.
			Marker *GetNextMarker() const { return (ListElement<Marker>::Next()); }
			Marker *GetPreviousMarker() const { return (ListElement<Marker>::Previous()); }

			void Preprocess() override;
			void Neutralize() override;

		private:

			Type markerType;
	};

	// A marker of type 'LOCA' with a locator type ('spec', 'spwn') that modules look for.
	class LocatorMarker : public Marker
	{
		public:

			explicit LocatorMarker(Type locatorType);
			~LocatorMarker() override;

			Type GetLocatorType() const { return (locatorType); }
			Type GetNodeSubtype() const override { return (locatorType); }

		private:

			Type locatorType;
	};
}
