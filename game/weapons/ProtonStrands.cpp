/*
 * Colours the beam strands, places their records along a cubic curve and turns control-point
 * angles, with no state kept between calls.
 */
#include "game/weapons/ProtonStrands.h"

#include <cmath>

using namespace C4;

namespace ProtonStrands
{
	const ColorRGB& GetStrandColor(int32 strand)
	{
		static constexpr ColorRGB strandColor[kStrandCount] = {{1.0F, 0.0F, 0.0F}, {1.0F, 1.0F, 0.0F}, {1.0F, 0.375F, 0.0F}, {0.125F, 1.0F, 0.0F}};
		// The mask wraps 5 to 1, which needs kStrandCount to be a power of two.
		return (strandColor[strand & (kStrandCount - 1)]);
	}

	void PlaceOnCurve(StrandParticle *particle, const Point3D& p0, const Point3D& p1, const Point3D& p2, const Point3D& p3, float t)
	{
		float u = 1.0F - t;
		particle->position = Point3D(p0 * (u * u * u) + p1 * (3.0F * u * u * t) + p2 * (3.0F * u * t * t) + p3 * (t * t * t));

		// One third of the curve's derivative; normalising it below makes the missing factor
		// irrelevant.
		Vector3D tangent = p0 * (-u * u) + p1 * (1.0F - 4.0F * t + 3.0F * t * t) + p2 * (2.0F * t - 3.0F * t * t) + p3 * (t * t);
		float m = InverseMag(tangent);
		// Coinciding control points leave no tangent, so the x axis stands in.
		particle->direction = (m > 0.0F) ? tangent * m : Vector3D(1.0F, 0.0F, 0.0F);
	}

	float TurnAngle(float angle, float speed, float dtf)
	{
		// A remainder, not one subtraction, so a long frame or a fast control point cannot leave the range.
		float a = std::remainder(angle + speed * dtf, K::two_pi);
		return ((std::isfinite(a)) ? a : 0.0F);
	}
}
