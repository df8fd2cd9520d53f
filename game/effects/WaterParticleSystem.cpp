/*
 * Runs two emitter-fed water effects through one shared loop. AnimateWater does the ageing,
 * freeing and emitting, while the mist and the splash each pass it two lambdas, one to move a
 * living particle and one to set up a new one. Both draw their tint from waterColor, which arrives
 * through Unpack or the settings. Without a connected emitter, or when unseen for a while, the
 * loop leaves everything as it is.
 */
#include "game/effects/WaterParticleSystem.h"

#include "core/C4Time.h"
#include "effects/C4Emitter.h"
#include "game/effects/ParticleSupport.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"

using namespace C4;

namespace
{
	constexpr ChunkLayout kColorChunk = {'colr', 16};
	constexpr ChunkLayout kWaterChunks[] = {kColorChunk};
	constexpr uint32 kColorChunkVersion = 9;          // the first data version with the chunk list after the engine's
	constexpr int32 kUnseenTime = 1000;               // ms without a render after which nothing moves or is added
	constexpr Type kSettingWaterHeading = 'WSET';
	constexpr Type kSettingWaterColor = 'COLR';
}

WaterParticleSystem::WaterParticleSystem(Type type, const char *textureName) : ParticleSystem(type, &particlePool, 0, textureName), particlePool(kMaxParticleCount, particleArray)
{
	GetEffectRenderable()->SetBlendState(kBlendInterpolate);
}

WaterParticleSystem::~WaterParticleSystem() = default;

void WaterParticleSystem::Pack(Packer& data, uint32 packFlags) const
{
	// Unpack reads in this same order: the engine's part, then the chunk list up to its
	// terminator. A new chunk belongs before the terminator and needs an entry in kWaterChunks.
	ParticleSystem::Pack(data, packFlags);

	data << kColorChunk << waterColor;
	data.WriteTerminator();
}

bool WaterParticleSystem::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!ParticleSystem::Unpack(data, unpackFlags)) return (false);

	// Saves and world files record no version, so they read as the engine's own and always have the chunk list;
	// the gate serves only a reader that marks its data older, which none does yet.
	if (data.GetDataVersion() < kColorChunkVersion) return (true);

	bool okay = UnpackChunkList(data, kWaterChunks, [this](const ChunkHeader&, Unpacker& chunk)
	{
		ColorRGBA color;
		chunk >> color;
		// Read into a local and tested first, so a refused colour never reaches waterColor.
		if (!ParticleSupport::FiniteColor(color)) return (false);

		waterColor = color;
		return (true);
	});

	// Refused data leaves no particles behind, as the engine's part does.
	if (!okay) FreeAllParticles();
	return (okay);
}

void WaterParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();
	// Emission starts afresh, with no milliseconds left over from earlier play.
	emitAccumulator = 0;
}

int32 WaterParticleSystem::GetCategoryCount() const
{
	return (ParticleSystem::GetCategoryCount() + 1);
}

Type WaterParticleSystem::GetCategoryType(int32 index, const char **title) const
{
	// The water category sits just after the engine's own: if the engine has two, they keep
	// indices 0 and 1, water is index 2 and the count is 3.
	if (index != ParticleSystem::GetCategoryCount()) return (ParticleSystem::GetCategoryType(index, title));

	if (title) *title = ParticleSupport::GetParticleString(StringID('PART', kCategoryWater));
	return (kCategoryWater);
}

int32 WaterParticleSystem::GetCategorySettingCount(Type category) const
{
	// The two settings are the heading and the colour; this number must match the cases in
	// GetCategorySetting.
	return ((category == kCategoryWater) ? 2 : ParticleSystem::GetCategorySettingCount(category));
}

Setting *WaterParticleSystem::GetCategorySetting(Type category, int32 index, uint32 flags) const
{
	if (category != kCategoryWater) return (ParticleSystem::GetCategorySetting(category, index, flags));

	switch (index)
	{
		case 0: return (new HeadingSetting(kSettingWaterHeading, 0.0F, ParticleSupport::GetParticleString(StringID('PART', kCategoryWater, kSettingWaterHeading))));
		case 1: return (new ColorSetting(kSettingWaterColor, waterColor, ParticleSupport::GetParticleString(StringID('PART', kCategoryWater, kSettingWaterColor)), ParticleSupport::GetParticleString(StringID('PART', kCategoryWater, 'PICK')), ColorSetting::kColorPickerAlpha));
	}

	return (nullptr);
}

void WaterParticleSystem::SetCategorySetting(Type category, const Setting *setting)
{
	if (category != kCategoryWater)
	{
		ParticleSystem::SetCategorySetting(category, setting);
		return;
	}

	// The identifier and the type are both checked before the downcast below. The heading holds no
	// value, so it falls through without effect.
	if ((setting) && (setting->GetSettingIdentifier() == kSettingWaterColor) && (setting->GetSettingType() == kSettingColor))
	{
		waterColor = static_cast<const ColorSetting *>(setting)->GetColor();
	}
}

