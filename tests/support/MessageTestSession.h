#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/ByteTestSupport.h"

#include "core/C4Application.h"
#include "core/C4Engine.h"
#include "network/C4ControllerMessage.h"
#include "network/C4EngineMessages.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "core/C4Time.h"
#include "world/C4Controller.h"

// One machine's message manager on an in-process transport, for tests of what crosses the network.
// It makes the managers it needs and puts back whatever was current before.

namespace MessageTest
{
	using TestSupport::Bytes;

	// The wire form of a run of messages, as one packet.
	template <class... M> Bytes Packet(const M&... messages)
	{
		C4::uint8 buffer[C4::kMaxPacketSize];
		C4::Compressor data(buffer, sizeof(buffer));
		(C4::MessageMgr::WriteMessage(data, messages), ...);
		return (Bytes(buffer, buffer + data.GetSize()));
	}

	// The messages in turn, count of them in all or as many as one packet holds: a peer that says the same again.
	template <class... M> Bytes Repeated(int count, const M&... messages)
	{
		const C4::Message *list[] = {&messages...};
		C4::uint8 buffer[C4::kMaxPacketSize];
		C4::Compressor data(buffer, sizeof(buffer));
		for (int i = 0; i < count; i++)
		{
			C4::uint32 size = data.GetSize();
			if (!C4::MessageMgr::WriteMessage(data, *list[i % sizeof...(M)])) return (Bytes(buffer, buffer + size));
		}

		return (Bytes(buffer, buffer + data.GetSize()));
	}

	using TestSupport::Join;

	// A float as it crosses the network: its bits, high byte first.
	inline Bytes Float(float value)
	{
		C4::uint32 bits;
		std::memcpy(&bits, &value, 4);
		return (Bytes{static_cast<C4::uint8>(bits >> 24), static_cast<C4::uint8>(bits >> 16), static_cast<C4::uint8>(bits >> 8), static_cast<C4::uint8>(bits)});
	}

	inline Bytes Floats(std::initializer_list<float> values)
	{
		Bytes result;
		for (float value : values)
		{
			Bytes bytes = Float(value);
			result.insert(result.end(), bytes.begin(), bytes.end());
		}

		return (result);
	}

	// The engine's controller-message header: message type, controller index, controller-message type, length.
	inline Bytes ControllerHeader(C4::int32 index, C4::int32 type, size_t length)
	{
		return (Bytes{C4::kMessageController, static_cast<C4::uint8>(index >> 8), static_cast<C4::uint8>(index & 0xFF), static_cast<C4::uint8>(type), static_cast<C4::uint8>(length >> 8), static_cast<C4::uint8>(length)});
	}

	// What a controller builds for a controller-message type and reads from the payload, with the index given; null
	// when it builds none or refuses the payload, or leaves bytes of it unread.
	inline std::unique_ptr<C4::ControllerMessage> ReceiveAt(C4::Controller& controller, C4::int32 index, C4::ControllerMessageType type, const Bytes& payload)
	{
		std::unique_ptr<C4::ControllerMessage> message(controller.ConstructMessage(type));
		if (!message) return (nullptr);

		message->SetControllerIndex(index);
		C4::Decompressor data(payload.data(), static_cast<C4::uint32>(payload.size()));
		if ((!message->Decompress(data)) || (data.Failed()) || (data.GetRemaining() != 0)) return (nullptr);
		return (message);
	}

	// Reads back a packet of engine messages as short texts ("accepted 1", "joined -1 host", "synchronize", "chat 2 hi",
	// "controller 5 1" for index and controller-message type);
	// a game message is "type N" followed by its bytes as written again by the game's constructor, if one is given.
	using GameConstructor = std::function<C4::Message *(C4::MessageType, C4::Decompressor&)>;

