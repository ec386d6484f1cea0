/*
 * Draws text at a world point without letting the zoom change its size. The point is converted to
 * GUI coordinates, and the GUI-to-world transform is multiplied onto the matrix, so that text laid
 * out in GUI units lands at the right place in the world.
 */
#include "app/tools/ToolLabel.h"

#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "math/Matrix3.h"
#include "rendering/GL.h"

namespace app
{

namespace
{

// The model-view matrix times the 2D transform, through the GL table.
void MultMatrix(const math::Mat3& m)
{
    // OpenGL reads the array column by column, so the translation m(0, 2), m(1, 2) goes to
    // elements 12 and 13.
    const float columns[16] = {m(0, 0), m(1, 0), 0, 0, m(0, 1), m(1, 1), 0, 0,
                               0,       0,       1, 0, m(0, 2), m(1, 2), 0, 1};
    rendering::GL().MultMatrixf(columns);
}

} // namespace

void DrawToolLabel(const math::Vec2& worldPoint, const util::String& text)
{
    const Camera& camera = Scene::GetInstance()->GetCamera();
    const math::Vec2 at = math::TransformPointAffine(camera.GetWorldToGUI(), worldPoint);
    const rendering::MatrixScope matrix;
    MultMatrix(camera.GetGUIToWorld());
    gui::FontFormater::DrawString(gui::LookAndFeel::GetInstance()->GetTextStyle(), at, text, 0);
}

} // namespace app
