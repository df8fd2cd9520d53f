#pragma once

#include "world/C4Controller.h"
#include "world/C4Geometry.h"

namespace C4
{
	enum : Type
	{
		kPrimitiveFluid = 'FLUD',
		kControllerFluid = 'FLUD'
	};

	// Ripples a fluid surface where things fall in. The headless engine draws no waves, so it keeps the most recent
	// displacements in a fixed ring (oldest overwritten) for whoever wants to see them. The fluid geometry makes and
	// owns it; it is not registered and is saved with its geometry.
	class FluidController : public Controller
	{
		public:

			static constexpr int32 kMaxDisplacementCount = 8;

			struct Displacement
			{
				Point2D position;        // in the fluid node's space
				float amount;
			};

			FluidController();
			~FluidController() override;

			// The fluid controller of a controller, or null when it is none (or null).
			static FluidController *Get(Controller *controller);

			// Pushes the surface at a point of the node's x-y plane by an amount; a point or amount that is not finite
			// is refused and changes nothing. Any machine may call it at any time.
			void Displace(const Point2D& position, float amount);

			// How many displacements were made since the controller was made, and the k-th most recent (0 the last);
			// k must be below min(count, kMaxDisplacementCount).
			int32 GetDisplacementCount() const { return (displacementCount); }
			const Displacement& GetDisplacement(int32 k) const;

		private:

			Displacement displacement[kMaxDisplacementCount] = {};
			int32 displacementCount = 0;
	};

	// A pool's surface: a primitive of primitive type 'FLUD' spanning boxMin..boxMax of its node's space, its surface
	// the box's top face. Spheres falling onto that face from above collide with it (at the top face, normal +z, within
	// the box's x-y span); nothing collides with it from below or from the side, and characters walk into it.
	class FluidGeometry : public Geometry
	{
		public:

			FluidGeometry(const Vector3D& boxMin, const Vector3D& boxMax);
			~FluidGeometry() override;

			Type GetPrimitiveType() const override { return (kPrimitiveFluid); }

			// Null when the controller could not be made or has been taken off.
			FluidController *GetFluidController() const { return (FluidController::Get(GetController())); }
	};
}
