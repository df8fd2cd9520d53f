#pragma once

#include "C4List.h"
#include "C4Types.h"

namespace C4
{
	class Node;
	class World;
	class ControllerMessage;
	class Player;

	using ControllerMessageType = int32;

	enum : uint32
	{
		kControllerAsleep = 1 << 1       // the world does not call Move
	};

	// Drives one node (its target). The node owns its controller; deleting either detaches the other.
	// Once preprocessed in a world, an awake controller's Move runs every frame.
	class Controller : public LinkTarget, public ListElement<Controller>
	{
		friend class Node;
		friend class World;

		public:

			explicit Controller(Type type);
			virtual ~Controller();

			Controller(const Controller&) = delete;
			Controller& operator =(const Controller&) = delete;

			Type GetControllerType() const { return (controllerType); }
			Node *GetTargetNode() const { return (targetNode); }

			uint32 GetControllerFlags() const { return (controllerFlags); }
			void SetControllerFlags(uint32 flags) { controllerFlags = flags; }

			// The index that routes controller messages between machines; −1 until the world gives one.
			int32 GetControllerIndex() const { return (controllerIndex); }
			void SetControllerIndex(int32 index) { controllerIndex = index; }

			// The world whose passes the controller is in; null before Preprocess.
			World *GetControllerWorld() const { return (controllerWorld); }

			// The engine's node test for controllers without one of their own: any node.
			static bool ValidNode(const Node *node);

			// Joins the target node's world; the world then calls Move every frame while the controller is awake.
			virtual void Preprocess();

			// Leaves the world's passes; the target node is leaving the world or being destroyed.
			virtual void Neutralize();

			virtual void Move();

			virtual void Wake();
			virtual void Sleep();

			// Builds the empty message of a received controller-message type; null for a type the controller does not have.
			virtual ControllerMessage *ConstructMessage(ControllerMessageType type) const;

			// A controller message addressed to this controller; the default ignores it.
			virtual void ReceiveMessage(const ControllerMessage *message);

			// On the server: tells a player who joins the running game the controller's current state.
			virtual void SendInitialStateMessages(Player *player) const;

		private:

			Type controllerType;
			uint32 controllerFlags = 0;
			int32 controllerIndex = -1;
			Node *targetNode = nullptr;
			World *controllerWorld = nullptr;
	};
}
