#include "app/scene/CSG.h"

#include "app/scene/GeomCutter.h"
#include "app/scene/PolygonValidity.h"
#include "util/Assert.h"
#include "util/LexCast.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>

namespace app
{

using geom::SurfaceList;
using math::real;
using math::Vec2;
using math::Vec2List;

namespace
{

// Rounding can put a crossing through a vertex just outside the edge; NaN becomes 0.
real ClampUnit(real x)
{
    if (!(x > 0))
        return 0;
    return x > 1 ? 1 : x;
}

bool SamePoint(Vec2 p, Vec2 q)
{
    return p.x == q.x && p.y == q.y;
}

// The crossing tests in double: the difference of two nearby floats and the product of two
// such differences fit a double whole, so the sign of a cross product is exact. In float,
// nearly parallel edges (a cut running on along an edge of a piece it made) can pass every
// test without meeting.
struct Exact
{
    double x, y;
};

Exact Minus(Vec2 p, Vec2 q)
{
    return {double(p.x) - double(q.x), double(p.y) - double(q.y)};
}

double Cross(const Exact& v, const Exact& w)
{
    return v.x * w.y - v.y * w.x;
}

} // namespace

namespace
{

// The search along the segment a->b for its first crossing with the edges of one contour, one
// edge at a time; edges are tried in rising order, so a tie keeps the lower edge.
class SegmentSearch
{
public:
    SegmentSearch(const Vec2List& contour, Vec2 a, Vec2 b, real minT, int direction, int skipEdge)
        : m_points(contour.data()), m_n(int(contour.size())), m_a(a), m_b(b), m_d(Minus(b, a)),
          m_minT(minT), m_entering(direction == 0), m_skipEdge(skipEdge)
    {
    }

    void TryEdge(int i)
    {
        const Vec2 p = m_points[i];
        const Vec2 q = m_points[i + 1 == m_n ? 0 : i + 1];
        if (i == m_skipEdge || SamePoint(q, m_a) || SamePoint(p, m_b))
            return;
        const Exact e = Minus(q, p);
        const double denominator = Cross(e, m_d);
        if ((denominator > 0) != m_entering)
            return;
        const Exact pa = Minus(p, m_a);
        const double sideOfP = Cross(m_d, pa);
        if ((sideOfP > 0) == (Cross(m_d, Minus(q, m_a)) > 0))
            return;
        if ((Cross(e, Minus(m_a, p)) > 0) == (Cross(e, Minus(m_b, p)) > 0))
            return;
        const real t = ClampUnit(real(Cross(e, pa) / denominator));
        if (t < m_minT || t >= bestT)
            return;
        bestT = t;
        bestU = ClampUnit(real(sideOfP / denominator));
        bestEdge = i;
    }

    // Writes the outputs that are given; false when no edge crossed.
    bool Report(real* tOut, real* uOut, int* edgeOut) const
    {
        if (bestEdge < 0)
            return false;
        if (tOut)
            *tOut = bestT;
        if (uOut)
            *uOut = bestU;
        if (edgeOut)
            *edgeOut = bestEdge;
        return true;
    }

