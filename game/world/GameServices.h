#pragma once

#include "core/C4StringTable.h"

class ArenaInterface;
class ArenaWindow;

namespace C4
{
	class Message;
}

// What every part of the game asks of the application without depending on it: its texts, whether this machine
// takes the decisions, and the places windows and overlays are kept.
namespace Game
{
	// Whether the game's application is there: without it nothing of the game's interface is made.
	bool Running();

	// A text of the game's string table "game/Game"; null without an application.
	const char *GetString(const C4::StringID& id);

	// Whether this machine takes the decisions: the server, which single-player play is too.
	bool Deciding();

	// Sends a message to every machine, this one included; without a message manager it is applied nowhere.
	void SendToAll(const C4::Message& message);

	// Keeps a window or an overlay with the application, which shows it through the interface manager.
	void AddWindow(ArenaWindow *window);
	void AddInterface(ArenaInterface *interface);
}
