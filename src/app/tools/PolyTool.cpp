#include "app/tools/PolyTool.h"

#include "app/entities/DrawInfo.h"
#include "geom/Intersection.h"
#include "physics/body/Polygon.h"
#include "util/Assert.h"

#include <cmath>
#include <limits>
#include <vector>

namespace app
{

using math::real;
using math::Vec2;
using math::Vec2List;

namespace
{

// A stroke without crossings is closed when its ends lie closer than this share of its length.
const real kClosingGap = real(1) / 8;

// Whether the segment between vertices u and v crosses a segment of the polyline that has
// neither of them for an end.
bool CrossesOtherSegments(const Vec2List& points, size_t u, size_t v, bool closed)
{
    const size_t n = points.size();
    const size_t segments = closed ? n : n - 1;
    for (size_t k = 0; k < segments; ++k)
    {
        const size_t a = k;
        const size_t b = (k + 1) % n;
        if (a == u || a == v || b == u || b == v)
            continue;
        if (geom::SegmentsCross(points[u], points[v], points[a], points[b]))
            return true;
    }
    return false;
}

// Each segment of the open stroke that crosses another one.
std::vector<bool> MarkCrossedSegments(const Vec2List& stroke)
{
    const size_t segments = stroke.size() - 1;
    std::vector<bool> marked(segments, false);
    for (size_t i = 0; i < segments; ++i)
        for (size_t j = i + 2; j < segments; ++j)
            if (geom::SegmentsCross(stroke[i], stroke[i + 1], stroke[j], stroke[j + 1]))
                marked[i] = marked[j] = true;
    return marked;
}

// The arc length at which each segment starts, and the whole length last.
std::vector<real> SegmentStarts(const Vec2List& stroke)
{
    std::vector<real> starts(1, 0);
    for (size_t i = 1; i < stroke.size(); ++i)
        starts.push_back(starts.back() + (stroke[i] - stroke[i - 1]).Length());
    return starts;
}

// Where the lines of the two segments meet; the first one's end when they run parallel.
Vec2 LineCrossing(const Vec2& a0, const Vec2& a1, const Vec2& b0, const Vec2& b1)
{
    const Vec2 da = a1 - a0;
    const Vec2 db = b1 - b0;
    const real denominator = math::Cross(da, db);
    if (denominator == 0)
        return a1;
    return a0 + (math::Cross(b0 - a0, db) / denominator) * da;
}

// The segment before and after the one at k that is marked; false when a side has none.
bool FindBounds(const std::vector<bool>& marked, size_t k, size_t& before, size_t& after)
{
    size_t b = k;
    while (b > 0 && !marked[b - 1])
        --b;
    size_t a = k + 1;
    while (a < marked.size() && !marked[a])
        ++a;
    if (b == 0 || a == marked.size())
        return false;
    before = b - 1;
    after = a;
    return true;
}

} // namespace

PolyTool::PolyTool() = default;

PolyTool::~PolyTool() = default;

void PolyTool::OnKey(const input::KeyEvent& event)
{
    StrokeKey(event, m_stroke, kSnappedRules);
}

void PolyTool::OnDragStart(const input::DragEvent& event)
{
    BeginStroke(event, m_stroke, kSnappedRules);
}

void PolyTool::OnDrag(const input::DragEvent& event)
{
    ExtendStroke(event, m_stroke, kSnappedRules);
}

void PolyTool::OnDragEnd(const input::DragEvent& event)
{
    EndStroke(event, m_stroke, kSnappedRules, [this] { AnalyzeDrawing(); });
}

void PolyTool::Draw(const DrawInfo& info)
{
    if (IsDragging())
        DrawStroke(m_stroke,
                   math::Vec4(info.contrastColor.x, info.contrastColor.y, info.contrastColor.z, 1),
                   kSnappedRules);
}

void PolyTool::Cancel()
{
    AbstractSketchTool::Cancel();
    m_stroke.clear();
}

void PolyTool::AnalyzeDrawing()
{
    // A restore after a failure cancels the tool, which empties its stroke.
    const Line stroke = m_stroke;
    if (stroke.size() < 2)
    {
        m_stroke.clear();
        return;
    }
    if (IsStraightLine(stroke))
    {
        TestEraseLine(stroke);
        return;
    }
    const physics::PolygonPtr polygon = MakePolygonFromStroke(stroke);
    if (!polygon || SelectInside(*polygon))
        return;
    const char* const signature = "void app::PolyTool::AnalyzeDrawing()";
    try
    {
        AddPolygonBody(polygon);
    }
    catch (const std::exception& e)
    {
        util::ReportSwallowed(e, util::Where("app/tools/PolyTool", __LINE__, signature));
    }
    catch (...)
    {
        util::ReportUnknownSwallowed(util::Where("app/tools/PolyTool", __LINE__, signature));
    }
}

bool FirstSegmentCrossesOutline(const Vec2List& outline)
{
    return outline.size() >= 4 && CrossesOtherSegments(outline, 0, 1, true);
}

bool ClosingSegmentCrossesStroke(const Vec2List& stroke)
{
    return stroke.size() >= 4 && CrossesOtherSegments(stroke, stroke.size() - 1, 0, false);
}

bool TrimToLoop(Vec2List& stroke)
{
    if (stroke.size() < 2)
        return false;
    const std::vector<bool> marked = MarkCrossedSegments(stroke);
    const std::vector<real> starts = SegmentStarts(stroke);
    const real length = starts.back();
    size_t markedCount = 0;
    for (bool crossed : marked)
        markedCount += crossed ? 1 : 0;
    if (markedCount == 0)
        return (stroke.back() - stroke.front()).Length() < kClosingGap * length;
    if (markedCount == marked.size())
    {
        stroke.clear();
        return false;
    }
    // The unmarked segment nearest the middle that crossings bound on both sides.
    real bestDistance = std::numeric_limits<real>::infinity();
    size_t before = 0;
    size_t after = 0;
    for (size_t k = 0; k < marked.size(); ++k)
    {
        size_t b = 0;
        size_t a = 0;
        if (marked[k] || !FindBounds(marked, k, b, a))
            continue;
        const real distance = std::fabs((starts[k] + starts[k + 1]) / 2 - length / 2);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            before = b;
            after = a;
        }
    }
    if (!math::IsFinite(bestDistance))
        return false;
    Vec2List loop;
    for (size_t i = before + 1; i <= after; ++i)
        loop.push_back(stroke[i]);
    loop.push_back(
        LineCrossing(stroke[before], stroke[before + 1], stroke[after], stroke[after + 1]));
    stroke = loop;
    return true;
}

} // namespace app
