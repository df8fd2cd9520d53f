#pragma once

#include "core/C4Application.h"
#include "interface/C4Display.h"
#include "interface/C4Input.h"
#include "core/C4List.h"
#include "world/C4Registration.h"

namespace C4
{
	class World;
}

namespace Ruvello
{
	class SpectatorAction;

	// The Ruvello module: balls bouncing around a spectator camera. It registers the ball entity and controller, the
	// spark particle system and the spectator locator, gives every loaded world a spectator camera and starts a
	// single-player game at once.
	class BallApplication : public C4::Singleton<BallApplication>, public C4::Application
	{
		public:

			static constexpr int32_t kActionCount = 6;

			BallApplication();
			~BallApplication() override;

			SpectatorAction *GetSpectatorAction(int32_t index) const { return (((index >= 0) && (index < kActionCount)) ? spectatorAction[index] : nullptr); }

		private:

			C4::DisplayEventHandler displayEventHandler;
			C4::EntityRegistration ballEntityRegistration;
			C4::ControllerRegistration ballControllerRegistration;
			C4::ParticleSystemRegistration sparksRegistration;
			C4::LocatorRegistration spectatorRegistration;

			// The input manager's escape procedure and cookie found at construction.
			C4::InputMgr::EscapeProc *savedEscapeProc;
			void *savedEscapeCookie;

			SpectatorAction *spectatorAction[kActionCount];
	};

	// The module-wide application pointer: set while the application exists.
	extern BallApplication *TheBallApplication;

	C4::World *ConstructWorld(const char *name, void *cookie);
	void HandleDisplayEvent(C4::DisplayEventType eventType, int32_t param, void *cookie);
	void HandleInputCallback(void *cookie);
}

extern "C"
{
	C4::Application *ConstructApplication();
}
