/*
 * Checks what one Scene::Update does: it walks the entities, drops the dead and the failing,
 * flushes emptied groups, tells the selection's subscribers and works out gravity. Most cases fill
 * the fixture's scene, call Update or a single step such as Flush or RestoreJoints, and then
 * compare the entity list, the groups, the log and the simulation. FailingEntity stands in for
 * real entities where calls must be counted or must throw. Several tests run a table of rows in
 * the same scene, so each row takes out what it put in before the next one starts.
 */
#include "FailingEntity.h"
#include "app/App.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "physics/body/WorldGeom.h"
#include "physics/water/SPH.h"
#include "support/LogCapture.h"

#include <cmath>

namespace
{

using app::EntityPtr;
using app::GroupPtr;
using apptest::Counter;
using apptest::FailingEntity;
using apptest::FailingEntityPtr;
using math::Vec2;

// Marks "no group" in the gravity table and serves as an offset that is not finite. NaN equals
// nothing, itself included, so it is tested with isnan.
const math::real kNaN = math::NaN();

class SceneUpdateTest : public apptest::SceneTest
{
protected:
    // Rows change these settings of the simulation; resetting them in the destructor also covers a
    // test that an assertion ends early. The base class's m_sim is still alive at this point.
    ~SceneUpdateTest() override
    {
        m_sim.m_gravityAngleOffset->ResetToDefault();
        m_sim.m_gravityStrength->ResetToDefault();
    }

