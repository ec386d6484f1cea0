#pragma once

#include "math/Matrix3.h"
#include "math/Matrix4.h"
#include "rendering/GL.h"

namespace app
{

// Multiplies the model-view matrix by the 2D transform, through the GL table that tests
// replace.
inline void MultMatrix(const math::Mat3& transform)
{
    const math::Mat4 m = math::ToMat4(transform);
    float columns[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columns[c * 4 + r] = m.m[r * 4 + c];
    rendering::GL().MultMatrixf(columns);
}

} // namespace app
