#pragma once

#include <string>

#include "world/C4Node.h"

namespace C4
{
	enum : Type
	{
		kLightPoint = 'PONT',
		kLightSpot = 'SPOT'
	};

	// Light object flags that the engine gives a meaning to; others are kept as they were set.
	enum : uint32
	{
		kLightSharpShadow = 1 << 0,          // shadows from a point
		kLightSoftShadow = 1 << 6            // shadows from a sphere of the light's soft-shadow radius
	};

	// A light. The headless engine lights nothing; it keeps what a light was given so that tests can read it.
	class Light : public Node
	{
		public:

			~Light() override;

			Type GetLightType() const { return (lightType); }
			Type GetNodeSubtype() const override { return (lightType); }

			const ColorRGB& GetLightColor() const { return (lightColor); }
			void SetLightColor(const ColorRGB& color) { lightColor = color; }

			float GetLightRange() const { return (lightRange); }
			void SetLightRange(float range) { lightRange = range; }

			// The light object's flags (shadows, static lighting and the like), kept as they were set.
			uint32 GetLightFlags() const { return (lightFlags); }
			void SetLightFlags(uint32 flags) { lightFlags = flags; }

			// The radius of the sphere that casts the light's shadows while kLightSoftShadow is set; 0 by default.
			float GetSoftShadowRadius() const { return (softShadowRadius); }
			void SetSoftShadowRadius(float radius) { softShadowRadius = radius; }

			// A node that the light does not illuminate (its connected node 'EXCL'), such as the character that carries
			// it; null for none.
			Node *GetExcludedNode() const { return (GetConnectedNode(kConnectorExcluded)); }
			void SetExcludedNode(Node *node) { SetConnectedNode(kConnectorExcluded, node); }

			static constexpr Type kConnectorExcluded = 'EXCL';

		protected:

			Light(Type type, const ColorRGB& color, float range);

		private:

			Type lightType;
			ColorRGB lightColor;
			float lightRange;
			uint32 lightFlags = 0;
			float softShadowRadius = 0.0F;
	};

	// Light in every direction within a range.
	class PointLight : public Light
	{
		public:

			PointLight(const ColorRGB& color, float range);
			~PointLight() override;
	};

	// Light in a cone along the node's z axis: apexTangent is the tangent of the cone's half angle, and the texture
	// is projected across the cone.
	class SpotLight : public Light
	{
		public:

			SpotLight(const ColorRGB& color, float range, float apexTangent, const char *textureName);
			~SpotLight() override;

			float GetApexTangent() const { return (apexTangent); }
			const char *GetTextureName() const { return (textureName.c_str()); }

		private:

			float apexTangent;
			std::string textureName;
	};
}
