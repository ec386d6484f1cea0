#pragma once

#include "math/Vector3.h"

namespace app
{

// What every drawing of one frame shares: the world length of a pixel, whether the shaders
// are on and the colour that stands out against the sky.
struct DrawInfo
{
    // Reads the camera, "Resources".shaders and the sky colour as they are now.
    DrawInfo();

    math::real pixelSize;
    bool useShaders;
    math::Vec3 contrastColor;
};

} // namespace app
