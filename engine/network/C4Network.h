#pragma once

#include <deque>
#include <vector>

#include "core/C4Types.h"

namespace C4
{
	// A 32-bit IPv4 address (127.0.0.1 is 0x7F000001) and a port, compared by both.
	class NetworkAddress
	{
		public:

			uint32 address = 0;
			uint16 port = 0;

			constexpr NetworkAddress() = default;
			constexpr NetworkAddress(uint32 a, uint16 p) : address(a), port(p) {}
			constexpr bool operator ==(const NetworkAddress&) const = default;
	};

	// Spreads addresses for hashed lookups (KeyTable); the port goes into both halves, as clients on one machine
	// differ only by it.
	struct NetworkAddressHash
	{
		constexpr uint32 operator ()(const NetworkAddress& a) const { return (a.address ^ ((static_cast<uint32>(a.port) << 16) | a.port)); }
	};

	constexpr uint32 kLoopbackAddress = 0x7F000001;

	// The most a packet carries, and so the most one message may take. A transport refuses larger packets both ways,
	// so no peer can make this machine gather and process megabytes in one frame.
	constexpr uint32 kMaxPacketSize = 1200;

	// The most bytes one datagram takes on the wire, connectionless ones included: under 1400 with room for the
	// headers of tunnels, so no path splits it.
	constexpr uint32 kMaxDatagramSize = 1392;

	// The text of an address, held in place so that formatting one every frame allocates nothing.
	class NetworkAddressText
	{
		public:

			static constexpr int32 kMaxLength = 21;     // "255.255.255.255:65535"

			char text[kMaxLength + 1] = {};

			operator const char *() const { return (text); }
	};

	constexpr EngineResult kNetworkOpenFailed = 'NOPN';      // the local port could not be bound
	constexpr EngineResult kNetworkNotOpen = 'NCLS';         // no multiplayer game is running
	constexpr EngineResult kNetworkBadAddress = 'NADR';      // the address cannot be connected to
	constexpr EngineResult kNetworkBusy = 'NBSY';            // a connection exists or is being made
	constexpr EngineResult kNetworkNoClient = 'NCLI';        // only a client of a multiplayer game connects

	// Reasons that end a connection; a client that has not been accepted yet reports them with connection event 1.
	enum : uint32
	{
		kDisconnectTimedOut = 0,               // the peer stopped answering
		kConnectionFailedProtocol = 1,         // the server runs another protocol value
		kConnectionFailedNotServer = 2,        // the machine does not host a game
		kConnectionFailedFull = 3,             // the server has its maximum number of players
		kConnectionFailedTimedOut = 4,         // no answer within the connection attempts
		kDisconnectClosed = 16                 // the peer ended the game
	};

	enum class TransportEventType
	{
		kNone,
		kConnected,            // a connection is open (incoming tells who asked)
		kDisconnected,         // a connection ended; data holds the reason
		kPacket,               // a packet from a connected peer
		kConnectionless        // a datagram from any address
	};

	// One thing that happened on a transport. The packet bytes stay valid until the next Poll or Close.
	struct TransportEvent
	{
		TransportEventType type = TransportEventType::kNone;
		NetworkAddress address;
		uint32 data = 0;                    // connect: the requester's protocol value; disconnect: the reason
		bool incoming = false;              // connect: a peer asked for it, rather than our own attempt succeeding
		const uint8 *packetData = nullptr;
		uint32 packetSize = 0;
	};

	// What a transport has put on the wire and taken from it, whole datagrams with the transport's own headers and
	// acknowledgements but without those of UDP and IP.
	struct TransportStatistics
	{
		uint64 sentBytes = 0;
		uint64 sentDatagrams = 0;
		uint64 receivedBytes = 0;
		uint64 receivedDatagrams = 0;
		uint32 largestReceivedDatagram = 0;
	};

	// Moves packets between machines. Peers are named by their addresses. Reliable packets to one peer arrive
	// complete and in order; unreliable ones may be lost. Connectionless datagrams need no connection.
	class NetworkTransport
	{
		public:

			virtual ~NetworkTransport() = default;

			// Binds the local port (0 lets the system pick) for at most peerCount connections. Returns 0 or kNetworkOpenFailed.
			virtual EngineResult Open(uint16 port, int32 peerCount, int32 peerTimeoutMs) = 0;

			// Ends every connection with kDisconnectClosed, giving queued reliable packets a short moment to leave.
			virtual void Close() = 0;

			virtual bool Opened() const = 0;

			// The bound address; the port is the one actually bound.
			virtual NetworkAddress GetLocalAddress() const = 0;

