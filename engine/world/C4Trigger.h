#pragma once

#include "world/C4Node.h"

namespace C4
{
	enum : Type
	{
		kTriggerSphere = 'SPHR',
		kConnectorTriggerTarget = 'TARG'     // the connected node of a trigger: the node whose controller it switches
	};

	// A volume that switches a controller: when a character's sweep (World::ActivateTriggers) enters it, the
	// controller of the trigger's target node gets Activate(trigger, character); when a later sweep of that
	// character no longer touches it, Deactivate. A disabled trigger takes no part and forgets who was inside.
	class Trigger : public Node, public ListElement<Trigger>
	{
		friend class World;

		public:

			// The most characters a trigger tracks at once; a further one activates it without being tracked.
			static constexpr int32 kMaxOccupantCount = 8;

			~Trigger() override;

			Type GetTriggerType() const { return (triggerType); }
			Type GetNodeSubtype() const override { return (triggerType); }

			// The node whose controller the trigger switches (its connected node 'TARG', so it saves like any
			// connection); null for none (or once it is gone).
			Node *GetTriggerTarget() const { return (GetConnectedNode(kConnectorTriggerTarget)); }
			void SetTriggerTarget(Node *node) { SetConnectedNode(kConnectorTriggerTarget, node); }

			// Whether a sphere of radius moving p1 -> p2 (world space) touches the volume anywhere along the way.
			virtual bool IntersectSweep(const Point3D& p1, const Point3D& p2, float radius) const = 0;

			// Whether the character is one of those inside, as the last sweeps found.
			bool Occupied(const Node *node) const;

			// The character in one of the kMaxOccupantCount slots (index 0 up), null for an empty slot.
			Node *GetOccupant(int32 index) const { return (occupantTable[index].GetTarget()); }

			// Counts a character as inside without activating anything, as a restored game had it; one inside already
			// is not added again. False when the table is full.
			bool AddOccupant(Node *node);

			void Preprocess() override;
			void Neutralize() override;

		protected:

			explicit Trigger(Type type);

		private:

			Type triggerType;
			Link<Node> occupantTable[kMaxOccupantCount];
			World *triggerWorld = nullptr;

			void RemoveOccupant(const Node *node);
			void ClearOccupants();
	};

	// An ellipsoid around the node's origin with the half extents size along the node's axes.
	class SphereTrigger : public Trigger
	{
		public:

			explicit SphereTrigger(const Vector3D& size);
			~SphereTrigger() override;

			const Vector3D& GetTriggerSize() const { return (triggerSize); }

			bool IntersectSweep(const Point3D& p1, const Point3D& p2, float radius) const override;

		private:

			Vector3D triggerSize;
	};
}
