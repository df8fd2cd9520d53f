#pragma once

#include "core/C4Engine.h"
#include "interface/C4Graphics.h"

// The crosshair: a quad in front of the camera showing one cell of the crosshair atlas, drawn from the
// application's heads-up render list. It follows "crossType", "crossColor" and "crossSize" through three observers.
class CrosshairRenderable : public C4::Renderable
{
	public:

		// The atlas holds 4 columns by 8 rows of crosshairs; type 0 shows none.
		static constexpr C4::int32 kCrosshairTypeCount = 32;
		static constexpr C4::int32 kVertexCount = 4;

		CrosshairRenderable();
		~CrosshairRenderable() override;

		C4::int32 GetCrossType() const { return (crossType); }
		const C4::Point3D *GetVertexPositions() const { return (vertexPosition); }
		const C4::Point2D *GetTexcoords() const { return (texcoord); }
		const C4::DiffuseAttribute& GetDiffuseAttribute() const { return (diffuseAttribute); }

		// Variable observers, cookie: the crosshair. The type selects the atlas cell (a value outside 0..31 is held
		// at the nearer end), the colour is six hexadecimal digits (other text leaves the colour as it was), and
		// the size (held at 0 or more) sets the quad's half extent, at the depth of the current focal length.
		static void HandleTypeChange(C4::Variable *variable, void *cookie);
		static void HandleColorChange(C4::Variable *variable, void *cookie);
		static void HandleSizeChange(C4::Variable *variable, void *cookie);

	private:

		C4::int32 crossType = 0;
		C4::Point3D vertexPosition[kVertexCount];
		C4::Point2D texcoord[kVertexCount];

		C4::List<C4::Attribute> attributeList;
		C4::DiffuseAttribute diffuseAttribute;
		C4::TextureMapAttribute textureAttribute;
};
