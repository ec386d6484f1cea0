#pragma once

#include "physics/Forward.h"
#include "physics/body/FiniteGeom.h"
#include "physics/mesh/PolygonMesh.h"
#include "util/ClassTracker.h"

#include <cstdint>

namespace physics
{

// A polygon with holes: a shared mesh placed in the world by the shape's transform under a
// uniform scale and a rotation that may mirror. World vertices, edges and bounding figures
// are caches filled on first use after every move; Precalc fills them all before queries run
// on several threads.
class Polygon : public FiniteGeom, public util::ClassTracker<Polygon>
{
public:
    using Segment = PolygonMesh::Segment;
    using SegmentList = PolygonMesh::SegmentList;

    // Stands at the mesh's centre plus offset, angle 0, scale 1: on the outline the mesh was
    // asked for when offset is the one the cache gave for it. A null mesh throws.
    explicit Polygon(const PolygonMeshPtr& mesh, const math::Vec2& offset = math::Vec2());
    ~Polygon() override;

    // On the same mesh with the same placement properties, scale and rotation. Its world
    // data follow at its next SetTransform.
    PolygonPtr Clone() const;
    // Scaled along the world axes about the position. Equal factors share the mesh (a mirror
    // goes into the rotation), others build a new one. A zero factor is refused.
    PolygonPtr Scaled(math::real sx, math::real sy) const;

    // Scale times rotation.
    math::Mat2 GetMatrix() const;
    // Takes the scale from the first column. A singular matrix is refused and the polygon
    // stays as it was. The world data follow at the next SetTransform.
    void SetMatrix(const math::Mat2& m);
    void SetScale(math::real s);
    math::real GetScale() const { return m_scale; }
    const math::Mat2& GetRotation() const { return m_rotation; }

    const PolygonMeshPtr& GetMesh() const { return m_mesh; }
    const math::Mat3& GetWorldMatrix() const { return m_world; }
    const math::Mat3& GetWorldMatrixInv() const { return m_worldInv; }

    // Contour after contour.
    const math::Vec2List& GetWorldVertices() const;
    // Surface after surface, in the mesh's edge order.
    const SegmentList& GetWorldEdges() const;
    // The mesh's short-range signed distance: the scale wherever no surface is near.
    math::real FastDistance(const math::Vec2& p) const;
    // Pairs of a segment and a world edge that properly cross.
    unsigned CountEdgeIntersections(const SegmentList& segments) const;
    // Every vertex of other inside this polygon and none of this one inside other.
    bool ContainsPolygon(const Polygon& other) const;
    // Whether two polygons may touch: bounding circles, oriented boxes, then distances.
    static bool BoundsOverlap(const Polygon& a, const Polygon& b);

    math::BoundingBox2 GetBoundingBox() const override;
    bool IsInside(const math::Vec2& p) const override;
    math::real Distance(const math::Vec2& p) const override;
    math::Vec2 Normal(const math::Vec2& p) const override;
    math::real Area() const override;
    math::real InertiaSansMass() const override;
    // The nearest point of the world edges; the earlier edge wins a tie.
    math::Vec2 ClosestSurfacePoint(const math::Vec2& p) const override;
    // Hits from 0 on and below t count.
    bool Raycast(math::Vec2 origin, math::Vec2 direction, math::real& t,
                 math::Vec2& normal) const override;
    math::OBB2D GetOBB() const override;
    math::Vec3 GetBoundingCircle() const override;
    // Refuses a transform whose world matrix has no inverse, before anything changes.
    void SetTransform(const Transform& transform, math::real angle) override;
    void Precalc() override;
    // Mesh coordinates; a mirrored polygon gets every contour reversed.
    void GetSurfaces(geom::SurfaceList& out, math::Mat3& transform) const override;

private:
    enum StaleBits : uint8_t
    {
        STALE_VERTICES = 1,
        STALE_EDGES = 2,
        STALE_CIRCLE = 4,
        STALE_BOX = 8,
        STALE_OBB = 16,
        STALE_ALL = 31,
    };

    // The linear part of the world matrix: the transform's rotation times the rotation.
    math::Mat2 WorldRotation() const;
    math::Vec2 ToMesh(const math::Vec2& p) const;
    // Stores a checked shape matrix, marks the caches stale and rebuilds the mass.
    void ApplyShape(math::real scale, const math::Mat2& rotation);

    PolygonMeshPtr m_mesh;
    math::real m_scale;
    math::Mat2 m_rotation;
    math::Mat3 m_world;
    math::Mat3 m_worldInv;
    // Caches of world data, filled by const accessors; the five bits say which are stale.
    mutable math::Vec2List m_worldVertices;
    mutable SegmentList m_worldEdges;
    mutable math::Vec2 m_circleCenter;
    mutable math::real m_circleRadius;
    mutable math::BoundingBox2 m_box;
    mutable math::OBB2D m_obb;
    mutable uint8_t m_stale;
};

// A polygon covering the rectangle between two corners given in any order.
PolygonPtr CreateBoxPolygon(math::real x0, math::real y0, math::real x1, math::real y1);

} // namespace physics
