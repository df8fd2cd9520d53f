/*
 * Forwards the game's requests to the application or the message manager, and does nothing or
 * returns null or false when the one it needs is absent.
 */
#include "game/world/GameServices.h"

#include "network/C4Messages.h"
#include "game/world/ArenaApplication.h"

using namespace C4;

namespace Game
{
	bool Running()
	{
		return (TheArenaApplication != nullptr);
	}

	const char *GetString(const StringID& id)
	{
		return ((TheArenaApplication) ? TheArenaApplication->GetString(id) : nullptr);
	}

	bool Deciding()
	{
		// Without a message manager the answer is false, so such a machine does not take
		// decisions.
		return ((TheMessageMgr) && (TheMessageMgr->Server()));
	}

	void SendToAll(const Message& message)
	{
		if (TheMessageMgr) TheMessageMgr->SendMessageAll(message);
	}

	void AddWindow(ArenaWindow *window)
	{
		if (TheArenaApplication) TheArenaApplication->AddWindow(window);
	}

	void AddInterface(ArenaInterface *interface)
	{
		if (TheArenaApplication) TheArenaApplication->AddInterface(interface);
	}
}
