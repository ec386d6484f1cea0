/*
 * Checks how the polygon, cut and sketch tools build strokes from mouse and key events, and how a
 * stroke is then read: as a straight line, as the outline of a polygon, or as a strike that erases
 * entities. The fixture turns world points into events, gives the point spacing and lists the undo
 * steps a test caused. Tables drive the larger tests; where rows share the scene or a setting,
 * each row has to restore it before the next one runs. The last two tests call the polyline
 * functions directly and need neither the application nor the scene.
 */
#include "StrokeFixture.h"

#include "app/tools/CutTool.h"
#include "app/tools/PolyTool.h"
#include "app/tools/SketchTool.h"
#include "geom/Intersection.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using apptest::HeldKeys;
using apptest::Text;
using apptest::ToLine;
using math::Vec2;
using math::Vec2List;

const int kLeft = input::Key::MOUSE_LEFT;
const int kRight = input::Key::MOUSE_RIGHT;

using StrokeTest = apptest::StrokeTest;

TEST_F(StrokeTest, AStrokeIsStraightWhenItKeepsNearItsChordAndNeverCrossesItself)
{
    // Several rows sit on either side of a limit. With a chord of 10 a point may stray by 1.4 but
    // not by 1.6, whether beside the chord or past one of its ends, so (11.4, 0) passes and (-1.6,
    // 0) fails. Staying in the band is not enough: in the first zigzag the segment from (6, -1) to
    // (4, 1) cuts the first segment near (4.3, 0.7).
    const struct
    {
        const char* name;
        std::vector<Vec2> stroke;
        bool straight;
    } rows[] = {
        {"no point", {}, false},
        {"one point", {Vec2(1, 1)}, false},
        {"two points far apart", {Vec2(0, 0), Vec2(10, 0)}, true},
        {"first and last the same", {Vec2(0, 0), Vec2(5, 0.1f), Vec2(0, 0)}, false},
        {"a chord just under the shortest", {Vec2(0, 0), Vec2(0.9e-7f, 0)}, false},
        {"a middle point 0.14 chord beside", {Vec2(0, 0), Vec2(5, 1.4f), Vec2(10, 0)}, true},
        {"a middle point 0.16 chord beside", {Vec2(0, 0), Vec2(5, -1.6f), Vec2(10, 0)}, false},
        // Measured from the end points beyond the ends, not from the chord's line.
        {"1.4 chord beyond the end, on its line", {Vec2(0, 0), Vec2(11.4f, 0), Vec2(10, 0)}, true},
        {"1.6 chord behind the start, on its line",
         {Vec2(0, 0), Vec2(-1.6f, 0), Vec2(10, 0)},
         false},
        {"a zigzag in the band that crosses itself",
         {Vec2(0, 0), Vec2(6, 1), Vec2(6, -1), Vec2(4, 1), Vec2(10, 0)},
         false},
        {"a zigzag in the band that does not cross",
         {Vec2(0, 0), Vec2(3, 1), Vec2(5, -1), Vec2(7, 1), Vec2(10, 0)},
         true},
        // A point exactly on a segment's line counts with its negative side: a later
        // segment through the first point crosses when it runs down past it, not up.
        {"the first point on a later segment running down",
         {Vec2(0, 0), Vec2(4, 1), Vec2(0, 1), Vec2(0, -1), Vec2(20, 0)},
         false},
        {"the first point on a later segment running up",
         {Vec2(0, 0), Vec2(4, -1), Vec2(0, -1), Vec2(0, 1), Vec2(20, 0)},
         true},
        {"repeated points",
         {Vec2(0, 0), Vec2(0, 0), Vec2(5, 0), Vec2(5, 0), Vec2(10, 0), Vec2(10, 0)},
         true},
        // The chord's square overflows: the parameter is not finite and the point counts as
        // lying on the chord, however far off it is.
        {"a parameter that is not finite",
         {Vec2(0, 0), Vec2(1.5e19f, 1e19f), Vec2(3e19f, 0)},
         true},
    };
    const app::PolyTool tool;
    for (const auto& row : rows)
        EXPECT_EQ(row.straight, tool.IsStraightLine(ToLine(row.stroke))) << row.name;
}

