#pragma once

#include <cstddef>
#include <vector>

#include "network/C4Compression.h"
#include "core/C4Engine.h"
#include "core/C4KeyTable.h"
#include "core/C4List.h"
#include "network/C4Network.h"

namespace C4
{
	using MessageType = int32;
	using PlayerKey = int32;
	using ConnectionEvent = int32;
	using PlayerEvent = int32;
	using GameEvent = int32;

	constexpr PlayerKey kPlayerNone = 0;             // belongs to no player
	constexpr PlayerKey kPlayerServer = -1;          // the server's own player, also the single player
	constexpr PlayerKey kPlayerMaxClientKey = 32767;

	constexpr int32 kMaxPlayerNameLength = 63;
	constexpr int32 kMaxChatMessageLength = 255;
	constexpr int32 kMaxPlayerCount = 32;

	constexpr EngineResult kMessageNoPlayer = 'NPLR';    // the player constructor returned no player

	enum : uint32
	{
		kMessageManagerServer = 1 << 0,
		kMessageManagerMultiplayer = 1 << 1,
		kMessageManagerSynchronized = 1 << 2
	};

	// Message flags.
	enum : uint32
	{
		kMessageUnreliable = 1 << 0       // sent in an unreliable packet
	};

	// The engine's own message types; a module's types start at kMessageBaseCount.
	enum : MessageType
	{
		kMessageServerQuery = 1,
		kMessageClientInfo,
		kMessageConnectionAccepted,
		kMessagePlayerJoined,
		kMessagePlayerLeft,
		kMessageSynchronize,
		kMessageChat,
		kMessagePlayerRename,
		kMessageController,
		kMessageBaseCount = 16
	};

	enum : ConnectionEvent
	{
		kConnectionQueryReceived = 0,      // on a server: a machine asked who hosts
		kConnectionAttemptFailed,          // param points to the int32 reason (kConnectionFailed...)
		kConnectionClientOpened,           // on a server: a client opened a connection
		kConnectionServerAccepted,         // on a client: the server accepted it
		kConnectionServerClosed,
		kConnectionClientClosed,
		kConnectionServerTimedOut,
		kConnectionClientTimedOut
	};

	enum : PlayerEvent
	{
		kPlayerConnected = 0,
		kPlayerDisconnected,
		kPlayerTimedOut,
		kPlayerInitialized,                // on the server: the player has the player list
		kPlayerChatReceived,               // param is the chat text
		kPlayerRenamed                     // param is the previous name
	};

	enum : GameEvent
	{
		kGameSynchronized = 0              // on a client: the server's synchronization arrived
	};

	class ControllerMessage;

	// Base of every network message. In a packet the engine writes the type byte; Compress writes what follows.
	class Message
	{
		public:

			explicit Message(MessageType type, uint32 flags = 0) : messageType(type), messageFlags(flags) {}
			virtual ~Message();

			MessageType GetMessageType() const { return (messageType); }
			uint32 GetMessageFlags() const { return (messageFlags); }

			// Writes the fields; the default writes nothing.
			virtual void Compress(Compressor& data) const;

			// Reads the fields back and says whether they form a valid message; the default reads nothing.
			virtual bool Decompress(Decompressor& data);

			// This message as a controller message, or null when it is none.
			virtual const ControllerMessage *GetControllerMessage() const { return (nullptr); }

			// Messages built for receiving come from the message manager's block pool, not the heap.
			static void *operator new(std::size_t size);
			static void operator delete(void *pointer, std::size_t size);

		private:

			MessageType messageType;
			uint32 messageFlags;
	};

	// One participant of a game. A module derives its own record and installs a constructor for it.
	class MessageMgr;

	class Player : public ListElement<Player>, public LinkTarget
	{
		friend class MessageMgr;

		public:

			explicit Player(PlayerKey key);
			~Player() override;

			PlayerKey GetPlayerKey() const { return (playerKey); }
			const char *GetPlayerName() const { return (playerName); }
			const NetworkAddress& GetPlayerAddress() const { return (playerAddress); }

			// Sets the name this machine knows the player by, cut to kMaxPlayerNameLength; a null name is empty.
			// Nothing is sent: MessageMgr::SetPlayerName renames the local player on every machine.
			void SetPlayerName(const char *name);

			// Round trip in milliseconds to this player's machine; 0 for the local machine.
			int32 GetPing() const;

			// Sends a message to this player's machine (the local machine gets it in the next receive phase).
			bool SendMessage(const Message& message) const;

		private:

			PlayerKey playerKey;
			char playerName[kMaxPlayerNameLength + 1];
			NetworkAddress playerAddress;
			MessageMgr *playerManager = nullptr;     // the manager whose list holds this player, told when it goes
	};

	using PlayerConstructor = Player *(PlayerKey key, void *cookie);

