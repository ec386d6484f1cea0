#pragma once

#include "geom/Poly.h"
#include "physics/mesh/PolygonMesh.h"
#include "util/HashMap_Closed.h"
#include "util/Singleton.h"

#include <cstdint>

namespace physics
{

// The cache of polygon meshes: outlines equal up to translation (after repair and centring)
// share one mesh, which lives until the first Flush after its last other owner let it go.
class PolygonManager : public util::Pointee, public util::Singleton<PolygonManager>
{
public:
    // Reads only the contour count, the first contour's size and its first two x values, so
    // that every outline costs the same; equality decides the rest.
    struct SurfaceListHasher
    {
        uint32_t operator()(const geom::SurfaceList& surfaces) const;
    };
    // Exact: a NaN coordinate never matches.
    struct SurfaceListEquals
    {
        bool operator()(const geom::SurfaceList& a, const geom::SurfaceList& b) const;
    };
    using MeshTable = util::HashMap_Closed<geom::SurfaceList, PolygonMeshPtr, SurfaceListHasher,
                                           SurfaceListEquals>;

    PolygonManager();
    ~PolygonManager() override;

    // The shared mesh of the outline; the flags only matter to a mesh built now. offset, when
    // given, receives the shift from the mesh's coordinates to this outline's: a polygon on
    // the mesh covers the outline when it stands at the mesh's centre plus offset.
    PolygonMeshPtr Create(const geom::SurfaceList& inSurfaces, PolygonMesh::Flags flags,
                          math::Vec2* offset = nullptr);
    // Drops every mesh that only the cache still holds. Main thread, outside the step.
    void Flush();

    const MeshTable& GetTable() const { return m_table; }

private:
    MeshTable m_table;
};

// Repairs touching contours, subdivides long edges, winds the outline counter-clockwise and
// the holes clockwise, drops degenerate holes and moves the area centroid to the origin; the
// shift goes to offset, which stays as it was when nothing is moved.
void PrepareSurfaces(geom::SurfaceList& surfaces, math::Vec2& offset);
void FixTouchingContours(geom::SurfaceList& surfaces);
// Untangles the contour at its first point that repeats an earlier one, where a loop is wound
// against the contour's role (index 0 is the outline). True when the contour changed.
bool SplitAtRepeatedVertex(math::Vec2List& contour, unsigned index);
// contour[from], contour[from + 1], ..., wrapping around, up to but not including contour[to].
void AppendCyclicRange(math::Vec2List& out, const math::Vec2List& contour, unsigned from,
                       unsigned to);

} // namespace physics
