#include "network/C4Network.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <enet/enet.h>

#include "core/C4KeyTable.h"

namespace C4
{
	NetworkMgr *TheNetworkMgr = nullptr;

	namespace
	{
		// Connectionless datagrams start with bytes no ENet packet can start with, so both share one socket.
		constexpr uint8 kConnectionlessMarker[4] = {0xFF, 0xFF, 0xFF, 0xFF};

		constexpr int32 kDatagramQueueSize = 16;
		constexpr int32 kCloseWaitMs = 250;

		enum : uint8
		{
			kChannelReliable = 0,
			kChannelUnreliable = 1,
			kChannelCount = 2
		};

		int32 enetUsers = 0;
		bool enetReady = false;

		// ENet takes a packet and its data from the heap for every send and every receive, and a command for every
		// send and acknowledgement. Blocks of a few sizes come from regions reserved once per size and return to a free
		// list, so a running game does not go to the heap for them; anything larger, or past a full region, goes to the
		// heap. A block is known as ours by its address, so memory ENet took before these callbacks were set is still
		// given back to the heap. ENet runs on the engine's thread only.
		class ENetBlockPool
		{
			public:

				static void *ENET_CALLBACK Allocate(size_t size)
				{
					for (Region& region : regions)
					{
						if (size > region.blockSize) continue;

						if (region.freeBlock)
						{
							FreeBlock *block = region.freeBlock;
							region.freeBlock = block->next;
							return (block);
						}

						if (!region.memory) region.memory = static_cast<uint8 *>(std::malloc(region.blockSize * region.blockCount));
						if ((region.memory) && (region.usedCount < region.blockCount)) return (region.memory + region.blockSize * region.usedCount++);
						break;
					}

					return (std::malloc((size != 0) ? size : 1));
				}

				static void ENET_CALLBACK Release(void *memory)
				{
					uint8 *block = static_cast<uint8 *>(memory);
					for (Region& region : regions)
					{
						if ((region.memory) && (block >= region.memory) && (block < region.memory + region.blockSize * region.blockCount))
						{
							FreeBlock *kept = static_cast<FreeBlock *>(memory);
							kept->next = region.freeBlock;
							region.freeBlock = kept;
							return;
						}
					}

					std::free(memory);
				}

			private:

				struct FreeBlock
				{
					FreeBlock *next;
				};

				struct Region
				{
					size_t blockSize;
					size_t blockCount;
					uint8 *memory;
					size_t usedCount;
					FreeBlock *freeBlock;
				};

				// Commands and packet headers, then packet data up to the largest datagram. Reserved, not touched, until used.
				static inline Region regions[4] = {{64, 8192, nullptr, 0, nullptr}, {128, 8192, nullptr, 0, nullptr}, {512, 2048, nullptr, 0, nullptr}, {kMaxDatagramSize, 2048, nullptr, 0, nullptr}};
		};

		ENetAddress ToENetAddress(const NetworkAddress& address)
		{
			ENetAddress a;
			a.host = ENET_HOST_TO_NET_32(address.address);
			a.port = address.port;
			return (a);
		}

		NetworkAddress FromENetAddress(const ENetAddress& a)
		{
			return (NetworkAddress(ENET_NET_TO_HOST_32(a.host), a.port));
		}

		class ENetTransport;

		// ENet calls its intercept hook from inside a service call and passes only the host.
		ENetTransport *servicingTransport = nullptr;

		class ENetTransport : public NetworkTransport
		{
			public:

				ENetTransport()
				{
					if (enetUsers++ == 0)
					{
						ENetCallbacks callbacks = {&ENetBlockPool::Allocate, &ENetBlockPool::Release, nullptr};
						enetReady = (enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0);
					}
				}

				~ENetTransport() override
				{
					Close();
					if ((--enetUsers == 0) && (enetReady))
					{
						enet_deinitialize();
						enetReady = false;
					}
				}

				EngineResult Open(uint16 port, int32 peerCount, int32 peerTimeoutMs) override
				{
					Close();
					if (!enetReady) return (kNetworkOpenFailed);

					ENetAddress a;
					a.host = ENET_HOST_ANY;
					a.port = port;
					host = enet_host_create(&a, static_cast<size_t>(peerCount), kChannelCount, 0, 0);
					if (!host) return (kNetworkOpenFailed);

					// ENet would gather a packet of up to 32 MB from any peer and hand it over whole; nothing larger than
					// the engine's own packets is taken. Its datagrams default to 1400 bytes; ours stay within the limit.
					// Its peers took the default MTU when they were made, and offer theirs in every connection we open.
					host->maximumPacketSize = kMaxPacketSize;
					host->mtu = kMaxDatagramSize;
					for (size_t i = 0; i < host->peerCount; i++) host->peers[i].mtu = kMaxDatagramSize;

					enet_socket_set_option(host->socket, ENET_SOCKOPT_BROADCAST, 1);
					enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kReceiveBufferSize);
					host->intercept = &InterceptProc;
					peerTimeout = peerTimeoutMs;
					connectedStale = true;
					counted = TransportStatistics();
					drainStart = host->totalReceivedPackets;
					return (kEngineOkay);
				}

