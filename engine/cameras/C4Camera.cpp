/*
 * Places cameras from a position and two view angles, and moves the spectator camera by its flags.
 * SetViewAngles writes the node transform that serves as the point of view, and
 * SpectatorCamera::Move ends in it after sweeping a sphere through the camera's world.
 */
#include "cameras/C4Camera.h"

#include "physics/C4Collision.h"
#include "core/C4Time.h"
#include "world/C4World.h"

namespace C4
{
	Camera::Camera(Type type) : Node(kNodeCamera), cameraType(type)
	{
	}

	Camera::~Camera()
	{
		if (cameraWorld) cameraWorld->CameraDestroyed(this);
	}

	void Camera::Move()
	{
	}

	bool Camera::DetectCollision(const Point3D& p1, const Point3D& p2, float radius, CollisionHit *data) const
	{
		return ((cameraWorld) && (cameraWorld->DetectCollision(p1, p2, radius, data)));
	}

	FrustumCamera::FrustumCamera(float focal, float aspect) : Camera(kCameraFrustum), focalLength(focal), aspectRatio(aspect)
	{
	}

	FrustumCamera::FrustumCamera(Type type, float focal, float aspect) : Camera(type), focalLength(focal), aspectRatio(aspect)
	{
	}

	FrustumCamera::~FrustumCamera() = default;

	void FrustumCamera::SetViewAngles(const Point3D& position, float az, float alt)
	{
		float ca = std::cos(az), sa = std::sin(az);
		float ct = std::cos(alt), st = std::sin(alt);
		Vector3D view(ca * ct, sa * ct, st);
		// Right has unit length and stays horizontal at any altitude, so the axes hold even when
		// looking straight up. Both angles at 0 give view (1, 0, 0), right (0, -1, 0) and a y axis
		// of (0, 0, -1), which is down.
		Vector3D right(sa, -ca, 0.0F);
		SetNodeTransform(Transform4D(right, view % right, view, position));
	}

	SpectatorCamera::SpectatorCamera(float focal, float aspect, float radius) : FrustumCamera(kCameraSpectator, focal, aspect), spectatorRadius(radius)
	{
	}

	SpectatorCamera::~SpectatorCamera() = default;

	void SpectatorCamera::Move()
	{
		Point3D position = GetNodePosition();

		uint32 flags = spectatorFlags & kSpectatorMoveMask;
		if (flags != 0)
		{
			float ca = std::cos(azimuth), sa = std::sin(azimuth);
			float ct = std::cos(altitude), st = std::sin(altitude);
			Vector3D view(ca * ct, sa * ct, st);
			Vector3D right(sa, -ca, 0.0F);

			Vector3D direction(0.0F, 0.0F, 0.0F);
			if (flags & kSpectatorMoveForward) direction += view;
			if (flags & kSpectatorMoveBackward) direction -= view;
			if (flags & kSpectatorMoveLeft) direction -= right;
			if (flags & kSpectatorMoveRight) direction += right;
			// Up and down follow the world's z axis, not the tilt of the view.
			if (flags & kSpectatorMoveUp) direction.z += 1.0F;
			if (flags & kSpectatorMoveDown) direction.z -= 1.0F;

			float dtf = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
			// Opposite flags cancel to a zero vector, which must not reach Normalize.
			if ((SquaredMag(direction) > K::min_float) && (dtf > 0.0F))
			{
				// Normalizing keeps diagonal flight at the same speed: 16 ms covers 0.064 units
				// whichever flags are set.
				Point3D target = position + Normalize(direction) * (kSpectatorSpeed * dtf);

				CollisionHit hit;
				World *world = GetCameraWorld();
				// The camera stops at the contact and the rest of the frame's travel is dropped,
				// with no slide along the wall.
				if ((world) && (world->DetectCollision(position, target, spectatorRadius, &hit))) target = hit.position;
				position = target;
			}
		}

		// Also reached without movement, so a changed azimuth or altitude still takes effect.
		SetViewAngles(position, azimuth, altitude);
	}
}
