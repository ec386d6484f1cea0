#include "ContextMenuFixture.h"
#include "SceneEntitiesOf.h"
#include "ShellFixture.h"

#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/widgets/FiniteGeomActions.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Widget.h"
#include "physics/body/Circle.h"
#include "physics/body/WorldGeom.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace apptest
{
namespace
{

using app::EntityPtr;
using app::GeomEntityPtr;
using app::GroupPtr;
using math::Vec2;
using util::String;

// Base names without the ending: SetUp adds ".png" to each, both for reading and for writing. A
// name added here needs a picture in the source tree's data/textures.
const char* const kActionIcons[] = {"glue",    "loosen",  "hinge", "tracer", "liquify",
                                    "gearify", "2circle", "2box",  "blank"};

// The scene test's shapes and groups, for the menu's fixture too.
struct Shapes : SceneTest
{
    using SceneTest::MakeBox;
    using SceneTest::MakeCircle;
    using SceneTest::MakeGround;
    using SceneTest::MakeGroup;

    static app::PolyEntityPtr MakeTriangle(Vec2 at);
};

// Builds a right-angled triangle from a single outline with its corners at the given point, one
// unit to the right and one unit up. For (5, 0) they are (5, 0), (6, 0) and (5, 1). The mesh maker
// also fills in an offset, which must go to the polygon together with the mesh.
app::PolyEntityPtr Shapes::MakeTriangle(Vec2 at)
{
    geom::SurfaceList outline(1);
    for (const Vec2& corner : {at, at + Vec2(1, 0), at + Vec2(0, 1)})
        outline[0].push_back(corner);
    Vec2 offset;
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, 0, &offset);
    return app::PolyEntityPtr(
        new app::PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
}

// The menu in English under a GL window, the pictures of its rows in the work directory.
class GeomActionsMenuTest : public ContextMenuTest
{
protected:
    void SetUp() override
    {
        ContextMenuTest::SetUp();
        const String textures = WorkDir() + "data/textures/";
        // The pictures are read from the source tree on the real disk and written through Files()
        // under the work directory, so the menu's rows find them there.
        for (const char* picture : kActionIcons)
            Files()->WriteTextFile(
                textures + picture + ".png",
                testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/textures/") + picture +
                                          ".png"));
    }
    // Sets the GUI variable "level" that decides how many rows the menu offers. In the table below
    // the tracer row appears at 3, but not at 2.
    static void SetLevel(int level)
    {
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    // The keys of the rows, read back from their labels.
    static std::vector<String> RowKeys(const gui::Component& body)
    {
        // These are translation keys, not labels. Each is translated and compared with the text
        // shown, so the expected rows can be written without depending on the wording.
        static const char* const keys[] = {
            "GlueToBackground", "GlueTogether", "Loosen",         "CenterHinge", "AttachTracer",
            "Liquify",          "Gearify",      "TurnIntoCircle", "TurnIntoBox", "SendIntoOrbit"};
        std::vector<String> rows;
        for (const String& text : EntryTexts(body))
        {
            // A label that matches no key stays in the list with this prefix, so an unexpected row
            // shows up in the comparison with its text instead of being dropped.
            String key = "(unknown) " + text;
            for (const char* candidate : keys)
                if (T(candidate) == text)
                    key = candidate;
            rows.push_back(key);
        }
        return rows;
    }
    // Hands the entity back so that a table row can add a shape to the scene and put it in a group
    // within one expression.
    EntityPtr Added(const EntityPtr& entity)
    {
        m_scene.AddEntity(entity);
        return entity;
    }
};

TEST_F(GeomActionsMenuTest, TheRowsFollowTheGroupTheLevelAndTheAttraction)
{
    using Keys = std::vector<String>;
    const Keys freeBox{"GlueToBackground", "CenterHinge", "Liquify", "Gearify", "TurnIntoCircle"};
    const struct
    {
        const char* name;
        // A function rather than a finished group: the shapes are made when the row's turn comes.
        // Made with the table, the shapes of every row would be in the scene at once.
        std::function<GroupPtr()> group;
        int level;
        bool attractor;
        Keys rows;
    } cases[] = {
        {"a free box", [&] { return Shapes::MakeGroup({Added(Shapes::MakeBox(Vec2(0, 0)))}); }, 2,
         false, freeBox},
        {"a free box, something attracts",
         [&] { return Shapes::MakeGroup({Added(Shapes::MakeBox(Vec2(0, 0)))}); },
         2,
         true,
         {"GlueToBackground", "CenterHinge", "Liquify", "Gearify", "TurnIntoCircle",
          "SendIntoOrbit"}},
        {"a free box, advanced",
         [&] { return Shapes::MakeGroup({Added(Shapes::MakeBox(Vec2(0, 0)))}); },
         3,
         false,
         {"GlueToBackground", "CenterHinge", "AttachTracer", "Liquify", "Gearify",
          "TurnIntoCircle"}},
        {"a polygon and a circle, simple, something attracts",
         [&]
         {
             // Two shapes bring in GlueTogether. At level 1 the orbit row is missing although
             // something attracts, so the attraction alone is not enough to show it.
             return Shapes::MakeGroup({Added(Shapes::MakeTriangle(Vec2(0, 0))),
                                       Added(Shapes::MakeCircle(Vec2(5, 0), 1))});
         },
         1,
         true,
         {"GlueToBackground", "GlueTogether", "CenterHinge", "Liquify"}},
        {"a circle",
         [&] { return Shapes::MakeGroup({Added(Shapes::MakeCircle(Vec2(0, 0), 1))}); },
         2,
         false,
         {"GlueToBackground", "CenterHinge", "Liquify", "Gearify", "TurnIntoBox"}},
        {"a polygon",
         [&] { return Shapes::MakeGroup({Added(Shapes::MakeTriangle(Vec2(0, 0)))}); },
         2,
         false,
         {"GlueToBackground", "CenterHinge", "Liquify", "Gearify", "TurnIntoCircle",
          "TurnIntoBox"}},
        {"a box on the background, hinged",
         [&]
         {
             const GroupPtr group = Shapes::MakeGroup({Added(Shapes::MakeBox(Vec2(0, 0)))});
             group->GlueToWorld();
             return group;
         },
         2,
         false,
         {"Loosen", "CenterHinge", "Liquify", "Gearify", "TurnIntoCircle"}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        // The attractor is never a member of the group. A row that gains SendIntoOrbit therefore
        // shows that the menu looks for attraction in the scene, not just among the selected
        // shapes.
        const auto attractor = Shapes::MakeCircle(Vec2(50, 50), 1);
        if (row.attractor)
        {
            attractor->GetGeom()->SetAttraction(1);
            m_scene.AddEntity(attractor);
        }
        const gui::ComponentPtr body = app::MakeFiniteGeomActions(row.group());
        // A fatal check, since the body is dereferenced on the next line.
        ASSERT_TRUE(body);
        EXPECT_EQ(row.rows, RowKeys(*body));
        for (const gui::ComponentPtr& button : body->GetChildren())
            EXPECT_TRUE(button->GetTooltip()) << EntryText(*button);
        // Without this the attractor of one row would still be in the scene for the next, which
        // may expect no orbit row.
        m_scene.ClearScene();
    }
}

TEST_F(GeomActionsMenuTest, AGroupWithoutABoundedShapeHasNoBody)
{
    // Three ways of having no bounded shape: no members, a plane that has no bounds, and a hinge,
    // which is not a shape.
    const struct
    {
        const char* name;
        std::function<GroupPtr()> group;
    } cases[] = {
        {"empty", [] { return Shapes::MakeGroup({}); }},
        {"a plane", [&] { return Shapes::MakeGroup({Added(Shapes::MakeGround())}); }},
        {"a hinge", [] { return Shapes::MakeGroup({EntityPtr(new app::HingeEntity(0.2f))}); }},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(app::MakeFiniteGeomActions(row.group()));
    }
}

TEST_F(GeomActionsMenuTest, ANullGroupIsReportedByTheWidget)
{
    // The capture has to exist before the widget is created, because the error is logged during
    // creation.
    testsupport::LogCapture log;
    // The widget is created by its registered name with a null group. Creation still yields a
    // window to ask for its body; the failure shows as a missing body and exactly one logged
    // error.
    const app::WidgetPtr window = app::Widget::Create("actions", "FiniteGeomActions", GroupPtr());
    EXPECT_FALSE(window->GetBody());
    const util::StringList errors = log.Texts({logging::LOG_ERROR});
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(String::npos, errors[0].find("Tried to dereference a NULL SharedPtr")) << errors[0];
}

// The shell with an open pop-up standing for the menus.
class GeomActionsTest : public ShellTest
{
protected:
    // An empty component is enough, as the tests only ask whether the pop-up layer has children. A
    // pop-up left from an earlier click counts as open too, so a test that runs several clicks has
    // to mind what the previous one left behind.
    void OpenMenu() { m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr()))); }
    bool MenusOpen() const { return !m_gui.GetPopupLayer()->GetChildren().empty(); }
    // The result is for comparing identity: two shapes are glued together when they give the same
    // pointer. An entity that is not a shape makes the reference cast throw std::bad_cast.
    static const physics::AbstractBody* BodyOf(const EntityPtr& entity)
    {
        return dynamic_cast<const app::GeomEntity&>(*entity).GetGeom()->GetBodyPtr();
    }
    // One of the scene's own planes, which lie in the world body.
    GeomEntityPtr DefaultPlane() const
    {
        // The check for emptiness is not fatal, so at(0) follows it: with no plane it throws
        // instead of reading past the end.
        const auto planes = Of<app::PlaneEntity>();
        EXPECT_FALSE(planes.empty());
        return planes.at(0);
    }
    bool IsSelected(const EntityPtr& entity) const
    {
        const app::EntitySet& selected = m_scene.m_selection->m_entities;
        return selected.find(entity) != selected.end();
    }
    bool OnBackground(const EntityPtr& entity) const
    {
        // Being on the background means belonging to the simulation's one world body, so comparing
        // pointers is enough.
        return BodyOf(entity) == m_sim.GetWorldBody().Get();
    }
    size_t ShapesInBody(const EntityPtr& entity) const
    {
        return dynamic_cast<const physics::Body&>(*BodyOf(entity)).GetGeoms().size();
    }
    static physics::GeomSet GeomsOf(std::initializer_list<GeomEntityPtr> shapes)
    {
        physics::GeomSet geoms;
        for (const GeomEntityPtr& shape : shapes)
            geoms.insert(shape->GetGeom());
        return geoms;
    }
    // Joins a shape to another one, or to the world geometry if none is given. The shape is always
    // end 0 and the other is end 1, which matters to tests that look at one particular end. Both
    // ends get the same point, so the joint starts out with nothing pulling them apart. The joint
    // enters the scene last, already connected.
    template <class T>
    util::SharedPtr<T> AddJoint(const GeomEntityPtr& shape, Vec2 point,
                                const physics::GeomPtr& other = physics::GeomPtr())
    {
        const util::SharedPtr<T> joint(new T(0.2f));
        joint->SetEnd(0, shape->GetGeom(), point);
        joint->SetEnd(1, other ? other : physics::GeomPtr(m_sim.GetWorldGeom().Get()), point);
        joint->UpdateWorldPos();
        joint->Reconnect();
        m_scene.AddEntity(joint);
        return joint;
    }
    template <class T> std::vector<util::SharedPtr<T>> Of() const
    {
        return SceneEntitiesOf<T>(m_scene);
    }
    // One click: its steps and whether it left the menus open.
    struct Click
    {
        util::StringList steps;
        bool menusOpen;
    };
    // Counts the undo names first and returns those past that count: with one step recorded
    // earlier and two afterwards, the result holds just the second. This needs an action that
    // never shortens the list. The pop-up is opened anew each time, so menusOpen being false means
    // that the action closed it.
    Click Run(void (*action)(GroupPtr), const GroupPtr& group)
    {
        OpenMenu();
        const size_t before = UndoNames().size();
        action(group);
        const util::StringList names = UndoNames();
        return {util::StringList(names.begin() + before, names.end()), MenusOpen()};
    }
};

