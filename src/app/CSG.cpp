/*
 * Cuts polygons with holes along lines and along other polygons, and builds cut, intersection and
 * difference from that. Everything rests on Cut_s_v, which repeats the cutter's single steps
 * through RecursiveCut and marks each piece with side 0, inside the line, or side 1, outside it.
 * Cut_s_s applies it to every contour of a second polygon, and Intersect and Subtract_s_s then
 * keep one side. A surface holds its outer ring first, counter-clockwise, and its holes after it,
 * clockwise. Area checks throw when a result cannot be right.
 */
#include "app/CSG.h"

#include "app/GeomCutter.h"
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
    // Written as a negated test so that NaN, for which every comparison is false, also ends here.
    if (!(x > 0))
        return 0;
    return x > 1 ? 1 : x;
}

bool SamePoint(Vec2 p, Vec2 q)
{
    return p.x == q.x && p.y == q.y;
}

} // namespace

// Finds the crossing nearest to a on the way to b, at or after minT, that goes in the wanted
// direction: 0 for entering, anything else for leaving. t runs along the path and u along the
// edge, both from 0 to 1. Each output may be null, and none is written when the result is false.
bool FindFirstCrossing(bool closed, const Vec2List& contour, Vec2 a, Vec2 b, real minT, real* tOut,
                       real* uOut, int* edgeOut, int direction, int skipEdge)
{
    const int n = int(contour.size());
    if (n == 0)
        return false;
    const Vec2* points = contour.data();
    // An open line has no edge from its last point back to the first, so the wrap below happens
    // only for closed ones.
    const int edges = closed ? n : n - 1;
    const bool entering = direction == 0;
    const Vec2 d = b - a;
    real bestT = math::REAL_INFINITY;
    real bestU = 0;
    int bestEdge = -1;
    for (int i = 0; i < edges; ++i)
    {
        const Vec2 p = points[i];
        const Vec2 q = points[i + 1 == n ? 0 : i + 1];
        // An edge that ends where the path starts, or starts where the path ends, only touches it
        // there and does not count as a crossing.
        if (i == skipEdge || SamePoint(q, a) || SamePoint(p, b))
            continue;
        const Vec2 e = q - p;
        // The sign tells the direction. The bottom edge of a counter-clockwise square, (0, 0) to
        // (1, 0), met by a path from (0.5, -1) to (0.5, 1), gives 1 * 2 - 0 * 0 = 2: positive, so
        // the path enters.
        const real denominator = math::Cross(e, d);
        if ((denominator > 0) != entering)
            continue;
        const Vec2 pa = p - a;
        const real sideOfP = math::Cross(d, pa);
        // The edge's ends must lie on different sides of the path, and below, the path's ends on
        // different sides of the edge. Zero counts with the negative side, so where a contour
        // passes through the path exactly at a vertex, just one of the two edges meeting there is
        // taken.
        if ((sideOfP > 0) == (math::Cross(d, q - a) > 0))
            continue;
        if ((math::Cross(e, a - p) > 0) == (math::Cross(e, b - p) > 0))
            continue;
        // For the square's bottom edge above this is 1 / 2 = 0.5, halfway along the path; u also
        // comes to 1 / 2.
        const real t = ClampUnit(math::Cross(e, pa) / denominator);
        // At equal t the earlier edge stays.
        if (t < minT || t >= bestT)
            continue;
        bestT = t;
        bestU = ClampUnit(sideOfP / denominator);
        bestEdge = i;
    }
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

// The nearest crossing over all contours, each taken as closed. skipEdge counts only within
// skipContour, since edge numbers start again in each contour; at equal t the earlier contour
// stays.
bool FindFirstSurfaceCrossing(const geom::SurfaceList& surfaces, Vec2 a, Vec2 b, real minT,
                              real* tOut, int* contourOut, int* edgeOut, int direction,
                              int skipContour, int skipEdge)
{
    real bestT = math::REAL_INFINITY;
    int bestContour = -1;
    int bestEdge = -1;
    for (int c = 0; c < int(surfaces.size()); ++c)
    {
        real t;
        int edge;
        const int skip = c == skipContour ? skipEdge : -1;
        if (FindFirstCrossing(true, surfaces[c], a, b, minT, &t, nullptr, &edge, direction, skip) &&
            t < bestT)
        {
            bestT = t;
            bestContour = c;
            bestEdge = edge;
        }
    }
    // A found t is at most 1, so this fails only when bestT is still infinite.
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

namespace
{

Vec2List Reversed(const Vec2List& points)
{
    Vec2List out = points;
    std::reverse(out.begin(), out.end());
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

// The pieces of a cut hold the area of what was cut, within 1 %.
void CheckCutArea(const SurfaceList& a, const CutPieceList& pieces, size_t firstPiece)
{
    // Strict on both ends: for an area of 100 the pieces must add up to more than 99 and less than
    // 101. Pieces before firstPiece belong to earlier calls and are left out.
    const double area = std::fabs(geom::CalcArea(a));
    double sum = 0;
    for (size_t i = firstPiece; i < pieces.size(); ++i)
        sum += std::fabs(geom::CalcArea(pieces[i].surfaces));
    CSG::Fail(area - area / 100 < sum, "Cut produced too small output");
    CSG::Fail(sum < area + area / 100, "Cut produced too large output");
}

// A closed line inside a, crossing none of its contours: a gets a hole and the line's polygon
// the holes of a that it encloses. The line may run either way; the pieces keep the rule.
void CutOutInside(const SurfaceList& a, const Vec2List& line, CutPieceList& out)
{
    const bool counterClockwise = geom::IsCounterClockwise(line);
    CutPiece outer({a[0], counterClockwise ? Reversed(line) : line}, 1);
    CutPiece inner({counterClockwise ? line : Reversed(line)}, 0);
    // A hole of a goes with the piece that surrounds it: inside the line to inner, else to outer.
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
    // The cutter gets a copy, so the caller's line stays as it was.
    Vec2List path = line;
    return cutter.cut(path, closed, pieces, rest);
}

} // namespace

// Throws when ok is false: callers pass the condition that must hold, not the one that is an
// error.
void CSG::Fail(bool ok, const util::String& message)
{
    if (!ok)
        THROW(BadCoderException, message);
}

void CSG::RemoveSmallPolygons(const SurfaceList& reference, CutPieceList& pieces)
{
    PROFILE2_SECTION("RemoveSmallPolygons");
    // Relative to the surface being cut, so the scale of the scene does not matter: an area of 50
    // drops pieces below 0.0005.
    const real threshold = 0.00001f * geom::CalcArea(reference);
    for (size_t i = 0; i < pieces.size();)
    {
        if (geom::CalcArea(pieces[i].surfaces) < threshold)
        {
            // The last piece fills the gap, so i stays put to look at it next. The order of the
            // pieces is not kept.
            pieces[i] = std::move(pieces.back());
            pieces.pop_back();
        }
        else
            ++i;
    }
}

// Cuts a at the line's first entry and exit, then each piece with what is left of the line, until
// nothing crosses any more; a piece that is not cut further goes to out. When the line does not
// cross a at all, out is untouched and the result is false.
bool CSG::RecursiveCut(const SurfaceList& a, const Vec2List& line, bool closed, CutPieceList& out)
{
    CutPieceList pieces;
    Vec2List rest;
    if (!CutOnce(a, line, closed, pieces, rest))
        return false;
    RemoveSmallPolygons(a, pieces);
    // The rest is an open line even if the first one was closed, as it has already been cut apart.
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
    // A closed line without a crossing still has to say where a lies. Wholly within a, it cuts out
    // a hole and counts as a cut; otherwise a is added whole, with side 0 if the line surrounds
    // its outer ring and side 1 if not, and the result is false. An open line adds nothing.
    if (!cut && closed)
    {
        const util::ProfileScope nocut("Nocut");
        if (geom::AllPointsInSurface(a, line))
        {
            CutOutInside(a, line, out);
            return true;
        }
        out.push_back(CutPiece(a, geom::AllPointsInPolygon(line, a[0]) ? 0 : 1));
        return false;
    }
    if (out.size() > oldSize)
        CheckCutArea(a, out, oldSize);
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
        // Swaps the sides back to mean inside or outside b. A piece in the hole came out as 0 and
        // becomes 1, outside b; one beside the hole goes from 1 to 0; one already outside b was
        // passed on as 0 and is 1 again.
        for (CutPiece& piece : next)
            piece.side = piece.side == 0 ? 1 : 0;
        pieces.swap(next);
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
    return cut;
}

// The pieces from one contour are the input for the next. Uncut surfaces come back whole from
// Cut_s_v, so none is lost; the sides are dropped, as a plain cut keeps both.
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
    // A single piece gives false and leaves out as it was, whether a lies inside or outside b.
    if (pieces.size() == 1)
        return false;
    for (CutPiece& piece : pieces)
        if (piece.side == 0)
            out.push_back(std::move(piece.surfaces));
    return true;
}

// True with nothing added means that a is gone entirely; false means that b takes nothing from it,
// and then a is not added either.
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
    // What remains can be no smaller than A less all of B, and no larger than A, give or take 1 %
    // of A. With A = 100 and B = 30 it must lie between 69 and 101.
    Fail(areaA - areaB < tolerance + remaining, SubtractShrinkText(remaining, areaA, areaB));
    Fail(remaining < tolerance + areaA, SubtractGrowText(remaining, areaA));
    return true;
}

// When the result is false, outPolys holds just what it held before the call; results are appended
// after what is already there.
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
    default:
        return false;
    }
}

} // namespace app
