#pragma once

#include "effects/C4Particles.h"

// The base of the water effects blown out of a connected emitter: their colour setting in the category 'watr', the
// colour chunk and the emission accumulator that carries each frame's leftover milliseconds to the next.
class WaterParticleSystem : public C4::ParticleSystem
{
	public:

		static constexpr C4::Type kCategoryWater = 'watr';
		static constexpr C4::int32 kMaxParticleCount = 160;

		~WaterParticleSystem() override;

		const C4::ColorRGBA& GetWaterColor() const { return (waterColor); }
		void SetWaterColor(const C4::ColorRGBA& color) { waterColor = color; }
		C4::int32 GetEmitAccumulator() const { return (emitAccumulator); }

		// The engine's data, then a chunk list holding the colour. Every save and world file has it; data that a reader
		// marks as older than version 9 ends with the engine's part and keeps the colour white.
		void Pack(C4::Packer& data, C4::uint32 packFlags) const override;
		bool Unpack(C4::Unpacker& data, C4::uint32 unpackFlags) override;

		void Preprocess() override;

		C4::int32 GetCategoryCount() const override;
		C4::Type GetCategoryType(C4::int32 index, const char **title) const override;
		C4::int32 GetCategorySettingCount(C4::Type category) const override;
		C4::Setting *GetCategorySetting(C4::Type category, C4::int32 index, C4::uint32 flags) const override;
		void SetCategorySetting(C4::Type category, const C4::Setting *setting) override;

	protected:

		C4::ParticlePool<> particlePool;
		C4::Particle particleArray[kMaxParticleCount];

		C4::ColorRGBA waterColor = C4::ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F);
		C4::int32 emitAccumulator = 0;          // ms not yet spent on particles

		WaterParticleSystem(C4::Type type, const char *textureName);

		// Ages, moves and fades the particles, then emits the frame's new ones: the steps of one water effect.
		template <class Step, class Emit> void AnimateWater(C4::int32 interval, C4::int32 cap, Step&& step, Emit&& emit);
};

// Large soft puffs of mist blown out sideways from the emitter.
class MistParticleSystem final : public WaterParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'mist';

		MistParticleSystem();
		~MistParticleSystem() override;

		static C4::ParticleSystem *Construct();

		bool AnimateParticles() override;
};

// Spray droplets blown out sideways from the emitter, falling under gravity.
class SplashParticleSystem final : public WaterParticleSystem
{
	public:

		static constexpr C4::Type kParticleSystemType = 'spla';

		SplashParticleSystem();
		~SplashParticleSystem() override;

		static C4::ParticleSystem *Construct();

		bool AnimateParticles() override;
};
