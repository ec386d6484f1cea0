#pragma once

#include "app/entities/HookEntity.h"
#include "physics/StepListener.h"
#include "util/ClassTracker.h"

#include <deque>

namespace app
{

// A pen that leaves a fading trail of where its pin point has been while the simulation runs.
// One step listener records for every live tracer; "fadeTime" is the trail's age in
// simulated seconds at which it has faded out. The trail is never written to scene files.
class TracerEntity : public HookEntity, public util::ClassTracker<TracerEntity>
{
public:
    struct TrailPoint
    {
        // Simulated seconds at recording.
        double time;
        // Not finite in a gap between two pieces of the trail.
        math::Vec2 position;
        // Of unit length across the trail; (0, 0) until known.
        math::Vec2 normal;
    };
    using Trail = std::deque<TrailPoint>;

    // Records a trail point for every live tracer after each step.
    class MyStepListener : public physics::StepListener
    {
    public:
        void OnStep(int stage, math::real stepLength) override;
    };

    explicit TracerEntity(math::real size);
    ~TracerEntity() override;

    // The ribbon of the trail fading with age, the pen picture and, when selected or
    // highlighted, a ring.
    void Draw(const EntityDrawInfo& info) override;
    // Within half the size of the pin point.
    bool HitTest(const math::Vec2& point) const override;
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // The whole disc of the pen inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // Registers the shared step listener, once; leaving takes nothing out.
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    // Not on the world geometry: a pen hooked to the background dies.
    bool IsAlive() const override;
    // The square of the pen's picture.
    math::BoundingBox2 CalcAABB() const override;
    // Tracers are never culled.
    bool IntersectsBox(const math::BoundingBox2& box) const override;
    // 10000 more for no tracer, else 1 when "fadeTime" differs.
    unsigned Similarity(const Entity* other) const override;
    // A screen centimetre large until the copied size arrives; not attached, no trail.
    EntityPtr Clone() const override;

    // One recording step: nothing while the simulation is stopped.
    void RecordTrailPoint();
    // A gap, so that a move by hand draws no line across the jump; never two in a row.
    void BreakTrail();

    static constexpr size_t kMaxTrailPoints = 100000;
    // Simulated seconds a trail point is kept.
    static constexpr double kMaxTrailAge = 600;

    script::AttribHandle<float> m_fadeTime;
    // The simulated time of the last running step seen: the reference of the fading.
    double m_lastStepTime;
    // Oldest first.
    Trail m_trail;

private:
    void UpdateNormals();
    void DrawTail(const EntityDrawInfo& info, const math::Vec4& color);
    void DrawStrip(math::real halfWidth, bool shaded, const math::Vec4& color);

    static util::SharedPtr<MyStepListener> s_stepListener;
};

using TracerEntityPtr = util::SharedPtr<TracerEntity>;

} // namespace app
