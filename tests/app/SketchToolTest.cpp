/*
 * Strokes are fed to the sketch tool as lists of points, and the tests check what comes of them:
 * joints, polygon bodies, selections, undo steps and the stroke the tool remembers for the next
 * one. The free helpers generate the strokes, and the fixture builds the bodies they are drawn
 * over. Most cases are rows of a table run in one loop, so a row sets its options and scene anew
 * and the loop clears up behind it. Two groups skip the gestures: the crossing search and the
 * splice are called directly with lines, and TestAdjust is called with an entity and a line.
 */
#include "StrokeFixture.h"

#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/tools/HingeTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/StrokeCrossing.h"
#include "app/tools/Tools.h"
#include "geom/Intersection.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldGeom.h"
#include "script/TypedAttributes.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using apptest::Text;
using apptest::ToLine;
using math::real;
using math::Vec2;
using math::Vec2List;

const int kEscape = 27;

// Points that went to the GUI and back are within rounding of where they were.
bool Near(const Vec2& a, const Vec2& b)
{
    return (a - b).Length() < 1e-4f;
}

// Compares point by point in order, so the same stroke drawn backwards does not match, nor does
// one with a point more or less.
bool Near(const Vec2List& a, const std::vector<Vec2>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Near(a[i], b[i]))
            return false;
    return true;
}

// The sum of the distances between neighbouring points; an empty list and a single point both give
// 0, since the loop starts at the second point.
real Length(const std::vector<Vec2>& points)
{
    real length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += (points[i] - points[i - 1]).Length();
    return length;
}

// A point every step from one end to the other, both ends included.
std::vector<Vec2> Segment(Vec2 from, Vec2 to, real step = 0.1f)
{
    // Rounding up keeps the spacing at or below the step. From (-1, -1) to (1, 1) the length is
    // about 2.83, which gives 29 steps and 30 points some 0.098 apart. The two ends must differ:
    // with zero steps the only point would come from 0 / 0.
    const int steps = int(std::ceil((to - from).Length() / step));
    std::vector<Vec2> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(from + (to - from) * (real(i) / real(steps)));
    return points;
}

// Teeth of the given height across the line between the ends, a point every step.
std::vector<Vec2> Zigzag(Vec2 from, Vec2 to, int teeth, real height)
{
    // One tooth takes two legs, so this is half a tooth along the line. From (6.1, 0) to (8.9, 0)
    // with 4 teeth it is (0.35, 0), and with height 1 the offset across is (0, 0.5): the height is
    // measured from the corners on one side to those on the other.
    const Vec2 along = (to - from) / real(2 * teeth);
    const Vec2 across = Vec2(-along.y, along.x) / along.Length() * (height / 2);
    std::vector<Vec2> points = {from};
    for (int k = 1; k <= 2 * teeth; ++k)
    {
        // Odd corners lie on one side of the line and even ones on the other, except the last,
        // which lies on the line so that the stroke ends at the given point. In the example the
        // corners are (6.45, 0.5), (6.8, -0.5) and so on up to (8.9, 0).
        const Vec2 corner = from + along * real(k) +
                            (k == 2 * teeth ? Vec2(0, 0)
                             : k % 2        ? across
                                            : across * real(-1));
        const std::vector<Vec2> leg = Segment(points.back(), corner);
        // The leg starts at the corner already in the list, so its first point is skipped;
        // otherwise each corner would appear twice and make a segment of length zero.
        points.insert(points.end(), leg.begin() + 1, leg.end());
    }
    return points;
}

// An ellipse's outline that ends just before its start.
std::vector<Vec2> Ellipse(Vec2 center, real rx, real ry, int points)
{
    std::vector<Vec2> ellipse;
    for (int i = 0; i < points; ++i)
    {
        // The half step keeps both ends off angle 0: with 60 points the outline runs from 3 to 357
        // degrees and leaves a gap of one ordinary step between the last point and the first.
        const real angle = real(2 * M_PI * (i + 0.5) / points);
        ellipse.push_back(center + Vec2(rx * std::cos(angle), ry * std::sin(angle)));
    }
    return ellipse;
}

// The points of a ring from one index up to, not including, another.
std::vector<Vec2> Arc(const std::vector<Vec2>& ring, size_t from, size_t to)
{
    // The indexes must satisfy from <= to <= ring.size(). From 0 to 16 on a ring of 40 gives the
    // points 0 to 15, an arc that is clearly open.
    return std::vector<Vec2>(ring.begin() + long(from), ring.begin() + long(to));
}

// Each test gets a fixture object of its own and with it a new tool, so a remembered stroke cannot
// pass from one test to the next. Within a test the tool serves all rows, which is why the loops
// cancel it between them.
class SketchToolTest : public apptest::StrokeTest
{
protected:
    // Points a tenth apart are all taken.
    SketchToolTest() { Set(m_app, "minPointDist", "0.01"); }

    // A large box, two small boxes apart, a box pinned to the background by a hinge and a
    // small pool, none selected.
    struct Layout
    {
        util::SharedPtr<app::BoxEntity> large;
        util::SharedPtr<app::BoxEntity> left;
        util::SharedPtr<app::BoxEntity> right;
        util::SharedPtr<app::BoxEntity> pinned;
        util::SharedPtr<app::HingeEntity> pin;
        std::vector<physics::ParticlePtr> pool;
    };
    // The centre of the pinned box and of its pin. They are constants so that a stroke around the
    // pin can be prepared before a layout exists.
    static constexpr float kPinX = 0;
    static constexpr float kPinY = 8;

