#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "network/C4ControllerMessage.h"
#include "network/C4EngineMessages.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "core/C4Time.h"
#include "world/C4World.h"
#include "support/MessageTestSession.h"
#include "support/TestSupport.h"

#include "game/world/ArenaApplication.h"
#include "game/world/ArenaMessages.h"
#include "game/world/ArenaPlayer.h"
#include "game/world/ArenaWorld.h"

// The game running in a whole engine whose network is the in-process transport: a test hosts or joins, injects
// packets from a chosen machine and reads back what was sent to each.

namespace ArenaTest
{
	// A message as it left for another machine: its type, and for a game message the message read back; for a
	// controller message the controller index and its message type.
	struct SentMessage
	{
		C4::MessageType type = 0;
		std::shared_ptr<C4::Message> message;
		C4::int32 controllerIndex = -1;
		C4::int32 controllerType = -1;
		std::vector<C4::uint8> controllerData;        // a controller message's fields after its header
		std::vector<C4::uint8> bytes;      // the message as it stood in the packet, for handing it to another machine

		template <class T> const T *As() const { return (dynamic_cast<const T *>(message.get())); }
	};

	// Reads the messages of a packet back; an engine message other than a controller message is kept by type only.
	inline std::vector<SentMessage> ReadPacket(const std::vector<C4::uint8>& packet)
	{
		using namespace C4;

		std::vector<SentMessage> result;
		Decompressor data(packet.data(), static_cast<uint32>(packet.size()));
		while (data.GetRemaining() != 0)
		{
			uint32 start = data.GetOffset();
			uint8 type;
			data >> type;

			SentMessage sent;
			sent.type = type;
			std::unique_ptr<Message> engineMessage;
			switch (type)
			{
				case kMessageController:
				{
					uint16 index, length;
					uint8 controllerType;
					data >> index >> controllerType >> length;
					if ((data.Failed()) || (length > data.GetRemaining())) return (result);
					sent.controllerData.assign(data.GetData() + data.GetOffset(), data.GetData() + data.GetOffset() + length);
					data.Skip(length);
					sent.controllerIndex = index;
					sent.controllerType = controllerType;
					break;
				}

				case kMessageConnectionAccepted:
				case kMessagePlayerLeft:
					engineMessage = std::make_unique<PlayerKeyMessage>(type);
					break;

				case kMessagePlayerJoined:
				case kMessageChat:
				case kMessagePlayerRename:
					engineMessage = std::make_unique<PlayerTextMessage>(type);
					break;

				case kMessageSynchronize:
					break;

				default:
				{
					Message *message = ConstructArenaMessage(type, data);
					if ((!message) || (!message->Decompress(data)))
					{
						delete message;
						return (result);
					}

					sent.message.reset(message);
					break;
				}
			}

			if ((engineMessage) && (!engineMessage->Decompress(data))) return (result);
			sent.bytes.assign(packet.begin() + start, packet.begin() + data.GetOffset());
			result.push_back(sent);
		}

		return (result);
	}

	class ArenaGameTest : public TestSupport::EngineTest
	{
		protected:

			static constexpr C4::uint32 kProtocol = ArenaApplication::kHostProtocol;

			C4::InProcessTransport transport;
			std::unique_ptr<ArenaApplication> application;
			std::filesystem::path userFolder;

			void SetUp() override
			{
				StartEngine(16, 1);
				C4::TheNetworkMgr->SetTransport(&transport);
				userFolder = std::filesystem::temp_directory_path() / ("varnu-game-test-" + std::to_string(::getpid()));
				std::filesystem::remove_all(userFolder);
				C4::TheEngine->SetUserFolder(userFolder.c_str());
				application = std::make_unique<ArenaApplication>();
			}

			void TearDown() override
			{
				application.reset();
				C4::TheNetworkMgr->SetTransport(nullptr);
				StopEngine();
				std::filesystem::remove_all(userFolder);
			}

			static C4::NetworkAddress ClientAddress(int n) { return (MessageTest::Session::ClientAddress(n)); }
			static C4::NetworkAddress ServerAddress() { return (MessageTest::Session::ServerAddress()); }

