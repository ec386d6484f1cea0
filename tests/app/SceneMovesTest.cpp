/*
 * Checks the scene operations that act on whole groups: expanding a group to everything glued to
 * it, reordering, transforming, centring on the origin and erasing. Each test fills the scene and
 * simulation shared through the fixture, calls one operation, then compares entity order,
 * positions, depths or group contents with values worked out by hand. Tests that run through a
 * table of rows either build a new group for each row or clear the scene first, so one row does
 * not feed the next. Particles travel through the same groups as entities, so the expectations
 * cover both.
 */
#include "SceneFixture.h"

#include "app/entities/HingeEntity.h"
#include "app/scene/Camera.h"
#include "script/Parser.h"

#include <cmath>

namespace apptest
{
namespace
{

using math::Vec2;

// Notes, when it leaves the simulation, whether the entity it watches is still in the scene.
class WitnessEntity : public RecordingEntity
{
public:
    // The base class runs first so that the removal is counted as for other recording entities.
    // The scene is then asked at that very moment, because after the erase has finished the answer
    // would be false in either order.
    void RemoveFromSimulation() override
    {
        RecordingEntity::RemoveFromSimulation();
        watchedWasThere = app::Scene::GetInstance()->HasEntity(watched);
    }

    // Holding a reference keeps the watched entity alive, so the lookup stays valid even if the
    // scene has already let go of it.
    app::EntityPtr watched;
    bool watchedWasThere = false;
};

class SceneMovesTest : public SceneTest
{
protected:
    static Vec2 PositionOf(const app::GeomEntity& entity) { return entity.GetGeom()->m_pos; }
    // The tolerance is absolute, since the positions have gone through float rotation and
    // subtraction and need not match bit for bit.
    static void ExpectNear(Vec2 expected, Vec2 actual, const char* name)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f) << name;
        EXPECT_NEAR(expected.y, actual.y, 1e-4f) << name;
    }
    // Raw pointers in list order, so that a whole ordering can be compared with a single
    // EXPECT_EQ. The fixture's default planes are in the list as well.
    std::vector<app::Entity*> ListOfScene() const
    {
        std::vector<app::Entity*> list;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            list.push_back(entity.Get());
        return list;
    }
};

TEST_F(SceneMovesTest, TheMoveGroupAddsTheShapesGluedIntoTheSameBodies)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(1, 0));
    const auto loner = MakeBox(Vec2(5, 0));
    const auto grounded = MakeBox(Vec2(-5, 0));
    const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.1f));
    Glue(*a, *b);
    // This box shares the world body. Its row below expects the box alone, so being glued to the
    // world must not pull in whatever else is attached there.
    m_sim.GetWorldBody()->AddGeom(grounded->GetGeom());
    for (const app::EntityPtr& entity :
         {app::EntityPtr(a), app::EntityPtr(b), app::EntityPtr(loner), app::EntityPtr(grounded),
          app::EntityPtr(hinge)})
        m_scene.AddEntity(entity);
    // The move group of a is {a, b}, because Glue put both into one body. A hinge has to come
    // through as a member although it is not a box.
    const struct
    {
        const char* name;
        app::EntityPtr member;
        std::set<app::Entity*> expected;
    } rows[] = {
        {"one of two glued boxes", a, {a.Get(), b.Get()}},
        {"a box of its own", loner, {loner.Get()}},
        {"a box glued to the world", grounded, {grounded.Get()}},
        {"a hinge", hinge, {hinge.Get()}},
    };
    for (const auto& row : rows)
    {
        const app::GroupPtr group = MakeGroup({row.member});
        const physics::ParticlePtr particle = MakeParticle(Vec2(0, 3));
        // The particle is not added to the simulation; it only has to be carried over from the
        // given group to the move group.
        group->AddParticle(particle);
        const app::GroupPtr moving = m_scene.GetMoveGroup(group);
        EXPECT_EQ(row.expected, SetOf(moving->m_entities)) << row.name;
        EXPECT_EQ(std::set<physics::Particle*>{particle.Get()}, SetOf(moving->m_particles))
            << row.name;
        EXPECT_EQ("", moving->m_name) << row.name;
        // GetMoveGroup must build a separate group. Had it added b to the group passed in, the
        // first row would find two entities here instead of one.
        EXPECT_EQ(1u, group->m_entities.size()) << row.name << ": the group is left as it was";
    }
    // A null group is reported by an exception, not treated as an empty group.
    EXPECT_THROW(m_scene.GetMoveGroup(app::GroupPtr()), std::runtime_error);
}

