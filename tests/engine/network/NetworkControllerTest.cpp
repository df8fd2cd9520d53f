/*
 * Controller messages are followed here from their wire bytes to the controllers that take them,
 * on a server and on a client. Before a test body runs, the fixture puts a world manager of its
 * own in the global pointer and loads a world with controllers 5 and 6. The tests then send
 * through the message manager or inject packets as a remote machine, run a frame, and look at what
 * each controller recorded, what went to the clients and how many error lines were written.
 * Nothing is applied before the frame runs, so checks made ahead of it expect no change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/C4Controller.h"
#include "network/C4ControllerMessage.h"
#include "world/C4Node.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

#include "support/MessageTestSession.h"

using namespace C4;
using namespace MessageTest;

namespace
{
	enum : ControllerMessageType
	{
		kCountMessage = 1,          // one int32
		kUnbuiltMessage = 2         // the controller builds nothing for it
	};

	class CountMessage : public ControllerMessage
	{
		public:

			int32 count;

			// The default value serves ConstructMessage, which builds an empty message for
			// Decompress to fill.
			CountMessage(int32 index, int32 value = 0) : ControllerMessage(kCountMessage, index), count(value) {}

			void Compress(Compressor& data) const override
			{
				// The base class goes first, so that anything it writes stands ahead of the count.
				ControllerMessage::Compress(data);
				data << count;
			}

			bool Decompress(Decompressor& data) override
			{
				// The count is read straight away: the index, type and length in front of it have
				// been consumed by the time this runs. A payload too short for an int32 shows up
				// in Failed.
				data >> count;
				return ((ControllerMessage::Decompress(data)) && (!data.Failed()));
			}
	};

	class CountController : public Controller
	{
		public:

			std::vector<int32> received;

			explicit CountController(int32 index) : Controller('cont')
			{
				SetControllerIndex(index);
			}

			ControllerMessage *ConstructMessage(ControllerMessageType type) const override
			{
				// Null means the type is unknown to this controller, which costs the sender the
				// rest of its packet.
				return ((type == kCountMessage) ? new CountMessage(GetControllerIndex()) : nullptr);
			}

			void ReceiveMessage(const ControllerMessage *message) override
			{
				EXPECT_EQ(message->GetControllerIndex(), GetControllerIndex());
				// The cast holds because ConstructMessage builds nothing but CountMessage; a
				// second message class would need a check of the type here.
				received.push_back(static_cast<const CountMessage *>(message)->count);
			}

			void SendInitialStateMessages(Player *player) const override
			{
				// The value is 100 plus the index, 105 for controller 5, which sets it apart from
				// the small counts the tests send.
				player->SendMessage(CountMessage(GetControllerIndex(), 100 + GetControllerIndex()));
			}
	};

	// A world built in place: a root zone with one node per controller.
	class NetWorld : public World
	{
		public:

			NetWorld() : World("test/Network") { SetRootNode(new Zone); }
	};

	class NetworkControllerTest : public testing::Test
	{
		protected:

			Session session;
			MessageMgr& messages = *session.messages;
			WorldMgr worlds;
			// Taken while the fixture is constructed, before SetUp replaces the global pointer.
			WorldMgr *savedWorlds = TheWorldMgr;
			CountController *first = nullptr;
			CountController *second = nullptr;

			void SetUp() override
			{
				TheWorldMgr = &worlds;
				worlds.SetWorldConstructor([](const char *, void *) -> World * { return (new NetWorld); });
				ASSERT_EQ(worlds.LoadWorld("test/Network"), kEngineOkay);
				first = AddController(5);
				second = AddController(6);
			}

			void TearDown() override
			{
				// The world goes while the global pointer still names its manager. The pointer is
				// put back before the fixture destroys that manager, so it is not left dangling.
				worlds.UnloadWorld();
				TheWorldMgr = savedWorlds;
			}

			CountController *AddController(int32 index)
			{
				// The controller has its index before its node enters the world, where
				// GetController looks it up by that index.
				CountController *controller = new CountController(index);
				Node *node = new Node;
				node->SetController(controller);
				worlds.GetWorld()->GetRootNode()->AppendNewSubnode(node);
				return (controller);
			}
	};
}

TEST_F(NetworkControllerTest, HeaderAndFieldsOnTheWire)
{
	// After the message type come the index in two bytes, high byte first, the controller's own
	// type, a two-byte payload length of 4, and the int32. An index of 0x0102 makes a swapped byte
	// order visible.
	EXPECT_EQ(Packet(CountMessage(0x0102, 7)), (Bytes{kMessageController, 0x01, 0x02, kCountMessage, 0, 4, 0, 0, 0, 7}));
	EXPECT_EQ(Packet(ControllerMessage(kControllerMessageDeleteNode, 5)), (Bytes{kMessageController, 0, 5, 250, 0, 0}));
}

TEST_F(NetworkControllerTest, RoutedByIndexOnEveryMachine)
{
	session.Join(Session::ClientAddress(1), "first");
	session.transport.ClearSent();

	messages.SendMessageAll(CountMessage(5, 7));
	messages.SendMessageAll(CountMessage(6, 8));
	EXPECT_TRUE(first->received.empty());
	session.Frame();

	EXPECT_EQ(first->received, (std::vector<int32>{7}));
	EXPECT_EQ(second->received, (std::vector<int32>{8}));
	EXPECT_EQ(session.SentText(Session::ClientAddress(1)), (std::vector<std::string>{"controller 5 1", "controller 6 1"}));
}

TEST_F(NetworkControllerTest, ClientAppliesTheServersMessagesAndStepsOverUnknownControllers)
{
	session.Accept(2);
	// No controller 9 exists, so both messages to it are stepped over by their length, even the
	// type nobody builds. The same type sent to an existing controller is an error, as the bad
	// packets further down show.
	session.Inject(Session::ServerAddress(), Packet(CountMessage(9, 1), CountMessage(5, 2), ControllerMessage(kUnbuiltMessage, 9), CountMessage(6, 3)));
	session.Frame();

	EXPECT_EQ(first->received, (std::vector<int32>{2}));
	EXPECT_EQ(second->received, (std::vector<int32>{3}));
	EXPECT_TRUE(session.errors.lines.empty());
}

TEST_F(NetworkControllerTest, ClientsDoNotCommandControllers)
{
	session.Join(Session::ClientAddress(1), "first");
	session.Inject(Session::ClientAddress(1), Packet(CountMessage(5, 1), ControllerMessage(kControllerMessageDeleteNode, 6), CountMessage(5, 2)));
	session.Frame();

	EXPECT_TRUE(first->received.empty());
	// The delete order is ignored like the counts, and without an error line.
	EXPECT_EQ(worlds.GetWorld()->GetController(6), second);
	EXPECT_TRUE(session.errors.lines.empty());
}

TEST_F(NetworkControllerTest, BadControllerMessagesDropTheRestOfTheirPacket)
{
	struct Row
	{
		const char *name;
		Bytes packet;
	};

	Bytes longer = Packet(CountMessage(5, 2));
	// Byte 5 is the low byte of the payload length. Raised from 4 to 5, with a byte added to
	// match, it leaves one byte that CountMessage does not read.
	longer[5] = 5;
	longer.push_back(0);

	// In the second row the length says 3 and the last byte is gone, so reading the int32 runs out
	// of payload. The first row ends in a good message that must be lost with its packet.
	const Row rows[] =
	{
		{"a type the controller does not build", Packet(ControllerMessage(kUnbuiltMessage, 5), CountMessage(5, 2))},
		{"fields shorter than their header says", [] { Bytes b = Packet(CountMessage(5, 2)); b[5] = 3; b.pop_back(); return (b); }()},
		{"fields longer than the message reads", longer}
	};

	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.name);
		session.Accept(2);
		first->received.clear();
		session.errors.lines.clear();

		session.Inject(Session::ServerAddress(), row.packet);
		// A good packet behind the bad one shows that the damage ends with the packet: 9 arrives,
		// and nothing from before it.
		session.Inject(Session::ServerAddress(), Packet(CountMessage(5, 9)));
		session.Frame();
		EXPECT_EQ(first->received, (std::vector<int32>{9}));
		EXPECT_EQ(session.errors.lines.size(), 1U);
	}
}

TEST_F(NetworkControllerTest, MessageTwoFiftyDeletesTheNodeEverywhere)
{
	session.Join(Session::ClientAddress(1), "first");
	session.transport.ClearSent();

	messages.SendMessageAll(ControllerMessage(kControllerMessageDeleteNode, 5));
	session.Frame();
	EXPECT_EQ(worlds.GetWorld()->GetController(5), nullptr);
	EXPECT_EQ(worlds.GetWorld()->GetController(6), second);
	EXPECT_EQ(session.SentText(Session::ClientAddress(1)), (std::vector<std::string>{"controller 5 250"}));

	// A client deletes when its server says so.
	session.Accept(2);
	session.Inject(Session::ServerAddress(), Packet(ControllerMessage(kControllerMessageDeleteNode, 6)));
	session.Frame();
	EXPECT_EQ(worlds.GetWorld()->GetController(6), nullptr);
}

TEST_F(NetworkControllerTest, JoiningPlayerGetsInitialStateBeforeSynchronization)
{
	session.Join(Session::ClientAddress(1), "first");
	// State goes out after the player list and before the synchronization, to the joiner alone;
	// the server's own controllers receive none of it.
	EXPECT_EQ(session.SentText(Session::ClientAddress(1)), (std::vector<std::string>{"accepted 1", "joined -1 Player", "controller 5 1", "controller 6 1", "synchronize"}));
	EXPECT_TRUE(first->received.empty());
}

TEST_F(NetworkControllerTest, NewControllerIndicesAreUnique)
{
	World *world = worlds.GetWorld();
	std::vector<int32> indices;
	// None of these indices is given to a controller, yet no call repeats one, so the world moves
	// on from what it has handed out and not just from what is in use.
	for (int32 i = 0; i < 8; i++) indices.push_back(world->NewControllerIndex());

	// 5 and 6 are taken by the world's controllers.
	EXPECT_EQ(indices, (std::vector<int32>{1, 2, 3, 4, 7, 8, 9, 10}));
	EXPECT_EQ(world->GetController(5), first);
	EXPECT_EQ(world->GetController(11), nullptr);
}
