#pragma once

#include "world/C4Node.h"

namespace C4
{
	class World;

	using InteractionEventType = int32;

	enum : InteractionEventType
	{
		kInteractionEventEngage = 0,         // the probe has come to touch a node
		kInteractionEventDisengage = 1,      // the probe no longer touches it
		kInteractionEventActivate = 2,       // use of the node begins
		kInteractionEventDeactivate = 3      // use of the node ends
	};

	// A probe (a segment, usually a short one along a character's view) with which the world finds what a player
	// could use. Once added to a world, the world's Interact pass tracks the nearest enabled piece of level geometry
	// that carries a controller and lies on the probe, and tells the interactor when that node changes.
	class Interactor : public ListElement<Interactor>
	{
		friend class World;

		public:

			Interactor();
			~Interactor() override;

			Interactor(const Interactor&) = delete;
			Interactor& operator =(const Interactor&) = delete;

			// The probe in world space, from p1 to p2; the next Interact pass uses it.
			void SetInteractionProbe(const Point3D& p1, const Point3D& p2) { probeStart = p1; probeEnd = p2; }
			const Point3D& GetProbeStart() const { return (probeStart); }
			const Point3D& GetProbeEnd() const { return (probeEnd); }

			// The node the probe touches and the world position of the contact; null when it touches nothing.
			Node *GetInteractionNode() const { return (interactionNode); }
			const Point3D& GetInteractionPosition() const { return (interactionPosition); }

			// The world whose Interact pass the interactor is in; null when none.
			World *GetInteractorWorld() const { return (interactorWorld); }

			// Engage (position: the contact) when the probe comes to touch a node, disengage (position null) when it
			// leaves it. The default does nothing.
			virtual void HandleInteractionEvent(InteractionEventType type, Node *node, const Point3D *position);

			// Forgets the node it touches without an event.
			void ClearInteractionNode() { interactionNode = nullptr; }

		private:

			Point3D probeStart;
			Point3D probeEnd;
			Link<Node> interactionNode;
			Point3D interactionPosition;
			World *interactorWorld = nullptr;
	};
}
