#include "physics/mesh/PolygonManager.h"

#include "geom/Simplify.h"
#include "physics/body/Constants.h"
#include "util/Assert.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>

namespace physics
{

namespace
{

// A contour may untangle at most this many repeated points.
constexpr int kMaxSplitsPerContour = 31;

// Below these the outline has no area to centre on, or is centred already.
constexpr double kCentringEpsilon = 1e-11;
// A centroid nearer than this share of the outline's extent is the rounding of its points.
constexpr double kRoundingShare = 1e-6;

void Reverse(math::Vec2List& contour)
{
    std::reverse(contour.begin(), contour.end());
}

// Drops a hole without area whose centroid is undefined (the last contour takes its place),
// winds the others by their role and sums the centroid moments. True when k was dropped.
bool OrientContour(geom::SurfaceList& surfaces, size_t k, double& a, double& sx, double& sy)
{
    math::Vec2 centroid;
    math::real area = 0;
    geom::CalcAreaAndCentroid(surfaces[k], centroid, area);
    if (k > 0 && std::fabs(area) < kLengthEpsilon && !math::IsFinite(centroid))
    {
        std::swap(surfaces[k], surfaces.back());
        surfaces.pop_back();
        return true;
    }
    if ((k == 0 && !(area > 0)) || (k > 0 && area > 0))
    {
        Reverse(surfaces[k]);
        area = -area;
    }
    a += area;
    sx += double(area) * centroid.x;
    sy += double(area) * centroid.y;
    return false;
}

// The points after the first in reverse order, so that the loop still starts at the point
// where it was cut off.
void ReverseAfterFirst(math::Vec2List& loop)
{
    if (loop.size() > 1)
        std::reverse(loop.begin() + 1, loop.end());
}

// Rewinds the loop as asked; true when it had to.
bool Wind(math::Vec2List& loop, bool counterClockwise)
{
    const bool right = counterClockwise ? geom::IsCounterClockwise(loop) : geom::IsClockwise(loop);
    if (!right)
        ReverseAfterFirst(loop);
    return !right;
}

} // namespace

uint32_t PolygonManager::SurfaceListHasher::operator()(const geom::SurfaceList& surfaces) const
{
    if (surfaces.empty())
        return 0;
    const math::Vec2List& first = surfaces.front();
    const uint32_t count = uint32_t(first.size());
    uint32_t h = uint32_t(surfaces.size()) + count * util::kHashFactor3;
    if (count >= 1)
        h = h * util::kHashFactor1 + util::FloatHashBits(first[0].x);
    if (count >= 2)
        h = h * util::kHashFactor1 + util::FloatHashBits(first[1].x);
    return h;
}

bool PolygonManager::SurfaceListEquals::operator()(const geom::SurfaceList& a,
                                                   const geom::SurfaceList& b) const
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
    {
        const math::Vec2List& ca = a[k];
        const math::Vec2List& cb = b[k];
        if (ca.size() != cb.size())
            return false;
        for (size_t i = 0; i < ca.size(); ++i)
            if (!(ca[i].x == cb[i].x && ca[i].y == cb[i].y))
                return false;
    }
    return true;
}

// The cached meshes leave the meshes' registry in their destructors: the cache goes at exit
// before the registry does.
PolygonManager::PolygonManager()
{
    ReleaseAtExit();
}

PolygonManager::~PolygonManager() = default;

PolygonMeshPtr PolygonManager::Create(const geom::SurfaceList& inSurfaces, PolygonMesh::Flags flags,
                                      math::Vec2* offset)
{
    PROFILE2_SECTION("PolygonManager::Create");
    CODE_ASSERT(inSurfaces.size() >= 1);
    // An outline handed back from a mesh is prepared already and sits at the mesh's place.
    MeshTable::iterator it = m_table.find(inSurfaces);
    if (it != m_table.end())
    {
        CODE_ASSERT(it->second);
        if (offset)
            *offset = math::Vec2();
        return it->second;
    }
    geom::SurfaceList prepared = inSurfaces;
    math::Vec2 shift;
    PrepareSurfaces(prepared, shift);
    it = m_table.find(prepared);
    if (it != m_table.end())
    {
        CODE_ASSERT(it->second);
        if (offset)
            *offset = shift;
        return it->second;
    }
    const PolygonMeshPtr mesh(new PolygonMesh(prepared, flags));
    m_table.insert(prepared, mesh);
    if (offset)
        *offset = shift;
    return mesh;
}

