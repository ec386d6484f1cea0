/*
 * Runs whole brush strokes on a small scene and checks the polygons they leave, the undo steps
 * they record and the state of the tool. The fixture stands in for the application: a pointer move
 * goes to the global input object, then the tool's update reads it and, while a drag is on, lays a
 * stamp. A stroke therefore needs the pointer placed before the press, one frame for each stamp,
 * and a release or Escape to finish it. Results are mostly judged by probing points and by asking
 * whether an entity is still in the scene, since a merge or an erase replaces the entity it
 * changes.
 */
#include "StrokeFixture.h"

#include "app/entities/FiniteGeomEntity.h"
#include "app/scene/Group.h"
#include "app/tools/CSGBrushTool.h"
#include "input/Tablet.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Polygon.h"
#include "script/Objects.h"
#include "script/ValueConversions.h"
#include "support/FakeClock.h"
#include "support/FakeWintab.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using apptest::HeldKeys;
using math::Vec2;
using testsupport::FakeWintab;

const int kLeft = input::Key::MOUSE_LEFT;
const int kRight = input::Key::MOUSE_RIGHT;
const int kMiddle = input::Key::MOUSE_MIDDLE;
const int kEscape = 27;
// The brush's radius in world units in these tests.
const float kRadius = 0.1f;

// The brush in the strokes' view with a radius of kRadius world units; frames move the
// pointer and run the tool's update, as the application does once a frame.
class CSGBrushToolTest : public apptest::StrokeTest
{
protected:
    // The tool exists by now, because members are initialised before the constructor's body runs.
    // Googletest builds a new fixture for each test, so each starts at this radius whatever an
    // earlier one set.
    CSGBrushToolTest() { SetRadius(kRadius); }

    void SetRadius(float world)
    {
        // The variable counts centimetres and GetBrushRadius multiplies by the world size of one,
        // so the division here cancels out. If a centimetre were 0.05 units, a radius of 0.1 would
        // be stored as 2.
        m_tool->FindVariable("radius")->SetValue(script::ToObject(world / m_app.GetCentimeter()));
    }
    void Set(const char* name, bool on)
    {
        // The name has to belong to one of the tool's boolean variables, as the variable found is
        // used at once.
        m_tool->FindVariable(name)->SetValue(script::ToObject(on));
    }
    // This setting lives in the application's shared defaults and not in the tool, so it outlasts
    // a test; whoever turns it on has to turn it off again.
    static void SetGlueToWorld(bool on)
    {
        app::Defaults::GetInstance()->FindVariable("glueToWorld")->SetValue(script::ToObject(on));
    }
    void Point(const Vec2& world) const
    {
        // Update is given nothing but a time, so the position has to reach the tool through the
        // shared input object, in GUI coordinates.
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(ToGUI(world), Vec2()));
    }
    void Frame(const Vec2& world) const
    {
        // The pointer moves first; the other way round the stamp would fall where the pointer was
        // a frame ago.
        Point(world);
        m_tool->Update(0.02f);
    }
    // Hovers at the first point, presses there, lays a stamp at every point, releases at the
    // last one.
    void Stroke(const std::vector<Vec2>& points, int key = kLeft) const
    {
        // This frame comes before the press, so it lays no paint. The loop visits the first point
        // again, so n points give n stamps after n + 1 updates. The list must not be empty.
        Frame(points.front());
        m_tool->OnDragStart(Drag(points.front(), key));
        for (const Vec2& point : points)
            Frame(point);
        m_tool->OnDragEnd(Drag(points.back(), key));
    }
    // Points from a to b a tenth of a unit apart.
    static std::vector<Vec2> Line(const Vec2& a, const Vec2& b)
    {
        // Rounding up keeps the spacing at or below a tenth: from (0, 0) to (4, 0.2) the length of
        // about 4.005 gives 41 steps and 42 points. The ends must differ, since the number of
        // steps is the divisor below.
        const int steps = int(std::ceil((b - a).Length() / 0.1f));
        std::vector<Vec2> points;
        for (int i = 0; i <= steps; ++i)
            points.push_back(a + (b - a) * (float(i) / float(steps)));
        return points;
    }
    static bool Inside(const app::FiniteGeomEntity& entity, const Vec2& point)
    {
        // Uses the surfaces in world coordinates, so a probe means the same place however the
        // entity's body has been moved. Any result but 1 counts as not inside.
        geom::SurfaceList surfaces;
        entity.GetWorldSurfaces(surfaces);
        return geom::PointInSurface(surfaces, point) == 1;
    }

    // The pointer is const but the tool is not, which lets const helpers such as Frame and Stroke
    // run it.
    const util::SharedPtr<app::CSGBrushTool> m_tool{new app::CSGBrushTool};
};