				void Close() override
				{
					if (!host) return;

					ReleasePacket();
					datagramCount = 0;

					// Ask every peer to go once its queued reliable packets are out, and wait a moment for that.
					bool waiting = false;
					for (size_t i = 0; i < host->peerCount; i++)
					{
						ENetPeer *peer = &host->peers[i];
						if (peer->state == ENET_PEER_STATE_CONNECTED)
						{
							enet_peer_disconnect_later(peer, kDisconnectClosed);
							waiting = true;
						}
						else if (peer->state != ENET_PEER_STATE_DISCONNECTED)
						{
							enet_peer_reset(peer);
						}
					}

					host->intercept = nullptr;
					auto start = std::chrono::steady_clock::now();
					while ((waiting) && (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kCloseWaitMs)))
					{
						ENetEvent event;
						int result = enet_host_service(host, &event, 10);
						if (result < 0) break;
						if ((result > 0) && (event.type == ENET_EVENT_TYPE_RECEIVE)) enet_packet_destroy(event.packet);

						waiting = false;
						for (size_t i = 0; i < host->peerCount; i++)
						{
							if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) waiting = true;
						}
					}

					enet_host_flush(host);
					counted = GetStatistics();
					enet_host_destroy(host);
					host = nullptr;
					connectedStale = true;
				}

				bool Opened() const override
				{
					return (host != nullptr);
				}

				NetworkAddress GetLocalAddress() const override
				{
					return ((host) ? FromENetAddress(host->address) : NetworkAddress());
				}

				EngineResult Connect(const NetworkAddress& address, uint32 protocol, int32 timeoutMs) override
				{
					if (!host) return (kNetworkNotOpen);

					ENetAddress a = ToENetAddress(address);
					ENetPeer *peer = enet_host_connect(host, &a, kChannelCount, protocol);
					connectedStale = true;
					if (!peer) return (kNetworkBusy);

					RecordAttempt(peer);
					uint32 t = static_cast<uint32>(timeoutMs);
					enet_peer_timeout(peer, 0, t, t);
					return (kEngineOkay);
				}

				void Disconnect(const NetworkAddress& address, uint32 reason) override
				{
					ENetPeer *peer = FindPeer(address, false);
					if (!peer) return;

					// An attempt ended before it was answered is forgotten, so its slot is not taken for ours again.
					if (peer->state != ENET_PEER_STATE_CONNECTED) ForgetAttempt(peer);
					enet_peer_disconnect(peer, reason);
					connectedStale = true;
				}

				bool Send(const NetworkAddress& address, const void *data, uint32 size, bool reliable) override
				{
					ENetPeer *peer = FindConnectedPeer(address);
					if (!peer) return (false);

					ENetPacket *packet = enet_packet_create(data, size, (reliable) ? ENET_PACKET_FLAG_RELIABLE : 0);
					if (!packet) return (false);

					if (enet_peer_send(peer, (reliable) ? kChannelReliable : kChannelUnreliable, packet) != 0)
					{
						enet_packet_destroy(packet);
						return (false);
					}

					return (true);
				}

				bool SendConnectionless(const NetworkAddress& address, const void *data, uint32 size) override
				{
					if ((!host) || (size > kMaxDatagramSize - sizeof(kConnectionlessMarker))) return (false);

					ENetAddress a = ToENetAddress(address);
					ENetBuffer buffers[2];
					buffers[0].data = const_cast<uint8 *>(kConnectionlessMarker);
					buffers[0].dataLength = sizeof(kConnectionlessMarker);
					buffers[1].data = const_cast<void *>(data);
					buffers[1].dataLength = size;
					return (enet_socket_send(host->socket, &a, buffers, 2) > 0);
				}

				bool Poll(TransportEvent *event) override
				{
					ReleasePacket();
					if (!host) return (false);

					if (PopDatagram(event)) return (true);

					// Once this drain has read its share of datagrams, only what ENet already holds is handed out, so
					// a flood costs a frame a bounded amount of reading; the rest waits for the next drain.
					ENetEvent e;
					int result = 0;
					if (host->totalReceivedPackets - drainStart < static_cast<uint32>(kMaxDatagramsPerReceive))
					{
						servicingTransport = this;
						result = enet_host_service(host, &e, 0);
						servicingTransport = nullptr;
					}
					else
					{
						result = enet_host_check_events(host, &e);
					}

					connectedStale = true;
					if (result <= 0)
					{
						if (PopDatagram(event)) return (true);

						// Nothing is waiting: the next Poll begins the next drain.
						drainStart = host->totalReceivedPackets;
						return (false);
					}

					*event = TransportEvent();
					event->address = FromENetAddress(e.peer->address);
					switch (e.type)
					{
						case ENET_EVENT_TYPE_CONNECT:

							// Our own attempt is the peer we set a connection time-out on; from now on it gets the peer time-out.
							event->type = TransportEventType::kConnected;
							event->data = e.data;
							event->incoming = !OwnAttempt(e.peer);

							// A peer that connected to us brought its own MTU, up to 4096, which ENet would send with.
							if (e.peer->mtu > kMaxDatagramSize) e.peer->mtu = kMaxDatagramSize;
							enet_peer_timeout(e.peer, 0, static_cast<uint32>(peerTimeout), static_cast<uint32>(peerTimeout));
							ForgetAttempt(e.peer);
							return (true);

						case ENET_EVENT_TYPE_DISCONNECT:

							event->type = TransportEventType::kDisconnected;
							event->data = e.data;
							ForgetAttempt(e.peer);
							return (true);

						case ENET_EVENT_TYPE_RECEIVE:

							event->type = TransportEventType::kPacket;
							heldPacket = e.packet;
							event->packetData = e.packet->data;
							event->packetSize = static_cast<uint32>(e.packet->dataLength);
							return (true);

						default:

							break;
					}

					return (PopDatagram(event));
				}

				void Flush() override
				{
					if (host) enet_host_flush(host);
					connectedStale = true;
				}

				int32 GetPing(const NetworkAddress& address) const override
				{
					ENetPeer *peer = FindConnectedPeer(address);
					return ((peer) ? static_cast<int32>(peer->roundTripTime) : 0);
				}

				TransportStatistics GetStatistics() const override
				{
					TransportStatistics statistics = counted;
					if (host)
					{
						statistics.sentBytes = host->totalSentData;
						statistics.sentDatagrams = host->totalSentPackets;
						statistics.receivedBytes = host->totalReceivedData;
						statistics.receivedDatagrams = host->totalReceivedPackets;
					}

					return (statistics);
				}

			private:

				struct Datagram
				{
					NetworkAddress address;
					uint32 size;
					uint8 data[kMaxDatagramSize];
				};

				ENetHost *host = nullptr;
				ENetPacket *heldPacket = nullptr;
				TransportStatistics counted;
				int32 peerTimeout = 10000;

				// ENet's count of datagrams read when the current drain began.
				uint32 drainStart = 0;

				// The connected peers by address, each the first in slot order as a walk of the slots finds it. Only
				// ENet's calls change the states of peers (a send does not), so the index is made again in one walk
				// at the first lookup after a service, flush, connect, disconnect, open or close.
				mutable KeyTable<NetworkAddress, ENetPeer *, 128, NetworkAddressHash> connectedIndex;
				mutable bool connectedStale = true;
				mutable bool connectedComplete = true;

				// Our own connection attempts, so their completion is not taken for an incoming connection.
				static constexpr int32 kMaxAttempts = 4;
				ENetPeer *attemptPeer[kMaxAttempts] = {};

				// Received connectionless datagrams, a ring sized once; the oldest is handed out first.
				Datagram datagram[kDatagramQueueSize];
				int32 datagramFirst = 0;
				int32 datagramCount = 0;
				Datagram currentDatagram;

				void ReleasePacket()
				{
					if (heldPacket)
					{
						enet_packet_destroy(heldPacket);
						heldPacket = nullptr;
					}
				}

				ENetPeer *FindPeer(const NetworkAddress& address, bool connectedOnly) const
				{
					if (!host) return (nullptr);

					ENetAddress a = ToENetAddress(address);
					for (size_t i = 0; i < host->peerCount; i++)
					{
						ENetPeer *peer = &host->peers[i];
						if ((peer->state == ENET_PEER_STATE_DISCONNECTED) || (peer->address.host != a.host) || (peer->address.port != a.port)) continue;
						if ((connectedOnly) && (peer->state != ENET_PEER_STATE_CONNECTED)) continue;
						return (peer);
					}

					return (nullptr);
				}

				ENetPeer *FindConnectedPeer(const NetworkAddress& address) const
				{
					if (!host) return (nullptr);

					if (connectedStale)
					{
						connectedIndex.Clear();
						connectedComplete = true;
						for (size_t i = 0; i < host->peerCount; i++)
						{
							ENetPeer *peer = &host->peers[i];
							if (peer->state != ENET_PEER_STATE_CONNECTED) continue;

							NetworkAddress a = FromENetAddress(peer->address);
							if ((!connectedIndex.Find(a)) && (!connectedIndex.Insert(a, peer))) connectedComplete = false;
						}

						connectedStale = false;
					}

					// A host with more peers than the index holds is walked for what the index left out.
					ENetPeer *const *peer = connectedIndex.Find(address);
					return ((peer) ? *peer : ((connectedComplete) ? nullptr : FindPeer(address, true)));
				}

				bool OwnAttempt(ENetPeer *peer) const
				{
					for (int32 i = 0; i < kMaxAttempts; i++)
					{
						if (attemptPeer[i] == peer) return (true);
					}

					return (false);
				}

				void RecordAttempt(ENetPeer *peer)
				{
					for (int32 i = 0; i < kMaxAttempts; i++)
					{
						if (!attemptPeer[i])
						{
							attemptPeer[i] = peer;
							return;
						}
					}
				}

				void ForgetAttempt(ENetPeer *peer)
				{
					for (int32 i = 0; i < kMaxAttempts; i++)
					{
						if (attemptPeer[i] == peer) attemptPeer[i] = nullptr;
					}
				}

				void QueueDatagram(const ENetAddress& from, const uint8 *data, uint32 size)
				{
					// A full queue drops the newest: connectionless traffic is unreliable anyway.
					if ((datagramCount == kDatagramQueueSize) || (size > kMaxDatagramSize)) return;

					Datagram& d = datagram[(datagramFirst + datagramCount) % kDatagramQueueSize];
					d.address = FromENetAddress(from);
					d.size = size;
					std::memcpy(d.data, data, size);
					datagramCount++;
				}

				bool PopDatagram(TransportEvent *event)
				{
					if (datagramCount == 0) return (false);

					// Copied out, so a datagram arriving while this one is handled cannot overwrite it.
					currentDatagram = datagram[datagramFirst];
					datagramFirst = (datagramFirst + 1) % kDatagramQueueSize;
					datagramCount--;

					*event = TransportEvent();
					event->type = TransportEventType::kConnectionless;
					event->address = currentDatagram.address;
					event->packetData = currentDatagram.data;
					event->packetSize = currentDatagram.size;
					return (true);
				}

				static int ENET_CALLBACK InterceptProc(ENetHost *host, ENetEvent *)
				{
					uint32 size = static_cast<uint32>(host->receivedDataLength);
					if ((servicingTransport) && (size > servicingTransport->counted.largestReceivedDatagram)) servicingTransport->counted.largestReceivedDatagram = size;
					if ((size < sizeof(kConnectionlessMarker)) || (std::memcmp(host->receivedData, kConnectionlessMarker, sizeof(kConnectionlessMarker)) != 0)) return (0);

					if (servicingTransport) servicingTransport->QueueDatagram(host->receivedAddress, host->receivedData + sizeof(kConnectionlessMarker), size - sizeof(kConnectionlessMarker));
					return (1);
				}

		};
	}

	NetworkTransport *NewENetTransport()
	{
		return (new ENetTransport);
	}

	EngineResult InProcessTransport::Open(uint16 port, int32, int32)
	{
		opened = true;
		localAddress = NetworkAddress(kLoopbackAddress, (port != 0) ? port : 40000);
		return (kEngineOkay);
	}

	void InProcessTransport::Close()
	{
		for (const NetworkAddress& address : connections) disconnectRequests.push_back({address, kDisconnectClosed});
		connections.clear();
		eventQueue.clear();
		currentEvent = QueuedEvent();
		opened = false;
	}

	EngineResult InProcessTransport::Connect(const NetworkAddress& address, uint32 protocol, int32)
	{
		if (!opened) return (kNetworkNotOpen);
		connectRequests.push_back({address, protocol});
		return (kEngineOkay);
	}

	void InProcessTransport::Disconnect(const NetworkAddress& address, uint32 reason)
	{
		disconnectRequests.push_back({address, reason});
		RemoveConnection(address);
	}

	bool InProcessTransport::Send(const NetworkAddress& address, const void *data, uint32 size, bool reliable)
	{
		if (!Connected(address)) return (false);

		const uint8 *b = static_cast<const uint8 *>(data);
		sentPackets.push_back({address, reliable, false, std::vector<uint8>(b, b + size)});
		return (true);
	}

	bool InProcessTransport::SendConnectionless(const NetworkAddress& address, const void *data, uint32 size)
	{
		if (!opened) return (false);

		const uint8 *b = static_cast<const uint8 *>(data);
		sentPackets.push_back({address, false, true, std::vector<uint8>(b, b + size)});
		return (true);
	}

	bool InProcessTransport::Poll(TransportEvent *event)
	{
		if ((!opened) || (eventQueue.empty())) return (false);

		currentEvent = std::move(eventQueue.front());
		eventQueue.pop_front();

		*event = currentEvent.event;
		event->packetData = currentEvent.data.data();
		event->packetSize = static_cast<uint32>(currentEvent.data.size());

		if (event->type == TransportEventType::kConnected)
		{
			if (!Connected(event->address)) connections.push_back(event->address);
		}
		else if (event->type == TransportEventType::kDisconnected)
		{
			RemoveConnection(event->address);
		}

		return (true);
	}

	int32 InProcessTransport::GetPing(const NetworkAddress& address) const
	{
		return ((Connected(address)) ? pingTime : 0);
	}

	void InProcessTransport::InjectConnect(const NetworkAddress& address, uint32 protocol, bool incoming)
	{
		Queue(TransportEventType::kConnected, address, protocol, incoming, nullptr, 0);
	}

	void InProcessTransport::InjectDisconnect(const NetworkAddress& address, uint32 reason)
	{
		Queue(TransportEventType::kDisconnected, address, reason, false, nullptr, 0);
	}

	void InProcessTransport::InjectPacket(const NetworkAddress& address, const void *data, uint32 size)
	{
		Queue(TransportEventType::kPacket, address, 0, false, data, size);
	}

	void InProcessTransport::InjectConnectionless(const NetworkAddress& address, const void *data, uint32 size)
	{
		Queue(TransportEventType::kConnectionless, address, 0, false, data, size);
	}

	bool InProcessTransport::Connected(const NetworkAddress& address) const
	{
		for (const NetworkAddress& a : connections)
		{
			if (a == address) return (true);
		}

		return (false);
	}

	void InProcessTransport::Queue(TransportEventType type, const NetworkAddress& address, uint32 data, bool incoming, const void *bytes, uint32 size)
	{
		QueuedEvent q;
		q.event.type = type;
		q.event.address = address;
		q.event.data = data;
		q.event.incoming = incoming;
		const uint8 *b = static_cast<const uint8 *>(bytes);
		if (size != 0) q.data.assign(b, b + size);
		eventQueue.push_back(std::move(q));
	}

	void InProcessTransport::RemoveConnection(const NetworkAddress& address)
	{
		for (auto i = connections.begin(); i != connections.end(); ++i)
		{
			if (*i == address)
			{
				connections.erase(i);
				return;
			}
		}
	}

	NetworkMgr::NetworkMgr()
	{
		TheNetworkMgr = this;
	}

	NetworkMgr::~NetworkMgr()
	{
		Terminate();
		delete ownTransport;
		if (TheNetworkMgr == this) TheNetworkMgr = nullptr;
	}

	void NetworkMgr::SetTransport(NetworkTransport *transport)
	{
		if (transport != externalTransport) Terminate();
		externalTransport = transport;
	}

	NetworkTransport *NetworkMgr::GetTransport()
	{
		if (externalTransport) return (externalTransport);
		if (!ownTransport) ownTransport = NewENetTransport();
		return (ownTransport);
	}

	EngineResult NetworkMgr::Initialize(int32 peerCount)
	{
		return (GetTransport()->Open(GetOpenPortNumber(), peerCount, peerTimeout));
	}

	void NetworkMgr::Terminate()
	{
		NetworkTransport *transport = (externalTransport) ? externalTransport : ownTransport;
		if ((transport) && (transport->Opened())) transport->Close();
	}

	bool NetworkMgr::Initialized() const
	{
		const NetworkTransport *transport = (externalTransport) ? externalTransport : ownTransport;
		return ((transport) && (transport->Opened()));
	}

	NetworkAddress NetworkMgr::GetLocalAddress() const
	{
		const NetworkTransport *transport = (externalTransport) ? externalTransport : ownTransport;
		return ((transport) ? transport->GetLocalAddress() : NetworkAddress());
	}

	int32 NetworkMgr::GetPing(const NetworkAddress& address) const
	{
		const NetworkTransport *transport = (externalTransport) ? externalTransport : ownTransport;
		return ((transport) ? transport->GetPing(address) : 0);
	}
}
