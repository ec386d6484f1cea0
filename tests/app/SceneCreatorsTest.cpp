/*
 * Runs scene text through the script parser and checks what the creator statements leave behind:
 * entities, bodies, joints, groups, windows, particles, the layer filter, or a logged failure. The
 * fixture publishes the objects the text names and begins a reading, in which the serializer
 * gathers the IDs and the entities made, so the tests look there to tell new entities from older
 * ones. Run continues the current reading and its IDs, Read begins a new one. A log capture has to
 * exist before the text runs to see its messages. Several later tests take text from the writer
 * and read it back.
 */
#include "SceneFixture.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/base/FileNames.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Chain.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "app/widgets/Widget.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldGeom.h"
#include "physics/mesh/PolygonMesh.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "support/LogCapture.h"
#include "support/PublishedObjects.h"
#include "util/Color.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace
{

using math::Vec2;

template <class Set, class Key> bool Contains(const Set& set, const Key& key)
{
    return set.find(key) != set.end();
}

// Plain pointers let a test write the expected set from Get() and compare by identity, whatever
// the order or repeats in the text. They stay valid only while something else holds the entities.
std::set<const app::Entity*> Members(const app::EntitySet& entities)
{
    std::set<const app::Entity*> members;
    for (const app::EntityPtr& entity : entities)
        members.insert(entity.Get());
    return members;
}

// For failure messages.
util::String First(const util::StringList& texts)
{
    return texts.empty() ? util::String("(nothing logged)") : texts[0];
}

// Whether the reading reported the failure of a statement calling the creator, with the message.
::testing::AssertionResult ReportsFailure(const testsupport::LogCapture& log,
                                          const util::String& creator, const util::String& message)
{
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Prefix and message must be in the same warning, so a failure of one statement cannot
    // vouch for another.
    for (const util::String& text : log.Texts({logging::LOG_WARNING}))
        if (text.rfind("Failed to evaluate: " + creator, 0) == 0 &&
            text.find(message) != util::String::npos)
            return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    // On a mismatch the whole log goes into the failure message, not just the warnings searched
    // above.
    for (const util::String& text : log.Texts())
        failure << "\n  logged: " << text;
    return failure;
}

// Gives half of the size written in the text, so size = [2, 4] is compared with (1, 2). An entity
// that is not a box makes the cast throw.
math::Vec2 HalfExtents(const app::Entity& entity)
{
    return dynamic_cast<const app::BoxEntity&>(entity).GetBox()->GetLocalBox().halfExtents;
}

// The objects scene text names, published as start-up publishes them, and a reading that
// starts as a load starts one.
class SceneCreatorsTest : public apptest::SceneTest
{
protected:
    SceneCreatorsTest() : m_serializer(*app::Serializer::GetInstance())
    {
        // The names are kept so that the destructor takes exactly these out of the root scope
        // again.
        m_published = testsupport::PublishMissing(
            {physics::Simulation::GetInstance(), app::Scene::GetInstance(), app::App::GetInstance(),
             app::FileInfo::GetInstance()});
        // Entities are removed before the reading begins, so a joint or pen placed by position can
        // find only shapes of this test.
        m_scene.RemoveAllEntities();
        m_serializer.BeginReading();
    }
    // The serializer, file info, application and root scope are singletons that outlive a test, so
    // what the text may have changed is put back here: published names, file version, open windows
    // and layer filter. The last reading begun drops the IDs of this test.
    ~SceneCreatorsTest() override
    {
        for (const util::String& name : m_published)
            Root()->RemoveVariable(name);
        app::FileInfo::GetInstance()->m_version->ResetToDefault();
        app::AppGUI& gui = app::App::GetInstance()->GetGUI();
        // Walks a copy of the list, because removing a window changes the list the windows come
        // from.
        for (const app::WidgetPtr& window : app::WidgetList(gui.GetWidgets()))
            gui.RemoveWindow(window);
        m_scene.m_filter = app::LayerFilter();
        m_serializer.BeginReading();
    }

    static script::ReflectedPtr Root() { return script::Parser::GetInstance()->GetRootScope(); }
    // Runs the text as scene code in the current reading.
    static void Run(const util::String& text)
    {
        script::Parser::GetInstance()->ExecuteSceneCode(text, "test");
    }
    // A new reading of the text, as a load of it.
    void Read(const util::String& text)
    {
        m_serializer.BeginReading();
        Run(text);
    }
    // The entities this reading made, in the scene's order.
    app::EntityList Made() const
    {
        // The scene's list supplies the order and the loaded group the membership. Entities from
        // before this reading are skipped, and so is one that was created but never reached the
        // scene.
        app::EntityList made;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (Contains(m_serializer.m_loadedGroup->m_entities, entity))
                made.push_back(entity);
        return made;
    }
    // Null both when the reading made no entity or several, and when the single one is of another
    // type, so callers assert the result before using it.
    template <class T> util::SharedPtr<T> Only() const
    {
        const app::EntityList made = Made();
        return made.size() == 1 ? util::SharedPtrDynamicCast<T>(made[0]) : util::SharedPtr<T>();
    }
    // Gives null for an unknown ID, where operator[] would add an empty entry to the serializer's
    // table.
    physics::GeomPtr Geom(int id) const
    {
        const auto found = m_serializer.m_geomsByID.find(id);
        return found == m_serializer.m_geomsByID.end() ? physics::GeomPtr() : found->second;
    }
    static physics::GeomPtr World() { return physics::Simulation::GetInstance()->GetWorldGeom(); }

    app::Serializer& m_serializer;
    std::vector<util::String> m_published;
};

// Reads by the property's script name, so it sees the value as scene text would.
template <class T> T Value(const script::Reflected& object, const char* name)
{
    return script::ObjectToValue<T>(object.FindValue(name));
}

// The translation part of the world transform. For a plane this is a point on its line, not a
// centre.
Vec2 PosOf(const physics::GeomPtr& geom)
{
    return Vec2(geom->GetWorldTransform().tx, geom->GetWorldTransform().ty);
}

// The limit is a distance of 0.0001. A coordinate that is not a number makes the comparison false,
// so such a point is near nothing.
bool Near(Vec2 a, Vec2 b)
{
    return (a - b).Length() < 1e-4f;
}

// The first cast that succeeds decides, so a type derived from another one listed here has to be
// tested before its base. A null entity fails each cast and ends as "none", which lets a row
// expect that nothing was made.
const char* KindOf(const app::Entity* entity)
{
    if (dynamic_cast<const app::BoxEntity*>(entity))
        return "box";
    if (dynamic_cast<const app::CircleEntity*>(entity))
        return "circle";
    if (dynamic_cast<const app::PolyEntity*>(entity))
        return "polygon";
    if (dynamic_cast<const app::PlaneEntity*>(entity))
        return "plane";
    if (dynamic_cast<const app::HingeEntity*>(entity))
        return "hinge";
    if (dynamic_cast<const app::FixJointEntity*>(entity))
        return "fixjoint";
    if (dynamic_cast<const app::SpringEntity*>(entity))
        return "spring";
    if (dynamic_cast<const app::LaserPenEntity*>(entity))
        return "laserpen";
    if (dynamic_cast<const app::TracerEntity*>(entity))
        return "pen";
    return entity ? "other" : "none";
}

// Throws for joints and other entities without a shape of their own, which ends the test instead
// of reading a wrong type.
const app::GeomEntity& AsGeom(const app::Entity& entity)
{
    return dynamic_cast<const app::GeomEntity&>(entity);
}

// Statement, the one entity it makes (or "none"), what that entity holds, and the text a
// warning or error of the reading contains (empty: none).
struct CreatorCase
{
    const char* name;
    util::String text;
    const char* kind;
    // May be null for a row that checks only the kind; the loop tests it before the call.
    std::function<void(const app::Entity&, app::Serializer&)> check;
    // Matched as a part of a message, so a row can name only the telling words.
    util::String report;
};

// The area is 2 * 2 = 4. The polygon rows tell their sources apart by it: cutting out the 1 by 1
// hole leaves 3, and the triangle given as surfaces next to these vecs has 4 * 4 / 2 = 8, so 8
// shows that surfaces won.
const util::String kSquare = "[[0, 0], [2, 0], [2, 2], [0, 2]]";
const util::String kBadArgument = "Bad argument to scene creator function, must be an inline "
                                  "function with zero arguments (i.e.: Scene.addFoo {...} )";

// Each row runs its text in an empty scene and a new reading, then looks at the last entity made.
// A row with an empty report also demands that no warning or error was logged, so a creator that
// works but complains fails.
TEST_F(SceneCreatorsTest, EachCreatorMakesItsEntityOrReportsWhy)
{
    const CreatorCase cases[] = {
        {"box, minimal", "Scene.addBox {}", "box",
         [](const app::Entity& e, app::Serializer&)
         {
             // With nothing given, a box measures 1 by 1 and sits at the origin; rows further down
             // rely on this when they place a pen or joint over it.
             EXPECT_TRUE(Near(Vec2(0.5f, 0.5f), HalfExtents(e)));
             EXPECT_TRUE(Near(Vec2(0, 0), PosOf(AsGeom(e).GetGeom())));
         },
         ""},
        {"box, full",
         "Scene.addBox {pos = [2, 3]; angle = 0.5; size = [2, 4]; geomID = 41; entityID = 42; "
         "color = [1, 0, 0, 1]; friction = 0.25}",
         "box",
         [](const app::Entity& e, app::Serializer& s)
         {
             const auto& box = dynamic_cast<const app::BoxEntity&>(e);
             EXPECT_TRUE(Near(Vec2(1, 2), HalfExtents(e)));
             EXPECT_TRUE(Near(Vec2(2, 3), PosOf(box.GetGeom())));
             EXPECT_NEAR(0.5f, box.GetGeom()->GetAngle(), 1e-5f);
             EXPECT_TRUE(e.GetColor() == math::Vec4(1, 0, 0, 1));
             EXPECT_FLOAT_EQ(0.25f, Value<float>(e, "friction"));
             // Shapes and entities have separate ID tables. An ID that was not registered reads as
             // null here and so differs from the real shape.
             EXPECT_EQ(box.GetGeom(), s.m_geomsByID[41]);
             EXPECT_EQ(&e, s.m_entitiesByID[42].Get());
         },
         ""},
        {"keys in other letter cases", "Scene.addBox {GEOMID = 43; Pos = [1, 1]; SIZE = [3, 3]}",
         "box",
         [](const app::Entity& e, app::Serializer& s)
         {
             // The keys are matched without regard to letter case, for the ID as well as for
             // position and size.
             EXPECT_EQ(AsGeom(e).GetGeom(), s.m_geomsByID[43]);
             EXPECT_TRUE(Near(Vec2(1, 1), PosOf(AsGeom(e).GetGeom())));
             EXPECT_TRUE(Near(Vec2(1.5f, 1.5f), HalfExtents(e)));
         },
         ""},
        {"geomID beats id", "Scene.addCircle {geomID = 44; id = 45}", "circle",
         [](const app::Entity& e, app::Serializer& s)
         {
             EXPECT_EQ(AsGeom(e).GetGeom(), s.m_geomsByID[44]);
             // Looked up with find, since operator[] would create the entry whose absence is
             // checked.
             EXPECT_TRUE(s.m_geomsByID.find(45) == s.m_geomsByID.end());
         },
         ""},
        {"id alone", "Scene.addCircle {id = 46}", "circle",
         [](const app::Entity& e, app::Serializer& s)
         { EXPECT_EQ(AsGeom(e).GetGeom(), s.m_geomsByID[46]); },
         ""},
        {"circle, minimal", "Scene.addCircle {}", "circle",
         [](const app::Entity& e, app::Serializer&) {
             EXPECT_FLOAT_EQ(1, dynamic_cast<const app::CircleEntity&>(e).GetCircle()->GetRadius());
         },
         ""},
        {"circle, full", "Scene.addCircle {radius = 2.5; pos = [-1, 4]; density = 3}", "circle",
         [](const app::Entity& e, app::Serializer&)
         {
             EXPECT_FLOAT_EQ(2.5f,
                             dynamic_cast<const app::CircleEntity&>(e).GetCircle()->GetRadius());
             EXPECT_TRUE(Near(Vec2(-1, 4), PosOf(AsGeom(e).GetGeom())));
             EXPECT_FLOAT_EQ(3, Value<float>(e, "density"));
         },
         ""},
        {"polygon of vecs", "Scene.addPolygon {vecs = " + kSquare + "}", "polygon",
         [](const app::Entity& e, app::Serializer&)
         {
             const auto& poly = dynamic_cast<const app::PolyEntity&>(e);
             EXPECT_NEAR(4, poly.GetPolygon()->Area(), 1e-3f);
         },
         ""},
        {"polygon with a hole",
         "Scene.addPolygon {surfaces = [" + kSquare +
             ", [[0.5, 0.5], [0.5, 1.5], [1.5, 1.5], [1.5, 0.5]]]}",
         "polygon",
         [](const app::Entity& e, app::Serializer&)
         {
             const auto& poly = dynamic_cast<const app::PolyEntity&>(e);
             EXPECT_EQ(2u, poly.GetPolygon()->GetMesh()->GetSurfaces().size());
             // The outer square has area 4 and the hole 1. The hole's corners run the opposite way
             // round to the outer ones.
             EXPECT_NEAR(3, poly.GetPolygon()->Area(), 1e-3f);
         },
         ""},
        {"polygon with both keys uses surfaces",
         "Scene.addPolygon {vecs = " + kSquare + "; surfaces = [[[0, 0], [4, 0], [0, 4]]]}",
         "polygon",
         [](const app::Entity& e, app::Serializer&)
         { EXPECT_NEAR(8, dynamic_cast<const app::PolyEntity&>(e).GetPolygon()->Area(), 1e-3f); },
         ""},
        {"polygon with neither key", "Scene.addPolygon {pos = [1, 1]}", "none", nullptr,
         "Missing vertex data for polygon (specify with \"vecs\" or \"surfaces\","},
        {"polygon with no surfaces", "Scene.addPolygon {surfaces = []}", "none", nullptr,
         "dest.size() >= 1"},
        {"plane, empty block", "Scene.addPlane {}", "plane",
         [](const app::Entity& e, app::Serializer& s)
         {
             const auto& plane = dynamic_cast<const physics::Plane&>(*AsGeom(e).GetGeom());
             // Without a normal or distance the plane faces along x through the origin. Its base
             // is still recorded, so joints on it can be converted.
             EXPECT_TRUE(Near(Vec2(1, 0), Vec2(plane.GetEquation().x, plane.GetEquation().y)));
             EXPECT_NEAR(0, plane.GetEquation().z, 1e-5f);
             EXPECT_EQ(1u, s.m_planeBases.size());
         },
         ""},
        {"plane by its line", "Scene.addPlane {normal = [0, 1]; dist = 1000}", "plane",
         [](const app::Entity& e, app::Serializer&)
         {
             const auto& plane = dynamic_cast<const physics::Plane&>(*AsGeom(e).GetGeom());
             EXPECT_TRUE(Near(Vec2(0, 1), Vec2(plane.GetEquation().x, plane.GetEquation().y)));
             EXPECT_NEAR(1000, plane.GetEquation().z, 1e-2f);
             // The equation is normal times point plus distance equals zero, so the point on the
             // line nearest the origin is -1000 times (0, 1). A positive distance therefore moves
             // the plane against its normal.
             EXPECT_TRUE(Near(Vec2(0, -1000), PosOf(AsGeom(e).GetGeom())));
         },
         ""},
        {"plane by its line, moved by its placement",
         "Scene.addPlane {normal = [0, 1]; dist = 10; pos = [5, 2]}", "plane",
         [](const app::Entity& e, app::Serializer&)
         {
             const auto& plane = dynamic_cast<const physics::Plane&>(*AsGeom(e).GetGeom());
             // The line alone puts the plane at (0, -10), and pos = [5, 2] is added to that: (0 +
             // 5, -10 + 2) = (5, -8). The normal is unchanged, as no angle is given.
             EXPECT_TRUE(Near(Vec2(5, -8), PosOf(AsGeom(e).GetGeom())));
             EXPECT_TRUE(Near(Vec2(0, 1), Vec2(plane.GetEquation().x, plane.GetEquation().y)));
         },
         ""},
        {"a number as argument", "Scene.addBox 5", "none", nullptr, kBadArgument},
        {"a function of one parameter", "Scene.addBox ((x) => {pos = [x, 0]})", "none", nullptr,
         kBadArgument},
        {"collide false overruled by collideSet", "Scene.addBox {collide = false; collideSet = 5}",
         "box",
         [](const app::Entity& e, app::Serializer&)
         {
             // The mask 5 must reach both the property and the shape itself, although collide =
             // false stands first in the statement.
             EXPECT_EQ(5, Value<int>(e, "collideSet"));
             EXPECT_EQ(5u, AsGeom(e).GetGeom()->GetCollideSet());
         },
         ""},
        {"a colour in the statement is kept", "Scene.addCircle {color = [0.25, 0.5, 0.75, 1]}",
         "circle",
         [](const app::Entity& e, app::Serializer&)
         { EXPECT_TRUE(e.GetColor() == math::Vec4(0.25f, 0.5f, 0.75f, 1)); },
         ""},
        {"a hinge on two IDs",
         "Scene.addBox {geomID = 50}; Scene.addHinge {geom0 = 50; geom1 = 0; "
         "pos = [0.25, 0]}",
         "hinge",
         [](const app::Entity& e, app::Serializer& s)
         {
             const auto& hinge = dynamic_cast<const app::JointEntity&>(e);
             // The ID 50 resolves to the box of the same text, and ID 0 stands for the world
             // without having been defined.
             EXPECT_EQ(s.m_geomsByID[50], hinge.m_geoms[0]);
             EXPECT_EQ(World(), hinge.m_geoms[1]);
             EXPECT_FLOAT_EQ(0.1f, hinge.m_size);
         },
         ""},
        {"a fixed joint by position", "Scene.addBox {}; Scene.addFixjoint {pos = [0.1, 0.1]}",
         "fixjoint", nullptr, ""},
        {"a pen by position", "Scene.addBox {}; Scene.addPen {pos = [0.2, 0.1]}", "pen",
         [](const app::Entity& e, app::Serializer&)
         {
             const auto& pen = dynamic_cast<const app::HookEntity&>(e);
             // No shape is named, so the pen goes by position: (0.2, 0.1) lies on the default box,
             // which reaches 0.5 to each side of the origin.
             EXPECT_TRUE(Near(Vec2(0.2f, 0.1f), pen.GetPos()));
             EXPECT_FLOAT_EQ(0.1f, pen.m_size.Get());
         },
         ""},
        {"a laser pen by ID",
         "Scene.addBox {geomID = 51}; Scene.addLaserPen {geom = 51; "
         "relPoint = [0.3, 0]; size = 0.5}",
         "laserpen",
         [](const app::Entity& e, app::Serializer& s)
         {
             const auto& pen = dynamic_cast<const app::HookEntity&>(e);
             EXPECT_EQ(s.m_geomsByID[51], pen.GetGeom());
             // The relative point is already in the shape's own frame and is stored as given.
             EXPECT_TRUE(Near(Vec2(0.3f, 0), pen.GetLocalPos()));
             EXPECT_FLOAT_EQ(0.5f, pen.m_size.Get());
         },
         ""},
    };
    for (const CreatorCase& c : cases)
    {
        // Leftovers of the row before would matter twice: its shapes could be hit by a position,
        // and its IDs could resolve. The log is opened after the clearing, so it holds only what
        // the row's own text causes.
        m_scene.RemoveAllEntities();
        m_serializer.BeginReading();
        testsupport::LogCapture log;
        Run(c.text);
        // The joint and pen rows make their shape first; the row's entity is the last.
        const app::EntityList made = Made();
        const app::Entity* last = made.empty() ? nullptr : made.back().Get();
        EXPECT_STREQ(c.kind, KindOf(last)) << c.name;
        if (last && c.check)
            c.check(*last, m_serializer);
        bool reported = false;
        // The check for an empty report comes first because an empty string is found in any text,
        // which would make the row count as reported.
        for (const util::String& text : log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}))
            reported = reported || (!c.report.empty() && text.find(c.report) != util::String::npos);
        if (c.report.empty())
            EXPECT_TRUE(log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}).empty())
                << c.name << ": " << First(log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}));
        else
            EXPECT_TRUE(reported) << c.name;
    }
}

