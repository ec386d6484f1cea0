#pragma once

#include "app/entities/GeomEntity.h"
#include "physics/body/Plane.h"
#include "rendering/ShaderVariable.h"

namespace app
{

// An infinite half-plane, such as the ground; it lies in all seven collision layers. It is
// drawn by cutting the window's quadrilateral, taken into the world, along its line.
class PlaneEntity : public GeomEntity
{
public:
    explicit PlaneEntity(const util::SharedPtr<physics::Plane>& plane);
    ~PlaneEntity() override;

    const util::SharedPtr<physics::Plane>& GetPlane() const { return m_plane; }

    void Draw(const EntityDrawInfo& info) override;
    // Strictly on the solid side.
    bool HitTest(const math::Vec2& point) const override;
    // A segment with one end on the solid side and the other on the line or beyond.
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // Nothing finite lies wholly inside a shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The box reaches the solid side or touches the line.
    bool IntersectsBox(const math::BoundingBox2& box) const override;
    // A plane has no characteristic points.
    void AddPoints(math::Vec2List& points) const override;
    // 10000 for no plane entity.
    unsigned Similarity(const Entity* other) const override;
    GeomEntityPtr Clone() const override;
    // The line carried by the scale; a zero factor fails "det != 0".
    GeomEntityPtr CloneTransformed(math::real sx, math::real sy) const override;
    // The solid side within the window in the current colour.
    void DrawShape() override;
    // The texture frame: the line is its x axis with the solid side below.
    math::Mat3 GetLocalTransform() const override;
    math::Mat3 GetWorldTransform() const override;

    // The window's corners (GUI (0, H), (W, H), (W, 0), (0, 0)) through m times the camera's
    // GUI-to-world matrix, and the line's value at each.
    void CalcScreenCorners(const math::Mat3& m, math::Vec2 corners[4], math::real values[4]) const;

private:
    struct DrawSetup;

    math::real Value(const math::Vec2& p) const;
    void DrawWithShader(const DrawSetup& setup) const;
    void DrawFixedFunction(const DrawSetup& setup) const;

    util::SharedPtr<physics::Plane> m_plane;
};

// The part of the quadrilateral whose linearly interpolated value lies in [lo, hi], as one
// triangle fan of at most 12 vertices; texture coordinates are world coordinates.
void DrawPlaneBand(const math::Vec2 corners[4], const math::real values[4], math::real lo,
                   math::real hi);

} // namespace app
