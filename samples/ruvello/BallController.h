#pragma once

#include "physics/C4Projectile.h"

namespace Ruvello
{
	// A bouncing ball: a projectile sphere that rests until its first Move, then flies off in a random direction
	// under gravity, mirrors off level geometry and throws sparks with a sound when it strikes another collider.
	class BallController : public C4::ProjectileController
	{
		public:

			static constexpr C4::Type kControllerBall = 'ball';
			static constexpr float kBallRadius = 0.1F;
			static constexpr float kStartSpeed = 0.001F;          // units per ms
			static constexpr float kFloorLeaveSpeed = 0.001F;     // units per ms, upward
			static constexpr int32_t kBurstSparkCount = 20;

			// A ball that keeps touching the same collider within this many of its frames is still in that contact.
			static constexpr int32_t kContactFrameGap = 8;

			BallController();
			~BallController() override;

			// The node test of the registration: only entities.
			static bool AcceptsNode(const C4::Node *node);

			// The velocity a ball leaves a contact with: mirrored off level geometry (and at least kFloorLeaveSpeed up
			// off a floor, n.z > 0.9), or off another collider its tangential part plus the other's speed along the normal.
			static C4::Vector3D BounceVelocity(C4::int32 collisionState, const C4::Vector3D& velocity, const C4::Vector3D& normal, const C4::Vector3D& otherMotion, float dtf);

			void Preprocess() override;
			void Move() override;
			void Travel() override;

		private:

			// The collider of the last burst and when it was last touched, so one contact makes one burst.
			C4::Link<C4::Node> contactNode;
			int32_t contactFrame = 0;
			int32_t frameCount = 0;

			void StrikeCollider(const C4::CollisionData& data);
	};
}