    // Adds a new set of objects to the scene on each call without removing an earlier one, so the
    // scene has to be cleared between calls. The parts lie far enough apart for a stroke to
    // concern one of them: the large box covers -2 to 2 both ways, the pinned box is above it and
    // the pool below, and the small boxes are to the right.
    Layout Build()
    {
        Layout layout;
        layout.large = AddedBox(Vec2(0, 0), Vec2(4, 4));
        layout.left = AddedBox(Vec2(6, 0));
        layout.right = AddedBox(Vec2(9, 0));
        layout.pinned = AddedBox(Vec2(kPinX, kPinY), Vec2(2, 2));
        layout.pin.Reset(new app::HingeEntity(0.2f));
        layout.pin->AttachToGeoms(Vec2(kPinX, kPinY), Vec2(kPinX, kPinY));
        m_scene.AddEntity(layout.pin);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // Nine particles on a grid 0.2 apart, from (0, -6) to (0.4, -5.6), which the loop
                // from (-0.5, -6.5) to (1, -5.2) encloses.
                layout.pool.push_back(MakeParticle(Vec2(0.2f * real(i), -6 + 0.2f * real(j))));
                m_sim.AddParticle(layout.pool.back());
            }
        return layout;
    }

    // Collects the joints of one kind in the order of the scene's entity list; the cast gives null
    // for other entities. Hinges include the pin of the layout, so a test on a built layout finds
    // one hinge before anything is drawn.
    template <class Kind> std::vector<util::SharedPtr<Kind>> Joints() const
    {
        std::vector<util::SharedPtr<Kind>> found;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (const auto joint = util::SharedPtrDynamicCast<Kind>(entity))
                found.push_back(joint);
        return found;
    }
    // A set, so that the order in which entities were selected does not matter. Selected particles
    // are kept in a separate list and do not show here.
    std::set<app::Entity*> Selected() const { return SetOf(m_scene.m_selection->m_entities); }
    // Welded geoms share one body, so comparing these pointers tells whether two boxes, or a box
    // and the world, are joined rigidly.
    static physics::AbstractBody* BodyOf(const util::SharedPtr<app::BoxEntity>& box)
    {
        return box->GetGeom()->GetBodyPtr();
    }

    const app::SketchToolPtr m_tool{new app::SketchTool};
};

// What the previous stroke is after the last stroke of a row.
enum class Previous
{
    NONE,
    // The last stroke drawn.
    LAST,
    // A stroke from an end of the one drawn before the last to an end of the last.
    SPLICED,
};

