/*
 * Draws four strands as curves between the node's origin and a point arcLength along its x axis.
 * Each strand has two inner control points that circle the axis at their own amplitude and speed.
 * Preprocess picks those values and emits the records; AnimateParticles then turns the points and
 * lays the records along the curves again, relying on the list holding one strand after another.
 */
#include "game/weapons/ProtonArcParticleSystem.h"

#include <cmath>
#include <new>

#include "core/C4Time.h"

using namespace C4;
using namespace ProtonStrands;

namespace
{
	constexpr float kMinAmplitude = 0.1F;
	constexpr float kMinSpeed = 0.01F;            // radians per ms
	constexpr float kStrandRadius = 0.05F;
	// Sixteen records span fifteen steps: 15 × 0.06666 is 0.9999, so the last one sits at the far
	// end.
	constexpr float kCurveStep = 0.06666F;
}

ProtonArcParticleSystem::ProtonArcParticleSystem() : ParticleSystem(kParticleSystemType, &particlePool, 4), particlePool(kMaxParticleCount, particleArray)
{
	// The strands are rebuilt by Preprocess, so a save keeps none of them (their records pack no strand fields).
	SetParticleSystemFlags(kParticleSystemNonpersistent);
	SetNodeSpaceParticles(true);
}

ProtonArcParticleSystem::~ProtonArcParticleSystem() = default;

ParticleSystem *ProtonArcParticleSystem::Construct()
{
	return (new (std::nothrow) ProtonArcParticleSystem);
}

void ProtonArcParticleSystem::Preprocess()
{
	ParticleSystem::Preprocess();

	// The control points are drawn afresh; the strands are made once.
	arcLength = kArcLength;
	// With a length of 0.6 the two control points stand at x = 0.2 and 0.4.
	float third = arcLength * K::third;
	for (int32 i = 0; i < kStrandCount; i++)
	{
		for (int32 j = 0; j < 2; j++)
		{
			strandAmplitude[i][j] = kMinAmplitude + Math::RandomFloat(kMinAmplitude);
			strandControlX[i][j] = third * static_cast<float>(j + 1);
			strandSpeed[i][j] = kMinSpeed + Math::RandomFloat(kMinSpeed);
			strandAngle[i][j] = 0.0F;
		}
	}

	// A repeated call gets new control points but keeps its records; emitting again would ask a
	// pool sized for exactly four strands for more.
	if (GetFirstParticle()) return;

	for (int32 i = 0; i < kStrandCount; i++)
	{
		// A short strand means that the pool is empty, so the remaining strands are not tried.
		if (EmitStrand(this, &particlePool, i, kStrandLength, [](int32) { return (kStrandRadius); }) < kStrandLength) break;
	}
}

bool ProtonArcParticleSystem::CalculateBoundingSphere(BoundingSphere *sphere) const
{
	sphere->center.Set(arcLength * 0.5F, 0.0F, 0.0F);
	sphere->radius = arcLength * 0.5F;
	return (true);
}

bool ProtonArcParticleSystem::AnimateParticles()
{
	// An arc out of sight keeps its shape.
	if (GetTimeSinceRender() != 0) return (true);

	// Without a time manager the step is zero and the arc keeps its shape.
	float dtf = (TheTimeMgr) ? TheTimeMgr->GetFloatDeltaTime() : 0.0F;
	Particle *particle = GetFirstParticle();
	Point3D origin(0.0F, 0.0F, 0.0F);
	Point3D end(arcLength, 0.0F, 0.0F);

	for (int32 i = 0; (i < kStrandCount) && (particle); i++)
	{
		Point3D control[2];
		for (int32 j = 0; j < 2; j++)
		{
			strandAngle[i][j] = TurnAngle(strandAngle[i][j], strandSpeed[i][j], dtf);
			float a = strandAngle[i][j];
			control[j].Set(strandControlX[i][j], strandAmplitude[i][j] * std::cos(a), strandAmplitude[i][j] * std::sin(a));
		}

		for (int32 n = 0; (n < kStrandLength) && (particle); n++)
		{
			PlaceOnCurve(static_cast<StrandParticle *>(particle), origin, control[0], control[1], end, static_cast<float>(n) * kCurveStep);
			particle = particle->Next();
		}
	}

	return (true);
}
