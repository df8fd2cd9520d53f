// Feeds arbitrary packets to the message manager's receive path, in every role a machine can receive them in:
// a server hearing a joined client, a client hearing its server, and datagrams without a connection.
// The first input byte picks the role; the rest is the packet.

#include <cstddef>
#include <cstdint>

#include "core/C4Application.h"
#include "world/C4Controller.h"
#include "network/C4ControllerMessage.h"
#include "core/C4Engine.h"
#include "network/C4EngineMessages.h"
#include "network/C4Messages.h"
#include "network/C4Network.h"
#include "world/C4Node.h"
#include "core/C4Time.h"
#include "world/C4World.h"
#include "world/C4Zone.h"

#include "effects/C4Light.h"
#include "world/C4Cloth.h"
#include "world/C4Entity.h"

#include "scenery/LightningController.h"
#include "scenery/PickupController.h"
#include "scenery/WindController.h"
#include "world/ArenaMessages.h"

using namespace C4;

namespace
{
	const NetworkAddress kClientAddress(kLoopbackAddress + 1, 50001);
	const NetworkAddress kServerAddress(kLoopbackAddress, 28327);

	// A controller that builds a message with one field for type 0 and nothing for the others.
	class FuzzControllerMessage : public ControllerMessage
	{
		public:

			int32 value = 0;

			explicit FuzzControllerMessage(int32 index) : ControllerMessage(0, index) {}

			bool Decompress(Decompressor& data) override
			{
				data >> value;
				return (!data.Failed());
			}
	};

	class FuzzController : public Controller
	{
		public:

			explicit FuzzController(int32 index) : Controller('fuzz')
			{
				SetControllerIndex(index);
			}

			ControllerMessage *ConstructMessage(ControllerMessageType type) const override
			{
				return ((type == 0) ? new FuzzControllerMessage(GetControllerIndex()) : nullptr);
			}
	};

	class FuzzWorld : public World
	{
		public:

			FuzzWorld() : World("fuzz/World")
			{
				SetRootNode(new Zone);
			}
	};

	class FuzzApplication : public Application
	{
		public:

			Message *ConstructMessage(MessageType type, Decompressor& data) const override
			{
				return (ConstructArenaMessage(type, data));
			}

			// A game answers and sends while it handles what arrives; so does this one.
			void ReceiveMessage(Player *sender, const NetworkAddress& address, const Message *message) override
			{
				if (sender) TheMessageMgr->SendMessageAll(*message);
				else TheMessageMgr->SendConnectionlessMessage(address, *message);
			}
	};

	struct Machine
	{
		Engine engine;
		TimeMgr time;
		InProcessTransport transport;
		NetworkMgr network;
		MessageMgr messages;
		WorldMgr worlds;
		FuzzApplication application;

		Machine()
		{
			engine.SetQuietConsole(true);
			TheTimeMgr = &time;
			TheWorldMgr = &worlds;
			network.SetTransport(&transport);
			worlds.SetWorldConstructor([](const char *, void *) -> World * { return (new FuzzWorld); });
		}

		void Frame()
		{
			messages.ReceiveMessages();
			messages.SendMessages();
		}

		void Inject(const NetworkAddress& address, const uint8_t *data, size_t size)
		{
			transport.InjectPacket(address, data, static_cast<uint32>(size));
		}

		void LoadWorld()
		{
			worlds.LoadWorld("fuzz/World");
			for (int32 index = 1; index <= 2; index++)
			{
				Node *node = new Node;
				node->SetController(new FuzzController(index));
				worlds.GetWorld()->GetRootNode()->AppendNewSubnode(node);
			}

			// The scenery controllers whose messages carry fields: wind over a cloth (3), a pickup (4), lightning (5).
			Zone *root = worlds.GetWorld()->GetRootNode();
			Node *mast = new Node;
			mast->AppendSubnode(new ClothGeometry(Vector3D(0.0F, -1.0F, -2.0F), Vector3D(0.05F, 1.0F, 0.0F)));
			Controller *wind = new WindController;
			wind->SetControllerIndex(3);
			mast->SetController(wind);
			root->AppendNewSubnode(mast);

			Entity *pickup = new Entity('spdb', "", ModelDescription());
			Controller *collect = new PickupController;
			collect->SetControllerIndex(4);
			pickup->SetController(collect);
			root->AppendNewSubnode(pickup);

			PointLight *light = new PointLight(ColorRGB(0.3F, 0.3F, 0.4F), 20.0F);
			Controller *lightning = new LightningController;
			lightning->SetControllerIndex(5);
			light->SetController(lightning);
			root->AppendNewSubnode(light);
		}
	};

	Machine *theMachine = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (!theMachine) theMachine = new Machine;
	if (size == 0) return (0);

	Machine& m = *theMachine;
	const uint8_t *packet = data + 1;
	size_t packetSize = size - 1;
	m.LoadWorld();
	m.transport.ClearSent();

	switch (data[0] % 4)
	{
		case 0:
		{
			// A server hearing a client that has joined.
			m.messages.BeginMultiplayerGame(true);
			m.transport.InjectConnect(kClientAddress, m.network.GetProtocol(), true);
			m.Frame();
			uint8 buffer[kMaxPacketSize];
			Compressor hello(buffer, sizeof(buffer));
			MessageMgr::WriteMessage(hello, ClientInfoMessage("fuzz"));
			m.Inject(kClientAddress, buffer, hello.GetSize());
			m.Frame();
			m.Inject(kClientAddress, packet, packetSize);
			break;
		}

		case 1:
		{
			// A client hearing its server, from the first packet on.
			m.messages.BeginMultiplayerGame(false);
			m.messages.Connect(kServerAddress);
			m.transport.InjectConnect(kServerAddress, 0, false);
			m.Frame();
			m.Inject(kServerAddress, packet, packetSize);
			break;
		}

		case 2:
		{
			// A client looking for servers, then a server, hearing strangers.
			m.messages.BeginMultiplayerGame(false);
			m.transport.InjectConnectionless(kClientAddress, packet, static_cast<uint32>(packetSize));
			m.Frame();
			m.messages.BeginMultiplayerGame(true);
			m.transport.InjectConnectionless(kClientAddress, packet, static_cast<uint32>(packetSize));
			break;
		}

		default:
		{
			// A client that is already synchronized, hearing the server twice.
			m.messages.BeginMultiplayerGame(false);
			m.messages.Connect(kServerAddress);
			m.transport.InjectConnect(kServerAddress, 0, false);
			m.Frame();
			uint8 buffer[kMaxPacketSize];
			Compressor accept(buffer, sizeof(buffer));
			MessageMgr::WriteMessage(accept, PlayerKeyMessage(kMessageConnectionAccepted, 1));
			MessageMgr::WriteMessage(accept, PlayerTextMessage(kMessagePlayerJoined, kPlayerServer, "host"));
			MessageMgr::WriteMessage(accept, Message(kMessageSynchronize));
			m.Inject(kServerAddress, buffer, accept.GetSize());
			m.Frame();
			m.Inject(kServerAddress, packet, packetSize);
			m.Inject(kServerAddress, packet, packetSize);
			break;
		}
	}

	m.Frame();
	m.Frame();
	m.messages.EndGame();
	m.worlds.UnloadWorld();
	return (0);
}
