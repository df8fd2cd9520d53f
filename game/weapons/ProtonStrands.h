#pragma once

#include "effects/C4Particles.h"

// What the proton cannon's strand systems share: the four strand colours and the curve each strand follows.
namespace ProtonStrands
{
	constexpr C4::int32 kStrandCount = 4;
	constexpr float kStrandTexcoord = 0.53125F;

	// Red, yellow, orange and green.
	const C4::ColorRGB& GetStrandColor(C4::int32 strand);

	// Appends count strand records (emit delay 0, lifetime 1) of a strand's colour, the last with the end flag;
	// radius(m) gives the m-th record's radius. Stops early when the pool is empty; returns how many were added.
	template <class Radius> C4::int32 EmitStrand(C4::ParticleSystem *system, C4::ParticlePool<C4::StrandParticle> *pool, C4::int32 strand, C4::int32 count, Radius&& radius)
	{
		const C4::ColorRGB& color = GetStrandColor(strand);
		for (C4::int32 m = 0; m < count; m++)
		{
			C4::StrandParticle *particle = pool->NewParticle();
			if (!particle) return (m);

			particle->lifeTime = 1;
			particle->radius = radius(m);
			particle->color.Set(color.red, color.green, color.blue, 1.0F);
			particle->texcoord = kStrandTexcoord;
			particle->strandEnd = (m == count - 1) ? 1 : 0;
			system->AddParticle(particle);
		}

		return (count);
	}

	// Places a record on the cubic Bezier curve p0 p1 p2 p3 at t, its direction the curve's unit tangent there.
	void PlaceOnCurve(C4::StrandParticle *particle, const C4::Point3D& p0, const C4::Point3D& p1, const C4::Point3D& p2, const C4::Point3D& p3, float t);

	// Turns a control point's angle by its speed over dtf ms, kept in (−π, π] with a remainder.
	float TurnAngle(float angle, float speed, float dtf);
}
