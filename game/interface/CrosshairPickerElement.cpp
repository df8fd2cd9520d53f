#include "game/interface/CrosshairPickerElement.h"

#include "interface/C4InterfaceMgr.h"

using namespace C4;

namespace
{
	int32 Clamp(int32 value, int32 low, int32 high)
	{
		return ((value < low) ? low : ((value > high) ? high : value));
	}

	void SetCorners(Point3D *position, float x, float y, float width, float height)
	{
		position[0].Set(x, y, 0.0F);
		position[1].Set(x, y + height, 0.0F);
		position[2].Set(x + width, y + height, 0.0F);
		position[3].Set(x + width, y, 0.0F);
	}
}

CrosshairPickerElement::CrosshairPickerElement(int32 cell) : ImageElement(kPickerWidth, kPickerHeight, "game/Crosshairs"), selection(Clamp(cell, 0, kCellCount - 1)), highlight(kRenderQuads)
{
	ColorRGBA lit = (TheInterfaceMgr) ? TheInterfaceMgr->GetInterfaceColor(kInterfaceColorText) : K::opaque;
	for (int32 i = 0; i < 4; i++)
	{
		highlightColors[i] = ColorRGBA(0.0F, 0.0F, 0.0F, 1.0F);
		highlightColors[i + 4] = lit;
	}

	SetCorners(highlightPositions, 0.0F, 0.0F, kPickerWidth, kPickerHeight);
	SetSelection(selection);

	highlight.SetVertexCount(8);
	highlight.SetVertexArray(Renderable::kArrayPosition, highlightPositions, 3);
	highlight.SetVertexArray(Renderable::kArrayColor, highlightColors, 4);
}

CrosshairPickerElement::~CrosshairPickerElement() = default;

void CrosshairPickerElement::SetSelection(int32 cell)
{
	selection = Clamp(cell, 0, kCellCount - 1);
	SetCorners(highlightPositions + 4, kCellSize * static_cast<float>(selection % kColumnCount), kCellSize * static_cast<float>(selection / kColumnCount), kCellSize, kCellSize);
	Invalidate();
}

bool CrosshairPickerElement::CalculatePickBox(Box2D *box) const
{
	box->min.Set(0.0F, 0.0F);
	box->max.Set(kPickerWidth - 1.0F, kPickerHeight - 1.0F);
	return (true);
}

PartCode CrosshairPickerElement::TestPickPoint(const Point3D&) const
{
	return (kElementPartHit);
}

void CrosshairPickerElement::HandleMouseEvent(MouseEventType eventType, PartCode, const Point3D& point)
{
	// The pointer passing over the atlas or leaving it for another element picks nothing, and nor does a release
	// that ends off the atlas: only the cell pressed, or the one a press dragged over the atlas ends on, is chosen.
	bool inside = (point.x >= 0.0F) && (point.x < kPickerWidth) && (point.y >= 0.0F) && (point.y < kPickerHeight);
	bool picks = (eventType == kMouseEventButtonDown) || (eventType == kMouseEventDoubleClick) || ((eventType == kMouseEventButtonUp) && (inside));
	if (!picks) return;

	// Truncated toward zero, then clamped: a point on the far edge or outside still names a cell of the atlas.
	int32 column = Clamp(static_cast<int32>(point.x / kCellSize), 0, kColumnCount - 1);
	int32 row = Clamp(static_cast<int32>(point.y / kCellSize), 0, kRowCount - 1);
	SetSelection(column + kColumnCount * row);
}

void CrosshairPickerElement::Render(List<Renderable> *renderList)
{
	// The backdrop and the lit cell lie under the atlas.
	if (renderList) renderList->Append(&highlight);
	ImageElement::Render(renderList);
}

void CrosshairPickerElement::Build()
{
	ImageElement::Build();
	SetCorners(highlightPositions + 4, kCellSize * static_cast<float>(selection % kColumnCount), kCellSize * static_cast<float>(selection / kColumnCount), kCellSize, kCellSize);
}

bool CrosshairPickerElement::GetDisplayValue(int32 *value) const
{
	*value = selection;
	return (true);
}
