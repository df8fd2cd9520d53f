#pragma once

#include "effects/C4Particles.h"

// A burst of blood drops where a shot struck a character. Large drops that reach level geometry leave a mark and a
// sound; the engine deletes the system once the last drop is gone.
class BloodParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'blud';
		static constexpr C4::int32 kMaxParticleCount = 128;
		static constexpr float kLargeDropRadius = 0.3F;       // drops this large test their path against the level

		explicit BloodParticleSystem(C4::int32 dropCount);
		~BloodParticleSystem() override;

		C4::int32 GetDropCount() const { return (dropCount); }

		// The burst, unless the system already holds particles.
		void Preprocess() override;

		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	private:

		C4::ParticlePool<> particlePool;
		C4::Particle particleArray[kMaxParticleCount];
		C4::int32 dropCount;

		// A mark and a sound where a large drop struck the level.
		void Splash(const C4::Point3D& position, const C4::Vector3D& normal) const;
};
