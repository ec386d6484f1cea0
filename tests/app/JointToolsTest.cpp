/*
 * Drives the hinge, fixed joint, pen and spring tools with made-up input and checks the entities,
 * simulation joints and undo steps that come out. World points become GUI points, go into a tool's
 * click or drag handlers, and the results are read back from the scene, the simulation and the
 * undo step names. Failures are provoked by entities that throw while the scene adds them, steered
 * by one global flag that has to be set before the click and cleared after it. The spring tests
 * share a pair of boxes and walk the tool through press, update and release in that order.
 */
#include "ToolFixture.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/tools/BoxTool.h"
#include "app/tools/FixJointTool.h"
#include "app/tools/HingeTool.h"
#include "app/tools/HookTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/SpringTool.h"
#include "app/tools/Tools.h"
#include "input/KeyEvent.h"
#include "math/Math.h"
#include "physics/body/Box.h"
#include "physics/body/WorldGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace
{

using math::Vec2;

const int kLeft = input::Key::MOUSE_LEFT;
const int kRight = input::Key::MOUSE_RIGHT;
const int kEscape = 27;

class JointToolsTest : public apptest::ToolTest
{
protected:
    // A unit box at the origin, a hinge and a pen on it.
    util::SharedPtr<app::BoxEntity> AddBox(float angle = 0)
    {
        const auto box = AddedBox(Vec2(0, 0));
        box->GetGeom()->SetAngle(angle);
        return box;
    }
    // Puts the hinge into the scene without a tool, so no step name is left behind; the rows that
    // expect an empty step rely on that. Both ends get the same point.
    app::EntityPtr AddHinge(const Vec2& at)
    {
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.3f));
        hinge->AttachToGeoms(at, at);
        m_scene.AddEntity(hinge);
        return hinge;
    }
    app::EntityPtr AddTracer(const Vec2& at)
    {
        const util::SharedPtr<app::TracerEntity> tracer(new app::TracerEntity(0.3f));
        tracer->AttachAt(at);
        m_scene.AddEntity(tracer);
        return tracer;
    }
    static input::ClickEvent Click(const Vec2& world, int key = kLeft, int count = 1)
    {
        return input::ClickEvent(ToGUI(world), key, count);
    }
    // What a failed edit must leave alone: the entities in order, the bodies with their shape
    // counts, the world body's shapes and the constraints.
    std::string SceneState() const
    {
        std::ostringstream state;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            state << entity->GetEntityID() << " ";
        state << "| bodies";
        for (const physics::BodyPtr& body : m_sim.GetSolidBodies())
            state << " " << body->GetGeoms().size();
        state << " | constraints " << m_sim.GetConstraints().size() << " joints "
              << m_sim.GetJoints().size();
        return state.str();
    }
};

// Picks what Refused throws: an int when true, a std::runtime_error when false. It is read at the
// moment of the throw, so a test sets it around a single click and resets it, or later tests would
// get the wrong kind.
bool g_foreign = false;

// An entity of the kind that joins the simulation and then fails when the scene adds it.
template <class Kind> class Refused : public Kind
{
public:
    explicit Refused(math::real size) : Kind(size) {}
    void AddToSimulation() override
    {
        // The base class goes first so that the joint or weld really exists when the exception
        // comes; throwing earlier would leave the tool nothing to take back.
        Kind::AddToSimulation();
        // Joining the simulation while not in the scene succeeds. Only an entity the scene already
        // lists throws, which puts the failure in the middle of the scene's adding it.
        if (!app::Scene::GetInstance()->HasEntity(app::EntityPtr(this)))
            return;
        // An int is no std::exception, so a handler for that class does not catch it and there is
        // no message to read from it.
        if (g_foreign)
            throw 7;
        throw std::runtime_error("refused");
    }
};

// MakeJoint is the only thing replaced, so the inherited click handling runs unchanged and merely
// receives a joint that throws.
class RefusedHingeTool : public app::HingeTool
{
protected:
    app::JointEntityPtr MakeJoint(math::real size) const override
    {
        return app::JointEntityPtr(new Refused<app::HingeEntity>(size));
    }
};

