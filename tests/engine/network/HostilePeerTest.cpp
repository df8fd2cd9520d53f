// A machine on the real transport against a rogue ENet peer in the same process, on the loopback address: what
// a hostile client or server sends must cost the machine a bounded amount of work, log and player slots.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "physics/C4Character.h"
#include "world/C4Node.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

#include "support/MessageTestSession.h"

using namespace C4;
using namespace MessageTest;

namespace
{
	constexpr auto kCaseLimit = std::chrono::seconds(6);
	constexpr auto kSettleTime = std::chrono::milliseconds(250);
	constexpr int32 kCharacterIndex = 3;
	constexpr uint8 kJunkType = 250;
	constexpr MessageType kFillerType = kMessageBaseCount;

	// The largest datagram a rogue has taken off the wire.
	size_t largestDatagram = 0;

	int ENET_CALLBACK MeasureDatagram(ENetHost *host, ENetEvent *)
	{
		if (host->receivedDataLength > largestDatagram) largestDatagram = host->receivedDataLength;
		return (0);
	}

	// A message of some bytes, to fill packets to a chosen size.
	class FillerMessage : public Message
	{
		public:

			FillerMessage(uint32 size, uint32 flags) : Message(kFillerType, flags), fillerSize(size) {}

			void Compress(Compressor& data) const override
			{
				for (uint32 i = 0; i < fillerSize; i++) data << uint8(0);
			}

		private:

			uint32 fillerSize;
	};

	// A peer that speaks raw ENet: it sends what it likes, of any size, and records what comes back.
	class Rogue
	{
		public:

			struct Connection
			{
				ENetPeer *peer = nullptr;
				bool connected = false;
				bool disconnected = false;
				std::vector<std::string> received;      // Describe of every packet
			};

			ENetHost *host = nullptr;
			std::vector<Connection> connections;

			Rogue()
			{
				enet_initialize();
				ENetAddress a;
				a.host = ENET_HOST_TO_NET_32(kLoopbackAddress);
				a.port = 0;
				host = enet_host_create(&a, 4, 2, 0, 0);
				largestDatagram = 0;
				if (!host) return;

				// It offers the largest MTU ENet allows in the connections it opens.
				host->intercept = &MeasureDatagram;
				for (size_t i = 0; i < host->peerCount; i++) host->peers[i].mtu = 4096;
			}

			~Rogue()
			{
				if (host) enet_host_destroy(host);
				enet_deinitialize();
			}

			Rogue(const Rogue&) = delete;
			Rogue& operator =(const Rogue&) = delete;

			NetworkAddress GetAddress() const { return (NetworkAddress(kLoopbackAddress, host->address.port)); }

			// Opens one more connection to the machine; returns its number.
			int Connect(uint16 port, uint32 protocol = Session::kProtocol)
			{
				ENetAddress a;
				a.host = ENET_HOST_TO_NET_32(kLoopbackAddress);
				a.port = port;
				connections.push_back(Connection());
				connections.back().peer = enet_host_connect(host, &a, 2, protocol);
				return (static_cast<int>(connections.size()) - 1);
			}

			void Send(int n, const Bytes& bytes, bool reliable = true)
			{
				ENetPacket *packet = enet_packet_create(bytes.data(), bytes.size(), (reliable) ? ENET_PACKET_FLAG_RELIABLE : 0);
				enet_peer_send(connections[n].peer, (reliable) ? 0 : 1, packet);
			}

			// A datagram outside any connection, marked as the engine marks its own.
			void SendConnectionless(uint16 port, const Bytes& bytes)
			{
				Bytes datagram = {0xFF, 0xFF, 0xFF, 0xFF};
				datagram.insert(datagram.end(), bytes.begin(), bytes.end());
				ENetAddress a;
				a.host = ENET_HOST_TO_NET_32(kLoopbackAddress);
				a.port = port;
				ENetBuffer buffer;
				buffer.data = datagram.data();
				buffer.dataLength = datagram.size();
				enet_socket_send(host->socket, &a, &buffer, 1);
			}

