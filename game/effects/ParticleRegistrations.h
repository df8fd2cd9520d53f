#pragma once

#include "world/C4Registration.h"

namespace C4
{
	class StringTable;
}

// The particle systems that worlds place by type, each with its label from the game's string table: droplets, mist,
// splashes, the star field, rain and burning rain. Registered while the object lives.
class ParticleRegistrations
{
	public:

		explicit ParticleRegistrations(const C4::StringTable& stringTable);
		~ParticleRegistrations();

		ParticleRegistrations(const ParticleRegistrations&) = delete;
		ParticleRegistrations& operator =(const ParticleRegistrations&) = delete;

	private:

		C4::ParticleSystemRegistration dropletRegistration;
		C4::ParticleSystemRegistration mistRegistration;
		C4::ParticleSystemRegistration splashRegistration;
		C4::ParticleSystemRegistration starFieldRegistration;
		C4::ParticleSystemRegistration rainRegistration;
		C4::ParticleSystemRegistration burningRainRegistration;
};
