#pragma once

#include "app/HookEntity.h"

namespace app
{

// A pen that shines a beam from its pin point. Until the entity layer builds the pen's body
// box, the pen is the square of its size around the pin point.
class LaserPenEntity : public HookEntity
{
public:
    explicit LaserPenEntity(math::real size);
    ~LaserPenEntity() override;

    // Until the pen draws and strikes itself: nothing drawn, never struck.
    void Draw(const EntityDrawInfo& info) override;
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    bool HitTest(const math::Vec2& point) const override;
    bool IsInsideShape(const physics::Geom& shape) const override;
    math::BoundingBox2 CalcAABB() const override;
    // A pen of the same size and settings, not attached.
    EntityPtr Clone() const override;

    // "fadeDist": how far the beam runs before it has faded; "velocity": how fast its front
    // travels.
    script::AttribHandle<float> m_fadeDist;
    script::AttribHandle<float> m_velocity;
};

} // namespace app