	// Something the server brings up to date on the clients once every snapshot interval. It leaves the list when destroyed.
	class SnapshotSender : public ListElement<SnapshotSender>
	{
		public:

			// Leaves the list while this is still a SnapshotSender, not in the list element's own destructor.
			~SnapshotSender() override { Detach(); }
			virtual void SendSnapshot() = 0;
	};

	// Lines that one source makes in the current second: Take admits the first kMaxPerSecond of a second and counts
	// the rest as left out; Age runs the second on, and once it is over the count of those left out is told and the
	// next second begins with Reset.
	class ReportThrottle
	{
		public:

			static constexpr int32 kMaxPerSecond = 10;
			static constexpr int32 kWindow = 1000;       // ms

			bool Take()
			{
				if (takenCount < kMaxPerSecond)
				{
					takenCount++;
					return (true);
				}

				leftOutCount++;
				return (false);
			}

			// True once the second that runs has lasted kWindow ms.
			bool Age(int32 dt)
			{
				windowTime += dt;
				return (windowTime >= kWindow);
			}

			// No line taken or left out since the second began.
			bool Idle() const { return ((takenCount == 0) && (leftOutCount == 0)); }

			int32 GetLeftOutCount() const { return (leftOutCount); }
			void ClearLeftOutCount() { leftOutCount = 0; }
			void Reset() { *this = ReportThrottle(); }

		private:

			int32 windowTime = 0;
			int32 takenCount = 0;
			int32 leftOutCount = 0;
	};

	// Owns the players and the game's network state. Runs on the main loop only: ReceiveMessages in the receive phase,
	// SendMessages in the send phase. Every message, also one a machine sends itself, goes through Compress and Decompress.
	class MessageMgr
	{
		friend class Player;

		public:

			MessageMgr();
			~MessageMgr();

			MessageMgr(const MessageMgr&) = delete;
			MessageMgr& operator =(const MessageMgr&) = delete;

			uint32 GetMessageFlags() const { return (messageFlags); }
			bool Server() const { return ((messageFlags & kMessageManagerServer) != 0); }
			bool Multiplayer() const { return ((messageFlags & kMessageManagerMultiplayer) != 0); }
			bool Synchronized() const { return ((messageFlags & kMessageManagerSynchronized) != 0); }

			// The procedure that builds every player record, the local one included; null builds plain players.
			void SetPlayerConstructor(PlayerConstructor *proc, void *cookie = nullptr);

			// Null when no player has the key.
			Player *GetPlayer(PlayerKey key) const
			{
				Player *const *player = playerIndex.Find(key);
				return ((player) ? *player : nullptr);
			}

			Player *GetLocalPlayer() const { return (localPlayer); }

			// Players in the order this machine learned of them; walk on with Player::Next.
			Player *GetFirstPlayer() const { return (playerList.First()); }
			int32 GetPlayerCount() const { return (playerList.GetElementCount()); }

			// The most players a hosted game takes, its own player included (1 to kMaxPlayerCount).
			int32 GetMaxPlayerCount() const { return (maxPlayerCount); }
			void SetMaxPlayerCount(int32 count);

			// Ends any game, then makes this machine the server of a game of its own, synchronized, with player -1.
			// Returns 0, or kMessageNoPlayer.
			EngineResult BeginSinglePlayerGame();

			// Ends any game and opens the network on the network manager's port. A host becomes the synchronized
			// server with player -1; a client waits for Connect. Returns 0 or the error (the game is then not begun).
			EngineResult BeginMultiplayerGame(bool host);

			// Leaves the game: closes every connection, deletes every player, clears the flags.
			void EndGame();

			// A client's connection to a server; the result arrives as connection event 1 or 3.
			// Returns 0, kNetworkNoClient, kNetworkBadAddress (address or port 0), kNetworkBusy or the transport's error.
			EngineResult Connect(const NetworkAddress& address);

			// Sends to the machine of the player with the key (-1 the server). False without such a player.
			bool SendMessage(PlayerKey key, const Message& message);

			// Sends to every machine, this one included. A client reaches itself and the server: clients reach each
			// other only through the server, which never passes a client's message on in that client's name.
			void SendMessageAll(const Message& message);

			// On the server: sends to every client but the one excluded. Elsewhere nothing.
			void SendMessageClients(const Message& message, const Player *exclude = nullptr);

			// Sends without a connection; the receiver gets it with a null sender. False when no network is open.
			bool SendConnectionlessMessage(const NetworkAddress& address, const Message& message);

			// Asks the broadcast address and port of the network manager who hosts; servers answer connection event 0.
			void BroadcastServerQuery();

			// Sends a line of chat to every machine, where it is player event 4. False without a local player or text.
			bool SendChatMessage(const char *text);

			// Renames the local player on every machine, where it is player event 5. False without a local player.
			bool SetPlayerName(const char *name);

