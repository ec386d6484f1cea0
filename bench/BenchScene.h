#pragma once

#include "app/App.h"
#include "app/Entity.h"
#include "app/FileInfo.h"
#include "app/Scene.h"
#include "physics/Simulation.h"
#include "script/Parser.h"

#include <benchmark/benchmark.h>

namespace benchscene
{

// An entity that puts nothing into the simulation, so that the figures are the scene's own.
class QuietEntity : public app::Entity
{
public:
    bool HitTest(const math::Vec2&) const override { return false; }
    bool IsInsideShape(const physics::Geom&) const override { return false; }
    void AddToSimulation() override {}
    void RemoveFromSimulation() override {}
    bool IsAlive() const override { return m_alive; }
    math::BoundingBox2 CalcAABB() const override { return math::BoundingBox2(); }
    void AddPoints(math::Vec2List&) const override {}
    void Draw(const app::EntityDrawInfo&) override {}
    bool IntersectsLines(const physics::PolygonMesh::SegmentList&) const override { return false; }
    void Transform(const math::TMat2D<float>&) override {}

    bool m_alive = true;
};

using QuietEntityPtr = util::SharedPtr<QuietEntity>;

// Seconds per entity (or particle), the figure that must stay flat across a series.
inline void CountPer(benchmark::State& state, const char* name, int count)
{
    state.counters[name] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The objects a snapshot's code names, as start-up publishes them.
inline void PublishSceneObjects()
{
    const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
    const script::ReflectedPtr objects[] = {
        script::ReflectedPtr(physics::Simulation::GetInstance()),
        script::ReflectedPtr(app::Scene::GetInstance()),
        script::ReflectedPtr(app::App::GetInstance()),
        script::ReflectedPtr(app::FileInfo::GetInstance()),
    };
    for (const script::ReflectedPtr& object : objects)
        if (!root->HasVariable(object->GetReflectedName()))
            script::Reflected::Publish(object);
}

} // namespace benchscene
