/*
 * Turns the recorded samples of a plot into a picture inside a given pixel area. DrawPlot finds
 * the data range of both axes, builds one data-to-pixel matrix from them and hands it to the
 * curves, then to the axis lines, with the legends on top. Curves take one of two paths: with
 * shaders the points are mapped and thinned on the CPU, without them the matrix goes onto the GL
 * stack and the raw samples are sent. Ranges, ticks, labels and colours are worked out by free
 * functions that make no GL calls.
 */
#include <GL/gl.h>

#include "app/widgets/PlotDrawing.h"

#include "app/base/Language.h"
#include "app/entities/DrawLine.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "math/Math.h"
#include "math/Matrix4.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "util/Color.h"
#include "util/Hashers.h"
#include "util/LexCast.h"
#include "util/Profiler.h"
#include "util/Random.h"

#include <cmath>
#include <limits>

namespace app
{

using Matrix = math::TMatrix3<double>;
using math::Vec2;
using math::Vec4;

namespace
{

const Vec4 kAxisColor(1, 1, 1, 0.6f);
const Vec4 kTickColor(1, 1, 1, 0.3f);
const Vec4 kLabelColor(1, 1, 1, 0.5f);
const Vec4 kLegendBackground(0, 0, 0, 0.6f);
const float kCurveAlpha = 0.9f;
const float kCurveWidth = 2;

// Starting from the inverted range [+inf, -inf], the first value becomes both ends. A NaN changes
// neither end, as std::min and std::max keep their first argument when the comparison is false.
void Include(double value, double& lo, double& hi)
{
    lo = std::min(lo, value);
    hi = std::max(hi, value);
}

// The translations, elements 2 and 5, move to 3 and 7, the fourth column of a row-major 4x4. The
// bottom row is not copied, so this fits only affine maps; the remaining elements keep what the
// default constructor set.
math::TMatrix4<double> ToMatrix4(const Matrix& a)
{
    math::TMatrix4<double> result;
    result.m[0] = a.m[0];
    result.m[1] = a.m[1];
    result.m[3] = a.m[2];
    result.m[4] = a.m[3];
    result.m[5] = a.m[4];
    result.m[7] = a.m[5];
    return result;
}

math::Mat3 ToFloat(const Matrix& a)
{
    math::Mat3 result;
    for (size_t i = 0; i < 9; ++i)
        result.m[i] = float(a.m[i]);
    return result;
}

// An axis without a finite sample has the range [+inf, +inf], whose width is NaN. That NaN spreads
// into the scale of the matrix, where this test finds it.
bool IsFinite(const Matrix& a)
{
    for (double element : a.m)
        if (!math::IsFinite(element))
            return false;
    return true;
}

// The font's texture must not tint lines and fills.
void Untextured()
{
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

// The ends are in the space of the current GL matrix; DrawAxis passes data coordinates while the
// plot's matrix is applied.
void DrawLineSegment(double x0, double y0, double x1, double y1)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_LINES);
    gl.Vertex2f(float(x0), float(y0));
    gl.Vertex2f(float(x1), float(y1));
    gl.End();
}

// Used for the line and for its legend text, so the two match.
Vec4 CurveColor(const Plot::SourcePair& pair)
{
    const math::Vec3 rgb = Plot::GetPairColor(pair);
    return Vec4(rgb.x, rgb.y, rgb.z, kCurveAlpha);
}

// Hashes the characters of the key, not its address, so keys that differ only in case share an id.
uint32_t SourceId(const PlotSourcePtr& source)
{
    return util::CaseInsensitiveHasher()(source->GetName());
}

} // namespace

void FindPlotRange(const Plot::SourceList& sources, double& lo, double& hi)
{
    lo = std::numeric_limits<double>::infinity();
    hi = -std::numeric_limits<double>::infinity();
    for (const Plot::SourcePtr& source : sources)
        for (double sample : source->m_samples)
            if (math::IsFinite(sample))
                Include(sample, lo, hi);
    // Each end moves away from the data whatever its sign: samples from 2 to 5 give about [1.9998,
    // 5.0005], and a low end of -3 is multiplied to -3.0003. An end at 0 stays there.
    Include(lo > 0 ? lo / 1.0001 : lo * 1.0001, lo, hi);
    Include(hi > 0 ? hi * 1.0001 : hi / 1.0001, lo, hi);
    // Samples that are all 0 get no margin from the factor, and MakePlotTransform would divide by
    // a width of 0. A constant 5 does not come here, as its margins already make the range about
    // 0.001 wide.
    if (std::fabs(hi - lo) < 1e-11)
    {
        Include(lo - 1e-12, lo, hi);
        Include(hi + 1e-12, lo, hi);
    }
}

