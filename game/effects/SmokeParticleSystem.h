#pragma once

#include "effects/C4Particles.h"

// A smoke puff that turns as it rises.
struct SmokeParticle : C4::Particle
{
	C4::int32 spinRate;          // the orientation (2^32 to the turn) advances by spinRate × 32 per ms

	void Pack(C4::Packer& data) const;
	void Unpack(C4::Unpacker& data);
};

// A slow column of rising, turning smoke puffs above a torch's flame. It keeps emitting while it has been drawn within
// the last second, or was last drawn with the camera close by.
class SmokeParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'smok';
		static constexpr C4::int32 kMaxParticleCount = 32;

		SmokeParticleSystem(float radius, float height);
		~SmokeParticleSystem() override;

		float GetSmokeRadius() const { return (smokeRadius); }
		float GetSmokeHeight() const { return (smokeHeight); }
		bool GetCameraNear() const { return (cameraNear); }

		// The engine's data, then a chunk list holding the radius and height.
		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		// Links the smoke's renderable to the fire it rises from, when its parent is a fire effect.
		void Preprocess() override;

		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		void Render(const C4::Camera *camera, C4::List<C4::Renderable> *renderList) override;
		bool AnimateParticles() override;

	private:

		C4::ParticlePool<SmokeParticle> particlePool;
		SmokeParticle particleArray[kMaxParticleCount];

		float smokeRadius;
		float smokeHeight;
		bool cameraNear = false;
		C4::int32 emitTimer = 0;             // ms
};
