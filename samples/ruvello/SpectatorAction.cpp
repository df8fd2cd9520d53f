/*
 * Sets a movement bit on the camera when its key goes down and clears it on release, looking up
 * the current world each time so that no camera pointer is kept across worlds.
 */
#include "SpectatorAction.h"

#include "BallWorld.h"

using namespace C4;

namespace Ruvello
{
	SpectatorAction::SpectatorAction(Type type, uint32 bit) : Action(type), movementBit(bit)
	{
	}

	SpectatorAction::~SpectatorAction() = default;

	void SpectatorAction::Begin()
	{
		BallWorld *world = BallWorld::GetCurrent();
		if (world)
		{
			SpectatorCamera *camera = world->GetSpectatorCamera();
			camera->SetSpectatorFlags(camera->GetSpectatorFlags() | movementBit);
		}
	}

	void SpectatorAction::End()
	{
		BallWorld *world = BallWorld::GetCurrent();
		if (world)
		{
			SpectatorCamera *camera = world->GetSpectatorCamera();
			// Clears only this action's bit, so other held keys keep working.
			camera->SetSpectatorFlags(camera->GetSpectatorFlags() & ~movementBit);
		}
	}
}