// The y scale is negative because pixels count downward. With x in [0, 10], y in [0, 5] and an
// area of 200 x 100, both scales are 20: (0, 0) lands on pixel (0, 100) and (10, 5) on (200, 0).
Matrix MakePlotTransform(const PlotBox& box, double w, double h)
{
    const double sx = w / (box.hi[0] - box.lo[0]);
    const double sy = h / (box.hi[1] - box.lo[1]);
    return Matrix(sx, 0, -box.lo[0] * sx, 0, -sy, h + box.lo[1] * sy, 0, 0, 1);
}

double PlotAxisPosition(double lo, double hi)
{
    // A line at 0 would lie outside the area here; a range of [2, 5] puts it at 2.
    if (lo > 0)
        return lo;
    if (hi < 0)
        return hi;
    return 0;
}

double PlotTickStep(double span128)
{
    // Adding 0.5 before the floor rounds the exponent to the nearest whole number, so the switch
    // comes at about 3.16: a span of 3 gives a step of 1, a span of 4 gives 10. Ticks therefore
    // end up roughly 40 to 405 pixels apart.
    return std::pow(10.0, std::floor(std::log10(span128) + 0.5));
}

std::vector<double> PlotTicks(double lo, double hi, double step)
{
    std::vector<double> ticks;
    // Dividing by an exact power of ten rounds a decimal tick such as 0.3 to its nearest
    // double, which multiplying by 0.1 does not.
    const double exponent = std::round(std::log10(step));
    const double inverse = std::pow(10.0, -exponent);
    // A step of 0.1 has the inverse 10, so index 3 gives 3 / 10. Steps of 1 and more are
    // multiplied, as are steps so tiny that the inverse overflows: dividing by infinity would make
    // every tick 0.
    const bool divide = exponent < 0 && math::IsFinite(inverse);
    // The first index is the one at or above lo: -0.25 with a step of 0.1 starts at -2. The
    // condition stops the loop where a double is too large for adding 1 to change it, as it would
    // otherwise not advance.
    for (double k = std::ceil(lo / step); k + 1 != k; k += 1)
    {
        // Adding 0.0 turns -0 into +0. The ceiling of a small negative quotient such as -0.3 is
        // -0, and PlotTickLabel recognises zero by its text.
        const double tick = (divide ? k / inverse : k * step) + 0.0;
        // Negated so that a NaN tick also ends the loop; tick > hi would be false for it.
        if (!(tick <= hi))
            break;
        ticks.push_back(tick);
    }
    return ticks;
}

util::String PlotTickLabel(double tick, const char* unit)
{
    const util::String number = util::ToString(tick, 13);
    return number == "0" ? number : number + " " + unit;
}

void MapPlotCurve(const double* x, const double* y, size_t count, const math::Mat3& m,
                  math::Vec2List& out)
{
    out.clear();
    Vec2 last;
    for (size_t k = 0; k < count; ++k)
    {
        const Vec2 point = math::TransformPointAffine(m, Vec2(float(x[k]), float(y[k])));
        // The distance is taken from the last kept point, not from the previous sample, so slow
        // movement still shows once it adds up: of x pixels 0, 0.4, 0.8 and 1.2, the first and the
        // last are kept.
        if (k == 0 || k + 1 == count || (point - last).SqrLength() > math::Sqr(1.0f))
        {
            out.push_back(point);
            last = point;
        }
    }
}

uint32_t PlotColorSeed(uint32_t xId, uint32_t yId)
{
    // The two ids get different factors, so swapping x and y generally changes the seed, and a
    // source plotted over itself does not cancel to 0. The negative factor converts modulo 2^32 to
    // 3328885641.
    return (yId * uint32_t(1582050307u)) ^ (xId * uint32_t(-966081655));
}

