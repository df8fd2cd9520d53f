#pragma once

// The arena hosted in process for the server benchmarks: a network that only counts what the server sends, clients
// that join through it and play the load of ArenaLoad.h, and the counters every row reports.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/C4KeyTable.h"
#include "network/C4EngineMessages.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "session/C4EngineSession.h"
#include "world/C4Registration.h"

#include "game/weapons/BlastController.h"
#include "game/weapons/FireballController.h"
#include "game/weapons/GrenadeController.h"
#include "game/weapons/PlasmaController.h"
#include "game/weapons/RocketController.h"
#include "game/world/ArenaApplication.h"
#include "game/world/ArenaPlayer.h"

#include "AllocationCount.h"
#include "ArenaLoad.h"

namespace ArenaBench
{
	using namespace C4;

	constexpr C4::uint32 kDatagramHeaderSize = 28;       // IPv4 and UDP
	constexpr C4::int32 kWarmFrames = 240;
	constexpr C4::int32 kFrameTimeMs = 16;

	// An in-process network that holds what the clients send in fixed slots and only counts what the server
	// sends, so that the transport itself allocates nothing while it is timed.
	class CountingTransport : public NetworkTransport
	{
		public:

			struct PeerCount
			{
				NetworkAddress address;
				uint64 bytes = 0;
				uint32 datagrams = 0;
			};

			uint32 largestDatagram = 0;

			EngineResult Open(uint16 port, int32, int32) override
			{
				opened = true;
				localAddress = NetworkAddress(kLoopbackAddress, (port != 0) ? port : 40000);
				return (kEngineOkay);
			}

			void Close() override { opened = false; peerCount = 0; peerIndex.Clear(); eventCount = eventFirst = 0; }
			bool Opened() const override { return (opened); }
			NetworkAddress GetLocalAddress() const override { return (localAddress); }
			EngineResult Connect(const NetworkAddress&, uint32, int32) override { return (kEngineOkay); }
			void Disconnect(const NetworkAddress&, uint32) override {}
			void Flush() override {}
			int32 GetPing(const NetworkAddress&) const override { return (0); }

			bool Send(const NetworkAddress& address, const void *data, uint32 size, bool) override
			{
				PeerCount *peer = FindPeer(address);
				if (!peer) return (false);

				peer->bytes += size + kDatagramHeaderSize;
				peer->datagrams++;
				largestDatagram = std::max(largestDatagram, size + kDatagramHeaderSize);
				if ((recording) && (address == recordAddress)) recording->emplace_back(static_cast<const uint8 *>(data), static_cast<const uint8 *>(data) + size);
				return (true);
			}

			// Keeps a copy of every datagram sent to the address from now on, in order; null stops.
			void Record(const NetworkAddress& address, std::vector<std::vector<uint8>> *datagrams)
			{
				recordAddress = address;
				recording = datagrams;
			}

			bool SendConnectionless(const NetworkAddress&, const void *, uint32) override { return (opened); }

			bool Poll(TransportEvent *event) override
			{
				if ((!opened) || (eventCount == 0)) return (false);

				Slot& slot = eventSlot[eventFirst];
				eventFirst = (eventFirst + 1) % kSlotCount;
				eventCount--;

				*event = slot.event;
				event->packetData = slot.data;
				if ((event->type == TransportEventType::kConnected) && (!FindPeer(event->address)) && (peerCount < kMaxPeers))
				{
					peerIndex.Insert(event->address, peerCount);
					peer[peerCount++].address = event->address;
				}

				return (true);
			}

			void InjectConnect(const NetworkAddress& address, uint32 protocol, bool incoming = true)
			{
				Slot *slot = NextSlot();
				if (!slot) return;

				slot->event = TransportEvent();
				slot->event.type = TransportEventType::kConnected;
				slot->event.address = address;
				slot->event.data = protocol;
				slot->event.incoming = incoming;
			}

			void InjectPacket(const NetworkAddress& address, const void *data, uint32 size)
			{
				Slot *slot = NextSlot();
				if ((!slot) || (size > kMaxPacketSize)) return;

				slot->event = TransportEvent();
				slot->event.type = TransportEventType::kPacket;
				slot->event.address = address;
				slot->event.packetSize = size;
				std::memcpy(slot->data, data, size);
			}

