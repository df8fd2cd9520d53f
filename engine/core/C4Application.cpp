/*
 * Supplies the default behaviour of a game module: events are traced or ignored, and world loading
 * is passed to the world manager. The constructor and destructor maintain the global pointer to
 * the current application.
 */
#include "core/C4Application.h"

#include "core/C4Engine.h"
#include "world/C4World.h"

namespace C4
{
	Application *TheApplication = nullptr;

	Application::Application()
	{
		TheApplication = this;
	}

	Application::~Application()
	{
		// If a newer application has taken the pointer, destroying this one leaves it alone.
		if (TheApplication == this) TheApplication = nullptr;
	}

	void Application::HandleConnectionEvent(ConnectionEvent event, const NetworkAddress&, const void *)
	{
		if (TheEngine) TheEngine->Reportf(kReportTrace, "connection event %d", event);
	}

	void Application::HandlePlayerEvent(PlayerEvent event, Player *, const void *)
	{
		if (TheEngine) TheEngine->Reportf(kReportTrace, "player event %d", event);
	}

	void Application::HandleGameEvent(GameEvent, const void *)
	{
	}

	Message *Application::ConstructMessage(MessageType, Decompressor&) const
	{
		return (nullptr);
	}

	void Application::ReceiveMessage(Player *, const NetworkAddress&, const Message *)
	{
	}

	EngineResult Application::LoadWorld(const char *name)
	{
		// Without a world manager the caller gets an error code.
		return ((TheWorldMgr) ? TheWorldMgr->LoadWorld(name) : kWorldNotLoaded);
	}

	void Application::UnloadWorld()
	{
		if (TheWorldMgr) TheWorldMgr->UnloadWorld();
	}

	void Application::ApplicationTask()
	{
	}
}