	inline std::vector<std::string> Describe(const Bytes& packet, const GameConstructor& construct = nullptr)
	{
		std::vector<std::string> result;
		C4::Decompressor data(packet.data(), static_cast<C4::uint32>(packet.size()));
		while (data.GetRemaining() != 0)
		{
			C4::uint8 type;
			data >> type;
			switch (type)
			{
				case C4::kMessageConnectionAccepted:
				case C4::kMessagePlayerLeft:
				{
					C4::PlayerKeyMessage m(type);
					if (!m.Decompress(data)) return (result);
					result.push_back(std::string((type == C4::kMessageConnectionAccepted) ? "accepted " : "left ") + std::to_string(m.GetPlayerKey()) + ((type == C4::kMessagePlayerLeft) ? " " + std::to_string(m.GetValue()) : ""));
					break;
				}

				case C4::kMessagePlayerJoined:
				case C4::kMessageChat:
				case C4::kMessagePlayerRename:
				{
					C4::PlayerTextMessage m(type);
					if (!m.Decompress(data)) return (result);
					const char *word = (type == C4::kMessagePlayerJoined) ? "joined " : ((type == C4::kMessageChat) ? "chat " : "rename ");
					result.push_back(word + std::to_string(m.GetPlayerKey()) + " " + m.GetText());
					break;
				}

				case C4::kMessageClientInfo:
				{
					C4::ClientInfoMessage m;
					if (!m.Decompress(data)) return (result);
					result.push_back(std::string("client ") + m.GetPlayerName());
					break;
				}

				case C4::kMessageSynchronize:

					result.push_back("synchronize");
					break;

				case C4::kMessageController:
				{
					C4::uint16 index, length;
					C4::uint8 controllerType;
					data >> index >> controllerType >> length;
					if (!data.Skip(length)) return (result);
					result.push_back("controller " + std::to_string(index) + " " + std::to_string(controllerType));
					break;
				}

				case C4::kMessageServerQuery:
				{
					C4::ServerQueryMessage m;
					if (!m.Decompress(data)) return (result);
					result.push_back("query " + std::to_string(m.GetProtocol()));
					break;
				}

				default:
				{
					C4::Message *m = (construct) ? construct(type, data) : nullptr;
					if ((!m) || (!m->Decompress(data)))
					{
						delete m;
						result.push_back("type " + std::to_string(type));
						return (result);
					}

					result.push_back("type " + std::to_string(type));
					delete m;
					break;
				}
			}
		}

		return (result);
	}

	struct Event
	{
		std::string kind;           // "connection", "player" or "game"
		C4::int32 code;
		C4::PlayerKey key;          // of the player, for player events
		std::string text;           // chat text or previous name; the reason for a failed connection
		C4::NetworkAddress address;

		bool operator ==(const Event& e) const { return ((kind == e.kind) && (code == e.code) && (key == e.key) && (text == e.text)); }
	};

	inline std::ostream& operator <<(std::ostream& out, const Event& e)
	{
		return (out << e.kind << " " << e.code << " key " << e.key << " '" << e.text << "'");
	}

	inline Event OnConnection(C4::int32 code, std::string text = "") { return (Event{"connection", code, 0, text, {}}); }
	inline Event OnPlayer(C4::int32 code, C4::PlayerKey key, std::string text = "") { return (Event{"player", code, key, text, {}}); }
	inline Event OnGame(C4::int32 code) { return (Event{"game", code, 0, "", {}}); }

	struct Received
	{
		C4::MessageType type;
		C4::PlayerKey senderKey;       // 0 for no sender
		C4::NetworkAddress address;
		Bytes bytes;                   // the message written again, as it would travel
	};

	// Records every event and message; game messages are built by the constructor the test gives.
	class RecordingApplication : public C4::Application
	{
		public:

			using Constructor = std::function<C4::Message *(C4::MessageType, C4::Decompressor&)>;

			std::vector<Event> events;
			std::vector<Received> messages;
			Constructor constructor;
			std::function<void (const Event&)> onEvent;
			std::function<void (const C4::Message&)> onMessage;

			RecordingApplication() : savedApplication(C4::TheApplication) {}
			~RecordingApplication() override { C4::TheApplication = savedApplication; }

			void HandleConnectionEvent(C4::ConnectionEvent event, const C4::NetworkAddress& address, const void *param) override
			{
				std::string text = ((event == C4::kConnectionAttemptFailed) && (param)) ? std::to_string(*static_cast<const C4::int32 *>(param)) : "";
				Record(Event{"connection", event, 0, text, address});
			}

			void HandlePlayerEvent(C4::PlayerEvent event, C4::Player *player, const void *param) override
			{
				std::string text = (((event == C4::kPlayerChatReceived) || (event == C4::kPlayerRenamed)) && (param)) ? static_cast<const char *>(param) : "";
				Record(Event{"player", event, (player) ? player->GetPlayerKey() : 0, text, {}});
			}

			void HandleGameEvent(C4::GameEvent event, const void *) override
			{
				Record(Event{"game", event, 0, "", {}});
			}

			C4::Message *ConstructMessage(C4::MessageType type, C4::Decompressor& data) const override
			{
				return ((constructor) ? constructor(type, data) : nullptr);
			}

			void ReceiveMessage(C4::Player *sender, const C4::NetworkAddress& address, const C4::Message *message) override
			{
				messages.push_back(Received{message->GetMessageType(), (sender) ? sender->GetPlayerKey() : 0, address, Packet(*message)});
				if (onMessage) onMessage(*message);
			}

			std::vector<Event> TakeEvents()
			{
				std::vector<Event> result;
				result.swap(events);
				return (result);
			}

		private:

			C4::Application *savedApplication;

			void Record(const Event& event)
			{
				events.push_back(event);
				if (onEvent) onEvent(event);
			}
	};

	// Collects the error lines the engine reports.
	class ErrorLog : public C4::ReportObserver
	{
		public:

			std::vector<std::string> lines;

			void ReportLine(const char *text, C4::uint32 flags) override
			{
				if (flags & C4::kReportError) lines.push_back(text);
			}
	};

	class Session
	{
		public:

			static constexpr C4::uint32 kProtocol = 1;

			std::unique_ptr<C4::Engine> ownEngine;
			std::unique_ptr<C4::TimeMgr> ownTime;
			C4::InProcessTransport transport;
			std::unique_ptr<C4::NetworkMgr> network;
			std::unique_ptr<C4::MessageMgr> messages;
			RecordingApplication application;
			ErrorLog errors;

			Session() : savedEngine(C4::TheEngine), savedTime(C4::TheTimeMgr), savedNetwork(C4::TheNetworkMgr), savedMessages(C4::TheMessageMgr)
			{
				if (!C4::TheEngine)
				{
					ownEngine = std::make_unique<C4::Engine>();
					ownEngine->SetQuietConsole(true);
				}

				C4::TheEngine->AddReportObserver(&errors);
				if (!C4::TheTimeMgr)
				{
					ownTime = std::make_unique<C4::TimeMgr>();
					C4::TheTimeMgr = ownTime.get();
				}

				network = std::make_unique<C4::NetworkMgr>();
				network->SetTransport(&transport);
				network->SetProtocol(kProtocol);
				messages = std::make_unique<C4::MessageMgr>();
			}

			~Session()
			{
				messages.reset();
				network.reset();
				errors.Detach();
				ownTime.reset();
				ownEngine.reset();
				C4::TheEngine = savedEngine;
				C4::TheTimeMgr = savedTime;
				C4::TheNetworkMgr = savedNetwork;
				C4::TheMessageMgr = savedMessages;
			}

			Session(const Session&) = delete;
			Session& operator =(const Session&) = delete;

			// One frame of the message manager: the receive phase, then the send phase.
			void Frame()
			{
				messages->ReceiveMessages();
				messages->SendMessages();
			}

			static C4::NetworkAddress ClientAddress(C4::int32 n) { return (C4::NetworkAddress(C4::kLoopbackAddress + static_cast<C4::uint32>(n), static_cast<C4::uint16>(50000 + n))); }
			static C4::NetworkAddress ServerAddress() { return (C4::NetworkAddress(C4::kLoopbackAddress, 28327)); }

			// Hosts a game and lets a client at the address join; returns the key it was given.
			C4::PlayerKey Join(const C4::NetworkAddress& address, const char *name)
			{
				if (!messages->Server()) messages->BeginMultiplayerGame(true);
				transport.InjectConnect(address, kProtocol, true);
				Frame();
				Inject(address, Packet(C4::ClientInfoMessage(name)));
				Frame();

				for (C4::Player *player = messages->GetFirstPlayer(); player; player = player->Next())
				{
					if (player->GetPlayerAddress() == address) return (player->GetPlayerKey());
				}

				return (C4::kPlayerNone);
			}

			// Everything sent to an address so far, read back with Describe.
			std::vector<std::string> SentText(const C4::NetworkAddress& address, const GameConstructor& construct = nullptr, bool reliable = true)
			{
				std::vector<std::string> result;
				for (const Bytes& packet : Sent(address, reliable))
				{
					std::vector<std::string> part = Describe(packet, construct);
					result.insert(result.end(), part.begin(), part.end());
				}

				return (result);
			}

			// Makes this machine a client accepted by a server at ServerAddress, with the key and the server's player.
			void Accept(C4::PlayerKey key)
			{
				messages->BeginMultiplayerGame(false);
				messages->Connect(ServerAddress());
				transport.InjectConnect(ServerAddress(), 0, false);
				Frame();
				Inject(ServerAddress(), Packet(C4::PlayerKeyMessage(C4::kMessageConnectionAccepted, key), C4::PlayerTextMessage(C4::kMessagePlayerJoined, C4::kPlayerServer, "host")));
				Frame();
			}

			void Inject(const C4::NetworkAddress& address, const Bytes& bytes)
			{
				transport.InjectPacket(address, bytes.data(), static_cast<C4::uint32>(bytes.size()));
			}

			// The packets sent to an address so far (transport.ClearSent forgets them), reliable or not.
			std::vector<Bytes> Sent(const C4::NetworkAddress& address, bool reliable = true)
			{
				std::vector<Bytes> result;
				for (const C4::InProcessTransport::SentPacket& packet : transport.GetSentPackets())
				{
					if ((packet.address == address) && (packet.reliable == reliable) && (!packet.connectionless)) result.push_back(packet.data);
				}

				return (result);
			}

		private:

			C4::Engine *savedEngine;
			C4::TimeMgr *savedTime;
			C4::NetworkMgr *savedNetwork;
			C4::MessageMgr *savedMessages;
	};
}