// The group the maker was given lives as long as its buttons.
TEST_F(GeomActionsTest, AClickRunsTheActionOnTheGroup)
{
    // The group is a temporary that ends with the statement making the menu, well before the
    // click.
    const auto box = AddedBox(Vec2(0, 0));
    const gui::ComponentPtr body = app::MakeFiniteGeomActions(MakeGroup({box}));
    ASSERT_TRUE(body);
    ASSERT_FALSE(body->GetChildren().empty());
    // For a free box the first row is GlueToBackground, as the menu's table expects, hence the
    // undo step checked below.
    dynamic_cast<app::IconButton&>(*body->GetChildren()[0]).Click();
    EXPECT_TRUE(OnBackground(box));
    EXPECT_EQ((util::StringList{"UndoGlueToBackground"}), UndoNames());
}

TEST_F(GeomActionsTest, TheShowTestsLookAtBodiesAndJoints)
{
    const struct
    {
        const char* name;
        std::function<GroupPtr()> group;
        bool glueToBackground;
        bool glueTogether;
        bool loosen;
    } cases[] = {
        {"a free box", [&] { return MakeGroup({AddedBox(Vec2(0, 0))}); }, true, false, false},
        {"two free boxes",
         [&] {
             return MakeGroup({AddedBox(Vec2(0, 0)), AddedBox(Vec2(3, 0))});
         },
         true, true, false},
        {"two boxes glued together",
         [&]
         {
             const auto a = AddedBox(Vec2(0, 0)), b = AddedBox(Vec2(3, 0));
             // Gluing puts both boxes in one body, so there is nothing left to glue together,
             // while Loosen now has something to split.
             Glue(*a, *b);
             return MakeGroup({a, b});
         },
         true, false, true},
        {"a box on the background",
         [&]
         {
             const GroupPtr group = MakeGroup({AddedBox(Vec2(0, 0))});
             group->GlueToWorld();
             return group;
         },
         false, false, true},
        {"a box hinged to the background",
         [&]
         {
             const auto box = AddedBox(Vec2(0, 0));
             AddJoint<app::HingeEntity>(box, Vec2(0, 0));
             return MakeGroup({box});
         },
         true, false, true},
        {"a box held by a spring on its second end",
         [&]
         {
             // The joint is made from the other box, which leaves the group's box on end 1. Loosen
             // is offered only if both ends of a joint are looked at.
             const auto box = AddedBox(Vec2(0, 0)), other = AddedBox(Vec2(3, 0));
             AddJoint<app::SpringEntity>(other, Vec2(3, 0), box->GetGeom());
             return MakeGroup({box});
         },
         true, false, true},
        // The world body holds the world geometry beside every plane.
        {"a plane", [&] { return MakeGroup({DefaultPlane()}); }, false, false, true},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const GroupPtr group = row.group();
        EXPECT_EQ(row.glueToBackground, app::CanGlueToBackground(group));
        EXPECT_EQ(row.glueTogether, app::CanGlueTogether(group));
        EXPECT_EQ(row.loosen, app::CanLoosen(group));
        // Clears this row's shapes and joints. The last row still expects to find one of the
        // scene's own planes after the six clearings before it.
        m_scene.ClearScene();
    }
}

