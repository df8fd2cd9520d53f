/*
 * Constructs the point and spot lights, each handing its type code, colour and range up to Light;
 * a spot light given no texture keeps an empty name.
 */
#include "effects/C4Light.h"

namespace C4
{
	Light::Light(Type type, const ColorRGB& color, float range) : Node(kNodeLight), lightType(type), lightColor(color), lightRange(range)
	{
	}

	Light::~Light() = default;

	PointLight::PointLight(const ColorRGB& color, float range) : Light(kLightPoint, color, range)
	{
	}

	PointLight::~PointLight() = default;

	SpotLight::SpotLight(const ColorRGB& color, float range, float apex, const char *texture) : Light(kLightSpot, color, range), apexTangent(apex), textureName((texture) ? texture : "")
	{
	}

	SpotLight::~SpotLight() = default;
}
