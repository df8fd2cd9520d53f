/*
 * Tracks the extra zones an effect can be seen from and holds the settings of the inert effect
 * kinds. The zones sit in a table of links: AddEffectReference searches it through
 * EffectReferenced before it adds one, so no zone is listed twice. The shell, quad, fire and flare
 * constructors pass their type code up to Effect and store what they are given.
 */
#include "effects/C4Effect.h"

#include <cmath>

#include "world/C4Zone.h"

namespace C4
{
	Effect::~Effect() = default;

	void Effect::AddEffectReference(Zone *zone)
	{
		if ((!zone) || (EffectReferenced(zone))) return;

		// A zone that has gone leaves an empty link, whose place a new zone takes.
		for (Link<Zone>& link : referenceTable)
		{
			if (!link.GetTarget())
			{
				link = zone;
				return;
			}
		}

		referenceTable.emplace_back(zone);
	}

	int32 Effect::GetEffectReferenceCount() const
	{
		// The table never shrinks here, so its size is not the count: with three zones added and
		// one since destroyed, it still has three links but the result is 2.
		int32 count = 0;
		for (const Link<Zone>& link : referenceTable)
		{
			if (link.GetTarget()) count++;
		}

		return (count);
	}

	bool Effect::EffectReferenced(const Zone *zone) const
	{
		// Without this test a null zone would match the first link whose zone has gone.
		if (!zone) return (false);

		for (const Link<Zone>& link : referenceTable)
		{
			if (link.GetTarget() == zone) return (true);
		}

		return (false);
	}

	ShellEffect::ShellEffect(Node *geometry, float size, const ColorRGBA& color) : Effect(kEffectShell), shellGeometry(geometry), shellSize(size), shellColor(color)
	{
	}

	ShellEffect::~ShellEffect() = default;

	// A std::string must not be built from a null pointer, so a null texture is stored as an empty
	// name.
	QuadEffect::QuadEffect(float size, const ColorRGBA& color, const char *texture) : Effect(kEffectQuad), quadSize(size), quadColor(color), textureName((texture) ? texture : "")
	{
	}

	QuadEffect::~QuadEffect() = default;

	FireEffect::FireEffect(float radius, float height, float intensity, int32 layers, const char *texture) : Effect(kEffectFire), fireParameter{radius, height, intensity}, layerCount(layers), textureName((texture) ? texture : "")
	{
	}

	FireEffect::~FireEffect() = default;

	float FireEffect::GetFireParameter(int32 index) const
	{
		return (((index >= 0) && (index < kParameterCount)) ? fireParameter[index] : 0.0F);
	}

	void FireEffect::SetFireParameter(int32 index, float value)
	{
		if ((index >= 0) && (index < kParameterCount)) fireParameter[index] = value;
	}

	FlareEffect::FlareEffect(float size, float innerScale, float outerScale, const char *texture) : Effect(kEffectFlare), flareParameter{size, innerScale, outerScale}, textureName((texture) ? texture : "")
	{
	}

	FlareEffect::~FlareEffect() = default;

	float FlareEffect::GetFlareParameter(int32 index) const
	{
		return (((index >= 0) && (index < kParameterCount)) ? flareParameter[index] : 0.0F);
	}

	void FlareEffect::SetFlareParameter(int32 index, float value)
	{
		if ((index >= 0) && (index < kParameterCount)) flareParameter[index] = value;
	}
}
