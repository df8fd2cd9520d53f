#pragma once

#include <string>

#include "core/C4Engine.h"
#include "core/C4List.h"
#include "core/C4Manager.h"
#include "core/C4Math.h"

namespace C4
{
	using RenderType = int32;

	enum : RenderType
	{
		kRenderTriangles = 0,
		kRenderIndexedTriangles = 8,      // triangles through the primitive index array
		kRenderQuads = 9
	};

	using AttributeType = Type;

	enum : AttributeType
	{
		kAttributeDiffuse = 'DIFF',
		kAttributeTextureMap = 'TXTR'
	};

	// A material property of a renderable (its colour, its texture).
	class Attribute : public ListElement<Attribute>
	{
		public:

			explicit Attribute(AttributeType type) : attributeType(type) {}
			~Attribute() override;

			Attribute(const Attribute&) = delete;
			Attribute& operator =(const Attribute&) = delete;

			AttributeType GetAttributeType() const { return (attributeType); }

		private:

			AttributeType attributeType;
	};

	// The diffuse colour of a renderable.
	class DiffuseAttribute : public Attribute
	{
		public:

			explicit DiffuseAttribute(const ColorRGBA& color = ColorRGBA(1.0F, 1.0F, 1.0F, 1.0F)) : Attribute(kAttributeDiffuse), diffuseColor(color) {}
			~DiffuseAttribute() override;

			const ColorRGBA& GetDiffuseColor() const { return (diffuseColor); }
			void SetDiffuseColor(const ColorRGBA& color) { diffuseColor = color; }

			// Changes red, green and blue and keeps alpha.
			void SetDiffuseColor(const ColorRGB& color) { diffuseColor.Set(color.red, color.green, color.blue, diffuseColor.alpha); }

		private:

			ColorRGBA diffuseColor;
	};

	// A texture resource mapped onto a renderable.
	class TextureMapAttribute : public Attribute
	{
		public:

			explicit TextureMapAttribute(const char *textureName) : Attribute(kAttributeTextureMap), textureName((textureName) ? textureName : "") {}
			~TextureMapAttribute() override;

			const char *GetTextureName() const { return (textureName.c_str()); }
			void SetTextureName(const char *name) { textureName = (name) ? name : ""; }

		private:

			std::string textureName;
	};

	// Blend states: the source factor in the low four bits, the destination factor in the next four.
	enum : uint32
	{
		kBlendReplace = 0,
		kBlendAdd = 0x15,                 // source 5 (source alpha), destination 1 (one): additive
		kBlendInterpolate = 0xB5          // source 5 (source alpha), destination 11 (one minus source alpha)
	};

	// Geometry handed to the graphics manager: a primitive type, vertex arrays the owner keeps (the renderable holds
	// only pointers to them) and a list of material attributes the owner keeps.
	class Renderable : public ListElement<Renderable>, public LinkTarget
	{
		public:

			static constexpr int32 kMaxVertexArrayCount = 16;

			using VertexArrayIndex = int32;

			enum : VertexArrayIndex
			{
				kArrayPosition = 0,
				kArrayColor = 2,
				kArrayTexcoord = 8
			};

			Renderable(RenderType type, uint32 flags = 0) : renderType(type), renderableFlags(flags) {}
			~Renderable() override;

			Renderable(const Renderable&) = delete;
			Renderable& operator =(const Renderable&) = delete;

			RenderType GetRenderType() const { return (renderType); }
			uint32 GetRenderableFlags() const { return (renderableFlags); }

			int32 GetVertexCount() const { return (vertexCount); }
			void SetVertexCount(int32 count) { vertexCount = count; }

			// An index outside 0..kMaxVertexArrayCount − 1 sets nothing and reads null.
			void SetVertexArray(VertexArrayIndex index, const void *data, int32 componentCount);
			const void *GetVertexArray(VertexArrayIndex index) const;
			int32 GetVertexComponentCount(VertexArrayIndex index) const;

			// 16-bit vertex indices, three a triangle, for kRenderIndexedTriangles; the owner keeps the array.
			const uint16 *GetPrimitiveIndexArray() const { return (primitiveIndex); }
			int32 GetPrimitiveCount() const { return (primitiveCount); }
			void SetPrimitiveIndexArray(const uint16 *indices, int32 triangleCount) { primitiveIndex = indices; primitiveCount = triangleCount; }

			List<Attribute> *GetMaterialAttributeList() const { return (attributeList); }
			void SetMaterialAttributeList(List<Attribute> *list) { attributeList = list; }

