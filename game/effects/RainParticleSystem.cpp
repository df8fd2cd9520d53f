/*
 * Simulates rain falling from a connected emitter, and a burning kind that also leaves flames and
 * sends fireballs. In each drawn frame AnimateParticles() moves the drops, hands those below the
 * emitter's height to DropLanded(), frees them, then emits new ones through InitializeDrop(). The
 * burning rain overrides these two hooks: the first marks a drop through its lifeTime, the second
 * reads the mark and adds a flame to the subnode made in Preprocess(). Fireballs run apart from
 * the drops, on a countdown in Move().
 */
#include "game/effects/RainParticleSystem.h"

#include <algorithm>

#include "core/C4Text.h"
#include "core/C4Time.h"
#include "effects/C4Emitter.h"
#include "effects/C4FireAttribute.h"
#include "game/effects/ParticleSupport.h"
#include "game/scenery/ScenerySupport.h"
#include "game/weapons/CreateMissileMessage.h"
#include "world/C4Packing.h"
#include "world/C4Setting.h"
#include "world/C4World.h"
#include "game/world/GameServices.h"

using namespace C4;

namespace
{
	// The second value is the payload size in bytes: 4 for one int32, 32 for two colours of four
	// floats. It has to match what Pack() writes.
	constexpr ChunkLayout kSpeedChunk = {'rain', 4};
	constexpr ChunkLayout kColorChunk = {'colr', 32};       // the low end of the range, then the high end
	constexpr ChunkLayout kRainChunks[] = {kSpeedChunk, kColorChunk};

	constexpr ChunkLayout kFlagsChunk = {'flag', 4};
	constexpr ChunkLayout kBurnChunk = {'burn', 4};
	constexpr ChunkLayout kTimeChunk = {'time', 8};         // the shortest, then the longest fireball interval in ms
	constexpr ChunkLayout kBurningChunks[] = {kFlagsChunk, kBurnChunk, kTimeChunk};

	constexpr int32 kEmitPerMs = 2;
	constexpr int32 kFireballTextLength = 7;
	constexpr float kFireballSpeed = 0.04F;                 // units per ms
	constexpr ColorRGBA kBurningColor = ColorRGBA(1.0F, 1.0F, 0.5F, 1.0F);

	enum : Type
	{
		kSettingRainHeading = 'RSET',
		kSettingSpeed = 'SPED',
		kSettingMinColor = 'CMIN',
		kSettingMaxColor = 'CMAX',
		kSettingFireHeading = 'FSET',
		kSettingBurn = 'BURN',
		kSettingFire = 'FIRE',
		kSettingTimeMin = 'TMIN',
		kSettingTimeMax = 'TMAX'
	};

	// These counts must equal the number of cases in the GetCategorySetting() methods: indices 0
	// to 3 are the rain's, 4 to 8 the burning rain's.
	constexpr int32 kRainSettingCount = 4;
	constexpr int32 kBurningSettingCount = kRainSettingCount + 5;

	const char *RainTitle(Type system, Type identifier)
	{
		return (ParticleSupport::GetParticleString(StringID('PART', system, identifier)));
	}

	// A fireball time typed in seconds, to the nearest ms and held to [0, kMaxFireballTime] ("nan" reads 0).
	int32 ReadFireballTime(const Setting *setting)
	{
		double ms = static_cast<double>(Text::StringToFloat(static_cast<const TextSetting *>(setting)->GetText())) * 1000.0 + 0.5;
		// Clamped while still a double, because casting a value beyond int32 is undefined. The
		// cast then drops the fraction, so 1.5 seconds goes from 1500.5 to 1500.
		ms = std::clamp(ms, 0.0, static_cast<double>(BurningRainParticleSystem::kMaxFireballTime));
		return (static_cast<int32>(ms));
	}

	Setting *NewFireballTimeSetting(Type identifier, int32 ms)
	{
		char text[32];
		Text::FloatToString(static_cast<float>(ms) * 0.001F, text, kFireballTextLength);
		return (new TextSetting(identifier, RainTitle(BurningRainParticleSystem::kParticleSystemType, identifier), text, kFireballTextLength, &EditableTextElement::FloatNumberKeyFilter));
	}
}

RainParticleSystem::RainParticleSystem(Type type) : ParticleSystem(type, &particlePool, 1), particlePool(kMaxParticleCount, particleArray)
{
}

RainParticleSystem::~RainParticleSystem() = default;

ParticleSystem *RainParticleSystem::Construct()
{
	return (new RainParticleSystem);
}

