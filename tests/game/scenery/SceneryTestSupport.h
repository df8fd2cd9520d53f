#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "core/C4Text.h"
#include "network/C4Messages.h"
#include "world/C4Marker.h"
#include "world/C4Setting.h"
#include "world/C4World.h"
#include "world/C4Zone.h"
#include "support/TestSupport.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaWorld.h"
#include "game/scenery/DoorController.h"
#include "game/scenery/PendulumController.h"
#include "game/scenery/RotorController.h"

namespace SceneryTest
{
	using Settings = std::initializer_list<std::pair<C4::Type, const char *>>;

	// The first controller of a type in a world's list.
	template <class T> T *FindController(const C4::World *world, C4::Type type)
	{
		for (C4::Controller *controller = world->GetControllerList().First(); controller; controller = C4::WorldList<C4::Controller>::Next(controller))
		{
			if (controller->GetControllerType() == type) return (static_cast<T *>(controller));
		}

		return (nullptr);
	}

	// On the server of the scenery world: the gate swings, the fan speeds up over four seconds, the door opens and
	// the pendulum is pushed, so that every controller is in motion a few frames later.
	inline void SetSceneryMoving(C4::World *world)
	{
		const C4::Type disable = 'DSAB', speed = 'SPED', time = 'TIME';
		const char *zero = "0";
		const C4::Type speedSettings[] = {speed, time};
		const char *const speedTexts[] = {"2", "4"};
		ASSERT_EQ(C4::TheWorldMgr->CallFunction("Gate", kFunctionRotorState, &disable, &zero, 1), C4::kEngineOkay);
		ASSERT_EQ(C4::TheWorldMgr->CallFunction("Fan", kFunctionRotorSpeed, speedSettings, speedTexts, 2), C4::kEngineOkay);
		FindController<DoorController>(world, kControllerDoor)->Activate(nullptr, nullptr);
		PendulumController *pendulum = FindController<PendulumController>(world, kControllerPendulum);
		pendulum->Impulse(pendulum->GetTargetNode()->GetWorldPosition() + C4::Vector3D(0.0F, 0.0F, 2.0F), C4::Vector3D(0.5F, 0.25F, 0.0F));
	}

	// Gives a controller (or a function) its settings as texts, the way a world file does; each must be taken.
	inline void Configure(C4::Configurable *object, Settings settings)
	{
		for (const auto& setting : settings) EXPECT_EQ(C4::ApplySettingText(object, setting.first, setting.second), C4::kEngineOkay) << setting.second;
	}

	// The game's application in a single-player game (this machine the server) in a world without a root zone of its
	// own: a test builds the scenery it needs in the root zone and runs engine frames, so controller messages are
	// delivered as in play.
	class SceneryWorldTest : public TestSupport::EngineTest
	{
		protected:

			std::unique_ptr<ArenaApplication> application;
			ArenaWorld *world = nullptr;

			void SetUp() override
			{
				EngineTest::SetUp();
				application = std::make_unique<ArenaApplication>();
				ASSERT_EQ(C4::TheWorldMgr->LoadWorld("world/Scenery"), C4::kEngineOkay);
				world = dynamic_cast<ArenaWorld *>(C4::TheWorldMgr->GetWorld());
				ASSERT_NE(world, nullptr);
				ASSERT_EQ(C4::TheMessageMgr->BeginSinglePlayerGame(), C4::kEngineOkay);
			}

			void TearDown() override
			{
				application.reset();
				EngineTest::TearDown();
			}

			C4::Zone *GetRoot() const { return (world->GetRootNode()); }

			// A node at a world position in the root zone, with a controller that gets a fresh index.
			C4::Node *AddControlled(C4::Node *node, C4::Controller *controller, const C4::Point3D& position)
			{
				node->SetNodePosition(position);
				if (controller)
				{
					controller->SetControllerIndex(world->NewControllerIndex());
					node->SetController(controller);
				}

				return (node);
			}

			static C4::Node *NodeAt(const C4::Point3D& position, const char *name = nullptr)
			{
				C4::Node *node = new C4::Node;
				node->SetNodePosition(position);
				if (name) node->SetNodeName(name);
				return (node);
			}

			static C4::LocatorMarker *LocatorAt(C4::Type type, const C4::Point3D& position)
			{
				C4::LocatorMarker *marker = new C4::LocatorMarker(type);
				marker->SetNodePosition(position);
				return (marker);
			}

			// The first controller of a type among the world's, in tree order.
			template <class T> T *Find(C4::Type type, const char *nodeName = nullptr) const
			{
				for (C4::Node *node = GetRoot(); node; node = node->GetNextNode(GetRoot()))
				{
					C4::Controller *controller = node->GetController();
					if ((controller) && (controller->GetControllerType() == type) && ((!nodeName) || (C4::Text::CompareText(node->GetNodeName(), nodeName)))) return (static_cast<T *>(controller));
				}

				return (nullptr);
			}
	};
}
