#pragma once

#include "math/Vector2.h"
#include "util/String.h"

namespace app
{

// Text in GUI units at a world point's place on the screen, in the look-and-feel's default
// format and the current colour, so that the zoom leaves its size alone.
void DrawToolLabel(const math::Vec2& worldPoint, const util::String& text);

} // namespace app