// Each row builds the layout, draws its strokes with the one tool and compares the new undo steps,
// then the remembered stroke, then whatever the row's own check looks at.
TEST_F(SketchToolTest, EachGestureHasItsOutcomeItsStepAndItsPreviousStroke)
{
    // Declared before the rows because their checks capture it by reference. It is filled in the
    // loop, so a check sees the objects of its own row.
    Layout layout;
    const std::vector<Vec2> xA = Segment(Vec2(-1, -1), Vec2(1, 1));
    // Shifted up by 0.05 against the exact mirror image of xA: y = x meets y = 0.05 - x at (0.025,
    // 0.025), the place where the weld is expected. Both strokes are about 2.83 long.
    const std::vector<Vec2> xB = Segment(Vec2(-1, 1.05f), Vec2(1, -0.95f));
    // The same two strokes moved by (20, 20), where the layout has no box, so only the place
    // differs from the X that welds.
    const std::vector<Vec2> farA = Segment(Vec2(19, 19), Vec2(21, 21));
    const std::vector<Vec2> farB = Segment(Vec2(19, 21.05f), Vec2(21, 19.05f));
    const std::vector<Vec2> springStroke = Zigzag(Vec2(6.1f, 0), Vec2(8.9f, 0), 4, 1);
    // About 0.28 in area against the large box's 16. Two later rows each break one condition for a
    // hinge: a circle of radius 1.7 covers about 9.1, more than half the box, and the 4 : 1
    // ellipse covers only about 1.1 but is too long for its width.
    const std::vector<Vec2> smallCircle = Ring(Vec2(0.5f, 0.5f), 0.3f, 40);
    // Also a small circle on a box, but with a pin inside it; here a body is expected and not a
    // second hinge.
    const std::vector<Vec2> aroundPin = Ring(Vec2(kPinX, kPinY), 0.4f, 40);
    const struct
    {
        const char* name;
        std::vector<std::vector<Vec2>> strokes;
        std::vector<std::string> steps;
        Previous previous;
        std::function<void()> check;
        bool allowDrawSelect = true;
        bool glueToWorld = false;
    } rows[] = {
        {"an X of equal strokes over the large box welds there",
         {xA, xB},
         {"UndoFixate"},
         Previous::NONE,
         [&]
         {
             const auto joints = Joints<app::FixJointEntity>();
             ASSERT_EQ(1u, joints.size());
             // The size follows the geometric mean of the two lengths. Both are about 2.83 here,
             // so it comes to about 1.98.
             EXPECT_NEAR(0.7f * std::sqrt(Length(xA) * Length(xB)), joints[0]->m_size, 1e-4f);
             EXPECT_EQ(layout.large->GetGeom(), joints[0]->m_geoms[0]);
             EXPECT_NEAR(0, (joints[0]->m_worldPos[0] - Vec2(0.025f, 0.025f)).Length(), 1e-4f);
         }},
        {"the same X over the background is spliced",
         {farA, farB},
         {},
         Previous::SPLICED,
         [&] { EXPECT_TRUE(Joints<app::FixJointEntity>().empty()); }},
        {"an X of lengths 2.5 and 1 is spliced",
         {Segment(Vec2(-1.25f, -0.3f), Vec2(1.25f, -0.3f)),
          Segment(Vec2(0.1f, -0.85f), Vec2(0.1f, 0.15f))},
         {},
         Previous::SPLICED,
         [&] { EXPECT_TRUE(Joints<app::FixJointEntity>().empty()); }},
        {"an open arc in empty space becomes the previous stroke",
         {Arc(Ring(Vec2(20, 20), 2, 40), 0, 16)},
         {},
         Previous::LAST,
         [&] { EXPECT_TRUE(Polygons().empty()); }},
        {"a stroke crossing the previous one twice is analysed alone",
         {Segment(Vec2(18, 20.05f), Vec2(22, 20.05f)), Arc(Ring(Vec2(20, 19), 1.5f, 40), 2, 19)},
         {},
         Previous::LAST,
         nullptr},
        {"a zigzag from box to box is a spring of the ends' distance",
         {springStroke},
         {"UndoSpring"},
         Previous::NONE,
         [&]
         {
             const auto springs = Joints<app::SpringEntity>();
             ASSERT_EQ(1u, springs.size());
             // The straight distance from 6.1 to 8.9, not the way the pen went, which is about 7.6
             // along the teeth.
             EXPECT_NEAR(2.8f, springs[0]->GetLength(), 1e-4f);
             EXPECT_NEAR(2.8f, springs[0]->GetLengthAttrib()->GetDefaultValue(), 1e-4f);
             // The height of the zigzag, whose corners lie 0.5 to either side of the line.
             EXPECT_NEAR(1, springs[0]->m_size, 1e-4f);
             // The geoms come in drawing order: the stroke starts on the left box and ends on the
             // right one.
             EXPECT_EQ(layout.left->GetGeom(), springs[0]->m_geoms[0]);
             EXPECT_EQ(layout.right->GetGeom(), springs[0]->m_geoms[1]);
         }},
        {"the zigzag in empty space is no spring",
         {Zigzag(Vec2(20.1f, 20), Vec2(22.9f, 20), 4, 1)},
         {},
         Previous::LAST,
         [&] { EXPECT_TRUE(Joints<app::SpringEntity>().empty()); }},
        {"the zigzag on one box is no spring",
         {Zigzag(Vec2(-1.4f, 0), Vec2(1.4f, 0), 4, 1)},
         {},
         Previous::LAST,
         [&] { EXPECT_TRUE(Joints<app::SpringEntity>().empty()); }},
        {"a small circle on the large box is a hinge at its centre",
         {smallCircle},
         {"UndoHinge"},
         Previous::NONE,
         [&]
         {
             const auto hinges = Joints<app::HingeEntity>();
             // The layout's pin and the new hinge. The next line picks the one that is not the
             // pin, so the order in the scene does not matter.
             ASSERT_EQ(2u, hinges.size());
             const auto hinge = hinges[0] == layout.pin ? hinges[1] : hinges[0];
             EXPECT_EQ(layout.large->GetGeom(), hinge->m_geoms[0]);
             EXPECT_NEAR(0, (hinge->m_worldPos[0] - Vec2(0.5f, 0.5f)).Length(), 2e-3f);
             // The outline's area is a little under the circle's.
             EXPECT_NEAR(0.6f, hinge->m_size, 0.01f);
             EXPECT_TRUE(Polygons().empty());
         }},
        {"a circle over half the box's area is a polygon body",
         {Ring(Vec2(0, 0), 1.7f, 60)},
         {"UndoPolygon"},
         Previous::NONE,
         [&] { EXPECT_EQ(1u, Joints<app::HingeEntity>().size()); }},
        {"a 4 : 1 ellipse on the box is a polygon body",
         {Ellipse(Vec2(0, 0), 1.2f, 0.3f, 60)},
         {"UndoPolygon"},
         Previous::NONE,
         [&] { EXPECT_EQ(1u, Joints<app::HingeEntity>().size()); }},
        {"a loop around the two small boxes selects exactly them",
         {Loop(Vec2(5, -1), Vec2(10, 1), 0.1f)},
         {},
         Previous::NONE,
         [&]
         {
             // The large box was selected before the stroke, so an exact match also shows that the
             // loop replaces the selection instead of adding to it. In the next row, where the
             // loop makes a body, the large box stays selected.
             EXPECT_EQ((std::set<app::Entity*>{layout.left.Get(), layout.right.Get()}), Selected());
             EXPECT_TRUE(Polygons().empty());
         }},
        {"without draw selection the loop is a polygon body",
         {Loop(Vec2(5, -1), Vec2(10, 1), 0.1f)},
         {"UndoPolygon"},
         Previous::NONE,
         [&] { EXPECT_EQ(std::set<app::Entity*>{layout.large.Get()}, Selected()); },
         false},
        {"a loop around the pool selects the water",
         {Loop(Vec2(-0.5f, -6.5f), Vec2(1, -5.2f), 0.1f)},
         {},
         Previous::NONE,
         [&]
         {
             EXPECT_TRUE(Selected().empty());
             EXPECT_EQ(layout.pool.size(), m_scene.m_selection->m_particles.size());
         }},
        {"a small loop around the pin makes a body that the pin now holds",
         {aroundPin},
         {"UndoPolygon"},
         Previous::NONE,
         [&]
         {
             ASSERT_EQ(1u, Polygons().size());
             const physics::GeomPtr body = Polygons()[0]->GetGeom();
             // The pin keeps its first geom, and only its second end moves from the world to the
             // new body. Both ends must stay at the same place in the world while this happens.
             EXPECT_EQ(layout.pinned->GetGeom(), layout.pin->m_geoms[0]);
             EXPECT_EQ(body, layout.pin->m_geoms[1]);
             for (const Vec2& end : layout.pin->m_worldPos)
                 EXPECT_NEAR(0, (end - Vec2(kPinX, kPinY)).Length(), 1e-4f);
             // Drawn over the new body.
             EXPECT_EQ(layout.pin, m_scene.m_entityList.back());
             // Taking back the one step must remove the body and also hang the pin on the world
             // again. The undo can be done here because the row's steps were compared before this
             // check runs.
             app::Undoer::GetInstance()->Undo();
             EXPECT_TRUE(Polygons().empty());
             EXPECT_EQ(layout.pinned->GetGeom(), layout.pin->m_geoms[0]);
             // The cast brings the world's geom to the base type, so that two pointers of the same
             // type are compared.
             EXPECT_EQ(static_cast<physics::Geom*>(m_sim.GetWorldGeom().Get()),
                       layout.pin->m_geoms[1].Get());
         }},
        {"with glueToWorld a loop in empty space is a body fixed to the world",
         {Loop(Vec2(20, 20), Vec2(21, 21), 0.1f)},
         {"UndoPolygon"},
         Previous::NONE,
         [&]
         {
             ASSERT_EQ(1u, Polygons().size());
             EXPECT_EQ(m_sim.GetWorldBody().Get(), Polygons()[0]->GetGeom()->GetBodyPtr());
         },
         true,
         true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both options are written for each row, also when they have their usual value, because a
        // setting made by one row would otherwise last into the next.
        Set(m_app.GetGUI(), "allowDrawSelect", row.allowDrawSelect ? "true" : "false");
        Set(*app::Defaults::GetInstance(), "glueToWorld", row.glueToWorld ? "true" : "false");
        layout = Build();
        // Something is selected beforehand so that a row can tell whether its stroke replaced,
        // cleared or kept the selection.
        m_scene.m_selection->Add(layout.large);
        // Taken after the layout is built and before the strokes, so that only steps made by this
        // row's strokes are compared.
        const size_t steps = Steps().size();
        for (const std::vector<Vec2>& stroke : row.strokes)
            DrawStroke(*m_tool, stroke);
        EXPECT_EQ(row.steps, Steps(steps));
        EXPECT_FALSE(m_tool->IsDragging());
        EXPECT_TRUE(m_tool->GetStroke().empty());
        const Vec2List& previous = m_tool->GetLastStroke();
        switch (row.previous)
        {
        case Previous::NONE:
            EXPECT_TRUE(previous.empty()) << Text(previous);
            break;
        case Previous::LAST:
            EXPECT_TRUE(Near(previous, row.strokes.back())) << Text(previous);
            break;
        case Previous::SPLICED:
        {
            // Needs at least two strokes in the row, which holds for the rows that expect a
            // splice.
            const std::vector<Vec2>& a = row.strokes[row.strokes.size() - 2];
            const std::vector<Vec2>& b = row.strokes.back();
            ASSERT_GE(previous.size(), 2u);
            // Which end of each stroke survives depends on where they cross, so either is accepted
            // here; the exact points are checked in the splice test below. The last condition
            // rules out that one of the strokes was simply kept whole.
            EXPECT_TRUE(Near(previous.front(), a.front()) || Near(previous.front(), a.back()));
            EXPECT_TRUE(Near(previous.back(), b.front()) || Near(previous.back(), b.back()));
            EXPECT_FALSE(Near(previous, a) || Near(previous, b));
            break;
        }
        }
        // A row may have no check of its own, and calling an empty std::function would throw.
        if (row.check)
            row.check();
        // The tool goes on to the next row. A stroke left over from this one could otherwise be
        // joined with the first stroke drawn there.
        m_tool->Cancel();
        ClearForNextRow();
    }
}

// The result runs from the far end of A to the crossing and on to the far end of B. In the first
// row the crossing is 0.5 along A's length of 4, so A is taken backwards from (4, 0) to (1, 0),
// then comes (0.5, 0). On B it lies at 1 of 2, and exactly half still means forwards, so (0.5, 1)
// ends the line.
TEST_F(SketchToolTest, TheSpliceKeepsTheLongerPartOfEachStrokeJoinedAtTheCrossing)
{
    const std::vector<Vec2> east = {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), Vec2(4, 0)};
    // Runs the other way so that a crossing can fall exactly on a point of A with fraction 0. At x
    // = 2 it is the start of edge 3, and (2, 0) must appear once in the result, not once as a
    // point and again as the crossing.
    const std::vector<Vec2> west = {Vec2(5, 0), Vec2(4, 0), Vec2(3, 0), Vec2(2, 0), Vec2(1, 0)};
    const struct
    {
        const char* name;
        std::vector<Vec2> a;
        std::vector<Vec2> b;
        // Where the one crossing lies on each.
        size_t edgeA;
        real ta;
        size_t edgeB;
        real tb;
        std::vector<Vec2> spliced;
    } rows[] = {
        {"the crossing nearer A's start: A from its end",
         east,
         {Vec2(0.5f, -1), Vec2(0.5f, 1)},
         0,
         0.5f,
         0,
         0.5f,
         {Vec2(4, 0), Vec2(3, 0), Vec2(2, 0), Vec2(1, 0), Vec2(0.5f, 0), Vec2(0.5f, 1)}},
        {"the crossing nearer A's end: A from its start, its point a with ta above 0",
         east,
         {Vec2(3.5f, -1), Vec2(3.5f, 1)},
         3,
         0.5f,
         0,
         0.5f,
         {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), Vec2(3.5f, 0), Vec2(3.5f, 1)}},
        {"ta 0: A's point a left out",
         west,
         {Vec2(2, -1), Vec2(2, 1)},
         3,
         0,
         0,
         0.5f,
         {Vec2(5, 0), Vec2(4, 0), Vec2(3, 0), Vec2(2, 0), Vec2(2, 1)}},
        {"dB beyond half of B: B backwards to its start",
         east,
         {Vec2(3.5f, -1.5f), Vec2(3.5f, -0.5f), Vec2(3.5f, 0.5f)},
         3,
         0.5f,
         1,
         0.5f,
         {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), Vec2(3.5f, 0), Vec2(3.5f, -0.5f),
          Vec2(3.5f, -1.5f)}},
        {"tb 0 backwards: B's point b stands for the crossing",
         east,
         {Vec2(3.5f, -2), Vec2(3.5f, -1), Vec2(3.5f, 0), Vec2(3.5f, 1)},
         3,
         0.5f,
         2,
         0,
         {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), Vec2(3.5f, 0), Vec2(3.5f, -1),
          Vec2(3.5f, -2)}},
        {"tb 0 forwards, dB at most half of B",
         east,
         {Vec2(3.5f, -1), Vec2(3.5f, 0), Vec2(3.5f, 1), Vec2(3.5f, 2)},
         3,
         0.5f,
         1,
         0,
         {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), Vec2(3.5f, 0), Vec2(3.5f, 1),
          Vec2(3.5f, 2)}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const app::Line a = ToLine(row.a);
        const app::Line b = ToLine(row.b);
        const app::StrokeCrossingList crossings = app::FindStrokeCrossings(a, b);
        // The rows index the first crossing, so the test must stop here if there is none. A
        // crossing on a point shared by two edges also has to count once, not once for each edge.
        ASSERT_EQ(1u, crossings.size());
        EXPECT_EQ(row.edgeA, crossings[0].onA.edge);
        // Exact comparison works because the coordinates are whole numbers and halves, which
        // floats hold without rounding.
        EXPECT_EQ(row.ta, crossings[0].onA.t);
        EXPECT_EQ(row.edgeB, crossings[0].onB.edge);
        EXPECT_EQ(row.tb, crossings[0].onB.t);
        EXPECT_EQ(Text(ToLine(row.spliced)), Text(app::SpliceStrokes(a, b, crossings[0])));
    }
}

