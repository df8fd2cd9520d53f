// Feeds arbitrary messages to the game as they arrive over the network, in the scenery world with the host's and a
// client's soldiers and a projectile of each kind in flight: on the server from the joined client, and on that
// client from its server. The first input byte picks the machine; the rest is a run of chunks, each a kind byte, two
// length bytes (high first) and that many bytes:
//   kind 0: a packet of messages as the wire has them;
//   kind 1: a controller message: two bytes pick a controller of the world (modulo their count, in the world's list),
//           one byte is its message type, the rest its fields;
//   kind 2: a frame runs;
//   kind 3: a datagram without a connection.
// With VARNU_FUZZ_WRITE_SEEDS=<folder>, the first input instead writes seeds there from what the game sends in play.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interface/C4Input.h"
#include "network/C4ControllerMessage.h"
#include "network/C4EngineMessages.h"
#include "network/C4Messages.h"
#include "world/C4World.h"

#include "game/scenery/DoorController.h"
#include "game/weapons/CreateMissileMessage.h"
#include "game/world/ArenaActions.h"
#include "game/world/ArenaApplication.h"
#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "FuzzSupport.h"

using namespace C4;

namespace
{
	const NetworkAddress kClientAddress(kLoopbackAddress + 1, 50001);
	const NetworkAddress kServerAddress(kLoopbackAddress, ArenaApplication::kHostPort);

	constexpr int kMaxChunkCount = 48;
	constexpr int kMaxFrameCount = 8;
	constexpr int32 kMaxControllerMessageType = 32;     // past the fighter's last

	enum
	{
		kChunkPacket,
		kChunkController,
		kChunkFrame,
		kChunkDatagram,
		kChunkKindCount
	};

	using Bytes = std::vector<uint8>;

	// Everything the transport sent to an address since it was last cleared, as one run of messages.
	Bytes SentTo(const InProcessTransport& transport, const NetworkAddress& address)
	{
		Bytes bytes;
		for (const InProcessTransport::SentPacket& packet : transport.GetSentPackets())
		{
			if ((packet.address == address) && (!packet.connectionless)) bytes.insert(bytes.end(), packet.data.begin(), packet.data.end());
		}

		return (bytes);
	}

	template <class M> Bytes Packet(const M& message)
	{
		uint8 buffer[kMaxPacketSize];
		Compressor data(buffer, sizeof(buffer));
		MessageMgr::WriteMessage(data, message);
		return (Bytes(buffer, buffer + data.GetSize()));
	}

	// The game in the scenery world with a projectile of each kind in flight, hosted with a client joined, both with
	// soldiers; as the client, this machine then takes everything the server sent that client.
	class MessageGame : public FuzzSupport::ProjectileGame
	{
		public:

			bool ready = false;
			bool client = false;
			std::vector<int32> controllers;
			Bytes joined;         // what the server sent the client as it joined

			explicit MessageGame(bool asClient) : client(asClient)
			{
				ready = Start();
			}

			const NetworkAddress& GetSender() const { return ((client) ? kServerAddress : kClientAddress); }

			void Inject(const uint8 *data, size_t size, const NetworkAddress& sender)
			{
				GetTransport().InjectPacket(sender, data, static_cast<uint32>(size));
			}

			void Inject(const uint8 *data, size_t size)
			{
				Inject(data, size, GetSender());
			}

			// The pick among the world's controllers of a controller that exists, in the list's order.
			int32 FindPick(int32 index) const
			{
				for (size_t k = 0; k < controllers.size(); k++) if (controllers[k] == index) return (static_cast<int32>(k));
				return (-1);
			}

		private:

