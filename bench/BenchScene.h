#pragma once

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/Entity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "script/Parser.h"
#include "support/CameraView.h"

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

// The objects that snapshots' code names, as start-up publishes them.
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

// Boxes half a metre wide on a grid a metre apart, resting, in a scene without its planes.
inline void FillBoxes(int count)
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
    for (int i = 0; i < count; ++i)
    {
        const math::Vec2 at(float(i % 100), float(i / 100));
        scene.AddEntity(app::EntityPtr(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(math::Vec2(0.5f, 0.5f), at)))));
    }
}

// The tools' view: 100 GUI units a world unit, world y up, in a 1200 x 900 window.
inline void ShowToolView(testsupport::CameraView& view)
{
    view.SetWindow(1200, 900);
    testsupport::CameraView::Show(math::Mat3(100, 0, 0, 0, -100, 0, 0, 0, 1));
}

// FillBoxes' boxes as one group, each moving and turning a little so that no term of a sum
// over them is zero.
inline app::GroupPtr MovingBoxGroup(int count)
{
    FillBoxes(count);
    const app::GroupPtr group(new app::Group());
    for (const app::EntityPtr& entity : app::Scene::GetInstance()->m_entityList)
    {
        const auto* shape = dynamic_cast<const app::GeomEntity*>(entity.Get());
        if (!shape)
            continue;
        const physics::BodyPtr body = shape->GetBody();
        body->m_vel = math::Vec2(1, 0.5f);
        body->m_angVel = 0.25f;
        body->Refresh();
        group->Add(entity);
    }
    return group;
}

// The GUI point over the world point in the scene camera's view.
inline math::Vec2 ToGUI(const math::Vec2& world)
{
    return math::TransformPointAffine(app::Scene::GetInstance()->GetCamera().GetWorldToGUI(),
                                      world);
}

} // namespace benchscene