			void Service()
			{
				ENetEvent e;
				while (enet_host_service(host, &e, 0) > 0)
				{
					Connection *c = Find(e.peer);
					if ((!c) && (e.type == ENET_EVENT_TYPE_CONNECT))
					{
						connections.push_back(Connection());
						c = &connections.back();
						c->peer = e.peer;
					}

					if (e.type == ENET_EVENT_TYPE_RECEIVE)
					{
						std::vector<std::string> text = Describe(Bytes(e.packet->data, e.packet->data + e.packet->dataLength));
						if ((c) && (!text.empty())) c->received.push_back(text.front());
						enet_packet_destroy(e.packet);
					}
					else if (c)
					{
						c->connected |= (e.type == ENET_EVENT_TYPE_CONNECT);
						c->disconnected |= (e.type == ENET_EVENT_TYPE_DISCONNECT);
					}
				}

				enet_host_flush(host);
			}

			bool Connected(int n) const
			{
				return ((n < static_cast<int>(connections.size())) && (connections[n].connected));
			}

			bool Received(int n, const std::string& text) const
			{
				if (n >= static_cast<int>(connections.size())) return (false);
				for (const std::string& r : connections[n].received) if (r == text) return (true);
				return (false);
			}

		private:

			// ENet reuses a peer for a later connection, so the latest one with it is meant.
			Connection *Find(ENetPeer *peer)
			{
				for (auto c = connections.rbegin(); c != connections.rend(); ++c) if (c->peer == peer) return (&*c);
				return (nullptr);
			}
	};

	// A world of one character, which takes the controller messages a server sends.
	class CharacterWorld : public World
	{
		public:

			CharacterController *character = nullptr;

			CharacterWorld() : World("test/Hostile")
			{
				SetRootNode(new Zone);
				character = new CharacterController('test', 0.33F, 1.8F, 0, Point3D(0.0F, 0.0F, 0.0F));
				character->SetControllerIndex(kCharacterIndex);
				Node *node = new Node;
				node->SetController(character);
				GetRootNode()->AppendNewSubnode(node);
			}
	};

	// The machine under attack and the rogue, run frame by frame until an outcome holds or time is up.
	struct Attack
	{
		Session target;
		Rogue rogue;
		WorldMgr worlds;
		WorldMgr *savedWorlds = TheWorldMgr;
		int frame = 0;
		int step = 0;          // where a case's own sequence has got to

		Attack()
		{
			target.network->SetTransport(nullptr);
			target.network->SetPortOverride(0);
			target.network->SetMaxConnectionAttempts(4);
			target.network->SetConnectionInterval(100);
			TheWorldMgr = &worlds;
		}

		~Attack()
		{
			target.messages->EndGame();
			worlds.UnloadWorld();
			TheWorldMgr = savedWorlds;
		}

		uint16 TargetPort() const { return (target.network->GetLocalAddress().port); }

		int CountErrors(const std::string& fragment) const
		{
			int count = 0;
			for (const std::string& line : target.errors.lines) count += (line.find(fragment) != std::string::npos) ? 1 : 0;
			return (count);
		}

		bool Saw(const Event& event) const
		{
			for (const Event& e : target.application.events) if (e == event) return (true);
			return (false);
		}

		bool SawChat(const std::string& text) const
		{
			return (Saw(OnPlayer(kPlayerChatReceived, 1, text)));
		}

		CharacterController *Character() const
		{
			CharacterWorld *world = static_cast<CharacterWorld *>(worlds.GetWorld());
			return ((world) ? world->character : nullptr);
		}

		std::string Log() const
		{
			std::string text;
			for (const std::string& line : target.errors.lines) text += line + "\n";
			for (const Event& e : target.application.events) text += testing::PrintToString(e) + "\n";
			return (text);
		}
	};

