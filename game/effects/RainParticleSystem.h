#pragma once

#include "effects/C4Particles.h"

// Rain drops that start on the top of the connected emitter and fall until they pass below the emitter's height.
// A drop's lifetime is not counted: it is 1 for a burning drop of the burning rain and 0 for any other.
class RainParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'rain';
		static constexpr C4::Type kCategoryRain = 'rain';
		static constexpr C4::int32 kMaxParticleCount = 2048;
		static constexpr C4::int32 kMaxEmitCount = 100;            // drops per frame at most
		static constexpr C4::int32 kMinRainSpeed = 20;
		static constexpr C4::int32 kMaxRainSpeed = 2000;

		explicit RainParticleSystem(C4::Type type = kParticleSystemType);
		~RainParticleSystem() override;

		static C4::ParticleSystem *Construct();

		// Stored, edited and saved; the drops fall at the fixed rate of its default, 2 per ms.
		C4::int32 GetRainSpeed() const { return (rainSpeed); }
		const C4::ColorRGBA& GetMinColor() const { return (minColor); }
		const C4::ColorRGBA& GetMaxColor() const { return (maxColor); }

		// The engine's data, then a chunk list holding the speed and the colour range.
		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		void Preprocess() override;
		bool AnimateParticles() override;

		C4::int32 GetCategoryCount() const override;
		C4::Type GetCategoryType(C4::int32 index, const char **title) const override;
		C4::int32 GetCategorySettingCount(C4::Type category) const override;
		C4::Setting *GetCategorySetting(C4::Type category, C4::int32 index, C4::uint32 flags) const override;
		void SetCategorySetting(C4::Type category, const C4::Setting *setting) override;

	protected:

		// One drop at the point of the emitter's top (world space), coloured from the range; the burning rain may make
		// it burn.
		virtual void InitializeDrop(C4::Particle *particle);

		// A drop that fell below the floor, just before it is freed.
		virtual void DropLanded(C4::Particle *particle, float floor);

		C4::ColorRGBA GetRangeColor() const;

	private:

		C4::ParticlePool<> particlePool;
		C4::Particle particleArray[kMaxParticleCount];

		C4::int32 rainSpeed = kMaxRainSpeed;
		C4::ColorRGBA minColor = C4::ColorRGBA(0.25F, 0.75F, 1.0F, 0.5F);
		C4::ColorRGBA maxColor = C4::ColorRGBA(1.0F, 1.0F, 1.0F, 0.5F);
};

// The flames that burning drops leave on the ground, 6 seconds each; the burning rain's own subnode.
class FlameParticleSystem final : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'bflm';
		static constexpr C4::int32 kMaxParticleCount = 2048;
		static constexpr C4::int32 kFlameLifeTime = 6000;          // ms

		FlameParticleSystem();
		~FlameParticleSystem() override;

		// A new flame at the world position; nothing when the pool is full.
		void AddFlame(const C4::Point3D& position);

		// The bounds of the burning rain it belongs to; false while its parent is not a particle system.
		bool CalculateBoundingSphere(C4::BoundingSphere *sphere) const override;
		bool AnimateParticles() override;

	private:

		C4::ParticlePool<C4::FlameParticle> particlePool;
		C4::FlameParticle particleArray[kMaxParticleCount];
};

// The rain, but a share of its drops burn and leave a flame where they land, and at random intervals the server
// sends a fireball down from the emitter's top.
class BurningRainParticleSystem final : public RainParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'bran';
		static constexpr C4::uint32 kBurnFireballs = 1 << 0;
		static constexpr C4::int32 kMaxFireballTime = 1000000000;   // ms: the longest interval a setting or save gives

		BurningRainParticleSystem();
		~BurningRainParticleSystem() override;

		static C4::ParticleSystem *Construct();

		C4::uint32 GetBurnFlags() const { return (burnFlags); }
		C4::int32 GetBurnPercent() const { return (burnPercent); }
		C4::int32 GetFireballTimeMin() const { return (fireballTimeMin); }
		C4::int32 GetFireballTimeMax() const { return (fireballTimeMax); }
		C4::int32 GetFireballTimer() const { return (fireballTimer); }
		FlameParticleSystem *GetFlameSystem() const { return (flameSystem); }

		// The rain's data and list, then a chunk list of its own: flags, share of burning drops and fireball times.
		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		// Outside the world editor: starts the fireball timer and, the first time, makes the flame system.
		void Preprocess() override;

		// The engine's move, then the fireball timer.
		void Move() override;

		C4::int32 GetCategorySettingCount(C4::Type category) const override;
		C4::Setting *GetCategorySetting(C4::Type category, C4::int32 index, C4::uint32 flags) const override;
		void SetCategorySetting(C4::Type category, const C4::Setting *setting) override;

	protected:

		void InitializeDrop(C4::Particle *particle) override;
		void DropLanded(C4::Particle *particle, float floor) override;

	private:

		C4::uint32 burnFlags = kBurnFireballs;
		C4::int32 burnPercent = 12;
		C4::int32 fireballTimeMin = 1000;          // ms
		C4::int32 fireballTimeMax = 2000;          // ms
		C4::int32 fireballTimer = 0;               // ms until the next fireball
		C4::Link<FlameParticleSystem> flameSystem;

		// A time from the range [min, max), taken the right way round whichever end is larger.
		C4::int32 NextFireballTime() const;

		// A fireball from a random point of the emitter's top, straight down with a random lean, on every machine.
		void SendFireball();
};