TEST_F(GeomActionsTest, GlueTogetherJoinsTheBackgroundWhenAMemberIsOnIt)
{
    const auto a = AddedBox(Vec2(0, 0)), b = AddedBox(Vec2(3, 0)), glued = AddedBox(Vec2(6, 0));
    // Only this box starts on the background; the other two are free. The action has to bring them
    // to it rather than gather all three in a new free body.
    MakeGroup({glued})->GlueToWorld();
    const GroupPtr group = MakeGroup({a, b, glued});
    testsupport::LogCapture log;
    const Click click = Run(&app::GlueTogether, group);
    // Gluing a member that is on the background already must not draw a warning about it.
    for (const String& warning : log.Texts({logging::LOG_WARNING}))
        EXPECT_EQ(String::npos, warning.find("glue")) << warning;
    for (const EntityPtr box : {a, b, glued})
        EXPECT_TRUE(OnBackground(box));
    EXPECT_EQ((util::StringList{"UndoGlueTogether"}), click.steps);
    EXPECT_FALSE(click.menusOpen);
    // With all three in the world body there is nothing left to join, so the second click records
    // no step and leaves the menu up.
    const Click again = Run(&app::GlueTogether, group);
    EXPECT_TRUE(again.steps.empty());
    EXPECT_TRUE(again.menusOpen);
}

