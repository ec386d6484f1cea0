/*
 * Checks how a scene places, adds, removes and clears its entities, and what this does to the
 * simulation, the groups, the selection and the script variables. AddEntity places an entity by
 * its depth, sets its owner and joins it to the simulation; RemoveEntity undoes the joining and
 * the ownership. The scene holds its entities in both a list, which carries the order, and a set,
 * and several tests check that the two stay the same size. Tests that depend on exact contents
 * first call RemoveAllEntities for an empty list, or ClearScene for one with just the four default
 * planes.
 */
#include "FailingEntity.h"
#include "app/scene/Camera.h"
#include "physics/body/WorldGeom.h"
#include "script/Parser.h"
#include "support/LogCapture.h"
#include "util/LexCast.h"

#include <cmath>
#include <stdexcept>

namespace
{

using app::EntityPtr;
using apptest::FailingEntity;
using apptest::FailingEntityPtr;
using apptest::RecordingEntityPtr;
using math::Vec2;
using math::Vec3;

// The depth an entity reports until a scene has placed it. In the tables it means that the depth
// is left unset, so that AddEntity chooses one.
const math::real kNew = math::REAL_INFINITY;
const math::real kNaN = math::NaN();

class SceneEntitiesTest : public apptest::SceneTest
{
protected:
    // Raw pointers in list order, so that one comparison checks both which entities are there and
    // how they are ordered. They own nothing and serve for identity only.
    std::vector<app::Entity*> List() const
    {
        std::vector<app::Entity*> list;
        for (const EntityPtr& entity : m_scene.m_entityList)
            list.push_back(entity.Get());
        return list;
    }
    // NaN stands for itself.
    util::String Depths() const
    {
        util::String text;
        for (const EntityPtr& entity : m_scene.m_entityList)
        {
            const math::real depth = entity->GetZDepth();
            // NaN is unequal to itself, so depths are compared as text. The separator goes in
            // front of each depth but the first, which gives "0 1 nan" without a trailing space.
            text += (text.empty() ? "" : " ") + (std::isnan(depth) ? "nan" : util::ToString(depth));
        }
        return text;
    }
    static RecordingEntityPtr At(math::real depth)
    {
        const RecordingEntityPtr entity = MakeRecording();
        // NaN also differs from infinity, so kNaN does reach SetZDepth; only kNew leaves the
        // entity unplaced.
        if (depth != kNew)
            entity->SetZDepth(depth);
        return entity;
    }
    // A plane attached to the world body, as its creators attach it before adding.
    util::SharedPtr<app::PlaneEntity> WorldPlane(const Vec3& equation, bool killer) const
    {
        const util::SharedPtr<physics::Plane> plane(new physics::Plane(equation));
        // The shape is on the world body even if the entity never enters a scene. A test that
        // doesn't add the entity has to take the shape off itself.
        m_sim.GetWorldBody()->AddGeom(plane);
        plane->SetKiller(killer);
        return util::SharedPtr<app::PlaneEntity>(new app::PlaneEntity(plane));
    }
    std::set<physics::Geom*> WorldBodyGeoms() const
    {
        return SetOf(m_sim.GetWorldBody()->GetGeoms());
    }
};

// A new entity gets the last depth plus one, or 0 in an empty list: after 5.5 comes 6.5, and after
// NaN comes NaN again. A given depth is kept, and the entity goes in front of the first larger
// one, so 1 added to 0 1 2 lands at index 2, behind its equal.
TEST_F(SceneEntitiesTest, AnEntityIsPlacedByItsDepth)
{
    const struct
    {
        const char* name;
        std::vector<math::real> before;
        math::real added;
        const char* depths;
        size_t index;
    } rows[] = {
        {"the first new entity", {}, kNew, "0", 0},
        {"new ones count on", {kNew, kNew, kNew}, kNew, "0 1 2 3", 3},
        {"one on from a fraction", {5.5f}, kNew, "5.5 6.5", 1},
        {"a smaller depth goes first", {0, 1, 2}, -1, "-1 0 1 2", 0},
        {"an equal depth goes behind", {0, 1, 2}, 1, "0 1 1 2", 2},
        {"NaN stays last", {0, 1, 2}, kNaN, "0 1 2 nan", 3},
        {"a new one after NaN", {0, kNaN}, kNew, "0 nan nan", 2},
    };
    for (const auto& row : rows)
    {
        // Entities left over from the row before would change the depth a new one is given.
        m_scene.RemoveAllEntities();
        for (math::real depth : row.before)
            m_scene.AddEntity(At(depth));
        const RecordingEntityPtr added = At(row.added);
        m_scene.AddEntity(added);
        EXPECT_EQ(row.depths, Depths()) << row.name;
        // Stops the test on a wrong size, because the next check indexes the list.
        ASSERT_EQ(row.before.size() + 1, m_scene.m_entityList.size()) << row.name;
        // The text of depths can't tell two equal depths apart; the pointer shows which of them is
        // the added entity.
        EXPECT_EQ(added.Get(), m_scene.m_entityList[row.index].Get()) << row.name;
        EXPECT_EQ(m_scene.m_entityList.size(), m_scene.m_entitySet.size()) << row.name;
    }
}

TEST_F(SceneEntitiesTest, RemovalKeepsTheOthersDepthsUntilTheyAreNormalized)
{
    m_scene.RemoveAllEntities();
    const RecordingEntityPtr a = At(kNew), b = At(kNew), c = At(kNew);
    for (const RecordingEntityPtr& entity : {a, b, c})
        m_scene.AddEntity(entity);
    m_scene.RemoveEntity(b);
    EXPECT_EQ((std::vector<app::Entity*>{a.Get(), c.Get()}), List());
    // Removing b, which had depth 1, leaves a gap.
    EXPECT_EQ("0 2", Depths());
    // Renumbers the listed entities from 0 in their order, so c goes from 2 to 1. The removed b is
    // out of reach and still has its 1, which now ties with c.
    m_scene.NormalizeZDepths();
    EXPECT_EQ("0 1", Depths());
    // Added again, it keeps the depth it was given and goes behind c, now of the same depth.
    m_scene.AddEntity(b);
    EXPECT_EQ((std::vector<app::Entity*>{a.Get(), c.Get(), b.Get()}), List());
    EXPECT_EQ("0 1 1", Depths());
}

TEST_F(SceneEntitiesTest, SortingIsStableAndLeavesTheDepths)
{
    m_scene.RemoveAllEntities();
    const RecordingEntityPtr a = At(kNew), b = At(kNew), c = At(kNew), d = At(kNew);
    for (const RecordingEntityPtr& entity : {a, b, c, d})
        m_scene.AddEntity(entity);
    // The depths in list order become 2 1 2 0. Sorting gives d, b, a, c: a and c tie at 2 and must
    // stay in the order they had.
    a->SetZDepth(2);
    b->SetZDepth(1);
    c->SetZDepth(2);
    d->SetZDepth(0);
    m_scene.SortByZDepth();
    EXPECT_EQ((std::vector<app::Entity*>{d.Get(), b.Get(), a.Get(), c.Get()}), List());
    EXPECT_EQ("0 1 2 2", Depths());
    EXPECT_TRUE(app::CompareZDepth(b, a));
    // Equal depths must compare false, since the standard sorting algorithms need a strict
    // ordering.
    EXPECT_FALSE(app::CompareZDepth(a, c));
}

TEST_F(SceneEntitiesTest, AnEntityJoinsTheSceneAndTheSimulationOnce)
{
    const RecordingEntityPtr entity = MakeRecording();
    EXPECT_FALSE(m_scene.HasEntity(entity));
    m_scene.AddEntity(entity);
    // The second add must change nothing: the entity joins the simulation once and is listed once.
    m_scene.AddEntity(entity);
    EXPECT_TRUE(m_scene.HasEntity(entity));
    EXPECT_EQ(1, entity->added);
    EXPECT_EQ(1, std::count(m_scene.m_entityList.begin(), m_scene.m_entityList.end(), entity));
    EXPECT_EQ(&m_scene, entity->GetOwnerPtr()) << "the scene owns what it holds";

    m_scene.RemoveEntity(entity);
    // A repeated removal is ignored as well, so the entity is told to leave only once.
    m_scene.RemoveEntity(entity);
    EXPECT_FALSE(m_scene.HasEntity(entity));
    EXPECT_EQ(1, entity->removed);
    EXPECT_EQ(nullptr, entity->GetOwnerPtr());
    EXPECT_EQ(m_scene.m_entityList.size(), m_scene.m_entitySet.size());
}

TEST_F(SceneEntitiesTest, NullAndStrangersAreIgnored)
{
    const std::vector<app::Entity*> before = List();
    m_scene.AddEntity(EntityPtr());
    EXPECT_EQ(before, List());
    EXPECT_FALSE(m_scene.HasEntity(EntityPtr()));
    m_scene.RemoveEntity(EntityPtr());
    const RecordingEntityPtr stranger = MakeRecording();
    m_scene.RemoveEntity(stranger);
    // An entity the scene doesn't hold must not be told to leave a simulation it never joined.
    EXPECT_EQ(0, stranger->removed);
    EXPECT_EQ(before, List());
}

// An entity that cannot join the simulation leaves the scene as it was, so that later
// removals find nothing half added.
TEST_F(SceneEntitiesTest, AnEntityThatFailsToJoinTheSimulationIsTakenOutAgain)
{
    // The first row has its depth chosen by the scene, the second brings its own and would go to
    // the front, so the undoing is tried at both kinds of place.
    const struct
    {
        const char* name;
        math::real depth;
    } rows[] = {{"a new entity", kNew}, {"a placed entity", -1}};
    for (const auto& row : rows)
    {
        const std::vector<app::Entity*> before = List();
        const size_t setSize = m_scene.m_entitySet.size();
        const FailingEntityPtr failing = apptest::MakeFailing(FailingEntity::ADD);
        if (row.depth != kNew)
            failing->SetZDepth(row.depth);
        EXPECT_THROW(m_scene.AddEntity(failing), std::runtime_error) << row.name;
        EXPECT_EQ(before, List()) << row.name;
        EXPECT_EQ(setSize, m_scene.m_entitySet.size()) << row.name;
        EXPECT_FALSE(m_scene.HasEntity(failing)) << row.name;
        // A new entity must read infinity again. If it kept the depth chosen in the failed
        // attempt, a later add would treat that as a given place.
        EXPECT_EQ(row.depth, failing->GetZDepth()) << row.name;
        EXPECT_EQ(nullptr, failing->GetOwnerPtr()) << row.name;
        m_scene.RemoveEntity(failing);
        EXPECT_EQ(0, failing->removed) << row.name;
    }
}

TEST_F(SceneEntitiesTest, AFailureToLeaveTheSimulationIsLoggedAndTheEntityLeaves)
{
    const FailingEntityPtr failing = apptest::MakeFailing(FailingEntity::REMOVE);
    m_scene.AddEntity(failing);
    // Begun after the add, so that the messages checked below belong to the removal.
    testsupport::LogCapture log;
    m_scene.RemoveEntity(failing);
    EXPECT_FALSE(m_scene.HasEntity(failing));
    EXPECT_EQ(0, std::count(m_scene.m_entityList.begin(), m_scene.m_entityList.end(), failing));
    EXPECT_EQ(nullptr, failing->GetOwnerPtr());
    const util::StringList warnings = log.Texts({logging::LOG_WARNING});
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(0u, warnings[0].find("Caught exception: entity failed, ")) << warnings[0];
    // Only the file and the function are checked; the text between them is left open, so that
    // edits to Scene.cpp don't break the test.
    EXPECT_NE(std::string::npos, warnings[0].find("app/scene/Scene.cpp:")) << warnings[0];
    EXPECT_NE(std::string::npos,
              warnings[0].find(": void app::Scene::RemoveEntity(app::EntityPtr)"))
        << warnings[0];
    EXPECT_EQ(
        util::StringList{"Exception caught when removing entity from simulation:entity failed"},
        log.Texts({logging::LOG_ERROR}));
}

TEST_F(SceneEntitiesTest, AllEntitiesLeaveLastToFirstAndNothingElseChanges)
{
    m_scene.RemoveAllEntities();
    std::vector<util::String> order;
    // Writes its name into a shared vector when told to leave the simulation, which makes the
    // order of removal visible. The vector isn't owned, and the pointer must be set before the
    // entity can be removed.
    struct Noting : apptest::RecordingEntity
    {
        void RemoveFromSimulation() override { order->push_back(name); }
        std::vector<util::String>* order;
        util::String name;
    };
    const app::GroupPtr group = m_scene.GetGroup("kept");
    for (const char* name : {"a", "b", "c"})
    {
        const util::SharedPtr<Noting> entity(new Noting);
        entity->order = &order;
        entity->name = name;
        m_scene.AddEntity(entity);
        group->Add(entity);
    }
    m_scene.RemoveAllEntities();
    EXPECT_EQ((std::vector<util::String>{"c", "b", "a"}), order);
    EXPECT_TRUE(m_scene.m_entityList.empty());
    EXPECT_TRUE(m_scene.m_entitySet.empty());
    // RemoveAllEntities leaves group membership alone, unlike ClearScene, which empties the groups
    // too.
    EXPECT_EQ(3u, group->m_entities.size()) << "groups wait for the flush";
    EXPECT_EQ(group, m_scene.FindGroupByName("kept"));
}

// A default plane is a killer plane entity at distance 1000. One whose equation equals that
// of a killer plane in the scene is refused, and its shape leaves the world body again.
TEST_F(SceneEntitiesTest, ADefaultPlaneIsNotAddedTwice)
{
    // A normal of length 2 with distance 2000 is the same plane as (0, 1, 1000), so it is refused.
    // (0.6, 0.8) has length 1 and keeps the distance 1000, but no plane in the scene has that
    // equation, so it is added.
    const struct
    {
        const char* name;
        Vec3 equation;
        bool killer;
        bool added;
    } rows[] = {
        {"the bottom again", Vec3(0, 1, 1000), true, false},
        {"the bottom with a longer normal", Vec3(0, 2, 2000), true, false},
        {"another normal", Vec3(0.6f, 0.8f, 1000), true, true},
        {"another distance", Vec3(0, 1, 999), true, true},
        {"no killer", Vec3(0, 1, 1000), false, true},
    };
    for (const auto& row : rows)
    {
        // Brings back exactly the default planes, so a plane added by one row can't affect the
        // next.
        m_scene.ClearScene();
        // Must be taken before WorldPlane attaches the new shape. A refused plane then has to
        // bring the world body back to this very set.
        const std::set<physics::Geom*> worldBefore = WorldBodyGeoms();
        const size_t count = m_scene.m_entityList.size();
        const auto plane = WorldPlane(row.equation, row.killer);
        m_scene.AddEntity(plane);
        EXPECT_EQ(row.added, m_scene.HasEntity(plane)) << row.name;
        EXPECT_EQ(count + (row.added ? 1 : 0), m_scene.m_entityList.size()) << row.name;
        std::set<physics::Geom*> worldAfter = worldBefore;
        if (row.added)
            worldAfter.insert(plane->GetGeom().Get());
        EXPECT_EQ(worldAfter, WorldBodyGeoms()) << row.name;
    }
}

TEST_F(SceneEntitiesTest, TheDefaultPlaneTestLooksAtTheDistanceAndTheKillerFlagOnly)
{
    // Has the killer flag but isn't a plane, so the flag alone must not be enough.
    const auto killerBox = MakeBox(Vec2(0, 0));
    killerBox->GetGeom()->SetKiller(true);
    const struct
    {
        const char* name;
        EntityPtr entity;
        bool isDefault;
    } rows[] = {
        {"a side of the square", WorldPlane(Vec3(-1, 0, 1000), true), true},
        {"any normal", WorldPlane(Vec3(0.6f, 0.8f, 1000), true), true},
        {"no killer", WorldPlane(Vec3(-1, 0, 1000), false), false},
        {"nearer", WorldPlane(Vec3(-1, 0, 999.5f), true), false},
        {"a killer box", killerBox, false},
        {"nothing", EntityPtr(), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.isDefault, app::IsDefaultPlane(row.entity)) << row.name;
    // These planes never joined the scene, so nothing else takes their shapes off the world body.
    // The cast gives null for the box and the empty pointer, which are skipped.
    for (const auto& row : rows)
        if (const app::PlaneEntity* plane = dynamic_cast<app::PlaneEntity*>(row.entity.Get()))
            m_sim.GetWorldBody()->RemoveGeom(plane->GetGeom());
}

TEST_F(SceneEntitiesTest, AClearLeavesTheFourDefaultPlanes)
{
    m_scene.AddEntity(MakeBox(Vec2(0, 0)));
    // The second round shows that clearing a scene that already has the default planes doesn't
    // double them.
    for (int clear = 0; clear < 2; ++clear)
    {
        m_scene.ClearScene();
        // In list order, which is also depth order: the plane at index i has depth i.
        const Vec3 expected[] = {Vec3(1, 0, 1000), Vec3(0, 1, 1000), Vec3(-1, 0, 1000),
                                 Vec3(0, -1, 1000)};
        ASSERT_EQ(4u, m_scene.m_entityList.size()) << clear;
        std::set<physics::Geom*> planes;
        for (size_t i = 0; i < 4; ++i)
        {
            const auto* plane = dynamic_cast<app::PlaneEntity*>(m_scene.m_entityList[i].Get());
            ASSERT_TRUE(plane) << i;
            const Vec3 equation = plane->GetPlane()->GetEquation();
            EXPECT_NEAR(expected[i].x, equation.x, 1e-6f) << i;
            EXPECT_NEAR(expected[i].y, equation.y, 1e-6f) << i;
            EXPECT_EQ(1000, equation.z) << i;
            EXPECT_EQ(math::real(i), plane->GetZDepth()) << i;
            EXPECT_TRUE(plane->GetGeom()->IsKiller()) << i;
            EXPECT_TRUE(plane->GetGeom()->IsImmortal()) << i;
            EXPECT_EQ(math::Vec4(0.1f, 0.1f, 0.1f, 1), plane->GetGeom()->GetColor()) << i;
            EXPECT_EQ(m_sim.GetWorldBody(), plane->GetGeom()->GetBody()) << i;
            planes.insert(plane->GetGeom().Get());
        }
        // Besides the four planes, the scene's world shapes include the simulation's own world
        // geom.
        std::set<physics::Geom*> world = planes;
        world.insert(m_sim.GetWorldGeom().Get());
        EXPECT_EQ(world, SetOf(m_scene.GetWorldGeoms())) << clear;
    }
    // The square's sides: a point just outside the bottom lies in its solid half.
    const physics::Plane& bottom =
        *static_cast<app::PlaneEntity&>(*m_scene.m_entityList[1]).GetPlane();
    // With the equation (0, 1, 1000), a point's y plus 1000 is negative on the solid side: -1000.5
    // gives -0.5 and is inside, -999.5 gives 0.5 and is outside.
    EXPECT_TRUE(bottom.IsInside(Vec2(0, -1000.5f)));
    EXPECT_FALSE(bottom.IsInside(Vec2(0, -999.5f)));
}

TEST_F(SceneEntitiesTest, AClearEmptiesTheSceneTheGroupsAndTheSimulation)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const app::GroupPtr group = m_scene.GetGroup("bridge");
    group->Add(box);
    m_scene.m_selection->Add(box);
    m_scene.m_selection->AddParticle(MakeParticle(Vec2(0, 0)));
    m_sim.AddParticle(MakeParticle(Vec2(1, 1)));
    m_scene.SetGravityGroup(m_scene.GetGroup("turning"));
    m_scene.m_filter.mask = 3;
    m_scene.m_filter.rest = false;
    m_scene.m_title = util::String("Bridge");
    const script::ReflectedPtr scene(&m_scene);
    script::Parser::GetInstance()->ExecuteCode("my.kept = 1", scene);
    // Held across the clear to show that the scene gets a new user object, not the old one with
    // its variables erased.
    const script::ReflectedPtr oldUserObject = m_scene.m_userObject;
    // Proves that the script wrote through "my" to this object; otherwise the missing variable
    // after the clear would show nothing.
    ASSERT_TRUE(oldUserObject->HasVariable("kept"));
    m_scene.GetCamera().SetPan(Vec2(3, 4));

    m_scene.ClearScene();
    EXPECT_FALSE(m_scene.HasEntity(box));
    EXPECT_FALSE(box->IsAlive());
    EXPECT_EQ(0u, m_sim.GetParticleCount());
    EXPECT_TRUE(group->m_entities.empty()) << "emptied as well as unregistered";
    // Both "bridge" and "turning" are gone; the selection alone stays registered, though emptied.
    EXPECT_EQ(std::set<app::Group*>{m_scene.m_selection.Get()}, SetOf(m_scene.m_groups));
    EXPECT_TRUE(m_scene.m_selection->m_entities.empty());
    EXPECT_TRUE(m_scene.m_selection->m_particles.empty());
    EXPECT_FALSE(m_scene.GetGravityGroup());
    EXPECT_EQ(127, m_scene.m_filter.mask);
    EXPECT_TRUE(m_scene.m_filter.rest);
    EXPECT_EQ("", m_scene.m_title.Get());
    EXPECT_NE(oldUserObject, m_scene.m_userObject);
    EXPECT_FALSE(m_scene.m_userObject->HasVariable("kept"));
    // The script variable must follow the replacement, or scripts would go on using the old
    // object.
    EXPECT_EQ(m_scene.m_userObject.Get(), m_scene.FindVariable("my")->GetValue().Get());
    EXPECT_EQ(Vec2(0, 0), m_scene.GetCamera().GetPan());
}

TEST_F(SceneEntitiesTest, TheSceneObjectHoldsItsAttributesItsChildrenAndEraseWater)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const script::ReflectedPtr scene(&m_scene);
    EXPECT_EQ("Scene", m_scene.GetReflectedName());
    const struct
    {
        const char* code;
        const char* value;
    } rows[] = {
        {"gravityRotationOffset", "NaN"},
        {"title", ""},
        {"author", ""},
        {"description", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value, parser.ExecuteToString(row.code, scene)) << row.code;
    EXPECT_EQ(m_scene.m_camera.Get(), m_scene.FindVariable("Camera")->GetValue().Get());
    EXPECT_EQ("Camera", m_scene.GetCamera().GetReflectedName());
    EXPECT_TRUE(m_scene.FindVariable("my"));

    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    for (int i = 0; i < 3; ++i)
        m_sim.AddParticle(MakeParticle(Vec2(i, 5)));
    const size_t entities = m_scene.m_entityList.size();
    // Takes out the particles only; the entities and the box's body stay.
    parser.ExecuteCode("EraseWater()", scene);
    EXPECT_EQ(0u, m_sim.GetParticleCount());
    EXPECT_EQ(entities, m_scene.m_entityList.size());
    EXPECT_TRUE(box->IsAlive());
}

// The selection is a group named "selected" that the scene keeps for good.
TEST_F(SceneEntitiesTest, ChangesOfTheSelectionMarkTheSceneAndOtherGroupsDoNot)
{
    ASSERT_TRUE(m_scene.m_selection);
    EXPECT_EQ("selected", m_scene.m_selection->m_name);
    const app::Group* selection = m_scene.m_selection.Get();
    const RecordingEntityPtr entity = MakeRecording();

    app::Group other("other");
    other.Add(entity);
    EXPECT_FALSE(m_scene.m_selectionChanged);
    m_scene.m_selection->Add(entity);
    EXPECT_TRUE(m_scene.m_selectionChanged);
    // Reset by hand, so that the next check sees only what the repeated add does.
    m_scene.m_selectionChanged = false;
    m_scene.m_selection->Add(entity);
    EXPECT_FALSE(m_scene.m_selectionChanged) << "nothing changed";
    m_scene.m_selection->Remove(entity);
    EXPECT_TRUE(m_scene.m_selectionChanged);
    m_scene.ClearScene();
    // The clear empties the selection but keeps the same object, so pointers to it stay valid.
    EXPECT_EQ(selection, m_scene.m_selection.Get());
}

} // namespace
