/*
 * Places the first-person and third-person cameras from a fighter's view angles and its model's
 * world position. Each Move() looks the fighter up again, builds the axes with GetViewAxes and
 * writes the node transform, so nothing computed carries over between moves.
 */
#include "game/world/ArenaCameras.h"

#include <cmath>

#include "physics/C4Collision.h"

#include "game/world/ArenaApplication.h"
#include "game/actors/FighterController.h"

using namespace C4;

namespace
{
	// Node flags of the character cameras.
	constexpr uint32 kCharacterCameraNodeFlags = 12;

	// The camera axes for a view: z along the view, x to the right (horizontal), y = z × x.
	void GetViewAxes(float azimuth, float altitude, Vector3D *x, Vector3D *y, Vector3D *z)
	{
		float ca = std::cos(azimuth), sa = std::sin(azimuth);
		float ct = std::cos(altitude), st = std::sin(altitude);
		z->Set(ca * ct, sa * ct, st);
		// Leaving the altitude out keeps x at unit length even when looking straight up. With both
		// angles 0, z is (1, 0, 0), x is (0, -1, 0) and y is (0, 0, -1): y points down.
		x->Set(sa, -ca, 0.0F);
		*y = *z % *x;
	}
}

CharacterCamera::CharacterCamera() : FrustumCamera(ArenaApplication::GetFocalLength(), 1.0F)
{
	SetNodeFlags(kCharacterCameraNodeFlags);
}

CharacterCamera::~CharacterCamera() = default;

FighterController *CharacterCamera::GetTargetFighter() const
{
	Node *model = targetModel;
	return ((model) ? dynamic_cast<FighterController *>(model->GetController()) : nullptr);
}

EyeCamera::EyeCamera() = default;

EyeCamera::~EyeCamera() = default;

void EyeCamera::Move()
{
	Node *model = GetTargetModel();
	FighterController *fighter = GetTargetFighter();
	// A non-null fighter implies a non-null model, so model is used below unchecked.
	if (!fighter) return;

	Vector3D x, y, z;
	GetViewAxes(fighter->GetViewAzimuth(), fighter->GetViewAltitude(), &x, &y, &z);
	SetNodeTransform(Transform4D(x, y, z, model->GetWorldPosition() + Vector3D(0.0F, 0.0F, kEyeHeight)));
}

TrailingCamera::TrailingCamera() = default;

TrailingCamera::~TrailingCamera() = default;

void TrailingCamera::Move()
{
	Node *model = GetTargetModel();
	FighterController *fighter = GetTargetFighter();
	if (!fighter) return;

	Vector3D x, y, z;
	GetViewAxes(fighter->GetViewAzimuth(), fighter->GetViewAltitude(), &x, &y, &z);

	Point3D eye = model->GetWorldPosition() + Vector3D(0.0F, 0.0F, kEyeHeight);
	Point3D desired = eye - z * kTrailDistance;

	CollisionHit hit;
	Point3D position = desired;
	if (DetectCollision(eye, desired, kCameraRadius, &hit))
	{
		float t = hit.fraction;
		// A fraction of 0.25 puts the camera 1 unit behind the eye instead of 4; the view
		// direction stays unchanged.
		position = eye * (1.0F - t) + desired * t;
	}

	SetNodeTransform(Transform4D(x, y, z, position));
}