class RefusedFixJointTool : public app::FixJointTool
{
protected:
    app::JointEntityPtr MakeJoint(math::real size) const override
    {
        return app::JointEntityPtr(new Refused<app::FixJointEntity>(size));
    }
};

// HookTool takes the entity's type as a template argument, so the failing pen comes in there and
// not through a factory method as with the joints.
class RefusedTracerTool : public app::HookTool<Refused<app::TracerEntity>>
{
public:
    RefusedTracerTool() : app::HookTool<Refused<app::TracerEntity>>("UndoTracer", false) {}
    util::String GetName() const override { return "refused"; }
};

// What lies under the click. BACKGROUND means that no box is made at all; the last two put a hinge
// or a pen on the box at the very point that is clicked.
enum Target
{
    BOX,
    BACKGROUND,
    HINGE_ON_BOX,
    TRACER_ON_BOX,
};

TEST_F(JointToolsTest, ASingleLeftClickOnAShapePlacesTheJointOrPen)
{
    const Vec2 point(0.1f, 0.1f);
    app::HingeTool hinge;
    app::FixJointTool fixJoint;
    app::TracerTool tracer;
    const struct
    {
        const char* name;
        app::Tool& tool;
        Target target;
        int key;
        int count;
        // Whether the event reaches the tool already marked as handled.
        bool handledBefore;
        // The name of the undo step the click must record. An empty text means that the click must
        // make nothing, and the loop derives its other expectations from that.
        const char* step;
    } rows[] = {
        {"hinge on a box", hinge, BOX, kLeft, 1, false, "UndoHinge"},
        {"hinge on the background", hinge, BACKGROUND, kLeft, 1, false, ""},
        {"hinge on a hinge", hinge, HINGE_ON_BOX, kLeft, 1, false, ""},
        {"hinge on a pen", hinge, TRACER_ON_BOX, kLeft, 1, false, ""},
        {"hinge by a double click", hinge, BOX, kLeft, 2, false, ""},
        {"hinge by a right click", hinge, BOX, kRight, 1, false, ""},
        {"hinge by a handled click", hinge, BOX, kLeft, 1, true, ""},
        {"fixed joint on a box", fixJoint, BOX, kLeft, 1, false, "UndoFixate"},
        {"fixed joint on the background", fixJoint, BACKGROUND, kLeft, 1, false, ""},
        {"fixed joint on a hinge", fixJoint, HINGE_ON_BOX, kLeft, 1, false, ""},
        {"fixed joint on a pen", fixJoint, TRACER_ON_BOX, kLeft, 1, false, ""},
        {"fixed joint by a double click", fixJoint, BOX, kLeft, 2, false, ""},
        {"fixed joint by a right click", fixJoint, BOX, kRight, 1, false, ""},
        {"fixed joint by a handled click", fixJoint, BOX, kLeft, 1, true, ""},
        {"pen on a box", tracer, BOX, kLeft, 1, false, "UndoTracer"},
        {"pen on the background", tracer, BACKGROUND, kLeft, 1, false, ""},
        {"pen on a hinge", tracer, HINGE_ON_BOX, kLeft, 1, false, "UndoTracer"},
        {"pen on a pen", tracer, TRACER_ON_BOX, kLeft, 1, false, ""},
        {"pen by a double click", tracer, BOX, kLeft, 2, false, ""},
        {"pen by a right click", tracer, BOX, kRight, 1, false, ""},
        {"pen by a handled click", tracer, BOX, kLeft, 1, true, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Restart();
        util::SharedPtr<app::BoxEntity> box;
        // The pointer stays null for BACKGROUND. It is dereferenced further down only in rows that
        // make something, and none of those has this target.
        if (row.target != BACKGROUND)
            box = AddBox();
        if (row.target == HINGE_ON_BOX)
            AddHinge(point);
        if (row.target == TRACER_ON_BOX)
            AddTracer(point);
        // Counted after the set-up, so the box and a hinge or pen on it are not mistaken for the
        // tool's work.
        const size_t before = m_scene.m_entityList.size();
        const input::ClickEvent click = Click(point, row.key, row.count);
        click.SetHandled(row.handledBefore);
        row.tool.OnClick(click);
        const bool made = *row.step != 0;
        EXPECT_EQ(row.step, NewSteps());
        // A click the tool takes ends up handled. One it leaves keeps the mark it came with, so an
        // unhandled click stays open to others.
        EXPECT_EQ(made || row.handledBefore, click.handled);
        ASSERT_EQ(before + (made ? 1 : 0), m_scene.m_entityList.size());
        // Without a new entity the last one in the list belongs to the set-up, and the checks
        // below would look at the wrong thing.
        if (!made)
            continue;
        const app::EntityPtr added = m_scene.m_entityList.back();
        // The cast tells joints from pens: hinges and fixed joints are JointEntity objects, a pen
        // takes the other branch.
        if (const auto* joint = dynamic_cast<const app::JointEntity*>(added.Get()))
        {
            EXPECT_EQ(box->GetGeom(), joint->m_geoms[0]) << "the shape, then the world";
            EXPECT_EQ(m_sim.GetWorldGeom().Get(), joint->m_geoms[1].Get());
            EXPECT_NEAR(0, (joint->m_worldPos[0] - point).Length(), 1e-6f);
            // Compared exactly, unlike the line before: both ends start at one and the same point,
            // while the click itself has gone through GUI coordinates and may be off by rounding.
            EXPECT_EQ(joint->m_worldPos[0], joint->m_worldPos[1]);
            EXPECT_EQ(app::App::GetInstance()->GetCentimeter(), joint->m_size);
        }
        else
        {
            const auto* pen = dynamic_cast<const app::TracerEntity*>(added.Get());
            ASSERT_TRUE(pen);
            // Holds for the pen placed on a hinge too: it attaches to the box beneath, not to the
            // hinge.
            EXPECT_EQ(box->GetGeom(), pen->GetGeom());
            EXPECT_NEAR(0, (pen->GetPos() - point).Length(), 1e-6f);
        }
    }
}

// Through the application: the hinge's click selects nothing, a click the tool leaves selects.
TEST_F(JointToolsTest, AClickTheHingeToolTakesSelectsNothing)
{
    const auto box = AddBox();
    app::Tools& tools = *app::Tools::GetInstance();
    tools.SelectTool(tools.GetHingeTool());
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    gui.OnClick(Click(Vec2(0.1f, 0.1f)));
    EXPECT_EQ(1u, EntitiesOf<app::HingeEntity>().size());
    EXPECT_TRUE(m_scene.m_selection->m_entities.empty());
    gui.OnClick(Click(Vec2(0.1f, 0.1f), kLeft, 2));
    EXPECT_EQ(1u, EntitiesOf<app::HingeEntity>().size());
    EXPECT_FALSE(m_scene.m_selection->m_entities.empty()) << "the double click picks";
    // Two clicks but one step: picking an entity by the double click records none.
    EXPECT_EQ("UndoHinge", NewSteps());
    // The chosen tool is kept in a singleton, so the hinge tool is swapped out before the test
    // ends.
    tools.SelectTool(tools.GetSketchTool());
}

// The weld and the hinge's constraint go with the step.
TEST_F(JointToolsTest, OneUndoPutsBackTheSceneBeforeEachJointOrPen)
{
    app::HingeTool hinge;
    app::FixJointTool fixJoint;
    app::TracerTool tracer;
    for (app::Tool* tool : std::vector<app::Tool*>{&hinge, &fixJoint, &tracer})
    {
        SCOPED_TRACE(tool->GetName());
        Restart();
        const auto box = AddBox();
        const std::string before = SceneState();
        const size_t entities = m_scene.m_entityList.size();
        tool->OnClick(Click(Vec2(0.1f, 0.1f)));
        // Makes sure that the click did something; otherwise undoing nothing would pass the
        // comparison below.
        ASSERT_EQ(entities + 1, m_scene.m_entityList.size());
        app::Undoer::GetInstance()->Undo();
        EXPECT_EQ(before, SceneState());
        // The state text holds shape counts only, so whether this box has left the world body is
        // asked separately.
        EXPECT_FALSE(InWorldBody(box->GetGeom()));
    }
}

TEST_F(JointToolsTest, AFixedJointOnABoxWeldsItToTheWorld)
{
    const auto box = AddBox();
    app::FixJointTool tool;
    tool.OnClick(Click(Vec2(0.1f, 0.1f)));
    EXPECT_TRUE(InWorldBody(box->GetGeom()));
}

TEST_F(JointToolsTest, APenPointsOutOfTheSurfaceNearestTheClick)
{
    const struct
    {
        const char* name;
        float boxAngle;
        // Where the click lies in the box's frame.
        Vec2 local;
        // The expected direction in the box's frame. A unit box reaches 0.5 from its middle, so
        // (0.2, 0.45) is 0.05 from the top and 0.3 from the right side: the top wins and the pen
        // points at a right angle to the x axis. (0.45, -0.1) is 0.05 from the right side, which
        // gives 0.
        float localAngle;
    } rows[] = {
        {"below the top", 0, Vec2(0.2f, 0.45f), math::kPi / 2},
        {"right of the middle", 0, Vec2(0.45f, -0.1f), 0},
        {"below the top of a turned box", 0.3f, Vec2(0.2f, 0.45f), math::kPi / 2},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Restart();
        const auto box = AddBox(row.boxAngle);
        const Vec2 point = math::TransformPoint(box->GetGeom()->GetWorldTransform(), row.local);
        app::TracerTool tool;
        tool.OnClick(Click(point));
        const auto pens = EntitiesOf<app::TracerEntity>();
        ASSERT_EQ(1u, pens.size());
        EXPECT_NEAR(row.boxAngle + row.localAngle, pens[0]->GetAngle(), 1e-5f);
        // True for the first row alone, where the angle can be checked as a plain direction,
        // straight up.
        if (row.localAngle > 0 && row.boxAngle == 0)
        {
            const float angle = pens[0]->GetAngle();
            EXPECT_NEAR(0, (Vec2(std::cos(angle), std::sin(angle)) - Vec2(0, 1)).Length(), 1e-6f);
        }
        // The pen turns with its box.
        box->GetGeom()->SetAngle(row.boxAngle + 0.5f);
        // For the turned box this is 0.3 + 0.5 + pi / 2, about 2.37: the pen keeps its angle
        // relative to the box.
        EXPECT_NEAR(row.boxAngle + 0.5f + row.localAngle, pens[0]->GetAngle(), 1e-5f);
    }
}

// Each joint and the pen are refused by the scene after they took effect (a weld, a
// constraint): the scene is put back as the click found it and no step is recorded.
TEST_F(JointToolsTest, AJointOrPenTheSceneRefusesLeavesTheSceneAsItWas)
{
    RefusedHingeTool hinge;
    RefusedFixJointTool fixJoint;
    RefusedTracerTool tracer;
    const struct
    {
        const char* name;
        app::Tool& tool;
        bool foreign;
        // The level of the tool's own last message: a warning from the joint tools, an error from
        // the pen tool.
        logging::LogLevel level;
        const char* message;
    } rows[] = {
        {"hinge", hinge, false, logging::LOG_WARNING, "Hinge attach failed: refused"},
        {"hinge, no standard exception", hinge, true, logging::LOG_WARNING, "Hinge attach failed."},
        {"fixed joint", fixJoint, false, logging::LOG_WARNING, "FixJointTool failed: refused"},
        {"pen", tracer, false, logging::LOG_ERROR, "HookTool failed: refused"},
        {"pen, no standard exception", tracer, true, logging::LOG_ERROR, "HookTool failed."},
    };
    // Parts of the report expected for an exception caught in HookTool: where it was caught and in
    // which function. The signature stops before the entity's type, so it does not depend on how
    // that is spelled.
    const std::string place = "app/tools/HookTool:";
    const std::string signature = "void app::HookTool<HookType>::OnClick(const "
                                  "input::ClickEvent&) [with HookType = ";
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Restart();
        m_log.Clear();
        const auto box = AddBox();
        const std::string before = SceneState();
        g_foreign = row.foreign;
        const input::ClickEvent click = Click(Vec2(0.1f, 0.1f));
        row.tool.OnClick(click);
        // Reset at once, so that the flag covers this click and nothing after it.
        g_foreign = false;
        EXPECT_EQ(before, SceneState());
        EXPECT_FALSE(InWorldBody(box->GetGeom()));
        EXPECT_FALSE(click.handled);
        EXPECT_EQ("", NewSteps());
        const util::StringList texts = m_log.Texts({row.level});
        // Has to stop the test when it fails, since back() on an empty list is undefined.
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(row.message, texts.back());
        // The joint tools are checked by their message alone; the report with place and signature
        // is looked for only with the pen tool.
        if (&row.tool != &tracer)
            continue;
        const util::StringList warnings = m_log.Texts({logging::LOG_WARNING});
        bool reported = false;
        for (const util::String& text : warnings)
            reported |= text.find(place) != std::string::npos &&
                        text.find(signature) != std::string::npos &&
                        text.find(row.foreign ? "Caught an unknown exception: "
                                              : "Caught exception: refused, ") == 0;
        EXPECT_TRUE(reported) << testing::PrintToString(warnings);
    }
}

