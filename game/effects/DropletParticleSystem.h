#pragma once

#include "effects/C4Particles.h"

// A drop that falls from the emitter's top, then lies a moment as a splash dot where it reached the base.
struct DropletParticle : C4::Particle
{
	bool landed;             // false while it falls, true once it is a splash dot

	// The engine's fields, then landed as a 32-bit 0 or 1 (any other value reads as true).
	void Pack(C4::Packer& data) const;
	void Unpack(C4::Unpacker& data);
};

// Dripping water: drops fall from the top of the connected emitter, drift toward its axis and leave a small growing
// splash where they reach its base near the system. Nothing moves or is added in a frame after which it was not drawn.
class DropletParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'pran';
		static constexpr C4::int32 kMaxParticleCount = 1024;
		static constexpr C4::int32 kEmitInterval = 2;         // ms of frame time per drop
		static constexpr C4::int32 kMaxEmitCount = 16;        // drops per frame at most

		DropletParticleSystem();
		~DropletParticleSystem() override;

		static C4::ParticleSystem *Construct();

		C4::int32 GetEmitAccumulator() const { return (emitAccumulator); }

		bool AnimateParticles() override;

	private:

		C4::ParticlePool<DropletParticle> particlePool;
		DropletParticle particleArray[kMaxParticleCount];

		// ms of frame time not yet spent on drops, so frames shorter than two milliseconds still drip.
		C4::int32 emitAccumulator = 0;
};