// The writer keeps colours to thousandths; the seeded stand-in gives the sequence.
TEST_F(SceneCreatorsTest, AShapeWithoutColourTakesTheNextNewColour)
{
    app::App& application = *app::App::GetInstance();
    // The same seed is used twice. The first pass draws two colours and keeps the second; after
    // reseeding, the box uses up the first and the reading takes the second, so the two must
    // agree. Dropping either draw would shift the sequence by one.
    application.SetRandom(std::make_unique<util::Random>(1234));
    application.GetNewColor();
    const math::Vec4 next = application.GetNewColor();
    application.SetRandom(std::make_unique<util::Random>(1234));
    Run("Scene.addBox {}");
    // The entity drew one colour when it was made, the reading the next.
    const auto box = Only<app::BoxEntity>();
    ASSERT_TRUE(box);
    // Rounding to thousandths moves a channel by at most half a thousandth, which is the
    // tolerance.
    EXPECT_NEAR(next.x, box->GetColor().x, 0.0005f);
    EXPECT_NEAR(next.y, box->GetColor().y, 0.0005f);
    EXPECT_NEAR(next.z, box->GetColor().z, 0.0005f);
    EXPECT_EQ(1, box->GetColor().w);
}

TEST_F(SceneCreatorsTest, FilesBeforeVersionThreeHaveTranslucentBorders)
{
    const struct
    {
        int version;
        bool opaque;
    } cases[] = {{2, false}, {3, true}, {4, true}};
    for (const auto& c : cases)
    {
        m_scene.RemoveAllEntities();
        // The version is assigned ahead of the creators in the same text, so it already holds when
        // they run. The box asks for opaque borders and the hinge asks for nothing, yet in version
        // 2 both come out translucent.
        Read("FileInfo.version = " + std::to_string(c.version) +
             "; Scene.addBox {opaqueBorders = true}; Scene.addHinge {pos = [0, 0]}");
        const app::EntityList made = Made();
        ASSERT_EQ(2u, made.size()) << c.version;
        for (const app::EntityPtr& entity : made)
            EXPECT_EQ(c.opaque, entity->HasOpaqueBorders()) << "version " << c.version;
    }
}