// The fixed joint tool turns a std::exception into a warning, but an int leaves OnClick and
// reaches the caller. That is why the table above has no such row for it.
TEST_F(JointToolsTest, AFixedJointPassesOnExceptionsOfOtherKinds)
{
    AddBox();
    RefusedFixJointTool tool;
    g_foreign = true;
    EXPECT_THROW(tool.OnClick(Click(Vec2(0.1f, 0.1f))), int);
    g_foreign = false;
    EXPECT_EQ("", NewSteps());
}

class SpringToolTest : public JointToolsTest
{
protected:
    // Box A at (0, 0), box B at (3, 0), both unit boxes.
    SpringToolTest() : m_a(AddedBox(Vec2(0, 0))), m_b(AddedBox(Vec2(3, 0))) {}

    // Pressed at one world point, the pointer at the other for a frame, released there.
    void DragSpring(const Vec2& from, const Vec2& to)
    {
        m_tool->OnDragStart(DragAt(ToGUI(from), ToGUI(from)));
        SetMouse(ToGUI(to));
        // The pointer has moved by now, so this update lets the preview's free end follow before
        // the release.
        m_tool->Update(0.01f);
        m_tool->OnDragEnd(DragAt(ToGUI(from), ToGUI(to)));
    }
    std::vector<util::SharedPtr<app::SpringEntity>> Springs() const
    {
        return EntitiesOf<app::SpringEntity>();
    }