    // Searches m_entityList itself, so that a test can check the list separately from what
    // HasEntity answers.
    bool InList(const EntityPtr& entity) const
    {
        return std::find(m_scene.m_entityList.begin(), m_scene.m_entityList.end(), entity) !=
               m_scene.m_entityList.end();
    }
    // The direction of gravity after an update, as an angle from straight down.
    math::real GravityTurn()
    {
        // A step of 0 is enough, as Update sets gravity anew. Straight down, (0, -9.8), gives
        // atan2(0, 9.8) = 0; a turn of 0.25 gives about (2.42, -9.50) and so 0.25 again, positive
        // towards +x.
        m_scene.Update(0);
        return std::atan2(m_sim.m_gravity.x, -m_sim.m_gravity.y);
    }
};

TEST_F(SceneUpdateTest, EveryLiveEntityIsUpdatedAndTheDeadLeaveTheListAndTheGroups)
{
    // The dead entity sits between two live ones, so a walk that skips an element after a removal
    // would miss c.
    const FailingEntityPtr a = apptest::MakeFailing(), dead = apptest::MakeFailing(),
                           c = apptest::MakeFailing();
    for (const FailingEntityPtr& entity : {a, dead, c})
        m_scene.AddEntity(entity);
    const GroupPtr group = m_scene.GetGroup("pair");
    group->Add(a);
    group->Add(dead);
    m_scene.m_selection->Add(dead);
    // It dies only after joining the group and the selection, so the update has to take it out of
    // both.
    dead->alive = false;

    m_scene.Update(0.25f);
    EXPECT_EQ(1, a->updates);
    EXPECT_EQ(0.25f, a->lastTimeStep);
    EXPECT_EQ(1, c->updates);
    EXPECT_EQ(0, dead->updates) << "a dead entity is not updated";
    EXPECT_FALSE(m_scene.HasEntity(dead));
    EXPECT_FALSE(InList(dead));
    EXPECT_EQ(1, dead->removed);
    EXPECT_EQ(std::set<app::Entity*>{a.Get()}, SetOf(group->m_entities));
    EXPECT_TRUE(m_scene.m_selection->m_entities.empty());
    // The list and the set hold the same entities; a removal from just one of them would make the
    // sizes differ.
    EXPECT_EQ(m_scene.m_entityList.size(), m_scene.m_entitySet.size());
}

TEST_F(SceneUpdateTest, EntitiesAddedDuringTheWalkAreUpdatedInTheSameWalk)
{
    // Adds its child from within its own Update, so the entity list grows while the scene is
    // walking it.
    struct Spawning : apptest::FailingEntity
    {
        void Update(math::real timeStep) override
        {
            FailingEntity::Update(timeStep);
            if (child)
                app::Scene::GetInstance()->AddEntity(child);
        }
        FailingEntityPtr child;
    };
    const util::SharedPtr<Spawning> parent(new Spawning);
    parent->child = apptest::MakeFailing();
    m_scene.AddEntity(parent);
    m_scene.Update(0);
    EXPECT_TRUE(m_scene.HasEntity(parent->child));
    // Exactly one: a child left for the next frame would give 0, one walked twice would give 2.
    EXPECT_EQ(1, parent->child->updates);
}

// An entity that fails its update or its answer to IsAlive is reported and removed in the
// same frame; the one after it is still updated.
TEST_F(SceneUpdateTest, AFailingEntityIsReportedAndRemovedAndTheNextIsUpdated)
{
    // In each row, report is the beginning of the first warning and logged is the whole second
    // one. With foreign set, the entity throws something the scene can only report as unknown, so
    // no message of the entity appears.
    const struct
    {
        const char* name;
        FailingEntity::Failure failure;
        bool foreign;
        const char* report;
        const char* logged;
    } rows[] = {
        {"a failing update", FailingEntity::UPDATE, false, "Caught exception: entity failed, ",
         "Entity update error:entity failed"},
        {"a failing alive test", FailingEntity::IS_ALIVE, false,
         "Caught exception: entity failed, ", "Entity update error:entity failed"},
        {"an update throwing no exception", FailingEntity::UPDATE, true,
         "Caught an unknown exception: ", "Entity update error: unknown exception"},
    };
    for (const auto& row : rows)
    {
        const FailingEntityPtr failing = apptest::MakeFailing(row.failure);
        failing->foreign = row.foreign;
        const FailingEntityPtr next = apptest::MakeFailing();
        m_scene.AddEntity(failing);
        m_scene.AddEntity(next);
        // Capturing starts after both entities are added, so the two warnings counted below come
        // from the update.
        testsupport::LogCapture log;
        m_scene.Update(0);
        EXPECT_FALSE(m_scene.HasEntity(failing)) << row.name;
        EXPECT_FALSE(InList(failing)) << row.name;
        EXPECT_EQ(1, failing->removed) << row.name;
        EXPECT_EQ(1, next->updates) << row.name;
        EXPECT_TRUE(m_scene.HasEntity(next)) << row.name;
        const util::StringList warnings = log.Texts({logging::LOG_WARNING});
        // An assertion, because the lines below index both warnings.
        ASSERT_EQ(2u, warnings.size()) << row.name;
        EXPECT_EQ(0u, warnings[0].find(row.report)) << row.name << ": " << warnings[0];
        EXPECT_NE(std::string::npos, warnings[0].find(": void app::Scene::Update(math::real)"))
            << row.name << ": " << warnings[0];
        EXPECT_EQ(row.logged, warnings[1]) << row.name;
        // The failing entity is already gone; taking out the other one lets the next row start
        // from the same scene.
        m_scene.RemoveEntity(next);
    }
}

// A failure that escapes an entity's removal is noted where the update is, and the other
// dead entities, the flush and the selection's subscribers still come.
TEST_F(SceneUpdateTest, AFailureEscapingARemovalIsNotedAndTheUpdateGoesOn)
{
    // All three are dead and throw from their removal, so each one after the first shows that the
    // walk went on after a failure.
    std::vector<FailingEntityPtr> dead;
    const GroupPtr group = m_scene.GetGroup("doomed");
    for (int i = 0; i < 3; ++i)
    {
        dead.push_back(apptest::MakeFailing(FailingEntity::REMOVE));
        dead.back()->foreign = true;
        dead.back()->alive = false;
        m_scene.AddEntity(dead.back());
        // The group holds nothing but these three, so it ends up empty and the flush must
        // unregister it.
        group->Add(dead.back());
    }
    // Removing this entity changes the selection, which is what makes the subscriber's one call
    // due at the end.
    m_scene.m_selection->Add(dead[0]);
    const util::SharedPtr<Counter> counter(new Counter);
    m_scene.m_selectionChangedCallbacks.Add(counter->Callback());

    testsupport::LogCapture log;
    m_scene.Update(0);
    size_t notes = 0;
    // Only notes that name Scene::Update count; notes made at other places on the exception's way
    // are left out.
    for (const util::String& text : log.Texts({logging::LOG_DETAIL}))
        if (text.find("Exception passed on at ") == 0 &&
            text.find(": void app::Scene::Update(math::real)") != std::string::npos)
            ++notes;
    EXPECT_EQ(3u, notes);
    for (const FailingEntityPtr& entity : dead)
    {
        EXPECT_FALSE(m_scene.HasEntity(entity));
        EXPECT_FALSE(InList(entity));
        EXPECT_EQ(1, entity->removed);
    }
    EXPECT_FALSE(m_scene.FindGroupByName("doomed")) << "the flush still ran";
    EXPECT_EQ(1, counter->calls);
}

TEST_F(SceneUpdateTest, TheSelectionsSubscribersHearOncePerUpdateAfterAChange)
{
    const struct
    {
        const char* name;
        int changes;
        int calls;
    } rows[] = {
        {"no change", 0, 0},
        {"one change", 1, 1},
        {"three changes", 3, 1},
    };
    const util::SharedPtr<Counter> counter(new Counter);
    m_scene.m_selectionChangedCallbacks.Add(counter->Callback());
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    // An update before the table uses up any change still pending, so the rows count only their
    // own.
    m_scene.Update(0);
    for (const auto& row : rows)
    {
        counter->calls = 0;
        // Each pass is a real change, as the box goes in when the selection is empty and out
        // otherwise. The second row leaves it selected, so the third removes, adds and removes it,
        // and three changes still give one call.
        for (int i = 0; i < row.changes; ++i)
        {
            if (m_scene.m_selection->m_entities.empty())
                m_scene.m_selection->Add(box);
            else
                m_scene.m_selection->Remove(box);
        }
        EXPECT_EQ(0, counter->calls) << row.name << ": not before the update";
        m_scene.Update(0);
        EXPECT_EQ(row.calls, counter->calls) << row.name;
        // A second update without a change in between shows that the pending change was cleared by
        // the first.
        m_scene.Update(0);
        EXPECT_EQ(row.calls, counter->calls) << row.name << ": the next update calls none";
    }
}

TEST_F(SceneUpdateTest, TheFlushUnregistersEmptiedGroupsButNeverTheSelection)
{
    const auto kept = MakeBox(Vec2(0, 0));
    const auto gone = MakeBox(Vec2(3, 0));
    m_scene.AddEntity(kept);
    m_scene.AddEntity(gone);
    const physics::ParticlePtr drop = MakeParticle(Vec2(0, 5));
    m_sim.AddParticle(drop);
    // Each row makes a group with the row's name. "a member left" loses its only entity, "a member
    // stays" keeps one of two, and "the water left" holds no entity but a drop, so a group counts
    // as empty only when both kinds are gone.
    const struct
    {
        const char* name;
        std::vector<EntityPtr> entities;
        bool withDrop;
        bool stays;
    } rows[] = {
        {"a member left", {gone}, false, false},
        {"a member stays", {kept, gone}, false, true},
        {"the water left", {}, true, false},
    };
    std::vector<GroupPtr> groups;
    for (const auto& row : rows)
    {
        groups.push_back(m_scene.GetGroup(row.name));
        for (const EntityPtr& entity : row.entities)
            groups.back()->Add(entity);
        if (row.withDrop)
            groups.back()->AddParticle(drop);
    }
    // The selection loses its only member as well, yet must stay registered, unlike the first and
    // third groups.
    m_scene.m_selection->Add(gone);
    m_scene.RemoveEntity(gone);
    m_sim.RemoveParticle(drop);
    m_scene.Flush();
    for (size_t i = 0; i < groups.size(); ++i)
        EXPECT_EQ(rows[i].stays, IsRegistered(groups[i])) << rows[i].name;
    EXPECT_TRUE(m_scene.m_selection->m_entities.empty());
    EXPECT_TRUE(IsRegistered(m_scene.m_selection));
}

TEST_F(SceneUpdateTest, GravityPointsDownTurnedByTheOffsetAndTheGravityGroup)
{
    m_scene.Update(0);
    // The x part is not exactly 0, so it gets a tolerance, while y is compared exactly.
    EXPECT_NEAR(-4.3e-7f, m_sim.m_gravity.x, 1e-8f);
    EXPECT_EQ(-9.8f, m_sim.m_gravity.y);

    // The expected turn is the sum of the angle offset and, with a group, the group's angle and
    // the rotation offset: 0.25 + 0.3 + 0.2 = 0.75 in "both turns". Rows with a NaN group angle
    // set no gravity group.
    const struct
    {
        const char* name;
        math::real angleOffset;
        math::real strength;
        math::real groupAngle;
        math::real rotationOffset;
        math::real turn;
    } rows[] = {
        {"no group, turned", 0.25f, 9.8f, kNaN, kNaN, 0.25f},
        {"no group, stronger", 0, 20, kNaN, kNaN, 0},
        {"a group turned by 0.3 with offset 0.2", 0, 9.8f, 0.3f, 0.2f, 0.5f},
        {"both turns", 0.25f, 9.8f, 0.3f, 0.2f, 0.75f},
        {"the offset cancels the group", 0, 9.8f, 0.3f, -0.3f, 0},
    };
    for (const auto& row : rows)
    {
        m_sim.m_gravityAngleOffset = row.angleOffset;
        m_sim.m_gravityStrength = row.strength;
        m_scene.m_gravityRotationOffset = row.rotationOffset;
        const auto box = MakeTurnedBox(row.groupAngle);
        if (!std::isnan(row.groupAngle))
        {
            m_scene.AddEntity(box);
            m_scene.SetGravityGroup(MakeGroup({box}));
        }
        EXPECT_NEAR(row.turn, GravityTurn(), 1e-6f) << row.name;
        // Turning must not change the length, so this holds for the turned rows as well as for the
        // stronger one.
        EXPECT_NEAR(row.strength, m_sim.m_gravity.Length(), 1e-5f) << row.name;
        // The group is let go before its box leaves the scene, so that no row's turn carries over
        // into the next.
        m_scene.SetGravityGroup(GroupPtr());
        m_scene.RemoveEntity(box);
    }
}

// A gravity group whose angle or offset is no longer finite is dropped at the next update,
// and gravity follows "gravityAngleOffset" alone.
TEST_F(SceneUpdateTest, AGravityGroupWithoutAnAngleOrOffsetIsDropped)
{
    // Each row spoils one of the two values gravity needs: the offset directly, or the group's
    // angle by leaving it no member to take it from.
    const struct
    {
        const char* name;
        bool emptyGroup;
        bool nanOffset;
    } rows[] = {
        {"the offset set to NaN", false, true},
        {"the group emptied", true, false},
    };
    for (const auto& row : rows)
    {
        const auto box = MakeTurnedBox(0.3f);
        m_scene.AddEntity(box);
        const GroupPtr group = MakeGroup({box});
        m_scene.m_gravityRotationOffset = 0.2f;
        m_scene.SetGravityGroup(group);
        // The group must be accepted first; otherwise the checks below would pass without the
        // update having dropped anything.
        ASSERT_EQ(group, m_scene.GetGravityGroup()) << row.name;
        if (row.nanOffset)
            m_scene.m_gravityRotationOffset = kNaN;
        if (row.emptyGroup)
            group->m_entities.clear();
        // The angle offset is at its default here, so gravity points straight down; a group still
        // in force would give 0.3 + 0.2 = 0.5.
        EXPECT_NEAR(0, GravityTurn(), 1e-6f) << row.name;
        EXPECT_FALSE(m_scene.GetGravityGroup()) << row.name;
        // Dropping the group also sets the offset to NaN, in the emptied row too, where it was
        // 0.2.
        EXPECT_TRUE(std::isnan(m_scene.m_gravityRotationOffset.Get())) << row.name;
        EXPECT_FALSE(IsRegistered(group)) << row.name;
        m_scene.RemoveEntity(box);
    }
}

TEST_F(SceneUpdateTest, JointsThatLostTheirPhysicsJointGetItBack)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(2, 0));
    m_scene.AddEntity(a);
    m_scene.AddEntity(b);
    const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.1f));
    hinge->m_geoms[0] = a->GetGeom();
    hinge->m_geoms[1] = b->GetGeom();
    // The hinge sits at (1, 0), halfway between the boxes at x = 0 and x = 2.
    hinge->m_hinge = physics::HingePtr(new physics::Hinge(a->GetGeom(), b->GetGeom(), Vec2(1, 0)));
    const util::SharedPtr<app::SpringEntity> spring(new app::SpringEntity(0.1f));
    spring->m_geoms[0] = a->GetGeom();
    spring->m_geoms[1] = m_sim.GetWorldGeom();
    spring->m_spring = physics::SpringJointPtr(
        new physics::SpringJoint(a->GetGeom(), m_sim.GetWorldGeom(), Vec2(0, 0), Vec2(2, 0)));
    // Has neither geometries nor a physics joint, so RestoreJoints must pass over it without
    // adding anything.
    const util::SharedPtr<app::HingeEntity> unconnected(new app::HingeEntity(0.1f));
    for (const EntityPtr& joint : {EntityPtr(hinge), EntityPtr(spring), EntityPtr(unconnected)})
        m_scene.AddEntity(joint);

    // Both are taken out of the simulation only; the entities keep their pointers, from which
    // RestoreJoints can put them back.
    m_sim.RemoveConstraint(hinge->m_hinge);
    m_sim.RemoveJoint(spring->m_spring);
    // Counted after the removal, so the restored hinge makes it one more. The spring is looked up
    // among the joints and does not add to this number.
    const size_t constraints = m_sim.GetConstraints().size();
    m_scene.RestoreJoints();
    EXPECT_TRUE(m_sim.HasConstraint(hinge->m_hinge));
    EXPECT_TRUE(m_sim.HasJoint(spring->m_spring));
    EXPECT_EQ(constraints + 1, m_sim.GetConstraints().size());
    m_scene.RestoreJoints();
    EXPECT_EQ(constraints + 1, m_sim.GetConstraints().size()) << "nothing twice";
}

