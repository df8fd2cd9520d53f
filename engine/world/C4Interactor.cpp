/*
 * An interactor takes itself out of its world when destroyed and ignores events by default.
 */
#include "world/C4Interactor.h"

#include "world/C4World.h"

namespace C4
{
	Interactor::Interactor() = default;

	Interactor::~Interactor()
	{
		if (interactorWorld) interactorWorld->RemoveInteractor(this);
	}

	void Interactor::HandleInteractionEvent(InteractionEventType, Node *, const Point3D *)
	{
	}
}