			// "a.b.c.d" or "a.b.c.d:port" (port 0 when none is given). False, and the address untouched, for other text.
			static bool StringToAddress(const char *text, NetworkAddress *address);
			static NetworkAddressText AddressToString(const NetworkAddress& address, bool includePort);

			void AddSnapshotSender(SnapshotSender *sender) { snapshotSenderList.Append(sender); }
			void RemoveSnapshotSender(SnapshotSender *sender) { snapshotSenderList.Remove(sender); }
			int32 GetSnapshotInterval() const { return (snapshotInterval); }
			void SetSnapshotInterval(int32 ms) { snapshotInterval = (ms > 0) ? ms : 1; }

			// The receive phase: the messages this machine sent itself last frame, in send order, then the network.
			void ReceiveMessages();

			// The send phase: snapshots on the server once per snapshot interval, then every queued packet.
			void SendMessages();

			// Writes a message as it travels in a packet: its type byte, the engine's header, its fields.
			// False (and nothing usable written) when it does not fit.
			static bool WriteMessage(Compressor& data, const Message& message);

			// Error lines about what one connection, or connectionless traffic as a whole, sends: at most this many a
			// second, then one line a second with the count of those left out.
			static constexpr int32 kMaxReportsPerSecond = ReportThrottle::kMaxPerSecond;

		private:

			enum class PeerState
			{
				kFree,
				kConnecting,       // our attempt, not answered yet
				kPending,          // connected, not yet a player
				kJoined
			};

			enum class MessageSource
			{
				kLocal,
				kServer,
				kClient,
				kConnectionless
			};

			static constexpr int32 kMaxPeerCount = kMaxPlayerCount + 2;
			static_assert(kMaxPeerCount <= 64, "open and joined peers are kept as bits of a uint64");

			// Room for every peer, and for every player a game can hold, with the slack open addressing wants.
			static constexpr int32 kIndexCapacity = 128;
			static constexpr int32 kMaxEventsPerFrame = 1024;
			static constexpr int32 kMaxQueriesPerFrame = 8;
			static constexpr uint32 kLocalQueueSize = 65536;

			// A connection and the packets being filled for it this frame. What a packet or a message reads of its peer
			// comes before the packets, in one cache line.
			struct alignas(64) NetworkPeer
			{
				PeerState state = PeerState::kFree;
				NetworkAddress address;
				PlayerKey playerKey = kPlayerNone;
				int32 pendingTime = 0;             // ms in kPending, ended at the connection time-out

				// GetPlayer(playerKey) as it was while the player index had the stamp; stamp 0 knows nothing.
				uint32 playerStamp = 0;
				Player *player = nullptr;
				ReportThrottle reportThrottle;
				uint32 reliableSize = 0;
				uint32 unreliableSize = 0;
				uint8 reliableData[kMaxPacketSize];
				uint8 unreliableData[kMaxPacketSize];
			};

			static_assert(offsetof(NetworkPeer, reliableData) <= 64, "what is read of a peer fits in its first cache line");

			uint32 messageFlags = 0;
			uint32 gameGeneration = 0;
			int32 maxPlayerCount = 16;
			PlayerKey nextPlayerKey = 1;
			int32 queryCount = 0;

			PlayerConstructor *playerConstructor = nullptr;
			void *playerCookie = nullptr;
			List<Player> playerList;
			Player *localPlayer = nullptr;

			NetworkMgr *ownNetworkMgr = nullptr;
			NetworkTransport *transport = nullptr;
			NetworkPeer peerTable[kMaxPeerCount];

			// Messages to this machine: one queue fills while the other is handed over.
			std::vector<uint8> localQueue[2];
			int32 localWriteQueue = 0;

			// Where each reliable message to all machines starts in the local queue of the same index. This machine
			// takes those in only next frame, so a client that joins meanwhile gets them after the initial state.
			std::vector<uint32> localBroadcast[2];

			uint8 messageBuffer[kMaxPacketSize];

			// Messages to one set of joined peers, written once and copied into each peer's packet only when anything
			// else is queued, sent or changes a peer: a run of broadcasts (snapshots most of all) then costs one copy
			// per peer rather than one per message and peer, and every packet holds the bytes it held before.
			static constexpr uint32 kRunCapacity = 4096;
			static constexpr int32 kMaxRunMessages = 128;
			static_assert(kRunCapacity <= 65535, "run offsets are kept as uint16");

			uint64 runMask = 0;
			bool runReliable = false;
			int32 runCount = 0;
			uint32 runSize = 0;
			uint16 runEnd[kMaxRunMessages];      // where each message of the run ends in runData
			uint8 runData[kRunCapacity];

			struct KeyHash
			{
				uint32 operator ()(PlayerKey key) const { return (static_cast<uint32>(key)); }
			};

