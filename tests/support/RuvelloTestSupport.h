#pragma once

#include "BallApplication.h"
#include "BallController.h"
#include "world/C4Entity.h"
#include "world/C4World.h"
#include "support/CodeWorldTest.h"

// Ruvello's application built from its objects (not through dlopen), with a world assembled in code.
class RuvelloTest : public TestSupport::EngineTest
{
	protected:

		Ruvello::BallApplication *application = nullptr;
		TestSupport::CodeWorld *world = nullptr;

		void SetUp() override
		{
			StartEngine(16, 1, TestSupport::GetTestDataFolder());
			application = new Ruvello::BallApplication;
			world = new TestSupport::CodeWorld;
			ASSERT_EQ(world->Preprocess(), C4::kEngineOkay);
		}

		void TearDown() override
		{
			delete world;
			delete application;
			StopEngine();
		}

		// A ball entity at a world position, its controller already flying with a velocity (units per ms).
		Ruvello::BallController *AddBall(const C4::Point3D& position, const C4::Vector3D *velocity = nullptr)
		{
			C4::Entity *entity = C4::Entity::Get('ball');
			entity->SetNodePosition(position);
			world->GetRootNode()->AppendNewSubnode(entity);

			Ruvello::BallController *ball = static_cast<Ruvello::BallController *>(entity->GetController());
			if (velocity)
			{
				ball->SetProjectileFlags(C4::kProjectileGravity);
				ball->RestartPath(position, *velocity);
			}

			return (ball);
		}

		C4::Geometry *AddBox(const C4::Vector3D& minimum, const C4::Vector3D& maximum)
		{
			C4::Geometry *box = new C4::Geometry(minimum, maximum);
			world->GetRootNode()->AppendNewSubnode(box);
			return (box);
		}

		// A sphere collider that rests where it is placed.
		C4::ProjectileController *AddRestingSphere(const C4::Point3D& position, float radius)
		{
			C4::Node *node = new C4::Node;
			node->SetNodePosition(position);
			C4::ProjectileController *sphere = new C4::ProjectileController('proj', radius, C4::kProjectileNoMotion);
			node->SetController(sphere);
			world->GetRootNode()->AppendNewSubnode(node);
			return (sphere);
		}

		int CountNodes(C4::Type nodeType) const
		{
			int count = 0;
			const C4::Node *root = world->GetRootNode();
			for (const C4::Node *node = root->GetFirstSubnode(); node; node = node->GetNextNode(root))
			{
				if (node->GetNodeType() == nodeType) count++;
			}

			return (count);
		}
};
