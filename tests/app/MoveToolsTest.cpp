/*
 * Drives the move and rotate tools with made-up drag events and checks where the shapes end up and
 * which undo steps are recorded. Tests give points in world units; Event turns them into GUI
 * coordinates, and Start, Step and End pass them to the tool and report whether it took the event.
 * A drag has to be sent in that order, each step with the point before it, because the event
 * carries the difference. Most tests loop over a table and restart the scene for each row, so that
 * the recorded steps belong to that row.
 */
#include "HeldKeys.h"
#include "ToolFixture.h"
#include "app/tools/MoveTool.h"
#include "app/tools/RotateTool.h"
#include "app/undo/Snapshot.h"
#include "input/KeyEvent.h"
#include "math/Math.h"
#include "physics/body/Plane.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using math::Vec2;

const int kLeft = input::Key::MOUSE_LEFT;
const int kRight = input::Key::MOUSE_RIGHT;
const int kEscape = 27;
// Turns degrees into radians: the tables are written in degrees, the tools and shapes use radians.
const float kDegree = math::kPi / 180;

// A move tool on a grid of the test's own.
class GridMoveTool : public app::MoveTool
{
public:
    // The function must not be empty, as calling an empty std::function throws; rows without a
    // grid therefore use a plain MoveTool.
    explicit GridMoveTool(std::function<Vec2(const Vec2&)> snap) : m_snap(std::move(snap)) {}

protected:
    // Replaces the tool's own snapping, so that the choice between two snaps is tested on a grid
    // whose corrections are known.
    Vec2 Snap(const Vec2& point) const override { return m_snap(point); }

private:
    std::function<Vec2(const Vec2&)> m_snap;
};

class MoveToolsTest : public apptest::ToolTest
{
protected:
    // One test sets the simulation running, and a fatal assertion leaves its body early. The
    // destructor runs even then.
    ~MoveToolsTest() override { m_sim.m_running = false; }

    // A drag event from the start through the previous point to the point, in world units.
    static input::DragEvent Event(const Vec2& start, const Vec2& previous, const Vec2& point,
                                  int key = kLeft)
    {
        // The movement is the difference of two converted points, so a shift in the conversion
        // cancels out and only its scale remains. The held keys are asked for as the event is
        // built, so a test's HeldKeys object must be alive at that moment.
        return input::DragEvent(ToGUI(start), ToGUI(point) - ToGUI(previous), ToGUI(point), key,
                                apptest::Held());
    }
    // All three points coincide, so a press carries no movement. The result is the flag the tool
    // sets on the event to say that it took the drag.
    static bool Start(app::Tool& tool, const Vec2& at, int key = kLeft)
    {
        const input::DragEvent event = Event(at, at, at, key);
        tool.OnDragStart(event);
        return event.handled;
    }
    static bool Step(app::Tool& tool, const Vec2& start, const Vec2& previous, const Vec2& point,
                     int key = kLeft)
    {
        const input::DragEvent event = Event(start, previous, point, key);
        tool.OnDrag(event);
        return event.handled;
    }
    // The previous point equals the release point, so letting go adds no movement of its own.
    static bool End(app::Tool& tool, const Vec2& start, const Vec2& point, int key = kLeft)
    {
        const input::DragEvent event = Event(start, point, point, key);
        tool.OnDragEnd(event);
        return event.handled;
    }
    static void PressEscape(app::Tool& tool)
    {
        tool.OnKey(input::KeyEvent(kEscape, 0, true, Vec2()));
    }
    static Vec2 PositionOf(const app::GeomEntity& entity) { return entity.GetGeom()->m_pos; }
    static float AngleOf(const app::GeomEntity& entity) { return entity.GetGeom()->GetAngle(); }
    // The default tolerance leaves room for rounding on the way through GUI units. Velocities are
    // checked with a wider one, since dividing by a short time enlarges the error.
    static void ExpectNear(const Vec2& expected, const Vec2& actual, const std::string& name,
                           float tolerance = 1e-4f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance) << name;
        EXPECT_NEAR(expected.y, actual.y, tolerance) << name;
    }
    // The length of a centimetre in world units, by which the radii given in centimetres are
    // multiplied.
    static float Centimeter() { return app::App::GetInstance()->GetCentimeter(); }
    // Zero degrees lies along positive x and 90 along positive y: radius 2 around (0, 0) at 90
    // degrees gives (0, 2).
    static Vec2 OnCircle(const Vec2& c, float radius, float degrees)
    {
        return c + Vec2(std::cos(degrees * kDegree), std::sin(degrees * kDegree)) * radius;
    }
    bool IsSelected(const app::EntityPtr& entity) const
    {
        const app::EntitySet& selected = m_scene.m_selection->m_entities;
        return selected.find(entity) != selected.end();
    }
};

