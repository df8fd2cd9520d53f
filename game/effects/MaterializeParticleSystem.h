#pragma once

#include "effects/C4Particles.h"

// A ring particle's position angle rides along with the engine's record.
struct MaterializeParticle : C4::Particle
{
	float angle;                 // radians, on the ring

	void Pack(C4::Packer& data) const;
	void Unpack(C4::Unpacker& data);
};

// Ten glowing points that circle upward on a ring about the system's position and shed sinking sparkles while the
// ring is seen: shown when a character enters the world or a pickup comes back. The engine deletes it once empty.
class MaterializeParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'mtlz';
		static constexpr C4::int32 kMaxParticleCount = 1024;
		static constexpr C4::int32 kRingParticleCount = 10;

		// riseSpeed in units per ms.
		MaterializeParticleSystem(const C4::ColorRGB& color, float ringRadius, float riseSpeed);
		~MaterializeParticleSystem() override;

		const C4::ColorRGB& GetSparkleColor() const { return (sparkleColor); }
		float GetRingRadius() const { return (ringRadius); }
		float GetRiseSpeed() const { return (riseSpeed); }

		// The ring, unless the system already holds particles.
		void Preprocess() override;

		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	private:

		C4::ParticlePool<MaterializeParticle> particlePool;
		MaterializeParticle particleArray[kMaxParticleCount];

		C4::ColorRGB sparkleColor;
		float ringRadius;
		float riseSpeed;
};