    real bestT = math::REAL_INFINITY;
    real bestU = 0;
    int bestEdge = -1;

private:
    const Vec2* m_points;
    int m_n;
    Vec2 m_a, m_b;
    Exact m_d;
    real m_minT;
    bool m_entering;
    int m_skipEdge;
};

real LargestMagnitude(Vec2 p)
{
    return std::max(std::fabs(p.x), std::fabs(p.y));
}

// Every edge that crosses the segment, as the exact tests judge it, meets the segment's box;
// the margin covers the roundings of points far apart in magnitude.
void SearchNear(const Vec2List& contour, const geom::EdgeRunBoxes& boxes, real largest,
                SegmentSearch& search, Vec2 a, Vec2 b)
{
    const real margin = 1e-9f * (largest + std::max(LargestMagnitude(a), LargestMagnitude(b)));
    const Vec2 lo(std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin);
    const Vec2 hi(std::max(a.x, b.x) + margin, std::max(a.y, b.y) + margin);
    const Vec2* points = contour.data();
    const int n = int(contour.size());
    boxes.ForEachEdgeNear(lo, hi,
                          [&](int i)
                          {
                              const Vec2 p = points[i];
                              const Vec2 q = points[i + 1 == n ? 0 : i + 1];
                              if (std::max(p.x, q.x) < lo.x || std::min(p.x, q.x) > hi.x ||
                                  std::max(p.y, q.y) < lo.y || std::min(p.y, q.y) > hi.y)
                                  return;
                              search.TryEdge(i);
                          });
}

} // namespace

bool FindFirstCrossing(bool closed, const Vec2List& contour, Vec2 a, Vec2 b, real minT, real* tOut,
                       real* uOut, int* edgeOut, int direction, int skipEdge)
{
    const int n = int(contour.size());
    if (n == 0)
        return false;
    const int edges = closed ? n : n - 1;
    SegmentSearch search(contour, a, b, minT, direction, skipEdge);
    for (int i = 0; i < edges; ++i)
        search.TryEdge(i);
    return search.Report(tOut, uOut, edgeOut);
}

namespace
{

// The crossing with the smallest t over every contour; search(c, skip, t, edge) asks contour c.
// Ties keep the lower contour.
template <class SearchContour>
bool FirstOverContours(int count, SearchContour search, real* tOut, int* contourOut, int* edgeOut,
                       int skipContour, int skipEdge)
{
    real bestT = math::REAL_INFINITY;
    int bestContour = -1;
    int bestEdge = -1;
    for (int c = 0; c < count; ++c)
    {
        real t;
        int edge;
        if (search(c, c == skipContour ? skipEdge : -1, &t, &edge) && t < bestT)
        {
            bestT = t;
            bestContour = c;
            bestEdge = edge;
        }
    }
    if (!(bestT <= 1))
        return false;
    if (tOut)
        *tOut = bestT;
    if (contourOut)
        *contourOut = bestContour;
    if (edgeOut)
        *edgeOut = bestEdge;
    return true;
}

} // namespace

bool FindFirstSurfaceCrossing(const geom::SurfaceList& surfaces, Vec2 a, Vec2 b, real minT,
                              real* tOut, int* contourOut, int* edgeOut, int direction,
                              int skipContour, int skipEdge)
{
    return FirstOverContours(
        int(surfaces.size()),
        [&](int c, int skip, real* t, int* edge) {
            return FindFirstCrossing(true, surfaces[c], a, b, minT, t, nullptr, edge, direction,
                                     skip);
        },
        tOut, contourOut, edgeOut, skipContour, skipEdge);
}

bool FindFirstCrossing(const CrossingIndex& index, int contour, Vec2 a, Vec2 b, real minT,
                       real* tOut, real* uOut, int* edgeOut, int direction, int skipEdge)
{
    const Vec2List& points = index.GetSurfaces()[contour];
    SegmentSearch search(points, a, b, minT, direction, skipEdge);
    SearchNear(points, index.GetBoxes(contour), index.GetLargest(), search, a, b);
    return search.Report(tOut, uOut, edgeOut);
}

bool FindFirstSurfaceCrossing(const CrossingIndex& index, Vec2 a, Vec2 b, real minT, real* tOut,
                              int* contourOut, int* edgeOut, int direction, int skipContour,
                              int skipEdge)
{
    return FirstOverContours(
        int(index.GetSurfaces().size()),
        [&](int c, int skip, real* t, int* edge)
        { return FindFirstCrossing(index, c, a, b, minT, t, nullptr, edge, direction, skip); },
        tOut, contourOut, edgeOut, skipContour, skipEdge);
}

namespace
{

Vec2List Reversed(const Vec2List& points)
{
    Vec2List out = points;
    std::reverse(out.begin(), out.end());
    return out;
}

// Every point of the contour, starting at index first.
Vec2List RotatedFrom(const Vec2List& contour, int first)
{
    const int n = int(contour.size());
    Vec2List out;
    out.reserve(n);
    for (int j = 0; j < n; ++j)
        out.push_back(contour[(first + j) % n]);
    return out;
}

util::String SubtractShrinkText(real n, real a, real b)
{
    return "Subtract made polygon shrink too much (new=" + util::ToString(n) +
           ", A=" + util::ToString(a) + ", B=" + util::ToString(b) + ")";
}

util::String SubtractGrowText(real n, real a)
{
    return "Subtract made polygon GROW (out=" + util::ToString(n) + ", in=" + util::ToString(a) +
           ")";
}

util::String UnionText(const char* start, real r, real a, real b)
{
    return start + util::ToString(r) + ", areaA=" + util::ToString(a) +
           ", areaB=" + util::ToString(b) + ")";
}

// The pieces of a cut hold the area of what was cut, within 1 %.
void CheckCutArea(const SurfaceList& a, const CutPieceList& pieces, size_t firstPiece)
{
    const double area = std::fabs(geom::CalcArea(a));
    double sum = 0;
    for (size_t i = firstPiece; i < pieces.size(); ++i)
        sum += std::fabs(geom::CalcArea(pieces[i].surfaces));
    CSG::Fail(area - area / 100 < sum, "Cut produced too small output");
    CSG::Fail(sum < area + area / 100, "Cut produced too large output");
}

// Outlines that touch or share edges can make pieces that touch themselves; such a piece
// must not be handed on.
void CheckPieces(const CutPieceList& pieces, size_t firstPiece)
{
    for (size_t i = firstPiece; i < pieces.size(); ++i)
        CSG::Fail(IsValidPolygon(pieces[i].surfaces), "Cut produced an invalid polygon");
}

// A closed line inside a, crossing none of its contours: a gets a hole and the line's polygon
// the holes of a that it encloses. The line may run either way; the pieces keep the rule.
void CutOutInside(const SurfaceList& a, const Vec2List& line, CutPieceList& out)
{
    const bool counterClockwise = geom::IsCounterClockwise(line);
    CutPiece outer({a[0], counterClockwise ? Reversed(line) : line}, 1);
    CutPiece inner({counterClockwise ? line : Reversed(line)}, 0);
    for (size_t h = 1; h < a.size(); ++h)
        (geom::AllPointsInPolygon(line, a[h]) ? inner : outer).surfaces.push_back(a[h]);
    out.push_back(outer);
    out.push_back(inner);
}

// One step of the cutter: the pieces of the first entry and exit, and the line behind them.
bool CutOnce(const SurfaceList& a, const Vec2List& line, bool closed, CutPieceList& pieces,
             Vec2List& rest)
{
    GeomCutter cutter(a);
    Vec2List path = line;
    return cutter.cut(path, closed, pieces, rest);
}

// One crossing found from its two edges lands on two points a few roundings apart.
bool NearlySamePoint(Vec2 p, Vec2 q)
{
    const real tolerance = 1e-6f * (1 + std::max(std::fabs(p.x), std::fabs(p.y)));
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
}

// Where a corner of one outline pokes through an edge of the other by less than the rounding,
// the walk crosses out and back at one point: A, corner, A. The detour and repeated points go.
void RemoveSpikes(Vec2List& outline)
{
    Vec2List kept;
    kept.reserve(outline.size());
    for (const Vec2& p : outline)
    {
        if (!kept.empty() && NearlySamePoint(kept.back(), p))
            continue;
        if (kept.size() >= 2 && NearlySamePoint(kept[kept.size() - 2], p))
        {
            kept.pop_back();
            continue;
        }
        kept.push_back(p);
    }
    // The same where the outline closes.
    for (bool changed = true; changed && kept.size() >= 3;)
    {
        const size_t n = kept.size();
        changed = true;
        if (NearlySamePoint(kept[n - 1], kept[0]))
            kept.pop_back();
        else if (NearlySamePoint(kept[n - 2], kept[0]))
            kept.resize(n - 2);
        else if (NearlySamePoint(kept[n - 1], kept[1]))
            kept.erase(kept.begin(), kept.begin() + 2);
        else
            changed = false;
    }
    outline = kept;
}

// A walk around both outlines gives up after this many steps, so that none runs unbounded.
const int kMaxTraceSteps = 50001;

// The key of the crossing of edge e of contour c on the side with edge otherEdge of contour
// otherContour on the other side: a's pair first, so that a0 x b1 and a1 x b0 stay apart.
CSG::CrossingKey KeyOf(int side, int c, int e, int otherContour, int otherEdge)
{
    if (side == 1)
        return {otherContour, c, otherEdge, e};
    return {c, otherContour, e, otherEdge};
}

// Where the point lies along the edge from a to b: 0 at a, 1 at b.
real ParameterAlong(Vec2 point, Vec2 a, Vec2 b)
{
    const Vec2 edge = b - a;
    return math::Dot(point - a, edge) / edge.SqrLength();
}

// The start of the union's outer boundary: the point with the largest x of the two outer
// contours, a's first on a tie.
void FindStart(const SurfaceList& a, const SurfaceList& b, int& startSide, int& startEdge)
{
    startSide = 0;
    startEdge = 0;
    real bestX = a[0][0].x;
    for (int side = 0; side < 2; ++side)
    {
        const Vec2List& outer = (side == 0 ? a : b)[0];
        for (int k = 0; k < int(outer.size()); ++k)
            if (outer[k].x > bestX)
            {
                bestX = outer[k].x;
                startSide = side;
                startEdge = k;
            }
    }
}

} // namespace

uint32_t CSG::CrossingKeyHasher::operator()(const CrossingKey& key) const
{
    using util::HashWord;
    const uint32_t contours =
        HashWord(key.contour0) * util::kHashFactor1 + HashWord(key.contour1) * util::kHashFactor2;
    const uint32_t edges =
        HashWord(key.edge0) * util::kHashFactor3 + HashWord(key.edge1) * util::kHashFactor1;
    return contours * util::kHashFactor2 + edges;
}

void CSG::Fail(bool ok, const util::String& message)
{
    if (!ok)
        THROW(BadCoderException, message);
}

void CSG::RemoveSmallPolygons(const SurfaceList& reference, CutPieceList& pieces)
{
    PROFILE2_SECTION("RemoveSmallPolygons");
    const real threshold = 0.00001f * geom::CalcArea(reference);
    for (size_t i = 0; i < pieces.size();)
    {
        if (geom::CalcArea(pieces[i].surfaces) < threshold)
        {
            pieces[i] = std::move(pieces.back());
            pieces.pop_back();
        }
        else
            ++i;
    }
}

bool CSG::RecursiveCut(const SurfaceList& a, const Vec2List& line, bool closed, CutPieceList& out)
{
    CutPieceList pieces;
    Vec2List rest;
    if (!CutOnce(a, line, closed, pieces, rest))
        return false;
    RemoveSmallPolygons(a, pieces);
    for (const CutPiece& piece : pieces)
        if (!RecursiveCut(piece.surfaces, rest, false, out))
            out.push_back(piece);
    return true;
}

bool CSG::Cut_s_v(const SurfaceList& a, const Vec2List& line, bool closed, CutPieceList& out)
{
    const util::ProfileScope scope("CSG::Cut_s_v");
    const size_t oldSize = out.size();
    bool cut;
    {
        const util::ProfileScope recursion("RecursiveCut");
        cut = RecursiveCut(a, line, closed, out);
    }
    if (!cut && closed)
    {
        const util::ProfileScope nocut("Nocut");
        if (geom::AllPointsInSurface(a, line))
        {
            CutOutInside(a, line, out);
            CheckPieces(out, oldSize);
            return true;
        }
        out.push_back(CutPiece(a, geom::AllPointsInPolygon(line, a[0]) ? 0 : 1));
        return false;
    }
    if (out.size() > oldSize)
        CheckCutArea(a, out, oldSize);
    // An open line may leave a slit, two contours joined; a closed one splits them again.
    if (closed)
        CheckPieces(out, oldSize);
    return cut;
}

bool CSG::Cut_s_s(const SurfaceList& a, const SurfaceList& b, CutPieceList& out)
{
    const util::ProfileScope scope("CSG::Cut_s_s");
    CutPieceList pieces;
    bool cut = Cut_s_v(a, b[0], true, pieces);
    // Each hole of b, turned counter-clockwise, cuts the parts inside b; its inside is outside b.
    for (size_t h = 1; h < b.size(); ++h)
    {
        const Vec2List hole = Reversed(b[h]);
        CutPieceList next;
        for (const CutPiece& piece : pieces)
        {
            if (piece.side != 0)
                next.push_back(CutPiece(piece.surfaces, 0));
            else if (Cut_s_v(piece.surfaces, hole, true, next))
                cut = true;
        }
        for (CutPiece& piece : next)
            piece.side = piece.side == 0 ? 1 : 0;
        pieces.swap(next);
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
    return cut;
}

bool CSG::Cut(const SurfaceList& a, const SurfaceList& b, Surfaces& out)
{
    Surfaces working = {a};
    bool cut = false;
    for (const Vec2List& contour : b)
    {
        CutPieceList pieces;
        for (const SurfaceList& surfaces : working)
            if (Cut_s_v(surfaces, contour, true, pieces))
                cut = true;
        working.clear();
        for (CutPiece& piece : pieces)
            working.push_back(std::move(piece.surfaces));
    }
    out.insert(out.end(), working.begin(), working.end());
    return cut;
}

bool CSG::CutWithLine(const SurfaceList& a, const Vec2List& line, bool closed, Surfaces& out)
{
    CutPieceList pieces;
    const bool cut = Cut_s_v(a, line, closed, pieces);
    for (CutPiece& piece : pieces)
        out.push_back(std::move(piece.surfaces));
    return cut;
}

bool CSG::Intersect(const SurfaceList& a, const SurfaceList& b, Surfaces& out)
{
    CutPieceList pieces;
    Cut_s_s(a, b, pieces);
    if (pieces.size() == 1)
        return false;
    for (CutPiece& piece : pieces)
        if (piece.side == 0)
            out.push_back(std::move(piece.surfaces));
    return true;
}

bool CSG::Subtract_s_s(const SurfaceList& a, const SurfaceList& b, Surfaces& out)
{
    const util::ProfileScope scope("CSG::Subtract_s_s");
    CutPieceList pieces;
    Cut_s_s(a, b, pieces);
    // One piece: a lies wholly inside b (and goes) or wholly outside it.
    if (pieces.size() == 1)
        return pieces[0].side == 0;
    real remaining = 0;
    for (CutPiece& piece : pieces)
        if (piece.side == 1)
        {
            remaining += geom::CalcArea(piece.surfaces);
            out.push_back(std::move(piece.surfaces));
        }
    const real areaA = geom::CalcArea(a);
    const real areaB = geom::CalcArea(b);
    const real tolerance = 0.01f * areaA;
    Fail(areaA - areaB < tolerance + remaining, SubtractShrinkText(remaining, areaA, areaB));
    Fail(remaining < tolerance + areaA, SubtractGrowText(remaining, areaA));
    return true;
}

bool CSG::TraceOutline(const CrossingIndex& a, const CrossingIndex& b, int contourA, int contourB,
                       int startSide, int startEdge, real startT, int skipEdge, Vec2List& outline,
                       CrossingSet& visited)
{
    const util::ProfileScope scope("TraceOutline");
    const CrossingIndex* sides[2] = {&a, &b};
    const Vec2List* contours[2] = {&a.GetSurfaces()[contourA], &b.GetSurfaces()[contourB]};
    const int indices[2] = {contourA, contourB};
    int s = startSide, i = startEdge, k = skipEdge;
    real t = startT;
    // From a crossing the search goes strictly past it: a corner of the other outline that
    // pokes through the edge by less than the rounding crosses it twice at the same t, and
    // finding the first of the two again would close the outline there.
    real minT = t > 0 ? std::nextafter(t, real(2)) : t;
    bool switched = false;
    for (int step = 0; step < kMaxTraceSteps; ++step)
    {
        const Vec2List& own = *contours[s];
        const int n = int(own.size());
        const Vec2 p0 = own[i % n];
        const Vec2 p1 = own[(i + 1) % n];
        if (step == 0)
            outline.push_back(p0 + (p1 - p0) * t);
        real crossingT, u;
        int j;
        if (FindFirstCrossing(*sides[1 - s], indices[1 - s], p0, p1, minT, &crossingT, &u, &j, 0,
                              k))
        {
            const CrossingKey key = KeyOf(s, indices[s], i % n, indices[1 - s], j);
            if (visited.find(key) != visited.end())
                return true;
            visited.insert(key);
            outline.push_back(p0 + (p1 - p0) * crossingT);
            // On the other contour now; the edge just left is the one its next search skips.
            k = i % n;
            s = 1 - s;
            i = j;
            t = u;
            minT = std::nextafter(u, real(2));
            switched = true;
            continue;
        }
        i = (i + 1) % n;
        if (s == startSide && i == startEdge && startT <= 0)
            return switched;
        outline.push_back(p1);
        t = minT = 0;
        k = -1;
    }
    return false;
}

bool CSG::TraceSurface(const CrossingIndex& a, const CrossingIndex& b, int side, int c,
                       CrossingSet& visited, SurfaceList& result)
{
    const util::ProfileScope scope("TraceSurface");
    const Vec2List& contour = (side == 0 ? a : b).GetSurfaces()[c];
    const CrossingIndex& otherIndex = side == 0 ? b : a;
    const SurfaceList& other = otherIndex.GetSurfaces();
    const int n = int(contour.size());
    int i = 0;
    real t = 0;
    bool crossed = false;
    for (int step = 0; step < kMaxTraceSteps; ++step)
    {
        const Vec2 p0 = contour[i % n];
        const Vec2 p1 = contour[(i + 1) % n];
        real crossingT;
        int otherContour, j;
        if (FindFirstSurfaceCrossing(otherIndex, p0, p1, t, &crossingT, &otherContour, &j, 0, -1,
                                     -1))
        {
            crossed = true;
            const CrossingKey key = KeyOf(side, c, i % n, otherContour, j);
            if (visited.find(key) == visited.end())
            {
                visited.insert(key);
                const Vec2List& crossedContour = other[otherContour];
                const Vec2 x = p0 + (p1 - p0) * crossingT;
                const real along = ParameterAlong(x, crossedContour[j],
                                                  crossedContour[(j + 1) % crossedContour.size()]);
                Vec2List outline;
                if (TraceOutline(a, b, side == 0 ? c : otherContour, side == 0 ? otherContour : c,
                                 1 - side, j, along, i % n, outline, visited))
                {
                    RemoveSpikes(outline);
                    if (outline.size() >= 3)
                        result.push_back(outline);
                }
            }
            // An edge that crosses the other polygon again can bound further holes there.
            t = std::nextafter(crossingT, real(2));
            continue;
        }
        i = (i + 1) % n;
        if (i == 0)
            return crossed;
        t = 0;
    }
    return false;
}

bool CSG::Union_s_s(const SurfaceList& a, const SurfaceList& b, Surfaces& out)
{
    const util::ProfileScope scope("CSG::Union_s_s");
    geom::AssertGoodPolygon(a);
    geom::AssertGoodPolygon(b);
    int startSide, startEdge;
    FindStart(a, b, startSide, startEdge);
    const CrossingIndex indexA(a), indexB(b);
    CrossingSet visited;
    Vec2List outline;
    if (TraceOutline(indexA, indexB, 0, 0, startSide, startEdge, 0, -1, outline, visited))
        RemoveSpikes(outline);
    else
    {
        const util::ProfileScope noCrossing("NC PCP");
        const SurfaceList& start = startSide == 0 ? a : b;
        const SurfaceList& other = startSide == 0 ? b : a;
        if (!geom::AllPointsInSurface(start, other[0]))
            return false;
        // The start polygon's outline whole, also where a walk gave up on the step cap.
        outline = RotatedFrom(start[0], startEdge);
    }
    SurfaceList result = {outline};
    for (int side = 0; side < 2; ++side)
    {
        const SurfaceList& own = side == 0 ? a : b;
        const SurfaceList& other = side == 0 ? b : a;
        for (int c = 0; c < int(own.size()); ++c)
        {
            const bool crossed = TraceSurface(indexA, indexB, side, c, visited, result);
            // A hole that crosses nothing stays, unless the other polygon fills it.
            if (c > 0 && !crossed && !geom::AllPointsInSurface(other, own[c]))
                result.push_back(own[c]);
        }
    }
    const real areaA = geom::CalcArea(a);
    const real areaB = geom::CalcArea(b);
    const real areaR = geom::CalcArea(result);
    const real tolerance = 0.01f * areaA;
    Fail(std::max(areaA, areaB) <= areaR + tolerance,
         UnionText("UNION made polygon shrink! (areaR=", areaR, areaA, areaB));
    Fail(areaR < areaA + areaB + tolerance,
         UnionText("UNION made polygon grow too much! (areaR=", areaR, areaA, areaB));
    Fail(IsValidPolygon(result), "UNION made an invalid polygon");
    out.push_back(result);
    return true;
}

bool CSG::Operate(Operation op, const SurfaceList& a, const SurfaceList& b, Surfaces& outPolys)
{
    const util::ProfileScope scope("CSG::Operate_s_s");
    switch (op)
    {
    case CUT:
    {
        const size_t oldSize = outPolys.size();
        Cut(a, b, outPolys);
        CODE_ASSERT(outPolys.size() != oldSize);
        // A single result is a itself: nothing was cut.
        if (outPolys.size() == oldSize + 1)
        {
            outPolys.pop_back();
            return false;
        }
        return true;
    }
    case INTERSECT:
        return Intersect(a, b, outPolys);
    case DIFFERENCE:
        return Subtract_s_s(a, b, outPolys);
    case UNION:
        return Union_s_s(a, b, outPolys);
    default:
        return false;
    }
}

} // namespace app