// The pivot snapped or the displacement snapped, whichever needs the smaller correction;
// equal corrections take the displacement.
TEST_F(MoveToolsTest, TheMoveTakesTheSnapThatCorrectsLess)
{
    const auto whole = [](const Vec2& p) { return Vec2(std::round(p.x), std::round(p.y)); };
    // A quarter outwards beyond x = 4, a quarter back below: always the same correction.
    const auto quarter = [](const Vec2& p) { return Vec2(p.x + (p.x > 4 ? 0.25f : -0.25f), p.y); };
    // Each row presses at the box's centre, drags by the displacement and expects the box to move
    // by the offset. On the whole grid a pivot at 0.3 moved by 0.6 stands at 0.9: snapping it to 1
    // corrects by 0.1, snapping the displacement to 1 corrects by 0.4, so the pivot wins and the
    // offset is 0.7. Moved by 0.9 it stands at 1.2, the corrections are 0.2 and 0.1, and the
    // displacement wins with 1.
    const struct
    {
        const char* name;
        std::function<Vec2(const Vec2&)> snap;
        Vec2 center;
        Vec2 displacement;
        Vec2 offset;
    } rows[] = {
        {"the shipped grid passes it through", nullptr, Vec2(0.3f, 0), Vec2(1.3f, -0.7f),
         Vec2(1.3f, -0.7f)},
        {"the pivot lands nearer the grid", whole, Vec2(0.3f, 0), Vec2(0.6f, 0), Vec2(0.7f, 0)},
        {"the displacement lands nearer", whole, Vec2(0.3f, 0), Vec2(0.9f, 0), Vec2(1, 0)},
        {"equal corrections take the displacement", quarter, Vec2(8, 0), Vec2(1, 0),
         Vec2(0.75f, 0)},
    };
    // In the last row the pivot would stand at 9 and snap to 9.25, an offset of 1.25, while the
    // displacement of 1 snaps to 0.75. Both corrections are 0.25, so the expected 0.75 shows which
    // one a tie takes.
    for (const auto& row : rows)
    {
        Restart();
        const auto box = AddedBox(row.center);
        // A snap made from nullptr is an empty function and tests false, which selects the plain
        // tool.
        const util::SharedPtr<app::MoveTool> held(
            row.snap ? static_cast<app::MoveTool*>(new GridMoveTool(row.snap)) : new app::MoveTool);
        ASSERT_TRUE(Start(*held, row.center)) << row.name;
        EXPECT_TRUE(Step(*held, row.center, row.center, row.center + row.displacement)) << row.name;
        ExpectNear(row.center + row.offset, PositionOf(*box), row.name);
        // No release is sent in this test, so the drag is ended here before the next row restarts
        // the scene.
        held->Cancel();
    }
}

TEST_F(MoveToolsTest, ShiftLocksTheMoveToTheLargerAxis)
{
    // The parts are compared by length without sign: -0.5 down beats 0.2 across. In the last row
    // both are 0.3 long and the horizontal one stays.
    const struct
    {
        const char* name;
        Vec2 displacement;
        Vec2 offset;
    } rows[] = {
        {"mostly across", Vec2(0.5f, 0.2f), Vec2(0.5f, 0)},
        {"mostly down", Vec2(0.2f, -0.5f), Vec2(0, -0.5f)},
        {"equal parts keep the horizontal one", Vec2(-0.3f, 0.3f), Vec2(-0.3f, 0)},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto box = AddedBox(Vec2(0, 0));
        app::MoveTool tool;
        const apptest::HeldKeys shift({apptest::kShift});
        ASSERT_TRUE(Start(tool, Vec2(0, 0))) << row.name;
        Step(tool, Vec2(0, 0), Vec2(0, 0), row.displacement);
        ExpectNear(row.offset, PositionOf(*box), row.name);
        tool.Cancel();
    }
}

