// One machine of a two-process network test: it hosts, joins or asks for servers on the loopback address and
// prints what happens as lines on stdout, which the test reads. Every run ends by itself within its time limit.
//
//   varnu_netpeer host
//   varnu_netpeer join <port> leave|stay
//   varnu_netpeer query <port>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/C4Application.h"
#include "core/C4Engine.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "core/C4Text.h"
#include "core/C4Time.h"

using namespace C4;

namespace
{
	constexpr uint32 kPeerProtocol = 10;
	constexpr int32 kBurstCount = 200;
	constexpr int32 kUnreliableCopies = 5;
	constexpr int32 kPeerTimeoutMs = 1500;
	constexpr int32 kFrameMs = 5;
	constexpr auto kRunLimit = std::chrono::seconds(20);

	enum : MessageType
	{
		// Numbering starts at kMessageBaseCount so that these types stay clear of the engine's
		// own.
		kBurstMessage = kMessageBaseCount,
		kUnreliableMessage,
		kInfoMessage
	};

	// One of a numbered run of reliable messages; the receiver checks that they come complete and in order.
	class BurstMessage : public Message
	{
		public:

			int32 sequence;

			// The default lets ConstructMessage make a blank message, whose sequence Decompress
			// then fills in.
			explicit BurstMessage(int32 n = 0) : Message(kBurstMessage), sequence(n) {}

			void Compress(Compressor& data) const override { data << sequence; }
			bool Decompress(Decompressor& data) override { data >> sequence; return (!data.Failed()); }
	};

	class InfoMessage : public Message
	{
		public:

			// Room for 31 characters and the terminator; the copy, the write and the read all use
			// the same limit of 31.
			char text[32];

			explicit InfoMessage(const char *t = "") : Message(kInfoMessage) { Text::CopyText(t, text, 31); }

			void Compress(Compressor& data) const override { data.WriteString(text, 31); }
			bool Decompress(Decompressor& data) override { return (data.ReadString(text, 31)); }
	};

	void Say(const std::string& line)
	{
		std::printf("%s\n", line.c_str());
		// Stdout into a pipe is buffered in blocks, so without the flush the test would see lines
		// late, or lose them if the process is killed.
		std::fflush(stdout);
	}

	class PeerApplication : public Application
	{
		public:

			bool host;
			bool leaveWhenDone = false;
			bool done = false;
			// Stays kPlayerNone until the server accepts this peer; HandlePlayerEvent compares it
			// with the sender of a chat to recognise the peer's own line.
			PlayerKey ownKey = kPlayerNone;
			PlayerKey burstTarget = kPlayerNone;
			int32 unreliableLeft = 0;
			// Next sequence number expected. A process uses just one slot: 0 as host, 1 otherwise.
			int32 burstNext[2] = {0, 0};
			bool burstBroken = false;
			bool heardBurst = false;
			bool heardHostChat = false;
			bool heardOwnChat = false;
			bool heardUnreliable = false;

			explicit PeerApplication(bool isHost) : host(isHost) {}

			void HandleConnectionEvent(ConnectionEvent event, const NetworkAddress& address, const void *param) override
			{
				// Only for a failed attempt is param read here, as a pointer to an int32 reason.
				if (event == kConnectionAttemptFailed) Say("connection 1 reason " + std::to_string(*static_cast<const int32 *>(param)));
				else Say("connection " + std::to_string(event));

				if (event == kConnectionQueryReceived)
				{
					TheMessageMgr->SendConnectionlessMessage(address, InfoMessage("varnu test"));
					Say("query answered");
				}
				else if (event == kConnectionServerAccepted)
				{
					ownKey = TheMessageMgr->GetLocalPlayer()->GetPlayerKey();
					Say("accepted " + std::to_string(ownKey));
				}
			}

			void HandlePlayerEvent(PlayerEvent event, Player *player, const void *param) override
			{
				std::string line = "player " + std::to_string(event) + " " + std::to_string(player->GetPlayerKey());
				// For these two events param is text; for the others it is left unread.
				if ((event == kPlayerChatReceived) || (event == kPlayerRenamed)) line += std::string(" ") + static_cast<const char *>(param);
				Say(line);

				// The host sends once the new player is initialized, the client once its game is
				// synchronized (see HandleGameEvent), so a burst runs in each direction.
				if ((host) && (event == kPlayerInitialized)) StartBurst(player->GetPlayerKey());

				if (event == kPlayerChatReceived)
				{
					if (player->GetPlayerKey() == kPlayerServer) heardHostChat = true;
					if (player->GetPlayerKey() == ownKey) heardOwnChat = true;
				}

				// The host's run is over when its client goes, whether it says goodbye or falls
				// silent past the peer timeout.
				if ((host) && ((event == kPlayerDisconnected) || (event == kPlayerTimedOut))) done = true;
			}

			void HandleGameEvent(GameEvent event, const void *) override
			{
				Say("game " + std::to_string(event));
				if ((!host) && (event == kGameSynchronized)) StartBurst(kPlayerServer);
			}

			Message *ConstructMessage(MessageType type, Decompressor&) const override
			{
				if (type == kBurstMessage) return (new BurstMessage);
				// This type carries no data of its own, so a plain Message is enough.
				if (type == kUnreliableMessage) return (new Message(kUnreliableMessage));
				if (type == kInfoMessage) return (new InfoMessage);
				return (nullptr);
			}

