/*
 * Builds the engine's global managers, runs them frame by frame and takes them down again. The
 * constructor also registers engine variables whose observers pass changes on to the random
 * generator, the sound manager and the input manager. A loaded module can supply an application,
 * which LoadWorld and RunFrame reach through TheApplication. The destructor deletes the managers
 * in the reverse order of their creation.
 */
#include "session/C4EngineSession.h"

#include <cstdio>
#include <cstdlib>

#include "core/C4Application.h"
#include "interface/C4Display.h"
#include "interface/C4Graphics.h"
#include "interface/C4Input.h"
#include "interface/C4InterfaceMgr.h"
#include "network/C4Messages.h"
#include "core/C4Resource.h"
#include "effects/C4Sound.h"
#include "core/C4Time.h"
#include "world/C4World.h"

namespace C4
{
	EngineSession::EngineSession(const EngineSettings& settings) : moduleFolder((settings.moduleFolder) ? settings.moduleFolder : "."), seedObserver(&HandleSeedChange, this), reverbObserver(&HandleReverbChange, this), sensitivityObserver(&HandleMouseChange, this), invertObserver(&HandleMouseChange, this), smoothObserver(&HandleMouseChange, this)
	{
		// An engine that already exists is used and not recorded in ownEngine, so the destructor
		// deletes only one made here.
		if (!TheEngine) ownEngine = new Engine;
		TheEngine->SetQuietConsole(settings.quiet);

		TheResourceMgr = new ResourceMgr(settings.dataFolder);
		TheTimeMgr = new TimeMgr(settings.frameTime);
		TheDisplayMgr = new DisplayMgr;
		TheGraphicsMgr = new GraphicsMgr;
		TheInputMgr = new InputMgr;
		TheInterfaceMgr = new InterfaceMgr;
		TheSoundMgr = new SoundMgr;
		TheMessageMgr = new MessageMgr;
		TheWorldMgr = new WorldMgr;

		TheEngine->InitVariable("applicName", "Varnu");

		// Read by modules and written by their settings, so they exist before any module and go into the configuration.
		TheEngine->InitVariable("playerName", "Player", kVariablePermanent);
		TheEngine->InitVariable("gameName", "Varnu", kVariablePermanent);
		TheEngine->InitVariable("soundReverb", "1", kVariablePermanent, &reverbObserver);

		char sensitivityText[16];
		std::snprintf(sensitivityText, sizeof(sensitivityText), "%d", InputMgr::kDefaultMouseSensitivity);
		TheEngine->InitVariable("sensitivity", sensitivityText, kVariablePermanent, &sensitivityObserver);
		TheEngine->InitVariable("invertMouse", "0", kVariablePermanent, &invertObserver);
		TheEngine->InitVariable("smoothMouse", "0", kVariablePermanent, &smoothObserver);

		// The seed is an engine variable too, so a console or --set can restart the generator.
		char seedText[16];
		std::snprintf(seedText, sizeof(seedText), "%u", settings.randomSeed);
		Variable *seed = TheEngine->InitVariable("randomSeed", seedText);
		// The settings' seed is put in before the observer is attached, so this assignment does
		// not reach HandleSeedChange; the generator is seeded directly below.
		seed->SetValue(seedText);
		seed->AddObserver(&seedObserver);
		Math::SetRandomSeed(settings.randomSeed);
	}