			// Starts a connection that fails (kDisconnected, kDisconnectTimedOut) when no answer comes within timeoutMs.
			virtual EngineResult Connect(const NetworkAddress& address, uint32 protocol, int32 timeoutMs) = 0;

			// Ends a connection; the peer sees the reason.
			virtual void Disconnect(const NetworkAddress& address, uint32 reason) = 0;

			// False when there is no such connection or the transport refuses the packet.
			virtual bool Send(const NetworkAddress& address, const void *data, uint32 size, bool reliable) = 0;

			virtual bool SendConnectionless(const NetworkAddress& address, const void *data, uint32 size) = 0;

			// The next event, or false when nothing is waiting.
			virtual bool Poll(TransportEvent *event) = 0;

			// Puts everything queued on the wire now.
			virtual void Flush() = 0;

			// Round trip in milliseconds, 0 for an unknown peer.
			virtual int32 GetPing(const NetworkAddress& address) const = 0;

			// Counts since Open, kept after Close until the next Open; all zero for a transport that keeps none.
			virtual TransportStatistics GetStatistics() const { return (TransportStatistics()); }
	};

	// The receive buffer the ENet transport asks of the system for its socket (the system may grant less). The socket
	// is read only in the receive phase, so what arrives in between waits in the kernel, which drops what does not
	// fit, a connected peer's datagrams as well as a flood's: this holds several frames of a flood of a few hundred
	// thousand small datagrams a second.
	constexpr int32 kReceiveBufferSize = 4 * 1024 * 1024;

	// The most datagrams the ENet transport reads off its socket in one drain: the Polls up to and including one that
	// returns false, a frame's receive phase. More than a frame of a heavy flood, so a connected peer's datagrams are
	// not left to wait behind one, and few enough to bound the frame.
	constexpr int32 kMaxDatagramsPerReceive = 4096;

	// The real transport: UDP through ENet, a reliable ordered channel and an unreliable one. Packets over
	// kMaxPacketSize are dropped on arrival (the sender's connection stalls); no datagram exceeds kMaxDatagramSize.
	// Each drain reads what has arrived up to kMaxDatagramsPerReceive datagrams; the socket's receive buffer holds
	// several frames of them meanwhile. A connectionless datagram read while 16 wait to be handed out is dropped.
	NetworkTransport *NewENetTransport();

	// A transport for tests: it keeps what its machine sends and delivers the events a test injects.
	class InProcessTransport : public NetworkTransport
	{
		public:

			struct SentPacket
			{
				NetworkAddress address;
				bool reliable;
				bool connectionless;
				std::vector<uint8> data;
			};

			struct ConnectRequest
			{
				NetworkAddress address;
				uint32 protocol;
			};

			struct DisconnectRequest
			{
				NetworkAddress address;
				uint32 reason;
			};

			InProcessTransport() = default;
			~InProcessTransport() override = default;

			EngineResult Open(uint16 port, int32 peerCount, int32 peerTimeoutMs) override;
			void Close() override;
			bool Opened() const override { return (opened); }
			NetworkAddress GetLocalAddress() const override { return (localAddress); }
			EngineResult Connect(const NetworkAddress& address, uint32 protocol, int32 timeoutMs) override;
			void Disconnect(const NetworkAddress& address, uint32 reason) override;
			bool Send(const NetworkAddress& address, const void *data, uint32 size, bool reliable) override;
			bool SendConnectionless(const NetworkAddress& address, const void *data, uint32 size) override;
			bool Poll(TransportEvent *event) override;
			void Flush() override {}
			int32 GetPing(const NetworkAddress& address) const override;

			// A peer opens a connection (incoming) or our own attempt is answered (not incoming).
			void InjectConnect(const NetworkAddress& address, uint32 protocol, bool incoming);
			void InjectDisconnect(const NetworkAddress& address, uint32 reason);
			void InjectPacket(const NetworkAddress& address, const void *data, uint32 size);
			void InjectConnectionless(const NetworkAddress& address, const void *data, uint32 size);

			bool Connected(const NetworkAddress& address) const;
			const std::vector<SentPacket>& GetSentPackets() const { return (sentPackets); }
			const std::vector<ConnectRequest>& GetConnectRequests() const { return (connectRequests); }
			const std::vector<DisconnectRequest>& GetDisconnectRequests() const { return (disconnectRequests); }
			void ClearSent() { sentPackets.clear(); connectRequests.clear(); disconnectRequests.clear(); }

			void SetPing(int32 ms) { pingTime = ms; }

		private:

			struct QueuedEvent
			{
				TransportEvent event;
				std::vector<uint8> data;
			};

