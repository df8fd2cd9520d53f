/*
 * Keeps a controller registered with the world its target node is in. Preprocess compares the two
 * worlds and switches over when they differ, while Neutralize and the destructor take the
 * controller out again. The remaining virtual methods are defaults for subclasses to override.
 */
#include "C4Controller.h"

#include "C4Node.h"
#include "C4World.h"

namespace C4
{
	Controller::Controller(Type type) : controllerType(type)
	{
	}

	Controller::~Controller()
	{
		if (controllerWorld) controllerWorld->RemoveController(this);
		// Without this the node would keep a pointer to a destroyed controller.
		if (targetNode) targetNode->nodeController = nullptr;
	}

	bool Controller::ValidNode(const Node *node)
	{
		return (node != nullptr);
	}

	void Controller::Preprocess()
	{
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
}