	EngineSession::~EngineSession()
	{
		// The application goes before the managers it registered with, the library after everything it made.
		module.DeleteApplication();

		delete TheWorldMgr;
		TheWorldMgr = nullptr;
		delete TheMessageMgr;
		TheMessageMgr = nullptr;
		delete TheSoundMgr;
		// The pointer is cleared because HandleReverbChange tests it and does nothing once the
		// manager is gone; HandleMouseChange does the same with TheInputMgr.
		TheSoundMgr = nullptr;
		delete TheInterfaceMgr;
		TheInterfaceMgr = nullptr;
		delete TheInputMgr;
		TheInputMgr = nullptr;
		delete TheGraphicsMgr;
		TheGraphicsMgr = nullptr;
		delete TheDisplayMgr;
		TheDisplayMgr = nullptr;
		delete TheTimeMgr;
		TheTimeMgr = nullptr;
		delete TheResourceMgr;
		TheResourceMgr = nullptr;

		// The observers are part of the session but are attached to the engine's variables, and an
		// engine the session did not create outlives it.
		seedObserver.Detach();
		reverbObserver.Detach();
		sensitivityObserver.Detach();
		invertObserver.Detach();
		smoothObserver.Detach();
		delete ownEngine;

		module.Unload();
	}

	void EngineSession::HandleSeedChange(Variable *variable, void *)
	{
		// Text without a leading number gives seed 0, and "42abc" gives 42.
		Math::SetRandomSeed(static_cast<uint32>(std::strtoul(variable->GetValue(), nullptr, 10)));
	}

	void EngineSession::HandleReverbChange(Variable *variable, void *)
	{
		if (!TheSoundMgr) return;

		uint32 flags = TheSoundMgr->GetSoundFlags() & ~kSoundReverb;
		TheSoundMgr->SetSoundFlags((variable->GetIntegerValue() != 0) ? (flags | kSoundReverb) : flags);
	}

	void EngineSession::HandleMouseChange(Variable *, void *)
	{
		if (!TheInputMgr) return;

		// The three variables together make the input manager's mouse settings.
		const Variable *sensitivity = TheEngine->GetVariable("sensitivity");
		// A change can arrive while the constructor has not yet added all three variables, so a
		// missing switch counts as off.
		const Variable *invert = TheEngine->GetVariable("invertMouse");
		const Variable *smooth = TheEngine->GetVariable("smoothMouse");
		if (sensitivity) TheInputMgr->SetMouseSensitivity(sensitivity->GetIntegerValue());

		uint32 flags = 0;
		if ((invert) && (invert->GetIntegerValue() != 0)) flags |= kMouseInverted;
		if ((smooth) && (smooth->GetIntegerValue() != 0)) flags |= kMouseSmooth;
		TheInputMgr->SetMouseFlags(flags);
	}

	EngineResult EngineSession::LoadModule()
	{
		const Variable *variable = TheEngine->GetVariable("applicName");
		return (LoadModule((variable) ? variable->GetValue() : "Varnu"));
	}

	EngineResult EngineSession::LoadModule(const char *name)
	{
		return (module.Load(moduleFolder.c_str(), name));
	}

	EngineResult EngineSession::LoadModulePath(const char *path)
	{
		return (module.LoadPath(path));
	}

	void EngineSession::UnloadModule()
	{
		// The application's code lives in the library, so it is deleted while that is still
		// loaded.
		module.DeleteApplication();
		module.Unload();
	}

	EngineResult EngineSession::LoadWorld(const char *name)
	{
		if (TheApplication) return (TheApplication->LoadWorld(name));
		return (TheWorldMgr->LoadWorld(name));
	}

	// The clock goes first because later tasks, such as ProjectileController::Move, read the
	// frame's time. Messages are received before the application and the world act, and sent after
	// the world has moved, so sending and rendering both follow this frame's move.
	void EngineSession::RunFrame(FrameHooks *hooks)
	{
		TheTimeMgr->TimeTask();

		// hooks may be null. The interface and input hooks run ahead of their managers, the render
		// hook after the interface is drawn.
		if (hooks) hooks->InterfaceTask();
		TheInterfaceMgr->InterfaceTask();

		TheMessageMgr->ReceiveMessages();

		if (hooks) hooks->InputTask();
		TheInputMgr->InputTask();

		if (TheApplication) TheApplication->ApplicationTask();

		TheWorldMgr->Move();

		TheMessageMgr->SendMessages();

		TheWorldMgr->Render();
		TheInterfaceMgr->RenderInterface();
		if (hooks) hooks->RenderTask();
	}
}