// A point lying on the other line counts as being on its negative side, and a crossing needs the
// two ends on different sides. A stroke through (1, -1), (1, 0) and (1, 1) thus crosses the x axis
// once: its first segment stays on the negative side and its second changes over.
TEST_F(SketchToolTest, CrossingsCountATouchOnTheNegativeSideAndClampTheirFractions)
{
    const struct
    {
        const char* name;
        std::vector<Vec2> a;
        std::vector<Vec2> b;
        // Empty for no crossing.
        std::vector<real> fractions;
        // The place is taken along A. In the row with coordinates of 1e30 the products overflow a
        // float and the fractions are not numbers; as 0 on A they give A's start, (-1e30, 0),
        // whereas 0 on B would give (0, -1e30).
        Vec2 point;
    } rows[] = {
        {"B starts on A and runs to its positive side",
         {Vec2(0, 0), Vec2(2, 0)},
         {Vec2(1, 0), Vec2(1, 1)},
         {0.5f, 0},
         Vec2(1, 0)},
        {"B starts on A and runs to its negative side",
         {Vec2(0, 0), Vec2(2, 0)},
         {Vec2(1, 0), Vec2(1, -1)},
         {},
         Vec2()},
        {"A ends on B, coming from B's positive side",
         {Vec2(0, 0), Vec2(1, 0)},
         {Vec2(1, -1), Vec2(1, 1)},
         {1, 0.5f},
         Vec2(1, 0)},
        {"A starts on B, going to B's negative side",
         {Vec2(1, 0), Vec2(2, 0)},
         {Vec2(1, -1), Vec2(1, 1)},
         {},
         Vec2()},
        {"fractions that are no number become 0",
         {Vec2(-1e30f, 0), Vec2(1e30f, 0)},
         {Vec2(0, -1e30f), Vec2(0, 1e30f)},
         {0, 0},
         Vec2(-1e30f, 0)},
        // B starts a rounding beside A's end: the solved fraction on A is 1.00000012.
        {"a fraction past the end of its segment is clamped",
         {Vec2(0, 0), Vec2(-2, -5)},
         {Vec2(-2.00000072f, -5.00000095f), Vec2(7, 8)},
         {1, 1.00386757e-07f},
         Vec2(-2, -5)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const app::StrokeCrossingList crossings =
            app::FindStrokeCrossings(ToLine(row.a), ToLine(row.b));
        if (row.fractions.empty())
        {
            // For a touch that does not count, the list must be empty; a crossing with some
            // special fraction would not do.
            EXPECT_TRUE(crossings.empty());
            continue;
        }
        ASSERT_EQ(1u, crossings.size());
        EXPECT_EQ(row.fractions[0], crossings[0].onA.t);
        EXPECT_EQ(row.fractions[1], crossings[0].onB.t);
        EXPECT_EQ(row.point, crossings[0].point);
    }
}

// Scribbles over one another, with points shared and segments on one line now and then: the
// sweep finds what testing every pair of segments finds, in the same order.
TEST_F(SketchToolTest, TheCrossingSearchFindsWhatTestingEveryPairFinds)
{
    // The fixed seed repeats the same numbers on each run. The distributions are not specified to
    // the bit, so another standard library may draw different scribbles from it.
    std::mt19937 random(98);
    // Divided by 4 this gives 13 values from 0 to 3 in each direction. So few places make shared
    // points and segments on one line likely, and quarters are exact in a float; the other
    // distribution covers lines in general position.
    std::uniform_int_distribution<int> grid(0, 12);
    std::uniform_real_distribution<float> anywhere(-3, 3);
    const auto scribble = [&](bool onGrid)
    {
        std::vector<Vec2> points;
        for (int i = 0; i < 12; ++i)
            points.push_back(onGrid ? Vec2(float(grid(random)) / 4, float(grid(random)) / 4)
                                    : Vec2(anywhere(random), anywhere(random)));
        return ToLine(points);
    };
    size_t found = 0;
    for (int round = 0; round < 400; ++round)
    {
        const bool onGrid = round % 2 == 0;
        const app::Line a = scribble(onGrid);
        const app::Line b = scribble(onGrid);
        std::vector<std::pair<size_t, size_t>> expected;
        // Runs over A's edges and, within each, over B's. The search must report its crossings in
        // this order too, since the lists are compared element by element.
        for (size_t i = 0; i + 1 < a.size(); ++i)
            for (size_t j = 0; j + 1 < b.size(); ++j)
                if (geom::SegmentsCross(a[i], a[i + 1], b[j], b[j + 1]))
                    expected.push_back({i, j});
        std::vector<std::pair<size_t, size_t>> crossings;
        for (const app::StrokeCrossing& crossing : app::FindStrokeCrossings(a, b))
            crossings.push_back({crossing.onA.edge, crossing.onB.edge});
        EXPECT_EQ(expected, crossings) << "round " << round;
        found += expected.size();
    }
    // Guards against a test that compares empty lists: 400 rounds of 11 by 11 segments make 48400
    // pairs, and a fair share of them has to cross.
    EXPECT_GT(found, 4000u);
}

// The previous stroke lasts two seconds to the millisecond, also when no frame asks.
TEST_F(SketchToolTest, ThePreviousStrokeLastsTwoSecondsAndEscapeDropsIt)
{
    // The clock counts in milliseconds and the tool reports seconds, hence 10 for 10000. The
    // updates below pass a time step of 0, so it is the clock and not the sum of steps that ends
    // the stroke.
    testsupport::FakeClock clock(10000);
    const std::vector<Vec2> line = Segment(Vec2(20, 20), Vec2(22, 20));
    DrawStroke(*m_tool, line);
    EXPECT_EQ(10, m_tool->GetLastStrokeTime());
    clock.Set(12000);
    m_tool->Update(0);
    EXPECT_TRUE(Near(m_tool->GetLastStroke(), line)) << "at 2.0 s";
    clock.Set(12001);
    m_tool->Update(0);
    EXPECT_TRUE(m_tool->GetLastStroke().empty()) << "after 2.0 s";

    // A new remembered stroke and a second one half drawn: Escape has to drop both. The clock does
    // not move meanwhile, so the remembered stroke cannot have run out by itself.
    DrawStroke(*m_tool, line);
    m_tool->OnDragStart(Drag(Vec2(20, 21)));
    m_tool->OnDrag(Drag(Vec2(21, 21)));
    const input::KeyEvent escape = Key(kEscape, true, Vec2(21, 21));
    m_tool->OnKey(escape);
    EXPECT_TRUE(escape.handled);
    EXPECT_FALSE(m_tool->IsDragging());
    EXPECT_TRUE(m_tool->GetStroke().empty());
    EXPECT_TRUE(m_tool->GetLastStroke().empty());
    EXPECT_TRUE(Steps().empty());
}

TEST_F(SketchToolTest, AStartOnSelectedWaterIsLeftToTheApplication)
{
    const physics::ParticlePtr water = MakeParticle(Vec2(3, 3));
    m_sim.AddParticle(water);
    const struct
    {
        const char* name;
        bool selected;
        bool starts;
    } rows[] = {
        {"unselected water", false, true},
        {"selected water", true, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The selection outlives a row, so the water is taken out before the row decides whether
        // to select it.
        m_scene.m_selection->m_particles.clear();
        if (row.selected)
            m_scene.m_selection->AddParticle(water);
        const input::DragEvent start = Drag(Vec2(3, 3));
        m_tool->OnDragStart(start);
        // An event that is not marked as handled stays free for its sender to use. When the tool
        // does take it, the stroke begins with the point of the start itself.
        EXPECT_EQ(row.starts, start.handled);
        EXPECT_EQ(row.starts, m_tool->IsDragging());
        EXPECT_EQ(row.starts ? 1u : 0u, m_tool->GetStroke().size());
        m_tool->Cancel();
    }
}

// One undo step takes the weld away with the joint: the bodies are two again.
TEST_F(SketchToolTest, UndoingAnXLeavesTheWeldedBodiesApart)
{
    // The boxes overlap between x = 20 and x = 21, and the strokes cross at (20.525, 0.025),
    // inside the overlap. The weld therefore has two boxes to join and not one box and the world.
    const auto lower = AddedBox(Vec2(20, 0), Vec2(2, 2));
    const auto upper = AddedBox(Vec2(21, 0), Vec2(2, 2));
    ASSERT_NE(BodyOf(lower), BodyOf(upper));
    DrawStroke(*m_tool, Segment(Vec2(20, -0.5f), Vec2(21, 0.5f)));
    DrawStroke(*m_tool, Segment(Vec2(20, 0.55f), Vec2(21, -0.45f)));
    ASSERT_EQ(std::vector<std::string>{"UndoFixate"}, Steps());
    EXPECT_EQ(BodyOf(lower), BodyOf(upper));
    app::Undoer::GetInstance()->Undo();
    EXPECT_TRUE(Joints<app::FixJointEntity>().empty());
    EXPECT_NE(BodyOf(lower), BodyOf(upper));
    app::Undoer::GetInstance()->Redo();
    EXPECT_EQ(1u, Joints<app::FixJointEntity>().size());
    EXPECT_EQ(BodyOf(lower), BodyOf(upper));
}

// The step's after-state cannot be taken: the scene goes back to the state before the joint,
// the body or the spring, and nothing is recorded. The X is spliced instead, the circle
// becomes a body, and the spring's failure reaches the caller.
TEST_F(SketchToolTest, AGestureThatFailsAfterItsSnapshotLeavesTheSceneAsItWas)
{
    const std::vector<Vec2> xA = Segment(Vec2(-1, -1), Vec2(1, 1));
    const std::vector<Vec2> xB = Segment(Vec2(-1, 1.05f), Vec2(1, -0.95f));
    const struct
    {
        const char* name;
        std::vector<std::vector<Vec2>> strokes;
        bool throws;
        std::vector<std::string> steps;
        size_t polygons;
        Previous previous;
        // The start of the log line.
        const char* noted;
        logging::LogLevel level;
    } rows[] = {
        {"the X",
         {xA, xB},
         false,
         {},
         0,
         Previous::SPLICED,
         "Error: capture failed\napp/tools/SketchTool:",
         logging::LOG_DETAIL},
        {"the small circle",
         {Ring(Vec2(0.5f, 0.5f), 0.3f, 40)},
         false,
         {"UndoPolygon"},
         1,
         Previous::NONE,
         "Error while creating hinge: capture failed",
         logging::LOG_WARNING},
        {"a loop in empty space",
         {Loop(Vec2(20, 20), Vec2(21, 21), 0.1f)},
         false,
         {},
         0,
         Previous::NONE,
         "Error while creating polygon: capture failed",
         logging::LOG_WARNING},
        {"the zigzag",
         {Zigzag(Vec2(6.1f, 0), Vec2(8.9f, 0), 4, 1)},
         true,
         {},
         0,
         Previous::NONE,
         nullptr,
         logging::LOG_WARNING},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto large = AddedBox(Vec2(0, 0), Vec2(4, 4));
        AddedBox(Vec2(6, 0));
        AddedBox(Vec2(9, 0));
        // Capturing its state fails the second time, which is when a step takes its after-state.
        // Later captures work again, so the small circle can fail as a hinge and still be recorded
        // as a polygon.
        const util::SharedPtr<apptest::SecondCaptureFails> entity(new apptest::SecondCaptureFails);
        m_scene.AddEntity(entity);
        const size_t entities = m_scene.m_entityList.size();
        m_log.Clear();
        // Only the last stroke completes the gesture; those before it must go through without an
        // exception.
        for (size_t i = 0; i + 1 < row.strokes.size(); ++i)
            DrawStroke(*m_tool, row.strokes[i]);
        if (row.throws)
            EXPECT_THROW(DrawStroke(*m_tool, row.strokes.back()), std::exception);
        else
            DrawStroke(*m_tool, row.strokes.back());
        EXPECT_EQ(row.steps, Steps());
        EXPECT_EQ(row.polygons, Polygons().size());
        // Counted with the failing entity included. Only a polygon may have been added, so a joint
        // that remained would show as one entity too many.
        EXPECT_EQ(entities + row.polygons, m_scene.m_entityList.size());
        // With only the large box under the X, the weld would tie it to the world, so its body
        // must be its own again.
        EXPECT_NE(m_sim.GetWorldBody().Get(), BodyOf(large)) << "welded to the world";
        EXPECT_FALSE(m_tool->IsDragging());
        EXPECT_TRUE(m_tool->GetStroke().empty());
        EXPECT_EQ(row.previous == Previous::NONE, m_tool->GetLastStroke().empty());
        // The zigzag has no expected line, since its failure leaves the tool as an exception.
        if (row.noted)
        {
            const util::StringList lines = m_log.Texts({row.level});
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const util::String& line)
                                    { return line.find(row.noted) == 0; }));
        }
        m_tool->Cancel();
        ClearForNextRow();
        // These rows compare the whole list of steps, so the history has to start empty for each
        // of them.
        renderingtest::ForgetService<app::Undoer>();
    }
}

