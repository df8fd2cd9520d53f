/*
 * Runs a game's messaging: it keeps the players and the peer table, packs outgoing messages into
 * packets, and unpacks and dispatches incoming ones. ReceiveMessages first plays back what this
 * machine queued for itself and then polls the transport; SendMessages takes a snapshot when one
 * is due and flushes the packets. A message for several peers is written once into a shared run,
 * which has to be copied into the peers' packets before those packets or the peer table are
 * touched in another way. Handlers can end the game, so the dispatch loops compare gameGeneration
 * after each call and stop if it changed.
 */
#include "network/C4Messages.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/C4Application.h"
#include "world/C4Controller.h"
#include "network/C4ControllerMessage.h"
#include "network/C4EngineMessages.h"
#include "world/C4Node.h"
#include "core/C4Text.h"
#include "core/C4Time.h"
#include "world/C4World.h"

namespace C4
{
	MessageMgr *TheMessageMgr = nullptr;

	namespace
	{
		// Messages built for receiving live for one hand-over, so a free list of equal blocks serves them all.
		// Under AddressSanitizer they come from the heap, so that the sanitizer sees every use.
#if defined(__SANITIZE_ADDRESS__)
		constexpr bool kPoolMessages = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
		constexpr bool kPoolMessages = false;
#else
		constexpr bool kPoolMessages = true;
#endif
#else
		constexpr bool kPoolMessages = true;
#endif

		// Blocks lie back to back in a slab, so this size must stay a multiple of the strictest
		// alignment a message needs. A slab of 64 blocks takes 16384 bytes.
		constexpr std::size_t kMessageBlockSize = 256;
		constexpr int32 kMessageBlocksPerSlab = 64;

		// Overlays the first bytes of an unused block, so the free list needs no memory of its
		// own. The link is gone once a message is built in the block.
		struct FreeBlock
		{
			FreeBlock *nextBlock;
		};

		// No lock guards this list, so messages have to be created and deleted on one thread.
		FreeBlock *freeBlockList = nullptr;

		// Takes a peer that is no longer open or joined out of an index, where the lowest other peer that matches
		// (if any) takes its place.
		template <class Table, class Key, class Peer, int32 count, class Match> void Unindex(Table& table, const Key& key, int32 index, Peer (&peers)[count], Match match)
		{
			const int32 *entry = table.Find(key);
			// A lower peer may hold the entry for the same key. Then this peer's leaving changes
			// nothing.
			if ((!entry) || (*entry != index)) return;

			table.Remove(key);
			// Counting upward makes the first match the lowest one. The leaving peer must already
			// have changed its state, or it would match itself and be put back.
			for (int32 i = 0; i < count; i++)
			{
				if (match(peers[i]))
				{
					table.Insert(key, i);
					return;
				}
			}
		}
	}

	Message::~Message() = default;

	// A message that is nothing but its type, such as kMessageSynchronize, is sent as a plain
	// Message and adds no bytes here.
	void Message::Compress(Compressor&) const
	{
	}

	bool Message::Decompress(Decompressor&)
	{
		return (true);
	}

	// Takes the first block of the free list, after filling the list from a new slab if it is
	// empty. Messages larger than a block go to the heap, and operator delete has to make the same
	// choice from the same size.
	void *Message::operator new(std::size_t size)
	{
		if ((kPoolMessages) && (size <= kMessageBlockSize))
		{
			if (!freeBlockList)
			{
				// Slabs are never returned: the pool only grows to the most messages alive at once.
				uint8 *slab = static_cast<uint8 *>(::operator new(kMessageBlockSize * kMessageBlocksPerSlab));
				for (int32 i = 0; i < kMessageBlocksPerSlab; i++)
				{
					// Each block is pushed in front of the last, so the list starts with the
					// slab's final block, at offset 63 * 256 = 16128.
					FreeBlock *block = reinterpret_cast<FreeBlock *>(slab + i * kMessageBlockSize);
					block->nextBlock = freeBlockList;
					freeBlockList = block;
				}
			}

			FreeBlock *block = freeBlockList;
			freeBlockList = block->nextBlock;
			return (block);
		}

		return (::operator new(size));
	}

	// The size decides whether the memory goes back to the pool or to the heap. Deleting through a
	// Message pointer still passes the size of the real class, because the destructor is virtual.
	void Message::operator delete(void *pointer, std::size_t size)
	{
		if (!pointer) return;

		if ((kPoolMessages) && (size <= kMessageBlockSize))
		{
			FreeBlock *block = static_cast<FreeBlock *>(pointer);
			block->nextBlock = freeBlockList;
			freeBlockList = block;
			return;
		}

		::operator delete(pointer);
	}

	Player::Player(PlayerKey key) : playerKey(key)
	{
		playerName[0] = 0;
	}

	Player::~Player()
	{
		// Leave the list while this is still a Player, not in the list element's own destructor.
		ListElement<Player>::Detach();
		// Takes the player out of the key index too, so that a lookup does not return a record
		// that is gone.
		if (playerManager) playerManager->ForgetPlayer(this);
	}

	void Player::SetPlayerName(const char *name)
	{
		Text::CopyText((name) ? name : "", playerName, kMaxPlayerNameLength);
	}

	int32 Player::GetPing() const
	{
		// This machine's own player has no connection to measure, so its ping is zero.
		if ((!TheNetworkMgr) || ((TheMessageMgr) && (TheMessageMgr->GetLocalPlayer() == this))) return (0);
		return (TheNetworkMgr->GetPing(playerAddress));
	}

	bool Player::SendMessage(const Message& message) const
	{
		return ((TheMessageMgr) && (TheMessageMgr->SendMessage(playerKey, message)));
	}

	MessageMgr::MessageMgr() : nameObserver(&HandleNameChange, this)
	{
		TheMessageMgr = this;

		// A session that set up no network manager gets one with the default settings.
		if (!TheNetworkMgr) ownNetworkMgr = new NetworkMgr;

		// ReceiveMessages swaps the two queues every frame, so both get their room here. Clearing
		// a vector keeps its capacity, so a frame that stays within it allocates nothing.
		localQueue[0].reserve(kLocalQueueSize);
		localQueue[1].reserve(kLocalQueueSize);
		localBroadcast[0].reserve(kLocalQueueSize / 16);
		localBroadcast[1].reserve(kLocalQueueSize / 16);
	}

	MessageMgr::~MessageMgr()
	{
		// EndGame still sends through the transport it got from the network manager, so it has to
		// run before ownNetworkMgr is deleted.
		EndGame();
		snapshotSenderList.RemoveAll();
		delete ownNetworkMgr;
		// A manager made later may have taken over the global pointer, which then stays as it is.
		if (TheMessageMgr == this) TheMessageMgr = nullptr;
	}

	void MessageMgr::SetPlayerConstructor(PlayerConstructor *proc, void *cookie)
	{
		playerConstructor = proc;
		playerCookie = cookie;
	}

	// Called from the player's destructor after the player has left playerList, so the walk below
	// cannot find the dying record and index it again.
	void MessageMgr::ForgetPlayer(Player *player)
	{
		Player *const *indexed = playerIndex.Find(player->playerKey);
		// If two players share a key, the index may name the other one, and then it stays right
		// without a change.
		if ((!indexed) || (*indexed != player)) return;

		// Another listed player with the key, should there be one, is what a walk of the list now finds first.
		playerIndex.Remove(player->playerKey);
		ChangePlayerIndex();
		for (Player *other = playerList.First(); other; other = other->Next())
		{
			if (other->playerKey == player->playerKey)
			{
				playerIndex.Insert(other->playerKey, other);
				break;
			}
		}
	}

