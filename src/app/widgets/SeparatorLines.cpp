/*
 * Draws thin translucent separators across the middle of a component. Each line class computes the
 * four corners of its band from its present size, and DrawBand issues them as one quad.
 */
#include "app/widgets/SeparatorLines.h"

#include "math/Vector4.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"

#include <GL/gl.h>

namespace app
{

namespace
{

const math::Vec4 kLineColor(1, 1, 1, 0.4f);
const math::real kHalfThickness = 1;

struct Corner
{
    math::real x, y, s, t;
};

// GUI drawing leaves texturing on, and a texture still bound would tint the line: none is
// bound for it.
void DrawBand(const Corner (&corners)[4])
{
    // The current colour is read before it is replaced, so the line takes on the tint that is
    // already set.
    const rendering::KeepColor kept;
    rendering::Renderer::GetInstance()->SetColor(math::Multiply(kept.Get(), kLineColor));
    rendering::GLFunctions& gl = rendering::GL();
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Begin(GL_QUADS);
    for (const Corner& corner : corners)
    {
        gl.TexCoord2f(corner.s, corner.t);
        gl.Vertex2f(corner.x, corner.y);
    }
    gl.End();
}

} // namespace

HorizontalLine::HorizontalLine() : Component(gui::LayoutPtr())
{
    // Only 2 of the 8 units are drawn; the rest is space around the line.
    SetSize(math::Vec2(1, 8));
}

HorizontalLine::~HorizontalLine() = default;

void HorizontalLine::DrawComp()
{
    Component::DrawComp();
    const math::Vec2 size = GetSize();
    // A height of 8 gives a band from 3 to 5.
    const math::real y0 = size.y * 0.5f - kHalfThickness;
    const math::real y1 = y0 + 2 * kHalfThickness;
    DrawBand({{0, y0, 0, 1}, {0, y1, 0, 0}, {size.x, y1, 1, 0}, {size.x, y0, 1, 1}});
}

VerticalLine::VerticalLine() : Component(gui::LayoutPtr())
{
    SetSize(math::Vec2(8, 1));
}

VerticalLine::~VerticalLine() = default;

void VerticalLine::DrawComp()
{
    Component::DrawComp();
    const math::Vec2 size = GetSize();
    const math::real x0 = size.x * 0.5f - kHalfThickness;
    const math::real x1 = x0 + 2 * kHalfThickness;
    // The corners go round the edge, as GL_QUADS needs; swapping two would cross the band.
    DrawBand({{x0, 0, 0, 1}, {x0, size.y, 0, 0}, {x1, size.y, 1, 0}, {x1, 0, 1, 1}});
}

} // namespace app
