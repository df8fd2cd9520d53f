/*
 * Launches a resting ball and gives it a new path after each contact. Move does the launch once,
 * on the first frame with a target node. Travel lets the base class advance the ball, then either
 * moves the node along or computes a bounce and restarts the path from the contact point. A hit on
 * another collider also goes through StrikeCollider, which adds the sound and sparks to the ball's
 * zone.
 */
#include "BallController.h"

#include <new>

#include "world/C4Node.h"
#include "effects/C4Sound.h"
#include "core/C4Time.h"
#include "world/C4Zone.h"
#include "SparkParticleSystem.h"

using namespace C4;

namespace Ruvello
{
	namespace
	{
		// A world point in the space of the node's parent (the world itself for a node without one).
		Point3D ToParentSpace(const Node *node, const Point3D& point)
		{
			const Node *parent = node->GetSuperNode();
			return ((parent) ? parent->GetInverseWorldTransform() * point : point);
		}
	}

	BallController::BallController() : ProjectileController(kControllerBall, kBallRadius, kProjectileNoMotion)
	{
	}

	BallController::~BallController() = default;

	bool BallController::AcceptsNode(const Node *node)
	{
		return ((node) && (node->GetNodeType() == kNodeEntity));
	}

	Vector3D BallController::BounceVelocity(int32 collisionState, const Vector3D& v, const Vector3D& n, const Vector3D& otherMotion, float dtf)
	{
		if (collisionState == kCollisionGeometry)
		{
			// With v = (0.001, 0, -0.002) and n = (0, 0, 1), v * n is -0.002 and the result is
			// (0.001, 0, 0.002). An impact at only -0.0004 would leave at 0.0004, which the floor
			// rule raises to 0.001.
			Vector3D reflected = v - n * (2.0F * (v * n));
			if ((n.z > 0.9F) && (reflected.z < kFloorLeaveSpeed)) reflected.z = kFloorLeaveSpeed;
			return (reflected);
		}

		// Without a frame time there is no speed to take from the other collider, only the tangential part.
		Vector3D reflected = v - n * (v * n);
		// The other collider's motion is a distance over the frame: 0.016 units along the normal
		// in 16 ms add 0.001 units per ms.
		if (dtf > 0.0F) reflected += n * ((otherMotion * n) / dtf);
		return (reflected);
	}

	void BallController::Preprocess()
	{
		ProjectileController::Preprocess();
	}

	void BallController::Move()
	{
		frameCount++;

		Node *node = GetTargetNode();
		// The no-motion flag doubles as the mark of a ball not yet launched; replacing it with
		// gravity keeps this block from running again.
		if ((GetProjectileFlags() == kProjectileNoMotion) && (node))
		{
			SetProjectileFlags(kProjectileGravity);
			RestartPath(node->GetWorldPosition(), Math::RandomUnitVector() * kStartSpeed);
		}

		ProjectileController::Move();
	}

	void BallController::Travel()
	{
		ProjectileController::Travel();

		Node *node = GetTargetNode();
		if (!node) return;

		int32 state = GetCollisionState();
		const Point3D& position = GetContactPosition();
		if (state == kCollisionNone)
		{
			node->SetNodePosition(ToParentSpace(node, position));
			return;
		}

		const CollisionData& data = GetCollisionData();
		float dtf = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
		Vector3D reflected = BounceVelocity(state, GetContactVelocity(), data.normal, data.colliderMotion, dtf);
		if (state == kCollisionCollider) StrikeCollider(data);

		RestartPath(position, reflected);
		node->SetNodePosition(ToParentSpace(node, position));
	}

	void BallController::StrikeCollider(const CollisionData& data)
	{
		// One contact makes one sound and one burst, however many frames the ball stays against the collider.
		Node *otherNode = (data.collider) ? data.collider->GetColliderNode() : nullptr;
		// Last touched in frame 100, the same collider is still in contact at frame 108 but makes
		// a new burst at 109.
		bool sameContact = ((otherNode) && (contactNode.GetTarget() == otherNode) && (frameCount - contactFrame <= kContactFrameGap));
		contactNode = otherNode;
		// Updated for a continuing contact too, so the gap counts from the latest touch and not
		// from the burst.
		contactFrame = frameCount;
		if (sameContact) return;

		Node *node = GetTargetNode();
		Zone *zone = node->GetOwningZone();
		if (!zone) return;

		// The sound and the sparks become subnodes of the zone, so the world contact point is
		// converted to zone space.
		Point3D point = zone->GetInverseWorldTransform() * data.position;

		OmniSource *source = new (std::nothrow) OmniSource("model/Blaster/Reflect", 50.0F, false);
		if (source)
		{
			source->SetNodePosition(point);
			zone->AppendNewSubnode(source);
		}

		SparkParticleSystem *sparks = new (std::nothrow) SparkParticleSystem(kBurstSparkCount);
		if (sparks)
		{
			sparks->SetNodePosition(point);
			zone->AppendNewSubnode(sparks);
		}
	}
}
