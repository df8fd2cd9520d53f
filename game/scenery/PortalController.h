#pragma once

#include "world/C4Controller.h"
#include "core/C4Math.h"

constexpr C4::Type kControllerPortal = 'port';

// Turns a piece of geometry into a teleporter. So far it holds only what characters ask of it: the transform that
// carries a world position or direction from this side to the far side, which exists while the portal leads
// somewhere.
class PortalController : public C4::Controller
{
	public:

		PortalController();
		~PortalController() override;

		// Null while the portal leads nowhere.
		const C4::Transform4D *GetTransitTransform() const { return ((transitValid) ? &transitTransform : nullptr); }
		void SetTransitTransform(const C4::Transform4D& transform);
		void ClearTransitTransform() { transitValid = false; }

	private:

		C4::Transform4D transitTransform;
		bool transitValid = false;
};
