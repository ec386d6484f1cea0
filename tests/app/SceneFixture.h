#pragma once

#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/Undoer.h"
#include "gui/Runtime.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/water/Particle.h"
#include "rendering/GLTestHelpers.h"
#include "support/CameraView.h"
#include "util/Callback.h"
#include "util/Pointee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

namespace apptest
{

// Tells the order in which the objects it watches die.
class DeathRecorder
{
public:
    DeathRecorder() = default;
    DeathRecorder(const DeathRecorder&) = delete;
    DeathRecorder& operator=(const DeathRecorder&) = delete;
    ~DeathRecorder()
    {
        for (const std::unique_ptr<Observer>& observer : m_observers)
            if (observer->subject)
                observer->subject->RemoveObserver(observer.get());
    }

    // Watches the object under a name until it dies.
    void Watch(const util::Pointee& object, const char* name)
    {
        m_observers.emplace_back(new Observer(this, &object, name));
        object.AddObserver(m_observers.back().get());
    }
    const std::vector<util::String>& Deaths() const { return m_deaths; }

private:
    struct Observer : util::PointeeObserver
    {
        Observer(DeathRecorder* recorder, const util::Pointee* subject, const char* name)
            : recorder(recorder), subject(subject), name(name)
        {
        }
        void OnPointeeDeath(util::Pointee*) override
        {
            recorder->m_deaths.push_back(name);
            subject = nullptr;
        }
        DeathRecorder* recorder;
        const util::Pointee* subject;
        const char* name;
    };

    std::vector<std::unique_ptr<Observer>> m_observers;
    std::vector<util::String> m_deaths;
};

// Counts the calls of the callback it makes, whose owner it is.
class Counter : public util::Pointee
{
public:
    util::CallbackPtr Callback() { return util::MakeCallback(&Counter::Count, this); }
    void Count() { ++calls; }
    int calls = 0;
};

// An entity of no kind the scene's classes know, with the answers a test gives it.
class RecordingEntity : public app::Entity
{
public:
    void Draw(const app::EntityDrawInfo&) override {}
    bool HitTest(const math::Vec2&) const override { return false; }
    bool IntersectsLines(const physics::PolygonMesh::SegmentList&) const override { return false; }
    bool IsInsideShape(const physics::Geom&) const override { return false; }
    void Transform(const math::TMat2D<float>&) override {}
    void AddToSimulation() override { ++added; }
    void RemoveFromSimulation() override { ++removed; }
    math::BoundingBox2 CalcAABB() const override { return box; }
    void AddPoints(math::Vec2List& list) const override
    {
        for (const math::Vec2& point : points)
            list.push_back(point);
    }

    math::BoundingBox2 box;
    std::vector<math::Vec2> points;
    int added = 0;
    int removed = 0;
};

using RecordingEntityPtr = util::SharedPtr<RecordingEntity>;

// The names of the undo history's steps, the oldest first.
inline util::StringList UndoNames()
{
    util::StringList names;
    for (const app::ActionPtr& action : app::Undoer::GetInstance()->GetUndoStack())
        names.push_back(action->GetName());
    return names;
}

// The scene and the simulation emptied after every test, the selection and the gravity
// offset too, no language, an undo history of this test's steps alone, and the camera's
// window and view the defaults until a test sets them.
class SceneTest : public ::testing::Test
{
protected:
    // The clear that makes the scene marks its selection changed; each test starts unmarked,
    // as the one before it leaves the scene.
    SceneTest() : m_scene(*app::Scene::GetInstance()), m_sim(*physics::Simulation::GetInstance())
    {
        m_scene.m_selectionChanged = false;
        renderingtest::ForgetService<app::Undoer>();
    }
    ~SceneTest() override
    {
        renderingtest::ForgetService<app::Undoer>();
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
        m_scene.m_selection->m_particles.clear();
        m_scene.m_selectionChanged = false;
        m_scene.m_gravityRotationOffset->ResetToDefault();
        gui::SetTranslation(nullptr, nullptr);
    }

    static util::SharedPtr<app::BoxEntity> MakeBox(math::Vec2 position,
                                                   math::Vec2 size = math::Vec2(1, 1))
    {
        return util::SharedPtr<app::BoxEntity>(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(size, position))));
    }
    // A box already in the scene.
    util::SharedPtr<app::BoxEntity> AddedBox(math::Vec2 position,
                                             math::Vec2 size = math::Vec2(1, 1))
    {
        const auto box = MakeBox(position, size);
        m_scene.AddEntity(box);
        return box;
    }
    static util::SharedPtr<app::CircleEntity> MakeCircle(math::Vec2 position, math::real radius)
    {
        return util::SharedPtr<app::CircleEntity>(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(radius, position))));
    }
    // A unit box at the origin unless sized, turned by the angle.
    static util::SharedPtr<app::BoxEntity> MakeTurnedBox(math::real angle, math::real size = 1)
    {
        const auto box = MakeBox(math::Vec2(0, 0), math::Vec2(size, size));
        box->GetGeom()->SetAngle(angle);
        return box;
    }
    static app::GroupPtr MakeGroup(std::initializer_list<app::EntityPtr> entities,
                                   const util::String& name = "members")
    {
        const app::GroupPtr group(new app::Group(name));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }
    // The ground y = 0, solid below.
    static util::SharedPtr<app::PlaneEntity> MakeGround()
    {
        return util::SharedPtr<app::PlaneEntity>(new app::PlaneEntity(
            util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, 0)))));
    }
    // Both shapes in one new body.
    void Glue(const app::GeomEntity& a, const app::GeomEntity& b)
    {
        physics::GeomSet geoms;
        geoms.insert(a.GetGeom());
        geoms.insert(b.GetGeom());
        const physics::BodyPtr body(new physics::Body());
        body->SetGeoms(geoms);
        m_sim.AddBody(body);
    }
    static RecordingEntityPtr MakeRecording() { return RecordingEntityPtr(new RecordingEntity); }
    static physics::ParticlePtr MakeParticle(math::Vec2 position)
    {
        return physics::ParticlePtr(new physics::Particle(position, math::Vec2(0, 0)));
    }

    // Neighbours of each other, as the water's step would make them.
    static void Link(const physics::ParticlePtr& a, const physics::ParticlePtr& b)
    {
        physics::ParticleNeighbor toB{};
        toB.p = b.Get();
        a->m_neighbors.push_back(toB);
        physics::ParticleNeighbor toA{};
        toA.p = a.Get();
        b->m_neighbors.push_back(toA);
    }

    // Every polygon entity of the scene, in drawing order.
    std::vector<app::PolyEntityPtr> Polygons() const
    {
        std::vector<app::PolyEntityPtr> polygons;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (const auto polygon = util::SharedPtrDynamicCast<app::PolyEntity>(entity))
                polygons.push_back(polygon);
        return polygons;
    }

    bool IsRegistered(const app::GroupPtr& group) const
    {
        return m_scene.m_groups.find(group) != m_scene.m_groups.end();
    }

    template <class T>
    static std::set<T*> SetOf(const util::HashSet_Closed<util::SharedPtr<T>>& set)
    {
        std::set<T*> result;
        for (const util::SharedPtr<T>& member : set)
            result.insert(member.Get());
        return result;
    }

    app::Scene& m_scene;
    physics::Simulation& m_sim;
    testsupport::CameraView m_view;
};

} // namespace apptest