// The terminator ends this list, so a derived class can append a list of its own. Unpack() reads
// in the same order.
void RainParticleSystem::Pack(Packer& data, uint32 packFlags) const
{
	ParticleSystem::Pack(data, packFlags);

	data << kSpeedChunk << rainSpeed;
	data << kColorChunk << minColor << maxColor;
	data.WriteTerminator();
}

bool RainParticleSystem::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!ParticleSystem::Unpack(data, unpackFlags)) return (false);

	// Values are read into locals and checked before they are stored, so a refused chunk leaves
	// its own fields as they were.
	bool okay = UnpackChunkList(data, kRainChunks, [this](const ChunkHeader& header, Unpacker& chunk)
	{
		if (header.type == kSpeedChunk.type)
		{
			int32 speed = 0;
			chunk >> speed;
			if ((speed < kMinRainSpeed) || (speed > kMaxRainSpeed)) return (false);
			rainSpeed = speed;
			return (true);
		}

		// Whatever is not the speed chunk is taken as colours, so a new entry in kRainChunks needs
		// its own branch above.
		ColorRGBA low, high;
		chunk >> low >> high;
		if ((!ParticleSupport::FiniteColor(low)) || (!ParticleSupport::FiniteColor(high))) return (false);
		minColor = low;
		maxColor = high;
		return (true);
	});

	// Refused data leaves no particles behind, as the engine's part does.
	if (!okay) FreeAllParticles();
	return (okay);
}

void RainParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();
}

ColorRGBA RainParticleSystem::GetRangeColor() const
{
	// One t blends all four channels, so a colour lies on the straight line between the two ends.
	// With t = 0.25 the default reds 0.25 and 1.0 give 1.0 * 0.25 + 0.25 * 0.75 = 0.4375.
	float t = Math::RandomFloat(1.0F);
	float s = 1.0F - t;
	return (ColorRGBA(maxColor.red * t + minColor.red * s, maxColor.green * t + minColor.green * s, maxColor.blue * t + minColor.blue * s, maxColor.alpha * t + minColor.alpha * s));
}

// AnimateParticles() calls this before it sets position and velocity, so an override can't use
// them.
void RainParticleSystem::InitializeDrop(Particle *particle)
{
	particle->lifeTime = 0;
	particle->color = GetRangeColor();
}

void RainParticleSystem::DropLanded(Particle *, float)
{
}

bool RainParticleSystem::AnimateParticles()
{
	// A rain not drawn in the previous frame is frozen.
	const Emitter *emitter = GetConnectedEmitter();
	if ((GetTimeSinceRender() != 0) || (!emitter)) return (true);

	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();

	const Transform4D& transform = emitter->GetWorldTransform();
	float floor = transform.GetTranslation().z;

	Particle *next = nullptr;
	for (Particle *particle = GetFirstParticle(); particle; particle = next)
	{
		next = particle->Next();

		particle->position += particle->velocity * dtf;
		if (floor > particle->position.z)
		{
			// The hook comes before the free because it still reads the drop's lifeTime and
			// position.
			DropLanded(particle, floor);
			FreeParticle(particle);
		}
	}

	// Widened to int64 so that a huge dt can't overflow the product. A 16 ms frame makes 32 drops,
	// frames of 50 ms or more make 100, and a dt of zero or less makes none.
	int32 count = (dt > 0) ? static_cast<int32>(std::min(static_cast<int64>(dt) * kEmitPerMs, static_cast<int64>(kMaxEmitCount))) : 0;
	for (int32 k = 0; k < count; k++)
	{
		Particle *particle = particlePool.NewParticle();
		// A full pool ends emission for this frame. At 2 drops per ms the 2048 places fill in 1024
		// ms if none land; after that, new drops come only as others are freed.
		if (!particle) break;

		particle->radius = 0.05F;
		InitializeDrop(particle);
		particle->position = transform * emitter->GetRandomTopPoint();
		// One draw a statement, z first as runs have always taken them: the compiler orders the draws of one expression.
		float fall = Math::RandomFloat(0.01F);
		float driftY = Math::RandomFloat(0.002F);
		float driftX = Math::RandomFloat(0.002F);
		// The drift on each axis is centred on zero, within 0.001 either way, and the fall is 0.02
		// to 0.03 units per ms. A new drop first moves in the next frame, as the loop above has
		// already run.
		particle->velocity.Set(driftX - 0.001F, driftY - 0.001F, -0.02F - fall);
		AddParticle(particle);
	}

	return (true);
}

int32 RainParticleSystem::GetCategoryCount() const
{
	return (ParticleSystem::GetCategoryCount() + 1);
}

