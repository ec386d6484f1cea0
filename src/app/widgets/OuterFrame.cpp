/*
 * Unbinds the texture and outlines the component's outer box, in coordinates that start at the
 * content's corner.
 */
#include "app/widgets/OuterFrame.h"

#include "gui/Component.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"

#include <GL/gl.h>

namespace app
{

namespace
{

const math::real kFrameWidth = 2;

} // namespace

// The plain colour, whatever the children left bound.
void DrawOuterFrame(const gui::Component& component)
{
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
    const math::Vec2 topLeft = component.GetTopLeftInset();
    const math::Vec2 outer = component.GetOuterSize();
    // With a top left inset of (3, 4) the outline starts at (-3, -4).
    rendering::Renderer::GetInstance()->DrawRectOutline(-topLeft.x, -topLeft.y, outer.x, outer.y,
                                                        kFrameWidth);
}

} // namespace app
