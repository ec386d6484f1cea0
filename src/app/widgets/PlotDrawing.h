#pragma once

#include "app/widgets/Plot.h"
#include "math/Matrix3.h"
#include "math/Vec2List.h"
#include "math/Vector3.h"
#include "util/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace app
{

// The data range of each axis: (lo[0], lo[1]) and (hi[0], hi[1]) are the box's corners.
struct PlotBox
{
    double lo[PLOT_NUM_AXES];
    double hi[PLOT_NUM_AXES];
};

// The range over every finite sample of the sources, pushed outwards by a factor of 1.0001 at
// both ends and to at least 2e-12 wide. [+inf, +inf] without a finite sample.
void FindPlotRange(const Plot::SourceList& sources, double& lo, double& hi);

// Data to pixels of a w x h area, y downward: (lo[0], lo[1]) at the lower-left corner.
math::TMatrix3<double> MakePlotTransform(const PlotBox& box, double w, double h);

// Where the axis line crosses the other axis, given that axis's range: at 0 when the range
// holds it, else at the range's end nearest to it.
double PlotAxisPosition(double lo, double hi);

// The power of ten nearest, on a logarithmic scale, to the data span of 128 pixels.
double PlotTickStep(double span128);

// The multiples of the step in [lo, hi], each computed from its index so that the tick at 0
// is exactly +0.
std::vector<double> PlotTicks(double lo, double hi, double step);

// The tick's value to 13 decimals and the unit after a blank; "0" alone.
util::String PlotTickLabel(double tick, const char* unit);

// The curve's points in pixels for the shader path: the first point, every later one more than
// a pixel from the one before it that was kept, and the last.
void MapPlotCurve(const double* x, const double* y, size_t count, const math::Mat3& m,
                  math::Vec2List& out);

// The colour seed of a pair from the ids of its sources, in 32-bit wrap-around arithmetic.
uint32_t PlotColorSeed(uint32_t xId, uint32_t yId);

// The first random colour of the seed's sequence with a luminance of at least 0.25 and a
// saturation of at least 0.5.
math::Vec3 PlotColorFromSeed(uint32_t seed);

} // namespace app