			bool Start()
			{
				ArenaApplication& application = GetApplication();
				if (application.HostGame("world/Scenery", 0) != kEngineOkay) return (false);
				RunFrames(1);

				World *world = TheWorldMgr->GetWorld();
				application.SpawnPlayer(ArenaPlayer::Get(TheMessageMgr->GetLocalPlayer()));

				// Slow enough to stay in the air, clear of the east room's walls, for as long as an input runs.
				struct Launch { int32 subtype; Point3D start; Vector3D velocity; };
				const Launch launches[] =
				{
					{kCreateBlast, Point3D(3.0F, -4.0F, 2.0F), Vector3D(0.004F, 0.0F, 0.0F)},
					{kCreateReflectingBlast, Point3D(3.0F, -2.5F, 2.0F), Vector3D(0.004F, 0.001F, 0.0F)},
					{kCreateGrenade, Point3D(3.0F, -1.0F, 5.5F), Vector3D(0.003F, 0.0F, 0.001F)},
					{kCreateRocket, Point3D(3.0F, 0.5F, 2.0F), Vector3D(0.005F, 0.0F, 0.0F)},
					{kCreatePlasma, Point3D(3.0F, 2.0F, 2.0F), Vector3D(0.004F, -0.001F, 0.0005F)},
					{kCreateFireball, Point3D(3.0F, 3.5F, 5.5F), Vector3D(0.003F, 0.0F, 0.0F)}
				};

				for (const Launch& launch : launches)
				{
					int32 index = world->NewControllerIndex();
					switch (launch.subtype)
					{
						case kCreateGrenade: TheMessageMgr->SendMessageAll(CreateGrenadeMessage(index, launch.start, launch.velocity, kPlayerServer)); break;
						case kCreateRocket: TheMessageMgr->SendMessageAll(CreateRocketMessage(index, launch.start, launch.velocity, kPlayerServer)); break;
						case kCreatePlasma: TheMessageMgr->SendMessageAll(CreatePlasmaMessage(index, launch.start, launch.velocity, kPlayerServer)); break;
						case kCreateFireball: TheMessageMgr->SendMessageAll(CreateFireballMessage(index, launch.start, launch.velocity)); break;
						default: TheMessageMgr->SendMessageAll(CreateBlastMessage(launch.subtype, index, launch.start, launch.velocity, kPlayerServer)); break;
					}
				}

				RunFrames(1);

				// The client joins and gets its soldier.
				GetTransport().ClearSent();
				GetTransport().InjectConnect(kClientAddress, ArenaApplication::kHostProtocol, true);
				RunFrames(1);
				Bytes hello = Packet(ClientInfoMessage("fuzz"));
				Inject(hello.data(), hello.size(), kClientAddress);
				RunFrames(1);

				PlayerKey key = kPlayerNone;
				for (Player *player = TheMessageMgr->GetFirstPlayer(); player; player = player->Next())
				{
					if (player->GetPlayerAddress() == kClientAddress)
					{
						key = player->GetPlayerKey();
						application.SpawnPlayer(ArenaPlayer::Get(player));
					}
				}

				if (key == kPlayerNone) return (false);
				RunFrames(1);
				joined = SentTo(GetTransport(), kClientAddress);

				if (client)
				{
					// This machine becomes that client, as the server accepted it, and takes what the server sent it.
					TheMessageMgr->EndGame();
					if (TheMessageMgr->BeginMultiplayerGame(false) != kEngineOkay) return (false);
					if (TheMessageMgr->Connect(kServerAddress) != kEngineOkay) return (false);
					GetTransport().InjectConnect(kServerAddress, 0, false);
					RunFrames(1);
					Inject(joined.data(), joined.size(), kServerAddress);
					RunFrames(1);
					if ((!TheWorldMgr->GetWorld()) || (TheMessageMgr->Server())) return (false);
				}

				for (const Controller *controller = TheWorldMgr->GetWorld()->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
				{
					controllers.push_back(controller->GetControllerIndex());
				}

				GetTransport().ClearSent();
				return (!controllers.empty());
			}
	};

	// The chunks of an input, each handed to the game as it comes.
	void Play(MessageGame& game, const uint8 *data, size_t size)
	{
		int frames = 0;
		for (int chunk = 0; (chunk < kMaxChunkCount) && (size >= 3); chunk++)
		{
			int kind = data[0] % kChunkKindCount;
			size_t length = (static_cast<size_t>(data[1]) << 8) | data[2];
			if (length > size - 3) length = size - 3;
			const uint8 *payload = data + 3;
			data += 3 + length;
			size -= 3 + length;

			switch (kind)
			{
				case kChunkPacket:

					game.Inject(payload, length);
					break;

				case kChunkController:
				{
					if (length < 3) break;

					int32 index = game.controllers[((payload[0] << 8) | payload[1]) % game.controllers.size()];
					size_t fields = length - 3;
					Bytes message = {kMessageController, static_cast<uint8>(index >> 8), static_cast<uint8>(index), payload[2], static_cast<uint8>(fields >> 8), static_cast<uint8>(fields)};
					message.insert(message.end(), payload + 3, payload + length);
					game.Inject(message.data(), message.size());
					break;
				}

				case kChunkFrame:

					if (++frames <= kMaxFrameCount) game.RunFrames(1);
					break;

				default:

					game.GetTransport().InjectConnectionless(game.GetSender(), payload, static_cast<uint32>(length));
					break;
			}
		}

		game.RunFrames(2);
	}

	// The controller messages of a run of messages, each as its controller index and the rest of its bytes: the
	// message type and the fields.
	std::vector<std::pair<int32, Bytes>> FindControllerMessages(const Bytes& bytes)
	{
		std::vector<std::pair<int32, Bytes>> found;
		Decompressor data(bytes.data(), static_cast<uint32>(bytes.size()));
		while ((data.GetRemaining() != 0) && (!data.Failed()))
		{
			uint8 type;
			data >> type;
			if (type == kMessageController)
			{
				uint16 index, length;
				uint8 controllerType;
				data >> index >> controllerType >> length;
				if ((data.Failed()) || (length > data.GetRemaining())) break;
				Bytes rest = {controllerType};
				rest.insert(rest.end(), data.GetData() + data.GetOffset(), data.GetData() + data.GetOffset() + length);
				found.emplace_back(index, rest);
				data.Skip(length);
				continue;
			}

			Message *message = nullptr;
			if ((type == kMessageConnectionAccepted) || (type == kMessagePlayerLeft)) message = new PlayerKeyMessage(type);
			else if ((type == kMessagePlayerJoined) || (type == kMessageChat) || (type == kMessagePlayerRename)) message = new PlayerTextMessage(type);
			else if (type != kMessageSynchronize) message = ConstructArenaMessage(type, data);
			else continue;

			bool read = (message) && (message->Decompress(data));
			delete message;
			if (!read) break;
		}

		return (found);
	}