			void ClearCounts()
			{
				for (int32 i = 0; i < peerCount; i++) peer[i].bytes = peer[i].datagrams = 0;
				largestDatagram = 0;
			}

			int32 GetPeerCount() const { return (peerCount); }
			const PeerCount& GetPeer(int32 index) const { return (peer[index]); }

		private:

			static constexpr int32 kSlotCount = 256;
			static constexpr int32 kMaxPeers = kMaxPlayerCount + 2;

			struct Slot
			{
				TransportEvent event;
				uint8 data[kMaxPacketSize];
			};

			bool opened = false;
			NetworkAddress localAddress;
			NetworkAddress recordAddress;
			std::vector<std::vector<uint8>> *recording = nullptr;
			// Found by address without a walk, so that the stand-in adds no cost per send that grows with the players.
			PeerCount peer[kMaxPeers];
			int32 peerCount = 0;
			KeyTable<NetworkAddress, int32, 64, NetworkAddressHash> peerIndex;
			Slot eventSlot[kSlotCount];
			int32 eventFirst = 0;
			int32 eventCount = 0;

			PeerCount *FindPeer(const NetworkAddress& address)
			{
				const int32 *index = peerIndex.Find(address);
				return ((index) ? &peer[*index] : nullptr);
			}

			Slot *NextSlot()
			{
				if (eventCount == kSlotCount) return (nullptr);
				return (&eventSlot[(eventFirst + eventCount++) % kSlotCount]);
			}
	};

	inline NetworkAddress ClientAddress(int32 n)
	{
		return (NetworkAddress(kLoopbackAddress + static_cast<uint32>(n), static_cast<uint16>(50000 + n)));
	}

	// Collects one client's requests of a frame into one packet, as its message manager would.
	class PacketWriter
	{
		public:

			PacketWriter() : data(buffer, sizeof(buffer)) {}

			void operator ()(const Message& message) const { MessageMgr::WriteMessage(data, message); }

			void Send(CountingTransport& transport, const NetworkAddress& address)
			{
				if (data.GetSize() != 0) transport.InjectPacket(address, data.GetData(), data.GetSize());
				data.Reset();
			}

		private:

			uint8 buffer[kMaxPacketSize];
			mutable Compressor data;
	};

	// The timed frame on its own, so that a profiler can count just it (callgrind --toggle-collect=*TimedServerFrame*).
	[[gnu::noinline]] inline void TimedServerFrame(EngineSession& session)
	{
		session.RunFrame();
	}

	// A server hosting the arena with N − 1 clients on the in-process network, every player asking for a soldier
	// until it has one and then walking and turning as its load says. With projectiles, entity types for them (the
	// game registers none) let their create messages build them, as the tests do.
	class ArenaHost
	{
		public:

			// With record, what the server sends the first client is kept there from its connection on, an empty
			// datagram closing each frame.
			ArenaHost(int32 count, bool busy, bool projectiles = false, std::vector<std::vector<uint8>> *record = nullptr) : playerCount(count), recording(record)
			{
				EngineSettings settings;
				settings.frameTime = kFrameTimeMs;
				settings.randomSeed = 1;
				settings.dataFolder = VARNU_DATA_DIR;
				settings.quiet = true;
				session = std::make_unique<EngineSession>(settings);

				transport = new CountingTransport;
				TheNetworkMgr->SetTransport(transport);
				if (projectiles)
				{
					for (Type type : {kControllerBlast, kControllerPlasma, kControllerFireball, kControllerGrenade, kControllerRocket}) entities.push_back(std::make_unique<EntityRegistration>(type, "model/Ball"));
				}

				application = std::make_unique<ArenaApplication>();
				TheMessageMgr->SetMaxPlayerCount(kMaxPlayerCount);
				if (application->HostGame("world/Arena", 0) != kEngineOkay) return;

				hosted = true;
				transport->Record(ClientAddress(1), recording);
				for (int32 n = 1; n < playerCount; n++)
				{
					transport->InjectConnect(ClientAddress(n), ArenaApplication::kHostProtocol);
					RunFrame();
					writer(ClientInfoMessage(("client" + std::to_string(n)).c_str()));
					writer.Send(*transport, ClientAddress(n));
					RunFrame();
				}

				for (int32 n = 0; n < playerCount; n++) load.emplace_back(static_cast<uint32>(1000 + n), busy);
			}

