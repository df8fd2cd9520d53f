/*
 * Draws random pulses for a light's colour and random trembles for its position. Each has its own
 * interpolator, and a new strength or direction is drawn only once that interpolator has stopped,
 * so repeated calls run one cycle after another.
 */
#include "game/scenery/FlameMotion.h"

#include <cmath>

using namespace C4;

ColorRGB FlameMotion::UpdateColor(const ColorRGB& baseColor, float intensityRange)
{
	if (intensityInterpolator.GetMode() == kInterpolatorStop)
	{
		intensityScale = Math::RandomFloat(intensityRange);
		// The added 0.002 keeps the rate above zero, so a pulse cannot stall and hold off the next
		// draw.
		intensityInterpolator.Set(0.0F, Math::RandomFloat(0.015F) + 0.002F, kInterpolatorForward | kInterpolatorOscillate);
	}

	// A flare of the brightest light there may be stays as bright as a saved game may hold it.
	float scale = intensityInterpolator.UpdateValue() * intensityScale + 0.5F;
	return (ColorRGB(std::fmin(baseColor.red * scale, kMaxWorldValue), std::fmin(baseColor.green * scale, kMaxWorldValue), std::fmin(baseColor.blue * scale, kMaxWorldValue)));
}

Vector3D FlameMotion::UpdateOffset(float trembleRange)
{
	if (trembleInterpolator.GetMode() == kInterpolatorStop)
	{
		int32 g = Math::Random(256);
		int32 h = Math::Random(128);
		trembleDirection.Set(Math::sineTable[h] * Math::cosineTable[g], Math::sineTable[h] * Math::sineTable[g], Math::cosineTable[h]);
		trembleScale = Math::RandomFloat(trembleRange);
		trembleInterpolator.Set(0.0F, Math::RandomFloat(0.005F) + 0.001F, kInterpolatorForward);
	}

	// A whole sine turn begins and ends at zero offset, so a new direction causes no jump.
	float w = std::sin(trembleInterpolator.UpdateValue() * K::two_pi);
	return (trembleDirection * (w * trembleScale));
}

void FlameMotion::SoftenShadows(Light *light, float radius)
{
	uint32 flags = light->GetLightFlags();
	if (!(flags & kLightSharpShadow)) return;

	light->SetLightFlags((flags & ~kLightSharpShadow) | kLightSoftShadow);
	light->SetSoftShadowRadius(radius);
}
