#pragma once

#include "app/entities/HookEntity.h"
#include "math/Vector4.h"
#include "script/Attributes.h"

namespace app
{

class GeomEntity;
class LaserHeap;
class LaserSink;
struct LaserInfo;

// A pen that shines a beam from the front of its body along its facing: a rectangle "size"
// long and half as wide around the pin point. The beam is traced anew at every drawing,
// reflected and refracted by the shapes and the water, and adds nothing to the physics.
class LaserPenEntity : public HookEntity
{
public:
    explicit LaserPenEntity(math::real size);
    ~LaserPenEntity() override;

    // The beam, then the body and, selected or highlighted, its outline.
    void Draw(const EntityDrawInfo& info) override;
    // Every query is the body's, never the beam's.
    bool HitTest(const math::Vec2& point) const override;
    // One stroke through the body: exactly two crossings of its edges.
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    bool IsInsideShape(const physics::Geom& shape) const override;
    math::BoundingBox2 CalcAABB() const override;
    // The beam can reach anywhere: never culled.
    bool IntersectsBox(const math::BoundingBox2& box) const override;
    // 10000 more for no laser pen, else 1 per differing beam setting.
    unsigned Similarity(const Entity* other) const override;
    // A screen centimetre large until the copied size arrives; not attached.
    EntityPtr Clone() const override;

    // Runs "onLaserHit" with an argument that holds "other", "pos" and "normal", in the
    // pen's scope; nothing for a value that is no function. What the script throws goes on.
    virtual void OnLaserHit(const util::SharedPtr<GeomEntity>& other, const math::Vec2& pos,
                            const math::Vec2& normal);

    // A temporary box of the body at the pen's pose, in no body.
    physics::GeomPtr GetBodyBox() const;

    // Traces the beam from the muzzle and hands every segment to the sink, brightest first,
    // at most "maxRays" of them. A "velocity" not above 0 traces nothing and warns once.
    void TraceLaser(const math::Vec2& origin, const math::Vec2& direction, math::real width,
                    math::real fadeDist, LaserSink& sink);
    // The traced beam drawn as triangle strips, with the "line" shader's coordinates when
    // it is bound.
    void DrawLaser(const math::Vec2& origin, const math::Vec2& direction, math::real width,
                   math::real fadeDist, bool useShader);
    // Pushes the reflected and the refracted part of one colour component meeting a surface
    // whose unit normal faces the incident segment.
    static void TraceRay(LaserHeap& heap, const math::Vec2& edgeA, const math::Vec2& edgeB,
                         const LaserInfo& incident, math::real nextIndex,
                         const math::Vec4& surfaceColor, const math::Vec2& normal,
                         const math::Vec3& component, const math::Vec2& hitPoint,
                         math::real segmentLength);
    // Gravity where it is switched on, plus the pull of the attracting shapes.
    static math::Vec2 CalcAcceleration(const physics::GeomList& attractors,
                                       const math::Vec2& point);

    script::AttribHandle<float> m_fadeDist;
    script::AttribHandle<int> m_maxRays;
    script::AttribHandle<float> m_velocity;
    script::AttribHandle<bool> m_showLaserBody;
    script::AttribHandle<int> m_collideSet;
    script::AttribHandle<bool> m_collideWater;
    script::FunctionAttribPtr m_onLaserHit;

private:
    void DrawBody(const EntityDrawInfo& info);
    void GetBodyCorners(math::Vec2 corners[4]) const;

    bool m_velocityWarned;
};

using LaserPenEntityPtr = util::SharedPtr<LaserPenEntity>;

} // namespace app
