#include "world/C4Cloth.h"

#include <cmath>
#include <new>

#include "core/C4Time.h"

namespace C4
{
	namespace
	{
		bool FiniteVector(const Vector3D& v)
		{
			return ((std::isfinite(v.x)) && (std::isfinite(v.y)) && (std::isfinite(v.z)));
		}
	}

	ClothController::ClothController() : Controller(kControllerCloth)
	{
	}

	ClothController::~ClothController() = default;

	bool ClothController::SetWindVector(const Vector3D& wind)
	{
		if (!FiniteVector(wind)) return (false);
		windVector = wind;
		return (true);
	}

	bool ClothController::SetBillow(const Vector3D& billow)
	{
		if (!FiniteVector(billow)) return (false);
		clothBillow = billow;
		return (true);
	}

	void ClothController::Move()
	{
		float dt = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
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