Type RainParticleSystem::GetCategoryType(int32 index, const char **title) const
{
	// The rain's category follows the engine's, so its index is the engine's count.
	if (index != ParticleSystem::GetCategoryCount()) return (ParticleSystem::GetCategoryType(index, title));

	if (title) *title = ParticleSupport::GetParticleString(StringID('PART', kCategoryRain));
	return (kCategoryRain);
}

int32 RainParticleSystem::GetCategorySettingCount(Type category) const
{
	return ((category == kCategoryRain) ? kRainSettingCount : ParticleSystem::GetCategorySettingCount(category));
}

Setting *RainParticleSystem::GetCategorySetting(Type category, int32 index, uint32 flags) const
{
	if (category != kCategoryRain) return (ParticleSystem::GetCategorySetting(category, index, flags));

	const char *picker = RainTitle(kCategoryRain, 'PICK');
	switch (index)
	{
		case 0: return (new HeadingSetting(kSettingRainHeading, 0.0F, RainTitle(kCategoryRain, kSettingRainHeading)));
		case 1: return (new IntegerSetting(kSettingSpeed, rainSpeed, RainTitle(kCategoryRain, kSettingSpeed), kMinRainSpeed, kMaxRainSpeed, 20));
		case 2: return (new ColorSetting(kSettingMinColor, minColor, RainTitle(kCategoryRain, kSettingMinColor), picker, ColorSetting::kColorPickerAlpha));
		case 3: return (new ColorSetting(kSettingMaxColor, maxColor, RainTitle(kCategoryRain, kSettingMaxColor), picker, ColorSetting::kColorPickerAlpha));
	}

	return (nullptr);
}

void RainParticleSystem::SetCategorySetting(Type category, const Setting *setting)
{
	if (category != kCategoryRain)
	{
		ParticleSystem::SetCategorySetting(category, setting);
		return;
	}

	if (!setting) return;

	Type identifier = setting->GetSettingIdentifier();
	// Identifier and type are both tested before the cast, since the static_cast itself checks
	// nothing.
	if ((identifier == kSettingSpeed) && (setting->GetSettingType() == kSettingInteger))
	{
		rainSpeed = std::clamp(static_cast<const IntegerSetting *>(setting)->GetIntegerValue(), kMinRainSpeed, kMaxRainSpeed);
	}
	else if (setting->GetSettingType() == kSettingColor)
	{
		if (identifier == kSettingMinColor) minColor = static_cast<const ColorSetting *>(setting)->GetColor();
		else if (identifier == kSettingMaxColor) maxColor = static_cast<const ColorSetting *>(setting)->GetColor();
	}
}

FlameParticleSystem::FlameParticleSystem() : ParticleSystem(kParticleSystemType, &particlePool, 3, "texture/Flame"), particlePool(kMaxParticleCount, particleArray)
{
	// Preprocess() of the burning rain makes a flame system whenever its link is empty, so this
	// one need not be saved with the world.
	SetNodeFlags(GetNodeFlags() | kNodeNonpersistent);
}

FlameParticleSystem::~FlameParticleSystem() = default;

void FlameParticleSystem::AddFlame(const Point3D& position)
{
	FlameParticle *particle = particlePool.NewParticle();
	if (!particle) return;

	particle->lifeTime = kFlameLifeTime;
	particle->color.Set(1.0F, 1.0F, 1.0F, 1.0F);
	particle->position = position;
	particle->flameIntensity = 0.25F;
	// One draw a statement, y first as runs have always taken them.
	float noiseY = Math::RandomFloat(1.0F);
	float noiseX = Math::RandomFloat(1.0F);
	particle->noiseOffset.Set(noiseX, noiseY);
	FireAttribute::CalculateNoiseVelocities(16, particle->noiseVelocity);
	AddParticle(particle);
}

bool FlameParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	// Only a particle system above it has bounds to lend; a flame system moved anywhere else has none.
	const Node *parent = GetSuperNode();
	// The order matters: the cast to Effect needs the node type tested first, and the cast below
	// needs both tests.
	if ((!parent) || (parent->GetNodeType() != kNodeEffect) || (static_cast<const Effect *>(parent)->GetEffectType() != kEffectParticleSystem)) return (false);

	return (static_cast<const ParticleSystem *>(parent)->CalculateBoundingSphere(sphere));
}