// The result of a creator is the entity, which the rest of the text can use.
TEST_F(SceneCreatorsTest, ACreatorCallGivesTheEntity)
{
    Run("b := Scene.addBox {}; b.friction = 0.75");
    const auto box = Only<app::BoxEntity>();
    ASSERT_TRUE(box);
    EXPECT_FLOAT_EQ(0.75f, Value<float>(*box, "friction"));
    // The text declared the variable in the root scope, which outlasts this test, and it would go
    // on holding the box.
    Root()->RemoveVariable("b");
}

// A joint statement, then what its ends hold, or that it stays out of the scene, and what the
// reading reports.
struct JointCase
{
    const char* name;
    util::String text;
    // Whether a joint reached the scene. The failing rows still make their boxes, so this is not
    // about the count of entities.
    bool made;
    std::function<void(const app::JointEntity&, app::Serializer&)> check;
    // The complete message and the only one allowed: the reports are compared as a list, unlike in
    // the creator rows, where a part is enough.
    util::String report;
};

// The last joint the text made; null for none in the scene.
util::SharedPtr<app::JointEntity> LastJoint(const app::EntityList& made)
{
    // Searches from the end, because the rows make their shapes before the joint and the test adds
    // a circle after it.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (const auto joint = util::SharedPtrDynamicCast<app::JointEntity>(*it))
            return joint;
    return util::SharedPtr<app::JointEntity>();
}

