#pragma once

#include "effects/C4Particles.h"

// A burst of sparks thrown from an impact point into the half-space that a direction points to, falling and fading
// out; the engine deletes it once the last spark is gone. The blaster's and the plasma ball's differ only in their
// numbers (SparksStyle).
struct SparksStyle
{
	C4::Type type;
	C4::int32 particleCount;
	bool plasma;               // green sparks spread about the direction; otherwise orange ones rising from the surface
	C4::int32 fadeTime;        // ms: below it the alpha falls
	float fadeFactor;          // alpha per ms of lifetime while fading
};

class SparksParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::int32 kMaxParticleCount = 100;

		~SparksParticleSystem() override;

		const C4::Point3D& GetOrigin() const { return (origin); }
		const C4::Vector3D& GetDirection() const { return (direction); }

		// The burst, unless the system already holds particles (a restored one).
		void Preprocess() override;

		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	protected:

		SparksParticleSystem(const SparksStyle& style, const C4::Point3D& point, const C4::Vector3D& direction);

	private:

		const SparksStyle& sparksStyle;
		C4::Point3D origin;
		C4::Vector3D direction;

		C4::ParticlePool<> particlePool;
		C4::Particle particleArray[kMaxParticleCount];
};

// Where a blaster shot struck: 50 orange to white sparks.
class BlastSparksParticleSystem final : public SparksParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'blex';
		static const SparksStyle style;

		BlastSparksParticleSystem(const C4::Point3D& point, const C4::Vector3D& direction) : SparksParticleSystem(style, point, direction) {}
};

// Where a plasma ball struck: 100 green to white sparks.
class PlasmaSparksParticleSystem final : public SparksParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'plex';
		static const SparksStyle style;

		PlasmaSparksParticleSystem(const C4::Point3D& point, const C4::Vector3D& direction) : SparksParticleSystem(style, point, direction) {}
};
