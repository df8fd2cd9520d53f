/*
 * Holds the crosshair's quad and rebuilds one part of it for each variable that changes: texture
 * coordinates for the type, diffuse colour for the colour, corner positions for the size. The
 * constructor only connects the member arrays and attributes, so the type and size handlers must
 * both have run before the quad is drawn.
 */
#include "game/interface/CrosshairRenderable.h"

#include "game/world/ArenaApplication.h"

using namespace C4;

CrosshairRenderable::CrosshairRenderable() : Renderable(kRenderQuads, 0), textureAttribute("game/Crosshairs")
{
	SetVertexCount(kVertexCount);
	SetVertexArray(kArrayPosition, vertexPosition, 3);
	SetVertexArray(kArrayTexcoord, texcoord, 2);

	attributeList.Append(&diffuseAttribute);
	attributeList.Append(&textureAttribute);
	SetMaterialAttributeList(&attributeList);
}

CrosshairRenderable::~CrosshairRenderable() = default;

void CrosshairRenderable::HandleTypeChange(Variable *variable, void *cookie)
{
	CrosshairRenderable *crosshair = static_cast<CrosshairRenderable *>(cookie);

	int32 type = variable->GetIntegerValue();
	if (type < 0) type = 0;
	else if (type >= kCrosshairTypeCount) type = kCrosshairTypeCount - 1;
	crosshair->crossType = type;

	// Column (type & 3), row (type >> 2); the cell is inset by a texel on the left and top.
	float u = static_cast<float>(type & 3) * 0.25F;
	// Type 6 is column 2, row 1: u = 0.5 and v = 0.125.
	float v = static_cast<float>(type >> 2) * 0.125F;
	crosshair->texcoord[0].Set(u + 1.0F / 128.0F, v + 1.0F / 256.0F);
	crosshair->texcoord[1].Set(u + 0.25F, v + 1.0F / 256.0F);
	crosshair->texcoord[2].Set(u + 0.25F, v + 0.125F);
	crosshair->texcoord[3].Set(u + 1.0F / 128.0F, v + 0.125F);
}

void CrosshairRenderable::HandleColorChange(Variable *variable, void *cookie)
{
	CrosshairRenderable *crosshair = static_cast<CrosshairRenderable *>(cookie);

	ColorRGB color;
	if (color.SetHexString(variable->GetValue())) crosshair->diffuseAttribute.SetDiffuseColor(color);
}

void CrosshairRenderable::HandleSizeChange(Variable *variable, void *cookie)
{
	CrosshairRenderable *crosshair = static_cast<CrosshairRenderable *>(cookie);

	// A negative size would turn the quad inside out.
	int32 size = variable->GetIntegerValue();
	// Size 0 still gives a half extent of 0.02, and size 8 gives 0.1. The focal length is read
	// only here, so a new one takes effect at the next call.
	float s = (static_cast<float>((size > 0) ? size : 0) + 2.0F) * 0.01F;
	float z = -ArenaApplication::GetFocalLength();
	crosshair->vertexPosition[0].Set(-s, -s, z);
	crosshair->vertexPosition[1].Set(s, -s, z);
	crosshair->vertexPosition[2].Set(s, s, z);
	crosshair->vertexPosition[3].Set(-s, s, z);
}
