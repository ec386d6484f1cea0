#include "app/scene/GeomCutter.h"

#include "app/scene/CSG.h"

#include <algorithm>

namespace app
{

using math::real;
using math::Vec2;
using math::Vec2List;

namespace
{

// A polyline longer than this is given up, so that no walk runs unbounded.
const int kMaxSearches = 50001;

Vec2List Reversed(const Vec2List& points)
{
    Vec2List out = points;
    std::reverse(out.begin(), out.end());
    return out;
}

void Append(Vec2List& out, const Vec2List& points)
{
    for (const Vec2& p : points)
        out.push_back(p);
}

// Every point of the contour, starting at index first.
void AppendAround(Vec2List& out, const Vec2List& contour, int first)
{
    const int n = int(contour.size());
    for (int j = 0; j < n; ++j)
        out.push_back(contour[(first + j) % n]);
}

// Where the point lies along the edge from a to b: 0 at a, 1 at b.
real ParameterAlong(Vec2 point, Vec2 a, Vec2 b)
{
    const Vec2 edge = b - a;
    return math::Dot(point - a, edge) / edge.SqrLength();
}

} // namespace

GeomCutter::GeomCutter(const geom::SurfaceList& surfaces)
    : m_surfaces(surfaces), m_index(m_surfaces)
{
}

bool GeomCutter::cut(Vec2List& cutVecs, bool closed, CutPieceList& out, Vec2List& rest)
{
    if (cutVecs.size() < 2)
        return false;
    m_cutPoints.push_back(cutVecs[0]);
    bool inside = false;
    real tmin = 0;
    int skipContour = -1, skipEdge = -1;
    int entryContour = -1, entryEdge = -1;
    // Past the entry a closed line is open: unrolled, it ends where it entered.
    bool wraps = closed;
    size_t i = 0;
    for (int searches = 1;; ++searches)
    {
        const size_t n = cutVecs.size();
        const Vec2 p = cutVecs[i % n];
        const Vec2 q = cutVecs[(i + 1) % n];
        real t;
        int contour, edge;
        if (!FindFirstSurfaceCrossing(m_index, p, q, tmin, &t, &contour, &edge, inside ? 1 : 0,
                                      skipContour, skipEdge))
        {
            m_cutPoints.push_back(q);
            if (wraps ? (i + 1) % n == 0 : i + 1 == n - 1)
                return false;
            skipContour = skipEdge = -1;
            tmin = 0;
            ++i;
        }
        else if (!inside)
        {
            const Vec2 entryPoint = (q - p) * t + p;
            // A closed line walks on around the polygon, back to where it entered: the part of
            // the entry's segment before the entry can still hold the exit.
            if (closed)
            {
                Append(cutVecs, m_cutPoints);
                cutVecs.push_back(entryPoint);
                wraps = false;
            }
            m_cutPoints.clear();
            m_cutPoints.push_back(entryPoint);
            entryContour = contour;
            entryEdge = edge;
            inside = true;
            tmin = t;
            skipContour = contour;
            skipEdge = edge;
        }
        else
        {
            const Vec2 exitPoint = (q - p) * t + p;
            m_cutPoints.push_back(exitPoint);
            if (contour == entryContour)
                surfaceCut(contour, entryEdge, edge, out);
            else
                connectSurfaces(entryContour, entryEdge, contour, edge, out);
            rest.clear();
            rest.push_back(exitPoint);
            for (size_t j = i + 1; j < n; ++j)
                rest.push_back(cutVecs[j]);
            return true;
        }
        if (searches == kMaxSearches)
        {
            rest.clear();
            return false;
        }
    }
}

// Both crossings on contour s: the path splits the polygon into a left and a right piece.
void GeomCutter::surfaceCut(int s, int entryEdge, int exitEdge, CutPieceList& out)
{
    const Vec2List& contour = m_surfaces[s];
    const int n = int(contour.size());
    Vec2List left = m_cutPoints;
    Vec2List right = Reversed(m_cutPoints);
    int k = (exitEdge - entryEdge + n) % n;
    if (k == 0)
    {
        // One edge: the exit before the entry sends the whole contour right.
        const Vec2 a = contour[entryEdge];
        const Vec2 b = contour[(entryEdge + 1) % n];
        if (ParameterAlong(m_cutPoints.back(), a, b) < ParameterAlong(m_cutPoints.front(), a, b))
            k = n;
    }
    for (int j = 0; j < n; ++j)
        (j < k ? right : left).push_back(contour[(entryEdge + 1 + j) % n]);

    const int holes = int(m_surfaces.size());
    if (s == 0)
    {
        CutPiece pieceA({left}, 0), pieceB({right}, 1);
        for (int h = 1; h < holes; ++h)
        {
            const Vec2List& hole = m_surfaces[h];
            (geom::AllPointsInPolygon(left, hole) ? pieceA : pieceB).surfaces.push_back(hole);
        }
        out.push_back(pieceA);
        out.push_back(pieceB);
        return;
    }
    // The path left hole s and came back into it: one loop encloses the other. Both run along
    // the hole its own way, so the enclosing one, which holds the hole, runs clockwise; the
    // orientation tells them apart where their points all lie within the point test's border
    // tolerance of each other.
    bool swapped = false;
    if (geom::SignedArea(left) > 0)
    {
        std::swap(left, right);
        swapped = true;
    }
    CutPiece pieceA({m_surfaces[0], left}, swapped ? 1 : 0);
    CutPiece pieceB({right}, swapped ? 0 : 1);
    for (int h = 1; h < holes; ++h)
    {
        if (h == s)
            continue;
        const Vec2List& hole = m_surfaces[h];
        (geom::AllPointsInPolygon(right, hole) ? pieceB : pieceA).surfaces.push_back(hole);
    }
    out.push_back(pieceA);
    out.push_back(pieceB);
}

// Crossings on two contours: the path, walked there and back, joins them into one.
void GeomCutter::connectSurfaces(int entryContour, int entryEdge, int exitContour, int exitEdge,
                                 CutPieceList& out)
{
    const Vec2List& entryLoop = m_surfaces[entryContour];
    const Vec2List& exitLoop = m_surfaces[exitContour];
    Vec2List joined;
    joined.reserve(entryLoop.size() + exitLoop.size() + 2 * m_cutPoints.size() + 10);
    Append(joined, m_cutPoints);
    AppendAround(joined, exitLoop, exitEdge + 1);
    Append(joined, Reversed(m_cutPoints));
    AppendAround(joined, entryLoop, entryEdge + 1);

    const int lower = std::min(entryContour, exitContour);
    const int higher = std::max(entryContour, exitContour);
    CutPiece piece;
    piece.side = 2;
    for (int c = 0; c < int(m_surfaces.size()); ++c)
    {
        if (c == lower)
            piece.surfaces.push_back(joined);
        else if (c != higher)
            piece.surfaces.push_back(m_surfaces[c]);
    }
    out.push_back(piece);
}

} // namespace app
