#include "weapons/MissileController.h"

using namespace C4;

MissileController::MissileController(Type type, float radius, uint32 flags, const Point3D& position, const Vector3D& velocity, int32 key) : ProjectileController(type, radius, flags, position, velocity), shooterKey(key)
{
}

MissileController::~MissileController() = default;