// An end can be given by shape ID, by a point in the shape's frame, by a world point, or by a pos
// for both ends. The rows cover how these combine, what stands in for a missing one, and when the
// joint is refused.
TEST_F(SceneCreatorsTest, JointEndsAreFoundByIDOrPosition)
{
    // The boxes stand 3 apart on the x axis, so local points at the second are the world x less 3.
    // That 3 is also the length a spring between the two centres measures for itself when the text
    // gives none.
    const util::String twoBoxes = "Scene.addBox {geomID = 60}; Scene.addBox {geomID = 61; "
                                  "pos = [3, 0]}; ";
    // An end found by position passes over the shape the other end already holds. In the row with
    // ID 99 only box 60 lies under (0.2, 0), and it belongs to the first end, so the world is
    // taken instead.
    const JointCase cases[] = {
        {"one anchor serves both ends",
         twoBoxes + "Scene.addHinge {geom0 = 60; geom0pos = [0.5, 0]; geom1 = 61}", true,
         [](const app::JointEntity& j, app::Serializer& s)
         {
             EXPECT_EQ(s.m_geomsByID[61], j.m_geoms[1]);
             // The only anchor is (0.5, 0) on the box at the origin, so its world point is (0.5,
             // 0). Seen from the box at x 3 that is 0.5 - 3 = -2.5.
             EXPECT_TRUE(Near(Vec2(-2.5f, 0), j.m_localPos[1]));
             EXPECT_TRUE(Near(Vec2(0.5f, 0), j.m_worldPos[1]));
         },
         ""},
        {"pos alone anchors both ends",
         twoBoxes + "Scene.addHinge {geom0 = 60; geom1 = 61; pos = [1.5, 0]}", true,
         [](const app::JointEntity& j, app::Serializer&)
         {
             // The world point 1.5 less the box positions 0 and 3 gives 1.5 and -1.5.
             EXPECT_TRUE(Near(Vec2(1.5f, 0), j.m_localPos[0]));
             EXPECT_TRUE(Near(Vec2(-1.5f, 0), j.m_localPos[1]));
         },
         ""},
        {"ID 0 is the world", twoBoxes + "Scene.addHinge {geom0 = 0; geom1 = 61; pos = [3, 0]}",
         true,
         [](const app::JointEntity& j, app::Serializer& s)
         {
             EXPECT_EQ(World(), j.m_geoms[0]);
             EXPECT_EQ(s.m_geomsByID[61], j.m_geoms[1]);
         },
         ""},
        {"ID -1 warns and goes by the world key",
         twoBoxes + "Scene.addBox {geomID = 62; pos = [3.2, 0]}; "
                    "Scene.addSpring {geom0 = 61; geom0pos = [0, 0]; geom1 = -1; "
                    "world1pos = [3.3, 0]}",
         true,
         [](const app::JointEntity& j, app::Serializer& s)
         {
             // At x 3.3 two shapes overlap: box 61, reaching from 2.5 to 3.5, and box 62, reaching
             // from 2.7 to 3.7. Box 61 is the first end, so box 62 is chosen, and the local point
             // is 3.3 - 3.2 = 0.1.
             EXPECT_EQ(s.m_geomsByID[62], j.m_geoms[1]) << "the other end's shape is passed over";
             EXPECT_TRUE(Near(Vec2(0.1f, 0), j.m_localPos[1]));
         },
         "Couldn't find geom with ID -1"},
        {"an unknown ID over only the other end's shape takes the world",
         twoBoxes + "Scene.addHinge {geom0 = 60; geom0pos = [0, 0]; geom1 = 99; "
                    "world1pos = [0.2, 0]}",
         true,
         [](const app::JointEntity& j, app::Serializer&) { EXPECT_EQ(World(), j.m_geoms[1]); },
         "Couldn't find geom with ID 99"},
        {"both ends on the world by ID", "Scene.addSpring {geom0 = 0; geom1 = 0; pos = [1, 1]}",
         true,
         [](const app::JointEntity& j, app::Serializer&)
         {
             // Naming the world by ID at both ends is accepted. In the row after this one the
             // second end has only a position with nothing under it, and that joint is refused.
             EXPECT_EQ(World(), j.m_geoms[0]);
             EXPECT_EQ(World(), j.m_geoms[1]);
         },
         ""},
        {"the world at A and nothing under B",
         "Scene.addSpring {geom0 = 0; world0pos = [50, 50]; world1pos = [50, 51]}", false, nullptr,
         "Failed to attach joint to any geometry"},
        {"an end with no way to find it", "Scene.addHinge {geom0 = 0}", false, nullptr,
         "Constraint connected to unknown geometry"},
        {"no anchor at all", twoBoxes + "Scene.addHinge {geom0 = 60; geom1 = 61}", false, nullptr,
         "Bad joint"},
        {"a plane's base is undone on its anchor",
         "Scene.addPlane {normal = [0, 1]; geomID = 63}; Scene.addHinge {geom0 = 63; "
         "geom0pos = [1, 0]; geom1 = 0}",
         true,
         [](const app::JointEntity& j, app::Serializer& s)
         {
             EXPECT_EQ(s.m_geomsByID[63], j.m_geoms[0]);
             // The plane's base turns the x axis onto the normal (0, 1), a quarter turn. The
             // anchor [1, 0] from the text is taken back through it and stored as (0, -1); the
             // plane's own transform then turns that to the world point (1, 0).
             EXPECT_TRUE(Near(Vec2(0, -1), j.m_localPos[0]));
             EXPECT_TRUE(Near(Vec2(1, 0), j.m_worldPos[0]));
             EXPECT_TRUE(Near(Vec2(1, 0), j.m_worldPos[1])) << "end B on the same point";
         },
         ""},
        {"a world point on a plane stays where it is",
         "Scene.addPlane {normal = [0, 1]; dist = 1; geomID = 64}; Scene.addHinge {geom0 = 64; "
         "world0pos = [2, 3]; geom1 = 0}",
         true,
         [](const app::JointEntity& j, app::Serializer&)
         {
             // Only points in the shape's frame go through the base. This one is given in world
             // terms, so neither the normal nor the distance of 1 may shift it.
             EXPECT_TRUE(Near(Vec2(2, 3), j.m_worldPos[0]));
             EXPECT_TRUE(Near(Vec2(2, 3), j.m_worldPos[1]));
         },
         ""},
        {"a spring without length measures it",
         twoBoxes + "Scene.addSpring {geom0 = 60; geom0pos = [0, 0]; geom1 = 61; "
                    "geom1pos = [0, 0]}",
         true,
         [](const app::JointEntity& j, app::Serializer&)
         { EXPECT_NEAR(3, dynamic_cast<const app::SpringEntity&>(j).GetLength(), 1e-4f); },
         ""},
        {"a spring keeps its length",
         twoBoxes + "Scene.addSpring {geom0 = 60; geom0pos = [0, 0]; geom1 = 61; "
                    "geom1pos = [0, 0]; length = 2}",
         true,
         [](const app::JointEntity& j, app::Serializer&)
         { EXPECT_FLOAT_EQ(2, dynamic_cast<const app::SpringEntity&>(j).GetLength()); },
         ""},
    };
    for (const JointCase& c : cases)
    {
        m_scene.RemoveAllEntities();
        m_serializer.BeginReading();
        testsupport::LogCapture log;
        // The statement after a failing one still runs.
        Run(c.text + "; Scene.addCircle {pos = [20, 20]}");
        const app::EntityList made = Made();
        const auto joint = LastJoint(made);
        EXPECT_EQ(c.made, bool(joint)) << c.name;
        // The circle appended to the text has to be there even if the joint failed; the assertion
        // also guards the access to the last entity below.
        ASSERT_FALSE(made.empty()) << c.name;
        EXPECT_STREQ("circle", KindOf(made.back().Get())) << c.name;
        if (joint && c.check)
            c.check(*joint, m_serializer);
        // Whichever way an end was found, its local point taken through its shape's transform must
        // give its world point again. The loop does not run for a refused joint.
        for (int i = 0; joint && i < 2; ++i)
            EXPECT_TRUE(Near(
                math::TransformPoint(joint->m_geoms[i]->GetWorldTransform(), joint->m_localPos[i]),
                joint->m_worldPos[i]))
                << c.name << i;
        const util::StringList reports = log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
        if (c.report.empty())
            EXPECT_TRUE(reports.empty()) << c.name << ": " << First(reports);
        else
            EXPECT_EQ(util::StringList{c.report}, reports) << c.name;
    }
}