// Scribbles along a chord of 10 within its band, some crossing themselves: the tool agrees
// with every pair of segments tested by the side test.
TEST_F(StrokeTest, TheCrossingTestFindsWhatTestingEveryPairFinds)
{
    // The fixed seed repeats the same scribbles from run to run. The distribution's exact output
    // may differ between standard libraries, which the wide bounds on the count at the end allow
    // for.
    std::mt19937 random(97);
    // Kept under the 1.4 that the table above shows to be accepted on a chord of 10. The furthest
    // a point gets from the chord is about 1.25, past the start, so the band never decides and the
    // answer depends on crossings alone.
    std::uniform_real_distribution<float> jitter(-1.2f, 1.2f);
    const app::PolyTool tool;
    int straight = 0;
    for (int stroke = 0; stroke < 400; ++stroke)
    {
        std::vector<Vec2> points = {Vec2(0, 0)};
        // Eleven points between the fixed ends, 10/12 or about 0.83 apart before the jitter. The
        // jitter is larger than that step, so points can swap their order along the chord and
        // segments can fold back over earlier ones.
        for (int i = 1; i < 12; ++i)
            points.push_back(Vec2(float(i) * 10 / 12 + jitter(random), jitter(random)));
        points.push_back(Vec2(10, 0));
        bool crosses = false;
        // The inner loop starts two segments on, because neighbours share an end point and that is
        // not a crossing. Twelve segments give 55 pairs to test.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            for (size_t j = i + 2; j + 1 < points.size(); ++j)
                crosses = crosses ||
                          geom::SegmentsCross(points[i], points[i + 1], points[j], points[j + 1]);
        EXPECT_EQ(!crosses, tool.IsStraightLine(ToLine(points))) << "stroke " << stroke;
        // Counts the strokes expected to be straight; if nearly all of the 400 fell on one side,
        // the comparison above would prove little.
        straight += crosses ? 0 : 1;
    }
    // Both answers occur often enough to tell.
    EXPECT_GT(straight, 40);
    EXPECT_LT(straight, 360);
}