// The pointer goes from (0, 0) through (0.5, 0) to (1, 0) in 0.1 s, or rests 0.2 s before the
// release. A box glued to the world is in the group too.
TEST_F(MoveToolsTest, ReleasedWhileRunningTheGroupKeepsThePointersVelocity)
{
    // Released at 1100 ms, the pointer has covered 1 unit in 100 ms, which gives 10 units per
    // second. Released at 1300 ms it has rested for 200 ms since the last step, so the velocity is
    // 0. While paused the result is 0 however fast the pointer was.
    const struct
    {
        const char* name;
        bool running;
        uint32_t releaseAt;
        Vec2 velocity;
    } rows[] = {
        {"a fast release", true, 1100, Vec2(10, 0)},
        {"a rest of more than 0.15 s", true, 1300, Vec2(0, 0)},
        {"paused", false, 1100, Vec2(0, 0)},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto box = AddedBox(Vec2(0, 0));
        // Gives the box a motion that the start of the drag must clear, so that what it has after
        // the release comes from the pointer alone.
        box->GetBody()->m_vel = Vec2(3, 4);
        box->GetBody()->m_angVel = 2;
        const auto grounded = MakeBox(Vec2(5, 0));
        // This box's shape belongs to the world body, which must stay at rest even though one of
        // its shapes is dragged and released with the group.
        m_sim.GetWorldBody()->AddGeom(grounded->GetGeom());
        m_scene.AddEntity(grounded);
        const physics::ParticlePtr particle = MakeParticle(Vec2(0.2f, 0.2f));
        m_sim.AddParticle(particle);
        m_scene.m_selection->Add(box);
        m_scene.m_selection->Add(grounded);
        // Particles are selected apart from entities, yet the release has to give them the same
        // velocity.
        m_scene.m_selection->AddParticle(particle);
        m_sim.m_running = row.running;
        app::MoveTool tool;
        // The release velocity depends on the time between events, so the clock is set by hand;
        // real time would make the result vary from run to run.
        testsupport::FakeClock clock(1000);
        ASSERT_TRUE(Start(tool, Vec2(0, 0))) << row.name;
        EXPECT_EQ(Vec2(0, 0), box->GetBody()->m_vel) << row.name << ": from rest";
        EXPECT_EQ(0, box->GetBody()->m_angVel) << row.name;
        clock.Set(1050);
        Step(tool, Vec2(0, 0), Vec2(0, 0), Vec2(0.5f, 0));
        clock.Set(1100);
        Step(tool, Vec2(0, 0), Vec2(0.5f, 0), Vec2(1, 0));
        clock.Set(row.releaseAt);
        EXPECT_TRUE(End(tool, Vec2(0, 0), Vec2(1, 0))) << row.name;
        ExpectNear(row.velocity, box->GetBody()->m_vel, row.name, 1e-2f);
        ExpectNear(row.velocity, particle->m_vel, row.name, 1e-2f);
        EXPECT_EQ(0, box->GetBody()->m_angVel) << row.name;
        EXPECT_EQ(Vec2(0, 0), m_sim.GetWorldBody()->m_vel) << row.name << ": the world body";
        // The tool's hold must end with the drag, as a body left static would no longer move in
        // the simulation.
        EXPECT_FALSE(box->GetBody()->m_static) << row.name;
        // A single step covers the box, the shape on the world body and the particle together.
        EXPECT_EQ("UndoMove", NewSteps()) << row.name;
    }
}

