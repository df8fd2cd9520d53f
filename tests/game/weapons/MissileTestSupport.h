/*
 * Runs a single-player game in which weapon tests launch projectiles and place characters to be
 * hit. Each launch helper takes a fresh controller index from the world and builds a create
 * message; the template Launch sends it, runs one frame and looks the controller up under that
 * same index. Characters need no message: they are built directly and hung under the world's root
 * node. The helpers all go through the world pointer, so they work only after SetUp has succeeded.
 */
#pragma once

#include <memory>

#include "network/C4Messages.h"
#include "world/C4Entity.h"
#include "world/C4Registration.h"
#include "world/C4World.h"
#include "world/C4Zone.h"
#include "support/TestSupport.h"

#include "game/actors/ActorController.h"
#include "game/weapons/BlastController.h"
#include "game/weapons/CreateMissileMessage.h"
#include "game/weapons/FireballController.h"
#include "game/weapons/GrenadeController.h"
#include "game/weapons/PlasmaController.h"
#include "game/weapons/RocketController.h"
#include "game/world/ArenaApplication.h"
#include "game/world/ArenaWorld.h"

namespace MissileTest
{
	// The create message of a projectile subtype; the fireball carries no shooter.
	inline std::unique_ptr<CreateMissileMessage> NewCreateMessage(C4::int32 subtype, C4::int32 index, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooter)
	{
		switch (subtype)
		{
			case kCreateBlast:
			case kCreateReflectingBlast:
				// Both blasts share one class, so the subtype has to be passed on; the classes
				// below stand for a single subtype each.
				return (std::make_unique<CreateBlastMessage>(subtype, index, position, velocity, shooter));
			case kCreateGrenade:
				return (std::make_unique<CreateGrenadeMessage>(index, position, velocity, shooter));
			case kCreateRocket:
				return (std::make_unique<CreateRocketMessage>(index, position, velocity, shooter));
			case kCreatePlasma:
				return (std::make_unique<CreatePlasmaMessage>(index, position, velocity, shooter));
		}

		// Reached by any subtype without a case above; the shooter argument is dropped.
		return (std::make_unique<CreateFireballMessage>(index, position, velocity));
	}

	// A character that stands still where it is put and takes or refuses damage as told, keeping the sum.
	class TargetActor final : public ActorController
	{
		public:

			// A refused hit still counts in hitCount and lastAttacker; only damageTaken leaves it
			// out.
			bool accepts = true;
			C4::int32 damageTaken = 0;
			C4::int32 hitCount = 0;
			C4::int32 lastAttacker = 0;

			explicit TargetActor(C4::Type characterType = kCharacterMonster) : ActorController(characterType, 'trgt', 0.4F, 1.8F)
			{
				SetExclusionMask(kColliderLivingExclusionMask);
			}

			bool Damage(C4::int32 amount, C4::int32 attacker) override
			{
				// Counted before the decision, so a test can tell a refused hit from none at all.
				// With accepts false, Damage(5, 3) leaves hitCount at 1, lastAttacker at 3 and
				// damageTaken at 0, and returns false.
				hitCount++;
				lastAttacker = attacker;
				if (accepts) damageTaken += amount;
				return (accepts);
			}

			void Move() override
			{
				C4::Node *node = GetTargetNode();
				// A step to the node's own position with zero velocity keeps the collider where
				// the node is. There is no target node until the actor is attached to one.
				if (node) SetColliderStep(node->GetWorldPosition(), C4::Vector3D(0.0F, 0.0F, 0.0F));
			}

			void Travel() override {}
	};

	// The game in single-player play in the scenery world, with entity types for the projectiles that the game itself
	// does not register, so that their create messages build them through the game's own handler. The east room
	// (x 0 to 20, y −6 to 6, floor at 0) is clear between x 2 and 12.
	class MissileWorldTest : public TestSupport::EngineTest
	{
		protected:

			std::unique_ptr<ArenaApplication> application;
			std::unique_ptr<C4::EntityRegistration> blastEntity, plasmaEntity, fireballEntity, grenadeEntity, rocketEntity;
			// Borrowed from the world manager, never deleted here.
			ArenaWorld *world = nullptr;