			bool opened = false;
			NetworkAddress localAddress;
			int32 pingTime = 0;
			std::vector<NetworkAddress> connections;
			std::vector<SentPacket> sentPackets;
			std::vector<ConnectRequest> connectRequests;
			std::vector<DisconnectRequest> disconnectRequests;
			std::deque<QueuedEvent> eventQueue;
			QueuedEvent currentEvent;

			void Queue(TransportEventType type, const NetworkAddress& address, uint32 data, bool incoming, const void *bytes, uint32 size);
			void RemoveConnection(const NetworkAddress& address);
	};

	// The network settings and the transport that the message manager uses.
	class NetworkMgr
	{
		public:

			static constexpr uint16 kDefaultPort = 28327;

			NetworkMgr();
			~NetworkMgr();

			NetworkMgr(const NetworkMgr&) = delete;
			NetworkMgr& operator =(const NetworkMgr&) = delete;

			// The value sent with every connection request; a server accepts only its own.
			uint32 GetProtocol() const { return (protocolValue); }
			void SetProtocol(uint32 protocol) { protocolValue = protocol; }

			// The local port bound when a game begins; 0 lets the system pick.
			uint16 GetPortNumber() const { return (portNumber); }
			void SetPortNumber(uint16 port) { portNumber = port; }

			// For tests and tools that run several machines on one computer: the port every game binds in place of
			// the port setting, whatever a game sets (0 lets the system pick). −1, the default, binds the port setting.
			int32 GetPortOverride() const { return (portOverride); }
			void SetPortOverride(int32 port) { portOverride = ((port >= 0) && (port <= 65535)) ? port : -1; }

			// The port that Initialize binds: the override, else the port setting.
			uint16 GetOpenPortNumber() const { return ((portOverride >= 0) ? static_cast<uint16>(portOverride) : portNumber); }

			// Where server queries go. The address defaults to this machine; a LAN game sets 255.255.255.255.
			uint16 GetBroadcastPortNumber() const { return (broadcastPortNumber); }
			void SetBroadcastPortNumber(uint16 port) { broadcastPortNumber = port; }
			uint32 GetBroadcastAddress() const { return (broadcastAddress); }
			void SetBroadcastAddress(uint32 address) { broadcastAddress = address; }

			// For tests and tools that run several machines on one computer: the port server queries go to in place of
			// the broadcast port setting, whatever a game sets. −1, the default, queries the setting's port.
			int32 GetQueryPortOverride() const { return (queryPortOverride); }
			void SetQueryPortOverride(int32 port) { queryPortOverride = ((port > 0) && (port <= 65535)) ? port : -1; }

			// The port that server queries are sent to: the override, else the broadcast port setting.
			uint16 GetQueryPortNumber() const { return ((queryPortOverride > 0) ? static_cast<uint16>(queryPortOverride) : broadcastPortNumber); }

			// A connection attempt gives up after attempts × interval milliseconds without an answer.
			int32 GetMaxConnectionAttempts() const { return (maxConnectionAttempts); }
			void SetMaxConnectionAttempts(int32 attempts) { maxConnectionAttempts = (attempts > 0) ? attempts : 1; }
			int32 GetConnectionInterval() const { return (connectionInterval); }
			void SetConnectionInterval(int32 ms) { connectionInterval = (ms > 0) ? ms : 1; }
			int32 GetConnectionTimeout() const { return (maxConnectionAttempts * connectionInterval); }

			// An open connection whose peer has not answered for this long is timed out.
			int32 GetPeerTimeout() const { return (peerTimeout); }
			void SetPeerTimeout(int32 ms) { peerTimeout = (ms > 0) ? ms : 1; }

			// Replaces the real transport (tests); null returns to it. The manager does not own a transport set here.
			void SetTransport(NetworkTransport *transport);
			NetworkTransport *GetTransport();

			// Opens the transport on the port setting. Returns 0 or the transport's error.
			EngineResult Initialize(int32 peerCount);
			void Terminate();
			bool Initialized() const;

			NetworkAddress GetLocalAddress() const;

			// Round trip in milliseconds to a connected machine; 0 for any other address.
			int32 GetPing(const NetworkAddress& address) const;

		private:

			uint32 protocolValue = 1;
			uint16 portNumber = kDefaultPort;
			int32 portOverride = -1;
			uint16 broadcastPortNumber = kDefaultPort;
			int32 queryPortOverride = -1;
			uint32 broadcastAddress = kLoopbackAddress;
			int32 maxConnectionAttempts = 15;
			int32 connectionInterval = 300;
			int32 peerTimeout = 10000;

			NetworkTransport *externalTransport = nullptr;
			NetworkTransport *ownTransport = nullptr;
	};

	extern NetworkMgr *TheNetworkMgr;
}
