#pragma once

#include "geom/Poly.h"
#include "math/Matrix3.h"
#include "math/OBB2D.h"
#include "physics/Forward.h"
#include "physics/mesh/LineID.h"
#include "util/Array2D.h"
#include "util/ClassTracker.h"
#include "util/HashSet_Closed.h"
#include "util/Pointee.h"
#include "util/VectorPOD.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace rendering
{
class Texture;
}

namespace util
{
template <class T> class Mentor;
}

namespace physics
{

struct BuildCell;

// The loader of a mesh's distance texture; null, with a warning, once the mesh is gone.
rendering::Texture* CreateDistanceTexture(util::WeakPtr<const PolygonMesh> mesh);

// Block keys of the edge index, ordered by x, then y.
struct BlockKeyOrder
{
    bool operator()(const math::Vec2u& a, const math::Vec2u& b) const
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
};

// The shared collision data of a polygon with holes, in its own (mesh) coordinates: cleaned
// contours and edges, mass attributes, a bounding circle, a fitted box, and a padded grid over
// that box holding the closest edge, the signed distance (negative inside) and the outward
// normal of every cell. Grid coordinates put the centre of cell (x, y) at (x, y).
class PolygonMesh : public util::Pointee, public util::ClassTracker<PolygonMesh>
{
public:
    using Flags = unsigned;
    // Leaves the maps to the first query that needs them.
    static constexpr Flags LAZY_MAPS = 1;

    struct Segment
    {
        math::Vec2 start;
        math::Vec2 end;
    };
    using SegmentList = util::VectorPOD<Segment>;
    // Edge j of surface s runs from vertex j to vertex j + 1 (mod n) of that surface.
    using EdgeList = std::vector<SegmentList>;
    using LineIDList = util::VectorPOD<LineID>;
    // The edges whose raster touched each 8 x 8 block of cells, in the order of first touch.
    using BlockMap = std::map<math::Vec2u, LineIDList, BlockKeyOrder>;
    using BuildGrid = util::Array2DPOD<BuildCell>;

    // Throws BadDataException for too few vertices, crossing contours, a wrongly wound contour
    // or a degenerate outline.
    PolygonMesh(const geom::SurfaceList& inSurfaces, Flags flags);
    ~PolygonMesh() override;
    PolygonMesh(const PolygonMesh&) = delete;
    PolygonMesh& operator=(const PolygonMesh&) = delete;

    // Area, centre and inertia from the cleaned surfaces; the constructor's second step.
    void CalcAttribs();
    // Grid width and height for a fitted box of these half extents, from "Sim".polygonMeshSize.
    static math::Vec2u CalcGridSize(math::real hx, math::real hy);
    // Builds the maps once. Main thread only: it writes the mesh without a lock.
    void CalculateMaps() const;

    // Queries at a point in mesh coordinates. Once the maps exist they only read the mesh.
    math::real Distance(const math::Vec2& p) const;
    // 1 wherever no contact is near: outside the fitted box, more than a cell diagonal away
    // from the boundary, or at a NaN point.
    math::real FastDistance(const math::Vec2& p) const;
    bool IsInside(const math::Vec2& p) const;
    // Interpolated and not normalised again; (0, 0) outside the grid.
    math::Vec2 Normal(const math::Vec2& p) const;

    const geom::SurfaceList& GetSurfaces() const { return m_surfaces; }
    const EdgeList& GetEdges() const { return m_edges; }
    const Segment& GetEdge(LineID id) const { return m_edges[id.surface][id.line]; }
    const math::Vec2& GetCenter() const { return m_center; }
    math::real GetArea() const { return m_area; }
    math::real GetInertiaSansMass() const { return m_inertiaSansMass; }
    const math::Vec2& GetCircleCenter() const { return m_circleCenter; }
    math::real GetCircleRadius() const { return m_circleRadius; }
    const math::OBB2D& GetOBB() const { return m_obb; }
    const math::OBB2D& GetGridBox() const { return m_gridBox; }
    const math::Mat3& GetToGrid() const { return m_toGrid; }
    const math::Mat3& GetFromGrid() const { return m_fromGrid; }
    math::real GetCellDiagonal() const { return m_cellDiagonal; }
    const math::Vec2u& GetGridSize() const { return m_gridSize; }
    bool MapsCalculated() const { return m_mapsCalculated; }
    const BlockMap& GetBlockLines() const { return m_blockLines; }
    const util::Array2DPOD<LineID>& GetClosestMap() const { return m_closestMap; }
    const util::Array2DPOD<float>& GetDistMap() const { return m_distMap; }
    const util::Array2DPOD<math::Vec2>& GetNormalMap() const { return m_normalMap; }

    // The distance map as a texture for the polygon shader: value (d / R + 1) / 2 with R the
    // distance range. The handle is made once and kept while its texture loads; it builds the
    // texture on first use.
    util::SharedPtr<util::Mentor<rendering::Texture>> GetDistanceTexture();
    // R for the loaded texture as it was built; before a load, the one "HQPolygons" asks for.
    math::real GetDistanceRange() const;

private:
    friend rendering::Texture* CreateDistanceTexture(util::WeakPtr<const PolygonMesh> mesh);

    // The range "HQPolygons" asks for now.
    math::real RangeOfSetting() const;

    void CleanSurfaces(const geom::SurfaceList& inSurfaces);
    void BuildEdges();
    void TestSelfIntersection() const;
    void FitBox();
    void CalcBoundingCircle();
    void CalcGridBox();
    void CalcTransforms();

    void CalcCFM() const;
    void RasterEdges(BuildGrid& grid, util::VectorPOD<math::Vec2u>& seeds) const;
    size_t Worm(BuildGrid& grid, unsigned x, unsigned y, uint32_t stamp) const;
    void SweepMap(BuildGrid& grid) const;
    void CalcDistMap() const;
    void CalcDMSign() const;
    void FlipOnCrossings(const math::Vec2& a, const math::Vec2& b, unsigned x, unsigned y,
                         float& sign, util::HashSet_Closed<LineID, LineIDHasher>& crossed) const;
    void SanityCheck() const;
    void CalcNormalMap() const;
    math::Vec2 CellCenter(unsigned x, unsigned y) const;

    geom::SurfaceList m_surfaces;
    EdgeList m_edges;
    math::Vec2 m_center;
    math::real m_area;
    math::real m_inertiaSansMass;
    math::Vec2 m_circleCenter;
    math::real m_circleRadius;
    math::OBB2D m_obb;
    math::OBB2D m_gridBox;
    math::Mat3 m_toGrid;
    math::Mat3 m_fromGrid;
    math::real m_cellDiagonal;
    math::Vec2u m_gridSize;
    // The maps are a lazy cache of the geometry above, so const queries may build them.
    mutable bool m_mapsCalculated;
    mutable BlockMap m_blockLines;
    mutable util::Array2DPOD<LineID> m_closestMap;
    mutable util::Array2DPOD<float> m_distMap;
    mutable util::Array2DPOD<math::Vec2> m_normalMap;
    // The range the distance texture was last built with; its loader sets it.
    mutable math::real m_distanceTextureRange;
    util::SharedPtr<util::Mentor<rendering::Texture>> m_distanceTexture;
};

// Appends the cells of a band three cells wide around the line between two cells, reaching one
// cell past each end. Only the rows (columns) of the band that cross the grid are produced;
// cells beside the grid in them are left to the caller to skip.
void RasterThickLine(util::VectorPOD<math::Vec2u>& out, int x0, int y0, int x1, int y1,
                     const math::Vec2u& gridSize);

} // namespace physics
