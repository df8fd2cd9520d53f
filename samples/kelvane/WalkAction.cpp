/*
 * Turns a key into a movement bit: Begin sets it in the walker's flags and End clears it, leaving
 * the bits of other held keys alone.
 */
#include "WalkAction.h"

#include "WalkerApplication.h"

using namespace C4;

namespace Kelvane
{
	WalkAction::WalkAction(Type type, uint32 bit) : Action(type), movementBit(bit)
	{
	}

	WalkAction::~WalkAction() = default;

	void WalkAction::Begin()
	{
		// The walker is looked up on each press because loading a world replaces it.
		WalkerController *walker = (TheWalkerApplication) ? TheWalkerApplication->GetWalker() : nullptr;
		if (walker) walker->SetMovementFlags(walker->GetMovementFlags() | movementBit);
	}

	void WalkAction::End()
	{
		// A key released after the world was unloaded finds no walker.
		WalkerController *walker = (TheWalkerApplication) ? TheWalkerApplication->GetWalker() : nullptr;
		if (walker) walker->SetMovementFlags(walker->GetMovementFlags() & ~movementBit);
	}
}