			// Lookups the receive and send phases make for every packet and message. Each index names what a walk in
			// table or list order would find first: the lowest open peer with an address, the lowest joined peer with
			// a key, the first listed player with a key.
			KeyTable<NetworkAddress, int32, kIndexCapacity, NetworkAddressHash> peerAddressIndex;
			KeyTable<PlayerKey, int32, kIndexCapacity, KeyHash> joinedPeerIndex;
			KeyTable<PlayerKey, Player *, kIndexCapacity, KeyHash> playerIndex;
			uint64 joinedPeerMask = 0;          // bit n for peerTable[n] in kJoined
			uint64 queuedPeerMask = 0;          // bit n for peerTable[n] with anything in its packets, so that the send phase visits no other
			uint32 playerIndexStamp = 1;        // changes with every change of the player index, and is never 0

			ReportThrottle connectionlessThrottle;

			List<SnapshotSender> snapshotSenderList;
			int32 snapshotInterval = 100;
			int32 snapshotTime = 0;

			VariableObserver nameObserver;

			static void HandleNameChange(Variable *variable, void *cookie);

			Player *NewPlayer(PlayerKey key, const char *name, const NetworkAddress& address);
			void DeletePlayer(Player *player);
			PlayerKey NewPlayerKey() const;
			const char *GetLocalPlayerName() const;
			void ObservePlayerName();

			void ForgetPlayer(Player *player);

			NetworkPeer *FindPeer(const NetworkAddress& address);
			NetworkPeer *FindPeer(PlayerKey key);
			NetworkPeer *NewPeer(const NetworkAddress& address);
			void OpenPeer(NetworkPeer *peer, PeerState state, const NetworkAddress& address);
			void JoinPeer(NetworkPeer *peer, PlayerKey key);
			void UnindexPeer(const NetworkPeer *peer, PeerState state);
			void ResetPeer(NetworkPeer *peer);
			int32 GetPendingPeerCount() const;

			// Writes the message into a packet-sized buffer, messageBuffer unless given; its size, 0 (reported) when it
			// does not fit.
			uint32 CompressMessage(const Message& message, uint8 *buffer);
			uint32 CompressMessage(const Message& message) { return (CompressMessage(message, messageBuffer)); }
			void QueueLocal(const uint8 *bytes, uint32 size);
			void QueuePeer(NetworkPeer *peer, uint32 size, bool reliable);

			// Writes a message into the run for the peers of the mask (which is not empty); returns its size, 0 when it
			// does not fit in a packet. Its bytes end at runData + runSize.
			uint32 AppendRun(const Message& message, uint64 mask, bool reliable);

			// Copies the run into the packets of its peers, as queueing each message to each peer in turn would have.
			void FlushRun();
			void EndRun()
			{
				if (runCount != 0) FlushRun();
			}

			// Queues for a joining peer the first count reliable messages to all that this machine has not taken in yet.
			void ForwardBroadcasts(NetworkPeer *peer, size_t count);

			void FlushPeer(NetworkPeer *peer);
			void FlushPeers();

			bool ReportAllowed(MessageSource source, const NetworkAddress& address);
			static void AgeReports(ReportThrottle *throttle, int32 dt, const NetworkAddress *address);
			static void ReportSuppressed(ReportThrottle *throttle, const NetworkAddress *address);
			void UpdatePeers(int32 dt);

			void HandleTransportEvent(const TransportEvent& event);
			void ReceivePacket(MessageSource source, const TransportEvent& event, NetworkPeer *peer);
			void HandleConnect(const TransportEvent& event);
			void HandleDisconnect(const TransportEvent& event);
			void RemoveClient(NetworkPeer *peer, bool timedOut);

			// The record of a peer's player, looked up in the player index only when that has changed.
			Player *GetPeerPlayer(NetworkPeer *peer);
			void ChangePlayerIndex() { playerIndexStamp = (playerIndexStamp != ~uint32(0)) ? playerIndexStamp + 1 : 1; }

			// The player a message speaks for. A client's peer, found once per packet, is found again only once it is gone.
			Player *GetSender(MessageSource source, const NetworkAddress& address, NetworkPeer **peer);
			void ProcessPacket(MessageSource source, const NetworkAddress& address, const uint8 *data, uint32 size, NetworkPeer *peer = nullptr);
			bool ProcessEngineMessage(MessageType type, Decompressor& data, MessageSource source, Player *sender, const NetworkAddress& address);
			bool ProcessControllerMessage(Decompressor& data, MessageSource source);
			bool ProcessGameMessage(MessageType type, Decompressor& data, MessageSource source, Player *sender, const NetworkAddress& address);
			void JoinClient(NetworkPeer *peer, const char *name);
			void AcceptConnection(PlayerKey key);
			void SendInitialState(Player *player);
	};

	extern MessageMgr *TheMessageMgr;
}
