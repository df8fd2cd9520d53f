#pragma once

#include <string>
#include <vector>

#include "interface/C4Graphics.h"
#include "world/C4Node.h"

namespace C4
{
	class Zone;

	enum : Type
	{
		kEffectParticleSystem = 'PART',
		kEffectShell = 'SHEL',
		kEffectQuad = 'QUAD',
		kEffectFire = 'FIRE',
		kEffectFlare = 'FLAR',
		kEffectPanel = 'PANL'
	};

	// A node that is only seen, never collided with: particle systems and the like. The headless engine draws no
	// effect; the inert kinds below only keep what they were given, so that tests can read it.
	class Effect : public Node
	{
		public:

			explicit Effect(Type type) : Node(kNodeEffect), effectType(type) {}
			~Effect() override;

			Type GetEffectType() const { return (effectType); }
			Type GetNodeSubtype() const override { return (effectType); }

			// The renderable state word of the effect's geometry; 1 by default.
			uint32 GetRenderableState() const { return (renderableState); }
			void SetRenderableState(uint32 state) { renderableState = state; }

			// What the effect hands the renderer: its blend state and linked renderable.
			Renderable *GetEffectRenderable() { return (&effectRenderable); }
			const Renderable *GetEffectRenderable() const { return (&effectRenderable); }

			// Makes the effect visible from another zone than its own as well (an effect that reaches across a
			// zone boundary, such as a trail). Adding a zone again, or null, changes nothing.
			void AddEffectReference(Zone *zone);
			int32 GetEffectReferenceCount() const;
			bool EffectReferenced(const Zone *zone) const;

		private:

			Type effectType;
			uint32 renderableState = 1;
			Renderable effectRenderable = Renderable(kRenderTriangles);
			std::vector<Link<Zone>> referenceTable;
	};

	// A translucent shell drawn over a piece of geometry, grown outward by its size.
	class ShellEffect : public Effect
	{
		public:

			ShellEffect(Node *geometry, float size, const ColorRGBA& color);
			~ShellEffect() override;

			// The geometry the shell covers; null once it is gone.
			Node *GetShellGeometry() const { return (shellGeometry); }
			float GetShellSize() const { return (shellSize); }
			const ColorRGBA& GetShellColor() const { return (shellColor); }

		private:

			Link<Node> shellGeometry;
			float shellSize;
			ColorRGBA shellColor;
	};

	// A square of the given size that always faces the camera, drawn with a texture and a colour.
	class QuadEffect : public Effect
	{
		public:

			QuadEffect(float size, const ColorRGBA& color, const char *textureName);
			~QuadEffect() override;

			float GetQuadSize() const { return (quadSize); }
			const ColorRGBA& GetQuadColor() const { return (quadColor); }
			const char *GetTextureName() const { return (textureName.c_str()); }

		private:

			float quadSize;
			ColorRGBA quadColor;
			std::string textureName;
	};

	// What the flame renderers share.
	// Animated flames: three float parameters (radius, height, intensity), a count of flame layers and a texture.
	class FireEffect : public Effect
	{
		public:

			static constexpr int32 kParameterCount = 3;

			FireEffect(float radius, float height, float intensity, int32 layerCount, const char *textureName);
			~FireEffect() override;

			// Parameter 0 the radius, 1 the height, 2 the intensity; an index outside reads 0 and writes nothing.
			float GetFireParameter(int32 index) const;
			void SetFireParameter(int32 index, float value);

			int32 GetLayerCount() const { return (layerCount); }
			const char *GetTextureName() const { return (textureName.c_str()); }

		private:

			float fireParameter[kParameterCount];
			int32 layerCount;
			std::string textureName;
	};

	// A glow drawn over whatever lies behind it, as a bright light seen through haze: three float parameters (size,
	// inner scale, outer scale), a texture and a colour.
	class FlareEffect : public Effect
	{
		public:

			static constexpr int32 kParameterCount = 3;

			FlareEffect(float size, float innerScale, float outerScale, const char *textureName);
			~FlareEffect() override;

			// Parameter 0 the size, 1 the inner scale, 2 the outer scale; an index outside reads 0 and writes nothing.
			float GetFlareParameter(int32 index) const;
			void SetFlareParameter(int32 index, float value);

			const char *GetTextureName() const { return (textureName.c_str()); }

			// White by default.
			const ColorRGBA& GetFlareColor() const { return (flareColor); }
			void SetFlareColor(const ColorRGBA& color) { flareColor = color; }

		private:

			float flareParameter[kParameterCount];
			std::string textureName;
			ColorRGBA flareColor = K::opaque;
	};
}
