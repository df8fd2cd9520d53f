#include "game/effects/ParticleSupport.h"

#include <cmath>

#include "game/world/GameServices.h"

using namespace C4;

namespace ParticleSupport
{
	namespace
	{
		constexpr float kRiseTime = 1000.0F;         // ms: the longest life of a rising particle
	}

	void GetRisingBounds(const Node *node, float riseSpeed, float reach, float margin, BoundingSphere *sphere)
	{
		// h is half the span from one unit below the node to the top of the rise; the centre sits mid-span.
		float h = riseSpeed * kRiseTime * 0.5F + 0.5F;

		const Node *parent = node->GetSuperNode();
		Vector3D up = (parent) ? parent->GetInverseWorldTransform()[2] : Vector3D(0.0F, 0.0F, 1.0F);

		sphere->center = Point3D(up * (h - 1.0F));
		float r = reach + margin;
		float z = h + margin;
		sphere->radius = std::sqrt(r * r + z * z);
	}

	const char *GetParticleString(const StringID& id)
	{
		return (Game::GetString(id));
	}
}