			void ReceiveMessage(Player *sender, const NetworkAddress& address, const Message *message) override
			{
				// The sender may be null, as for a message from outside the game; the key is then
				// kPlayerNone.
				PlayerKey key = (sender) ? sender->GetPlayerKey() : kPlayerNone;
				switch (message->GetMessageType())
				{
					case kBurstMessage:
					{
						int32& next = burstNext[(host) ? 0 : 1];
						// One mismatch marks the whole burst, while counting goes on. If 0, 2, 1
						// arrive, the 2 meets an expected 1 and sets the flag, which is not
						// cleared again. The verdict comes with the 200th message, and heardBurst
						// is set either way.
						if (static_cast<const BurstMessage *>(message)->sequence != next) burstBroken = true;
						next++;
						if (next == kBurstCount)
						{
							Say((burstBroken) ? "burst out of order" : "burst " + std::to_string(key) + " complete");
							heardBurst = true;
						}

						break;
					}

					case kUnreliableMessage:

						// Up to five copies may arrive, but only the first is printed, so the
						// output does not depend on how many were lost.
						if (!heardUnreliable) Say("unreliable " + std::to_string(key));
						heardUnreliable = true;
						break;

					case kInfoMessage:

						Say(std::string("answer ") + static_cast<const InfoMessage *>(message)->text + " from " + MessageMgr::AddressToString(address, true).text + ((sender) ? " with a sender" : ""));
						done = true;
						break;
				}
			}

			void StartBurst(PlayerKey key)
			{
				// The whole burst is queued in one go, with the chat line behind it. Setting
				// unreliableLeft last hands the rest to ApplicationTask, which sends to
				// burstTarget.
				for (int32 i = 0; i < kBurstCount; i++) TheMessageMgr->SendMessage(key, BurstMessage(i));
				TheMessageMgr->SendChatMessage((host) ? "hello from host" : "hello from client");
				burstTarget = key;
				unreliableLeft = kUnreliableCopies;
			}

			// Once a frame: the unreliable copies go out one per frame, so losing one loses nothing.
			void ApplicationTask() override
			{
				if (unreliableLeft > 0)
				{
					unreliableLeft--;
					TheMessageMgr->SendMessage(burstTarget, Message(kUnreliableMessage, kMessageUnreliable));
				}

				// The client leaves only after hearing all four things, its own chat line
				// included. Testing done keeps it from ending the game again on the passes that
				// follow.
				if ((!host) && (leaveWhenDone) && (heardBurst) && (heardHostChat) && (heardOwnChat) && (heardUnreliable) && (!done))
				{
					Say("leaving");
					TheMessageMgr->EndGame();
					done = true;
				}
			}
	};

	int Run(int argc, char **argv)
	{
		if (argc < 2) return (2);
		std::string mode = argv[1];
		bool host = (mode == "host");
		uint16 port = (argc >= 3) ? static_cast<uint16>(std::atoi(argv[2])) : 0;
		// A missing or non-numeric port comes out as 0, which only the host may have.
		if ((!host) && (port == 0)) return (2);

		Engine engine;
		engine.SetQuietConsole(true);
		TimeMgr time(kFrameMs);
		TheTimeMgr = &time;
		NetworkMgr network;
		network.SetProtocol(kPeerProtocol);
		// Port 0 lets the system pick a free one; the host prints the actual number below for the
		// test to pass on.
		network.SetPortNumber(0);
		network.SetPeerTimeout(kPeerTimeoutMs);
		// Queries go to the loopback address and the given port instead of out to the network.
		network.SetBroadcastAddress(kLoopbackAddress);
		network.SetBroadcastPortNumber(port);
		MessageMgr messages;
		PeerApplication application(host);
		application.leaveWhenDone = ((argc >= 4) && (std::strcmp(argv[3], "leave") == 0));

		if (messages.BeginMultiplayerGame(host) != kEngineOkay)
		{
			Say("cannot open the network");
			return (1);
		}

		if (host) Say("port " + std::to_string(network.GetLocalAddress().port));
		else if (mode == "join") messages.Connect(NetworkAddress(kLoopbackAddress, port));

		auto start = std::chrono::steady_clock::now();
		int32 queryTimer = 0;
		// Passes still run once done is set, about 100 ms at 5 ms each, so that last messages can
		// go out.
		int32 afterDone = 20;
		while ((std::chrono::steady_clock::now() - start < kRunLimit) && (afterDone > 0))
		{
			time.TimeTask();
			// Receiving comes before sending, so replies queued by the handlers leave in the same
			// pass.
			messages.ReceiveMessages();
			application.ApplicationTask();
			// The timer starts at 0, so the first pass queries at once (0 - 5 = -5); after that it
			// takes 40 passes to count 200 down to 0.
			if ((mode == "query") && ((queryTimer -= kFrameMs) <= 0))
			{
				messages.BroadcastServerQuery();
				queryTimer = 200;
			}

			messages.SendMessages();
			if (application.done) afterDone--;
			std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
		}

		messages.EndGame();
		// The global points at a local of this function, so it is cleared before that object goes.
		TheTimeMgr = nullptr;
		Say((application.done) ? "done" : "out of time");
		return ((application.done) ? 0 : 1);
	}
}

int main(int argc, char **argv)
{
	return (Run(argc, argv));
}