TEST_F(GeomActionsTest, LoosenTakesOffTheBackgroundThenTheHinge)
{
    const auto box = AddedBox(Vec2(0, 0));
    const GroupPtr group = MakeGroup({box});
    group->GlueToWorld();
    // The box is now held twice, by the world body and by a hinge. Each click on Loosen should
    // undo one of these, so it takes two clicks to free the box and a third finds nothing to do.
    AddJoint<app::HingeEntity>(box, Vec2(0.2f, 0));
    const Click first = Run(&app::Loosen, group);
    EXPECT_FALSE(OnBackground(box));
    // The box got a body of its own, while the hinge is still there for the next click.
    EXPECT_EQ(1u, ShapesInBody(box));
    EXPECT_EQ(1u, Of<app::HingeEntity>().size());
    EXPECT_EQ((util::StringList{"UndoLoosen"}), first.steps);
    EXPECT_FALSE(first.menusOpen);
    const Click second = Run(&app::Loosen, group);
    EXPECT_TRUE(Of<app::HingeEntity>().empty());
    EXPECT_EQ((util::StringList{"UndoLoosen"}), second.steps);
    const Click third = Run(&app::Loosen, group);
    EXPECT_TRUE(third.steps.empty());
    EXPECT_TRUE(third.menusOpen);
    // The first step comes back whole.
    app::Undoer::GetInstance()->Undo();
    // Two clicks were recorded, so two undos are needed: one for the hinge and one for the
    // background.
    app::Undoer::GetInstance()->Undo();
    // The box is looked up in the scene again rather than through the old pointer, so the check
    // holds even if undoing puts a new entity in its place.
    ASSERT_EQ(1u, Of<app::BoxEntity>().size());
    EXPECT_TRUE(OnBackground(Of<app::BoxEntity>()[0]));
    EXPECT_EQ(1u, Of<app::HingeEntity>().size());
}

TEST_F(GeomActionsTest, LoosenFreesGluedBoxesTogetherThenApart)
{
    const auto a = AddedBox(Vec2(0, 0)), b = AddedBox(Vec2(3, 0));
    const GroupPtr group = MakeGroup({a, b});
    group->GlueToWorld();
    Run(&app::Loosen, group);
    EXPECT_FALSE(OnBackground(a));
    // The first click takes the pair off the background as one piece. Splitting it is left to the
    // second.
    EXPECT_EQ(BodyOf(a), BodyOf(b));
    const Click split = Run(&app::Loosen, group);
    EXPECT_NE(BodyOf(a), BodyOf(b));
    EXPECT_EQ(1u, ShapesInBody(a));
    EXPECT_EQ((util::StringList{"UndoLoosen"}), split.steps);
}

