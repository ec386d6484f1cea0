#include "physics/mesh/PolygonMesh.h"

#include "geom/Intersection.h"
#include "physics/mesh/MeshSettings.h"
#include "rendering/Texture.h"
#include "util/Assert.h"
#include "util/Mentor.h"
#include "util/Profiler.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace physics
{

using math::IsFinite;
using math::real;
using math::Vec2;

namespace
{

// Edge and surface indices travel as 16 bits with 0xffff reserved.
constexpr size_t kIndexLimit = LineID::kBad;

// The largest power of two an unsigned grid side holds.
constexpr uint64_t kMaxGridSide = uint64_t(1) << 31;

const char* const kPrefix = "PolygonMesh::PolygonMesh: ";

void CheckIndexLimits(const geom::SurfaceList& inSurfaces)
{
    if (inSurfaces.size() >= kIndexLimit)
        THROW(BadDataException,
              kPrefix + std::string("Too many surfaces: ") + std::to_string(inSurfaces.size()));
    for (size_t i = 0; i < inSurfaces.size(); ++i)
        if (inSurfaces[i].size() >= kIndexLimit)
            THROW(BadDataException,
                  kPrefix + std::string("Too many vertices in surface ") + std::to_string(i));
}

// Drops repeated consecutive vertices and a closing repetition of the first one.
math::Vec2List CleanContour(const math::Vec2List& in)
{
    math::Vec2List out;
    for (const Vec2& p : in)
        if (out.empty() || p != out.back())
            out.push_back(p);
    while (out.size() > 1 && out.back() == out.front())
        out.pop_back();
    return out;
}

// 0 stays 0, and a negative size counts as 0.
uint64_t CeilPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    uint64_t power = 1;
    while (power < uint64_t(value))
        power *= 2;
    return power;
}

// A grid needs two cells per axis for its cell sizes and its one-sided differences.
unsigned GridSide(uint64_t side)
{
    return unsigned(std::min(std::max(side, uint64_t(2)), kMaxGridSide));
}

math::Mat3 Translation(real x, real y)
{
    return math::Mat3(1, 0, x, 0, 1, y, 0, 0, 1);
}

math::Mat3 Scaling(real x, real y)
{
    return math::Mat3(x, 0, 0, 0, y, 0, 0, 0, 1);
}

struct BoxOffsets
{
    real ex, ey;
};

BoxOffsets OffsetsFrom(const math::OBB2D& box, const Vec2& p)
{
    const Vec2 d = p - box.center;
    return BoxOffsets{std::fabs(math::Dot(d, box.axis1)) - box.halfExtents.x,
                      std::fabs(math::Dot(d, box.axis2)) - box.halfExtents.y};
}

// A NaN offset is neither outside nor within.
bool IsOutside(const BoxOffsets& o)
{
    return o.ex > 0 || o.ey > 0;
}

bool IsWithin(const BoxOffsets& o)
{
    return o.ex <= 0 && o.ey <= 0;
}

// Exact for the box itself, negative inside.
real SignedBoxDistance(const BoxOffsets& o)
{
    if (o.ex > 0 && o.ey > 0)
        return std::sqrt(o.ex * o.ex + o.ey * o.ey);
    if (o.ey > 0)
        return o.ey;
    if (o.ex > 0)
        return o.ex;
    return std::max(o.ex, o.ey);
}

// NaN reads cell 0; the caller's fraction keeps the NaN.
size_t ClampedIndex(float g, size_t size)
{
    if (!(g > 0))
        return 0;
    if (g >= float(size - 1))
        return size - 1;
    return size_t(g);
}

// Bilinear between the four cells around p, indices clamped into the grid.
template <class T>
T SampleMap(const util::Array2DPOD<T>& map, const math::Mat3& toGrid, const Vec2& p)
{
    const Vec2 g = math::TransformPointAffine(toGrid, p);
    const float ix = std::floor(g.x);
    const float iy = std::floor(g.y);
    const float fx = g.x - ix;
    const float fy = g.y - iy;
    const size_t w = map.GetWidth();
    const size_t h = map.GetHeight();
    const size_t x0 = ClampedIndex(ix, w), x1 = ClampedIndex(ix + 1, w);
    const size_t y0 = ClampedIndex(iy, h), y1 = ClampedIndex(iy + 1, h);
    const T above = math::Lerp(map(x0, y1), map(x1, y1), fx);
    const T below = math::Lerp(map(x0, y0), map(x1, y0), fx);
    return math::Lerp(below, above, fy);
}

// Out of range values give an index the map's bounds assertion refuses.
size_t NearestCell(float g)
{
    const float f = std::floor(g + 0.5f);
    return (f >= 0 && f < 4294967296.0f) ? size_t(f) : ~size_t(0);
}

} // namespace

