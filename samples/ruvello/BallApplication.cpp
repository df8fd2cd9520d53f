/*
 * Connects the ball sample to the engine for as long as the application object lives. The
 * constructor installs the display and escape procedures, the world constructor and the six
 * movement actions, then starts the game. From then on the engine calls back through the functions
 * handed over here to create worlds, ball controllers and spark systems. The destructor unloads
 * the world before it takes the rest down.
 */
#include "BallApplication.h"

#include <new>

#include "BallController.h"
#include "BallWorld.h"
#include "network/C4Messages.h"
#include "world/C4World.h"
#include "SparkParticleSystem.h"
#include "SpectatorAction.h"

using namespace C4;

namespace Ruvello
{
	BallApplication *TheBallApplication = nullptr;

	namespace
	{
		constexpr Type kEntityBall = 'ball';

		Controller *ConstructBallController()
		{
			return (new (std::nothrow) BallController);
		}

		ParticleSystem *ConstructSparks()
		{
			return (new (std::nothrow) SparkParticleSystem);
		}

		struct ActionDefinition
		{
			Type type;
			uint32 bit;
		};

		// The position in this table is also the index that GetSpectatorAction takes, so entry 4
		// is the upward movement.
		constexpr ActionDefinition actionTable[BallApplication::kActionCount] =
		{
			{'frwd', kSpectatorMoveForward}, {'bkwd', kSpectatorMoveBackward}, {'left', kSpectatorMoveLeft},
			{'rght', kSpectatorMoveRight}, {'jump', kSpectatorMoveUp}, {'down', kSpectatorMoveDown}
		};
	}

	World *ConstructWorld(const char *name, void *)
	{
		return (new (std::nothrow) BallWorld(name));
	}

	void HandleDisplayEvent(DisplayEventType, int32, void *)
	{
	}

	void HandleInputCallback(void *)
	{
	}

	BallApplication::BallApplication() :
			Singleton<BallApplication>(TheBallApplication),
			displayEventHandler(&HandleDisplayEvent),
			ballEntityRegistration(kEntityBall, "model/Ball", 1, BallController::kControllerBall),
			ballControllerRegistration(BallController::kControllerBall, "Bouncing Ball", &ConstructBallController, &BallController::AcceptsNode),
			sparksRegistration(SparkParticleSystem::kParticleSystemSparks, "Sparks", &ConstructSparks),
			spectatorRegistration(BallWorld::kLocatorSpectator, "Spectator Camera")
	{
		TheDisplayMgr->InstallDisplayEventHandler(&displayEventHandler);

		for (int32 i = 0; i < EntityRegistration::kParameterCount; i++) ballEntityRegistration.SetEntityParameter(i, 0.125F);
		ballEntityRegistration.SetEntityColor(ColorRGB(0.0F, 1.0F, 0.0F));

		// Both values must be read before SetEscapeProc replaces them, since the destructor puts
		// them back.
		savedEscapeProc = TheInputMgr->GetEscapeProc();
		savedEscapeCookie = TheInputMgr->GetEscapeCookie();
		TheInputMgr->SetEscapeProc(&HandleInputCallback, this);

		TheWorldMgr->SetWorldConstructor(&ConstructWorld, nullptr);

		// An action that cannot be allocated is left out; the others still work.
		for (int32 i = 0; i < kActionCount; i++)
		{
			spectatorAction[i] = new (std::nothrow) SpectatorAction(actionTable[i].type, actionTable[i].bit);
			if (spectatorAction[i]) TheInputMgr->AddAction(spectatorAction[i]);
		}

		TheMessageMgr->BeginSinglePlayerGame();
	}

	BallApplication::~BallApplication()
	{
		// The world goes first, while the actions and the registrations, which are members
		// destroyed after this body, still exist.
		TheWorldMgr->UnloadWorld();
		TheWorldMgr->SetWorldConstructor(nullptr, nullptr);
		TheMessageMgr->EndGame();

		for (int32 i = kActionCount - 1; i >= 0; i--)
		{
			// An entry that could not be allocated is null, and deleting null does nothing.
			delete spectatorAction[i];
			spectatorAction[i] = nullptr;
		}

		TheInputMgr->SetEscapeProc(savedEscapeProc, savedEscapeCookie);
	}
}

extern "C"
{
	Application *ConstructApplication()
	{
		// A failed allocation gives the caller a null pointer instead of an exception.
		return (new (std::nothrow) Ruvello::BallApplication);
	}
}