bool FlameParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();

	Particle *next = nullptr;
	for (Particle *record = GetFirstParticle(); record; record = next)
	{
		next = record->Next();
		FlameParticle *particle = static_cast<FlameParticle *>(record);
		if (!ParticleSupport::AgeParticle(this, particle, dt)) continue;

		// Grows for 250 ms, burns, and dies down over its last 4 seconds.
		int32 life = particle->lifeTime;
		// Life runs down from 6000. Above 5750 the size climbs from 0 to 0.5 (5900 gives 100 *
		// 0.002 = 0.2), down to 4000 it stays at 0.5, then it shrinks towards 0 (2000 gives 0.25).
		// The pieces meet at 0.5 on both limits, so 5750 has to move with kFlameLifeTime.
		float size = (life > 5750) ? static_cast<float>(kFlameLifeTime - life) * 0.002F : ((life < 4000) ? static_cast<float>(life) * 0.000125F : 0.5F);
		particle->radius = size * 0.25F;
		particle->SetFlameHeight(size);
	}

	return (true);
}

// The timer can start from fireballTimeMin because that member is declared earlier and already
// holds its default of 1000.
BurningRainParticleSystem::BurningRainParticleSystem() : RainParticleSystem(kParticleSystemType), fireballTimer(fireballTimeMin)
{
}

BurningRainParticleSystem::~BurningRainParticleSystem() = default;

ParticleSystem *BurningRainParticleSystem::Construct()
{
	return (new BurningRainParticleSystem);
}

void BurningRainParticleSystem::Pack(Packer& data, uint32 packFlags) const
{
	RainParticleSystem::Pack(data, packFlags);

	data << kFlagsChunk << burnFlags;
	data << kBurnChunk << burnPercent;
	data << kTimeChunk << fireballTimeMin << fireballTimeMax;
	data.WriteTerminator();
}

bool BurningRainParticleSystem::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!RainParticleSystem::Unpack(data, unpackFlags)) return (false);

	bool okay = UnpackChunkList(data, kBurningChunks, [this](const ChunkHeader& header, Unpacker& chunk)
	{
		if (header.type == kFlagsChunk.type)
		{
			chunk >> burnFlags;
			return (true);
		}

		if (header.type == kBurnChunk.type)
		{
			int32 percent = 0;
			chunk >> percent;
			if ((percent < 1) || (percent > 100)) return (false);
			burnPercent = percent;
			return (true);
		}

		int32 low = 0, high = 0;
		chunk >> low >> high;
		// The two times may come in either order, as NextFireballTime() sorts them; only the range
		// is required of each.
		if ((low < 0) || (low > kMaxFireballTime) || (high < 0) || (high > kMaxFireballTime)) return (false);
		fireballTimeMin = low;
		fireballTimeMax = high;
		return (true);
	});

	// The rain's part has loaded by now, so a refusal here has to free its drops as well.
	if (!okay) FreeAllParticles();
	return (okay);
}

void BurningRainParticleSystem::Preprocess()
{
	RainParticleSystem::Preprocess();
	// In the editor neither the timer nor the flame system is set up, so DropLanded() finds no
	// flames there and returns.
	if (GetManipulator()) return;

	fireballTimer = NextFireballTime();

	// Preprocessed again (moved, or its world restarted), it keeps the flame system it made.
	if (!flameSystem)
	{
		FlameParticleSystem *flames = new FlameParticleSystem;
		flameSystem = flames;
		AppendNewSubnode(flames);
	}
}

int32 BurningRainParticleSystem::NextFireballTime() const
{
	// Sorting keeps the span passed to Random() from being negative. The defaults give 1000 +
	// Random(1000), so 1000 to 1999 ms. Both ends are at most 1000000000, so the sum fits an
	// int32.
	int32 low = std::min(fireballTimeMin, fireballTimeMax);
	int32 high = std::max(fireballTimeMin, fireballTimeMax);
	return (low + Math::Random(high - low));
}

void BurningRainParticleSystem::InitializeDrop(Particle *particle)
{
	// Random(100) gives 0 to 99, so the default of 12 is met by 0 to 11, 12 drops in 100; at 100
	// every drop burns.
	if (Math::Random(100) < burnPercent)
	{
		particle->lifeTime = 1;
		particle->color = kBurningColor;
	}
	else
	{
		RainParticleSystem::InitializeDrop(particle);
	}
}

void BurningRainParticleSystem::DropLanded(Particle *particle, float floor)
{
	if (particle->lifeTime == 0) return;

	FlameParticleSystem *flames = flameSystem;
	if (!flames) return;

	// A drop can end up a whole frame's fall below the floor, 0.03 * 50 = 1.5 units in a 50 ms
	// frame, so it is lifted back for the flame. AnimateParticles() frees it right after.
	particle->position.z = floor;
	flames->AddFlame(particle->position);
}

