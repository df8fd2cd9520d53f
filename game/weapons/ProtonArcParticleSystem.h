#pragma once

#include "game/weapons/ProtonStrands.h"

// Four coloured strands writhing without end along a short arc from the node's origin out along its x axis; placed
// in worlds as scenery. The strands move only while the arc is drawn.
class ProtonArcParticleSystem final : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'pabm';
		static constexpr C4::int32 kStrandLength = 16;                // records per strand
		static constexpr C4::int32 kMaxParticleCount = ProtonStrands::kStrandCount * kStrandLength;
		static constexpr float kArcLength = 0.6F;

		ProtonArcParticleSystem();
		~ProtonArcParticleSystem() override;

		static C4::ParticleSystem *Construct();

		float GetArcLength() const { return (arcLength); }
		float GetStrandAmplitude(C4::int32 strand, C4::int32 point) const { return (strandAmplitude[strand][point]); }
		float GetStrandControlX(C4::int32 strand, C4::int32 point) const { return (strandControlX[strand][point]); }
		float GetStrandSpeed(C4::int32 strand, C4::int32 point) const { return (strandSpeed[strand][point]); }
		float GetStrandAngle(C4::int32 strand, C4::int32 point) const { return (strandAngle[strand][point]); }

		void Preprocess() override;
		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	private:

		float arcLength = kArcLength;
		float strandAmplitude[ProtonStrands::kStrandCount][2] = {};
		float strandControlX[ProtonStrands::kStrandCount][2] = {};
		float strandSpeed[ProtonStrands::kStrandCount][2] = {};
		float strandAngle[ProtonStrands::kStrandCount][2] = {};

		C4::ParticlePool<C4::StrandParticle> particlePool;
		C4::StrandParticle particleArray[kMaxParticleCount];
};
