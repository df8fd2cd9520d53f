/*
 * Places the camera behind the walker on each Move, using the walker's view angles, and brings it
 * closer to the eye when something blocks the way.
 */
#include "ChaseCamera.h"

#include <cmath>

#include "physics/C4Collision.h"

#include "WalkerController.h"

using namespace C4;

namespace Kelvane
{
	ChaseCamera::ChaseCamera() : FrustumCamera(2.0F, 1.0F)
	{
	}

	ChaseCamera::~ChaseCamera() = default;

	void ChaseCamera::Move()
	{
		const Entity *entity = target;
		if (!entity) return;

		const Controller *controller = entity->GetController();
		if ((!controller) || (controller->GetControllerType() != WalkerController::kControllerType)) return;

		const WalkerController *walker = static_cast<const WalkerController *>(controller);
		float az = walker->GetAzimuth();
		float alt = walker->GetAltitude();
		float ca = std::cos(az), sa = std::sin(az);
		float ct = std::cos(alt), st = std::sin(alt);

		// At azimuth 0 and altitude 0, view is (1, 0, 0), right is (0, −1, 0) and their cross
		// product is (0, 0, −1), which points down.
		Vector3D view(ca * ct, sa * ct, st);
		Vector3D right(sa, -ca, 0.0F);
		Vector3D down = view % right;

		Point3D eye = entity->GetWorldPosition() + Vector3D(0.0F, 0.0F, kEyeHeight);
		Point3D desired = eye - view * kTrailDistance;

		Point3D position = desired;
		CollisionHit hit;
		if (DetectCollision(eye, desired, kCameraRadius, &hit))
		{
			float t = hit.fraction;
			// The hit fraction blends from eye to desired: 0.5 puts the camera 2 units behind the
			// eye instead of 4.
			position = eye * (1.0F - t) + desired * t;
		}

		SetNodeTransform(Transform4D(right, down, view, position));
	}
}