void BurningRainParticleSystem::Move()
{
	RainParticleSystem::Move();
	// While fireballs are off or the system is disabled, the countdown stands still and later
	// resumes where it was. Unlike AnimateParticles(), this has no test for whether the rain was
	// drawn.
	if ((!(burnFlags & kBurnFireballs)) || (!Enabled())) return;

	fireballTimer -= TheTimeMgr->GetDeltaTime();
	if (fireballTimer >= 0) return;

	// A fresh time replaces the negative rest, so one call sends one fireball at most, however
	// long the frame.
	fireballTimer = NextFireballTime();
	SendFireball();
}

void BurningRainParticleSystem::SendFireball()
{
	// Every machine runs the timer; the server alone decides that a fireball falls, and all machines then create it.
	const Emitter *emitter = GetConnectedEmitter();
	World *world = GetWorld();
	if ((!emitter) || (!world) || (!Game::Deciding())) return;

	Point3D position = emitter->GetWorldTransform() * emitter->GetRandomTopPoint();
	// One draw a statement, y first as runs have always taken them.
	float leanY = Math::RandomFloat(1.0F) - 0.5F;
	float leanX = Math::RandomFloat(1.0F) - 0.5F;
	Vector3D direction(leanX, leanY, -1.0F);
	// Each lean is within 0.5 of zero against a fall of 1, so the path is at most about 35 degrees
	// off straight down. Normalizing keeps the speed at kFireballSpeed whatever the lean.
	Vector3D velocity = Normalize(direction) * kFireballSpeed;

	// The index travels in the message, so all machines are given the same one; at 0 nothing is
	// sent.
	int32 index = world->NewControllerIndex();
	if (index == 0) return;

	Game::SendToAll(CreateFireballMessage(index, position, velocity));
}

int32 BurningRainParticleSystem::GetCategorySettingCount(Type category) const
{
	return ((category == kCategoryRain) ? kBurningSettingCount : RainParticleSystem::GetCategorySettingCount(category));
}

Setting *BurningRainParticleSystem::GetCategorySetting(Type category, int32 index, uint32 flags) const
{
	// The burning rain extends the rain's own category: the base supplies indices 0 to 3, and the
	// numbering continues below.
	if ((category != kCategoryRain) || (index < kRainSettingCount)) return (RainParticleSystem::GetCategorySetting(category, index, flags));

	switch (index)
	{
		case 4: return (new HeadingSetting(kSettingFireHeading, 0.0F, RainTitle(kParticleSystemType, kSettingFireHeading)));
		case 5: return (new IntegerSetting(kSettingBurn, burnPercent, RainTitle(kParticleSystemType, kSettingBurn), 1, 100, 1));
		case 6: return (new BooleanSetting(kSettingFire, (burnFlags & kBurnFireballs) != 0, RainTitle(kParticleSystemType, kSettingFire)));
		case 7: return (NewFireballTimeSetting(kSettingTimeMin, fireballTimeMin));
		case 8: return (NewFireballTimeSetting(kSettingTimeMax, fireballTimeMax));
	}

	return (nullptr);
}

void BurningRainParticleSystem::SetCategorySetting(Type category, const Setting *setting)
{
	// A null setting goes to the base too, which ignores it for the rain category, so the code
	// below can read the setting.
	if ((category != kCategoryRain) || (!setting))
	{
		RainParticleSystem::SetCategorySetting(category, setting);
		return;
	}

	Type identifier = setting->GetSettingIdentifier();
	SettingType type = setting->GetSettingType();
	if ((identifier == kSettingBurn) && (type == kSettingInteger))
	{
		burnPercent = std::clamp(static_cast<const IntegerSetting *>(setting)->GetIntegerValue(), 1, 100);
	}
	else if ((identifier == kSettingFire) && (type == kSettingBoolean))
	{
		// Only this bit changes, so other flags loaded by Unpack() survive an edit.
		if (static_cast<const BooleanSetting *>(setting)->GetBooleanValue()) burnFlags |= kBurnFireballs;
		else burnFlags &= ~kBurnFireballs;
	}
	else if ((identifier == kSettingTimeMin) && (type == kSettingText))
	{
		fireballTimeMin = ReadFireballTime(setting);
	}
	else if ((identifier == kSettingTimeMax) && (type == kSettingText))
	{
		fireballTimeMax = ReadFireballTime(setting);
	}
	else
	{
		RainParticleSystem::SetCategorySetting(category, setting);
	}
}
