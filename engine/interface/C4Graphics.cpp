#include "interface/C4Graphics.h"

namespace C4
{
	GraphicsMgr *TheGraphicsMgr = nullptr;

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

	GraphicsMgr::GraphicsMgr() = default;

	GraphicsMgr::~GraphicsMgr() = default;

	void GraphicsMgr::DrawRenderList(const List<Renderable> *renderList)
	{
		if (!renderList) return;

		renderListCount++;
		renderableCount += renderList->GetElementCount();
		lastRenderList = renderList;
	}
}
