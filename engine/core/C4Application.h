#pragma once

#include "core/C4Types.h"

namespace C4
{
	class NetworkAddress;
	class Player;
	class Message;
	class Decompressor;

	using ConnectionEvent = int32;
	using PlayerEvent = int32;
	using GameEvent = int32;
	using MessageType = int32;

	// Base of every module's application object. The engine drives a module through these operations;
	// each default does what the engine does without a game. Constructing one makes it TheApplication.
	class Application
	{
		public:

			Application();
			virtual ~Application();

			Application(const Application&) = delete;
			Application& operator =(const Application&) = delete;

			// Connection events 0..7 of the message manager, in the receive phase. The default writes a trace line,
			// printed only while the engine traces: a peer can raise events as often as it likes.
			virtual void HandleConnectionEvent(ConnectionEvent event, const NetworkAddress& address, const void *param);

			// Player events 0..5 (joined, left, timed out, initialized, chat, renamed). The default writes a trace line,
			// as for connection events.
			virtual void HandlePlayerEvent(PlayerEvent event, Player *player, const void *param);

			// Game events; 0 is raised on a client when the server's synchronization arrives.
			virtual void HandleGameEvent(GameEvent event, const void *param);

			// Builds a message of a game type for decompression; null for a type the game does not know.
			virtual Message *ConstructMessage(MessageType type, Decompressor& data) const;

			// A game message that arrived (also those a machine sends itself).
			virtual void ReceiveMessage(Player *sender, const NetworkAddress& address, const Message *message);

			// Loads a world by resource name; the default is the world manager's LoadWorld. Returns 0 on success.
			virtual EngineResult LoadWorld(const char *name);

			// The default is the world manager's UnloadWorld.
			virtual void UnloadWorld();

			// Called once a frame after input and before the world moves.
			virtual void ApplicationTask();
	};

	// The current application, or null while no module runs.
	extern Application *TheApplication;

	// The type of the one export every module has: extern "C" C4::Application *ConstructApplication().
	using ApplicationConstructor = Application *(*)();
}
