#pragma once

#include "world/C4Interactor.h"
#include "world/C4Setting.h"
#include "core/C4BlockPool.h"
#include "core/C4List.h"
#include "core/C4Memory.h"
#include "core/C4Types.h"

namespace C4
{
	class Node;
	class World;
	class Zone;
	class ControllerMessage;
	class Player;
	class Packer;
	class Unpacker;

	using ControllerMessageType = int32;

	enum : uint32
	{
		kControllerAsleep = 1 << 1       // the world does not call Move
	};

	// Drives one node (its target). The node owns its controller; deleting either detaches the other. Its memory comes
	// from the block pool, as a node's does.
	// Once preprocessed in a world, an awake controller's Move runs every frame. Its editor settings come through
	// Configurable (none by default).
	class Controller : public LinkTarget, public ListElement<Controller>, public Configurable, public Memory<BlockPool>
	{
		friend class Node;
		friend class World;

		public:

			explicit Controller(Type type);
			virtual ~Controller();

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

			// A new controller of a registered type, as unpacking a world makes one; null when the type is not
			// registered or its registration builds nothing.
			static Controller *Construct(Type type);

			// A new controller of the type that the packed data starts with (the word PackType wrote), read without
			// consuming it: the caller skips the type and lets the controller Unpack the rest. Null as above.
			static Controller *Construct(const Unpacker& data);

			// A copy for another node, with the settings and none of the run-time state; null when the type cannot be
			// copied, which is the default.
			virtual Controller *Replicate() const;

			// Joins the target node's world; the world then calls Move every frame while the controller is awake.
			virtual void Preprocess();

			// Leaves the world's passes; the target node is leaving the world or being destroyed.
			virtual void Neutralize();

			virtual void Move();

			// Whatever carried the target ends now (Node::StopMotion calls it); the default has nothing to stop.
			virtual void StopMotion();

			// Wake lets the world call Move again (a trigger wakes its sleeping target before activating it); Sleep stops it.
			virtual void Wake();
			virtual void Sleep();

			// The target node has moved into another zone (a projectile reports it once a frame); the default ignores it.
			virtual void EnterZone(Zone *zone);

			// Builds the empty message of a received controller-message type; null for a type the controller does not have.
			virtual ControllerMessage *ConstructMessage(ControllerMessageType type) const;

			// A controller message addressed to this controller; the default ignores it.
			virtual void ReceiveMessage(const ControllerMessage *message);

			// On the server: tells a player who joins the running game the controller's current state.
			virtual void SendInitialStateMessages(Player *player) const;

			// Whoever puts a new object into a running world calls it once the target node has been preprocessed there:
			// the zone that holds the node and the node's position in that zone's space. It is where a controller
			// announces its arrival (a spawn sound, a launch effect); the default does nothing.
			virtual void EnterWorld(Zone *zone, const Point3D& position);

			// An interactor or another controller engages, disengages, activates or deactivates the target node;
			// position is the contact for an engagement (null otherwise), initiator the node that acts, if any.
			// The default ignores it.
			virtual void HandleInteractionEvent(InteractionEventType type, const Point3D *position, Node *initiator);

			// Something switches the controller on or off: node is the trigger whose target is this controller's node
			// (null when a script or another controller calls), activator the character that entered or left it (null
			// when none). The defaults do nothing.
			virtual void Activate(Node *node, Node *activator);
			virtual void Deactivate(Node *node, Node *activator);

			// Saved data. PackType writes the controller type as one word, Pack the engine's chunk list (the
			// controller flags and index) ending in a terminator; a subclass packs the base first and then its own
			// chunk list. Unpack reads the same and returns false for data that is truncated or malformed, leaving
			// what it could not read as it was.
			void PackType(Packer& data) const;
			virtual void Pack(Packer& data, uint32 packFlags) const;
			virtual bool Unpack(Unpacker& data, uint32 unpackFlags);

		protected:

			// Copies the type and the controller flags: not the target, the world or the index.
			Controller(const Controller& controller);

		private:

			Type controllerType;
			uint32 controllerFlags = 0;
			int32 controllerIndex = -1;
			Node *targetNode = nullptr;
			World *controllerWorld = nullptr;
	};
}
