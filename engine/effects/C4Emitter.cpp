/*
 * Builds emitter volumes and picks random start points on their tops. Construct checks the extents
 * its type uses and creates the matching subclass, whose GetRandomTopPoint then works in the
 * emitter's own space. The cylinder and the sphere share one disc sampler; the box draws x and y
 * separately.
 */
#include "effects/C4Emitter.h"

#include <algorithm>
#include <cmath>

namespace C4
{
	namespace
	{
		// A NaN fails the comparison with 0, so it is refused along with zero and negative sizes.
		bool ValidExtent(float value)
		{
			return ((value > 0.0F) && (InWorldRange(value)));
		}

		// A point uniform over the disc of the radius about the origin.
		void RandomDiscPoint(float radius, float *x, float *y)
		{
			// The square root keeps the density even: half the radius encloses a quarter of the
			// area, so a draw of 0.25 must give r = 0.5 * radius.
			float r = radius * std::sqrt(Math::RandomFloat(1.0F));
			float angle = Math::RandomFloat(K::two_pi);
			*x = r * std::cos(angle);
			*y = r * std::sin(angle);
		}
	}

	Emitter::~Emitter() = default;

	Emitter *Emitter::Construct(Type type, const Vector3D& size)
	{
		switch (type)
		{
			case kEmitterBox:

				if ((ValidExtent(size.x)) && (ValidExtent(size.y)) && (ValidExtent(size.z))) return (new BoxEmitter(size));
				break;

			case kEmitterCylinder:

				if ((ValidExtent(size.x)) && (ValidExtent(size.y))) return (new CylinderEmitter(size.x, size.y));
				break;

			case kEmitterSphere:

				if (ValidExtent(size.x)) return (new SphereEmitter(size.x));
				break;

			default:
				break;
		}

		// An unknown type and a bad extent both end here, before anything is allocated.
		return (nullptr);
	}

	BoxEmitter::BoxEmitter(const Vector3D& size) : Emitter(kEmitterBox), boxSize(size)
	{
	}

	BoxEmitter::~BoxEmitter() = default;

	Point3D BoxEmitter::GetRandomTopPoint() const
	{
		// Shifts the draw by half the width to centre it: with a width of 4, a draw of 3 becomes x
		// = 1.
		float x = Math::RandomFloat(boxSize.x) - boxSize.x * 0.5F;
		float y = Math::RandomFloat(boxSize.y) - boxSize.y * 0.5F;
		return (Point3D(x, y, boxSize.z));
	}

	CylinderEmitter::CylinderEmitter(float radius, float height) : Emitter(kEmitterCylinder), cylinderRadius(radius), cylinderHeight(height)
	{
	}

	CylinderEmitter::~CylinderEmitter() = default;

	Point3D CylinderEmitter::GetRandomTopPoint() const
	{
		float x, y;
		RandomDiscPoint(cylinderRadius, &x, &y);
		return (Point3D(x, y, cylinderHeight));
	}

	SphereEmitter::SphereEmitter(float radius) : Emitter(kEmitterSphere), sphereRadius(radius)
	{
	}

	SphereEmitter::~SphereEmitter() = default;

	Point3D SphereEmitter::GetRandomTopPoint() const
	{
		float x, y;
		// The disc point is lifted straight up onto the sphere: at radius 5, (3, 0) gets z = 4.
		// The points are therefore even over the disc, not over the curved surface.
		RandomDiscPoint(sphereRadius, &x, &y);

		// Rounding may put the disc point a hair outside the circle; the height is then 0, never a root of a negative.
		float z = std::sqrt(std::max(sphereRadius * sphereRadius - x * x - y * y, 0.0F));
		return (Point3D(x, y, z));
	}
}