	// Seeds from play: on the client, what the server sent it as it joined and each packet of a few frames with the
	// door opening and the host running and firing, each controller message of those as a controller chunk, and
	// every controller message that each kind of controller in its world builds; on the server, each packet the
	// client sends as its player runs, jumps, fires, turns, switches weapons and looks at the scoreboard.
	void WriteSeeds(const std::filesystem::path& folder)
	{
		int count = 0;
		auto chunk = [](int kind, const Bytes& bytes)
		{
			Bytes result = {static_cast<uint8>(kind), static_cast<uint8>(bytes.size() >> 8), static_cast<uint8>(bytes.size())};
			result.insert(result.end(), bytes.begin(), bytes.end());
			return (result);
		};

		auto write = [&](bool client, const char *name, const Bytes& chunks)
		{
			Bytes seed = {static_cast<uint8>(client)};
			seed.insert(seed.end(), chunks.begin(), chunks.end());
			FuzzSupport::WriteFile(folder / (std::string((client) ? "client-" : "server-") + name + "-" + std::to_string(++count)), seed.data(), seed.size());
		};

		const Type actions[] = {kActionForward, kActionJump, kActionPrimaryFire, kActionSecondaryFire, kActionLeft, kActionNextWeapon, kActionRocketLauncher, kActionScoreboard};
		std::vector<std::pair<int32, Bytes>> messages;
		{
			MessageGame server(false);
			FuzzSupport::Require(server.ready, "the game for the seeds does not start");
			write(true, "joined", chunk(kChunkPacket, server.joined));
			messages = FindControllerMessages(server.joined);

			for (Controller *controller = TheWorldMgr->GetWorld()->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
			{
				if (controller->GetControllerType() == kControllerDoor) static_cast<DoorController *>(controller)->Activate(nullptr, nullptr);
			}

			for (Type action : actions)
			{
				server.GetTransport().ClearSent();
				TheInputMgr->BeginAction(action);
				server.RunFrames(2);
				TheInputMgr->EndAction(action);
				server.RunFrames(1);
				Bytes packet = SentTo(server.GetTransport(), kClientAddress);
				if (packet.empty()) continue;
				write(true, "play", chunk(kChunkPacket, packet));
				std::vector<std::pair<int32, Bytes>> more = FindControllerMessages(packet);
				messages.insert(messages.end(), more.begin(), more.end());
			}
		}

		MessageGame client(true);
		FuzzSupport::Require(client.ready, "the game for the seeds does not start as a client");
		for (const auto& message : messages)
		{
			int32 pick = client.FindPick(message.first);
			if (pick < 0) continue;
			Bytes fields = {static_cast<uint8>(pick >> 8), static_cast<uint8>(pick)};
			fields.insert(fields.end(), message.second.begin(), message.second.end());
			write(true, "controller", chunk(kChunkController, fields));
		}

		// Each controller message that a kind of controller builds, once, with the fields it starts with.
		std::vector<std::pair<Type, int32>> built;
		int32 pick = 0;
		for (Controller *controller = TheWorldMgr->GetWorld()->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller), pick++)
		{
			for (int32 type = 0; type < kMaxControllerMessageType; type++)
			{
				std::pair<Type, int32> kind(controller->GetControllerType(), type);
				if (std::find(built.begin(), built.end(), kind) != built.end()) continue;

				std::unique_ptr<ControllerMessage> message(controller->ConstructMessage(static_cast<ControllerMessageType>(type)));
				if (!message) continue;

				uint8 buffer[kMaxPacketSize];
				Compressor data(buffer, sizeof(buffer));
				message->Compress(data);
				Bytes fields = {static_cast<uint8>(pick >> 8), static_cast<uint8>(pick), static_cast<uint8>(type)};
				fields.insert(fields.end(), buffer, buffer + data.GetSize());
				write(true, "built", chunk(kChunkController, fields));
				built.push_back(kind);
			}
		}

		for (Type action : actions)
		{
			client.GetTransport().ClearSent();
			TheInputMgr->BeginAction(action);
			client.RunFrames(2);
			TheInputMgr->EndAction(action);
			client.RunFrames(1);
			Bytes sent = SentTo(client.GetTransport(), kServerAddress);
			if (!sent.empty()) write(false, "requests", chunk(kChunkPacket, sent));
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const char *seedFolder = getenv("VARNU_FUZZ_WRITE_SEEDS");
	if (seedFolder)
	{
		WriteSeeds(seedFolder);
		seedFolder = nullptr;
	}

	if (size == 0) return (0);

	MessageGame game((data[0] & 1) != 0);
	FuzzSupport::Require(game.ready, "the game does not start");
	Play(game, data + 1, size - 1);
	return (0);
}
