/*
 * Draws the feedback of a rotation drag in two passes of immediate-mode OpenGL. The first moves
 * the origin to the pivot and draws the sector, then the marker, in world units; the second writes
 * the label in GUI units. The sector has to come before the marker, whose turn is multiplied into
 * the matrix both share. Scope objects undo the first pass before the second begins, so the
 * helpers restore nothing themselves.
 */
#include <GL/gl.h>

#include "appgui/RotationIndicator.h"

#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "math/Math.h"
#include "math/Matrix4.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"
#include "util/LexCast.h"

#include <cmath>

namespace appgui
{

namespace
{

const int kSectorSteps = 128;
const math::Vec4 kSectorColor(0.5f, 0.5f, 1, 0.5f);
const math::Vec4 kMarkerColor(1, 1, 1, 1);
const char* const kMarkerTexture = "rotate_origo.png";
const rendering::Texture::ImageType kMarkerType = {GL_RGBA, true, {1, 1, 1, 1, 1}};
const math::real kDegreesPerRadian = 180 / math::kPi;

// A fan about the origin from the pointer's direction less the swept angle, over the applied
// angle: while the rotation follows the pointer it ends there.
void DrawSector(const RotationIndicator& indicator, const math::Vec2& pointer)
{
    rendering::GLFunctions& gl = rendering::GL();
    const math::Vec2 offset = pointer - indicator.center;
    const math::real radius = offset.Length();
    // With the pointer at 90 degrees, 30 swept and 45 applied by snapping, the fan runs from 60 to
    // 105 degrees, past the pointer. A negative angle makes it run the other way.
    const math::real start = RotationIndicator::Direction(offset) - indicator.rawAngle;
    const math::real end = start + indicator.angle;
    rendering::Renderer::GetInstance()->SetColor(kSectorColor);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Vertex2f(0, 0);
    // Both ends count, so 128 steps give 129 rim points and the last lies on the end angle.
    for (int i = 0; i <= kSectorSteps; ++i)
    {
        const math::real phi = math::Lerp(start, end, float(i) / kSectorSteps);
        gl.Vertex2f(radius * std::cos(phi), radius * std::sin(phi));
    }
    gl.End();
}

// A square a centimetre wide, turned with the rotation.
void DrawMarker(math::real angle, math::real centimeter)
{
    rendering::GLFunctions& gl = rendering::GL();
    rendering::Renderer::GetInstance()->SetColor(kMarkerColor);
    gl.Enable(GL_TEXTURE_2D);
    const rendering::TexturePtr texture = rendering::UsableTexture(
        rendering::TextureManager::GetInstance()->Load(kMarkerTexture, kMarkerType));
    // Without a usable texture the square is still drawn, just with no image bound here.
    if (texture)
        texture->Bind();
    gl.Rotatef(angle * kDegreesPerRadian, 0, 0, 1);
    const math::real half = centimeter / 2;
    const struct
    {
        float u, v, x, y;
    } corners[] = {
        {0, 0, -half, -half}, {0, 1, -half, half}, {1, 1, half, half}, {1, 0, half, -half}};
    gl.Begin(GL_QUADS);
    for (const auto& corner : corners)
    {
        gl.TexCoord2f(corner.u, corner.v);
        gl.Vertex2f(corner.x, corner.y);
    }
    gl.End();
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

} // namespace

void RotationIndicator::Draw(const math::Vec2& pointer, math::real centimeter,
                             const math::Mat3& worldToGUI, const math::Mat3& guiToWorld) const
{
    rendering::GLFunctions& gl = rendering::GL();
    {
        // These end with the block, so the label below is drawn in the caller's colour and with
        // the caller's matrix.
        const rendering::KeepColor color;
        const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
        const rendering::MatrixScope matrix;
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Translatef(center.x, center.y, 0);
        DrawSector(*this, pointer);
        DrawMarker(angle, centimeter);
    }
    // In GUI units, so that the zoom leaves the label's size alone.
    const rendering::AttribScope attributes(GL_ENABLE_BIT);
    const rendering::MatrixScope matrix;
    gl.Disable(GL_DEPTH_TEST);
    // The label's position goes through worldToGUI and this matrix takes it back to the world, so
    // the text stays at the pivot while its glyphs are measured in GUI units.
    math::glMultMatrix(math::ToMat4(guiToWorld));
    gui::FontFormater::DrawString(gui::LookAndFeel::GetInstance()->GetTextStyle(),
                                  math::TransformPointAffine(worldToGUI, center), GetLabel(angle),
                                  0);
}

math::real RotationIndicator::Direction(const math::Vec2& v)
{
    // The test also catches negative zeros, for which atan2 could answer pi instead of 0.
    return v.x == 0 && v.y == 0 ? 0 : std::atan2(v.y, v.x);
}

util::String RotationIndicator::GetLabel(math::real angle)
{
    const float degrees = angle * kDegreesPerRadian;
    return util::ToString(degrees, 1) + "\xB0";
}

} // namespace appgui