math::Vec3 PlotColorFromSeed(uint32_t seed)
{
    // The generator is local and starts from the seed, so the same draws are rejected each time
    // and the same colour comes out.
    util::Random random(seed);
    for (;;)
    {
        const math::Vec3 color = util::RandomColor(random);
        if (util::Luminance(color) >= 0.25f && util::RGB2HSL(color).y >= 0.5f)
            return color;
    }
}

void Plot::DrawComp()
{
    Component::DrawComp();
    DrawPlot(GetSize().x, GetSize().y);
}

void Plot::DrawPlot(float w, float h)
{
    const util::ProfileScope scope("Plot::DrawPlot");
    // A size of 0 would flatten the scale to 0, and DrawAxis divides by the size.
    if (w == 0 || h == 0)
        return;
    PlotBox box;
    {
        const util::ProfileScope ranges("Finding ranges");
        for (size_t axis = 0; axis < PLOT_NUM_AXES; ++axis)
            FindPlotRange(m_sources[axis], box.lo[axis], box.hi[axis]);
    }
    const Matrix m = MakePlotTransform(box, w, h);
    // Without a finite sample on an axis there is nothing to map.
    const bool mapped = IsFinite(m);
    const rendering::KeepColor kept;
    const rendering::AttribScope attribs(GL_CURRENT_BIT | GL_LINE_BIT);
    const bool shaders = rendering::ShaderManager::s_shadersOn;
    if (mapped)
    {
        // The scope closes before the axes are drawn, because DrawAxis applies the matrix itself
        // and places its labels in pixels.
        const rendering::MatrixScope matrix;
        // With shaders the points arrive already in pixels, so the matrix must not act on them
        // again.
        if (!shaders)
            math::glMultMatrix(ToMatrix4(m));
        DrawCurves(m, shaders);
        rendering::Renderer::GetInstance()->SetColor(kept.Get());
    }
    if (mapped && GetDrawAxes())
        for (size_t axis = 0; axis < PLOT_NUM_AXES; ++axis)
            DrawAxis(axis, box, m, w, h);
    // Legends need no samples, only visible pairs, so they appear even when nothing could be
    // mapped.
    if (GetDrawLegends())
        DrawLegends();
}

void Plot::DrawCurves(const Matrix& m, bool shaders)
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    rendering::GLFunctions& gl = rendering::GL();
    Untextured();
    const math::Mat3 pixels = ToFloat(m);
    math::Vec2List points;
    for (const SourcePtr& xEntry : m_sources[0])
        for (const SourcePtr& yEntry : m_sources[1])
        {
            const SourcePair pair(xEntry->m_source, yEntry->m_source);
            if (!IsVisible(pair))
                continue;
            const util::ProfileScope graph("Graph");
            const size_t xCount = xEntry->m_samples.size();
            const size_t yCount = yEntry->m_samples.size();
            const size_t n = std::min(xCount, yCount);
            // One point is no line on either path.
            if (n < 2)
                continue;
            // Counts may differ, so both pointers skip the older surplus: with 100 x samples and
            // 40 y samples, x starts at index 60 and the newest samples of both meet.
            const double* x = xEntry->m_samples.data() + (xCount - n);
            const double* y = yEntry->m_samples.data() + (yCount - n);
            renderer.SetColor(CurveColor(pair));
            if (shaders)
            {
                MapPlotCurve(x, y, n, pixels, points);
                DrawLine(points, false, false, 1, kCurveWidth);
                continue;
            }
            gl.LineWidth(kCurveWidth);
            gl.Begin(GL_LINE_STRIP);
            for (size_t k = 0; k < n; ++k)
                gl.Vertex2f(float(x[k]), float(y[k]));
            gl.End();
        }
}

void Plot::DrawLegends()
{
    const gui::TextStyle style = gui::LookAndFeel::GetInstance()->GetTextStyle();
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const float width = GetSize().x;
    float y = 0;
    for (const SourcePtr& xEntry : m_sources[0])
        for (const SourcePtr& yEntry : m_sources[1])
        {
            const SourcePair pair(xEntry->m_source, yEntry->m_source);
            if (!IsVisible(pair))
                continue;
            const util::ProfileScope legend("Legend");
            const gui::TextFormat text =
                gui::FontFormater::FormatText(style, GetPairLabel(pair), 0);
            const float left = width - text.width;
            // Unbound again for every row, since drawing the text of the row above uses the font's
            // texture.
            Untextured();
            renderer.SetColor(kLegendBackground);
            renderer.DrawRect(left, y, text.width, text.height);
            renderer.SetColor(CurveColor(pair));
            gui::FontFormater::DrawText(style, Vec2(left, y), text, 0);
            // Advances for drawn rows only, so hidden curves leave no gap.
            y += text.height;
        }
}

