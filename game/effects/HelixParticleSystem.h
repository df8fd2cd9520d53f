#pragma once

#include "effects/C4Particles.h"

// A strand record that also turns about the helix axis and drifts outward.
struct HelixParticle : C4::StrandParticle
{
	float angle;                 // radians about the axis
	float angularSpeed;          // radians per ms
	float helixRadius;           // distance from the axis; grows with time

	// The engine's particle fields and then the three above; the strand fields are rebuilt by the animation.
	void Pack(C4::Packer& data) const;
	void Unpack(C4::Unpacker& data);
};

// An endless glow of short strands spiralling up and outward from the system's position, under a weapon pickup.
class HelixParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'hlix';
		static constexpr C4::int32 kMaxParticleCount = 256;
		static constexpr C4::int32 kStrandLength = 8;         // records per strand

		// riseSpeed in units per ms.
		HelixParticleSystem(const C4::ColorRGB& color, float radius, float riseSpeed);
		~HelixParticleSystem() override;

		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	private:

		C4::ParticlePool<HelixParticle> particlePool;
		HelixParticle particleArray[kMaxParticleCount];

		C4::ColorRGB helixColor;
		float helixRadius;
		float riseSpeed;
		C4::int32 emitTimer = 0;

		void EmitStrand(const C4::Point3D& center);
};