	void MessageMgr::SetMaxPlayerCount(int32 count)
	{
		// The host's own player counts, so with a limit of 1 HandleConnect turns every client
		// away.
		maxPlayerCount = (count < 1) ? 1 : ((count > kMaxPlayerCount) ? kMaxPlayerCount : count);
	}

	// Makes a player, then indexes and lists it, or returns null and leaves nothing behind. It
	// does not refuse a key in use: the second player is listed, but the index goes on naming the
	// first. Callers check the key beforehand where that matters.
	Player *MessageMgr::NewPlayer(PlayerKey key, const char *name, const NetworkAddress& address)
	{
		Player *player = (playerConstructor) ? (*playerConstructor)(key, playerCookie) : new Player(key);
		if (!player)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "The player constructor made no player for key %d", key);
			return (nullptr);
		}

		// The index holds every player a game can have; only a runaway peer could fill it.
		ChangePlayerIndex();
		if ((!GetPlayer(key)) && (!playerIndex.Insert(key, player)))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "No room for another player record (key %d)", key);
			delete player;
			return (nullptr);
		}

		// Set again although the constructor was given it, because a record from a custom player
		// constructor must carry the key it is indexed under.
		player->playerKey = key;
		player->SetPlayerName(name);
		player->playerAddress = address;
		player->playerManager = this;
		playerList.Append(player);
		return (player);
	}

	void MessageMgr::DeletePlayer(Player *player)
	{
		// Cleared first, so that localPlayer does not outlive the record it points to.
		if (player == localPlayer) localPlayer = nullptr;
		delete player;
	}

	PlayerKey MessageMgr::NewPlayerKey() const
	{
		// Keys are not reused at once, so a late message for a player that left does not reach a newcomer.
		PlayerKey key = nextPlayerKey;
		for (int32 i = 0; i < kPlayerMaxClientKey; i++)
		{
			if (!GetPlayer(key)) return (key);
			// Wraps from the highest client key to 1, so the search stays among client keys. The
			// loop tries each of them once, starting at nextPlayerKey, and gives up with
			// kPlayerNone when all are taken.
			key = (key < kPlayerMaxClientKey) ? key + 1 : 1;
		}

		return (kPlayerNone);
	}

	const char *MessageMgr::GetLocalPlayerName() const
	{
		const Variable *variable = (TheEngine) ? TheEngine->GetVariable("playerName") : nullptr;
		return (((variable) && (variable->GetValue()[0] != 0)) ? variable->GetValue() : "Player");
	}

	void MessageMgr::ObservePlayerName()
	{
		Variable *variable = (TheEngine) ? TheEngine->GetVariable("playerName") : nullptr;
		if (variable) variable->AddObserver(&nameObserver);
	}

	void MessageMgr::HandleNameChange(Variable *variable, void *cookie)
	{
		MessageMgr *manager = static_cast<MessageMgr *>(cookie);
		// Without a local player there is nobody to rename. The player made later reads the
		// variable's value at that time.
		if (manager->localPlayer) manager->SetPlayerName(variable->GetValue());
	}

	EngineResult MessageMgr::BeginSinglePlayerGame()
	{
		EndGame();

		localPlayer = NewPlayer(kPlayerServer, GetLocalPlayerName(), NetworkAddress());
		if (!localPlayer) return (kMessageNoPlayer);

		// A single-player machine is its own server without a transport. Its messages pass through
		// the local queue and reach the same handlers as received ones, so game code needs no
		// second path.
		messageFlags = kMessageManagerServer | kMessageManagerSynchronized;
		ObservePlayerName();
		return (kEngineOkay);
	}

	EngineResult MessageMgr::BeginMultiplayerGame(bool host)
	{
		EndGame();

		NetworkMgr *network = TheNetworkMgr;
		if (!network) return (kNetworkNotOpen);

		EngineResult result = network->Initialize(kMaxPeerCount);
		if (result != kEngineOkay)
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "The network could not open port %u", static_cast<uint32>(network->GetOpenPortNumber()));
			return (result);
		}

		transport = network->GetTransport();

		if (host)
		{
			localPlayer = NewPlayer(kPlayerServer, GetLocalPlayerName(), network->GetLocalAddress());
			if (!localPlayer)
			{
				// The transport is open by now, and EndGame closes it again.
				EndGame();
				return (kMessageNoPlayer);
			}

			messageFlags = kMessageManagerServer | kMessageManagerMultiplayer | kMessageManagerSynchronized;
		}
		else
		{
			// A client starts without a local player and unsynchronized. AcceptConnection makes
			// the player, and the server's kMessageSynchronize sets the missing flag.
			messageFlags = kMessageManagerMultiplayer;
		}

		ObservePlayerName();
		return (kEngineOkay);
	}

	void MessageMgr::EndGame()
	{
		// Whatever is being handed over belongs to the game that ends.
		gameGeneration++;

		if (transport)
		{
			// Sends what is still queued while the peers have their addresses. ResetPeer below
			// clears both the addresses and the packets.
			FlushPeers();
			transport->Close();
			transport = nullptr;
		}

		for (NetworkPeer& peer : peerTable) ResetPeer(&peer);
		ReportSuppressed(&connectionlessThrottle, nullptr);
		connectionlessThrottle = ReportThrottle();

		for (int32 i = 0; i < 2; i++)
		{
			// ReceiveMessages may be reading one of these queues when a handler ends the game. It
			// then sees the changed gameGeneration and returns without using its offset again.
			localQueue[i].clear();
			localBroadcast[i].clear();
		}

		// Cleared before the purge, which deletes the record it points to.
		localPlayer = nullptr;
		playerList.Purge();

		nameObserver.Detach();
		messageFlags = 0;
		nextPlayerKey = 1;
		snapshotTime = 0;
	}

	EngineResult MessageMgr::Connect(const NetworkAddress& address)
	{
		if ((!Multiplayer()) || (Server()) || (!transport)) return (kNetworkNoClient);
		if ((address.address == 0) || (address.port == 0)) return (kNetworkBadAddress);

		// A client keeps its server in slot 0 and uses no other slot.
		NetworkPeer *server = &peerTable[0];
		if (server->state != PeerState::kFree) return (kNetworkBusy);

		EndRun();
		EngineResult result = transport->Connect(address, TheNetworkMgr->GetProtocol(), TheNetworkMgr->GetConnectionTimeout());
		if (result != kEngineOkay) return (result);

		// Success only means that the attempt has begun. The slot waits in kConnecting until the
		// transport reports the connection and HandleConnect moves it to kPending.
		OpenPeer(server, PeerState::kConnecting, address);
		server->playerKey = kPlayerServer;
		server->playerStamp = 0;
		server->pendingTime = 0;
		server->reportThrottle = ReportThrottle();
		return (kEngineOkay);
	}

	// The lookups and the queueing below run for every packet and every message sent, so they are inline: the
	// library's own calls to its exported functions would otherwise all go through the procedure linkage table.
	inline MessageMgr::NetworkPeer *MessageMgr::FindPeer(const NetworkAddress& address)
	{
		const int32 *index = peerAddressIndex.Find(address);
		return ((index) ? &peerTable[*index] : nullptr);
	}

	// Finds joined peers only. On a client this means that nothing can be sent to the server by
	// key until AcceptConnection has joined the server's slot.
	inline MessageMgr::NetworkPeer *MessageMgr::FindPeer(PlayerKey key)
	{
		const int32 *index = joinedPeerIndex.Find(key);
		return ((index) ? &peerTable[*index] : nullptr);
	}

	void MessageMgr::OpenPeer(NetworkPeer *peer, PeerState state, const NetworkAddress& address)
	{
		peer->state = state;
		peer->address = address;

		// The index never overflows: it holds at most one entry per peer.
		int32 index = static_cast<int32>(peer - peerTable);
		const int32 *lowest = peerAddressIndex.Find(address);
		// The entry names the lowest slot with the address. If slots 2 and 5 share one, it names
		// 2, and Unindex hands it to 5 when slot 2 is reset.
		if ((!lowest) || (index < *lowest)) peerAddressIndex.Insert(address, index);
	}

	// Expects the state the peer had before, while the peer itself is already marked free. Its
	// address and player key must still be in place, since they are what the two indexes are
	// searched by.
	void MessageMgr::UnindexPeer(const NetworkPeer *peer, PeerState state)
	{
		int32 index = static_cast<int32>(peer - peerTable);
		const NetworkAddress& address = peer->address;
		Unindex(peerAddressIndex, address, index, peerTable, [&address](const NetworkPeer& other) { return ((other.state != PeerState::kFree) && (other.address == address)); });

		if (state == PeerState::kJoined)
		{
			PlayerKey key = peer->playerKey;
			joinedPeerMask &= ~(uint64(1) << index);
			Unindex(joinedPeerIndex, key, index, peerTable, [key](const NetworkPeer& other) { return ((other.state == PeerState::kJoined) && (other.playerKey == key)); });
		}
	}

	void MessageMgr::JoinPeer(NetworkPeer *peer, PlayerKey key)
	{
		EndRun();

		peer->state = PeerState::kJoined;
		peer->playerKey = key;
		peer->playerStamp = 0;

		int32 index = static_cast<int32>(peer - peerTable);
		// Each slot has one bit in a 64-bit mask, so the peer table must not grow beyond 64
		// entries.
		joinedPeerMask |= uint64(1) << index;
		const int32 *lowest = joinedPeerIndex.Find(key);
		if ((!lowest) || (index < *lowest)) joinedPeerIndex.Insert(key, index);
	}

	// Takes the lowest free slot for a client that has connected but not yet joined. Null means
	// that the table is full, and HandleConnect then refuses the client.
	MessageMgr::NetworkPeer *MessageMgr::NewPeer(const NetworkAddress& address)
	{
		for (NetworkPeer& peer : peerTable)
		{
			if (peer.state == PeerState::kFree)
			{
				OpenPeer(&peer, PeerState::kPending, address);
				peer.playerKey = kPlayerNone;
				peer.playerStamp = 0;
				peer.pendingTime = 0;
				peer.reportThrottle = ReportThrottle();
				peer.reliableSize = 0;
				peer.unreliableSize = 0;
				queuedPeerMask &= ~(uint64(1) << (&peer - peerTable));
				return (&peer);
			}
		}

		return (nullptr);
	}

	void MessageMgr::ResetPeer(NetworkPeer *peer)
	{
		// A waiting run names its targets by slot. Left waiting, it would later be copied into a
		// slot that is free or already belongs to another connection.
		EndRun();

		// What was left out about a connection is told before the connection is forgotten.
		if (peer->state != PeerState::kFree) ReportSuppressed(&peer->reportThrottle, &peer->address);

		// The order matters: the state becomes free first, because the search for a successor goes
		// by state, and the address and key are cleared only after UnindexPeer has used them.
		PeerState state = peer->state;
		peer->state = PeerState::kFree;
		if (state != PeerState::kFree) UnindexPeer(peer, state);

		peer->pendingTime = 0;
		peer->reportThrottle = ReportThrottle();
		peer->address = NetworkAddress();
		peer->playerKey = kPlayerNone;
		peer->playerStamp = 0;
		// What was still queued is dropped here, not sent. A caller that wants it delivered
		// flushes first, as EndGame does.
		peer->reliableSize = 0;
		peer->unreliableSize = 0;
		queuedPeerMask &= ~(uint64(1) << (peer - peerTable));
	}

	int32 MessageMgr::GetPendingPeerCount() const
	{
		int32 count = 0;
		for (const NetworkPeer& peer : peerTable)
		{
			if (peer.state == PeerState::kPending) count++;
		}

		return (count);
	}

	bool MessageMgr::WriteMessage(Compressor& data, const Message& message)
	{
		MessageType type = message.GetMessageType();
		// The type is sent as one byte, so a type of 256 would arrive as 0.
		if ((type <= 0) || (type > 255)) return (false);

		data << static_cast<uint8>(type);
		if (type == kMessageController)
		{
			const ControllerMessage *controllerMessage = message.GetControllerMessage();
			if (!controllerMessage) return (false);

			// The length lets a machine without the controller step over the message.
			data << static_cast<uint16>(controllerMessage->GetControllerIndex()) << static_cast<uint8>(controllerMessage->GetControllerMessageType());
			// Holds the place of the body length, which is known only after Compress. The type,
			// index and controller type take 1 + 2 + 1 = 4 bytes, so the length lies at offset 4;
			// a body of 10 bytes brings the size to 16, and 16 - 4 - 2 = 10 is patched in.
			uint32 lengthOffset = data.GetSize();
			data << uint16(0);
			message.Compress(data);
			data.PatchUnsigned16(lengthOffset, static_cast<uint16>(data.GetSize() - lengthOffset - 2));
		}
		else
		{
			message.Compress(data);
		}

		// Overflow is tested once, after everything is written, so a caller has to discard the
		// buffer when this returns false.
		return (!data.Overflow());
	}

	// Writes one message at buffer, which must have kMaxPacketSize bytes of room. A message that
	// was written has at least its type byte, so a size of 0 can stand for failure.
	uint32 MessageMgr::CompressMessage(const Message& message, uint8 *buffer)
	{
		Compressor data(buffer, kMaxPacketSize);
		if (!WriteMessage(data, message))
		{
			if (TheEngine) TheEngine->Reportf(kReportError, "Message type %d does not fit in a packet and was not sent", message.GetMessageType());
			return (0);
		}

		return (data.GetSize());
	}

	void MessageMgr::QueueLocal(const uint8 *bytes, uint32 size)
	{
		std::vector<uint8>& queue = localQueue[localWriteQueue];
		// An entry is the size in two bytes, high byte first, and then the message. A message of
		// 300 bytes is stored behind the bytes 1 and 44.
		queue.push_back(static_cast<uint8>(size >> 8));
		queue.push_back(static_cast<uint8>(size));
		queue.insert(queue.end(), bytes, bytes + size);
	}

	inline void MessageMgr::QueuePeer(NetworkPeer *peer, uint32 size, bool reliable)
	{
		// The run holds messages sent earlier, so they go into the packet ahead of this one.
		// Otherwise the peer would read them in the wrong order.
		EndRun();

		uint32 *used = (reliable) ? &peer->reliableSize : &peer->unreliableSize;
		// The used size never passes kMaxPacketSize, so the subtraction cannot wrap. FlushPeer
		// sets both sizes to zero, the one behind this pointer included, and the copy then starts
		// at the front of the packet.
		if (size > kMaxPacketSize - *used) FlushPeer(peer);

		uint8 *packet = (reliable) ? peer->reliableData : peer->unreliableData;
		std::memcpy(packet + *used, messageBuffer, size);
		*used += size;
		queuedPeerMask |= uint64(1) << (peer - peerTable);
	}

	// Gives a new client the first count reliable broadcasts of the current write queue. They were
	// sent before the client joined, so it did not get them, and this machine handles its own
	// copies only in the next frame, so the initial state does not show their effect either.
	void MessageMgr::ForwardBroadcasts(NetworkPeer *peer, size_t count)
	{
		const std::vector<uint8>& queue = localQueue[localWriteQueue];
		const std::vector<uint32>& start = localBroadcast[localWriteQueue];
		for (size_t i = 0; (i < count) && (i < start.size()); i++)
		{
			// The offset points at the entry's two size bytes, and the message starts behind them.
			uint32 offset = start[i];
			uint32 size = (static_cast<uint32>(queue[offset]) << 8) | queue[offset + 1];
			// QueuePeer takes its bytes from messageBuffer, so the message has to pass through it.
			std::memcpy(messageBuffer, queue.data() + offset + 2, size);
			QueuePeer(peer, size, true);
		}
	}

	uint32 MessageMgr::AppendRun(const Message& message, uint64 mask, bool reliable)
	{
		// A run goes to one set of peers in one kind of packet, and keeps room for the largest message.
		if ((runCount != 0) && ((mask != runMask) || (reliable != runReliable) || (runCount == kMaxRunMessages) || (kRunCapacity - runSize < kMaxPacketSize))) FlushRun();

		// Written directly behind the earlier messages. If it fails, runSize has not moved, and
		// the next message overwrites the partial bytes.
		uint32 size = CompressMessage(message, runData + runSize);
		if (size == 0) return (0);

		runMask = mask;
		runReliable = reliable;
		runSize += size;
		// Stores where each message ends, counted from the start of the run: messages of 10, 20
		// and 5 bytes give 10, 30 and 35. The offsets are 16 bits wide, which bounds the run's
		// capacity.
		runEnd[runCount++] = static_cast<uint16>(runSize);
		return (size);
	}

	void MessageMgr::FlushRun()
	{
		// Emptied first: a peer's packet that fills up is flushed on the way.
		int32 count = runCount;
		uint32 total = runSize;
		runCount = 0;
		runSize = 0;

		bool reliable = runReliable;
		for (uint64 mask = runMask; mask != 0; mask &= mask - 1)
		{
			// The loop clears the lowest set bit after each pass, so a mask of binary 1010 visits
			// slots 1 and 3.
			NetworkPeer *peer = &peerTable[std::countr_zero(mask)];
			uint32 *used = (reliable) ? &peer->reliableSize : &peer->unreliableSize;
			uint8 *packet = (reliable) ? peer->reliableData : peer->unreliableData;

			// The messages that still fit go in one copy; one that does not fit sends the peer's packets first.
			uint32 start = 0;
			const uint16 *next = runEnd;
			const uint16 *end = runEnd + count;
			while (next != end)
			{
				uint32 room = kMaxPacketSize - *used;
				// Finds the first message end that lies beyond the room left. With ends 10, 30 and
				// 35, start 0 and room 32, stop points at 35, and the 30 bytes before it are
				// copied. Messages are never split, since a packet must hold whole ones.
				const uint16 *stop = (total - start <= room) ? end : std::upper_bound(next, end, start + room);
				if (stop == next)
				{
					// Not even the next message fits. After the flush the packet is empty, and a
					// message is no larger than a packet, so the next pass copies at least one and
					// the loop comes to its end.
					FlushPeer(peer);
					continue;
				}

				uint32 last = stop[-1];
				std::memcpy(packet + *used, runData + start, last - start);
				*used += last - start;
				start = last;
				next = stop;
			}
		}

		// Every peer of the run ends with some of it in its packet.
		queuedPeerMask |= runMask;
	}

	void MessageMgr::FlushPeer(NetworkPeer *peer)
	{
		// The run may hold messages for this peer that belong in the packets about to go. When
		// FlushRun itself calls this, it has already marked the run empty, so the copy does not
		// start over.
		EndRun();

		if (transport)
		{
			if (peer->reliableSize != 0) transport->Send(peer->address, peer->reliableData, peer->reliableSize, true);
			if (peer->unreliableSize != 0) transport->Send(peer->address, peer->unreliableData, peer->unreliableSize, false);
		}

		peer->reliableSize = 0;
		peer->unreliableSize = 0;
		queuedPeerMask &= ~(uint64(1) << (peer - peerTable));
	}

	void MessageMgr::FlushPeers()
	{
		EndRun();

		// Sending calls out to nobody, so nothing is queued during the walk; a peer with nothing queued sends nothing.
		for (uint64 mask = queuedPeerMask; mask != 0; mask &= mask - 1)
		{
			NetworkPeer *peer = &peerTable[std::countr_zero(mask)];
			if ((peer->state == PeerState::kPending) || (peer->state == PeerState::kJoined)) FlushPeer(peer);
		}
	}

	// Sends to one player by key. This machine's own player is served from the local queue, and
	// the message is handled in the next ReceiveMessages. False means that the message was neither
	// queued nor sent.
	bool MessageMgr::SendMessage(PlayerKey key, const Message& message)
	{
		if (messageFlags == 0) return (false);

		NetworkPeer *peer = nullptr;
		if ((!localPlayer) || (key != localPlayer->playerKey))
		{
			// A server reaches its joined clients, while a client reaches nobody but the server.
			// Another client's key is refused here.
			peer = (Server()) ? FindPeer(key) : ((key == kPlayerServer) ? FindPeer(kPlayerServer) : nullptr);
			if (!peer) return (false);
		}

		uint32 size = CompressMessage(message);
		if (size == 0) return (false);

		if (peer) QueuePeer(peer, size, (message.GetMessageFlags() & kMessageUnreliable) == 0);
		else QueueLocal(messageBuffer, size);
		return (true);
	}

	// On a client the only joined peer is the server, so there the message goes to the server and
	// to this machine, not to the other clients.
	void MessageMgr::SendMessageAll(const Message& message)
	{
		if (messageFlags == 0) return;

		// The joined peers get the message through the run, this machine from the same bytes.
		bool reliable = ((message.GetMessageFlags() & kMessageUnreliable) == 0);
		uint32 size = (joinedPeerMask != 0) ? AppendRun(message, joinedPeerMask, reliable) : CompressMessage(message);
		if (size == 0) return;

		// Notes where the entry will start, so it has to come before QueueLocal appends it.
		// Unreliable messages are not noted, and ForwardBroadcasts therefore does not repeat them
		// for a new client.
		if (reliable) localBroadcast[localWriteQueue].push_back(static_cast<uint32>(localQueue[localWriteQueue].size()));
		// A message just appended to the run ends at runSize, so it starts size bytes before that.
		QueueLocal((joinedPeerMask != 0) ? runData + runSize - size : messageBuffer, size);
	}

	void MessageMgr::SendMessageClients(const Message& message, const Player *exclude)
	{
		if ((!Server()) || (!Multiplayer())) return;

		uint64 targets = joinedPeerMask;
		if (exclude)
		{
			for (uint64 mask = joinedPeerMask; mask != 0; mask &= mask - 1)
			{
				int32 index = std::countr_zero(mask);
				// Compares keys, not records, and does not stop at the first match, so each slot
				// with the excluded key is left out.
				if (peerTable[index].playerKey == exclude->playerKey) targets &= ~(uint64(1) << index);
			}
		}

		// Without a peer to reach, the message is not even written.
		if (targets != 0) AppendRun(message, targets, (message.GetMessageFlags() & kMessageUnreliable) == 0);
	}

	bool MessageMgr::SendConnectionlessMessage(const NetworkAddress& address, const Message& message)
	{
		if (!transport) return (false);

		// What was queued before goes out before this.
		EndRun();
		uint32 size = CompressMessage(message);
		return ((size != 0) && (transport->SendConnectionless(address, messageBuffer, size)));
	}

	void MessageMgr::BroadcastServerQuery()
	{
		if ((!transport) || (!TheNetworkMgr)) return;

		// Goes to the query port on the broadcast address. A multiplayer server that gets the
		// query compares the protocol value and raises kConnectionQueryReceived, and the answer is
		// up to its application.
		NetworkAddress address(TheNetworkMgr->GetBroadcastAddress(), TheNetworkMgr->GetQueryPortNumber());
		SendConnectionlessMessage(address, ServerQueryMessage(TheNetworkMgr->GetProtocol()));
	}

	bool MessageMgr::SendChatMessage(const char *text)
	{
		if ((!localPlayer) || (!text) || (text[0] == 0)) return (false);

		PlayerTextMessage message(kMessageChat, localPlayer->playerKey, text);

		// A client's line comes back from the server with the others', so every machine shows the same order.
		if (Server())
		{
			SendMessageAll(message);
			return (true);
		}

		return (SendMessage(kPlayerServer, message));
	}

	// Does not change the player record itself. On a server the new name takes effect when the
	// local copy is handled in the next frame, on a client when the server's copy comes back.
	bool MessageMgr::SetPlayerName(const char *name)
	{
		if ((!localPlayer) || (!name)) return (false);

		PlayerTextMessage message(kMessagePlayerRename, localPlayer->playerKey, name);
		if (Server())
		{
			SendMessageAll(message);
			return (true);
		}

		return (SendMessage(kPlayerServer, message));
	}

	// Reads four decimal parts and an optional port, and writes *address only when the whole text
	// fits. Without a port the result has port 0, which Connect refuses.
	bool MessageMgr::StringToAddress(const char *text, NetworkAddress *address)
	{
		if (!text) return (false);

		uint32 value = 0;
		const char *p = text;
		for (int32 part = 0; part < 4; part++)
		{
			// Steps over the dot between parts. At the end of the text the terminator is not a
			// dot, so the method returns before it reads beyond it.
			if ((part != 0) && (*p++ != '.')) return (false);

			uint32 number = 0;
			int32 digits = 0;
			while ((*p >= '0') && (*p <= '9'))
			{
				// Three digits keep the number at 999 or less, so it cannot overflow before the
				// range test below.
				if (++digits > 3) return (false);
				number = number * 10 + static_cast<uint32>(*p++ - '0');
			}

			if ((digits == 0) || (number > 255)) return (false);
			// The first part ends up in the highest byte: the parts 1, 2, 3 and 4 give 0x01020304.
			value = (value << 8) | number;
		}

		uint32 port = 0;
		if (*p == ':')
		{
			p++;
			int32 digits = 0;
			while ((*p >= '0') && (*p <= '9'))
			{
				// Five digits reach 99999 at most, which fits in 32 bits. The test below then cuts
				// off at 65535.
				if (++digits > 5) return (false);
				port = port * 10 + static_cast<uint32>(*p++ - '0');
			}

			if ((digits == 0) || (port > 65535)) return (false);
		}

		// Anything left over, even a space, makes the whole text invalid.
		if (*p != 0) return (false);

		*address = NetworkAddress(value, static_cast<uint16>(port));
		return (true);
	}

	NetworkAddressText MessageMgr::AddressToString(const NetworkAddress& address, bool includePort)
	{
		NetworkAddressText result;
		uint32 a = address.address;
		if (includePort)
		{
			// Prints the highest byte first, which matches the order StringToAddress reads.
			std::snprintf(result.text, sizeof(result.text), "%u.%u.%u.%u:%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF, static_cast<uint32>(address.port));
		}
		else
		{
			std::snprintf(result.text, sizeof(result.text), "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
		}

		return (result);
	}

	void MessageMgr::ReceiveMessages()
	{
		uint32 generation = gameGeneration;

		// What this machine sent itself last frame; what it sends now waits for the next frame.
		int32 readQueue = localWriteQueue;
		std::vector<uint8>& queue = localQueue[readQueue];
		// Swapped before the first message is handled. A handler that sends to this machine then
		// appends to the other vector, not to the one whose bytes are being read, which might move
		// in memory as it grows.
		localWriteQueue ^= 1;

		uint32 offset = 0;
		while (offset + 2 <= queue.size())
		{
			uint32 size = (static_cast<uint32>(queue[offset]) << 8) | queue[offset + 1];
			offset += 2;
			ProcessPacket(MessageSource::kLocal, NetworkAddress(), queue.data() + offset, size);
			offset += size;
			// EndGame has emptied the queue by now, so the offset means nothing any more.
			if (gameGeneration != generation) return;
		}

		queue.clear();
		localBroadcast[readQueue].clear();

		queryCount = 0;
		TransportEvent event;
		// The transport is tested on every pass because a handler can close it. The limit keeps a
		// flood of events from holding up the frame; the rest is left to later polls.
		for (int32 i = 0; (i < kMaxEventsPerFrame) && (transport) && (transport->Poll(&event)); i++)
		{
			HandleTransportEvent(event);
			if (gameGeneration != generation) return;
		}

		// Runs after the events, so that a client whose introduction arrived in this frame has
		// joined before its waiting time is judged.
		if (transport) UpdatePeers((TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : TimeMgr::kDefaultFrameTime);
	}

	void MessageMgr::UpdatePeers(int32 dt)
	{
		EndRun();

		AgeReports(&connectionlessThrottle, dt, nullptr);

		// A connection that has not become a player within the connection time-out is ended: on a server a silent
		// client would hold a player slot, on a client a server that never accepts would keep it waiting.
		if (!TheNetworkMgr) return;

		int32 timeout = TheNetworkMgr->GetConnectionTimeout();
		uint32 generation = gameGeneration;
		for (NetworkPeer& peer : peerTable)
		{
			if (peer.state == PeerState::kFree) continue;

			AgeReports(&peer.reportThrottle, dt, &peer.address);
			// Time is added only while the peer is pending, because the first test skips the
			// addition for other states. With a time-out of 5000 and steps of 50, the connection
			// ends on the 100th call.
			if ((peer.state != PeerState::kPending) || ((peer.pendingTime += dt) < timeout)) continue;

			// Copied, because resetting the peer clears its address before the event that reports
			// it.
			NetworkAddress address = peer.address;
			transport->Disconnect(address, kDisconnectTimedOut);
			if (Server())
			{
				RemoveClient(&peer, true);
			}
			else
			{
				ResetPeer(&peer);
				int32 reason = kConnectionFailedTimedOut;
				if (TheApplication) TheApplication->HandleConnectionEvent(kConnectionAttemptFailed, address, &reason);
			}

			// The application was just told and may have ended the game, in which case the peer
			// table is no longer the one this walk began with.
			if (gameGeneration != generation) return;
		}
	}

	// Each connection has its own throttle, so one noisy peer does not use up the lines of
	// another. Connectionless senders and addresses without a peer share a single one, and this
	// machine's own messages are not limited.
	bool MessageMgr::ReportAllowed(MessageSource source, const NetworkAddress& address)
	{
		if (source == MessageSource::kLocal) return (true);

		NetworkPeer *peer = (source != MessageSource::kConnectionless) ? FindPeer(address) : nullptr;
		ReportThrottle *throttle = (peer) ? &peer->reportThrottle : &connectionlessThrottle;
		return (throttle->Take());
	}

	inline void MessageMgr::AgeReports(ReportThrottle *throttle, int32 dt, const NetworkAddress *address)
	{
		if (!throttle->Age(dt)) return;

		// The lines left out are reported before the throttle starts afresh.
		ReportSuppressed(throttle, address);
		throttle->Reset();
	}

	void MessageMgr::ReportSuppressed(ReportThrottle *throttle, const NetworkAddress *address)
	{
		int32 leftOut = throttle->GetLeftOutCount();
		// Without an engine to report to, the count is kept, so a later call can still tell it.
		if ((leftOut == 0) || (!TheEngine)) return;

		if (address)
		{
			NetworkAddressText text = AddressToString(*address, true);
			TheEngine->Reportf(kReportError, "Left out %d more error lines about %s", leftOut, text.text);
		}
		else
		{
			TheEngine->Reportf(kReportError, "Left out %d more error lines about connectionless traffic", leftOut);
		}

		throttle->ClearLeftOutCount();
	}

	void MessageMgr::SendMessages()
	{
		if (Server())
		{
			snapshotTime += (TheTimeMgr) ? TheTimeMgr->GetDeltaTime() : TimeMgr::kDefaultFrameTime;
			// With an interval of 50 and a time of 120, one snapshot goes out and 20 carries over
			// to the next frame. The interval must not be zero, since the remainder divides by it.
			if (snapshotTime >= snapshotInterval)
			{
				// A long frame sends one snapshot, not a burst of them.
				snapshotTime %= snapshotInterval;

				SnapshotSender *sender = snapshotSenderList.First();
				while (sender)
				{
					// Read before the call, in case the sender leaves the list while it sends its
					// snapshot.
					SnapshotSender *next = sender->Next();
					sender->SendSnapshot();
					sender = next;
				}
			}
		}

		if (transport)
		{
			// Comes after the snapshots, so that they leave in the same frame.
			FlushPeers();
			transport->Flush();
		}
	}

	void MessageMgr::HandleTransportEvent(const TransportEvent& event)
	{
		// The transport hears of nothing for a peer before what was queued for it earlier.
		EndRun();

		switch (event.type)
		{
			case TransportEventType::kConnected:

				HandleConnect(event);
				break;

			case TransportEventType::kDisconnected:

				HandleDisconnect(event);
				break;

			case TransportEventType::kPacket:
			{
				NetworkPeer *peer = FindPeer(event.address);
				// Packets from an address without a peer, or before the connection is open, are
				// ignored. What counts as the source follows from this machine's role: a server
				// hears clients, and a client hears its server.
				if ((peer) && (peer->state != PeerState::kConnecting)) ReceivePacket((Server()) ? MessageSource::kClient : MessageSource::kServer, event, peer);
				break;
			}

			case TransportEventType::kConnectionless:

				ReceivePacket(MessageSource::kConnectionless, event, nullptr);
				break;

			default:

				break;
		}
	}

	// Inline with the other steps every packet and every message takes, for the same reason as the lookups above.
	inline void MessageMgr::ReceivePacket(MessageSource source, const TransportEvent& event, NetworkPeer *peer)
	{
		// No machine of ours sends more in one packet, so a larger one is not read at all.
		if (event.packetSize > kMaxPacketSize)
		{
			if ((TheEngine) && (ReportAllowed(source, event.address)))
			{
				NetworkAddressText text = AddressToString(event.address, true);
				TheEngine->Reportf(kReportError, "Dropped a packet of %u bytes from %s: larger than any packet of this game", event.packetSize, text.text);
			}

			return;
		}

		ProcessPacket(source, event.address, event.packetData, event.packetSize, peer);
	}

	void MessageMgr::HandleConnect(const TransportEvent& event)
	{
		if (Server())
		{
			if (!event.incoming) return;

			// The event carries the protocol value the client handed to its transport in Connect.
			// The two must be equal before a slot is spent on the client.
			if (event.data != TheNetworkMgr->GetProtocol())
			{
				// The reason reaches the client as the data of its disconnect event, and
				// HandleDisconnect there passes it on to the application.
				transport->Disconnect(event.address, kConnectionFailedProtocol);
				return;
			}

			// The server's own player counts, and so do clients that have connected but not yet joined.
			NetworkPeer *peer = (GetPlayerCount() + GetPendingPeerCount() < maxPlayerCount) ? NewPeer(event.address) : nullptr;
			if (!peer)
			{
				transport->Disconnect(event.address, kConnectionFailedFull);
				return;
			}

			if (TheApplication) TheApplication->HandleConnectionEvent(kConnectionClientOpened, event.address, nullptr);
			return;
		}

		NetworkPeer *server = &peerTable[0];
		if ((!event.incoming) && (server->state == PeerState::kConnecting) && (server->address == event.address))
		{
			// From here on the waiting time in UpdatePeers runs, until AcceptConnection joins the
			// slot.
			server->state = PeerState::kPending;
			// SendMessage finds only joined peers, so the introduction is queued on the slot
			// directly and sent at once.
			uint32 size = CompressMessage(ClientInfoMessage(GetLocalPlayerName()));
			if (size != 0) QueuePeer(server, size, true);
			FlushPeer(server);
			transport->Flush();
			return;
		}

		// A client accepts no connection except the one it asked for, so others are closed again.
		transport->Disconnect(event.address, kConnectionFailedNotServer);
	}

	void MessageMgr::HandleDisconnect(const TransportEvent& event)
	{
		NetworkPeer *peer = FindPeer(event.address);
		// A connection that was refused, or that UpdatePeers has already ended, has no peer left
		// to remove.
		if (!peer) return;

		if (Server())
		{
			RemoveClient(peer, event.data == kDisconnectTimedOut);
			return;
		}

		// Read before ResetPeer sets the state to free. It decides whether the application hears
		// of a lost server or of an attempt that failed.
		bool joined = (peer->state == PeerState::kJoined);
		ResetPeer(peer);

		if (TheApplication)
		{
			if (joined)
			{
				TheApplication->HandleConnectionEvent((event.data == kDisconnectTimedOut) ? kConnectionServerTimedOut : kConnectionServerClosed, event.address, nullptr);
			}
			else
			{
				// Only values in the range of known failures are passed on. Other values are
				// reported as a time-out.
				int32 reason = ((event.data >= kConnectionFailedProtocol) && (event.data <= kConnectionFailedFull)) ? static_cast<int32>(event.data) : static_cast<int32>(kConnectionFailedTimedOut);
				TheApplication->HandleConnectionEvent(kConnectionAttemptFailed, event.address, &reason);
			}
		}
	}

	// Frees the slot first, then tells the application, then the other clients, and deletes the
	// player last, so that the player handler still gets a whole record. A client that had not
	// joined has no player, and only the connection event is raised.
	void MessageMgr::RemoveClient(NetworkPeer *peer, bool timedOut)
	{
		NetworkAddress address = peer->address;
		PlayerKey key = (peer->state == PeerState::kJoined) ? peer->playerKey : kPlayerNone;

		// Nothing more is queued for a machine that is gone.
		ResetPeer(peer);

		uint32 generation = gameGeneration;
		if (TheApplication) TheApplication->HandleConnectionEvent((timedOut) ? kConnectionClientTimedOut : kConnectionClientClosed, address, nullptr);
		if (gameGeneration != generation) return;

		// Looked up after the connection event, because its handler may have removed the player.
		Player *player = (key != kPlayerNone) ? GetPlayer(key) : nullptr;
		if (!player) return;

		PlayerEvent event = (timedOut) ? kPlayerTimedOut : kPlayerDisconnected;
		if (TheApplication) TheApplication->HandlePlayerEvent(event, player, nullptr);
		if (gameGeneration != generation) return;

		SendMessageClients(PlayerKeyMessage(kMessagePlayerLeft, key, event), player);
		DeletePlayer(player);
	}

	// Keeps the result of the last key lookup on the peer and uses it again while playerIndexStamp
	// stands still. A change to the player index must therefore come with a new stamp, or this
	// could return a deleted player.
	inline Player *MessageMgr::GetPeerPlayer(NetworkPeer *peer)
	{
		if (peer->playerStamp != playerIndexStamp)
		{
			peer->player = GetPlayer(peer->playerKey);
			peer->playerStamp = playerIndexStamp;
		}

		return (peer->player);
	}

	inline Player *MessageMgr::GetSender(MessageSource source, const NetworkAddress& address, NetworkPeer **peer)
	{
		switch (source)
		{
			case MessageSource::kLocal:

				return (localPlayer);

			case MessageSource::kServer:

				// Null until the server's own kMessagePlayerJoined has arrived, since that message
				// makes the server's record on a client.
				return (GetPlayer(kPlayerServer));

			case MessageSource::kClient:
			{
				// No peer opens while a packet is handled, so one still open with the address is still the lowest.
				NetworkPeer *p = *peer;
				if ((!p) || (p->state == PeerState::kFree) || (!(p->address == address))) *peer = p = FindPeer(address);
				// A client that is still pending has no player, so its sender is null. Game
				// messages are refused on that account, while its introduction depends on it.
				return (((p) && (p->state == PeerState::kJoined)) ? GetPeerPlayer(p) : nullptr);
			}

			default:

				break;
		}

		return (nullptr);
	}

	inline void MessageMgr::ProcessPacket(MessageSource source, const NetworkAddress& address, const uint8 *bytes, uint32 size, NetworkPeer *peer)
	{
		uint32 generation = gameGeneration;
		Decompressor data(bytes, size);
		while (data.GetRemaining() != 0)
		{
			uint8 type;
			data >> type;

			// Found again for every message: one earlier in the packet may have made the sender a player.
			Player *sender = GetSender(source, address, &peer);

			// Types below kMessageBaseCount belong to the engine, and the rest are built and
			// received by the application.
			bool okay = (type < kMessageBaseCount) ? ProcessEngineMessage(type, data, source, sender, address) : ProcessGameMessage(type, data, source, sender, address);
			// Tested before the result is used. If the game has ended, neither the rest of the
			// packet nor an error about it matters.
			if (gameGeneration != generation) return;

			if (!okay)
			{
				// Messages carry no length, so nothing after a bad one can be found again.
				if ((!TheEngine) || (!ReportAllowed(source, address))) return;

				NetworkAddressText text = AddressToString(address, true);
				const char *origin = (source == MessageSource::kLocal) ? "this machine" : text.text;
				TheEngine->Reportf(kReportError, "Dropped a message of type %u from %s and the rest of its packet: unknown or malformed", static_cast<uint32>(type), origin);
				return;
			}
		}
	}

	inline bool MessageMgr::ProcessGameMessage(MessageType type, Decompressor& data, MessageSource source, Player *sender, const NetworkAddress& address)
	{
		// A client that has not joined speaks for no player. Datagrams without a connection reach the game only while
		// this machine looks for a server, so nobody can feed a connected game from outside its connections.
		if ((source == MessageSource::kClient) && (!sender)) return (false);
		if ((source == MessageSource::kConnectionless) && ((Server()) || (!Multiplayer()) || (peerTable[0].state == PeerState::kJoined))) return (false);
		if (!TheApplication) return (false);

		Message *message = TheApplication->ConstructMessage(type, data);
		if (!message) return (false);

		// Both are asked, because a message class may return true although one of its reads
		// failed.
		bool valid = ((message->Decompress(data)) && (!data.Failed()));
		if (valid) TheApplication->ReceiveMessage(sender, address, message);

		// The message lives only for the call to ReceiveMessage, so the application has to copy
		// what it wants to keep.
		delete message;
		return (valid);
	}

	// Returns false for an unknown type or a body that cannot be read. A well-formed message from
	// the wrong source is read to its end and then ignored with true, so that the messages behind
	// it in the packet are still found.
	bool MessageMgr::ProcessEngineMessage(MessageType type, Decompressor& data, MessageSource source, Player *sender, const NetworkAddress& address)
	{
		uint32 generation = gameGeneration;
		switch (type)
		{
			case kMessageServerQuery:
			{
				ServerQueryMessage message;
				if (!message.Decompress(data)) return (false);

				// A flood of queries gets a bounded number of answers per frame.
				if ((source == MessageSource::kConnectionless) && (Server()) && (Multiplayer()) && (message.GetProtocol() == TheNetworkMgr->GetProtocol()) && (queryCount < kMaxQueriesPerFrame))
				{
					queryCount++;
					if (TheApplication) TheApplication->HandleConnectionEvent(kConnectionQueryReceived, address, nullptr);
				}

				return (true);
			}

			case kMessageClientInfo:
			{
				ClientInfoMessage message;
				if (!message.Decompress(data)) return (false);

				// A sender means that the client has already joined, so a repeated introduction
				// does not make a second player.
				if ((source == MessageSource::kClient) && (!sender))
				{
					NetworkPeer *peer = FindPeer(address);
					if ((peer) && (peer->state == PeerState::kPending)) JoinClient(peer, message.GetPlayerName());
				}

				return (true);
			}

			case kMessageConnectionAccepted:
			{
				PlayerKeyMessage message(kMessageConnectionAccepted);
				if (!message.Decompress(data)) return (false);

				if (source == MessageSource::kServer) AcceptConnection(message.GetPlayerKey());
				return (true);
			}

			case kMessagePlayerJoined:
			{
				PlayerTextMessage message(kMessagePlayerJoined);
				if (!message.Decompress(data)) return (false);

				PlayerKey key = message.GetPlayerKey();
				bool validKey = ((key == kPlayerServer) || ((key >= 1) && (key <= kPlayerMaxClientKey)));
				// A server that names more players than a game holds is not believed beyond that.
				if ((source == MessageSource::kServer) && (localPlayer) && (validKey) && (!GetPlayer(key)) && (GetPlayerCount() < kMaxPlayerCount))
				{
					// A client is connected to the server alone, so only the server's record gets
					// an address.
					Player *player = NewPlayer(key, message.GetText(), (key == kPlayerServer) ? address : NetworkAddress());
					if ((player) && (TheApplication)) TheApplication->HandlePlayerEvent(kPlayerConnected, player, nullptr);
				}

				return (true);
			}

			case kMessagePlayerLeft:
			{
				PlayerKeyMessage message(kMessagePlayerLeft);
				if (!message.Decompress(data)) return (false);

				// The server's record and our own go only with the game.
				Player *player = (source == MessageSource::kServer) ? GetPlayer(message.GetPlayerKey()) : nullptr;
				if ((player) && (player != localPlayer) && (player->playerKey != kPlayerServer))
				{
					// The value comes from the network, so anything other than kPlayerTimedOut is
					// taken as a plain disconnect.
					PlayerEvent event = (message.GetValue() == kPlayerTimedOut) ? kPlayerTimedOut : kPlayerDisconnected;
					if (TheApplication) TheApplication->HandlePlayerEvent(event, player, nullptr);
					if (gameGeneration == generation) DeletePlayer(player);
				}

				return (true);
			}

			case kMessageSynchronize:
			{
				// The flag makes this happen once: a second message raises no second event. Before
				// the connection is accepted there is no local player, and the message is ignored.
				if ((source == MessageSource::kServer) && (localPlayer) && (!Synchronized()))
				{
					messageFlags |= kMessageManagerSynchronized;
					if (TheApplication) TheApplication->HandleGameEvent(kGameSynchronized, nullptr);
				}

				return (true);
			}

			case kMessageChat:
			case kMessagePlayerRename:
			{
				PlayerTextMessage message(type);
				if (!message.Decompress(data)) return (false);

				// A client speaks only for itself: the server takes the sender, never the key in the message.
				Player *speaker = (source == MessageSource::kServer) ? GetPlayer(message.GetPlayerKey()) : sender;
				if ((source == MessageSource::kConnectionless) || (!speaker)) return (true);

				// Nobody is left out, so the speaker gets its own line or name back as well. The
				// copy carries the key of the connection's player, whatever key the client wrote.
				if (source == MessageSource::kClient) SendMessageClients(PlayerTextMessage(type, speaker->playerKey, message.GetText()));

				if (type == kMessageChat)
				{
					if (TheApplication) TheApplication->HandlePlayerEvent(kPlayerChatReceived, speaker, message.GetText());
				}
				else
				{
					char previous[kMaxPlayerNameLength + 1];
					// The event reports the old name, so it is copied before SetPlayerName
					// overwrites it.
					Text::CopyText(speaker->GetPlayerName(), previous, kMaxPlayerNameLength);
					speaker->SetPlayerName(message.GetText());
					if (TheApplication) TheApplication->HandlePlayerEvent(kPlayerRenamed, speaker, previous);
				}

				return (true);
			}

			case kMessageController:

				return (ProcessControllerMessage(data, source));

			default:

				break;
		}

		return (false);
	}

	// Turns a pending client into a player. The client is sent its key, the other players, the
	// state of the world, the broadcasts it missed and at last the synchronize message, and it
	// depends on that order.
	void MessageMgr::JoinClient(NetworkPeer *peer, const char *name)
	{
		PlayerKey key = NewPlayerKey();
		Player *player = (key != kPlayerNone) ? NewPlayer(key, name, peer->address) : nullptr;
		if (!player)
		{
			transport->Disconnect(peer->address, kConnectionFailedFull);
			ResetPeer(peer);
			return;
		}

		// Moves on past the key just given, so that it is not handed out again until the others
		// have had their turn.
		nextPlayerKey = (key < kPlayerMaxClientKey) ? key + 1 : 1;
		JoinPeer(peer, key);

		// Counted right after the peer has joined. Broadcasts sent from here on, by the handlers
		// below for example, reach it directly, so only the earlier ones are owed.
		size_t owed = localBroadcast[localWriteQueue].size();
		uint32 generation = gameGeneration;
		// Has to be the first message, because the client ignores kMessagePlayerJoined and
		// kMessageSynchronize until this one has given it a local player.
		SendMessage(key, PlayerKeyMessage(kMessageConnectionAccepted, key));
		if (TheApplication) TheApplication->HandlePlayerEvent(kPlayerConnected, player, nullptr);
		if (gameGeneration != generation) return;

		SendMessageClients(PlayerTextMessage(kMessagePlayerJoined, key, player->GetPlayerName()), player);
		for (const Player *other = playerList.First(); other; other = other->Next())
		{
			// The host's own player is in the list too, and this is how the client gets its record
			// of the server.
			if (other != player) SendMessage(key, PlayerTextMessage(kMessagePlayerJoined, other->playerKey, other->GetPlayerName()));
		}

		if (TheApplication) TheApplication->HandlePlayerEvent(kPlayerInitialized, player, nullptr);
		// The handler may have removed the player even though the game goes on, so the key must
		// still lead to the same record.
		if ((gameGeneration != generation) || (GetPlayer(key) != player)) return;

		SendInitialState(player);
		// Follows the initial state, because these messages change that state and would be undone
		// or misapplied if they came before it.
		ForwardBroadcasts(peer, owed);
		SendMessage(key, Message(kMessageSynchronize));
	}

	void MessageMgr::AcceptConnection(PlayerKey key)
	{
		NetworkPeer *server = &peerTable[0];
		// A second acceptance finds the slot already joined and is ignored. The range keeps the
		// server from giving this client a key that is not a client's.
		if ((server->state != PeerState::kPending) || (key < 1) || (key > kPlayerMaxClientKey)) return;

		NetworkAddress address = server->address;
		localPlayer = NewPlayer(key, GetLocalPlayerName(), TheNetworkMgr->GetLocalAddress());
		if (!localPlayer)
		{
			transport->Disconnect(address, kDisconnectClosed);
			ResetPeer(server);
			int32 reason = kConnectionFailedTimedOut;
			if (TheApplication) TheApplication->HandleConnectionEvent(kConnectionAttemptFailed, address, &reason);
			return;
		}

		// The slot keeps the server's key from Connect. The key in the message is this machine's
		// own and belongs to the local player.
		JoinPeer(server, server->playerKey);
		if (TheApplication) TheApplication->HandleConnectionEvent(kConnectionServerAccepted, address, nullptr);
	}

	bool MessageMgr::ProcessControllerMessage(Decompressor& data, MessageSource source)
	{
		uint16 index;
		uint8 type;
		uint16 length;
		data >> index >> type >> length;
		// Cuts the body out of the packet by its length, so that data already stands at the next
		// message when this one is skipped below.
		Decompressor body = data.Subrange(length);
		if (data.Failed()) return (false);

		// Controllers are commanded by the server (and by this machine itself), never by a client or a stranger.
		if ((source == MessageSource::kClient) || (source == MessageSource::kConnectionless)) return (true);

		// A controller this machine does not have (yet, or any longer) is no fault of the packet.
		World *world = (TheWorldMgr) ? TheWorldMgr->GetWorld() : nullptr;
		Controller *controller = (world) ? world->GetController(index) : nullptr;
		if (!controller) return (true);

		ControllerMessage *message = (type == kControllerMessageDeleteNode) ? new ControllerMessage(type, index) : controller->ConstructMessage(type);
		if (!message) return (false);

		message->SetControllerIndex(index);
		// The body has to be used up exactly. Bytes left over mean that the two machines do not
		// agree on its layout.
		bool valid = ((message->Decompress(body)) && (!body.Failed()) && (body.GetRemaining() == 0));
		if (valid)
		{
			if (type == kControllerMessageDeleteNode)
			{
				// The node takes its controller with it.
				delete controller->GetTargetNode();
			}
			else
			{
				// The message is only lent: it is deleted below, so the controller must not keep
				// the pointer.
				controller->ReceiveMessage(message);
			}
		}

		delete message;
		return (valid);
	}

	// Lets every controller in the world describe itself to the new player. Without a world there
	// is nothing to describe, and the client is synchronized all the same.
	void MessageMgr::SendInitialState(Player *player)
	{
		World *world = (TheWorldMgr) ? TheWorldMgr->GetWorld() : nullptr;
		if (!world) return;

		for (Controller *controller = world->GetControllerList().First(); controller; controller = WorldList<Controller>::Next(controller))
		{
			controller->SendInitialStateMessages(player);
		}
	}
}
