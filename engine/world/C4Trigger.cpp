/*
 * Keeps track of which nodes are inside trigger volumes and tells a target's controller when one
 * enters or leaves. World::ActivateTriggers sweeps a sphere against the enabled triggers and
 * compares each result with the occupant table; a sweep that agrees with the table reaches no
 * controller. Preprocess puts a trigger into its world's list, and triggerWorld, which
 * World::AddTrigger and World::RemoveTrigger maintain, tells the destructor and Neutralize which
 * list to leave.
 */
#include "world/C4Trigger.h"

#include "world/C4Controller.h"
#include "world/C4World.h"

namespace C4
{
	Trigger::Trigger(Type type) : Node(kNodeTrigger), triggerType(type)
	{
	}

	Trigger::~Trigger()
	{
		if (triggerWorld) triggerWorld->RemoveTrigger(this);
	}

	bool Trigger::Occupied(const Node *node) const
	{
		// Empty slots hold null, so a null node would otherwise match one and count as inside.
		if (!node) return (false);

		for (const Link<Node>& occupant : occupantTable)
		{
			if (occupant.GetTarget() == node) return (true);
		}

		return (false);
	}

	bool Trigger::AddOccupant(Node *node)
	{
		if (!node) return (false);
		if (Occupied(node)) return (true);

		for (Link<Node>& occupant : occupantTable)
		{
			if (!occupant.GetTarget())
			{
				occupant = node;
				return (true);
			}
		}

		return (false);
	}

	void Trigger::RemoveOccupant(const Node *node)
	{
		for (Link<Node>& occupant : occupantTable)
		{
			if (occupant.GetTarget() == node) occupant = nullptr;
		}
	}

	void Trigger::ClearOccupants()
	{
		for (Link<Node>& occupant : occupantTable) occupant = nullptr;
	}

	void Trigger::Preprocess()
	{
		Node::Preprocess();

		World *world = GetWorld();
		// A repeated call in the same world changes nothing. After a change of world the trigger
		// leaves the old list before it joins the new one, since AddTrigger overwrites
		// triggerWorld.
		if (world != triggerWorld)
		{
			if (triggerWorld) triggerWorld->RemoveTrigger(this);
			if (world) world->AddTrigger(this);
		}
	}

	void Trigger::Neutralize()
	{
		if (triggerWorld) triggerWorld->RemoveTrigger(this);
		ClearOccupants();
		Node::Neutralize();
	}

	SphereTrigger::SphereTrigger(const Vector3D& size) : Trigger(kTriggerSphere), triggerSize(size)
	{
	}

	SphereTrigger::~SphereTrigger() = default;

	bool SphereTrigger::IntersectSweep(const Point3D& p1, const Point3D& p2, float radius) const
	{
		// In the trigger's space, scaled so that the volume grown by the radius is the unit sphere; exact for a
		// sphere, close for an ellipsoid.
		constexpr float kMinExtent = 1.0e-6F;
		const Transform4D& inverse = GetInverseWorldTransform();
		Point3D a = inverse * p1;
		Point3D b = inverse * p2;

		float r = (radius > 0.0F) ? radius : 0.0F;
		for (int k = 0; k < 3; k++)
		{
			float extent = triggerSize[k];
			// The radius is added to each half extent: size 2 and radius 0.5 give 2.5, so a local
			// coordinate of 2.5 becomes 1 and just touches. The minimum keeps an axis of no extent
			// from dividing by zero.
			extent = ((extent > 0.0F) ? extent : 0.0F) + r;
			if (extent < kMinExtent) extent = kMinExtent;
			a[k] /= extent;
			b[k] /= extent;
		}

		// The point of the segment nearest the centre.
		Vector3D d = b - a;
		float dd = d * d;
		// A sweep that does not move, as OccupyTriggers makes, has dd = 0 and is tested at its
		// start point alone.
		float t = (dd > K::min_float) ? -(Vector3D(a) * d) / dd : 0.0F;
		t = Math::Clamp(t, 0.0F, 1.0F);
		Vector3D nearest = Vector3D(a) + d * t;
		return (nearest * nearest <= 1.0F);
	}

	void World::AddTrigger(Trigger *trigger)
	{
		triggerList.Add(trigger);
		trigger->triggerWorld = this;
	}

	void World::RemoveTrigger(Trigger *trigger)
	{
		triggerList.Remove(trigger);
		trigger->triggerWorld = nullptr;
	}

	void World::ActivateTriggers(const Point3D& start, const Point3D& end, float radius, Node *initiator)
	{
		if (!initiator) return;

		// A controller's answer may delete the initiator or the trigger; the walk steps past a trigger that goes,
		// and the link tells when the initiator has gone.
		Link<Node> initiatorLink(initiator);
		triggerList.Walk([&](Trigger *trigger)
		{
			Node *activator = initiatorLink;
			if (!activator) return;

			if (!trigger->Enabled())
			{
				trigger->ClearOccupants();
				return;
			}

			bool touching = trigger->IntersectSweep(start, end, radius);
			if (touching == trigger->Occupied(activator)) return;

			Node *target = trigger->GetTriggerTarget();
			Controller *controller = (target) ? target->GetController() : nullptr;
			if (touching)
			{
				// The table changes before the controller is called, because the trigger may not
				// outlive the answer.
				trigger->AddOccupant(activator);
				if (controller)
				{
					// A sleeping controller is woken by whoever walks into its trigger.
					if (controller->GetControllerFlags() & kControllerAsleep) controller->Wake();
					controller->Activate(trigger, activator);
				}
			}
			else
			{
				trigger->RemoveOccupant(activator);
				if (controller) controller->Deactivate(trigger, activator);
			}
		});
	}

	void World::OccupyTriggers(const Point3D& center, float radius, Node *initiator)
	{
		if (!initiator) return;

		triggerList.Walk([&](Trigger *trigger)
		{
			if ((trigger->Enabled()) && (trigger->IntersectSweep(center, center, radius))) trigger->AddOccupant(initiator);
		});
	}
}
