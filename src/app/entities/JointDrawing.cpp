/*
 * Loads joint textures on demand into shared handles and supplies small OpenGL and colour helpers
 * for drawing joints. The texture getters pass their own global handle to JointTexture, which
 * fills it when it is unset and returns it. The drawing helpers change the current GL state, so
 * they need a current context and act on whatever modelview the caller has set up.
 */
#include <GL/gl.h>

#include "app/entities/JointDrawing.h"

#include "app/base/Shell.h"
#include "app/entities/CircleDrawing.h"
#include "app/entities/Entity.h"
#include "app/entities/EntityDrawInfo.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"

#include <cmath>

namespace app
{

rendering::TextureProxy s_fixJointTexture;
rendering::TextureProxy s_ringTexture;
rendering::TextureProxy s_hingeTextures[kHingeImageCount];

namespace
{

// Indexed by HingeImage, so the order must match the enum.
const char* const kHingeImageNames[kHingeImageCount] = {
    "hinge_motor", "hinge_motor_cw",   "hinge_motor_ccw", "hinge_motor_brake",
    "hinge_inner", "hinge_background", "hinge_balls"};

} // namespace

const rendering::TextureProxy& JointTexture(rendering::TextureProxy& handle, const char* name,
                                            bool repeat)
{
    // Once the handle is set, name and repeat are ignored, so two images must not share a handle.
    if (!handle)
    {
        const uint32_t clamp = repeat ? 0 : 1;
        const rendering::Texture::ImageType type = {GL_RGBA, true, {clamp, clamp, 1, 1, 1}};
        handle = rendering::TextureManager::GetInstance()->Load(name, type);
    }
    return handle;
}

const rendering::TextureProxy& RingTexture()
{
    return JointTexture(s_ringTexture, "ring", true);
}

const rendering::TextureProxy& HingeTexture(HingeImage image)
{
    return JointTexture(s_hingeTextures[image], kHingeImageNames[image]);
}

void DrawJointSquare(const rendering::TextureProxy& texture, math::real side)
{
    rendering::GLFunctions& gl = rendering::GL();
    const rendering::TexturePtr shown = texture ? texture->Get() : rendering::TexturePtr();
    if (shown)
    {
        gl.Enable(GL_TEXTURE_2D);
        shown->Bind();
    }
    DrawTexturedSquare(side / 2);
    // Only the binding is reset; GL_TEXTURE_2D stays enabled.
    if (shown)
        gl.BindTexture(GL_TEXTURE_2D, 0);
}

void RotateModelview(math::real angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Listed column by column, as OpenGL reads it: a quarter turn takes (1, 0) to (0, 1).
    const float turn[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rendering::GL().MultMatrixf(turn);
}

math::Vec4 RingColor(const EntityDrawInfo& info, const Entity& joint)
{
    if (!joint.m_selected && !joint.m_highlighted)
        return math::Vec4(0, 0, 0, 0);
    return GetBorderColor(info, joint);
}

math::Vec4 ColorBeneath(const physics::Geom& geom, float alpha)
{
    // The world geometry is recognised by address, so geom must be the simulation's own object,
    // not a copy.
    const bool world = &geom == physics::Simulation::GetInstance()->GetWorldGeom().Get();
    const math::Vec4 color = world ? GetShell().GetSkyColor() : geom.GetColor();
    return math::Vec4(color.x, color.y, color.z, alpha);
}

} // namespace app