TEST_F(CSGBrushToolTest, ItsAttributesStartAtTheirDefaults)
{
    // A new tool is needed here, as the fixture has already changed the radius of its own.
    const app::CSGBrushTool tool;
    EXPECT_EQ(0.5f, script::ObjectToValue<float>(tool.FindVariable("radius")->GetValue()));
    for (const char* flag : {"calligraphy", "overdraw", "eraser"})
        EXPECT_FALSE(script::ObjectToValue<bool>(tool.FindVariable(flag)->GetValue())) << flag;
    EXPECT_EQ("brush", tool.GetName());
    EXPECT_FALSE(tool.AllowsSelect());
    EXPECT_EQ(0.5f * m_app.GetCentimeter(), tool.GetBrushRadius());
}

// A stroke across a 1 x 1 box at the origin, from well left of it to well right of it.
TEST_F(CSGBrushToolTest, PaintMergesWithSelectedOrOverdrawnBodiesAndIsGluedToTheRest)
{
    const struct
    {
        const char* name;
        bool selected;
        bool overdraw;
        bool boxFixed;
        bool glueToWorld;
        // Whether the box survives as the same entity. A merge puts a new polygon in its place, so
        // the box leaving the scene is the sign that paint and box became one.
        bool boxKept;
        bool paintFixed;
    } rows[] = {
        {"an unselected body keeps the paint apart, glued to it", false, false, false, false, true,
         false},
        {"a selected body grows", true, false, false, false, false, false},
        {"overdraw merges an unselected body", false, true, false, false, false, false},
        {"a body fixed to the world fixes the paint", false, false, true, false, true, true},
        {"glueToWorld fixes the paint and the body", false, false, false, true, true, true},
    };
    for (const auto& row : rows)
    {
        ClearForNextRow();
        const auto box = AddedBox(Vec2(0, 0));
        if (row.selected)
            m_scene.m_selection->Add(box);
        // The group is needed for this call alone; the box stays fixed to the world after the
        // temporary has gone.
        if (row.boxFixed)
            app::GroupPtr(new app::Group(app::EntityPtr(box)))->GlueToWorld();
        Set("overdraw", row.overdraw);
        SetGlueToWorld(row.glueToWorld);
        // Marks where the row's own steps begin, so that Steps(before) leaves out whatever the
        // preparation recorded.
        const size_t before = apptest::UndoNames().size();
        Stroke(Line(Vec2(-1.5f, 0), Vec2(1.5f, 0)));
        // Put back before the checks, because a failing ASSERT leaves the test at once and would
        // hand the setting on to later tests.
        SetGlueToWorld(false);

        EXPECT_EQ(row.boxKept, m_scene.HasEntity(box)) << row.name;
        const std::vector<app::PolyEntityPtr> polygons = Polygons();
        ASSERT_EQ(1u, polygons.size()) << row.name;
        const app::PolyEntityPtr paint = polygons[0];
        EXPECT_TRUE(Inside(*paint, Vec2(-1.4f, 0)) && Inside(*paint, Vec2(1.4f, 0))) << row.name;
        // The point (0, 0.4) lies in the box, which reaches up to 0.5, but well beyond the brush's
        // 0.1 from the stroke. The paint covers it just when it has merged with the box.
        EXPECT_EQ(!row.boxKept, Inside(*paint, Vec2(0, 0.4f))) << row.name;
        if (row.boxKept)
        {
            // Being glued together shows as sharing one body.
            EXPECT_EQ(box->GetBody(), paint->GetBody()) << row.name;
        }
        const bool fixed = paint->GetBody() == m_sim.GetWorldBody();
        EXPECT_EQ(row.paintFixed, fixed) << row.name;
        EXPECT_EQ(std::vector<std::string>{"UndoCSGBrush"}, Steps(before)) << row.name;
        // A single undo has to remove the paint and bring back the very box that a merge replaced.
        app::Undoer::GetInstance()->Undo();
        EXPECT_TRUE(Polygons().empty()) << row.name;
        EXPECT_TRUE(m_scene.HasEntity(box)) << row.name;
    }
    Set("overdraw", false);
}