// Four default planes and five more entities; two of them reordered.
TEST_F(SceneMovesTest, ReorderingKeepsTheOthersOrderAndNumbersTheDepths)
{
    std::vector<RecordingEntityPtr> entities;
    for (int i = 0; i < 5; ++i)
    {
        entities.push_back(MakeRecording());
        m_scene.AddEntity(entities.back());
    }
    // The group is given entities 3 and 1 in that order, but both expectations below list 1 before
    // 3: the moved entities keep their order in the scene.
    const app::GroupPtr group = MakeGroup({entities[3], entities[1]});
    std::vector<app::Entity*> others;
    for (app::Entity* entity : ListOfScene())
        if (entity != entities[1].Get() && entity != entities[3].Get())
            others.push_back(entity);

    m_scene.SendToBack(group);
    std::vector<app::Entity*> expected{entities[1].Get(), entities[3].Get()};
    expected.insert(expected.end(), others.begin(), others.end());
    EXPECT_EQ(expected, ListOfScene()) << "sent to the back";

    // This starts from the order SendToBack left, so the pair has to travel from the very front of
    // the list to its end while the others close up unchanged.
    m_scene.BringToFront(group);
    expected = others;
    expected.push_back(entities[1].Get());
    expected.push_back(entities[3].Get());
    EXPECT_EQ(expected, ListOfScene()) << "brought to the front";
    // Depths equal list positions, 0 to 8 for the nine entities. Exact comparison works because
    // such small whole numbers have exact floating-point values.
    for (size_t i = 0; i < m_scene.m_entityList.size(); ++i)
        EXPECT_EQ(math::real(i), m_scene.m_entityList[i]->GetZDepth()) << i;
}

// A quarter turn about the origin, then a shift by (1, 0).
TEST_F(SceneMovesTest, ATransformMovesTheGroupAndOnRequestWhatIsGluedToIt)
{
    // The matrix takes (x, y) to (1 - y, x). So a goes from (1, 0) to (1, 1), b from (2, 0) to (1,
    // 2) and the particle from (0, 3) to (-2, 0).
    const math::TMat2D<float> turn(0, 1, 1, 0);
    const struct
    {
        const char* name;
        bool withMoveGroup;
        Vec2 gluedEnd;
    } rows[] = {
        {"alone", false, Vec2(2, 0)},
        {"with the move group", true, Vec2(1, 2)},
    };
    for (const auto& row : rows)
    {
        m_scene.ClearScene();
        const auto a = MakeBox(Vec2(1, 0));
        const auto b = MakeBox(Vec2(2, 0));
        Glue(*a, *b);
        m_scene.AddEntity(a);
        m_scene.AddEntity(b);
        const physics::ParticlePtr particle = MakeParticle(Vec2(0, 3));
        m_sim.AddParticle(particle);
        // Not const, because TransformGroup takes the pointer by reference and replaces it with
        // the move group when asked to include glued shapes.
        app::GroupPtr group = MakeGroup({a});
        group->AddParticle(particle);
        // Only the address is kept, to tell whether the pointer was replaced. It must not be
        // dereferenced after the call, as the old group may be gone by then.
        const app::Group* given = group.Get();

        m_scene.TransformGroup(group, turn, row.withMoveGroup);
        EXPECT_EQ(row.withMoveGroup, group.Get() != given) << row.name;
        EXPECT_EQ(row.withMoveGroup ? 2u : 1u, group->m_entities.size()) << row.name;
        ExpectNear(Vec2(1, 1), PositionOf(*a), row.name);
        // Without the move group b stays at (2, 0) even though it shares a body with a.
        ExpectNear(row.gluedEnd, PositionOf(*b), row.name);
        ExpectNear(Vec2(-2, 0), particle->m_pos, row.name);
        // The transforming state must not outlast the call.
        EXPECT_FALSE(a->IsTransforming()) << row.name;
    }
}