TEST_F(StrokeTest, APolygonComesFromANearlyClosedStrokeTenPixelsLong)
{
    // Shapes are written as multiples of the pixel size, so the length limit applies to them in
    // pixels whatever the view's zoom is.
    const math::real pixel = m_app.GetPixelSize();
    const Vec2 min(0, 0);
    const Vec2 max(10 * pixel, 10 * pixel);
    // Length and closing are tested apart. The small loop measures 2 + 2 + 2 + 1.9 = 7.9 pixels
    // and gives nothing, while the same shape at 3 + 3 + 3 + 2.9 = 11.9 gives a polygon. The open
    // arc is long enough, about 23 pixels, but its ends lie 20 apart. In the overshooting loop the
    // first and last segments cross at (0, 0), and the two-pixel tails beyond that point must not
    // count towards the area or the box.
    const struct
    {
        const char* name;
        std::vector<Vec2> stroke;
        // Zero for none.
        math::real area;
        math::BoundingBox2 box;
    } rows[] = {
        {"two points", {min, max}, 0, {}},
        {"a triangle of 3 points, 8 pixels long",
         {Vec2(0, 0), Vec2(4 * pixel, 0), Vec2(2 * pixel, 3 * pixel)},
         0,
         {}},
        {"a loop of 4 points, 8 pixels long",
         {Vec2(0, 0), Vec2(2 * pixel, 0), Vec2(2 * pixel, 2 * pixel), Vec2(0, 2 * pixel),
          Vec2(0, 0.1f * pixel)},
         0,
         {}},
        {"a loop of 4 points, 12 pixels long",
         {Vec2(0, 0), Vec2(3 * pixel, 0), Vec2(3 * pixel, 3 * pixel), Vec2(0, 3 * pixel),
          Vec2(0, 0.1f * pixel)},
         9 * pixel * pixel,
         math::BoundingBox2(Vec2(0, 0), Vec2(3 * pixel, 3 * pixel))},
        {"a loop whose end overshoots its start",
         {Vec2(-2 * pixel, 0), Vec2(10 * pixel, 0), max, Vec2(0, 10 * pixel), Vec2(0, -2 * pixel)},
         100 * pixel * pixel,
         math::BoundingBox2(min, max)},
        {"an open arc",
         {Vec2(0, 0), Vec2(5 * pixel, 4 * pixel), Vec2(10 * pixel, 5 * pixel),
          Vec2(15 * pixel, 4 * pixel), Vec2(20 * pixel, 0)},
         0,
         {}},
    };
    const app::PolyTool tool;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const physics::PolygonPtr polygon = tool.MakePolygonFromStroke(ToLine(row.stroke));
        // An expected area of zero stands for no polygon, so there is nothing more to measure in
        // this row.
        if (row.area == 0)
        {
            EXPECT_FALSE(polygon);
            continue;
        }
        ASSERT_TRUE(polygon);
        // The polygon comes back as a bare shape, not yet attached to a body.
        EXPECT_FALSE(polygon->GetBodyPtr());
        // The tolerance is relative, one part in ten thousand, because areas in world units become
        // tiny when a pixel is small.
        EXPECT_NEAR(row.area, polygon->Area(), row.area * 1e-4f);
        const math::BoundingBox2 box = polygon->GetBoundingBox();
        // Each difference of corners should be the zero vector; its length may reach a thousandth
        // of a pixel.
        for (const Vec2& corner : {box.min - row.box.min, box.max - row.box.max})
            EXPECT_NEAR(0, corner.Length(), 1e-3f * pixel);
    }
}

// One event of a stroke, at a number of point spacings along the x axis.
struct StrokeEvent
{
    // PRESS and RELEASE are sent through OnKey, the other three through the matching drag
    // handlers.
    enum Kind
    {
        START,
        DRAG,
        PRESS,
        RELEASE,
        END,
    };
    Kind kind;
    // Scaled by the world spacing when the event is sent, so 0.99 and 1.01 fall on either side of
    // the limit.
    float at;
    // The drag's button or the key.
    int key;
    // Holds the Shift key down for this one event only.
    bool shiftHeld;
    // Marks a drag event as already taken before the tool sees it; key events are sent without it.
    bool handledBefore;
    // What the event's handled flag must be once the tool has returned.
    bool handledAfter;
};

// A left-button start is taken by the tool and a right-button one is not; an event that was
// already handled stays so in both cases.
StrokeEvent Start(float at, int button = kLeft, bool handled = false)
{
    return {StrokeEvent::START, at, button, false, handled, button == kLeft || handled};
}
// Handled by default, even when the point is too near to be added: the drag belongs to the stroke
// all the same. Rows without a stroke under way pass false.
StrokeEvent DragTo(float at, bool handled = true)
{
    return {StrokeEvent::DRAG, at, kLeft, false, false, handled};
}
// With Shift held the tool neither adds a point nor marks the drag as handled.
StrokeEvent ShiftedDragTo(float at)
{
    return {StrokeEvent::DRAG, at, kLeft, true, false, false};
}
StrokeEvent Press(int key, float at, bool handled)
{
    return {StrokeEvent::PRESS, at, key, false, false, handled};
}
// A key release is expected to stay unhandled, even where it adds a point to the stroke.
StrokeEvent Release(int key, float at)
{
    return {StrokeEvent::RELEASE, at, key, false, false, false};
}
StrokeEvent EndAt(float at, bool handled)
{
    return {StrokeEvent::END, at, kLeft, false, false, handled};
}