// Two 1 x 1 boxes, "first" added before "second"; nothing is selected. Without overdraw
// the stroke erodes one body only, even where it later runs over the other.
TEST_F(CSGBrushToolTest, AnEraseStrokeErodesTheBodyChosenAtThePressOrEveryBodyWithOverdraw)
{
    // In the second row the boxes end at x = -0.05 and begin at x = 0.05, so the pointer at 0 is
    // in neither while the brush of radius 0.1 touches both. The second box, added last, is chosen
    // and stays chosen although the stroke then runs left across the first.
    const struct
    {
        const char* name;
        Vec2 first;
        Vec2 second;
        std::vector<Vec2> stroke;
        bool overdraw;
        bool firstEroded;
        bool secondEroded;
    } rows[] = {
        {"the body under the pointer at the press", Vec2(0, 0), Vec2(3, 0),
         Line(Vec2(0, 0), Vec2(3.8f, 0)), false, true, false},
        {"else the last of the bodies the brush touches there", Vec2(-0.55f, 0), Vec2(0.55f, 0),
         Line(Vec2(0, 0), Vec2(-1.5f, 0)), false, false, true},
        {"else the body a stamp reaches first", Vec2(0, 0), Vec2(2, 0),
         Line(Vec2(-2, 0), Vec2(3, 0)), false, true, false},
        {"overdraw erodes everything the stroke passes", Vec2(0, 0), Vec2(3, 0),
         Line(Vec2(0, 0), Vec2(3.8f, 0)), true, true, true},
    };
    for (const auto& row : rows)
    {
        ClearForNextRow();
        const auto first = AddedBox(row.first);
        const auto second = AddedBox(row.second);
        Set("overdraw", row.overdraw);
        const size_t before = apptest::UndoNames().size();
        Stroke(row.stroke, kRight);
        // An eroded box is replaced by polygons, so its absence from the scene is what shows the
        // erosion.
        EXPECT_EQ(row.firstEroded, !m_scene.HasEntity(first)) << row.name;
        EXPECT_EQ(row.secondEroded, !m_scene.HasEntity(second)) << row.name;
        math::real area = 0;
        for (const app::PolyEntityPtr& piece : Polygons())
            area += piece->GetGeom()->Area();
        // Each box has area 1, so the pieces must total less than the number of eroded boxes. The
        // margin of 0.001 rejects a polygon that merely replaced a box without losing anything; an
        // untouched box is no polygon and does not enter the sum.
        EXPECT_LT(area, float(row.firstEroded + row.secondEroded) - 0.001f) << row.name;
        EXPECT_EQ(std::vector<std::string>{"UndoCSGBrushErase"}, Steps(before)) << row.name;
    }
    Set("overdraw", false);
}

// The selection is what an erase works on, wherever the stroke begins.
TEST_F(CSGBrushToolTest, AnEraseStrokeKeepsToTheSelectionAndItsPieces)
{
    // The stroke begins at the centre of this box, which would make it the target if nothing were
    // selected.
    const auto free = AddedBox(Vec2(0, 0));
    const auto selected = AddedBox(Vec2(3, 0));
    m_scene.m_selection->Add(selected);
    Stroke(Line(Vec2(0, 0), Vec2(4, 0.2f)), kRight);
    EXPECT_TRUE(m_scene.HasEntity(free));
    EXPECT_FALSE(m_scene.HasEntity(selected));
    // The stroke splits the box: both pieces are eroded further as it goes on.
    EXPECT_EQ(2u, Polygons().size());
    // The probes lie on the stroke's line, where y is x / 20, near the left side, in the middle
    // and near the right side of a box spanning x 2.5 to 3.5. A piece that stopped being eroded
    // after the split would still cover one of them.
    for (const app::PolyEntityPtr& piece : Polygons())
        for (const Vec2& on : {Vec2(2.6f, 0.13f), Vec2(3, 0.15f), Vec2(3.4f, 0.17f)})
            EXPECT_FALSE(Inside(*piece, on)) << on.x;
    EXPECT_EQ(std::vector<std::string>{"UndoCSGBrushErase"}, Steps());
}

