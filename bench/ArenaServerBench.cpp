#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/C4KeyTable.h"
#include "network/C4EngineMessages.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "session/C4EngineSession.h"

#include "world/ArenaApplication.h"
#include "world/ArenaPlayer.h"

#include "AllocationCount.h"
#include "ArenaLoad.h"

using namespace C4;

namespace
{
	constexpr uint32 kDatagramHeaderSize = 28;       // IPv4 and UDP
	constexpr int32 kWarmFrames = 240;
	constexpr int32 kFrameTimeMs = 16;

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

			bool Send(const NetworkAddress& address, const void *, uint32 size, bool) override
			{
				PeerCount *peer = FindPeer(address);
				if (!peer) return (false);

				peer->bytes += size + kDatagramHeaderSize;
				peer->datagrams++;
				largestDatagram = std::max(largestDatagram, size + kDatagramHeaderSize);
				return (true);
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

			void InjectConnect(const NetworkAddress& address, uint32 protocol)
			{
				Slot *slot = NextSlot();
				if (!slot) return;

				slot->event = TransportEvent();
				slot->event.type = TransportEventType::kConnected;
				slot->event.address = address;
				slot->event.data = protocol;
				slot->event.incoming = true;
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

	// The timed frame on its own, so that a profiler can count just it (callgrind --toggle-collect=*TimedServerFrame*).
	[[gnu::noinline]] void TimedServerFrame(EngineSession& session)
	{
		session.RunFrame();
	}

	NetworkAddress ClientAddress(int32 n)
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

	// A server hosting the arena with N − 1 clients on the in-process network; every player walks and turns as the
	// load says. Counters: median and 99th percentile of the server frame (µs), bytes per client per second with
	// the datagram headers, the largest datagram and the allocations per frame.
	void ArenaServerFrame(benchmark::State& state)
	{
		int32 playerCount = static_cast<int32>(state.range(0));
		bool busy = (state.range(1) != 0);

		EngineSettings settings;
		settings.frameTime = kFrameTimeMs;
		settings.randomSeed = 1;
		settings.dataFolder = VARNU_DATA_DIR;
		settings.quiet = true;

		EngineSession session(settings);
		CountingTransport *transport = new CountingTransport;
		TheNetworkMgr->SetTransport(transport);
		{
			ArenaApplication application;
			TheMessageMgr->SetMaxPlayerCount(kMaxPlayerCount);
			if (application.HostGame("world/Arena", 0) != kEngineOkay)
			{
				state.SkipWithError("the arena could not be hosted");
				TheNetworkMgr->SetTransport(nullptr);
				delete transport;
				return;
			}

			PacketWriter writer;
			for (int32 n = 1; n < playerCount; n++)
			{
				transport->InjectConnect(ClientAddress(n), ArenaApplication::kHostProtocol);
				session.RunFrame();
				writer(ClientInfoMessage(("client" + std::to_string(n)).c_str()));
				writer.Send(*transport, ClientAddress(n));
				session.RunFrame();
			}

			std::vector<ArenaBench::PlayerLoad> load;
			for (int32 n = 0; n < playerCount; n++) load.emplace_back(static_cast<uint32>(1000 + n), busy);

			// Each player asks for a soldier until it has one, then sends its input.
			auto playerFrame = [&]()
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
			};

			for (int32 frame = 0; frame < kWarmFrames; frame++)
			{
				playerFrame();
				session.RunFrame();
			}

			int32 soldierCount = 0;
			for (Player *enginePlayer = TheMessageMgr->GetFirstPlayer(); enginePlayer; enginePlayer = enginePlayer->Next())
			{
				ArenaPlayer *player = ArenaPlayer::Get(enginePlayer);
				if ((player) && (player->GetPlayerController())) soldierCount++;
			}

			std::vector<double> frameTime;
			frameTime.reserve(1 << 20);
			transport->ClearCounts();
			uint64 allocations = 0;
			int64 frames = 0;

			for (auto _ : state)
			{
				playerFrame();

				AllocationCount::Begin();
				auto start = std::chrono::steady_clock::now();
				TimedServerFrame(session);
				auto end = std::chrono::steady_clock::now();
				allocations += AllocationCount::End();

				if (frameTime.size() < frameTime.capacity()) frameTime.push_back(std::chrono::duration<double, std::micro>(end - start).count());
				frames++;
			}

			std::sort(frameTime.begin(), frameTime.end());
			if (!frameTime.empty())
			{
				state.counters["median_us"] = frameTime[frameTime.size() / 2];
				state.counters["p99_us"] = frameTime[(frameTime.size() * 99) / 100];
			}

			uint64 bytes = 0;
			for (int32 i = 0; i < transport->GetPeerCount(); i++) bytes += transport->GetPeer(i).bytes;
			double seconds = static_cast<double>(frames) * kFrameTimeMs / 1000.0;
			state.counters["client_Bps"] = (transport->GetPeerCount() > 0) ? static_cast<double>(bytes) / (seconds * transport->GetPeerCount()) : 0.0;
			state.counters["largest_datagram"] = transport->largestDatagram;
			state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max<int64>(frames, 1));
			state.counters["soldiers"] = soldierCount;

			application.ExitGame(true);
		}

		TheNetworkMgr->SetTransport(nullptr);
		delete transport;
	}
}

// Second argument 1: the players change keys twice as often.
BENCHMARK(ArenaServerFrame)->ArgNames({"players", "busy"})->Args({1, 0})->Args({8, 0})->Args({16, 0})->Args({32, 0})->Args({32, 1})->Unit(benchmark::kMicrosecond)->Iterations(3000);
