#pragma once

#include <cmath>

#include "core/C4StringTable.h"
#include "effects/C4Particles.h"

// Small steps that the game's particle systems share.
namespace ParticleSupport
{
	// Counts a particle's lifetime down by dt ms; frees it and returns false when none is left (0 or less).
	inline bool AgeParticle(C4::ParticleSystem *system, C4::Particle *particle, C4::int32 dt)
	{
		particle->lifeTime -= dt;
		if (particle->lifeTime > 0) return (true);

		system->FreeParticle(particle);
		return (false);
	}

	// The walk every aging system makes: each particle, as a record of T, is aged by dt and freed when its time is up;
	// step(particle) then runs on each survivor and returns false when it freed the particle itself. The successor is
	// taken before the particle is aged, so freeing is safe, and particles appended during the walk are reached in the
	// same pass. Returns whether any particle survived.
	template <class T, class Step> bool AgeParticles(C4::ParticleSystem *system, C4::int32 dt, Step&& step)
	{
		bool alive = false;
		C4::Particle *next = nullptr;
		for (C4::Particle *particle = system->GetFirstParticle(); particle; particle = next)
		{
			next = particle->Next();
			if ((AgeParticle(system, particle, dt)) && (step(static_cast<T *>(particle)))) alive = true;
		}

		return (alive);
	}

	// AgeParticles for a system that says SetRangeCheckedInAnimation: a survivor of step carried past the world's
	// range is freed in the same walk (and still counts as alive this frame, as after the engine's own walk).
	template <class T, class Step> bool AgeParticlesInRange(C4::ParticleSystem *system, C4::int32 dt, Step&& step)
	{
		return (AgeParticles<T>(system, dt, [&](T *particle)
		{
			if (!step(particle)) return (false);

			system->FreeParticleOutOfRange(particle);
			return (true);
		}));
	}

	// Where a system stands in the world when it is preprocessed: its node position carried through its parent's
	// world transform (its own world transform may not be up to date yet).
	inline C4::Point3D GetEmissionCenter(const C4::Node *node)
	{
		const C4::Node *parent = node->GetSuperNode();
		return ((parent) ? parent->GetWorldTransform() * node->GetNodePosition() : node->GetNodePosition());
	}

	// Speed s along the direction of table angles e (polar, from straight up) and f (azimuth), 256ths of a turn.
	inline C4::Vector3D GetTableVelocity(float s, C4::int32 e, C4::int32 f)
	{
		float se = C4::Math::sineTable[e & 255];
		return (C4::Vector3D(s * se * C4::Math::cosineTable[f & 255], s * se * C4::Math::sineTable[f & 255], s * C4::Math::cosineTable[e & 255]));
	}

	// A random drawn rotation: 256ths of a turn in the top 8 bits.
	inline C4::uint32 GetRandomOrientation()
	{
		return (static_cast<C4::uint32>(C4::Math::Random(256)) << 24);
	}

	// The angle in radians of table entry k, in (−2π, 0].
	inline float GetTableAngle(C4::int32 k)
	{
		return (static_cast<float>(k) * (C4::K::two_pi / 256.0F) - C4::K::two_pi);
	}

	// Bounds of an effect that rises from its node for lifeTime ms at riseSpeed and may sink up to a unit below it,
	// its particles at most reach from its vertical axis: a sphere about the span, in the node's own space.
	void GetRisingBounds(const C4::Node *node, float riseSpeed, float reach, float margin, C4::BoundingSphere *sphere);

	// A label of "game/Game" for a particle system's settings; null without an application.
	const char *GetParticleString(const C4::StringID& id);

	// Whether every component of a colour read from outside is a finite number.
	inline bool FiniteColor(const C4::ColorRGBA& color)
	{
		return ((std::isfinite(color.red)) && (std::isfinite(color.green)) && (std::isfinite(color.blue)) && (std::isfinite(color.alpha)));
	}

	// Takes n = accumulator / interval particles to emit this frame and keeps the remainder for the next, so no part of
	// a frame is lost to rounding; at most cap are emitted, the rest of a long frame is dropped.
	inline C4::int32 TakeEmissionCount(C4::int32 *accumulator, C4::int32 dt, C4::int32 interval, C4::int32 cap)
	{
		// A frame time below 0 adds nothing; the sum is taken wide, so even the longest frame cannot overflow it.
		C4::int64 total = static_cast<C4::int64>(*accumulator) + ((dt > 0) ? dt : 0);
		C4::int64 n = total / interval;
		*accumulator = static_cast<C4::int32>(total - n * interval);
		return (static_cast<C4::int32>((n < cap) ? n : cap));
	}
}
