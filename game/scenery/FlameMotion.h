#pragma once

#include "animation/C4Interpolator.h"
#include "core/C4Math.h"
#include "effects/C4Light.h"

// The random pulse and tremble that make a point light look like a flame, shared by the flicker and the torch. Each
// machine draws its own, so no state of it is saved or sent.
class FlameMotion
{
	public:

		// The light's colour this frame: the base colour scaled by a pulse of up to intensityRange around one half.
		C4::ColorRGB UpdateColor(const C4::ColorRGB& baseColor, float intensityRange);

		// The light's offset from its resting place this frame, up to trembleRange long.
		C4::Vector3D UpdateOffset(float trembleRange);

		// A light with sharp shadows gets soft ones of the radius instead, so its trembling does not show in them.
		static void SoftenShadows(C4::Light *light, float radius);

	private:

		C4::Interpolator intensityInterpolator;
		float intensityScale = 0.0F;
		C4::Interpolator trembleInterpolator;
		C4::Vector3D trembleDirection;
		float trembleScale = 0.0F;
};