// The stroke tools: the same events give the same points, except that the sketch tool takes
// a point equal to the last one.
TEST_F(StrokeTest, EventsBuildTheStrokeByTheSpacingShiftAndEscape)
{
    const int kEscape = 27;
    const int kRightShift = 303;
    const int kLeftShift = 304;
    const int kGenericShift = 325;
    const struct
    {
        const char* name;
        // The setting's text; empty keeps the default.
        const char* minPointDist;
        // In the first row 0.99 is too near to 0 and 1.01 is taken; 1.99 is then only 0.98 from
        // the last point kept and is dropped, while 2.5 is 1.49 away and is taken. Distance
        // therefore counts from the last point kept, not from the last event.
        std::vector<StrokeEvent> events;
        std::vector<float> points;
        // Whether the tool must still report a stroke under way after the row's last event.
        bool stroking;
        // The sketch tool's points where they differ.
        std::vector<float> sketchPoints = {};
    } rows[] = {
        {"points nearer than the spacing are dropped",
         "",
         {Start(0), DragTo(0.99f), DragTo(1.01f), DragTo(1.99f), DragTo(2.5f)},
         {0, 1.01f, 2.5f},
         true},
        {"a handled drag start is left alone",
         "",
         {Start(0, kLeft, true), DragTo(3, false)},
         {},
         false},
        {"a right-button drag start is left alone",
         "",
         {Start(0, kRight), DragTo(3, false)},
         {},
         false},
        {"Shift held freezes the stroke",
         "",
         {Start(0), ShiftedDragTo(2), ShiftedDragTo(4)},
         {0},
         true},
        {"releasing the left Shift adds the pointer",
         "",
         {Start(0), ShiftedDragTo(3), Release(kLeftShift, 3)},
         {0, 3},
         true},
        {"releasing the right Shift adds the pointer",
         "",
         {Start(0), Release(kRightShift, 3)},
         {0, 3},
         true},
        {"the generic Shift adds nothing", "", {Start(0), Release(kGenericShift, 3)}, {0}, true},
        {"a Shift release within the spacing adds nothing",
         "",
         {Start(0), Release(kLeftShift, 0.5f)},
         {0},
         true},
        {"pressing Shift adds nothing", "", {Start(0), Press(kLeftShift, 3, false)}, {0}, true},
        {"a Shift release without a stroke adds nothing", "", {Release(kLeftShift, 3)}, {}, false},
        {"Escape drops the stroke, and its end is left alone",
         "",
         {Start(0), DragTo(2), Press(kEscape, 2, true), EndAt(3, false)},
         {},
         false},
        {"Escape without a stroke is left alone", "", {Press(kEscape, 0, false)}, {}, false},
        {"without spacing an equal point is still refused",
         "0",
         {Start(0), DragTo(0), DragTo(0.01f), DragTo(0.01f)},
         {0, 0.01f},
         true,
         {0, 0, 0.01f, 0.01f}},
    };
    // Read once at the default setting, before a row changes it. The row that sets the distance to
    // 0 still needs this value to place its events; with a spacing of zero every position would
    // collapse onto the origin, hence the check.
    const math::real spacing = Spacing();
    ASSERT_GT(spacing, 0);
    // Each row gets a new tool, so no row inherits an unfinished stroke from the one before it.
    const std::function<util::SharedPtr<app::AbstractSketchTool>()> makers[] = {
        [] { return util::SharedPtr<app::AbstractSketchTool>(new app::PolyTool); },
        [] { return util::SharedPtr<app::AbstractSketchTool>(new app::CutTool); },
        [] { return util::SharedPtr<app::AbstractSketchTool>(new app::SketchTool); },
    };
    for (const auto& make : makers)
        for (const auto& row : rows)
        {
            const util::SharedPtr<app::AbstractSketchTool> tool = make();
            SCOPED_TRACE(std::string(tool->GetName()) + ": " + row.name);
            // The setting belongs to the application and outlives the tool. The last row sets it
            // to 0, so without this the next tool's rows would start with no spacing.
            m_app.FindVariable("minPointDist")->ResetToDefault();
            if (*row.minPointDist)
                Set(m_app, "minPointDist", row.minPointDist);
            for (size_t i = 0; i < row.events.size(); ++i)
            {
                const StrokeEvent& step = row.events[i];
                const Vec2 at(step.at * spacing, 0);
                // Must exist before Drag builds the event, which passes on the keys held at that
                // moment. It goes at the end of the loop step, so the next event starts without
                // Shift.
                std::unique_ptr<HeldKeys> shift(step.shiftHeld ? new HeldKeys({apptest::kShift})
                                                               : nullptr);
                bool handled = false;
                if (step.kind == StrokeEvent::PRESS || step.kind == StrokeEvent::RELEASE)
                {
                    // The key event carries the pointer position, which is the point a Shift
                    // release adds.
                    const input::KeyEvent event =
                        Key(step.key, step.kind == StrokeEvent::PRESS, at);
                    tool->OnKey(event);
                    handled = event.handled;
                }
                else
                {
                    const input::DragEvent event = Drag(at, step.key);
                    // The flag can be set on a const event; that is also how the tools report back
                    // through the reference they are given.
                    event.SetHandled(step.handledBefore);
                    if (step.kind == StrokeEvent::START)
                        tool->OnDragStart(event);
                    else if (step.kind == StrokeEvent::DRAG)
                        tool->OnDrag(event);
                    else
                        tool->OnDragEnd(event);
                    handled = event.handled;
                }
                EXPECT_EQ(step.handledAfter, handled) << "event " << i;
            }
            // The stroke is read through each concrete class, so the name decides the cast and has
            // to match the class that was made.
            const bool sketch = tool->GetName() == "sketch";
            Vec2List expected;
            for (float at : sketch && !row.sketchPoints.empty() ? row.sketchPoints : row.points)
                expected.push_back(Vec2(at * spacing, 0));
            const Vec2List& stroke = sketch ? static_cast<app::SketchTool&>(*tool).GetStroke()
                                     : tool->GetName() == "cut"
                                         ? static_cast<app::CutTool&>(*tool).GetStroke()
                                         : static_cast<app::PolyTool&>(*tool).GetStroke();
            // Compared as text with six decimals, so smaller rounding differences do not count and
            // a failure shows both point lists.
            EXPECT_EQ(Text(expected), Text(stroke));
            EXPECT_EQ(row.stroking, tool->IsDragging());
            // Building or dropping a stroke must leave nothing to undo.
            EXPECT_TRUE(Steps().empty());
        }
}

