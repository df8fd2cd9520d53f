#pragma once

#include "core/C4Math.h"

namespace C4
{
	class World;
}

// Lays a black scorch decal of a radius on every geometry of the world within reach of a world point, turned to a
// surface normal at a random angle; it fades after lifeTime ms. Nothing without a world or a root.
void MarkScorch(C4::World *world, const C4::Point3D& center, const C4::Vector3D& normal, float radius, C4::int32 lifeTime);
