#pragma once

#include "math/Vector2.h"

namespace core
{

// The settings a window is created with. The system object keeps the current window's and
// the requested ones; each window creation writes what it used into both.
struct WindowParams
{
    bool resizable = true;
    bool framed = true;
    bool fullScreen = false;
    // x the width, y the height, in pixels; published to script as one pair.
    math::Vec2i resolution = math::Vec2i(800, 600);
    int colorBits = 32;
    int depthBits = 24;
    int stencilBits = 8;
    bool vSync = false;
    int antiAlias = 1;
};

} // namespace core
