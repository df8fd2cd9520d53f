#pragma once

#include "core/C4List.h"
#include "core/C4Math.h"

// Base of the game's windowless overlays (heads-up display, centred messages). The application keeps every open
// one in a list of its own so that its destructor can delete whatever is still open.
class ArenaInterface : public C4::ListElement<ArenaInterface>
{
	public:

		ArenaInterface();
		~ArenaInterface() override;

		ArenaInterface(const ArenaInterface&) = delete;
		ArenaInterface& operator =(const ArenaInterface&) = delete;

		// Position on the display, in pixels from the upper left corner.
		const C4::Point3D& GetInterfacePosition() const { return (interfacePosition); }
		void SetInterfacePosition(const C4::Point3D& position) { interfacePosition = position; }

		bool Visible() const { return (visibleFlag); }
		void Show() { visibleFlag = true; }
		void Hide() { visibleFlag = false; }

		// Marks the layout as out of date, so it is built again before it is next drawn.
		void Invalidate() { layoutValid = false; }
		bool LayoutValid() const { return (layoutValid); }

	private:

		C4::Point3D interfacePosition;
		bool visibleFlag = true;
		bool layoutValid = false;
};