// One stamp a frame where the pointer rests lays the same circle again and again.
TEST_F(CSGBrushToolTest, AStillPointerRepeatsIdenticalStamps)
{
    Frame(Vec2(1, 1));
    m_tool->OnDragStart(Drag(Vec2(1, 1)));
    Frame(Vec2(1, 1));
    // The polygon is there after the first frame of the drag, before any release.
    ASSERT_EQ(1u, Polygons().size());
    const float area = Polygons()[0]->GetGeom()->Area();
    // The exact circle has an area of about 0.0314; the stamp is a polygon, which is slightly
    // smaller.
    EXPECT_NEAR(M_PI * kRadius * kRadius, area, 0.001);
    for (int frame = 0; frame < 5; ++frame)
        Frame(Vec2(1, 1));
    ASSERT_EQ(1u, Polygons().size());
    EXPECT_NEAR(area, Polygons()[0]->GetGeom()->Area(), 1e-5f);
    m_tool->OnDragEnd(Drag(Vec2(1, 1)));
    EXPECT_EQ(std::vector<std::string>{"UndoCSGBrush"}, Steps());
}

// While Shift is held the pointer wanders above and below; at its release one stamp sweeps
// straight from the last stamp to the pointer.
TEST_F(CSGBrushToolTest, ShiftPausesTheStrokeAndItsReleaseSweepsStraight)
{
    Frame(Vec2(0, 0));
    m_tool->OnDragStart(Drag(Vec2(0, 0)));
    Frame(Vec2(0, 0));
    // Kept to compare identity later: during the pause the scene must hold this very entity and
    // not a new one of the same shape.
    const app::PolyEntityPtr dot = m_tool->GetStrokeEntity();
    ASSERT_TRUE(dot);
    {
        // Shift counts as held for as long as this object lives, so the closing brace is the
        // release.
        const HeldKeys shift({apptest::kShift});
        for (const Vec2& wander : {Vec2(0.5f, 1), Vec2(1, -1), Vec2(2, 0)})
            Frame(wander);
        EXPECT_EQ(dot, m_tool->GetStrokeEntity());
        EXPECT_EQ(std::vector<app::PolyEntityPtr>{dot}, Polygons());
    }
    // The first frame without Shift lays the sweep from (0, 0) to (2, 0), although the pointer
    // already arrived there during the pause.
    Frame(Vec2(2, 0));
    m_tool->OnDragEnd(Drag(Vec2(2, 0)));
    ASSERT_EQ(1u, Polygons().size());
    const app::PolyEntityPtr line = Polygons()[0];
    for (const Vec2& on : {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0)})
        EXPECT_TRUE(Inside(*line, on)) << on.x;
    // The first two are places the pointer visited under Shift; the third lies between them and
    // the line, beyond the brush's reach.
    for (const Vec2& off : {Vec2(0.5f, 1), Vec2(1, -1), Vec2(1, 0.5f)})
        EXPECT_FALSE(Inside(*line, off)) << off.x << " " << off.y;
}

// Escape ends the stroke where it is: the paint stays and is one step that undo takes back.
TEST_F(CSGBrushToolTest, EscapeKeepsThePaintAsOneStep)
{
    Frame(Vec2(0, 0));
    m_tool->OnDragStart(Drag(Vec2(0, 0)));
    for (const Vec2& point : Line(Vec2(0, 0), Vec2(1, 0)))
        Frame(point);
    const input::KeyEvent escape = Key(kEscape, true, Vec2(1, 0));
    m_tool->OnKey(escape);
    // The handled mark shows that the tool has used the key itself.
    EXPECT_TRUE(escape.handled);
    EXPECT_FALSE(m_tool->IsDragging());
    ASSERT_EQ(1u, Polygons().size());
    EXPECT_EQ(std::vector<std::string>{"UndoCSGBrush"}, Steps());
    // Nothing more is laid, recorded or undone by what follows.
    Frame(Vec2(3, 3));
    // The button is still down when Escape is pressed, so its release arrives later and must
    // neither record a second step nor touch the paint.
    m_tool->OnDragEnd(Drag(Vec2(3, 3)));
    m_tool->Cancel();
    EXPECT_EQ(1u, Polygons().size());
    EXPECT_EQ(std::vector<std::string>{"UndoCSGBrush"}, Steps());
    app::Undoer::GetInstance()->Undo();
    EXPECT_TRUE(Polygons().empty());
    app::Undoer::GetInstance()->Redo();
    EXPECT_EQ(1u, Polygons().size());
}