// Two boxes from (9.5, 9.5) to (12.5, 10.5), centred at (11, 10), and a particle among them.
TEST_F(SceneMovesTest, MoveToOrigoCentresTheSceneAndKeepsTheViewUnlessTracking)
{
    const struct
    {
        const char* name;
        bool tracking;
        // Moving the scene by (-11, -10) shifts the pan from (3, 4) to (-8, -6), so the view shows
        // the same picture. With a tracked group the pan is left at (3, 4).
        Vec2 pan;
    } rows[] = {
        {"no tracked group", false, Vec2(-8, -6)},
        {"a tracked group", true, Vec2(3, 4)},
    };
    for (const auto& row : rows)
    {
        m_scene.ClearScene();
        const auto a = MakeBox(Vec2(10, 10));
        const auto b = MakeBox(Vec2(12, 10));
        m_scene.AddEntity(a);
        m_scene.AddEntity(b);
        // At y = 10.2 the particle lies inside the boxes' bounds, so it does not change the
        // centre, yet it has to move with them to (0, 0.2).
        const physics::ParticlePtr particle = MakeParticle(Vec2(11, 10.2f));
        m_sim.AddParticle(particle);
        if (row.tracking)
            m_scene.GetCamera().SetTrackedGroup(MakeGroup({b}));
        m_scene.GetCamera().SetPan(Vec2(3, 4));

        // Goes through the parser with the scene as the scope, which also checks that the command
        // can be reached from script. The next test calls the method directly.
        script::Parser::GetInstance()->ExecuteCode("MoveToOrigo()", script::ReflectedPtr(&m_scene));
        const math::BoundingBox2 box = m_scene.CalcAABB();
        ExpectNear(Vec2(0, 0), (box.min + box.max) * 0.5f, row.name);
        ExpectNear(Vec2(-1, 0), PositionOf(*a), row.name);
        ExpectNear(Vec2(0, 0.2f), particle->m_pos, row.name);
        ExpectNear(row.pan, m_scene.GetCamera().GetPan(), row.name);
    }
}

// Ground and default planes give no bounds to centre on, so neither the pan nor the depths may
// change. A shift computed from an empty box would spoil the pan.
TEST_F(SceneMovesTest, MoveToOrigoLeavesAnEmptySceneAlone)
{
    m_scene.AddEntity(MakeGround());
    m_scene.GetCamera().SetPan(Vec2(3, 4));
    std::vector<math::real> depths;
    for (const app::EntityPtr& entity : m_scene.m_entityList)
        depths.push_back(entity->GetZDepth());
    m_scene.MoveToOrigo();
    ExpectNear(Vec2(3, 4), m_scene.GetCamera().GetPan(), "pan");
    for (size_t i = 0; i < depths.size(); ++i)
        EXPECT_EQ(depths[i], m_scene.m_entityList[i]->GetZDepth()) << i;
}

// A box, the joint stand-in on it and a particle in a registered group that is also the
// selection's content; another box stays.
TEST_F(SceneMovesTest, ErasingAGroupTakesTheJointsBeforeTheShapesAndEmptiesTheGroups)
{
    const auto box = MakeBox(Vec2(0, 0));
    const auto stays = MakeBox(Vec2(3, 0));
    const util::SharedPtr<WitnessEntity> joint(new WitnessEntity);
    joint->watched = box;
    m_scene.AddEntity(box);
    m_scene.AddEntity(joint);
    m_scene.AddEntity(stays);
    const math::real staysDepth = stays->GetZDepth();
    const physics::ParticlePtr particle = MakeParticle(Vec2(0, 3));
    m_sim.AddParticle(particle);
    const app::GroupPtr group = m_scene.GetGroup("doomed");
    // The box enters both the scene and the group before the joint, so an erase that followed
    // insertion order would take the box first and the witness would record false.
    group->Add(box);
    group->Add(joint);
    group->AddParticle(particle);
    m_scene.Select(group);

    m_scene.EraseGroup(group);
    EXPECT_TRUE(joint->watchedWasThere) << "the joint left first";
    // Removal must happen once, although the joint is reachable through the registered group and
    // the selection.
    EXPECT_EQ(1, joint->removed);
    EXPECT_FALSE(m_scene.HasEntity(box));
    EXPECT_FALSE(m_scene.HasEntity(joint));
    // The test's own pointer keeps the object around after the erase, which is why its state can
    // still be queried.
    EXPECT_FALSE(box->IsAlive());
    EXPECT_FALSE(m_sim.HasParticle(particle));
    EXPECT_TRUE(m_scene.HasEntity(stays));
    // Erasing leaves a gap in the depths and does not renumber the entities that stay.
    EXPECT_EQ(staysDepth, stays->GetZDepth());
    // The test still holds the group, so it must be emptied as well as unregistered; otherwise it
    // would keep the erased entities alive.
    EXPECT_TRUE(group->m_entities.empty());
    EXPECT_TRUE(group->m_particles.empty());
    EXPECT_TRUE(m_scene.m_selection->m_entities.empty());
    EXPECT_FALSE(IsRegistered(group));
    EXPECT_THROW(m_scene.EraseGroup(app::GroupPtr()), std::runtime_error);
}

} // namespace
} // namespace apptest
