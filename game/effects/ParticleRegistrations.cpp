/*
 * Ties each placeable system's type code to its label and its Construct function, with one
 * registration member per type.
 */
#include "game/effects/ParticleRegistrations.h"

#include "core/C4StringTable.h"
#include "game/effects/DropletParticleSystem.h"
#include "game/effects/RainParticleSystem.h"
#include "game/effects/StarFieldParticleSystem.h"
#include "game/effects/WaterParticleSystem.h"

using namespace C4;

namespace
{
	// The label is looked up under 'PART' and then the type code, so droplets use 'PART', 'pran';
	// a new type needs its own string there.
	const char *Label(const StringTable& table, Type type)
	{
		return (table.GetString(StringID('PART', type)));
	}
}

// Members are initialised in the order the header declares them, whatever the order here, and
// destroyed in reverse. Type, label and Construct in one entry must name the same class, as
// nothing here checks that they agree.
ParticleRegistrations::ParticleRegistrations(const StringTable& table) :
		dropletRegistration(DropletParticleSystem::kParticleSystemType, Label(table, DropletParticleSystem::kParticleSystemType), &DropletParticleSystem::Construct),
		mistRegistration(MistParticleSystem::kParticleSystemType, Label(table, MistParticleSystem::kParticleSystemType), &MistParticleSystem::Construct),
		splashRegistration(SplashParticleSystem::kParticleSystemType, Label(table, SplashParticleSystem::kParticleSystemType), &SplashParticleSystem::Construct),
		starFieldRegistration(StarFieldParticleSystem::kParticleSystemType, Label(table, StarFieldParticleSystem::kParticleSystemType), &StarFieldParticleSystem::Construct),
		rainRegistration(RainParticleSystem::kParticleSystemType, Label(table, RainParticleSystem::kParticleSystemType), &RainParticleSystem::Construct),
		burningRainRegistration(BurningRainParticleSystem::kParticleSystemType, Label(table, BurningRainParticleSystem::kParticleSystemType), &BurningRainParticleSystem::Construct)
{
}

ParticleRegistrations::~ParticleRegistrations() = default;
