#pragma once

// Minimal message manager: single-player play only. The networking build replaces this file's contents.

#include "C4Types.h"

namespace C4
{
	// A 32-bit IPv4 address and a port, compared by both.
	class NetworkAddress
	{
		public:

			uint32 address = 0;
			uint16 port = 0;

			constexpr NetworkAddress() = default;
			constexpr NetworkAddress(uint32 a, uint16 p) : address(a), port(p) {}
			constexpr bool operator ==(const NetworkAddress&) const = default;
	};

	enum : uint32
	{
		kMessageManagerServer = 1 << 0,
		kMessageManagerMultiplayer = 1 << 1,
		kMessageManagerSynchronized = 1 << 2
	};

	// Owns the players and the game's network state.
	class MessageMgr
	{
		private:

			uint32 messageFlags = 0;

		public:

			MessageMgr() = default;
			~MessageMgr() = default;

			uint32 GetMessageFlags() const { return (messageFlags); }
			bool Server() const { return ((messageFlags & kMessageManagerServer) != 0); }
			bool Multiplayer() const { return ((messageFlags & kMessageManagerMultiplayer) != 0); }
			bool Synchronized() const { return ((messageFlags & kMessageManagerSynchronized) != 0); }

			// Starts a game on this machine alone: it is the server and synchronized. Returns 0.
			EngineResult BeginSinglePlayerGame()
			{
				messageFlags = kMessageManagerServer | kMessageManagerSynchronized;
				return (kEngineOkay);
			}

			// Ends any game and clears the flags.
			void EndGame() { messageFlags = 0; }
	};

	extern MessageMgr *TheMessageMgr;
}