TEST_F(SceneUpdateTest, TheWorldGeometriesAreTheLiveShapesAndTheWorldGeometry)
{
    // Starts from an empty scene, where the world's own geometry is still in the answer.
    m_scene.RemoveAllEntities();
    EXPECT_EQ(std::set<physics::Geom*>{m_sim.GetWorldGeom().Get()}, SetOf(m_scene.GetWorldGeoms()));
    const auto alive = MakeBox(Vec2(0, 0));
    const auto dead = MakeBox(Vec2(3, 0));
    m_scene.AddEntity(alive);
    m_scene.AddEntity(dead);
    // An entity without a shape of its own must add nothing to the set.
    m_scene.AddEntity(apptest::MakeFailing());
    // The body leaves the simulation while its entity is not removed from the scene, so it is the
    // body that decides whether a shape counts as live.
    m_sim.RemoveBody(dead->GetBody());
    EXPECT_EQ((std::set<physics::Geom*>{m_sim.GetWorldGeom().Get(), alive->GetGeom().Get()}),
              SetOf(m_scene.GetWorldGeoms()));
}

TEST_F(SceneUpdateTest, TheFilterTestIsTheScenesLayerFilter)
{
    const auto inLayer2 = MakeBox(Vec2(0, 0));
    inLayer2->GetGeom()->SetCollideSet(2);
    const auto inNoLayer = MakeBox(Vec2(0, 0));
    inNoLayer->GetGeom()->SetCollideSet(0);
    // A shape in a layer passes when its bits meet the mask: 2 & 127 is 2, while 2 & 1 is 0. A
    // shape in no layer can meet no mask, so rest alone decides for it.
    const struct
    {
        const char* name;
        int32_t mask;
        bool rest;
        bool layer2, noLayer;
    } rows[] = {
        {"the default", 127, true, true, true},
        {"other layers", 1, true, false, true},
        {"layer 2 alone", 2, false, true, false},
    };
    for (const auto& row : rows)
    {
        m_scene.m_filter.mask = row.mask;
        m_scene.m_filter.rest = row.rest;
        EXPECT_EQ(row.layer2, m_scene.PassesFilter(inLayer2)) << row.name;
        EXPECT_EQ(row.noLayer, m_scene.PassesFilter(inNoLayer)) << row.name;
        // A null entity passes under each of these filters, even the one that turns away shapes
        // without a layer.
        EXPECT_TRUE(m_scene.PassesFilter(EntityPtr())) << row.name;
    }
}

