#pragma once

#include "cameras/C4Camera.h"
#include "world/C4Entity.h"

namespace Kelvane
{
	// Follows the walking soldier from behind and above, pulled in where a wall stands between it and the soldier.
	class ChaseCamera : public C4::FrustumCamera
	{
		public:

			static constexpr float kEyeHeight = 1.5F;           // above the soldier's feet
			static constexpr float kTrailDistance = 4.0F;       // behind the eye along the view
			static constexpr float kCameraRadius = 0.3F;

			ChaseCamera();
			~ChaseCamera() override;

			C4::Entity *GetTarget() const { return (target); }
			void SetTarget(C4::Entity *entity) { target = entity; }

			// Without a target, or with a target that is not a walker, the camera stays where it is.
			void Move() override;

		private:

			C4::Link<C4::Entity> target;
	};
}
