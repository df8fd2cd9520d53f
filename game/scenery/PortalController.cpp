#include "scenery/PortalController.h"

using namespace C4;

PortalController::PortalController() : Controller(kControllerPortal)
{
}

PortalController::~PortalController() = default;

void PortalController::SetTransitTransform(const Transform4D& transform)
{
	transitTransform = transform;
	transitValid = true;
}