// A drag that ends where it began is a step; Escape keeps the displacement and records it too.
TEST_F(MoveToolsTest, EveryMoveDragIsOneStepEvenWhenEscapeEndsIt)
{
    const struct
    {
        const char* name;
        Vec2 end;
        bool escape;
        Vec2 position;
    } rows[] = {
        {"back where it began", Vec2(0, 0), false, Vec2(0, 0)},
        {"released", Vec2(2, 1), false, Vec2(2, 1)},
        {"escaped", Vec2(2, 1), true, Vec2(2, 1)},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto box = AddedBox(Vec2(0, 0));
        app::MoveTool tool;
        ASSERT_TRUE(Start(tool, Vec2(0, 0))) << row.name;
        // The group exists only during the drag: here it holds the one box, and after the end the
        // pointer is checked to be null.
        EXPECT_EQ(1u, tool.GetActiveGroup()->m_entities.size()) << row.name;
        // Goes by way of (1, 3), so that the first row has really moved before it returns to its
        // start.
        Step(tool, Vec2(0, 0), Vec2(0, 0), Vec2(1, 3));
        Step(tool, Vec2(0, 0), Vec2(1, 3), row.end);
        if (row.escape)
            PressEscape(tool);
        else
            EXPECT_TRUE(End(tool, Vec2(0, 0), row.end)) << row.name;
        EXPECT_FALSE(tool.IsDragging()) << row.name;
        EXPECT_FALSE(tool.GetActiveGroup()) << row.name;
        ExpectNear(row.position, PositionOf(*box), row.name);
        EXPECT_FALSE(box->GetBody()->m_static) << row.name;
        EXPECT_EQ("UndoMove", NewSteps()) << row.name;
        tool.Cancel();
        EXPECT_EQ("UndoMove", NewSteps()) << row.name << ": a cancel when idle records nothing";
        // The box must return to where it stood before the press, not to the point of the last
        // step, so the recorded step has to hold the state from the start of the drag.
        app::Undoer::GetInstance()->Undo();
        ExpectNear(Vec2(0, 0), PositionOf(*box), row.name + std::string(": undone"));
    }
}

// Glued boxes a and b; c elsewhere. With Alt only the selection moves; a drag on an
// unselected box selects it first; Ctrl and empty space leave the drag to others.
TEST_F(MoveToolsTest, TheGroupIsTheSelectionWithWhatIsGluedToIt)
{
    // The press at (0, 0) lands on a. The taken column says whether the tool accepts the press,
    // the next two which of the glued boxes follow the movement of 2 upwards.
    const struct
    {
        const char* name;
        std::vector<int> keys;
        bool selectA;
        Vec2 press;
        bool taken;
        bool aMoves;
        bool bMoves;
    } rows[] = {
        {"the selection with its glued partner", {}, true, Vec2(0, 0), true, true, true},
        {"with Alt the selection alone", {apptest::kAlt}, true, Vec2(0, 0), true, true, false},
        {"an unselected box replaces the selection", {}, false, Vec2(0, 0), true, true, true},
        {"Ctrl is the clone tool's", {apptest::kCtrl}, true, Vec2(0, 0), false, false, false},
        {"empty space", {}, true, Vec2(0, 5), false, false, false},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto a = AddedBox(Vec2(0, 0));
        const auto b = AddedBox(Vec2(0.8f, 0));
        const auto c = AddedBox(Vec2(-5, 0));
        Glue(*a, *b);
        // In the third row c is selected and the press lands on a: a becomes the selection, b
        // follows through the glue and c stays where it is.
        m_scene.m_selection->Add(row.selectA ? a : c);
        app::MoveTool tool;
        {
            // The keys are held for the length of this block, so none is still down during the
            // checks or in the next row.
            const apptest::HeldKeys keys(row.keys);
            EXPECT_EQ(row.taken, Start(tool, row.press)) << row.name;
            // Step and End are sent even after a refused start, when they must move nothing and
            // record nothing.
            Step(tool, row.press, row.press, row.press + Vec2(0, 2));
            End(tool, row.press, row.press + Vec2(0, 2));
        }
        EXPECT_NEAR(row.aMoves ? 2.0f : 0.0f, PositionOf(*a).y, 1e-4f) << row.name;
        EXPECT_NEAR(row.bMoves ? 2.0f : 0.0f, PositionOf(*b).y, 1e-4f) << row.name;
        EXPECT_EQ(0, PositionOf(*c).y) << row.name;
        // Box a ends up selected if it was chosen beforehand or taken by the press. Box c would
        // stay selected only after a refused press, and the one row that starts with c has its
        // press accepted.
        EXPECT_EQ(row.taken || row.selectA, IsSelected(a)) << row.name;
        EXPECT_EQ(!row.taken && !row.selectA, IsSelected(c)) << row.name;
        EXPECT_EQ(row.taken ? "UndoMove" : "", NewSteps()) << row.name;
    }
}

