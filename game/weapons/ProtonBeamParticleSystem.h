#pragma once

#include "animation/C4Interpolator.h"

#include "game/weapons/ProtonStrands.h"

namespace C4
{
	class Collider;
	class FlareEffect;
	class OmniSource;
	class PointLight;
}

// Small flames licking up where the proton beam touches a surface; made by the beam, attached to its owner.
class ProtonFlameParticleSystem final : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'pflm';
		static constexpr C4::int32 kMaxParticleCount = 128;

		ProtonFlameParticleSystem();
		~ProtonFlameParticleSystem() override;

		// A flame at a world position, shown from the next frame; nothing when the pool is full.
		void AddFlame(const C4::Point3D& position);

		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	private:

		C4::ParticlePool<C4::FlameParticle> particlePool;
		C4::FlameParticle particleArray[kMaxParticleCount];
};

// Sparks thrown back from where the proton beam touches a surface; made by the beam, attached to its owner.
class ProtonSparksParticleSystem final : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'pspk';
		static constexpr C4::int32 kMaxParticleCount = 512;

		ProtonSparksParticleSystem();
		~ProtonSparksParticleSystem() override;

		// count sparks at a world position, each up to a quarter turn away from a unit direction; stops when the
		// pool is empty.
		void AddSparks(const C4::Point3D& position, const C4::Vector3D& direction, C4::int32 count);

		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	private:

		C4::ParticlePool<> particlePool;
		C4::Particle particleArray[kMaxParticleCount];
};

// The proton cannon's beam: four coloured strands curving from the muzzle (the node's origin, aiming along its x
// axis) to what the beam hits up to 24 units away, with a flickering light and flare and a hum and a shock sound.
// It scorches, burns and throws sparks off the level, damages characters and sets off projectiles. Its owner
// makes it, steps it with UpdateBeam and deletes it; its flames and sparks then die out on their own.
class ProtonBeamParticleSystem final : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'pbem';
		static constexpr C4::int32 kStrandLength = 64;                // records per strand
		static constexpr C4::int32 kMaxParticleCount = ProtonStrands::kStrandCount * kStrandLength;
		static constexpr C4::int32 kControlCount = 4;
		static constexpr float kBeamLength = 24.0F;
		static constexpr C4::int32 kDamagePerMs = 8000;               // 16.16 per ms of contact
		static constexpr C4::int32 kScorchInterval = 100;             // ms
		static constexpr C4::int32 kCrackleInterval = 2000;           // ms

		ProtonBeamParticleSystem(C4::Node *ownerNode, C4::int32 attackerKey);
		~ProtonBeamParticleSystem() override;

		C4::Node *GetOwnerNode() const { return (ownerNode); }
		C4::int32 GetAttackerKey() const { return (attackerKey); }
		C4::int32 GetScorchTimer() const { return (scorchTimer); }
		C4::int32 GetFlameTimer() const { return (flameTimer); }
		C4::int32 GetCrackleTimer() const { return (crackleTimer); }
		float GetStrandControlX(C4::int32 strand, C4::int32 point) const { return (strandControlX[strand][point]); }
		float GetStrandAngle(C4::int32 strand, C4::int32 point) const { return (strandAngle[strand][point]); }

		ProtonFlameParticleSystem *GetFlameSystem() const;
		ProtonSparksParticleSystem *GetSparksSystem() const;
		C4::PointLight *GetBeamLight() const;
		C4::FlareEffect *GetBeamFlare() const;
		C4::OmniSource *GetHumSource() const;
		C4::OmniSource *GetShockSource() const;

		// The strands leave the muzzle a quarter turn apart from a phase in radians.
		void SetStrandPhase(float phase);

		// One step of the beam with the frame time, aimed along a unit world direction: the hit test, the effects
		// and damage at what it hits, and the strands' shape.
		void UpdateBeam(const C4::Vector3D& direction);

		void Preprocess() override;
		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	private:

		C4::int32 scorchTimer = 0;
		C4::int32 flameTimer = 0;
		C4::int32 crackleTimer = 0;
		C4::Link<C4::Node> ownerNode;
		C4::int32 attackerKey;
		C4::Link<C4::Node> flameSystem;
		C4::Link<C4::Node> sparksSystem;
		C4::Interpolator flicker;
		float flickerAmplitude = 0.0F;
		float strandAmplitude[ProtonStrands::kStrandCount][kControlCount] = {};
		float strandControlX[ProtonStrands::kStrandCount][kControlCount] = {};
		float strandSpeed[ProtonStrands::kStrandCount][kControlCount] = {};
		float strandAngle[ProtonStrands::kStrandCount][kControlCount] = {};

		// Subnodes of the beam (the flare of the light), so they go with it whatever the order of destruction.
		C4::Link<C4::Node> beamLight;
		C4::Link<C4::Node> beamFlare;
		C4::Link<C4::Node> humSource;
		C4::Link<C4::Node> shockSource;

		C4::ParticlePool<C4::StrandParticle> particlePool;
		C4::StrandParticle particleArray[kMaxParticleCount];

		void HitGeometry(const C4::Point3D& point, const C4::Vector3D& normal, const C4::Node *geometry, C4::int32 dt);
		void HitCollider(C4::Collider *collider, const C4::Point3D& point, C4::int32 dt) const;
		void ShapeStrands(const C4::Point3D& end, float dtf);
		void Flicker();
};