TEST_F(SketchToolTest, TestFixateNotesWhereItFailed)
{
    const util::SharedPtr<apptest::SecondCaptureFails> entity(new apptest::SecondCaptureFails);
    AddedBox(Vec2(0, 0), Vec2(4, 4));
    m_scene.AddEntity(entity);
    DrawStroke(*m_tool, Segment(Vec2(-1, -1), Vec2(1, 1)));
    // Only what the second stroke writes is of interest, because the weld is tried when the X is
    // complete.
    m_log.Clear();
    DrawStroke(*m_tool, Segment(Vec2(-1, 1.05f), Vec2(1, -0.95f)));
    const util::StringList details = m_log.Texts({logging::LOG_DETAIL});
    ASSERT_FALSE(details.empty());
    const std::string tail = ": bool app::SketchTool::TestFixate()\n";
    const std::string& detail = details.back();
    // The last occurrence of the tail must begin where the text has just the tail's length left,
    // which means that the message ends with it.
    EXPECT_EQ(detail.size() - tail.size(), detail.rfind(tail)) << detail;
}

// Through the application: the switcher's sketch tool, back by its hot key k, keeps a left
// drag over empty space for its stroke instead of letting it pan.
TEST_F(SketchToolTest, TheApplicationHandsTheSketchToolItsStrokes)
{
    app::Tools& tools = *app::Tools::GetInstance();
    app::AppGUI& gui = m_app.GetGUI();
    // Makes another tool active first, so that the key has something to switch away from.
    tools.SelectTool(tools.GetHingeTool());
    const int kKeyK = 'k';
    // Time stands still, so the press and the release of the key fall on the same moment.
    testsupport::FakeClock clock(1000);
    tools.OnKey(input::KeyEvent(kKeyK, 0, true, Vec2()));
    tools.OnKey(input::KeyEvent(kKeyK, 0, false, Vec2()));
    ASSERT_EQ(tools.GetSketchTool(), tools.GetActiveTool());
    const std::vector<Vec2> loop = Loop(Vec2(20, 20), Vec2(21, 21), 0.1f);
    const Vec2 start = ToGUI(loop.front());
    gui.OnDragStart(input::DragEvent(start, Vec2(0, 0), start, input::Key::MOUSE_LEFT));
    // The first point went with the start and the last goes with the end, so only those between
    // are sent here. Each event carries the movement since the point before it, in GUI
    // coordinates.
    for (size_t i = 1; i + 1 < loop.size(); ++i)
        gui.OnDrag(input::DragEvent(start, ToGUI(loop[i]) - ToGUI(loop[i - 1]), ToGUI(loop[i]),
                                    input::Key::MOUSE_LEFT));
    gui.OnDragEnd(input::DragEvent(start, Vec2(0, 0), ToGUI(loop.back()), input::Key::MOUSE_LEFT));
    // No other tool may have taken over the drag; with one in force, the stroke would not have
    // reached the sketch tool.
    EXPECT_FALSE(tools.GetOverrideTool());
    EXPECT_EQ(std::vector<std::string>{"UndoPolygon"}, Steps());
    ASSERT_EQ(1u, Polygons().size());
    EXPECT_NEAR(1, Polygons()[0]->GetGeom()->Area(), 0.05f);
    tools.GetActiveTool()->Cancel();
}

