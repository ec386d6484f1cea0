#pragma once

#include "app/entities/FiniteGeomEntity.h"
#include "physics/body/Polygon.h"
#include "rendering/ShaderVariable.h"
#include "util/ClassTracker.h"

#include <cstddef>

namespace app
{

class PolyEntity;

using PolyEntityPtr = util::SharedPtr<PolyEntity>;

// A polygon with holes on a mesh that equal outlines share. It draws itself from the mesh's
// distance texture, with a shader or the alpha test, or with the stencil until the physics
// has built the distance maps.
class PolyEntity : public FiniteGeomEntity, public util::ClassTracker<PolyEntity>
{
public:
    explicit PolyEntity(const physics::PolygonPtr& polygon);
    ~PolyEntity() override;

    const physics::PolygonPtr& GetPolygon() const { return m_polygon; }
    // The live polygon entities, for "Resources".polyEntCount.
    static size_t CountLive() { return size_t(util::ClassTracker<PolyEntity>::GetCount()); }

    // The base's keys, then "polyTrans" when the shape matrix is not exactly the identity.
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // "polyTrans" as the shape matrix; without the key the matrix stays.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    void Draw(const EntityDrawInfo& info) override;
    // Before the distance maps exist only strictly inside the outline and outside the holes,
    // without building them.
    bool HitTest(const math::Vec2& point) const override;
    // At least two crossings of segments and edges: a stroke that only enters does not cut.
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // Every vertex inside the shape and, for a polygon shape, none of its vertices inside.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The world vertices, contour after contour.
    void AddPoints(math::Vec2List& points) const override;
    // 10000 for no polygon entity, else 1 for another mesh.
    unsigned Similarity(const Entity* other) const override;
    GeomEntityPtr Clone() const override;
    // Equal magnitudes share the mesh; others build a new one.
    GeomEntityPtr CloneTransformed(math::real sx, math::real sy) const override;
    // Needs built maps; the caller has texturing on and blending off.
    void DrawShape() override;
    math::Mat3 GetWorldTransform() const override;
    math::Mat3 GetLocalTransform() const override;
    // The texture covers the fitted box, keeping its aspect, turned to fit the long side.
    void FitTexture() override;

    // One quad over the map box, drawn where the fragment's alpha (the distance value) is at
    // most the threshold, in the colour and its alpha.
    void DrawAlphaTested(const math::Vec2 corners[4], const math::Vec4& color, math::real threshold,
                         bool textured, const math::Mat3& texMatrix) const;
    // Each contour's vertices in a colour of its own, and the position.
    void DrawVertices() const;

private:
    struct DrawSetup;

    void DrawOverlaysBefore() const;
    void DrawInMeshFrame(const EntityDrawInfo& info, DrawSetup& setup);
    void DrawWithShader(const EntityDrawInfo& info, const DrawSetup& setup) const;
    void DrawAlphaTestedMethod(const EntityDrawInfo& info, const DrawSetup& setup) const;
    void DrawStencilMethod(const EntityDrawInfo& info, const DrawSetup& setup) const;
    // The polygon's world data after a change of its shape matrix or a copy.
    static void RefreshWorld(physics::Polygon& polygon);

    physics::PolygonPtr m_polygon;
};

} // namespace app