// The rows share one box and one reading, so its ID stays valid throughout, and a new pen shows as
// a growth of the scene's list by one.
TEST_F(SceneCreatorsTest, PensHangOnTheirShapeByIDOrPosition)
{
    Run("Scene.addBox {geomID = 80; pos = [2, 2]}");
    const physics::GeomPtr box = Geom(80);
    // The box is at (2, 2), so the world point (2.25, 2) becomes (0.25, 0) in its frame and (1.75,
    // 2.25) becomes (-0.25, 0.25). In the relPoint row pos is a string, which could not serve as a
    // point, so a clean result shows that it was not looked at.
    const struct
    {
        const char* name;
        util::String text;
        bool made;
        Vec2 local;
        util::String report;
    } cases[] = {
        {"ID -1 goes by pos", "Scene.addPen {geom = -1; pos = [2.25, 2]}", true, Vec2(0.25f, 0),
         ""},
        {"relPoint, pos never read", "Scene.addPen {geom = 80; relPoint = [0.1, 0.2]; pos = \"x\"}",
         true, Vec2(0.1f, 0.2f), ""},
        {"pos into the shape's frame", "Scene.addLaserPen {geom = 80; pos = [1.75, 2.25]}", true,
         Vec2(-0.25f, 0.25f), ""},
        {"neither geom nor pos", "Scene.addPen {size = 0.2}", false, Vec2(),
         "Failed to find attribute \"pos\""},
    };
    for (const auto& c : cases)
    {
        const size_t before = m_scene.m_entityList.size();
        testsupport::LogCapture log;
        Run(c.text);
        const bool made = m_scene.m_entityList.size() == before + 1;
        EXPECT_EQ(c.made, made) << c.name;
        const util::StringList reports = log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
        EXPECT_EQ(c.report.empty(), reports.empty()) << c.name;
        // Applies only to the failing row. In the others the check above has already demanded that
        // nothing was reported.
        for (const util::String& report : reports)
            EXPECT_NE(util::String::npos, report.find(c.report)) << c.name << ": " << report;
        // The last entity of the list is the new pen only if one was added; otherwise it would be
        // an earlier row's.
        if (!made)
            continue;
        const auto pen = util::SharedPtrDynamicCast<app::HookEntity>(m_scene.m_entityList.back());
        ASSERT_TRUE(pen) << c.name;
        EXPECT_EQ(box, pen->GetGeom()) << c.name;
        EXPECT_TRUE(Near(c.local, pen->GetLocalPos())) << c.name;
    }
}