PolygonMesh::PolygonMesh(const geom::SurfaceList& inSurfaces, Flags flags)
    : m_center(0, 0), m_area(0), m_inertiaSansMass(0), m_circleCenter(0, 0), m_circleRadius(-1),
      m_cellDiagonal(0), m_gridSize(0, 0), m_mapsCalculated(false), m_distanceTextureRange(0)
{
    const util::ProfileScope profile("PolyMesh::PolyMesh");
    CheckIndexLimits(inSurfaces);
    CleanSurfaces(inSurfaces);
    CalcAttribs();
    BuildEdges();
    TestSelfIntersection();
    FitBox();
    CalcBoundingCircle();
    m_gridSize = CalcGridSize(m_obb.halfExtents.x, m_obb.halfExtents.y);
    CalcGridBox();
    CalcTransforms();
    if (!(flags & LAZY_MAPS))
        CalculateMaps();
}

PolygonMesh::~PolygonMesh() = default;

void PolygonMesh::CleanSurfaces(const geom::SurfaceList& inSurfaces)
{
    m_surfaces.resize(inSurfaces.size());
    for (size_t i = 0; i < inSurfaces.size(); ++i)
    {
        m_surfaces[i] = CleanContour(inSurfaces[i]);
        if (m_surfaces[i].size() < 3)
            THROW(BadDataException,
                  kPrefix + std::string("Too few vertices in surface ") + std::to_string(i));
    }
}

void PolygonMesh::CalcAttribs()
{
    const util::ProfileScope profile("PolygonMesh::CalcAttribs");
    double areaSum = 0, sumX = 0, sumY = 0;
    for (size_t k = 0; k < m_surfaces.size(); ++k)
    {
        Vec2 c;
        real a;
        geom::CalcAreaAndCentroid(m_surfaces[k], c, a);
        // Points on one line: no centroid, no area.
        if (!IsFinite(c) && std::fabs(a) < 1e-7f)
            continue;
        // The condition texts are the report texts, so keep them as written.
        // clang-format off
        DATA_ASSERT(IsFinite(c) && IsFinite(a));
        if (k == 0)
            DATA_ASSERT(a>0);
        else
            DATA_ASSERT(a<0);
        // clang-format on
        areaSum += a;
        sumX += double(a) * c.x;
        sumY += double(a) * c.y;
    }
    m_area = real(areaSum);
    m_center = Vec2(real(sumX / areaSum), real(sumY / areaSum));
    // clang-format off
    DATA_ASSERT(IsFinite(m_area) && m_area>0);
    // clang-format on
    DATA_ASSERT(IsFinite(m_center));

    double detSum = 0, moment = 0;
    for (const math::Vec2List& surface : m_surfaces)
        for (size_t j = 0; j < surface.size(); ++j)
        {
            const Vec2& v0 = surface[j];
            const Vec2& v1 = surface[(j + 1) % surface.size()];
            const double px = double(v0.x) - m_center.x, py = double(v0.y) - m_center.y;
            const double qx = double(v1.x) - m_center.x, qy = double(v1.y) - m_center.y;
            const double det = px * qy - py * qx;
            DATA_ASSERT(IsFinite(det));
            detSum += det;
            moment += det * (px * px + py * py + px * qx + py * qy + qx * qx + qy * qy);
        }
    m_inertiaSansMass = real(std::fabs(moment / (6 * detSum)));
    DATA_ASSERT(IsFinite(m_center) && IsFinite(m_area) && IsFinite(m_inertiaSansMass));
    // clang-format off
    DATA_ASSERT(m_area>0 && m_inertiaSansMass>0);
    // clang-format on
}

void PolygonMesh::BuildEdges()
{
    m_edges.resize(m_surfaces.size());
    for (size_t s = 0; s < m_surfaces.size(); ++s)
    {
        const math::Vec2List& surface = m_surfaces[s];
        for (size_t j = 0; j < surface.size(); ++j)
            m_edges[s].push_back(Segment{surface[j], surface[(j + 1) % surface.size()]});
    }
}

// A weak test: only the closing edge of the larger contour against the fan of segments from
// each vertex of the smaller one to its first vertex.
void PolygonMesh::TestSelfIntersection() const
{
    const util::ProfileScope profile("Self-intersect-test");
    for (size_t a = 0; a < m_surfaces.size(); ++a)
        for (size_t b = a + 1; b < m_surfaces.size(); ++b)
        {
            const math::Vec2List& outer = m_surfaces[a];
            const math::Vec2List& inner = m_surfaces[b];
            if (outer.size() < inner.size())
                continue;
            for (size_t j = 1; j < inner.size(); ++j)
                if (geom::SegmentsCross(outer.back(), outer.front(), inner[j], inner.front()))
                    THROW(BadDataException, "Self-intersecting polygon: surfaces=[" +
                                                std::to_string(a) + "," + std::to_string(b) +
                                                "], edges=[" + std::to_string(outer.size() - 1) +
                                                "," + std::to_string(j) + "]");
        }
}

