/*
 * Keeps the render settings in step with the engine's variables and counts what it is asked to
 * draw. The constructor ties each variable to an observer, and the static handlers write later
 * changes into the manager, which they reach through the cookie. Renderables store plain pointers
 * to vertex data, so the data must outlive its use.
 */
#include "interface/C4Graphics.h"

#include <algorithm>

#include "interface/C4Display.h"

namespace C4
{
	GraphicsMgr *TheGraphicsMgr = nullptr;

	namespace
	{
		struct FlagVariable
		{
			const char *name;
			const char *defaultValue;
			uint32 flag;
		};

		constexpr FlagVariable flagVariableTable[] =
		{
			{"textureTrilinear", "1", kRenderOptionTextureTrilinear},
			{"renderNormalizeBumps", "1", kRenderOptionNormalizeBumps},
			{"renderParallaxMapping", "1", kRenderOptionParallaxMapping},
			{"renderHorizonMapping", "1", kRenderOptionHorizonMapping},
			{"renderMicrofacetShading", "1", kRenderOptionMicrofacetShading},
			{"postGlowEffects", "1", kRenderOptionGlowEffects},
			{"postMotionBlur", "0", kRenderOptionMotionBlur}
		};
	}

	Attribute::~Attribute() = default;

	DiffuseAttribute::~DiffuseAttribute() = default;

	TextureMapAttribute::~TextureMapAttribute() = default;

	Renderable::~Renderable() = default;

	void Renderable::SetVertexArray(VertexArrayIndex index, const void *data, int32 componentCount)
	{
		if ((index < 0) || (index >= kMaxVertexArrayCount)) return;

		vertexArray[index].data = data;
		vertexArray[index].componentCount = componentCount;
	}

	const void *Renderable::GetVertexArray(VertexArrayIndex index) const
	{
		return (((index >= 0) && (index < kMaxVertexArrayCount)) ? vertexArray[index].data : nullptr);
	}

	int32 Renderable::GetVertexComponentCount(VertexArrayIndex index) const
	{
		return (((index >= 0) && (index < kMaxVertexArrayCount)) ? vertexArray[index].componentCount : 0);
	}

	GraphicsMgr::GraphicsMgr() : detailObserver(&HandleDetailChange, this), anisotropyObserver(&HandleAnisotropyChange, this)
	{
		// The observer array is sized in the header and filled from this table by index, so a new
		// row needs kFlagVariableCount raised as well.
		static_assert(sizeof(flagVariableTable) / sizeof(flagVariableTable[0]) == kFlagVariableCount);

		// Without a display manager at this moment the sample count stays 1; it is not read again
		// later.
		if (TheDisplayMgr) maxSamples = TheDisplayMgr->GetMaxSamples();
		// Without an engine the members keep their initial values, so no option flag is set, even
		// those whose default in the table is "1".
		if (!TheEngine) return;

		// Each observer runs once here, so the manager starts with what the variables hold.
		TheEngine->InitVariable("textureDetailLevel", "0", kVariablePermanent, &detailObserver);
		TheEngine->InitVariable("textureAnisotropy", "1", kVariablePermanent, &anisotropyObserver);
		for (int32 i = 0; i < kFlagVariableCount; i++)
		{
			// The manager and flag must be stored before InitVariable, because the observer runs
			// during that call and reads both.
			flagObserver[i].manager = this;
			flagObserver[i].flag = flagVariableTable[i].flag;
			TheEngine->InitVariable(flagVariableTable[i].name, flagVariableTable[i].defaultValue, kVariablePermanent, &flagObserver[i]);
		}
	}

	GraphicsMgr::~GraphicsMgr() = default;

	void GraphicsMgr::HandleFlagChange(Variable *variable, void *cookie)
	{
		const FlagObserver *observer = static_cast<const FlagObserver *>(cookie);
		uint32& flags = observer->manager->renderOptionFlags;
		// Touches one bit only: "postGlowEffects" at 0 clears bit 8 and leaves the other options
		// as they were.
		flags = (variable->GetIntegerValue() != 0) ? (flags | observer->flag) : (flags & ~observer->flag);
	}

	void GraphicsMgr::HandleDetailChange(Variable *variable, void *cookie)
	{
		// A value of 5 becomes 2 and −1 becomes 0; the variable itself is not changed.
		static_cast<GraphicsMgr *>(cookie)->textureDetailLevel = std::clamp(variable->GetIntegerValue(), 0, kMaxTextureDetailLevel);
	}

	void GraphicsMgr::HandleAnisotropyChange(Variable *variable, void *cookie)
	{
		static_cast<GraphicsMgr *>(cookie)->textureAnisotropy = std::clamp(variable->GetIntegerValue(), 1, kMaxTextureAnisotropy);
	}

	void GraphicsMgr::DrawRenderList(const List<Renderable> *renderList)
	{
		if (!renderList) return;

		// An empty list still counts as a list drawn.
		renderListCount++;
		renderableCount += renderList->GetElementCount();
		lastRenderList = renderList;
	}
}