TEST_F(GeomActionsTest, LoosenSeparatesTouchingShapesOnlyAfterTheSplitFindsNothing)
{
    // At 0.9 apart the boxes touch, unlike the pairs 3 apart elsewhere. A split into pieces that
    // do not touch finds only one piece here, so Loosen has to go on and separate the shapes
    // themselves, within the same click and the same undo step.
    const auto a = AddedBox(Vec2(0, 0)), b = AddedBox(Vec2(0.9f, 0));
    Glue(*a, *b);
    const Click click = Run(&app::Loosen, MakeGroup({a, b}));
    EXPECT_NE(BodyOf(a), BodyOf(b));
    EXPECT_EQ(1u, ShapesInBody(a));
    EXPECT_EQ(1u, ShapesInBody(b));
    EXPECT_EQ((util::StringList{"UndoLoosen"}), click.steps);
}

TEST_F(GeomActionsTest, LoosenMovesTheOutsideShapeAway)
{
    // Only the first box goes into the group, though both share a body.
    const auto box = AddedBox(Vec2(0, 0)), outside = AddedBox(Vec2(3, 0));
    Glue(*box, *outside);
    // Remembered before the click to tell which side moves: the selected box keeps this body and
    // the outside one gets another.
    const physics::AbstractBody* body = BodyOf(box);
    Run(&app::Loosen, MakeGroup({box}));
    EXPECT_EQ(body, BodyOf(box));
    EXPECT_EQ(1u, ShapesInBody(box));
    EXPECT_NE(body, BodyOf(outside));
    // The new body must also be known to the simulation, not just to its shape. The casts only
    // turn the const base pointer into the type HasSolidBody takes; nothing is changed through it.
    EXPECT_TRUE(m_sim.HasSolidBody(physics::BodyPtr(
        dynamic_cast<physics::Body*>(const_cast<physics::AbstractBody*>(BodyOf(outside))))));
}

TEST_F(GeomActionsTest, LoosenRemovesAFixedJointBeforeAHinge)
{
    const auto box = AddedBox(Vec2(0, 0));
    // The hinge is added first and yet must go last, so the order of removal depends on the kind
    // of joint and not on its age.
    AddJoint<app::HingeEntity>(box, Vec2(0, 0));
    AddJoint<app::FixJointEntity>(box, Vec2(0.3f, 0));
    const GroupPtr group = MakeGroup({box});
    Run(&app::Loosen, group);
    EXPECT_TRUE(Of<app::FixJointEntity>().empty());
    EXPECT_EQ(1u, Of<app::HingeEntity>().size());
    Run(&app::Loosen, group);
    EXPECT_TRUE(Of<app::HingeEntity>().empty());
}

// The plane's body is the world body, which must not be split.
TEST_F(GeomActionsTest, LoosenLeavesTheWorldBodyWholeWithAPlaneInTheGroup)
{
    const GeomEntityPtr ground = DefaultPlane();
    const auto box = AddedBox(Vec2(0, 3));
    // The spring gives Loosen something to remove, so the click does real work with the plane in
    // the group instead of stopping early.
    AddJoint<app::SpringEntity>(box, Vec2(0, 3));
    // Counted before the click: a split of the world body would lower the number of its shapes.
    const size_t worldShapes = m_sim.GetWorldBody()->GetGeoms().size();
    const Click click = Run(&app::Loosen, MakeGroup({ground, box}));
    EXPECT_EQ((util::StringList{"UndoLoosen"}), click.steps);
    EXPECT_TRUE(Of<app::SpringEntity>().empty());
    EXPECT_TRUE(OnBackground(ground));
    EXPECT_EQ(worldShapes, m_sim.GetWorldBody()->GetGeoms().size());
    // The world geometry is what joints to the background hold on to, so it has to stay in the
    // world body as well.
    EXPECT_EQ(m_sim.GetWorldBody().Get(), m_sim.GetWorldGeom()->GetBodyPtr());
}

TEST_F(GeomActionsTest, RemoveAttachedJointsTakesOnlyItsKindOnTheShapes)
{
    const auto a = AddedBox(Vec2(0, 0)), b = AddedBox(Vec2(3, 0)), far = AddedBox(Vec2(9, 0));
    // The first hinge has both ends on selected shapes and the last one has none, so the two
    // differ only in where they are attached. The spring and the fixed joint are on selected
    // shapes but of other kinds.
    const auto between = AddJoint<app::HingeEntity>(a, Vec2(1.5f, 0), b->GetGeom());
    const auto toWorld = AddJoint<app::SpringEntity>(b, Vec2(3, 0));
    const auto fixed = AddJoint<app::FixJointEntity>(a, Vec2(0, 0));
    const auto elsewhere = AddJoint<app::HingeEntity>(far, Vec2(9, 0));
    const physics::GeomSet selected = GeomsOf({a, b});
    EXPECT_TRUE(app::RemoveAttachedJoints<app::HingeEntity>(selected));
    EXPECT_FALSE(m_scene.HasEntity(between));
    EXPECT_TRUE(m_scene.HasEntity(elsewhere));
    EXPECT_TRUE(m_scene.HasEntity(toWorld));
    EXPECT_TRUE(m_scene.HasEntity(fixed));
    // The result tells whether anything was removed, so a second call for the same kind gives
    // false even though a hinge elsewhere is left.
    EXPECT_FALSE(app::RemoveAttachedJoints<app::HingeEntity>(selected));
    EXPECT_TRUE(app::RemoveAttachedJoints<app::SpringEntity>(selected));
    EXPECT_FALSE(m_scene.HasEntity(toWorld));
    EXPECT_TRUE(m_scene.HasEntity(fixed));
    // A fixed joint still exists at this point; with no shapes selected it does not count.
    EXPECT_FALSE(app::RemoveAttachedJoints<app::FixJointEntity>(physics::GeomSet()));
}