			~ArenaHost()
			{
				if (hosted) application->ExitGame(true);
				application.reset();
				entities.clear();
				TheNetworkMgr->SetTransport(nullptr);
				delete transport;
			}

			ArenaHost(const ArenaHost&) = delete;
			ArenaHost& operator =(const ArenaHost&) = delete;

			bool Hosted() const { return (hosted); }
			EngineSession& GetSession() { return (*session); }
			CountingTransport& GetTransport() { return (*transport); }

			// This frame's requests of every player, the clients' in one packet each.
			void PlayerFrame()
			{
				int32 n = 0;
				for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); (enginePlayer) && (n < playerCount); enginePlayer = enginePlayer->Next(), n++)
				{
					ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
					bool local = (enginePlayer == TheMessageMgr->GetLocalPlayer());
					auto send = [&](const Message& message)
					{
						if (local) TheMessageMgr->SendMessage(kPlayerServer, message);
						else writer(message);
					};

					if ((player) && (!player->GetPlayerController())) send(RequestMessage(kMessageRequestSpawn));
					else load[static_cast<size_t>(n)].Frame(send);

					if (!local) writer.Send(*transport, enginePlayer->GetPlayerAddress());
				}
			}

			// A frame, its end marked in the record when there is one.
			void RunFrame()
			{
				session->RunFrame();
				if (recording) recording->emplace_back();
			}

			// The frames before the timed ones, in which every player gets its soldier.
			void Warm(int32 frames = kWarmFrames)
			{
				for (int32 frame = 0; frame < frames; frame++)
				{
					PlayerFrame();
					RunFrame();
				}
			}

			int32 SoldierCount() const
			{
				int32 count = 0;
				for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
				{
					ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
					if ((player) && (player->GetPlayerController())) count++;
				}

				return (count);
			}

		private:

			int32 playerCount;
			std::vector<std::vector<uint8>> *recording;
			bool hosted = false;
			std::unique_ptr<EngineSession> session;
			CountingTransport *transport = nullptr;
			std::vector<std::unique_ptr<EntityRegistration>> entities;
			std::unique_ptr<ArenaApplication> application;
			PacketWriter writer;
			std::vector<PlayerLoad> load;
	};

	// The timed frames of a row: their times and allocations, and the counters made of them.
	class FrameRecord
	{
		public:

			FrameRecord() { frameTime.reserve(1 << 20); }

			// Times one frame (and whatever else the call does), counting its allocations.
			template <class F> void Time(F frame)
			{
				AllocationCount::Begin();
				auto start = std::chrono::steady_clock::now();
				frame();
				auto end = std::chrono::steady_clock::now();
				allocations += AllocationCount::End();

				if (frameTime.size() < frameTime.capacity()) frameTime.push_back(std::chrono::duration<double, std::micro>(end - start).count());
				frames++;
			}

			int64 GetFrameCount() const { return (frames); }
			uint64 GetAllocationCount() const { return (allocations); }

			// The mean of the frame times in µs.
			double Mean() const
			{
				double sum = 0.0;
				for (double time : frameTime) sum += time;
				return ((frameTime.empty()) ? 0.0 : sum / static_cast<double>(frameTime.size()));
			}

			// median_us, p99_us and allocs_per_frame.
			void Report(benchmark::State& state)
			{
				std::vector<double> sorted = frameTime;
				std::sort(sorted.begin(), sorted.end());
				if (!sorted.empty())
				{
					state.counters["median_us"] = sorted[sorted.size() / 2];
					state.counters["p99_us"] = sorted[(sorted.size() * 99) / 100];
				}

				state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max<int64>(frames, 1));
			}

			// With the frame counters, bytes per client per second with the datagram headers and the largest datagram.
			void Report(benchmark::State& state, const CountingTransport& transport)
			{
				Report(state);

				uint64 bytes = 0;
				for (int32 i = 0; i < transport.GetPeerCount(); i++) bytes += transport.GetPeer(i).bytes;
				double seconds = static_cast<double>(frames) * kFrameTimeMs / 1000.0;
				state.counters["client_Bps"] = (transport.GetPeerCount() > 0) ? static_cast<double>(bytes) / (seconds * transport.GetPeerCount()) : 0.0;
				state.counters["largest_datagram"] = transport.largestDatagram;
			}

		private:

			std::vector<double> frameTime;
			uint64 allocations = 0;
			int64 frames = 0;
	};
}