// Every finished stroke is a step, also one that erased nothing; a press that starts no
// stroke records none.
TEST_F(CSGBrushToolTest, TheButtonThePenAndEraserChooseTheModeAndEveryStrokeIsAStep)
{
    // The rows follow one rule: a stroke erases when the right button differs from "eraser set or
    // pen reversed". The sixth row tells this from three independent flips, since right button,
    // setting and pen would then flip three times and erase, yet it draws.
    const struct
    {
        const char* name;
        int key;
        bool eraser;
        bool penReversed;
        std::vector<int> heldKeys;
        bool starts;
        bool erases;
    } rows[] = {
        {"the left button draws", kLeft, false, false, {}, true, false},
        {"the right button erases", kRight, false, false, {}, true, true},
        {"eraser: the left button erases", kLeft, true, false, {}, true, true},
        {"eraser: the right button draws", kRight, true, false, {}, true, false},
        {"the pen's eraser end erases", kLeft, false, true, {}, true, true},
        {"the pen's eraser end with eraser draws", kRight, true, true, {}, true, false},
        {"Ctrl starts nothing", kLeft, false, false, {apptest::kCtrl}, false, false},
        {"Alt starts nothing", kRight, false, false, {apptest::kAlt}, false, false},
        {"the middle button starts nothing", kMiddle, false, false, {}, false, false},
    };
    for (const auto& row : rows)
    {
        ClearForNextRow();
        FakeWintab::Device device;
        device.orientationAxes = true;
        FakeWintab driver(device);
        FakeWintab::MakeTablet();
        // The queued packet has a negative altitude, which is how the pen appears turned over to
        // its eraser end.
        if (row.penReversed)
            driver.Queue(input::wintab::Packet{1, 0, 0, 0, {0, -450, 0}});
        Set("eraser", row.eraser);
        const size_t before = apptest::UndoNames().size();
        {
            // The keys stay down through the hover, the press, the move and the release, and are
            // let go before the checks.
            const HeldKeys held(row.heldKeys);
            Frame(Vec2(5, 5));
            // Kept in a variable because the tool reports through the event's handled mark, which
            // is read after the call.
            const input::DragEvent press = Drag(Vec2(5, 5), row.key);
            m_tool->OnDragStart(press);
            EXPECT_EQ(row.starts, press.handled) << row.name;
            EXPECT_EQ(row.starts, m_tool->IsDragging()) << row.name;
            // The mode is asked for only where a stroke is running.
            if (row.starts)
            {
                EXPECT_EQ(row.erases, m_tool->IsErasing()) << row.name;
            }
            Frame(Vec2(5.5f, 5));
            // Sent also where the press started no stroke, to show that a lone release records
            // nothing.
            m_tool->OnDragEnd(Drag(Vec2(5.5f, 5), row.key));
        }
        const char* step = row.erases ? "UndoCSGBrushErase" : "UndoCSGBrush";
        EXPECT_EQ(row.starts ? std::vector<std::string>{step} : std::vector<std::string>(),
                  Steps(before))
            << row.name;
        // The scene is empty, so a drawing stroke leaves its one polygon, while an erasing stroke
        // has nothing to work on and still counts as a step.
        EXPECT_EQ(row.starts && !row.erases ? 1u : 0u, Polygons().size()) << row.name;
    }
    Set("eraser", false);
}