			void SetUp() override
			{
				EngineTest::SetUp();
				application = std::make_unique<ArenaApplication>();
				// Held as members so that the entity types last for the whole test, not just for
				// SetUp.
				blastEntity = std::make_unique<C4::EntityRegistration>(kControllerBlast, "model/Ball");
				plasmaEntity = std::make_unique<C4::EntityRegistration>(kControllerPlasma, "model/Ball");
				fireballEntity = std::make_unique<C4::EntityRegistration>(kControllerFireball, "model/Ball");
				grenadeEntity = std::make_unique<C4::EntityRegistration>(kControllerGrenade, "model/Ball");
				rocketEntity = std::make_unique<C4::EntityRegistration>(kControllerRocket, "model/Ball");
				ASSERT_EQ(C4::TheWorldMgr->LoadWorld("world/Scenery"), C4::kEngineOkay);
				// Null if the loaded world is of another class; the assertion then ends SetUp
				// before a game begins.
				world = dynamic_cast<ArenaWorld *>(C4::TheWorldMgr->GetWorld());
				ASSERT_NE(world, nullptr);
				ASSERT_EQ(C4::TheMessageMgr->BeginSinglePlayerGame(), C4::kEngineOkay);
			}

			void TearDown() override
			{
				// Released by hand because members are destroyed only after TearDown has returned,
				// which would be after the engine fixture has come down.
				application.reset();
				blastEntity.reset();
				plasmaEntity.reset();
				fireballEntity.reset();
				grenadeEntity.reset();
				rocketEntity.reset();
				EngineTest::TearDown();
			}

			// Sends the create message to every machine and runs the frame that builds it; the new projectile.
			template <class T> T *Launch(const CreateMissileMessage& message)
			{
				C4::TheMessageMgr->SendMessageAll(message);
				RunFrames(1);
				// Null if no controller has this index after the frame, or if it is not a T, so
				// callers should check before use.
				return (dynamic_cast<T *>(world->GetController(message.GetControllerIndex())));
			}

			MissileController *Launch(C4::int32 subtype, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooter = 0)
			{
				// The temporary message lives until the end of the whole expression, and so
				// through the send and the frame that follows.
				return (Launch<MissileController>(*NewCreateMessage(subtype, world->NewControllerIndex(), position, velocity, shooter)));
			}

			BlastController *LaunchBlast(bool reflecting, const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooter = 0)
			{
				return (Launch<BlastController>(CreateBlastMessage((reflecting) ? kCreateReflectingBlast : kCreateBlast, world->NewControllerIndex(), position, velocity, shooter)));
			}

			PlasmaController *LaunchPlasma(const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooter = 0)
			{
				return (Launch<PlasmaController>(CreatePlasmaMessage(world->NewControllerIndex(), position, velocity, shooter)));
			}

			FireballController *LaunchFireball(const C4::Point3D& position, const C4::Vector3D& velocity)
			{
				// Takes no shooter, as the fireball's message has no place for one.
				return (Launch<FireballController>(CreateFireballMessage(world->NewControllerIndex(), position, velocity)));
			}

			GrenadeController *LaunchGrenade(const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooter = 0)
			{
				return (Launch<GrenadeController>(CreateGrenadeMessage(world->NewControllerIndex(), position, velocity, shooter)));
			}

			RocketController *LaunchRocket(const C4::Point3D& position, const C4::Vector3D& velocity, C4::int32 shooter = 0)
			{
				return (Launch<RocketController>(CreateRocketMessage(world->NewControllerIndex(), position, velocity, shooter)));
			}

			TargetActor *AddTarget(const C4::Point3D& feet, C4::Type characterType = kCharacterMonster)
			{
				TargetActor *actor = new TargetActor(characterType);
				C4::Node *node = C4::Entity::New("model/Ball");
				node->SetNodePosition(feet);
				// Index and controller are set before the node joins the world, so the actor is
				// complete when it enters the scene. The caller gets a plain pointer for
				// inspection.
				actor->SetControllerIndex(world->NewControllerIndex());
				node->SetController(actor);
				world->GetRootNode()->AppendNewSubnode(node);
				return (actor);
			}

			// How many effect nodes of a subtype the world has made so far.
			C4::int32 Created(C4::Type nodeType, C4::Type subtype) const
			{
				const C4::WorldStatistics::NodeCount *count = world->GetStatistics().FindNodeCount(nodeType, subtype);
				// No entry for the subtype reads as 0. The figure counts nodes made, not nodes
				// still alive, so it does not fall when an effect ends.
				return ((count) ? count->created : 0);
			}
	};
}