    // Members are initialized in the order of declaration, so box A enters the scene before box B.
    const util::SharedPtr<app::BoxEntity> m_a;
    const util::SharedPtr<app::BoxEntity> m_b;
    const app::SpringToolPtr m_tool{new app::SpringTool};
};

TEST_F(SpringToolTest, ASpringGoesFromTheShapeUnderThePressToTheOneUnderTheRelease)
{
    // The world's shape stands for the background: a spring end released over no box is attached
    // to it.
    const physics::GeomPtr world(m_sim.GetWorldGeom().Get());
    const struct
    {
        const char* name;
        Vec2 from;
        Vec2 to;
        // Both rows that make nothing have their two ends on one shape, either box A or the world.
        // Their expected shapes stay empty because they are never compared.
        bool made;
        physics::GeomPtr geom0;
        physics::GeomPtr geom1;
    } rows[] = {
        {"box A to box B", Vec2(0.2f, 0.1f), Vec2(2.9f, -0.2f), true, m_a->GetGeom(),
         m_b->GetGeom()},
        {"background to box B", Vec2(1.5f, 2), Vec2(3, 0.3f), true, world, m_b->GetGeom()},
        {"box A to the background", Vec2(0, 0), Vec2(1.5f, 2), true, m_a->GetGeom(), world},
        {"within box A", Vec2(-0.3f, 0), Vec2(0.3f, 0.2f), false, {}, {}},
        {"background to background", Vec2(1.5f, 2), Vec2(1.5f, -2), false, {}, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The rows share one scene and springs pile up in it, so steps and springs are counted
        // anew for each row.
        MarkSteps();
        const size_t before = Springs().size();
        DragSpring(row.from, row.to);
        EXPECT_FALSE(m_tool->GetPreview());
        EXPECT_FALSE(m_tool->IsDragging());
        EXPECT_EQ(row.made ? "UndoSpring" : "", NewSteps());
        ASSERT_EQ(before + (row.made ? 1 : 0), Springs().size());
        if (!row.made)
            continue;
        // The vector returned by Springs() is gone after this line; the spring lives on because
        // the scene's list holds it too.
        const app::SpringEntity& spring = *Springs().back();
        EXPECT_EQ(row.geom0, spring.m_geoms[0]);
        EXPECT_EQ(row.geom1, spring.m_geoms[1]);
        EXPECT_NEAR(0, (spring.m_worldPos[0] - row.from).Length(), 1e-5f);
        EXPECT_NEAR(0, (spring.m_worldPos[1] - row.to).Length(), 1e-5f);
        // It starts slack: its rest length, also as the default, is the distance of its ends.
        const float distance = (row.to - row.from).Length();
        // From box A to the background the ends are (0, 0) and (1.5, 2), which gives a length of
        // 2.5.
        EXPECT_NEAR(distance, spring.GetLength(), 1e-5f);
        EXPECT_EQ(spring.GetLength(), spring.GetLengthAttrib()->GetDefaultValue());
        EXPECT_TRUE(m_sim.HasJoint(spring.m_spring));
    }
}

TEST_F(SpringToolTest, OneUndoTakesTheSpringAway)
{
    const std::string before = SceneState();
    DragSpring(Vec2(0, 0), Vec2(3, 0));
    ASSERT_EQ(1u, Springs().size());
    app::Undoer::GetInstance()->Undo();
    EXPECT_EQ(before, SceneState());
    EXPECT_TRUE(Springs().empty());
}

TEST_F(SpringToolTest, ThePreviewFollowsItsStartShapeAndThePointer)
{
    const Vec2 press(0.2f, 0.1f);
    m_tool->OnDragStart(DragAt(ToGUI(press), ToGUI(press)));
    const auto preview = m_tool->GetPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(0, preview->GetLength()) << "both ends at the press";
    EXPECT_FALSE(m_sim.HasJoint(preview->m_spring));
    SetMouse(ToGUI(Vec2(3, 0.4f)));
    m_tool->Update(0.01f);
    // The point (3, 0.4) is inside box B, which spans 2.5 to 3.5 across and -0.5 to 0.5 upwards,
    // so the free end takes that shape.
    EXPECT_EQ(m_b->GetGeom(), preview->m_geoms[1]);
    // Box A falls a unit while the pointer stands still.
    m_a->GetGeom()->SetPos(Vec2(0, -1));
    // Needed although the pointer has not moved: the update is what carries the first end along
    // with box A, from (0.2, 0.1) to (0.2, -0.9).
    m_tool->Update(0.01f);
    EXPECT_NEAR(0, (preview->m_worldPos[0] - Vec2(0.2f, -0.9f)).Length(), 1e-5f);
    EXPECT_NEAR(0, (preview->m_worldPos[1] - Vec2(3, 0.4f)).Length(), 1e-5f);
    // The ends are now 2.8 apart across and 1.3 in height, so the length is about 3.09.
    EXPECT_NEAR((Vec2(3, 0.4f) - Vec2(0.2f, -0.9f)).Length(), preview->GetLength(), 1e-5f);
    EXPECT_FALSE(m_sim.HasJoint(preview->m_spring)) << "the preview acts on nothing";
    // Boxes A and B are among the six; a preview added to the scene would make it seven.
    EXPECT_EQ(6u, m_scene.m_entityList.size()) << "the preview stays out of the scene";
}

TEST_F(SpringToolTest, EscapeDropsThePreviewWithoutAStep)
{
    m_tool->OnDragStart(DragAt(ToGUI(Vec2(0, 0)), ToGUI(Vec2(0, 0))));
    SetMouse(ToGUI(Vec2(3, 0)));
    m_tool->Update(0.01f);
    input::KeyEvent escape(kEscape, 0, true, Vec2());
    m_tool->OnKey(escape);
    EXPECT_TRUE(escape.handled);
    EXPECT_FALSE(m_tool->GetPreview());
    EXPECT_FALSE(m_tool->IsDragging());
    // The release still arrives after the key. From box A to box B it would normally make a
    // spring, so this shows that the dropped drag stays dropped.
    m_tool->OnDragEnd(DragAt(ToGUI(Vec2(0, 0)), ToGUI(Vec2(3, 0))));
    EXPECT_TRUE(Springs().empty());
    EXPECT_EQ("", NewSteps());
}

} // namespace
