/*
 * Emits and animates a column of smoke puffs that rise, turn, swell and fade. AnimateParticles()
 * first ages the puffs already out, then decides whether to add one. It adds none once the smoke
 * has gone 1000 ms without a render, unless Render() has noted a near camera since the flag was
 * last cleared. Preprocess() resets that flag and the emission timer.
 */
#include "game/effects/SmokeParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "cameras/C4Camera.h"
#include "core/C4Time.h"
#include "game/effects/ParticleSupport.h"
#include "world/C4Packing.h"

using namespace C4;

namespace
{
	constexpr ChunkLayout kParametersChunk = {'parm', 8};         // radius, height
	constexpr ChunkLayout kSmokeChunks[] = {kParametersChunk};
	constexpr int32 kEmitInterval = 300;          // ms between puffs
	constexpr int32 kUnseenTime = 1000;           // ms without a render after which no puff is added
	constexpr float kNearDistance = 20.0F;        // a camera this close keeps the smoke going
}

void SmokeParticle::Pack(Packer& data) const
{
	Particle::Pack(data);
	data << spinRate;
}

void SmokeParticle::Unpack(Unpacker& data)
{
	Particle::Unpack(data);
	data >> spinRate;
}

SmokeParticleSystem::SmokeParticleSystem(float radius, float height) : ParticleSystem(kParticleSystemType, &particlePool, 0, "texture/Smoke"), particlePool(kMaxParticleCount, particleArray), smokeRadius(radius), smokeHeight(height)
{
	GetEffectRenderable()->SetBlendState(kBlendInterpolate);
}

SmokeParticleSystem::~SmokeParticleSystem() = default;

void SmokeParticleSystem::Pack(Packer& data, uint32 packFlags) const
{
	ParticleSystem::Pack(data, packFlags);

	data << kParametersChunk << smokeRadius << smokeHeight;
	data.WriteTerminator();
}

bool SmokeParticleSystem::Unpack(Unpacker& data, uint32 unpackFlags)
{
	if (!ParticleSystem::Unpack(data, unpackFlags)) return (false);

	bool okay = UnpackChunkList(data, kSmokeChunks, [this](const ChunkHeader&, Unpacker& chunk)
	{
		float radius = 0.0F, height = 0.0F;
		chunk >> radius >> height;
		if (!InWorldRange(radius, height)) return (false);

		smokeRadius = radius;
		smokeHeight = height;
		return (true);
	});

	// Refused data leaves no particles behind, as the engine's part does.
	if (!okay) FreeAllParticles();
	return (okay);
}

void SmokeParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();
	cameraNear = false;
	// With the timer at 0, the first pass that gets as far as emitting adds a puff at once.
	emitTimer = 0;

	Node *parent = GetSuperNode();
	if ((parent) && (parent->GetNodeType() == kNodeEffect))
	{
		Effect *effect = static_cast<Effect *>(parent);
		if (effect->GetEffectType() == kEffectFire) GetEffectRenderable()->SetLinkedRenderable(effect->GetEffectRenderable());
	}
}

bool SmokeParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	// The sphere encloses a column standing on the node's origin: radius 3 and height 8 give h = 4
	// and sqrt(9 + 16) = 5.
	float h = smokeHeight * 0.5F;
	sphere->center.Set(0.0F, 0.0F, h);
	sphere->radius = std::sqrt(smokeRadius * smokeRadius + h * h);
	return (true);
}

void SmokeParticleSystem::Render(const Camera *camera, List<Renderable> *renderList)
{
	ParticleSystem::Render(camera, renderList);
	if ((camera) && (SquaredMag(camera->GetWorldPosition() - GetWorldPosition()) < kNearDistance * kNearDistance)) cameraNear = true;
}

bool SmokeParticleSystem::AnimateParticles()
{
	int32 dt = TheTimeMgr->GetDeltaTime();
	float dtf = TheTimeMgr->GetFloatDeltaTime();

	// Unsigned, so the turn wraps instead of overflowing however long the frame.
	uint32 spinTime = static_cast<uint32>(dt) * 32U;

	// A puff goes once less than a millisecond is left, which for whole milliseconds is the shared rule.
	ParticleSupport::AgeParticles<SmokeParticle>(this, dt, [&](SmokeParticle *particle)
	{
		int32 life = particle->lifeTime;
		particle->radius += dtf * 0.0002F;
		particle->position.z += particle->velocity.z * dtf;
		// A negative spinRate wraps as unsigned and so turns the puff backwards. At 30000 the step
		// is 960000 per ms, a full turn in about 4.5 seconds.
		particle->orientation += static_cast<uint32>(particle->spinRate) * spinTime;

		// Life runs down from 3500. Alpha climbs from 0 to 0.5 over the first 500 ms, holds until
		// 2000, then falls (1000 gives 0.25). The pieces meet at 0.5, so the limits and factors
		// must change together.
		if (life > 3000) particle->color.alpha = static_cast<float>(3500 - life) * 0.001F;
		else if (life >= 2000) particle->color.alpha = 0.5F;
		else particle->color.alpha = static_cast<float>(life) * 0.00025F;
		return (true);
	});

	if ((GetTimeSinceRender() >= kUnseenTime) && (!cameraNear)) return (true);

	cameraNear = false;
	emitTimer -= dt;
	if (emitTimer > 0) return (true);
	// Adding the interval keeps the rhythm: 4 ms left and a 16 ms frame give -12, then 288. The
	// floor of 0 stops a long frame from building up a backlog of puffs.
	emitTimer = std::max(emitTimer + kEmitInterval, 0);

	SmokeParticle *particle = particlePool.NewParticle();
	if (!particle) return (true);

	particle->lifeTime = 3500;
	particle->radius = 0.4F;
	particle->color.Set(1.0F, 1.0F, 1.0F, 0.0F);
	particle->orientation = ParticleSupport::GetRandomOrientation();
	// Taken in world space at birth, so puffs already out don't follow a node that moves.
	particle->position = GetWorldPosition();
	particle->velocity.z = 0.00075F + Math::RandomFloat(0.00025F);
	particle->spinRate = Math::Random(60000) - 30000;
	AddParticle(particle);
	return (true);
}