			ArenaWorld *GetWorld() const { return (dynamic_cast<ArenaWorld *>(C4::TheWorldMgr->GetWorld())); }
			ArenaPlayer *GetPlayer(C4::PlayerKey key) const { return (ArenaPlayer::Get(C4::TheMessageMgr->GetPlayer(key))); }
			ArenaPlayer *GetLocalPlayer() const { return (ArenaPlayer::Get(C4::TheMessageMgr->GetLocalPlayer())); }

			// Hosts a game in the arena; the host gets no character until it asks for one.
			void Host(C4::uint32 flags = 0)
			{
				ASSERT_EQ(application->HostGame("world/Arena", flags), C4::kEngineOkay);
			}

			// A client at ClientAddress(n) connects to the host and joins; returns its player.
			ArenaPlayer *Join(int n, const char *name)
			{
				C4::NetworkAddress address = ClientAddress(n);
				transport.InjectConnect(address, kProtocol, true);
				RunFrames(1);
				Inject(address, MessageTest::Packet(C4::ClientInfoMessage(name)));
				RunFrames(1);

				for (C4::Player *player = C4::TheMessageMgr->GetFirstPlayer(); player; player = player->Next())
				{
					if (player->GetPlayerAddress() == address) return (ArenaPlayer::Get(player));
				}

				return (nullptr);
			}

			// This machine becomes a client that the server at ServerAddress accepted with the key.
			void BecomeClient(C4::PlayerKey key)
			{
				ASSERT_EQ(C4::TheMessageMgr->BeginMultiplayerGame(false), C4::kEngineOkay);
				ASSERT_EQ(C4::TheMessageMgr->Connect(ServerAddress()), C4::kEngineOkay);
				transport.InjectConnect(ServerAddress(), 0, false);
				RunFrames(1);
				Inject(ServerAddress(), MessageTest::Packet(C4::PlayerKeyMessage(C4::kMessageConnectionAccepted, key), C4::PlayerTextMessage(C4::kMessagePlayerJoined, C4::kPlayerServer, "host")));
				RunFrames(1);
			}

			void Inject(const C4::NetworkAddress& address, const std::vector<C4::uint8>& bytes)
			{
				transport.InjectPacket(address, bytes.data(), static_cast<C4::uint32>(bytes.size()));
			}

			// Packets to a machine since the last ClearSent, reliable and unreliable, read back in order.
			std::vector<SentMessage> SentTo(const C4::NetworkAddress& address) const
			{
				std::vector<SentMessage> result;
				for (const C4::InProcessTransport::SentPacket& packet : transport.GetSentPackets())
				{
					if ((packet.address != address) || (packet.connectionless)) continue;

					std::vector<SentMessage> part = ReadPacket(packet.data);
					result.insert(result.end(), part.begin(), part.end());
				}

				return (result);
			}

			// The types of the game messages (16 and above) sent to a machine, in order.
			std::vector<C4::MessageType> GameTypesSentTo(const C4::NetworkAddress& address) const
			{
				std::vector<C4::MessageType> types;
				for (const SentMessage& sent : SentTo(address))
				{
					if (sent.type >= C4::kMessageBaseCount) types.push_back(sent.type);
				}

				return (types);
			}

			// The controller-message types sent to a machine for one controller, in order.
			std::vector<C4::int32> ControllerTypesSentTo(const C4::NetworkAddress& address, C4::int32 index) const
			{
				std::vector<C4::int32> types;
				for (const SentMessage& sent : SentTo(address))
				{
					if ((sent.type == C4::kMessageController) && (sent.controllerIndex == index)) types.push_back(sent.controllerType);
				}

				return (types);
			}

			void ClearSent() { transport.ClearSent(); }

			// What the server said to the client at ClientAddress(n) since the last ClearSent, the connection's own
			// messages left out: handed to this machine once it is that client, it makes this machine the joiner.
			std::vector<C4::uint8> JoinerPacket(int n) const
			{
				std::vector<C4::uint8> packet;
				for (const SentMessage& sent : SentTo(ClientAddress(n)))
				{
					if ((sent.type == C4::kMessageConnectionAccepted) || (sent.type == C4::kMessagePlayerJoined)) continue;
					packet.insert(packet.end(), sent.bytes.begin(), sent.bytes.end());
				}

				return (packet);
			}
	};
}