// A drag end needs two points, and a click is no stroke at all: neither changes the scene.
TEST_F(StrokeTest, AStrokeOfOnePointAndAClickDoNothing)
{
    // The box sits where the strokes end and the clicks land, and it is selected, so a tool that
    // acted on either would visibly change the scene.
    const auto box = AddedBox(Vec2(0, 0));
    m_scene.m_selection->Add(box);
    const size_t entities = m_scene.m_entityList.size();
    app::PolyTool poly;
    app::CutTool cut;
    app::SketchTool sketch;
    for (app::AbstractSketchTool* tool :
         {static_cast<app::AbstractSketchTool*>(&poly), static_cast<app::AbstractSketchTool*>(&cut),
          static_cast<app::AbstractSketchTool*>(&sketch)})
    {
        SCOPED_TRACE(tool->GetName());
        // Half the spacing, so the end point is too near the start to be added and the stroke
        // stays at one point.
        const math::real nearby = Spacing() / 2;
        tool->OnDragStart(Drag(Vec2(-nearby, 0)));
        const input::DragEvent end = Drag(Vec2(0, 0));
        tool->OnDragEnd(end);
        // The end of the drag is still taken, because it closes a stroke the tool had begun.
        EXPECT_TRUE(end.handled);
        EXPECT_FALSE(tool->IsDragging());
        // The tool leaves the click unhandled even though it lands on the box.
        const input::ClickEvent click(ToGUI(Vec2(0, 0)), kLeft, 1);
        tool->OnClick(click);
        EXPECT_FALSE(click.handled);
    }
    EXPECT_EQ(entities, m_scene.m_entityList.size());
    EXPECT_TRUE(m_scene.HasEntity(box));
    EXPECT_TRUE(Steps().empty());
}

