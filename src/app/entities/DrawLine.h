#pragma once

#include "geom/Poly.h"
#include "math/Vec2List.h"

namespace app
{

// Draws a polyline of the given width in world units. With shaders on and the "line" shader
// at hand it is a strip one pixel wider than asked, centred on the points, whose edges the
// shader smooths; otherwise a plain line strip, or with `inside` a band of the width on the
// left of the direction of travel (the inside of a counter-clockwise contour). Fewer than two
// points draw nothing.
void DrawLine(const math::Vec2List& points, bool closed, bool inside, math::real pixelSize,
              math::real width);

// DrawLine at the camera's pixel size and "lineWidth" pixels wide.
void DrawLineInWorld(const math::Vec2List& points, bool closed, bool inside);
// The tools' previews.
void DrawClosedLine(const math::Vec2List& points);
void DrawOpenLine(const math::Vec2List& points);
void DrawClosedInsideLine(const math::Vec2List& points);
void DrawClosedInsideLines(const geom::SurfaceList& contours);

// Every contour of a polygon, its outline and holes, as a closed line on its inside.
void DrawSurfacesInside(const geom::SurfaceList& contours, math::real pixelSize, math::real width);

} // namespace app