TEST_F(SceneUpdateTest, WaterIsPickedWithinTwiceAndAFifthItsRadius)
{
    physics::SPH& sph = *physics::SPH::GetInstance();
    // The default radius gives 2.2 * 0.05 = 0.11; setting it to 0.1 gives 2.2 * 0.1 = 0.22, so the
    // pick radius follows the setting instead of being fixed.
    EXPECT_NEAR(0.11f, app::GetWaterPickRadius(), 1e-7f);
    sph.m_radius = 0.1f;
    EXPECT_NEAR(0.22f, app::GetWaterPickRadius(), 1e-7f);
    // The water settings belong to a shared instance, so the radius is put back for the tests that
    // follow in this process.
    sph.m_radius->ResetToDefault();
}

TEST_F(SceneUpdateTest, TheApplicationUpdatesTheSceneOncePerFrame)
{
    const FailingEntityPtr entity = apptest::MakeFailing();
    m_scene.AddEntity(entity);
    // No clouds made, which later drawings in this process would show.
    app::Background& background = app::App::GetInstance()->GetBackground();
    background.FindVariable("drawClouds")->SetValue(script::ToObject(false));
    app::App::GetInstance()->Update(0.5f);
    // Reset before the checks, so the setting is back whatever they find.
    background.FindVariable("drawClouds")->ResetToDefault();
    EXPECT_EQ(1, entity->updates);
    // The frame's time step must reach the entity unchanged, and the count above shows that the
    // scene was not updated twice.
    EXPECT_EQ(0.5f, entity->lastTimeStep);
}

} // namespace