// An entity that cannot tell whether a stroke strikes it.
class UnanswerableEntity : public apptest::RecordingEntity
{
public:
    // Throws a standard exception rather than the application's own Exception type; its text is
    // what the log test below looks for.
    bool IntersectsLines(const physics::PolygonMesh::SegmentList&) const override
    {
        throw std::runtime_error("no answer");
    }
};

// The diagonal from (-3, -3) to (3, 3) strikes what lies on it and spares the rest.
TEST_F(StrokeTest, TheStrikeThroughErasesWhatItStrikesWithTheSelectionAndPlanesAlone)
{
    enum Kind
    {
        STRUCK_BOX,
        SPARED_BOX,
        STRUCK_PLANE,
        SPARED_PLANE,
        UNANSWERABLE,
    };
    struct Thing
    {
        // Also the key under which the entity is found after the strike, so names must differ
        // within a row.
        const char* name;
        Kind kind;
        bool selected;
    };
    // A struck plane goes only when it is the one thing to erase: beside a box it is spared, and
    // two planes leave nothing erased. A struck entity that is selected brings in the whole
    // selection, which is why the spared box goes in the row with the selected plane, while the
    // plane itself then stays. Striking an unselected entity leaves the selection and its water
    // alone.
    const struct
    {
        const char* name;
        std::vector<Thing> things;
        bool selectedWater;
        bool erases;
        std::set<std::string> erased;
        bool waterErased;
    } rows[] = {
        {"nothing struck",
         {{"box", SPARED_BOX, false}, {"plane", SPARED_PLANE, false}},
         false,
         false,
         {},
         false},
        {"one plane", {{"plane", STRUCK_PLANE, false}}, false, true, {"plane"}, false},
        {"a plane and a box",
         {{"plane", STRUCK_PLANE, false}, {"box", STRUCK_BOX, false}},
         false,
         true,
         {"box"},
         false},
        {"two planes",
         {{"plane", STRUCK_PLANE, false}, {"other plane", STRUCK_PLANE, false}},
         false,
         false,
         {},
         false},
        {"a selected plane with a selected box",
         {{"plane", STRUCK_PLANE, true}, {"box", SPARED_BOX, true}},
         false,
         true,
         {"box"},
         false},
        {"one selected entity takes the selection and its water",
         {{"struck", STRUCK_BOX, true},
          {"selected", SPARED_BOX, true},
          {"other", SPARED_BOX, false}},
         true,
         true,
         {"struck", "selected"},
         true},
        {"an unselected one while others are selected",
         {{"struck", STRUCK_BOX, false}, {"selected", SPARED_BOX, true}},
         true,
         true,
         {"struck"},
         false},
        {"one that cannot answer is skipped",
         {{"unanswerable", UNANSWERABLE, false}, {"box", STRUCK_BOX, false}},
         false,
         true,
         {"box"},
         false},
    };
    const app::Line stroke = ToLine({Vec2(-3, -3), Vec2(3, 3)});
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::map<std::string, app::EntityPtr> entities;
        int struckBoxes = 0;
        int sparedBoxes = 0;
        int planes = 0;
        for (const Thing& thing : row.things)
        {
            app::EntityPtr entity;
            switch (thing.kind)
            {
            case STRUCK_BOX:
                // Centres at (0, 0), (1, 1) and so on lie on the diagonal itself.
                entity = MakeBox(Vec2(struckBoxes, struckBoxes));
                ++struckBoxes;
                break;
            case SPARED_BOX:
                // To the right of the stroke's end and three units apart, so the stroke does not
                // reach them.
                entity = MakeBox(Vec2(10, 3 * sparedBoxes++));
                break;
            case STRUCK_PLANE:
            case SPARED_PLANE:
            {
                // Through the origin at a new angle each, or along y = -10.
                const math::real angle = math::real(0.5 * planes++);
                // The normal (-sin, cos) gives a line at the given angle: the first plane lies
                // along the x axis, the second at 0.5 radians, about 29 degrees. Neither runs
                // along the stroke, which lies at 45 degrees, so both cross it at the origin.
                const math::Vec3 equation = thing.kind == STRUCK_PLANE
                                                ? math::Vec3(-std::sin(angle), std::cos(angle), 0)
                                                : math::Vec3(0, 1, -10);
                entity = app::EntityPtr(new app::PlaneEntity(
                    util::SharedPtr<physics::Plane>(new physics::Plane(equation))));
                break;
            }
            case UNANSWERABLE:
                entity = app::EntityPtr(new UnanswerableEntity);
                break;
            }
            m_scene.AddEntity(entity);
            if (thing.selected)
                m_scene.m_selection->Add(entity);
            entities[thing.name] = entity;
        }
        // On the diagonal's extension but well past its end at (3, 3), so only the selection can
        // take this particle with it.
        const physics::ParticlePtr water = MakeParticle(Vec2(20, 20));
        m_sim.AddParticle(water);
        if (row.selectedWater)
            m_scene.m_selection->AddParticle(water);
        // Counted before the strike, so that steps already on the list, such as those of earlier
        // rows, are left out of the comparison.
        const size_t steps = Steps().size();

        EXPECT_EQ(row.erases, app::AbstractSketchTool::TestEraseLine(stroke));
        // Checks both ways: an entity listed as erased must be gone, and one that is not listed
        // must still be in the scene.
        for (const auto& named : entities)
            EXPECT_EQ(row.erased.count(named.first) == 1, !m_scene.HasEntity(named.second))
                << named.first;
        EXPECT_EQ(row.waterErased, !m_sim.HasParticle(water));
        // One strike makes one undo step, however many entities and particles it takes; a strike
        // that erases nothing makes none.
        const std::vector<std::string> expectedSteps =
            row.erases ? std::vector<std::string>{"UndoErase"} : std::vector<std::string>{};
        EXPECT_EQ(expectedSteps, Steps(steps));
        // Entities or a selection left over would be struck or erased in the next row as well.
        ClearForNextRow();
    }
}