TEST_F(SceneCreatorsTest, WaterTakesItsVelocitiesAndRestsWithoutThem)
{
    Run("Scene.addWater {vecs = [[0, 0], [1, 0], [2, 0]]; vels = [[1, 2]]}");
    const physics::ParticleList& particles = m_sim.GetParticles();
    ASSERT_EQ(3u, particles.size());
    // The particles are noted in the reading's group as well as in the simulation, like the
    // entities a reading makes.
    EXPECT_EQ(3u, m_serializer.m_loadedGroup->m_particles.size());
    // One velocity is given for three positions. They are paired by index, and the two particles
    // left over start at rest.
    const Vec2 velocities[] = {Vec2(1, 2), Vec2(0, 0), Vec2(0, 0)};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(Near(Vec2(float(i), 0), particles[i]->m_pos)) << i;
        EXPECT_TRUE(Near(velocities[i], particles[i]->m_vel)) << i;
    }
    testsupport::LogCapture log;
    Run("Scene.addWater {vels = [[1, 2]]}");
    // The count is still that of the first statement: without positions the second one adds
    // nothing, although it gives a velocity.
    EXPECT_EQ(3u, m_sim.GetParticles().size());
    EXPECT_TRUE(ReportsFailure(log, "Scene.addWater", "Failed to find attribute \"vecs\""));
}

TEST_F(SceneCreatorsTest, GroupsTakeTheEntitiesOfTheirIDsAndTheirRoles)
{
    Run("Scene.addBox {entityID = 5}; Scene.addCircle {entityID = 6; pos = [4, 0]}");
    // The entities are fetched while the reading that defined their IDs is current; the groups
    // below run in that same reading, so 5 and 6 still resolve.
    const app::EntityPtr box = m_serializer.m_entitiesByID[5];
    const app::EntityPtr circle = m_serializer.m_entitiesByID[6];
    // IDs 900, 901 and 902 belong to nothing and are passed over, so the first group exists but
    // stays empty. The repeated 5 counts once, as members form a set. The name "selected" fills
    // the scene's selection.
    Run("Scene.addGroup {name = \"nobody\"; entityIDs = [900, 901]}; "
        "Scene.addGroup {name = \"pair\"; entityIDs = [5, 6, 5, 902]}; "
        "Scene.addGroup {name = \"selected\"; entityIDs = [6]}");
    const app::GroupPtr nobody = m_scene.FindGroupByName("nobody");
    ASSERT_TRUE(nobody);
    EXPECT_TRUE(nobody->m_entities.empty());
    const app::GroupPtr pair = m_scene.FindGroupByName("pair");
    ASSERT_TRUE(pair);
    EXPECT_EQ((std::set<const app::Entity*>{box.Get(), circle.Get()}), Members(pair->m_entities));
    EXPECT_EQ(std::set<const app::Entity*>{circle.Get()}, Members(m_scene.m_selection->m_entities));

    testsupport::LogCapture log;
    Run("Scene.addGroup {entityIDs = [5]}");
    EXPECT_TRUE(ReportsFailure(log, "Scene.addGroup", "Failed to find attribute \"name\""));
}

TEST_F(SceneCreatorsTest, WidgetsOpenOverNewGroupsOfTheirIDs)
{
    Run("Scene.addBox {entityID = 7}");
    const app::EntityPtr box = m_serializer.m_entitiesByID[7];
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    // The groupName is what the window's group ends up with: "cart" in the text becomes "cart_".
    // ID 99 is unknown, so only the box is in that group. A group name without entity IDs does not
    // open a window at all.
    const struct
    {
        const char* name;
        util::String text;
        bool opens;
        bool grouped;
        util::String groupName;
        util::String report;
    } cases[] = {
        {"no group", "Scene.addWidget {widgetID = \"plot\"; title = \"Energy\"; pos = [1, 2]}",
         true, false, "", ""},
        {"entities and a group name",
         "Scene.addWidget {widgetID = \"plot\"; entityIDs = [7, 99]; groupID = \"cart\"}", true,
         true, "cart_", ""},
        {"a group name without entities", "Scene.addWidget {widgetID = \"plot\"; groupID = \"x\"}",
         false, false, "", "Tried to dereference a NULL SharedPtr"},
        {"no widget ID", "Scene.addWidget {title = \"Energy\"}", false, false, "",
         "Failed to find attribute \"widgetID\""},
    };
    for (const auto& c : cases)
    {
        // Windows of earlier rows stay open, so opening is judged by the growth in number.
        const size_t before = gui.GetWidgets().size();
        testsupport::LogCapture log;
        Run(c.text);
        const bool opened = gui.GetWidgets().size() == before + 1;
        EXPECT_EQ(c.opens, opened) << c.name;
        // A row that expects no report starts out satisfied; the others need one warning that
        // contains theirs.
        bool reported = c.report.empty();
        for (const util::String& text : log.Texts({logging::LOG_WARNING}))
            reported = reported || text.find(c.report) != util::String::npos;
        EXPECT_TRUE(reported) << c.name;
        if (!opened)
            continue;
        const app::WidgetPtr widget = gui.GetWidgets().back();
        EXPECT_EQ("plot", widget->GetWidgetID()) << c.name;
        EXPECT_EQ(c.grouped, bool(widget->GetGroup())) << c.name;
        if (!widget->GetGroup())
            continue;
        EXPECT_EQ(c.groupName, widget->GetGroup()->m_name) << c.name;
        EXPECT_EQ(std::set<const app::Entity*>{box.Get()}, Members(widget->GetGroup()->m_entities))
            << c.name;
        // The window's own copy: in the scene's groups, but not saved as one.
        EXPECT_TRUE(Contains(m_scene.m_groups, widget->GetGroup())) << c.name;
        EXPECT_FALSE(widget->GetGroup()->m_isUserGroup) << c.name;
    }
    // As the rows do not close their windows, the front one is still that of the first row, with
    // the title and position its text gave.
    const app::WidgetPtr first = gui.GetWidgets().front();
    EXPECT_EQ("Energy", first->GetTitle());
    EXPECT_EQ(Vec2(1, 2), first->GetPosition());
}

TEST_F(SceneCreatorsTest, TheFilterIsSetAsGivenOrToItsDefaults)
{
    const struct
    {
        const char* text;
        int mask;
        bool rest;
    } cases[] = {
        {"Scene.setFilter {mask = 5; rest = false}", 5, false},
        {"Scene.setFilter {}", 127, true},
        {"Scene.setFilter {rest = false}", 127, false},
    };
    for (const auto& c : cases)
    {
        // The mask 3 is expected by no row, so a mask left untouched shows. The empty statement
        // must also turn rest back on, which proves that missing keys go to their defaults instead
        // of keeping the former value.
        m_scene.m_filter.mask = 3;
        m_scene.m_filter.rest = false;
        Run(c.text);
        EXPECT_EQ(c.mask, m_scene.m_filter.mask) << c.text;
        EXPECT_EQ(c.rest, m_scene.m_filter.rest) << c.text;
    }
}

