#pragma once

#include "world/C4Node.h"

namespace C4
{
	struct CollisionHit;

	enum : Type
	{
		kCameraFrustum = 'FRUS',
		kCameraSpectator = 'SPEC'
	};

	// The point of view a world is drawn from. A camera node stands outside the scene tree, so its node transform is
	// its world transform; the world calls Move once a frame after the colliders have travelled.
	class Camera : public Node
	{
		friend class World;

		public:

			explicit Camera(Type type);
			~Camera() override;

			Type GetCameraType() const { return (cameraType); }
			Type GetNodeSubtype() const override { return (cameraType); }

			// The world that uses the camera; null when none does.
			World *GetCameraWorld() const { return (cameraWorld); }

			// Called by the world once a frame, after the colliders have travelled.
			virtual void Move();

			// The earliest contact of a sphere of radius moving p1 -> p2 with the level geometry of the camera's world,
			// so a camera can keep out of walls. True with the fraction, position and normal in *data; false (data
			// untouched) for none, and always without a world.
			bool DetectCollision(const Point3D& p1, const Point3D& p2, float radius, CollisionHit *data) const;

		private:

			Type cameraType;
			World *cameraWorld = nullptr;
	};

	// A camera with a view frustum: focal length (1 / tan of half the horizontal field of view) and aspect ratio.
	class FrustumCamera : public Camera
	{
		public:

			FrustumCamera(float focalLength, float aspectRatio);
			~FrustumCamera() override;

			float GetFocalLength() const { return (focalLength); }
			void SetFocalLength(float focal) { focalLength = focal; }
			float GetAspectRatio() const { return (aspectRatio); }
			void SetAspectRatio(float aspect) { aspectRatio = aspect; }

			// Points the camera: view direction (its z axis) from azimuth and altitude, x axis to the right, y axis down.
			void SetViewAngles(const Point3D& position, float azimuth, float altitude);

		protected:

			FrustumCamera(Type type, float focalLength, float aspectRatio);

		private:

			float focalLength;
			float aspectRatio;
	};

	// Spectator flag bits: each moves the camera one way while set.
	enum : uint32
	{
		kSpectatorMoveForward = 1 << 0,
		kSpectatorMoveBackward = 1 << 1,
		kSpectatorMoveLeft = 1 << 2,
		kSpectatorMoveRight = 1 << 3,
		kSpectatorMoveUp = 1 << 4,
		kSpectatorMoveDown = 1 << 5,
		kSpectatorMoveMask = kSpectatorMoveForward | kSpectatorMoveBackward | kSpectatorMoveLeft | kSpectatorMoveRight | kSpectatorMoveUp | kSpectatorMoveDown
	};

	// A free-flying camera: the low six bits of its flag word move it along its view and sideways (horizontally) and
	// up or down (vertically) at a fixed speed; a sphere of its radius stops it at level geometry.
	class SpectatorCamera : public FrustumCamera
	{
		public:

			static constexpr float kSpectatorSpeed = 0.004F;      // units per ms

			SpectatorCamera(float focalLength, float aspectRatio, float radius);
			~SpectatorCamera() override;

			float GetSpectatorRadius() const { return (spectatorRadius); }

			float GetAzimuth() const { return (azimuth); }
			void SetAzimuth(float angle) { azimuth = angle; }
			float GetAltitude() const { return (altitude); }
			void SetAltitude(float angle) { altitude = angle; }

			uint32 GetSpectatorFlags() const { return (spectatorFlags); }
			void SetSpectatorFlags(uint32 flags) { spectatorFlags = flags; }

			void Move() override;

		private:

			float spectatorRadius;
			float azimuth = 0.0F;
			float altitude = 0.0F;
			uint32 spectatorFlags = 0;
	};
}