TEST_F(MoveToolsTest, TheAngleWrapsKeepTheirRanges)
{
    const float pi = 3.1415927f;
    // The half wrap gives an angle above minus pi and up to pi. The full wrap takes off whole
    // turns but keeps the sign, staying less than a turn from zero. So 1.5 pi becomes -0.5 pi in
    // the first and stays as it is in the second, while 7 becomes about 0.717 in both.
    const struct
    {
        const char* name;
        float angle;
        float half;
        float full;
    } rows[] = {
        {"zero", 0, 0, 0},
        {"pi stays", pi, pi, pi},
        {"minus pi turns to pi", -pi, pi, -pi},
        {"three halves of pi", 1.5f * pi, -0.5f * pi, 1.5f * pi},
        {"past a full turn", 7, 7 - 2 * pi, 7 - 2 * pi},
        {"a full turn back", -2 * pi, 0, 0},
        {"far beyond a turn", 1e30f, app::RotateTool::WrapHalf(1e30f),
         app::RotateTool::WrapHalf(1e30f)},
        {"not a number", math::NaN(), 0, math::NaN()},
        {"infinity", math::Infinity(), 0, math::NaN()},
    };
    // The row with 1e30 takes both expected values from WrapHalf, so what it tests is that the two
    // wraps agree where neighbouring floats lie many turns apart.
    for (const auto& row : rows)
    {
        EXPECT_NEAR(row.half, app::RotateTool::WrapHalf(row.angle), 1e-5f) << row.name;
        const float full = app::RotateTool::WrapFull(row.angle);
        // EXPECT_NEAR cannot pass with a value that is not a number, so for such rows the full
        // wrap is only asked to be not finite. The half wrap turns the same input into 0.
        if (math::IsFinite(row.full))
        {
            EXPECT_NEAR(row.full, full, 1e-5f) << row.name;
        }
        else
        {
            EXPECT_FALSE(math::IsFinite(full)) << row.name << ": " << full;
        }
    }
}

// Nothing turns, and nothing is recorded, until the pointer leaves half a centimetre around
// the pivot; leaving it holds the group without turning it.
TEST_F(MoveToolsTest, TheRotationWaitsOutsideTheDeadZone)
{
    // Distances are in centimetres and lie 0.001 on either side of the limit of 0.5.
    const struct
    {
        const char* name;
        float distance;
        bool armed;
        const char* steps;
    } rows[] = {
        {"within the dead zone", 0.499f, false, ""},
        {"just outside it", 0.501f, true, "UndoRotate"},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto box = AddedBox(Vec2(0, 0), Vec2(4, 4));
        app::RotateTool tool;
        // Pressed a little beside the box's centre, because the zone is measured around the pivot
        // and not around the press.
        const Vec2 press(0.01f, 0);
        ASSERT_TRUE(Start(tool, press, kRight)) << row.name;
        EXPECT_TRUE(tool.IsDragging()) << row.name;
        // Counted after the start, so the check below sees only what the step adds: one snapshot
        // when the pointer leaves the zone, none while it stays inside.
        const size_t snapshots = app::Snapshot::CountLive();
        const Vec2 point = OnCircle(Vec2(0, 0), row.distance * Centimeter(), 30);
        // Inside the zone the step is reported as not taken, although the drag goes on and its end
        // is taken.
        EXPECT_EQ(row.armed, Step(tool, press, press, point, kRight)) << row.name;
        EXPECT_EQ(row.armed, box->GetBody()->m_static) << row.name;
        EXPECT_EQ(snapshots + (row.armed ? 1 : 0), app::Snapshot::CountLive()) << row.name;
        EXPECT_EQ(0, AngleOf(*box)) << row.name;
        EXPECT_TRUE(End(tool, press, point, kRight)) << row.name;
        EXPECT_FALSE(tool.IsDragging()) << row.name;
        // Once armed, the drag is recorded even though the angle is still 0.
        EXPECT_EQ(row.steps, NewSteps()) << row.name;
    }
}

