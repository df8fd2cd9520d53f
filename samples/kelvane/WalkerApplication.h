#pragma once

#include "core/C4Application.h"
#include "interface/C4Display.h"
#include "interface/C4Input.h"
#include "core/C4List.h"
#include "world/C4Registration.h"
#include "world/C4World.h"

#include "WalkerController.h"

namespace Kelvane
{
	class WalkAction;

	// Kelvane's application: one soldier walking through the loaded world under the movement keys and the mouse.
	class WalkerApplication : public C4::Singleton<WalkerApplication>, public C4::Application
	{
		public:

			static constexpr C4::int32 kActionCount = 6;

			WalkerApplication();
			~WalkerApplication() override;

			// The walker of the loaded world; null while no world with a soldier is loaded.
			WalkerController *GetWalker() const { return (walker); }

			// Loads the world and, when it has a spawn locator, puts the soldier there with the chase camera behind it.
			// Returns the world manager's error when the world does not load.
			C4::EngineResult LoadWorld(const char *name) override;
			void UnloadWorld() override;

		private:

			struct SavedInputHandler
			{
				C4::InputMgr::EscapeProc *proc = nullptr;
				void *cookie = nullptr;
			};

			C4::DisplayEventHandler displayEventHandler;
			C4::EntityRegistration soldierRegistration;
			C4::LocatorRegistration spawnRegistration;
			SavedInputHandler savedInputHandler;
			WalkAction *walkAction[kActionCount] = {};
			C4::Link<WalkerController> walker;
	};

	// The module-wide application pointer: set while the application exists.
	extern WalkerApplication *TheWalkerApplication;

	// The procedures handed to the engine: the world constructor and the empty display and escape procedures.
	C4::World *ConstructWorld(const char *name, void *cookie);
	void HandleDisplayEvent(C4::DisplayEventType eventType, C4::int32 param, void *cookie);
	void HandleInputCallback(void *cookie);
}