TEST_F(GeomActionsTest, CenterHingePinsEachShapeToWhatLiesBehindIt)
{
    // A higher depth is further in front. The box's centre lies about 0.71 from the centre of the
    // circle, inside its radius of 2, and the circle is behind it, so the box is pinned to the
    // circle. The circle has only the box near it, which is in front, and the third shape is far
    // from both, so these two go to the background.
    const auto circle = MakeCircle(Vec2(0, 0), 2);
    circle->SetZDepth(1);
    m_scene.AddEntity(circle);
    const auto box = MakeBox(Vec2(0.5f, 0.5f));
    box->SetZDepth(2);
    m_scene.AddEntity(box);
    const auto lone = MakeBox(Vec2(10, 0));
    lone->SetZDepth(3);
    m_scene.AddEntity(lone);
    // Each shape gets its own colour, so a hinge that took the colour of the wrong shape would be
    // noticed.
    for (const auto& [shape, colour] :
         {std::make_pair(GeomEntityPtr(circle), math::Vec4(0, 0, 1, 1)),
          std::make_pair(GeomEntityPtr(box), math::Vec4(1, 0, 0, 1)),
          std::make_pair(GeomEntityPtr(lone), math::Vec4(0.5f, 0.25f, 0, 1))})
    {
        math::Vec4 set = colour;
        shape->SetColor(set);
    }
    const Click click = Run(&app::CenterHinge, MakeGroup({circle, box, lone}));
    EXPECT_EQ((util::StringList{"UndoCenterHinge"}), click.steps);
    EXPECT_FALSE(click.menusOpen);
    const physics::GeomPtr world(m_sim.GetWorldGeom().Get());
    const struct
    {
        const char* name;
        GeomEntityPtr shape;
        physics::GeomPtr behind;
    } expected[] = {
        {"the box on the circle", box, circle->GetGeom()},
        {"the circle on the background", circle, world},
        {"the lone box on the background", lone, world},
    };
    const auto hinges = Of<app::HingeEntity>();
    ASSERT_EQ(3u, hinges.size());
    for (const auto& row : expected)
    {
        SCOPED_TRACE(row.name);
        // Hinges are found by the shape on end 0, so the test does not depend on the order in
        // which they were made.
        const auto found = std::find_if(hinges.begin(), hinges.end(),
                                        [&](const auto& hinge)
                                        { return hinge->m_geoms[0] == row.shape->GetGeom(); });
        ASSERT_NE(hinges.end(), found);
        const app::HingeEntity& hinge = **found;
        const Vec2 centre = row.shape->GetGeom()->m_pos;
        EXPECT_EQ(row.behind, hinge.m_geoms[1]);
        EXPECT_EQ(centre, hinge.m_worldPos[0]);
        EXPECT_EQ(centre, hinge.m_worldPos[1]);
        // The local point of end 1 is kept in the frame of the shape behind. Carried back into the
        // world it must land on the front shape's centre again, here (0.5, 0.5) for the box on the
        // circle.
        EXPECT_NEAR(
            0,
            (math::TransformPoint(hinge.m_geoms[1]->GetWorldTransform(), hinge.m_localPos[1]) -
             centre)
                .Length(),
            1e-5f);
        // The hinge is drawn just in front of its shape: 2.1 for the box at depth 2.
        EXPECT_FLOAT_EQ(row.shape->GetZDepth() + 0.1f, hinge.GetZDepth());
        EXPECT_EQ(row.shape->GetColor(), hinge.GetColor());
        EXPECT_TRUE(IsSelected(*found));
        EXPECT_TRUE(m_sim.HasConstraint(hinge.m_hinge));
    }
}

TEST_F(GeomActionsTest, ActionsOnAGroupWithoutBoundedShapesRecordNothing)
{
    const GroupPtr group = MakeGroup({MakeGround()});
    // The five actions share one signature, so they can stand in one list. Each gets an empty
    // group, and the tracers are also tried on a plane after the loop.
    for (const auto action : {&app::CenterHinge, &app::AttachTracers, &app::GlueToBackground,
                              &app::GlueTogether, &app::Loosen})
    {
        const Click click = Run(action, MakeGroup({}));
        EXPECT_TRUE(click.steps.empty());
        EXPECT_TRUE(click.menusOpen);
    }
    EXPECT_TRUE(Run(&app::AttachTracers, group).steps.empty());
}

