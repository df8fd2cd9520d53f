/*
 * Enrols a controller with the world its target node is in, withdraws it again, and saves its
 * flags and index as a chunk list. Preprocess compares the node's world with controllerWorld,
 * while Neutralize and the destructor leave whichever world is recorded there. The remaining
 * virtuals are mostly empty defaults, so a subclass overrides only what it needs.
 */
#include "world/C4Controller.h"

#include "world/C4Node.h"
#include "world/C4Packing.h"
#include "world/C4World.h"

namespace C4
{
	namespace
	{
		constexpr ChunkLayout kFlagsChunk = {'FLAG', 4};
		constexpr ChunkLayout kIndexChunk = {'INDX', 4};
		constexpr ChunkLayout kControllerChunks[] = {kFlagsChunk, kIndexChunk};
	}

	Controller::Controller(Type type) : controllerType(type)
	{
	}

	// The link target and list element bases start fresh, so links to the original and its place
	// in a list are not carried over.
	Controller::Controller(const Controller& controller) : LinkTarget(), ListElement<Controller>(), Configurable(controller), controllerType(controller.controllerType), controllerFlags(controller.controllerFlags)
	{
	}

	Controller::~Controller()
	{
		if (controllerWorld) controllerWorld->RemoveController(this);
		if (targetNode) targetNode->nodeController = nullptr;
	}

	bool Controller::ValidNode(const Node *node)
	{
		return (node != nullptr);
	}

	Controller *Controller::Replicate() const
	{
		return (nullptr);
	}

	void Controller::StopMotion()
	{
	}

	void Controller::Preprocess()
	{
		// A missing target or a node outside a world gives null, which withdraws the controller
		// from the world it was in. Repeating the call in the same world does nothing.
		World *world = (targetNode) ? targetNode->GetWorld() : nullptr;
		if (world != controllerWorld)
		{
			if (controllerWorld) controllerWorld->RemoveController(this);
			if (world) world->AddController(this);
		}
	}

	void Controller::Neutralize()
	{
		if (controllerWorld) controllerWorld->RemoveController(this);
	}

	void Controller::Move()
	{
	}

	void Controller::Wake()
	{
		controllerFlags &= ~kControllerAsleep;
	}

	void Controller::EnterZone(Zone *)
	{
	}

	void Controller::Sleep()
	{
		controllerFlags |= kControllerAsleep;
	}

	ControllerMessage *Controller::ConstructMessage(ControllerMessageType) const
	{
		return (nullptr);
	}

	void Controller::ReceiveMessage(const ControllerMessage *)
	{
	}

	void Controller::SendInitialStateMessages(Player *) const
	{
	}

	void Controller::EnterWorld(Zone *, const Point3D&)
	{
	}

	void Controller::HandleInteractionEvent(InteractionEventType, const Point3D *, Node *)
	{
	}

	void Controller::Activate(Node *, Node *)
	{
	}

	void Controller::Deactivate(Node *, Node *)
	{
	}

	Controller *Controller::Construct(const Unpacker& data)
	{
		if (data.GetRemaining() < 4) return (nullptr);
		return (Construct(static_cast<Type>(data.PeekWord())));
	}

	void Controller::PackType(Packer& data) const
	{
		data << controllerType;
	}

	void Controller::Pack(Packer& data, uint32) const
	{
		data << kFlagsChunk << controllerFlags;
		data << kIndexChunk << controllerIndex;
		data.WriteTerminator();
	}

	bool Controller::Unpack(Unpacker& data, uint32)
	{
		return (UnpackChunkList(data, kControllerChunks, [this](const ChunkHeader& header, Unpacker& chunk)
		{
			if (header.type == kFlagsChunk.type)
			{
				chunk >> controllerFlags;
				return (true);
			}

			int32 index;
			chunk >> index;
			// The index is read into a local and tested first, so a refused one such as -2 leaves
			// controllerIndex as it was; -1, meaning none given, is accepted.
			if ((index < -1) || (index > World::kMaxControllerIndex)) return (false);
			controllerIndex = index;
			return (true);
		}));
	}
}