// Step runs on particles that outlive this frame, with their lifetime already reduced; emit fills
// a fresh record before it joins the list. Both must leave the list itself alone, since the loop
// holds a pointer to the next particle.
template <class Step, class Emit> void WaterParticleSystem::AnimateWater(int32 interval, int32 cap, Step&& step, Emit&& emit)
{
	const Emitter *emitter = GetConnectedEmitter();
	// Leaving before the clock is read means unseen time is not added to the accumulator, so
	// coming back into view brings no burst of saved-up particles.
	if ((GetTimeSinceRender() >= kUnseenTime) || (!emitter)) return;

	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();

	Particle *next = nullptr;
	for (Particle *particle = GetFirstParticle(); particle; particle = next)
	{
		// Fetched first, because the particle may be freed below and its link must not be read
		// after that.
		next = particle->Next();

		int32 life = particle->lifeTime - dt;
		if (life < 1)
		{
			FreeParticle(particle);
			continue;
		}

		particle->lifeTime = life;
		step(particle, dtf);
	}

	const Transform4D& transform = emitter->GetWorldTransform();
	// Emission follows the ageing loop, so a new particle keeps its full lifetime and starting
	// position until the next frame.
	int32 count = ParticleSupport::TakeEmissionCount(&emitAccumulator, dt, interval, cap);
	for (int32 k = 0; k < count; k++)
	{
		Particle *particle = particlePool.NewParticle();
		// A full pool ends this frame's emission; the rest of the count is not carried over.
		if (!particle) break;

		emit(particle, emitter->GetRandomTopPoint(), transform);
		AddParticle(particle);
	}
}

MistParticleSystem::MistParticleSystem() : WaterParticleSystem(kParticleSystemType, "texture/Trail")
{
}

MistParticleSystem::~MistParticleSystem() = default;

ParticleSystem *MistParticleSystem::Construct()
{
	return (new MistParticleSystem);
}

bool MistParticleSystem::AnimateParticles()
{
	// A reference to the member, so a changed alpha shows on living puffs too, while red, green
	// and blue are fixed at emission.
	const ColorRGBA& c = waterColor;

	// At one puff per 15 ms and a life of 2400 ms, 160 are alive at once, which is the whole pool.
	// A shorter interval or a longer life would run it dry.
	AnimateWater(15, 10, [&c](Particle *particle, float dtf)
	{
		particle->radius += dtf * 0.001F;
		particle->velocity.z += K::gravity * dtf;
		particle->position += particle->velocity * dtf;
		// Fades in over the first 200 ms: at 2300 ms left, 100 × 0.005 gives half the colour's
		// alpha, and from 2200 down it is full. The 2400 here must equal the lifetime set at
		// emission, or the ramp would not start at zero.
		particle->color.alpha = (particle->lifeTime > 2200) ? static_cast<float>(2400 - particle->lifeTime) * 0.005F * c.alpha : c.alpha;
	},
	[&c](Particle *particle, Point3D point, const Transform4D& transform)
	{
		particle->lifeTime = 2400;
		particle->radius = 1.5F + Math::RandomFloat(1.0F);
		particle->orientation = ParticleSupport::GetRandomOrientation();
		particle->color.Set(c.red, c.green, c.blue, 0.0F);
		// Flattened onto the emitter's x = 0 plane, from which the velocity below carries the puff
		// along the emitter's x axis at 3 to 6 units a second.
		point.x = 0.0F;
		point.z -= Math::RandomFloat(0.5F);
		particle->position = transform * point;
		particle->velocity = transform[0] * (0.003F + Math::RandomFloat(0.003F));
	});

	return (true);
}

SplashParticleSystem::SplashParticleSystem() : WaterParticleSystem(kParticleSystemType, "texture/Splash")
{
}

SplashParticleSystem::~SplashParticleSystem() = default;

ParticleSystem *SplashParticleSystem::Construct()
{
	return (new SplashParticleSystem);
}

bool SplashParticleSystem::AnimateParticles()
{
	const ColorRGBA& c = waterColor;

	AnimateWater(30, 3, [&c](Particle *particle, float dtf)
	{
		particle->radius += dtf * 0.002F;
		// Lifetimes start at 1200 ms or more, so a droplet shows full alpha for at least 200 ms
		// before its last second of fading.
		if (particle->lifeTime < 1000) particle->color.alpha = c.alpha * static_cast<float>(particle->lifeTime) * 0.001F;
		particle->velocity.z += K::gravity * dtf;
		particle->position += particle->velocity * dtf;
	},
	[&c](Particle *particle, Point3D point, const Transform4D& transform)
	{
		particle->lifeTime = 1200 + Math::Random(1000);
		particle->radius = Math::RandomFloat(0.15F);
		particle->orientation = ParticleSupport::GetRandomOrientation();
		// One draw tints both channels in step: f = 0.1 leaves 80% of the red and 90% of the blue,
		// with green untouched, so droplets vary in shade.
		float f = Math::RandomFloat(0.2F);
		particle->color.Set(c.red * (1.0F - 2.0F * f), c.green, c.blue * (1.0F - f), c.alpha);
		point.x = 0.0F;
		// Shifts the start by −0.5 to +1.5 along the emitter's z axis, so spray begins mostly
		// above the chosen point.
		point.z += Math::RandomFloat(2.0F) - 0.5F;
		particle->position = transform * point;
		particle->velocity = transform[0] * (0.003F + Math::RandomFloat(0.005F));
	});

	return (true);
}