// The stroke's shape is carried off while the pointer rests: the next stamp starts where
// the last one lies on the shape now, so the paint stays one piece.
TEST_F(CSGBrushToolTest, AStrokeFollowsTheBodyItPaintsWhenThatMoves)
{
    Frame(Vec2(0, 0));
    m_tool->OnDragStart(Drag(Vec2(0, 0)));
    Frame(Vec2(0, 0));
    const app::PolyEntityPtr dot = m_tool->GetStrokeEntity();
    ASSERT_TRUE(dot);
    app::GroupPtr moved(new app::Group(app::EntityPtr(dot)));
    // Moves the dot half a unit up while the pointer rests at the origin. The last stamp now lies
    // at (0, 0.5), and the next has to sweep from there down to (0, 0); a plain circle at the
    // origin would reach y = 0.1 and miss the dot, which begins at 0.4, leaving two polygons.
    m_scene.TransformGroup(moved, math::TMat2D<float>(1, 0, 0, 0.5f), false);
    Frame(Vec2(0, 0));
    m_tool->OnDragEnd(Drag(Vec2(0, 0)));
    ASSERT_EQ(1u, Polygons().size());
    const app::PolyEntityPtr paint = Polygons()[0];
    for (const Vec2& on : {Vec2(0, 0), Vec2(0, 0.25f), Vec2(0, 0.5f)})
        EXPECT_TRUE(Inside(*paint, on)) << on.y;
}

// The stroke's polygons leave their collision maps for the end of the stroke.
TEST_F(CSGBrushToolTest, MapsAreBuiltWhenTheStrokeEnds)
{
    Frame(Vec2(0, 0));
    m_tool->OnDragStart(Drag(Vec2(0, 0)));
    for (const Vec2& point : Line(Vec2(0, 0), Vec2(1, 0.5f)))
        Frame(point);
    // The entity can be asked for while the drag is on. After the release the tool has let go of
    // it, so the finished polygon is looked up in the scene.
    ASSERT_TRUE(m_tool->GetStrokeEntity());
    EXPECT_FALSE(m_tool->GetStrokeEntity()->GetPolygon()->GetMesh()->MapsCalculated());
    m_tool->OnDragEnd(Drag(Vec2(1, 0.5f)));
    EXPECT_FALSE(m_tool->GetStrokeEntity());
    ASSERT_EQ(1u, Polygons().size());
    EXPECT_TRUE(Polygons()[0]->GetPolygon()->GetMesh()->MapsCalculated());
}

// Full pressure widens the brush eight times, as long as the pen's packets are recent.
TEST_F(CSGBrushToolTest, APensPressureWidensTheBrush)
{
    const float r = kRadius;
    const struct
    {
        const char* name;
        bool loads;
        bool pressureAxis;
        // Queued in this order, and the last one decides: the row 0, 1023, 512 expects the width
        // for 512, not for the highest or the average.
        std::vector<uint32_t> pressures;
        uint32_t waitMs;
        // The factor is 1 + 7 p * p, with p the pressure divided by 1023. Full pressure gives 8;
        // 512 gives p of about 0.5005 and a factor of about 2.75, so a radius of about 0.275.
        float radius;
    } rows[] = {
        {"no tablet", false, true, {1023}, 0, r},
        {"no pressure axis", true, false, {1023}, 0, r},
        {"full pressure", true, true, {1023}, 0, 8 * r},
        {"half pressure",
         true,
         true,
         {0, 1023, 512},
         0,
         r * (1 + 7 * (512.0f / 1023) * (512.0f / 1023))},
        {"no pressure", true, true, {0}, 0, r},
        {"packets a fifth of a second old", true, true, {1023}, 200, r},
    };
    for (const auto& row : rows)
    {
        // The clock stands still until it is advanced, so the packets' age is exactly the row's
        // wait, however slowly the test runs.
        testsupport::FakeClock clock(1000);
        FakeWintab::Device device;
        device.loads = row.loads;
        device.pressureAxis = row.pressureAxis;
        FakeWintab driver(device);
        input::Tablet& tablet = FakeWintab::MakeTablet();
        for (const uint32_t pressure : row.pressures)
            driver.QueueAt(10, 10, pressure);
        // Reads the packets before the clock moves on, so the wait ages a pressure that the tablet
        // already knows.
        tablet.Update();
        clock.Advance(row.waitMs);
        EXPECT_NEAR(row.radius, m_tool->GetBrushRadius(), 1e-6f) << row.name;
    }
}

} // namespace
