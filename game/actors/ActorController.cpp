/*
 * Stores the character type beside the engine character and supplies the base answers to damage
 * and killing, which derived characters override.
 */
#include "game/actors/ActorController.h"

using namespace C4;

ActorController::ActorController(Type character, Type controllerType, float radius, float height) : CharacterController(controllerType, radius, height), characterType(character)
{
}

// The starting flags and position go straight to the engine character.
ActorController::ActorController(Type character, Type controllerType, float radius, float height, uint32 characterFlags, const Point3D& position) : CharacterController(controllerType, radius, height, characterFlags, position), characterType(character)
{
}

ActorController::~ActorController() = default;

bool ActorController::Damage(int32, int32)
{
	return (false);
}

void ActorController::Kill(int32)
{
}