// A box of side 2 about (30, 0), its contour crossed by strokes.
TEST_F(SketchToolTest, TestAdjustRedrawsTheStretchBetweenTheStrokesCrossings)
{
    const struct
    {
        const char* name;
        std::vector<Vec2> stroke;
        // Zero: no change.
        real area;
        // The area alone does not tell where the outline lies, so this point must be inside as
        // well: in the bump, beside the dent, or on the side that stays.
        Vec2 inside;
    } rows[] = {
        {"a bump across the top edge",
         {Vec2(29.5f, 0.5f), Vec2(29.5f, 1.5f), Vec2(30.5f, 1.5f), Vec2(30.5f, 0.5f)},
         4.5f,
         Vec2(30, 1.4f)},
        {"a dent into the top edge",
         {Vec2(29.5f, 1.5f), Vec2(29.5f, 0.5f), Vec2(30.5f, 0.5f), Vec2(30.5f, 1.5f)},
         3.5f,
         Vec2(29.2f, 0.8f)},
        {"a corner cut off across the contour's start",
         {Vec2(28.8f, -0.3f), Vec2(29.7f, -1.2f)},
         3.875f,
         Vec2(29.2f, 0)},
        {"a line right across: the shorter side goes",
         {Vec2(28.5f, 0.5f), Vec2(31.5f, 0.5f)},
         3,
         Vec2(30, -0.9f)},
        {"one crossing", {Vec2(30, 0), Vec2(30, 2)}, 0, Vec2()},
        {"no crossing", {Vec2(29.5f, 0), Vec2(30.5f, 0)}, 0, Vec2()},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto box = AddedBox(Vec2(30, 0), Vec2(2, 2));
        const bool adjusted = m_tool->TestAdjust(box, ToLine(row.stroke));
        EXPECT_EQ(row.area != 0, adjusted);
        if (row.area == 0)
        {
            EXPECT_TRUE(m_scene.HasEntity(box));
            EXPECT_TRUE(Steps().empty());
            // Skips the clearing below, so the box stays in the scene. The rows without a change
            // therefore stand last in the table, and one that expects a new outline belongs before
            // them.
            continue;
        }
        EXPECT_FALSE(m_scene.HasEntity(box));
        ASSERT_EQ(1u, Polygons().size());
        const physics::GeomPtr outline = Polygons()[0]->GetGeom();
        EXPECT_NEAR(row.area, outline->Area(), 1e-3f);
        EXPECT_TRUE(outline->IsInside(row.inside));
        EXPECT_EQ(std::vector<std::string>{"UndoSketchAdjust"}, Steps());
        // The same entity object must return to the scene, not a copy, because it is looked up by
        // its pointer.
        app::Undoer::GetInstance()->Undo();
        EXPECT_TRUE(m_scene.HasEntity(box));
        EXPECT_TRUE(Polygons().empty());
        ClearForNextRow();
        renderingtest::ForgetService<app::Undoer>();
    }
}

} // namespace