physics::AbstractBodyPtr BodyOf(const app::EntityPtr& entity)
{
    return AsGeom(*entity).GetGeom()->GetBody();
}

TEST_F(SceneCreatorsTest, BodyIDsJoinShapesWithinOneText)
{
    const util::String text = "Scene.addBox {body = 7}; Scene.addBox {body = 7; pos = [0.5, 0]}; "
                              "Scene.addBox {pos = [5, 0]}";
    Read(text);
    app::EntityList first = Made();
    ASSERT_EQ(3u, first.size());
    EXPECT_EQ(BodyOf(first[0]), BodyOf(first[1]));
    EXPECT_NE(BodyOf(first[0]), BodyOf(first[2]));
    Read(text);
    app::EntityList second = Made();
    ASSERT_EQ(3u, second.size());
    EXPECT_EQ(BodyOf(second[0]), BodyOf(second[1]));
    // The first entities are still held by the list, so their body is alive and a different
    // pointer really means another body.
    EXPECT_NE(BodyOf(first[0]), BodyOf(second[0])) << "a new text makes a new body";

    const physics::BodyPtr& world = m_sim.GetWorldBody();
    // The world body's own ID is the exception to making a new body: the box has to join the world
    // body itself.
    Read("Scene.addBox {body = " + std::to_string(world->GetBodyID()) + "}");
    ASSERT_EQ(1u, Made().size());
    EXPECT_EQ(physics::AbstractBodyPtr(world), BodyOf(Made()[0]));
}

// With only one of the two keys the box is made but stays unchained, which the rows mark with
// index -1. The limit is tested on both sides: 99999 is taken as it is, and 100000 fails the whole
// statement, so no box appears either.
TEST_F(SceneCreatorsTest, ChainLinksNeedBothKeysAndAnIndexBelowTheLimit)
{
    const struct
    {
        const char* name;
        util::String keys;
        bool made;
        int index;
    } cases[] = {
        {"chain alone", "chain = 3", true, -1},
        {"chainNr alone", "chainNr = 2", true, -1},
        {"both", "chain = 3; chainNr = 2", true, 2},
        {"the last index", "chain = 3; chainNr = 99999", true, 99999},
        {"past the last index", "chain = 3; chainNr = 100000", false, -1},
    };
    for (const auto& c : cases)
    {
        m_scene.RemoveAllEntities();
        m_serializer.BeginReading();
        testsupport::LogCapture log;
        Run("Scene.addBox {" + c.keys + "}");
        const auto box = Only<app::BoxEntity>();
        EXPECT_EQ(c.made, bool(box)) << c.name;
        if (!c.made)
        {
            EXPECT_TRUE(
                ReportsFailure(log, "Scene.addBox", "Data assertion failed: \"index < 100000\""))
                << c.name;
        }
        // Reached with a null box by the failing row, whose report has been checked above.
        if (!box)
            continue;
        EXPECT_EQ(c.index >= 0, bool(box->m_chain)) << c.name;
        if (box->m_chain)
        {
            EXPECT_EQ(c.index, box->m_chain->IndexOf(box)) << c.name;
        }
    }
}

// IDs an earlier text defined bind nothing of a later one.
TEST_F(SceneCreatorsTest, IDsOfAnEarlierTextBindNothing)
{
    Read("Scene.addBox {geomID = 90; entityID = 91; chain = 4; chainNr = 0}");
    const app::EntityPtr earlier = Made().at(0);
    testsupport::LogCapture log;
    // The earlier box is still in the scene, so only the ID can fail here. The hinge point (10,
    // 10) is away from both boxes, which leaves the unknown end to the world.
    Read("Scene.addHinge {geom0 = 90; geom1 = 0; pos = [10, 10]}; "
         "Scene.addGroup {name = \"late\"; entityIDs = [91]}; "
         "Scene.addBox {chain = 4; chainNr = 1; pos = [5, 0]}");
    const auto hinge = LastJoint(Made());
    ASSERT_TRUE(hinge);
    EXPECT_EQ(World(), hinge->m_geoms[0]);
    EXPECT_TRUE(log.Contains("Couldn't find geom with ID 90"));
    ASSERT_TRUE(m_scene.FindGroupByName("late"));
    EXPECT_TRUE(m_scene.FindGroupByName("late")->m_entities.empty());
    const app::EntityPtr later = Made().back();
    ASSERT_TRUE(later->m_chain && earlier->m_chain);
    // Both texts say chain = 4, yet the second must start a chain of its own. The check after this
    // one makes sure that the earlier link kept its place.
    EXPECT_NE(earlier->m_chain, later->m_chain);
    EXPECT_EQ(0, earlier->m_chain->IndexOf(earlier));
}

TEST_F(SceneCreatorsTest, AChainedVexoletImportedTwiceGivesTwoChains)
{
    const util::String vexolet = "Scene.addBox {chain = 1; chainNr = 0}; "
                                 "Scene.addBox {chain = 1; chainNr = 1; pos = [1, 0]}";
    Read(vexolet);
    const app::EntityList first = Made();
    // The scene is not cleared, so the second import meets the first with the same chain number
    // and the same indices.
    Read(vexolet);
    const app::EntityList second = Made();
    ASSERT_EQ(2u, first.size());
    ASSERT_EQ(2u, second.size());
    EXPECT_NE(first[0]->m_chain, second[0]->m_chain);
    for (const app::EntityList* copy : {&first, &second})
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ((*copy)[0]->m_chain, (*copy)[i]->m_chain);
            EXPECT_EQ(i, (*copy)[i]->m_chain->IndexOf((*copy)[i]));
        }

    // The scene now holds two chains that both came from number 1. The written text has to tell
    // them apart, or the four boxes would fall into one chain on reading.
    const util::String text = app::Serializer::MakeSceneText();
    m_scene.RemoveAllEntities();
    testsupport::LogCapture log;
    Read(text);
    EXPECT_TRUE(log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}).empty())
        << First(log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}));
    const app::EntityList reloaded = Made();
    ASSERT_EQ(4u, reloaded.size());
    std::set<app::Chain*> chains;
    for (const app::EntityPtr& entity : reloaded)
    {
        ASSERT_TRUE(entity->m_chain);
        // Collecting the chains in a set counts the distinct ones: two for the four entities.
        chains.insert(entity->m_chain.Get());
        EXPECT_LE(0, entity->m_chain->IndexOf(entity));
    }
    EXPECT_EQ(2u, chains.size());
}