// The holes lie inside the outline and take no part.
void PolygonMesh::FitBox()
{
    const util::ProfileScope profile("OBB");
    m_obb = math::OBB2D::Fit(m_surfaces[0].begin(), m_surfaces[0].size());
}

// Around the midpoint of the farthest pair of outline vertices: not minimal, but it holds
// every vertex.
void PolygonMesh::CalcBoundingCircle()
{
    const util::ProfileScope profile("BC");
    const math::Vec2List& outline = m_surfaces[0];
    size_t first = 0, second = 0;
    real best = -1;
    for (size_t i = 0; i < outline.size(); ++i)
        for (size_t j = i + 1; j < outline.size(); ++j)
        {
            const real sqrDistance = (outline[j] - outline[i]).SqrLength();
            if (sqrDistance > best)
            {
                best = sqrDistance;
                first = i;
                second = j;
            }
        }
    m_circleCenter = (outline[first] + outline[second]) * 0.5f;
    real radiusSqr = 0;
    for (const Vec2& p : outline)
        radiusSqr = std::max(radiusSqr, (p - m_circleCenter).SqrLength());
    m_circleRadius = std::sqrt(radiusSqr);
}

math::Vec2u PolygonMesh::CalcGridSize(real hx, real hy)
{
    const math::Vec2i setting = g_meshSettings.gridSize;
    uint64_t width = CeilPowerOfTwo(setting.x);
    uint64_t height = CeilPowerOfTwo(setting.y);
    // One factor of two at most, so elongated shapes get square-ish cells.
    if (hx > 3 * hy)
    {
        width *= 2;
        height /= 2;
    }
    else if (hy > 3 * hx)
    {
        width /= 2;
        height *= 2;
    }
    return math::Vec2u(GridSide(width), GridSide(height));
}

// The padding is at least one cell, and at least the reach of the water's fields.
void PolygonMesh::CalcGridBox()
{
    const real margin = g_meshSettings.waterMargin;
    const real hx = m_obb.halfExtents.x;
    const real hy = m_obb.halfExtents.y;
    const real cx = 2 * hx / real(m_gridSize.x);
    const real cy = 2 * hy / real(m_gridSize.y);
    const real px = cx > margin ? cx : margin;
    const real py = cy > margin ? cy : margin;
    m_gridBox = m_obb;
    m_gridBox.halfExtents = Vec2(hx + 2 * px, hy + 2 * py);
}

void PolygonMesh::CalcTransforms()
{
    const Vec2& c = m_obb.center;
    const Vec2& u = m_obb.axis1;
    const Vec2& v = m_obb.axis2;
    const real hx = m_gridBox.halfExtents.x;
    const real hy = m_gridBox.halfExtents.y;
    const math::Mat3 rotation(u.x, u.y, 0, v.x, v.y, 0, 0, 0, 1);
    m_toGrid = Translation(-0.5f, -0.5f) *
               Scaling(real(m_gridSize.x) / (2 * hx), real(m_gridSize.y) / (2 * hy)) *
               Translation(hx, hy) * rotation * Translation(-c.x, -c.y);
    m_fromGrid = math::Inverted(m_toGrid);
    m_cellDiagonal = math::TransformVector(m_fromGrid, Vec2(1, 1)).Length();
}

math::real PolygonMesh::Distance(const Vec2& p) const
{
    if (IsOutside(OffsetsFrom(m_gridBox, p)))
        return SignedBoxDistance(OffsetsFrom(m_obb, p));
    CalculateMaps();
    return SampleMap(m_distMap, m_toGrid, p);
}

math::real PolygonMesh::FastDistance(const Vec2& p) const
{
    if (std::isnan(p.x) || std::isnan(p.y))
        return 1;
    if (SignedBoxDistance(OffsetsFrom(m_obb, p)) > 0)
        return 1;
    CalculateMaps();
    const Vec2 g = math::TransformPointAffine(m_toGrid, p);
    if (m_distMap(NearestCell(g.x), NearestCell(g.y)) > m_cellDiagonal)
        return 1;
    return SampleMap(m_distMap, m_toGrid, p);
}

bool PolygonMesh::IsInside(const Vec2& p) const
{
    if (!IsWithin(OffsetsFrom(m_obb, p)))
        return false;
    CalculateMaps();
    return SampleMap(m_distMap, m_toGrid, p) < 0;
}

Vec2 PolygonMesh::Normal(const Vec2& p) const
{
    if (!IsWithin(OffsetsFrom(m_gridBox, p)))
        return Vec2(0, 0);
    CalculateMaps();
    return SampleMap(m_normalMap, m_toGrid, p);
}

} // namespace physics