TEST_F(StrokeTest, AnEntityThatCannotAnswerTheStrikeIsReportedAtItsPlace)
{
    const app::EntityPtr entity(new UnanswerableEntity);
    m_scene.AddEntity(entity);
    // Drops what was logged while setting up, since the test expects exactly one warning and one
    // detail line.
    m_log.Clear();
    EXPECT_FALSE(app::AbstractSketchTool::TestEraseLine(ToLine({Vec2(-1, 0), Vec2(1, 0)})));
    const util::StringList warnings = m_log.Texts({logging::LOG_WARNING});
    ASSERT_EQ(1u, warnings.size());
    const std::string warning = warnings[0];
    const std::string head = "Caught exception: no answer, app/tools/AbstractSketchTool:";
    // Head and tail are matched separately because a position in the source stands between them;
    // comparing it would break the test whenever that source moved.
    const std::string tail =
        ": static bool app::AbstractSketchTool::TestEraseLine(const app::Line&)";
    EXPECT_EQ(0u, warning.find(head)) << warning;
    EXPECT_NE(std::string::npos, warning.find(tail, head.size())) << warning;
    // The same failure also leaves one detail line, and this one is compared in full.
    EXPECT_EQ(util::StringList{"PolyTool::TestEraseLine, ErasedBy: no answer"},
              m_log.Texts({logging::LOG_DETAIL}));
    // An entity that gave no answer counts as not struck and stays in the scene.
    EXPECT_TRUE(m_scene.HasEntity(entity));
}