// A box at 10 degrees, a first turning step of one degree: near the pivot, or with Shift,
// it lands on 15 degrees; farther out it follows the pointer from 10.
TEST_F(MoveToolsTest, NearThePivotTheAngleSnapsToAbsoluteSteps)
{
    // The pointer arms at 40 degrees and moves to 41, a turn of 1, so the unsnapped angle is 10 +
    // 1 = 11. With snapping the box lands on the fixed mark at 15 and not on 10 plus some step.
    const struct
    {
        const char* name;
        float radius;
        bool shift;
        float degrees;
    } rows[] = {
        {"within five centimetres", 2, false, 15},
        {"far out", 6, false, 11},
        {"far out with Shift", 6, true, 15},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto box = MakeTurnedBox(10 * kDegree, 1);
        m_scene.AddEntity(box);
        app::RotateTool tool;
        const Vec2 press(0.1f, 0.1f);
        ASSERT_TRUE(Start(tool, press, kRight)) << row.name;
        ASSERT_TRUE(tool.GetIndicator()) << row.name;
        EXPECT_NEAR(10 * kDegree, tool.GetIndicator()->angle, 1e-5f) << row.name;
        const float radius = row.radius * Centimeter();
        const Vec2 armedAt = OnCircle(Vec2(0, 0), radius, 40);
        Step(tool, press, press, armedAt, kRight);
        EXPECT_NEAR(10 * kDegree, AngleOf(*box), 1e-5f) << row.name << ": arming turns nothing";
        // Shift goes down only after the arming step, so it affects the turning step alone.
        const apptest::HeldKeys shift(row.shift ? std::vector<int>{apptest::kShift}
                                                : std::vector<int>{});
        EXPECT_TRUE(Step(tool, press, armedAt, OnCircle(Vec2(0, 0), radius, 41), kRight));
        EXPECT_NEAR(row.degrees * kDegree, AngleOf(*box), 1e-4f) << row.name;
        EXPECT_NEAR(row.degrees * kDegree, tool.GetIndicator()->angle, 1e-4f) << row.name;
        // The raw angle follows the pointer and is 11 in each row, whether or not the angle shown
        // beside it was snapped.
        EXPECT_NEAR(11 * kDegree, tool.GetIndicator()->rawAngle, 1e-4f) << row.name;
        tool.Cancel();
    }
}

TEST_F(MoveToolsTest, TheStartAngleIsTheShapesOwnOrNone)
{
    // The plane's normal points to 120 degrees and its surface runs at right angles to it, which
    // gives the 120 - 90 = 30 degrees expected in the table.
    const Vec2 n(std::cos(120 * kDegree), std::sin(120 * kDegree));
    const struct
    {
        const char* name;
        int shapes;
        bool plane;
        float degrees;
    } rows[] = {
        {"a box at 10 degrees", 1, false, 10},
        {"two boxes", 2, false, 0},
        {"a plane counts from its surface", 0, true, 30},
    };
    for (const auto& row : rows)
    {
        Restart();
        // Two boxes are made at the same place and both selected. Each is turned by 10 degrees,
        // yet a group of several shapes has no angle of its own and starts at 0.
        for (int i = 0; i < row.shapes; ++i)
        {
            const auto box = MakeTurnedBox(10 * kDegree, 1);
            m_scene.AddEntity(box);
            m_scene.m_selection->Add(box);
        }
        if (row.plane)
        {
            const util::SharedPtr<physics::Plane> shape(
                new physics::Plane(math::Vec3(n.x, n.y, 0)));
            // The angle given here is that of the normal, 120 degrees, so the start angle cannot
            // simply be copied from the shape.
            shape->SetTransform(physics::Transform(n.x, n.y, 0, 0), std::atan2(n.y, n.x));
            m_sim.GetWorldBody()->AddGeom(shape);
            m_scene.AddEntity(util::SharedPtr<app::PlaneEntity>(new app::PlaneEntity(shape)));
        }
        app::RotateTool tool;
        // A plane is pressed one unit from the origin against its normal, on the side that the
        // normal points away from.
        const Vec2 press = row.plane ? n * -1.0f : Vec2(0.1f, 0.1f);
        ASSERT_TRUE(Start(tool, press, kRight)) << row.name;
        ASSERT_TRUE(tool.GetIndicator()) << row.name;
        EXPECT_NEAR(row.degrees * kDegree, tool.GetIndicator()->angle, 1e-5f) << row.name;
        EXPECT_NEAR(row.degrees * kDegree, tool.GetIndicator()->rawAngle, 1e-5f) << row.name;
        // The pointer has not moved since the press, so this cancel has no rotation to record.
        tool.Cancel();
        EXPECT_FALSE(tool.GetIndicator()) << row.name;
        EXPECT_EQ("", NewSteps()) << row.name << ": nothing turned";
    }
}

