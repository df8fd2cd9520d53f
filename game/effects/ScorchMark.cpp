#include "game/effects/ScorchMark.h"

#include "effects/C4Marking.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

using namespace C4;

void MarkScorch(World *world, const Point3D& center, const Vector3D& normal, float radius, int32 lifeTime)
{
	Zone *root = (world) ? world->GetRootNode() : nullptr;
	if (!root) return;

	// The perpendicular is made unit length, so the decal's axis is too whatever the normal's length.
	MarkingData markingData;
	markingData.center = center;
	markingData.normal = normal;
	markingData.tangent = Normalize(Math::CreatePerpendicular(normal)).RotateAboutAxis(Math::RandomFloat(K::two_pi), normal);
	markingData.radius = radius;
	markingData.textureName = "texture/Scorch";
	markingData.color.Set(0.0F, 0.0F, 0.0F, 0.0F);
	markingData.lifeTime = lifeTime;
	root->EnumerateGeometries(center, radius, &MarkingEffect::MarkGeometry, &markingData);
}