TEST_F(GeomActionsTest, AttachTracersSizesEachByItsShape)
{
    // A radius other than 1 shows that the size scales with the shape: 1.3293 times 0.8 gives
    // about 1.063.
    const math::real r = 0.8f;
    const auto circle = MakeCircle(Vec2(2, 1), r);
    circle->SetZDepth(4);
    math::Vec4 green(0, 1, 0, 1);
    circle->SetColor(green);
    m_scene.AddEntity(circle);
    const Click click = Run(&app::AttachTracers, MakeGroup({circle}));
    EXPECT_EQ((util::StringList{"UndoAttachTracers"}), click.steps);
    EXPECT_FALSE(click.menusOpen);
    const auto tracers = Of<app::TracerEntity>();
    ASSERT_EQ(1u, tracers.size());
    const app::TracerEntity& tracer = *tracers[0];
    EXPECT_NEAR(1.3293f * r, tracer.m_size.Get(), 1e-4f);
    EXPECT_EQ(circle->GetGeom(), tracer.GetGeom());
    EXPECT_NEAR(0, (tracer.GetPos() - Vec2(2, 1)).Length(), 1e-5f);
    // The circle's depth of 4 plus 0.1, the same step in front that a hinge gets.
    EXPECT_FLOAT_EQ(4.1f, tracer.GetZDepth());
    EXPECT_EQ(green, tracer.GetColor());
    EXPECT_TRUE(IsSelected(tracers[0]));
}

// Two balls, the second attracting, and the orbit the action gives the first.
class OrbitTest : public GeomActionsTest
{
protected:
    // The balls start 4 apart on the x axis. Gravity and air are switched off so that attraction
    // alone moves them; either one would bend the orbit or slow it down.
    OrbitTest() : m_ball(MakeCircle(Vec2(0, 0), 0.5f)), m_attractor(MakeCircle(Vec2(4, 0), 0.5f))
    {
        m_sim.m_gravitySwitch->Set(false);
        m_sim.m_airSwitch->Set(false);
        m_attractor->GetGeom()->SetAttraction(20);
        m_scene.AddEntity(m_ball);
        m_scene.AddEntity(m_attractor);
    }
    // Puts back the two switches the constructor changed, so that the change does not outlast the
    // test.
    ~OrbitTest() override
    {
        m_sim.m_gravitySwitch->ResetToDefault();
        m_sim.m_airSwitch->ResetToDefault();
    }
    // Looked up at each call and not stored, because gluing to the background moves a shape into
    // another body.
    physics::Body& Body(const GeomEntityPtr& shape) const
    {
        return dynamic_cast<physics::Body&>(*shape->GetGeom()->GetBodyPtr());
    }
    Vec2 Momentum() const
    {
        return Body(m_ball).m_mass * Body(m_ball).m_vel +
               Body(m_attractor).m_mass * Body(m_attractor).m_vel;
    }
    // The real simulation, run for one period of the orbit the action gave.
    void ExpectOrbitKept(bool fixed)
    {
        if (fixed)
            MakeGroup({m_attractor})->GlueToWorld();
        Run(&app::SendIntoOrbit, MakeGroup({m_ball}));
        const Vec2 momentum = fixed ? Vec2(0, 0) : Momentum();
        // The ball's own momentum sets the scale of the tolerance, which then does not depend on
        // masses or speeds.
        const math::real scale = Body(m_ball).m_mass * Body(m_ball).m_vel.Length();
        const Vec2 relative = Body(m_attractor).m_vel - Body(m_ball).m_vel;
        // The period is the circumference over the relative speed, 2π · 4 / v. At a relative speed
        // of 2 that would be about 12.6, then divided by the time step to get the number of steps.
        const math::real period = 2 * 3.14159265f * 4 / relative.Length();
        const int steps = int(std::lround(period / m_sim.m_timeDelta.Get()));
        // Keeps a far too slow orbit from turning into a very long loop.
        ASSERT_LT(steps, 5000);
        for (int i = 0; i < steps; ++i)
            m_sim.SingleStep();
        const math::real after =
            (m_ball->GetGeom()->m_pos - m_attractor->GetGeom()->m_pos).Length();
        // A circular orbit keeps its distance, so after the turn it must be 4 to within 2 percent,
        // or 0.08.
        EXPECT_NEAR(4, after, 0.02f * 4);
        if (!fixed)
        {
            EXPECT_NEAR(0, (Momentum() - momentum).Length(), 1e-4f * scale);
        }
    }
    // The speed of a circular orbit about a fixed centre at the balls' distance.
    math::real CircularSpeed() const
    {
        // Holding a mass m on a circle of radius r takes the force m·v²/r, so v is the root of
        // force · r / m, with r = 4. The ball's mass cancels out: an attraction of 9 per unit of
        // mass would give √(9 · 4) = 6.
        const physics::Geom& ball = *m_ball->GetGeom();
        const Vec2 force = ball.m_mass * m_attractor->GetGeom()->AttractionForce(ball.m_pos);
        return std::sqrt(force.Length() * 4 / ball.m_mass);
    }