// The line and ticks are drawn in data coordinates under the plot's matrix, the labels in pixels
// after it is gone, as the matrix would stretch and flip the text.
void Plot::DrawAxis(size_t axis, const PlotBox& box, const Matrix& m, float w, float h)
{
    const util::ProfileScope scope("Plot::DrawAxis");
    const rendering::KeepColor kept;
    const int unit = GetAxisUnit(axis);
    if (unit == 8 || unit == 9)
        return;
    const char* unitText = PlotUnitText(unit);
    const double size[PLOT_NUM_AXES] = {w, h};
    double span128[PLOT_NUM_AXES];
    // The data units that 128 pixels cover: a range of 10 over 640 pixels gives 2, for which
    // PlotTickStep picks a step of 1, or 64 pixels.
    for (size_t i = 0; i < PLOT_NUM_AXES; ++i)
        span128[i] = 128 * (box.hi[i] - box.lo[i]) / size[i];
    const size_t other = 1 - axis;
    const double p = PlotAxisPosition(box.lo[other], box.hi[other]);
    const double step = PlotTickStep(span128[axis]);
    // A tenth of 128 pixels, so ticks are 12.8 pixels long; measured in the other axis's units
    // because a tick runs across its own axis.
    const double markLength = 0.1 * span128[other];
    // (along the axis, across it) in data coordinates.
    const auto point = [axis](double along, double across)
    {
        return axis == 0 ? math::TVector2<double>(along, across)
                         : math::TVector2<double>(across, along);
    };
    const std::vector<double> ticks = PlotTicks(box.lo[axis], box.hi[axis], step);

    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::AttribScope lines(GL_LINE_BIT);
    rendering::GL().LineWidth(1);
    Untextured();
    {
        const rendering::MatrixScope matrix;
        math::glMultMatrix(ToMatrix4(m));
        renderer.SetColor(kAxisColor);
        const math::TVector2<double> from = point(box.lo[axis], p);
        const math::TVector2<double> to = point(box.hi[axis], p);
        DrawLineSegment(from.x, from.y, to.x, to.y);
        renderer.SetColor(kTickColor);
        for (double tick : ticks)
        {
            const math::TVector2<double> base = point(tick, p);
            const math::TVector2<double> tip = point(tick, p + markLength);
            DrawLineSegment(base.x, base.y, tip.x, tip.y);
        }
    }
    const gui::TextStyle style = gui::LookAndFeel::GetInstance()->GetTextStyle();
    renderer.SetColor(kLabelColor);
    for (double tick : ticks)
    {
        const gui::TextFormat text =
            gui::FontFormater::FormatText(style, PlotTickLabel(tick, unitText), 0);
        // The foot of the tick in pixels; the label starts one pixel to its right and is raised by
        // its own height to stand above it.
        const math::TVector2<double> at = math::TransformPoint(m, point(tick, p));
        gui::FontFormater::DrawText(style, Vec2(float(at.x + 1), float(at.y - text.height)), text,
                                    0);
    }
}

int Plot::GetAxisUnit(size_t axis) const
{
    const SourceList& sources = m_sources[axis];
    if (sources.empty())
        return 8;
    const int unit = sources.front()->m_source->GetUnit();
    for (const SourcePtr& source : sources)
        if (source->m_source->GetUnit() != unit)
            return 9;
    return unit;
}

util::String Plot::GetPairLabel(const SourcePair& pair)
{
    const Language& language = *Language::GetInstance();
    return language.Translate(pair.y->GetName()) + " / " + language.Translate(pair.x->GetName());
}

// Nothing is cached: a visible curve and its legend each repeat the hashing and the colour search.
math::Vec3 Plot::GetPairColor(const SourcePair& pair)
{
    return PlotColorFromSeed(PlotColorSeed(SourceId(pair.x), SourceId(pair.y)));
}

} // namespace app