// The polyline tests that a stroke can be closed by hand with.
TEST(StrokePolylineTest, TheFirstAndTheClosingSegmentCrossOnlyNonAdjacentSegments)
{
    // Neighbouring segments share an end point and must not count as crossing, so a triangle,
    // whose sides all touch, gives false twice. In the hook the way back meets the second segment
    // at (1, -0.5).
    const struct
    {
        const char* name;
        std::vector<Vec2> points;
        bool firstCrosses;
        bool closingCrosses;
    } rows[] = {
        {"a square", {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}, false, false},
        {"a square clockwise", {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)}, false, false},
        {"a triangle", {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)}, false, false},
        // The third segment runs back across the first.
        {"a bow tie", {Vec2(0, 0), Vec2(2, 0), Vec2(2, 1), Vec2(1, -1), Vec2(0, 2)}, true, false},
        // The way back from (2, -1) to (0, 0) crosses the second segment.
        {"a hook whose way back crosses it",
         {Vec2(0, 0), Vec2(1, 1), Vec2(1, -2), Vec2(3, -2), Vec2(2, -1)},
         false,
         true},
    };
    for (const auto& row : rows)
    {
        const Vec2List points = ToLine(row.points);
        EXPECT_EQ(row.firstCrosses, app::FirstSegmentCrossesOutline(points)) << row.name;
        EXPECT_EQ(row.closingCrosses, app::ClosingSegmentCrossesStroke(points)) << row.name;
    }
}

TEST(StrokePolylineTest, TheLoopTrimmerKeepsTheLoopAroundTheMiddle)
{
    // In the first row the ends are about 2.24 apart on a length of 11.6, more than an eighth of
    // it (1.45); in the second they are 0.91 apart on about 13, less than 1.62. Where a loop is
    // cut out, the list begins at the first corner after the crossing and ends with the crossing
    // itself. In the last row the third segment crosses the first and the fourth crosses the
    // second, so no uncrossed segment is left to build on.
    const struct
    {
        const char* name;
        std::vector<Vec2> stroke;
        bool closed;
        std::vector<Vec2> trimmed;
    } rows[] = {
        {"open: the ends an eighth of its length apart",
         {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(2, 1)},
         false,
         {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(2, 1)}},
        {"closed: the ends nearer",
         {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0.9f, 0.1f)},
         true,
         {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0.9f, 0.1f)}},
        // Tails at both ends cross at (1, 0): the square between stays, closed there.
        {"a loop with tails",
         {Vec2(-1, 0), Vec2(3, 0), Vec2(3, 2), Vec2(1, 2), Vec2(1, -1)},
         true,
         {Vec2(3, 0), Vec2(3, 2), Vec2(1, 2), Vec2(1, 0)}},
        // The only segment no other one crosses is the bow tie's side.
        {"a bow tie keeps the triangle at its side",
         {Vec2(0, 0), Vec2(2, 2), Vec2(2, 0), Vec2(0, 2)},
         true,
         {Vec2(2, 2), Vec2(2, 0), Vec2(1, 1)}},
        {"a stroke crossed on every segment",
         {Vec2(0, 0), Vec2(4, 0), Vec2(4, 2), Vec2(2, -1), Vec2(6, 2)},
         false,
         {}},
    };
    for (const auto& row : rows)
    {
        // Trimmed in place, hence a copy for each row. A false result has two forms: an open
        // stroke comes back unchanged, while one without an uncrossed segment comes back empty.
        Vec2List stroke = ToLine(row.stroke);
        EXPECT_EQ(row.closed, app::TrimToLoop(stroke)) << row.name;
        EXPECT_EQ(Text(ToLine(row.trimmed)), Text(stroke)) << row.name;
    }
}

} // namespace