void PolygonManager::Flush()
{
    for (MeshTable::iterator it = m_table.begin(); it != m_table.end();)
    {
        if (it->second && it->second->GetRefCount() == 1)
            it = m_table.erase(it);
        else
            ++it;
    }
}

void PrepareSurfaces(geom::SurfaceList& surfaces, math::Vec2& offset)
{
    if (surfaces.empty())
        return;
    for (const math::Vec2List& contour : surfaces)
        if (contour.size() < 3)
            return;
    FixTouchingContours(surfaces);
    surfaces = geom::AssertMaxDistSurfaces(surfaces);
    geom::AssertGoodPolygon(surfaces);
    double a = 0, sx = 0, sy = 0;
    for (size_t k = 0; k < surfaces.size();)
        if (!OrientContour(surfaces, k, a, sx, sy))
            ++k;
    if (std::fabs(a) < kCentringEpsilon)
        return;
    const double cx = sx / a, cy = sy / a;
    if (!std::isfinite(cx) || !std::isfinite(cy) || std::hypot(cx, cy) < kCentringEpsilon)
        return;
    // An outline centred but for the rounding of its points stays as it is: shifted by that
    // rounding, a mesh's outline read back from a file would change its last digits at every
    // load and save.
    double extent = 0;
    for (const math::Vec2List& contour : surfaces)
        for (const math::Vec2& p : contour)
            extent = std::max(extent, std::max(std::fabs(double(p.x)), std::fabs(double(p.y))));
    if (std::hypot(cx, cy) < extent * kRoundingShare)
        return;
    offset = math::Vec2(math::real(cx), math::real(cy));
    for (math::Vec2List& contour : surfaces)
        for (math::Vec2& p : contour)
            p -= offset;
}

void FixTouchingContours(geom::SurfaceList& surfaces)
{
    for (size_t i = 0; i < surfaces.size(); ++i)
        for (int pass = 0; pass < kMaxSplitsPerContour; ++pass)
            if (!SplitAtRepeatedVertex(surfaces[i], unsigned(i)))
                break;
}

bool SplitAtRepeatedVertex(math::Vec2List& contour, unsigned index)
{
    const bool outline = index == 0;
    util::HashMap_Closed<math::Vec2, unsigned> latest;
    for (unsigned i = 0; i < contour.size(); ++i)
    {
        const math::Vec2 p = contour[i];
        util::HashMap_Closed<math::Vec2, unsigned>::iterator seen = latest.find(p);
        if (seen == latest.end())
        {
            latest.insert(p, i);
            continue;
        }
        const unsigned j = seen->second;
        math::Vec2List a, b;
        AppendCyclicRange(a, contour, j, i);
        AppendCyclicRange(b, contour, i, j);
        // A loop inside the other is a hole of it and winds the other way.
        bool aLikeRole = true, bLikeRole = true;
        if (geom::PointInPolygon(a, b[b.size() / 2]) == 1)
            bLikeRole = false;
        else if (geom::PointInPolygon(b, a[a.size() / 2]) == 1)
            aLikeRole = false;
        const bool reversedA = Wind(a, aLikeRole == outline);
        const bool reversedB = Wind(b, bLikeRole == outline);
        if (reversedA || reversedB)
        {
            contour = a;
            for (const math::Vec2& q : b)
                contour.push_back(q);
            return true;
        }
        latest.insert(p, i);
    }
    return false;
}

void AppendCyclicRange(math::Vec2List& out, const math::Vec2List& contour, unsigned from,
                       unsigned to)
{
    CODE_ASSERT(from < contour.size() && to < contour.size());
    for (unsigned i = from; i != to; i = (i + 1) % unsigned(contour.size()))
        out.push_back(contour[i]);
}

} // namespace physics
