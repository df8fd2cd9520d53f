#pragma once

#include "world/C4Entity.h"
#include "interface/C4Input.h"
#include "world/C4World.h"
#include "support/TestSupport.h"
#include "WalkerApplication.h"
#include "WalkerController.h"
#include "WalkerWorld.h"

// Kelvane's application built from its objects (not through dlopen), running a world of the bundled data.
class KelvaneTest : public TestSupport::EngineTest
{
	protected:

		Kelvane::WalkerApplication *application = nullptr;

		void SetUp() override
		{
			StartEngine(16, 1);
			application = new Kelvane::WalkerApplication;
		}

		void TearDown() override
		{
			delete application;
			application = nullptr;
			StopEngine();
		}

		// Loads the bundled world and runs its first frame, so the soldier stands on the floor.
		Kelvane::WalkerController *LoadWalker(const char *name = "world/Kelvane")
		{
			if (application->LoadWorld(name) != C4::kEngineOkay) return (nullptr);
			RunFrames(1);
			return (application->GetWalker());
		}

		Kelvane::WalkerWorld *GetWorld() const { return (static_cast<Kelvane::WalkerWorld *>(C4::TheWorldMgr->GetWorld())); }

		static C4::Entity *GetEntity(const Kelvane::WalkerController *walker) { return (static_cast<C4::Entity *>(walker->GetTargetNode())); }

		// Mouse motion in mouse units, applied in the next frame.
		static void MoveMouse(float dx, float dy) { C4::TheInputMgr->MoveMouse(dx, dy); }
};