    const util::SharedPtr<app::CircleEntity> m_ball;
    const util::SharedPtr<app::CircleEntity> m_attractor;
};

TEST_F(OrbitTest, AroundAFixedAttractorOnlyTheBallMoves)
{
    MakeGroup({m_attractor})->GlueToWorld();
    const Click click = Run(&app::SendIntoOrbit, MakeGroup({m_ball}));
    // Unlike the other actions here, this one records no undo step although it succeeds; closing
    // the menu is the sign that it did something.
    EXPECT_TRUE(click.steps.empty());
    EXPECT_FALSE(click.menusOpen);
    const Vec2 v = Body(m_ball).m_vel;
    // The attractor lies along the x axis, so a circular orbit starts straight up or down. The
    // test accepts either direction and checks only the size of v.y.
    EXPECT_NEAR(0, v.x, 1e-6f);
    EXPECT_NEAR(CircularSpeed(), std::abs(v.y), 1e-4f * CircularSpeed());
    EXPECT_EQ(Vec2(0, 0), m_sim.GetWorldBody()->m_vel);
    // The shape carries a velocity of its own, which has to follow that of its body.
    EXPECT_EQ(v, m_ball->GetGeom()->m_vel);
}

TEST_F(OrbitTest, AroundAFreeAttractorBothMoveAndKeepTheirMomentum)
{
    // The attractor moves beforehand, so the total momentum is not zero. An action that merely
    // gave the balls opposite momenta would fail the check below.
    Body(m_attractor).m_vel = Vec2(0.5f, 0.25f);
    const Vec2 before = Momentum();
    Run(&app::SendIntoOrbit, MakeGroup({m_ball}));
    EXPECT_NE(Vec2(0.5f, 0.25f), Body(m_attractor).m_vel);
    EXPECT_NEAR(0, (Momentum() - before).Length(), 1e-5f * Body(m_ball).m_mass);
    // Equal balls: twice the force over the reduced mass, the relative speed √2 faster.
    const Vec2 relative = Body(m_attractor).m_vel - Body(m_ball).m_vel;
    EXPECT_NEAR(std::sqrt(2.0f) * CircularSpeed(), relative.Length(), 1e-3f);
    // The balls started with a relative velocity of (0.5, 0.25). It has to be replaced and not
    // added to, or its x part would remain here.
    EXPECT_NEAR(0, relative.x, 1e-5f);
}

TEST_F(OrbitTest, WithoutAPartnerNothingChanges)
{
    // In the first row there is no attraction at all. In the second the ball sits exactly on the
    // attractor, at distance 0, where there is no direction to circle in.
    const struct
    {
        const char* name;
        float attraction;
        Vec2 ballAt;
    } cases[] = {
        {"nothing attracts", 0, Vec2(0, 0)},
        {"the partner at the ball's own place", 20, Vec2(4, 0)},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        m_attractor->GetGeom()->SetAttraction(row.attraction);
        m_ball->GetGeom()->SetPos(row.ballAt);
        Body(m_ball).UpdateGeoms();
        const Click click = Run(&app::SendIntoOrbit, MakeGroup({m_ball, m_attractor}));
        EXPECT_TRUE(click.menusOpen);
        for (const GeomEntityPtr& shape : {GeomEntityPtr(m_ball), GeomEntityPtr(m_attractor)})
        {
            EXPECT_EQ(Vec2(0, 0), Body(shape).m_vel);
            EXPECT_TRUE(math::IsFinite(Body(shape).m_vel));
        }
        // The action left the pop-up open. If it stayed, the next row would find a menu open even
        // if its own click had closed one.
        m_gui.CloseMenus();
    }
}

// No partner is met at its own place: attraction has no direction there.
TEST_F(OrbitTest, APlaneOfInfiniteMassNeverGivesASpeedThatIsNotFinite)
{
    // The ground and both balls attract, so a pair with the plane can come up. Its infinite mass
    // would then enter the shared velocity, where a quotient such as infinity over infinity is not
    // a number.
    const auto ground = MakeGround();
    ground->GetGeom()->SetAttraction(5);
    m_scene.AddEntity(ground);
    m_ball->GetGeom()->SetAttraction(5);
    Run(&app::SendIntoOrbit, MakeGroup({m_ball, ground}));
    for (const GeomEntityPtr& shape : {GeomEntityPtr(m_ball), GeomEntityPtr(m_attractor)})
        EXPECT_TRUE(math::IsFinite(Body(shape).m_vel));
}

TEST_F(OrbitTest, TheSimulationKeepsTheOrbitAroundAFixedAttractor)
{
    // The attractor is glued to the background first, and the momentum is left out of the check
    // because the background takes up the reaction.
    ExpectOrbitKept(true);
}

TEST_F(OrbitTest, TheSimulationKeepsTheOrbitOfTwoFreeBalls)
{
    // Both balls move here, so the distance is measured between two moving centres and the total
    // momentum is compared too.
    ExpectOrbitKept(false);
}

} // namespace
} // namespace apptest