			uint32 GetBlendState() const { return (blendState); }
			void SetBlendState(uint32 state) { blendState = state; }

			// A renderable this one is drawn together with (smoke over the fire it rises from); null for none, and
			// once that renderable is destroyed.
			Renderable *GetLinkedRenderable() const { return (linkedRenderable); }
			void SetLinkedRenderable(Renderable *renderable) { linkedRenderable = renderable; }

		private:

			struct VertexArray
			{
				const void *data = nullptr;
				int32 componentCount = 0;
			};

			RenderType renderType;
			uint32 renderableFlags;
			int32 vertexCount = 0;
			VertexArray vertexArray[kMaxVertexArrayCount];
			const uint16 *primitiveIndex = nullptr;
			int32 primitiveCount = 0;
			List<Attribute> *attributeList = nullptr;
			uint32 blendState = kBlendReplace;
			Link<Renderable> linkedRenderable;
	};

	// Render option flags.
	enum : uint32
	{
		kRenderOptionTextureTrilinear = 1 << 1,
		kRenderOptionNormalizeBumps = 1 << 2,
		kRenderOptionParallaxMapping = 1 << 3,
		kRenderOptionHorizonMapping = 1 << 4,
		kRenderOptionMicrofacetShading = 1 << 5,
		kRenderOptionGlowEffects = 1 << 8,         // post-processing, whose buffers are made when the manager
		kRenderOptionMotionBlur = 1 << 9           // starts: a change is drawn only after a restart
	};

	// The headless renderer: it draws nothing, but records what it was asked to draw. Its settings come from the
	// render variables ("textureDetailLevel", "textureAnisotropy", "textureTrilinear", "renderNormalizeBumps",
	// "renderParallaxMapping", "renderHorizonMapping", "renderMicrofacetShading", "postGlowEffects",
	// "postMotionBlur"), which it creates when missing and observes while it exists: a change applies at once, and
	// a manager made anew (Manager<GraphicsMgr>::New) reads them all again. Values out of range are clamped.
	class GraphicsMgr
	{
		public:

			static constexpr int32 kMaxTextureDetailLevel = 2;     // 0 full detail .. 2 lowest
			static constexpr int32 kMaxTextureAnisotropy = 16;

			GraphicsMgr();
			~GraphicsMgr();

			GraphicsMgr(const GraphicsMgr&) = delete;
			GraphicsMgr& operator =(const GraphicsMgr&) = delete;

			uint32 GetRenderOptionFlags() const { return (renderOptionFlags); }
			int32 GetTextureDetailLevel() const { return (textureDetailLevel); }
			int32 GetTextureAnisotropy() const { return (textureAnisotropy); }

			// The most samples per pixel the device supports, read from the display when the manager starts.
			int32 GetMaxSamples() const { return (maxSamples); }

			// Draws every renderable of the list in order, after the world (overlays such as a crosshair).
			void DrawRenderList(const List<Renderable> *renderList);

			// What was drawn since the manager was created: lists, renderables, and the last list drawn (which may
			// since have been destroyed; compare it, do not follow it).
			int32 GetRenderListCount() const { return (renderListCount); }
			int32 GetRenderableCount() const { return (renderableCount); }
			const List<Renderable> *GetLastRenderList() const { return (lastRenderList); }

		private:

			// One render option flag and the variable that sets it.
			struct FlagObserver : VariableObserver
			{
				GraphicsMgr *manager = nullptr;
				uint32 flag = 0;

				FlagObserver() : VariableObserver(&HandleFlagChange, this) {}
			};

			static constexpr int32 kFlagVariableCount = 7;

			uint32 renderOptionFlags = 0;
			int32 textureDetailLevel = 0;
			int32 textureAnisotropy = 1;
			int32 maxSamples = 1;

			FlagObserver flagObserver[kFlagVariableCount];
			VariableObserver detailObserver;
			VariableObserver anisotropyObserver;

			int32 renderListCount = 0;
			int32 renderableCount = 0;
			const List<Renderable> *lastRenderList = nullptr;

			static void HandleFlagChange(Variable *variable, void *cookie);
			static void HandleDetailChange(Variable *variable, void *cookie);
			static void HandleAnisotropyChange(Variable *variable, void *cookie);
	};

	extern GraphicsMgr *TheGraphicsMgr;

	template <> inline GraphicsMgr *&ManagerPointer<GraphicsMgr>() { return (TheGraphicsMgr); }
}
