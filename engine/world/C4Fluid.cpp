/*
 * Records where a fluid surface was pushed in a ring that Displace fills and GetDisplacement reads
 * backwards from the newest; building the geometry also attaches the controller.
 */
#include "world/C4Fluid.h"

#include <cassert>
#include <cmath>
#include <new>

namespace C4
{
	FluidController::FluidController() : Controller(kControllerFluid)
	{
	}

	FluidController::~FluidController() = default;

	FluidController *FluidController::Get(Controller *controller)
	{
		// The type word is tested first; the dynamic_cast then turns away another class that
		// carries the same word.
		if ((!controller) || (controller->GetControllerType() != kControllerFluid)) return (nullptr);
		return (dynamic_cast<FluidController *>(controller));
	}

	void FluidController::Displace(const Point2D& position, float amount)
	{
		if ((!std::isfinite(position.x)) || (!std::isfinite(position.y)) || (!std::isfinite(amount))) return;

		displacement[displacementCount % kMaxDisplacementCount] = {position, amount};
		if (displacementCount < 0x7FFFFFFF) displacementCount++;
	}

	const FluidController::Displacement& FluidController::GetDisplacement(int32 k) const
	{
		assert((k >= 0) && (k < displacementCount) && (k < kMaxDisplacementCount));
		// After 11 displacements, k = 0 reads slot 10 % 8 = 2, the last one written, and k = 7
		// reads slot 3, the oldest kept.
		return (displacement[(displacementCount - 1 - k) % kMaxDisplacementCount]);
	}

	FluidGeometry::FluidGeometry(const Vector3D& minimum, const Vector3D& maximum) : Geometry(kGeometryPrimitive, minimum, maximum)
	{
		// A pool is level geometry, not part of a model.
		SetGeometryObjectFlags(0);
		SetSurfaceSolid(true);
		SetController(new (std::nothrow) FluidController);
	}

	FluidGeometry::~FluidGeometry() = default;
}
