#pragma once

#include <memory>
#include <string>
#include <vector>

#include "world/C4Entity.h"
#include "world/C4Geometry.h"
#include "network/C4Messages.h"
#include "core/C4Time.h"
#include "world/C4World.h"
#include "support/MessageTestSession.h"
#include "support/TestSupport.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaWorld.h"
#include "game/actors/SoldierController.h"

namespace SoldierTest
{
	// The game's application with the bundled arena loaded and a single-player game running, so this machine is the
	// server and its player the local one. Soldiers are put into the hall by hand, as the create handler would.
	class SoldierWorldTest : public TestSupport::EngineTest
	{
		protected:

			std::unique_ptr<ArenaApplication> application;
			ArenaWorld *world = nullptr;

			void SetUp() override
			{
				EngineTest::SetUp();
				StartArena();
			}

			void TearDown() override
			{
				application.reset();
				EngineTest::TearDown();
			}

			void StartArena()
			{
				application = std::make_unique<ArenaApplication>();
				ASSERT_EQ(C4::TheWorldMgr->LoadWorld("world/Arena"), C4::kEngineOkay);
				world = dynamic_cast<ArenaWorld *>(C4::TheWorldMgr->GetWorld());
				ASSERT_NE(world, nullptr);
				ASSERT_EQ(C4::TheMessageMgr->BeginSinglePlayerGame(), C4::kEngineOkay);
			}

			// A fresh engine and arena, for a run that must start from the same state as the one before.
			void RestartArena()
			{
				application.reset();
				StopEngine();
				StartEngine();
				StartArena();
			}

			static ArenaPlayer *LocalPlayer() { return (ArenaPlayer::Get(C4::TheMessageMgr->GetLocalPlayer())); }

			// A soldier standing at a world position and facing an azimuth, owned by the player (none for null).
			SoldierController *AddSoldier(const C4::Point3D& position, float azimuth = 0.0F, ArenaPlayer *player = nullptr)
			{
				C4::Entity *entity = C4::Entity::Get(kControllerSoldier);
				if (!entity) return (nullptr);

				SoldierController *soldier = new SoldierController(position);
				soldier->SetBodyAzimuth(azimuth);
				soldier->SetViewAngles(azimuth, 0.0F);
				soldier->SetControllerIndex(world->NewControllerIndex());
				entity->SetController(soldier);
				if (player) player->AttachController(soldier);

				C4::Zone *zone = world->FindZone(position);
				entity->SetNodePosition(zone->GetInverseWorldTransform() * position);
				zone->AppendNewSubnode(entity);
				return (soldier);
			}

			// A box of level geometry in the zone that holds its centre.
			C4::Geometry *AddBox(const C4::Point3D& boxMin, const C4::Point3D& boxMax)
			{
				C4::Point3D centre = (boxMin + boxMax) * 0.5F;
				C4::Zone *zone = world->FindZone(centre);
				C4::Geometry *box = new C4::Geometry(boxMin - centre, boxMax - centre);
				box->SetNodePosition(zone->GetInverseWorldTransform() * centre);
				zone->AppendNewSubnode(box);
				return (box);
			}

			static float FrameTime() { return (C4::TheTimeMgr->GetFloatDeltaTime()); }

			// This machine as the host of a multiplayer game on an in-process transport, with the arena's players and
			// messages; a client that joins it shows what crosses the wire.
			static MessageTest::Session *NewHostSession()
			{
				MessageTest::Session *session = new MessageTest::Session;
				session->messages->SetPlayerConstructor([](C4::PlayerKey key, void *) -> C4::Player * { return (new ArenaPlayer(key)); });
				session->application.constructor = ConstructArenaMessage;
				session->messages->BeginMultiplayerGame(true);
				return (session);
			}

			// The create messages and controller messages of what was sent to an address, as short texts.
			static std::vector<std::string> ObjectMessages(MessageTest::Session& session, const C4::NetworkAddress& address)
			{
				std::vector<std::string> result;
				for (const std::string& text : session.SentText(address, ConstructArenaMessage))
				{
					if ((text == "type 19") || (text.rfind("controller", 0) == 0)) result.push_back(text);
				}

				return (result);
			}
	};
}
