#include "FighterController.h"

#include <cmath>

#include "ArenaPlayer.h"

using namespace C4;

FighterInteractor::~FighterInteractor() = default;

FighterController::FighterController(Type type) : Controller(type), fighterInteractor(this)
{
}

FighterController::~FighterController() = default;

void FighterController::SetFighterPlayer(ArenaPlayer *player)
{
	fighterPlayer = player;
}

void FighterController::SetViewAngles(float azimuth, float altitude)
{
	viewAzimuth = azimuth;
	viewAltitude = altitude;

	float ct = std::cos(altitude);
	viewDirection.Set(std::cos(azimuth) * ct, std::sin(azimuth) * ct, std::sin(altitude));
}

void FighterController::HandleWeaponChange(int32, int32)
{
}

void SetModelExclusionMask(Node *, uint32)
{
}