// Three turns around the pivot far out: the angle stays within a turn either way of zero and
// the box follows it without a jump.
TEST_F(MoveToolsTest, SeveralTurnsKeepTheAngleWithinAFullTurn)
{
    const auto box = AddedBox(Vec2(0, 0));
    app::RotateTool tool;
    const Vec2 press(0.1f, 0.1f);
    ASSERT_TRUE(Start(tool, press, kRight));
    const float radius = 6 * Centimeter();
    // The first point, at 0 degrees, only arms the rotation; the turning is counted from there.
    Vec2 previous = OnCircle(Vec2(0, 0), radius, 0);
    Step(tool, press, press, previous, kRight);
    // 24 steps of 45 degrees make 1080 degrees, three full turns. Each step is less than half a
    // turn, so its direction is not in doubt.
    for (int step = 1; step <= 24; ++step)
    {
        const Vec2 point = OnCircle(Vec2(0, 0), radius, 45.0f * float(step));
        Step(tool, press, previous, point, kRight);
        previous = point;
        const appgui::RotationIndicator& indicator = *tool.GetIndicator();
        const float full = 2 * math::kPi;
        EXPECT_LT(std::fabs(indicator.angle), full) << step;
        EXPECT_LT(std::fabs(indicator.rawAngle), full) << step;
        // Differences go through WrapHalf because equal directions may be whole turns apart: at
        // step 9 the sum is 405 degrees while the indicator must stay below 360, and an indicator
        // of 45 still counts as equal. The tolerance is wider here, as rounding can add up over
        // the steps.
        EXPECT_NEAR(0, app::RotateTool::WrapHalf(AngleOf(*box) - indicator.angle), 1e-3f) << step;
        EXPECT_NEAR(0, app::RotateTool::WrapHalf(indicator.angle - 45 * kDegree * float(step)),
                    1e-3f)
            << step;
    }
    End(tool, press, previous, kRight);
}

// A right drag ends only with the right button; Escape keeps the rotation and records it.
TEST_F(MoveToolsTest, TheRotationEndsWithItsOwnButtonAndIsOneStep)
{
    const struct
    {
        const char* name;
        bool escape;
    } rows[] = {
        {"released", false},
        {"escaped", true},
    };
    for (const auto& row : rows)
    {
        Restart();
        const auto box = AddedBox(Vec2(0, 0));
        app::RotateTool tool;
        const Vec2 press(0.1f, 0.1f);
        ASSERT_TRUE(Start(tool, press, kRight)) << row.name;
        // Six centimetres is beyond the range in which angles snap without Shift, so the box is
        // expected at exactly the pointer's 20 degrees.
        const float radius = 6 * Centimeter();
        const Vec2 armed = OnCircle(Vec2(0, 0), radius, 0);
        const Vec2 turned = OnCircle(Vec2(0, 0), radius, 20);
        Step(tool, press, press, armed, kRight);
        EXPECT_FALSE(Step(tool, press, armed, turned, kLeft)) << row.name << ": another button";
        EXPECT_EQ(0, AngleOf(*box)) << row.name;
        // The same movement is sent again with the right button. Had the refused event counted as
        // well, the box would not end at 20 degrees.
        EXPECT_TRUE(Step(tool, press, armed, turned, kRight)) << row.name;
        EXPECT_FALSE(End(tool, press, turned, kLeft)) << row.name;
        EXPECT_TRUE(tool.IsDragging()) << row.name << ": another button's end";
        if (row.escape)
            PressEscape(tool);
        else
            EXPECT_TRUE(End(tool, press, turned, kRight)) << row.name;
        EXPECT_FALSE(tool.IsDragging()) << row.name;
        EXPECT_FALSE(tool.GetActiveGroup()) << row.name;
        EXPECT_NEAR(20 * kDegree, AngleOf(*box), 1e-4f) << row.name;
        EXPECT_FALSE(box->GetBody()->m_static) << row.name;
        // Release and Escape both leave one step, and the refused events of the left button add
        // none.
        EXPECT_EQ("UndoRotate", NewSteps()) << row.name;
    }
}

} // namespace
