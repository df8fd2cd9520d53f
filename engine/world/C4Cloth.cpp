/*
 * Eases a cloth's billow toward its wind every frame. The setters refuse out-of-range vectors
 * before storing them, so Move works from checked values.
 */
#include "world/C4Cloth.h"

#include <cmath>
#include <new>

#include "core/C4Time.h"

namespace C4
{
	ClothController::ClothController() : Controller(kControllerCloth)
	{
	}

	ClothController::~ClothController() = default;

	bool ClothController::SetWindVector(const Vector3D& wind)
	{
		// The billow follows the wind scaled up, so the scaled wind must stay in the world's range too.
		if ((!InWorldRange(wind)) || (!InWorldRange(wind * kBillowPerWind))) return (false);
		windVector = wind;
		return (true);
	}

	bool ClothController::SetBillow(const Vector3D& billow)
	{
		if (!InWorldRange(billow)) return (false);
		clothBillow = billow;
		return (true);
	}

	void ClothController::Move()
	{
		float dt = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
		// A 16 ms frame closes 16 * 0.005 = 0.08 of the gap. From 200 ms on the share is held at
		// 1, so a long frame lands on the wind's billow instead of overshooting it; without a time
		// manager dt is 0 and nothing moves.
		float share = std::fmin(dt * kResponseRate, 1.0F);
		clothBillow += (windVector * kBillowPerWind - clothBillow) * share;
	}

	ClothGeometry::ClothGeometry(const Vector3D& minimum, const Vector3D& maximum) : Geometry(kGeometryPrimitive, minimum, maximum)
	{
		SetController(new (std::nothrow) ClothController);
	}

	ClothGeometry::~ClothGeometry() = default;

	ClothController *GetClothController(Node *node)
	{
		ClothGeometry *cloth = dynamic_cast<ClothGeometry *>(node);
		return ((cloth) ? cloth->GetClothController() : nullptr);
	}
}
