#pragma once

#include "math/Matrix3.h"
#include "math/Vector2.h"
#include "math/Vector4.h"

namespace app
{

// How a polygon is drawn this frame: a shader on the distance texture, the fixed-function
// alpha test on it, or the even-odd stencil over all contours, which needs neither.
enum class PolyDrawMethod
{
    SHADER,
    ALPHA_TEST,
    STENCIL,
};

// What the choice of method depends on.
struct PolyDrawCapabilities
{
    // The frame's shader setting.
    bool useShaders;
    // "polygon" loaded a shader of its own, not the default one.
    bool polygonShader;
    bool multiTexturing;
    // The mesh's distance maps, and so its texture, exist.
    bool mapsBuilt;
    bool textured;
    bool textureHasAlpha;
    // The fill colour's alpha is below 1.
    bool translucent;
    // The constant blend colour: OpenGL 1.4, or GL_ARB_imaging before it.
    bool imaging;
};

PolyDrawMethod ChoosePolyDrawMethod(const PolyDrawCapabilities& caps);

// The unit coordinates of the map box's corners K0..K3, in their order.
extern const math::Vec2 kPolyUnitCorners[4];

// The attribute groups a shape's draw pushes: the current colour, the enables, the texture
// units and the blend, alpha, stencil and depth functions its passes set.
unsigned ShapeDrawAttribs();
// Through the renderer's colour cache.
void SetDrawColor(const math::Vec4& color);

// The map box's quad K0..K3 with the unit coordinates (1, 1), (1, 0), (0, 0), (0, 1).
void DrawPolyQuad(const math::Vec2 corners[4]);
// The same quad; unit 1 gets the unit coordinates through the texture matrix.
void DrawPolyQuadMultiTextured(const math::Vec2 corners[4], const math::Mat3& texMatrix);

// Debug overlays: an oriented box (translucent blue) and a bounding circle (translucent green).
void DrawOBB(const math::Vec2& center, const math::Vec2& u, const math::Vec2& v,
             const math::Vec2& halfExtents);
void DrawBoundingCircle(math::real x, math::real y, math::real r);

// The 2D affine matrix as GL's column-major 4 x 4.
void MatrixToGL(const math::Mat3& m, float out[16]);

} // namespace app