	// Once the rogue's connection is open it introduces itself, so it speaks for a player; true from then on.
	bool JoinAsPlayer(Attack& a, int n)
	{
		if (a.step > 0) return (true);
		if (!a.rogue.Connected(n)) return (false);

		a.rogue.Send(n, Packet(ClientInfoMessage("rogue")));
		a.step = a.frame;
		return (true);
	}

	// A packet of as many chat lines as make up about the given size.
	Bytes ChatPacket(const char *text, size_t size)
	{
		Bytes line = Packet(PlayerTextMessage(kMessageChat, 1, text));
		Bytes packet;
		while (packet.size() < size) packet.insert(packet.end(), line.begin(), line.end());
		return (packet);
	}

	Bytes StatePacket(ControllerMessageType type, const Point3D& position, const Vector3D& velocity)
	{
		return (Packet(CharacterStateMessage(type, kCharacterIndex, position, velocity)));
	}

	struct HostileCase
	{
		const char *name;
		bool targetHosts;
		std::function<void (Attack&)> start;            // once both ends are open
		std::function<bool (Attack&)> reached;          // polled every frame; may act further
		std::function<bool (const Attack&)> forbidden;  // must not hold once the outcome has settled
	};
}

TEST(HostilePeers, TheReceivePathStaysBounded)
{
	const float huge = 3.0e38F;

	const HostileCase cases[] =
	{
		{
			"a packet far larger than any the engine sends is never read",
			true,
			[](Attack& a) { a.rogue.Connect(a.TargetPort()); },
			[](Attack& a)
			{
				if ((a.step == 0) && (JoinAsPlayer(a, 0))) a.rogue.Send(0, ChatPacket("big", 64 * 1024));

				// Its own channel, since the big packet holds up the reliable one for good.
				if ((a.step > 0) && (a.frame == a.step + 20)) a.rogue.Send(0, Packet(PlayerTextMessage(kMessageChat, 1, "after")), false);
				return (a.SawChat("after"));
			},
			[](const Attack& a) { return (a.SawChat("big")); }
		},

		{
			"a connection that never introduces itself is dropped and frees its slot",
			true,
			[](Attack& a)
			{
				a.target.messages->SetMaxPlayerCount(2);
				a.rogue.Connect(a.TargetPort());
			},
			[](Attack& a)
			{
				if ((a.rogue.connections[0].disconnected) && (a.rogue.connections.size() == 1)) a.rogue.Connect(a.TargetPort());
				if (a.rogue.connections.size() == 2) JoinAsPlayer(a, 1);
				return (a.rogue.Received(1, "accepted 1"));
			},
			[](const Attack& a) { return (!a.Saw(OnConnection(kConnectionClientTimedOut))); }
		},

		{
			"a client's flood of malformed packets writes a bounded log",
			true,
			[](Attack& a) { a.rogue.Connect(a.TargetPort()); },
			[](Attack& a)
			{
				if ((JoinAsPlayer(a, 0)) && (a.frame < a.step + 40)) for (int i = 0; i < 50; i++) a.rogue.Send(0, Bytes{kJunkType});
				return (a.CountErrors("more error lines about " + std::string(MessageMgr::AddressToString(a.rogue.GetAddress(), true))) >= 1);
			},
			[](const Attack& a) { return (a.CountErrors("Dropped a message of type 250") > 2 * MessageMgr::kMaxReportsPerSecond); }
		},

		{
			"a flood of connectionless junk writes a bounded log",
			true,
			[](Attack&) {},
			[](Attack& a)
			{
				if (a.frame < 40) for (int i = 0; i < 10; i++) a.rogue.SendConnectionless(a.TargetPort(), Bytes{kJunkType});
				return (a.CountErrors("more error lines about connectionless traffic") >= 1);
			},
			[](const Attack& a) { return (a.CountErrors("Dropped a message of type 250") > 2 * MessageMgr::kMaxReportsPerSecond); }
		},

		{
			"finite but huge positions and velocities from a server are refused",
			false,
			[](Attack& a)
			{
				a.worlds.SetWorldConstructor([](const char *, void *) -> World * { return (new CharacterWorld); });
				a.worlds.LoadWorld("test/Hostile");
				a.target.messages->Connect(a.rogue.GetAddress());
			},
			[huge](Attack& a)
			{
				if ((a.step == 0) && (a.rogue.Received(0, "client Player")))
				{
					a.rogue.Send(0, Packet(PlayerKeyMessage(kMessageConnectionAccepted, 2)));
					a.rogue.Send(0, StatePacket(kCharacterMessageState, Point3D(huge, 0.0F, 0.0F), Vector3D()));
					a.rogue.Send(0, StatePacket(kCharacterMessageCorrection, Point3D(), Vector3D(0.0F, -huge, 0.0F)));
					a.rogue.Send(0, Packet(CharacterMotionMessage(kCharacterIndex, Point3D(), Vector3D(), Vector3D(0.0F, 0.0F, huge))));
					a.rogue.Send(0, StatePacket(kCharacterMessageState, Point3D(1.0F, 2.0F, 3.0F), Vector3D()));
					a.step = 1;
				}

				return ((a.Character()) && (a.Character()->GetFinalPosition() == Point3D(1.0F, 2.0F, 3.0F)));
			},
			[](const Attack& a)
			{
				const CharacterController *c = a.Character();
				return ((a.CountErrors("Dropped a message of type 9") != 3) || (!InWorldRange(c->GetMotionVector())) || (!InWorldRange(c->GetVelocity(c->GetStateTime()))));
			}
		},

		{
			"a full reliable packet and an unreliable one share no datagram over the limit",
			true,
			[](Attack& a) { a.rogue.Connect(a.TargetPort()); },
			[](Attack& a)
			{
				if ((!JoinAsPlayer(a, 0)) || (!a.rogue.Received(0, "accepted 1"))) return (false);

				// Unreliable packets of every size from 1 to 240 bytes behind a reliable one of nearly 1200.
				int n = a.frame - a.step;
				if (n < 240)
				{
					a.target.messages->SendMessage(1, FillerMessage(1150, 0));
					a.target.messages->SendMessage(1, FillerMessage(static_cast<uint32>(n), kMessageUnreliable));
				}

				return (n > 260);
			},
			[](const Attack&) { return (largestDatagram > kMaxDatagramSize); }
		},

		{
			"a server that never accepts the client lets the attempt time out",
			false,
			[](Attack& a) { a.target.messages->Connect(a.rogue.GetAddress()); },
			[](Attack& a) { return (a.Saw(OnConnection(kConnectionAttemptFailed, std::to_string(kConnectionFailedTimedOut)))); },
			[](const Attack& a) { return ((a.target.messages->GetLocalPlayer() != nullptr) || (!a.rogue.connections[0].disconnected)); }
		}
	};

	for (const HostileCase& c : cases)
	{
		Attack a;
		ASSERT_NE(a.rogue.host, nullptr) << c.name;
		ASSERT_EQ(a.target.messages->BeginMultiplayerGame(c.targetHosts), kEngineOkay) << c.name;
		c.start(a);

		using Clock = std::chrono::steady_clock;
		auto deadline = Clock::now() + kCaseLimit;
		bool reached = false;
		while (Clock::now() < deadline)
		{
			a.target.Frame();
			a.rogue.Service();
			a.frame++;
			if ((!reached) && (c.reached(a)))
			{
				reached = true;
				deadline = Clock::now() + kSettleTime;
			}

			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}

		EXPECT_TRUE(reached) << c.name << "\n" << a.Log();
		EXPECT_FALSE((reached) && (c.forbidden(a))) << c.name << "\n" << a.Log();
	}
}