// Statements a hand or a fault wrote: each fails alone or makes something sound, and the
// reading goes on.
TEST_F(SceneCreatorsTest, HostileStatementsFailAloneAndTheReadingGoesOn)
{
    // The statements mix shapes with too few points, values that are not numbers, negative IDs and
    // indices, keys of the wrong type, and a creator nested in another's block. What each makes or
    // logs is left open; only the circle after it is required.
    const char* const statements[] = {
        "Scene.addPolygon {vecs = [[0, 0], [1, 0]]}",
        "Scene.addPolygon {vecs = [[0, 0], [NaN, 0], [1, 1]]}",
        "Scene.addPolygon {surfaces = [[]]}",
        "Scene.addPolygon {vecs = 5}",
        "Scene.addBox {chain = 1; chainNr = -1}",
        "Scene.addBox {geomID = -3}",
        "Scene.addBox {size = [NaN, 1]}",
        "Scene.addPlane {normal = [0, 0]}",
        "Scene.addHinge {geom0 = 0; geom1 = 0; pos = [NaN, 0]}",
        "Scene.addPen {pos = [NaN, NaN]}",
        "Scene.addWater {vecs = [[NaN, 0]]; vels = 3}",
        "Scene.addGroup {name = 3; entityIDs = [-1]}",
        "Scene.addWidget {widgetID = [1]}",
        "Scene.addBox {Scene.addBox {pos = [1, 1]}}",
    };
    for (const char* statement : statements)
    {
        m_scene.RemoveAllEntities();
        m_serializer.BeginReading();
        Run(util::String(statement) + "; Scene.addCircle {pos = [30, 30]}");
        const app::EntityList made = Made();
        ASSERT_FALSE(made.empty()) << statement;
        // The circle has to be the last entity, whatever the statement before it managed to add.
        EXPECT_STREQ("circle", KindOf(made.back().Get())) << statement;
    }
}

// The commands reach the loader, which looks for the files by name.
TEST_F(SceneCreatorsTest, LoadingAndImportingLookForTheirFiles)
{
    testsupport::LogCapture log;
    Run("Scene.loadScene \"no such bridge\"; Scene.importVexolet \"no such cart\"");
    // Two errors in statement order show that the first missing file does not stop the second
    // command.
    EXPECT_EQ((util::StringList{"Could not find file \"no such bridge\"",
                                "Could not find file \"no such cart\""}),
              log.Texts({logging::LOG_ERROR}));
    EXPECT_TRUE(Made().empty());
}

// What the writer gives of a window over a group opens the same window again.
TEST_F(SceneCreatorsTest, ASavedWidgetOpensAgainOverItsEntities)
{
    Run("Scene.addBox {pos = [0, 0]}; Scene.addBox {pos = [3, 0]}");
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    const app::EntityPtr shown = Made().at(1);
    // The group holds only the second box, at x 3, so a window reopened over the wrong entity can
    // be told by its position.
    gui.AddWindow(app::Widget::Create("Energy", "plot", app::GroupPtr(new app::Group(shown))));
    // The text is taken while the window is open. The window and the entities go afterwards, so
    // what is found later can only come from the text.
    const util::String text = app::Serializer::MakeSceneText();
    gui.RemoveWindow(gui.GetWidgets().back());
    m_scene.RemoveAllEntities();

    testsupport::LogCapture log;
    Read(text);
    EXPECT_TRUE(log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}).empty())
        << First(log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}));
    ASSERT_EQ(1u, gui.GetWidgets().size());
    const app::WidgetPtr widget = gui.GetWidgets()[0];
    EXPECT_EQ("Energy", widget->GetTitle());
    EXPECT_EQ("plot", widget->GetWidgetID());
    ASSERT_TRUE(widget->GetGroup());
    ASSERT_EQ(1u, widget->GetGroup()->m_entities.size());
    const app::EntityPtr member = *widget->GetGroup()->m_entities.begin();
    // Reading makes new entities, so the member is recognised by where it stands and not by its
    // pointer.
    EXPECT_TRUE(Near(Vec2(3, 0), PosOf(AsGeom(*member).GetGeom())));
}

// Of the open windows only one over a group is saved; reading the text back, or undoing its
// closing, opens it again in place, with its title and minimized.
TEST_F(SceneCreatorsTest, AWindowOverAGroupComesBackWithTheSceneAndTheUndo)
{
    Run("Scene.addBox {pos = [0, 0]}; Scene.addBox {pos = [3, 0]}");
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    const app::WidgetPtr bound = app::Widget::Create("Energy", app::WIDGET_SCRIPT_MENU,
                                                     app::GroupPtr(new app::Group(Made().at(1))));
    const app::WidgetPtr free =
        app::Widget::Create("Free", app::WIDGET_SCRIPT_MENU, app::GroupPtr());
    // The window over the group is added first and so stands in front of the free one. After the
    // reading and the undo it is opened anew and stands last, which is where the checks below
    // look.
    gui.AddWindow(bound);
    gui.AddWindow(free);
    bound->Minimize();
    bound->SetPosition(Vec2(50, 60));
    const util::String text = app::Serializer::MakeSceneText();
    size_t statements = 0;
    // The search goes on one character past the last hit, so each statement is counted once.
    for (size_t at = text.find("Scene.addWidget"); at != util::String::npos;
         at = text.find("Scene.addWidget", at + 1))
        ++statements;
    EXPECT_EQ(1u, statements) << text;

    // Shared by the reading and the undo, which must give the same result; the step names which
    // one failed. A fatal assertion leaves only this lambda, so the test itself goes on.
    const auto reopened = [&gui](const char* step)
    {
        const app::WidgetList open = gui.GetWidgets();
        ASSERT_EQ(2u, open.size()) << step;
        const app::WidgetPtr& widget = open.back();
        EXPECT_EQ("Energy", widget->GetTitle()) << step;
        EXPECT_EQ(Vec2(50, 60), widget->GetPosition()) << step;
        EXPECT_TRUE(widget->IsMinimized()) << step;
        ASSERT_TRUE(widget->GetGroup()) << step;
        ASSERT_EQ(1u, widget->GetGroup()->m_entities.size()) << step;
        const app::EntityPtr member = *widget->GetGroup()->m_entities.begin();
        EXPECT_TRUE(Near(Vec2(3, 0), PosOf(AsGeom(*member).GetGeom()))) << step;
    };
    m_scene.ClearScene();
    // Clearing the scene closes the window over its group and leaves the free one open, so a count
    // of two afterwards means that exactly one came back.
    EXPECT_EQ(app::WidgetList{free}, gui.GetWidgets());
    Read(text);
    reopened("read");

    app::Undoer& undoer = *app::Undoer::GetInstance();
    // The snapshot is taken while the window is open and pushed only after the closing, so undoing
    // goes back to the state with the window.
    const app::SnapshotPtr before(new app::Snapshot);
    gui.RemoveWindow(gui.GetWidgets().back());
    undoer.PushSnapshot(before, "UndoClose");
    EXPECT_EQ(app::WidgetList{free}, gui.GetWidgets());
    undoer.Undo();
    reopened("undone");
}

} // namespace
