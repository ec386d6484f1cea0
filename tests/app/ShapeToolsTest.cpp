/*
 * Drives the box, circle and plane tools with made-up mouse drags and checks what each drag leaves
 * behind: entities in the scene, previews, undo steps, geoms in the world body and handled flags.
 * Many tests walk a table of rows, feeding a drag start, moves and an end to a tool and then
 * reading the scene through the fixture's helpers. Where rows would otherwise add up, Restart()
 * runs at the end of each, because the helpers count everything made since the test began. GUI y
 * runs down and world y runs up, so a drag to pixel (50, 50) ends at world (0.5, -0.5).
 */
#include "HeldKeys.h"
#include "ToolFixture.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/tools/BoxTool.h"
#include "app/tools/CircleTool.h"
#include "app/tools/PlaneTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "input/KeyEvent.h"
#include "math/Math.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{

using apptest::HeldKeys;
using math::Vec2;

const int kLeft = input::Key::MOUSE_LEFT;
const int kRight = input::Key::MOUSE_RIGHT;
const int kEscape = 27;

class ShapeToolsTest : public apptest::ToolTest
{
protected:
    // The one box made since the test began; null for none.
    util::SharedPtr<app::BoxEntity> NewBox() const
    {
        // The size check only records a failure and does not stop the test, so with several boxes
        // the caller still gets the last one in the list.
        const auto boxes = EntitiesOf<app::BoxEntity>();
        EXPECT_LE(boxes.size(), 1u);
        return boxes.empty() ? util::SharedPtr<app::BoxEntity>() : boxes.back();
    }
    // The planes beyond the four a cleared scene holds.
    std::vector<util::SharedPtr<app::PlaneEntity>> NewPlanes() const
    {
        // Relies on the cleared scene's planes coming first in the list and on all four still
        // being there; with fewer, the erase would run past the end.
        auto planes = EntitiesOf<app::PlaneEntity>();
        planes.erase(planes.begin(), planes.begin() + 4);
        return planes;
    }
    // Colours are kept to thousandths: the first preview's random colour rounds once.
    static bool SameColour(const math::Vec4& a, const math::Vec4& b)
    {
        // Rounding to thousandths moves a channel by at most 0.0005, which is the tolerance here.
        // Alpha gets none and must match exactly.
        return std::fabs(a.x - b.x) <= 5e-4f && std::fabs(a.y - b.y) <= 5e-4f &&
               std::fabs(a.z - b.z) <= 5e-4f && a.w == b.w;
    }
    static Vec2 Size(const app::BoxEntity& box) { return box.GetBox()->GetOBB().halfExtents * 2; }
    static Vec2 Normal(const app::PlaneEntity& plane)
    {
        // The first two components of the equation are the surface normal; the third plays no part
        // in the direction and is dropped.
        const math::Vec3& equation = plane.GetPlane()->GetEquation();
        return Vec2(equation.x, equation.y);
    }
};

// A box that joins the simulation and then fails, as a full simulation might.
class FailingBox : public app::BoxEntity
{
public:
    using app::BoxEntity::BoxEntity;
    void AddToSimulation() override
    {
        // The base call comes first so that the box really is in the simulation when the exception
        // leaves, which gives the tool's clean-up something to take back.
        app::BoxEntity::AddToSimulation();
        throw std::runtime_error("no room for the box");
    }
};

class FailingBoxTool : public app::BoxTool
{
protected:
    // Only the creation of the entity is replaced. The rest of the drag runs through app::BoxTool
    // itself, which is why the logged signature further down names that class.
    app::EntityPtr MakeEntity(const util::SharedPtr<physics::Box>& box) const override
    {
        return app::EntityPtr(new FailingBox(box));
    }
};

// Drags start at GUI (0, 0), the world's origin; sizes are world units, a pixel 0.01.
TEST_F(ShapeToolsTest, ABoxDragMakesABoxOnlyAboveTheMinimumArea)
{
    // The minimum area is 0.01: 5 x 5 pixels give 0.05 x 0.05 = 0.0025 and no box, 5 x 30 give
    // 0.015 and a box. Dragging 30 pixels down puts the centre at y = -0.15, dragging 30 up at
    // +0.15. With Shift the longer side counts for both, so 30 x 20 becomes 0.3 x 0.3, yet a drag
    // with no extent at all on one axis makes nothing.
    const struct
    {
        const char* name;
        Vec2 dragPixels;
        bool shift;
        bool made;
        Vec2 size;
        Vec2 centre;
    } rows[] = {
        {"5 x 5 pixels", Vec2(5, 5), false, false, Vec2(), Vec2()},
        {"5 x 30 pixels", Vec2(5, 30), false, true, Vec2(0.05f, 0.3f), Vec2(0.025f, -0.15f)},
        // 3 pixels snap to 0.02: 0.02 x 0.5 is exactly the minimum area in single precision.
        {"exactly the minimum area", Vec2(3, -50), false, false, Vec2(), Vec2()},
        {"Shift along one axis", Vec2(30, 0), true, false, Vec2(), Vec2()},
        {"Shift, 30 right and 20 down", Vec2(30, 20), true, true, Vec2(0.3f, 0.3f),
         Vec2(0.15f, -0.15f)},
        {"1.995 wide snaps to 2", Vec2(199.5f, -30), false, true, Vec2(2, 0.3f), Vec2(1, 0.15f)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        app::BoxTool tool;
        // Built before the drag starts and alive until the row ends, so it spans both the start
        // and the end of the drag.
        const HeldKeys shift(row.shift ? std::vector<int>{apptest::kShift} : std::vector<int>{});
        // Proves that this row sits right on the limit, so that its missing box shows the area
        // must exceed the minimum and not just reach it. The drag starts at the origin, so the
        // product of the end corner's coordinates is the area. Cancel() ends this trial drag
        // before the real one begins. The std::string makes the comparison go by text, not by
        // pointer.
        if (row.name == std::string("exactly the minimum area"))
        {
            tool.OnDragStart(DragAt(Vec2(0, 0), Vec2(0, 0)));
            const Vec2 end = tool.CalcEndCorner(Vec2(0.03f, 0.5f));
            ASSERT_EQ(tool.GetMinArea(), end.x * end.y);
            tool.Cancel();
        }
        // Kept in a variable because the tool marks the event as handled through a const
        // reference, and the flag is read afterwards. It must be set even when the box is too
        // small to be made.
        const input::DragEvent end = DragAt(Vec2(0, 0), row.dragPixels);
        tool.OnDragStart(DragAt(Vec2(0, 0), Vec2(0, 0)));
        tool.OnDragEnd(end);
        EXPECT_TRUE(end.handled);
        EXPECT_FALSE(tool.IsDragging());
        const auto box = NewBox();
        ASSERT_EQ(row.made, bool(box));
        EXPECT_EQ(row.made ? "UndoBox" : "", NewSteps());
        if (box)
        {
            EXPECT_EQ(row.size, Size(*box));
            EXPECT_NEAR(0, (box->GetGeom()->m_pos - row.centre).Length(), 1e-6f);
            EXPECT_FALSE(InWorldBody(box->GetGeom()));
        }
        // Without a fresh scene the box of one row would still be there in the next, and NewBox()
        // accepts no more than one.
        Restart();
    }
}

TEST_F(ShapeToolsTest, ABoxAroundEntitiesSelectsThemWhileDrawSelectIsOn)
{
    // The drag covers the world square from (0, 0) to (1, -1), and the added box sits in its
    // middle at (0.5, -0.5). Selecting and creating exclude each other: a drag that selects makes
    // no box and no undo step.
    const struct
    {
        const char* name;
        const char* allowDrawSelect;
        bool aroundABox;
        bool selects;
    } rows[] = {
        {"around a box", "true", true, true},
        {"around empty space", "true", false, false},
        {"around a box, draw select off", "false", true, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Set in each row, so no row depends on the value the one before it left.
        Set(app::App::GetInstance()->GetGUI(), "allowDrawSelect", row.allowDrawSelect);
        const auto inside = row.aroundABox ? AddedBox(Vec2(0.5f, -0.5f), Vec2(0.2f, 0.2f))
                                           : util::SharedPtr<app::BoxEntity>();
        app::BoxTool tool;
        Drag(tool, Vec2(0, 0), Vec2(100, 100));
        EXPECT_EQ(row.selects, !m_scene.m_selection->m_entities.empty());
        EXPECT_EQ(row.selects ? "" : "UndoBox", NewSteps());
        // The box put there by the test is taken off the count, leaving just what the tool made.
        EXPECT_EQ(row.selects ? 0u : 1u, EntitiesOf<app::BoxEntity>().size() - (inside ? 1 : 0));
        EXPECT_FALSE(tool.IsDragging());
        Restart();
    }
}

// Each tool gets two drags per row: first a start it must ignore, then a proper start and move
// followed by an end it must ignore.
TEST_F(ShapeToolsTest, OnlyLeftDragStartsAndEndsNotHandledYetCount)
{
    const struct
    {
        const char* name;
        int key;
        bool handled;
    } rows[] = {{"right button", kRight, false}, {"handled already", kLeft, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        app::BoxTool box;
        app::CircleTool circle;
        app::PlaneTool plane;
        for (app::Tool* tool : std::vector<app::Tool*>{&box, &circle, &plane})
        {
            SCOPED_TRACE(tool->GetName());
            const input::DragEvent start = DragAt(Vec2(0, 0), Vec2(0, 0), row.key);
            start.SetHandled(row.handled);
            tool->OnDragStart(start);
            EXPECT_FALSE(tool->IsDragging());
            // An ignored event keeps its flag as it was: the right-button start stays unhandled,
            // so others can still take it.
            EXPECT_EQ(row.handled, start.handled);
            // A drag under way survives an end of the other kind, and its preview with it.
            tool->OnDragStart(DragAt(Vec2(0, 0), Vec2(0, 0)));
            tool->OnDrag(
                input::DragEvent(Vec2(0, 0), Vec2(60, -40), Vec2(60, -40), kLeft, apptest::Held()));
            const input::DragEvent end = DragAt(Vec2(0, 0), Vec2(60, -40), row.key);
            end.SetHandled(row.handled);
            tool->OnDragEnd(end);
            EXPECT_TRUE(tool->IsDragging());
        }
        // The tools live outside the inner loop, so their previews can still be checked here,
        // after the ends they ignored.
        EXPECT_TRUE(circle.GetPreview());
        EXPECT_TRUE(plane.GetPreview());
        EXPECT_EQ("", NewSteps());
        EXPECT_TRUE(EntitiesOf<app::BoxEntity>().empty());
    }
}

TEST_F(ShapeToolsTest, GlueToWorldFixesNewBoxesAndCirclesAndEveryPlaneIsFixed)
{
    // The drags lie apart: the box spans x from 0 to 0.5, the circle has its centre at (2, 0) with
    // radius 0.5, and the plane passes through (0, -3) facing up. The undo steps are expected in
    // the order of the drags.
    for (bool glue : {false, true})
    {
        SCOPED_TRACE(glue ? "glue on" : "glue off");
        SetGlueToWorld(glue);
        app::BoxTool box;
        Drag(box, Vec2(0, 0), Vec2(50, 50));
        app::CircleTool circle;
        Drag(circle, Vec2(200, 0), Vec2(250, 0));
        app::PlaneTool plane;
        Drag(plane, Vec2(0, 300), Vec2(0, 200));
        EXPECT_EQ("UndoBox UndoCircle UndoPlane", NewSteps());
        const auto circles = EntitiesOf<app::CircleEntity>();
        ASSERT_EQ(1u, circles.size());
        ASSERT_EQ(1u, NewPlanes().size());
        ASSERT_TRUE(NewBox());
        EXPECT_EQ(glue, InWorldBody(NewBox()->GetGeom()));
        EXPECT_EQ(glue, InWorldBody(circles[0]->GetGeom()));
        EXPECT_TRUE(InWorldBody(NewPlanes()[0]->GetGeom()));
        Restart();
    }
}

// The box is glued into the world body before the scene refuses it: the failure takes the
// scene, the world body included, back to where it was.
TEST_F(ShapeToolsTest, ABoxTheSceneRefusesLeavesTheSceneAsItWas)
{
    SetGlueToWorld(true);
    // An ordinary box that was there before the failure. It must keep its solid body, so that
    // undoing the failed drag takes away no more than the drag added.
    const auto before = AddedBox(Vec2(3, 3));
    const app::EntityList entities = m_scene.m_entityList;
    const size_t worldGeoms = m_sim.GetWorldBody()->GetGeoms().size();
    FailingBoxTool tool;
    const input::DragEvent end = DragAt(Vec2(0, 0), Vec2(50, 50));
    tool.OnDragStart(DragAt(Vec2(0, 0), Vec2(0, 0)));
    tool.OnDragEnd(end);
    EXPECT_EQ(entities, m_scene.m_entityList);
    EXPECT_EQ(worldGeoms, m_sim.GetWorldBody()->GetGeoms().size());
    EXPECT_TRUE(m_sim.HasSolidBody(before->GetBody()));
    EXPECT_EQ("", NewSteps());
    EXPECT_TRUE(end.handled);
    EXPECT_FALSE(tool.IsDragging());
    const util::StringList warnings = m_log.Texts({logging::LOG_WARNING});
    // The text in which GCC and Clang spell the function's full signature. Changing the name, the
    // parameters or the class of OnDragEnd means changing this string too.
    const std::string signature = ": virtual void app::BoxTool::OnDragEnd(const input::DragEvent&)";
    bool reported = false;
    // A warning counts when it begins with the exception's message and the source path and ends
    // with the signature; what stands between is left open. The size check comes first because a
    // text shorter than the signature would make the unsigned subtraction wrap round and compare()
    // throw.
    for (const util::String& text : warnings)
        reported |= text.find("Caught exception: no room for the box, app/tools/BoxTool:") == 0 &&
                    text.size() > signature.size() &&
                    text.compare(text.size() - signature.size(), signature.size(), signature) == 0;
    EXPECT_TRUE(reported) << testing::PrintToString(warnings);
    EXPECT_EQ("no room for the box", warnings.back());
}

// Glued into the world body, each new shape goes again with one undo, out of the world body too.
TEST_F(ShapeToolsTest, OneUndoPutsBackTheSceneBeforeEachShape)
{
    SetGlueToWorld(true);
    AddedBox(Vec2(3, 3));
    app::BoxTool box;
    app::CircleTool circle;
    app::PlaneTool plane;
    // There is no Restart() between rows: each undo has to bring the scene back by itself, and the
    // next row starts from what it left. The rows hold references, so the same three tools serve
    // throughout.
    const struct
    {
        app::Tool& tool;
        Vec2 from;
        Vec2 to;
    } rows[] = {
        {box, Vec2(0, 0), Vec2(50, 50)},
        {circle, Vec2(0, 0), Vec2(50, 0)},
        {plane, Vec2(0, 0), Vec2(0, -50)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.tool.GetName());
        const app::EntityList entities = m_scene.m_entityList;
        const size_t worldGeoms = m_sim.GetWorldBody()->GetGeoms().size();
        Drag(row.tool, row.from, row.to);
        ASSERT_EQ(entities.size() + 1, m_scene.m_entityList.size());
        // Holds for the plane as well, since planes join the world body whether glue is on or off.
        EXPECT_EQ(worldGeoms + 1, m_sim.GetWorldBody()->GetGeoms().size());
        app::Undoer::GetInstance()->Undo();
        EXPECT_EQ(entities, m_scene.m_entityList);
        EXPECT_EQ(worldGeoms, m_sim.GetWorldBody()->GetGeoms().size());
    }
}

TEST_F(ShapeToolsTest, TheCirclePreviewFollowsThePointerWithOneColour)
{
    app::CircleTool tool;
    tool.OnDragStart(DragAt(Vec2(0, 0), Vec2(0, 0)));
    EXPECT_FALSE(tool.GetPreview());
    const struct
    {
        const char* name;
        Vec2 pointer;
        float radius;
        // The zero angle points at the pointer.
        float angle;
        // Whether the move replaces the preview with another entity. A pointer at (0.5, 0.5) is
        // about 0.71 pixels from the centre, too near to give a direction, so the previous circle
        // stays with its radius of 0.5 and its upward angle.
        bool newPreview;
    } steps[] = {
        {"1.995 snaps to 2", Vec2(199.5f, 0), 2, 0, true},
        {"straight up", Vec2(0, -50), 0.5f, math::kPi / 2, true},
        {"back within a pixel of the centre", Vec2(0.5f, 0.5f), 0.5f, math::kPi / 2, false},
        {"5 pixels", Vec2(5, 0), 0.05f, 0, true},
    };
    // Used only to tell whether the preview is still the same object. The colour is kept by value
    // beside it, so comparing colours needs nothing from the earlier preview.
    app::CircleEntity* last = nullptr;
    math::Vec4 colour;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        tool.OnDrag(
            input::DragEvent(Vec2(0, 0), step.pointer, step.pointer, kLeft, apptest::Held()));
        const auto preview = tool.GetPreview();
        ASSERT_TRUE(preview);
        EXPECT_EQ(step.newPreview, preview.Get() != last);
        // The z of the bounding circle is its radius.
        EXPECT_EQ(step.radius, preview->GetGeom()->GetBoundingCircle().z);
        EXPECT_NEAR(step.angle, preview->GetGeom()->GetAngle(), 1e-6f);
        if (last)
        {
            EXPECT_TRUE(SameColour(colour, preview->GetColor()));
        }
        last = preview.Get();
        colour = preview->GetColor();
    }
    EXPECT_EQ(4u, m_scene.m_entityList.size()) << "the preview stays out of the scene";
}

TEST_F(ShapeToolsTest, ACircleDragEndMakesTheCircleAboveTheMinimumArea)
{
    const struct
    {
        const char* name;
        Vec2 pointer;
        bool made;
    } rows[] = {
        // pi 0.05^2 is below 0.01, pi 0.1^2 above.
        {"radius 5 pixels", Vec2(5, 0), false},
        {"radius 10 pixels", Vec2(10, 0), true},
        {"radius 2", Vec2(199.5f, 0), true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        app::CircleTool tool;
        // The preview must be gone after either outcome. A circle that is too small also leaves no
        // entity and no undo step.
        Drag(tool, Vec2(0, 0), row.pointer);
        EXPECT_FALSE(tool.IsDragging());
        EXPECT_FALSE(tool.GetPreview());
        const auto circles = EntitiesOf<app::CircleEntity>();
        ASSERT_EQ(row.made ? 1u : 0u, circles.size());
        EXPECT_EQ(row.made ? "UndoCircle" : "", NewSteps());
        if (row.made)
        {
            EXPECT_TRUE(m_sim.HasSolidBody(circles[0]->GetBody()));
        }
        Restart();
    }
}

TEST_F(ShapeToolsTest, EscapeDropsTheCircleAndPlanePreviewsWithoutAStep)
{
    app::CircleTool circle;
    app::PlaneTool plane;
    for (app::Tool* tool : std::vector<app::Tool*>{&circle, &plane})
    {
        SCOPED_TRACE(tool->GetName());
        tool->OnDragStart(DragAt(Vec2(0, 0), Vec2(0, 0)));
        tool->OnDrag(
            input::DragEvent(Vec2(0, 0), Vec2(60, -40), Vec2(60, -40), kLeft, apptest::Held()));
        input::KeyEvent escape(kEscape, 0, true, Vec2());
        tool->OnKey(escape);
        EXPECT_TRUE(escape.handled);
        EXPECT_FALSE(tool->IsDragging());
        // The button is still released after Escape, so an end arrives for a drag that is already
        // over. It must neither make a shape nor add a step.
        tool->OnDragEnd(DragAt(Vec2(0, 0), Vec2(60, -40)));
    }
    EXPECT_FALSE(circle.GetPreview());
    EXPECT_FALSE(plane.GetPreview());
    EXPECT_EQ(4u, m_scene.m_entityList.size());
    EXPECT_EQ("", NewSteps());
}

// A screen centimetre is 86 / 2.54 pixels: 5 cm some 1.69 world units.
TEST_F(ShapeToolsTest, ThePlaneNormalSnapsNearTheStartOrWithShift)
{
    const float cm = app::App::GetInstance()->GetCentimeter();
    // Gives the GUI position that lies the given number of screen centimetres from the origin, at
    // an angle counted anticlockwise from the world's x axis.
    const auto at = [cm](float degrees, float centimetres)
    {
        const float a = degrees * math::kPi / 180;
        return ToGUI(Vec2(std::cos(a), std::sin(a)) * (centimetres * cm));
    };
    const float d = 0.70710677f;
    const float c50 = std::cos(50 * math::kPi / 180), s50 = std::sin(50 * math::kPi / 180);
    // Within 5 cm, or with Shift at any distance tested, the normal goes to the nearest multiple
    // of 45 degrees: 50 becomes 45 at 3 cm but stays 50 at 8 cm. The label counts from straight
    // up, so 50 degrees reads 50 - 90 = -40, and straight down reads 180 rather than -180. The
    // degree sign is the single Latin-1 byte.
    const struct
    {
        const char* name;
        Vec2 pointer;
        bool shift;
        Vec2 normal;
        // Zero asks for an exact match. The cosine of 90 degrees in single precision is not quite
        // 0, so a normal along an axis has to come out of the snapping and not straight from the
        // pointer.
        float tolerance;
        const char* label;
    } rows[] = {
        {"up within 5 cm", at(90, 2), false, Vec2(0, 1), 0, "0\xB0"},
        {"right", at(0, 4), false, Vec2(1, 0), 0, "-90\xB0"},
        {"down", at(-90, 4.9f), false, Vec2(0, -1), 0, "180\xB0"},
        {"left", at(180, 1), false, Vec2(-1, 0), 0, "90\xB0"},
        {"45 degrees", at(45, 3), false, Vec2(d, d), 1e-7f, "-45\xB0"},
        {"50 degrees at 3 cm", at(50, 3), false, Vec2(d, d), 1e-7f, "-45\xB0"},
        {"50 degrees at 8 cm", at(50, 8), false, Vec2(c50, s50), 1e-6f, "-40\xB0"},
        {"50 degrees at 8 cm with Shift", at(50, 8), true, Vec2(d, d), 1e-7f, "-45\xB0"},
        {"right at 8 cm with Shift", at(0, 8), true, Vec2(1, 0), 0, "-90\xB0"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const HeldKeys shift(row.shift ? std::vector<int>{apptest::kShift} : std::vector<int>{});
        app::PlaneTool tool;
        tool.OnDragStart(DragAt(Vec2(0, 0), Vec2(0, 0)));
        tool.OnDrag(input::DragEvent(Vec2(0, 0), row.pointer, row.pointer, kLeft, apptest::Held()));
        ASSERT_TRUE(tool.GetPreview());
        const Vec2 normal = Normal(*tool.GetPreview());
        if (row.tolerance == 0)
        {
            EXPECT_EQ(row.normal, normal);
        }
        EXPECT_NEAR(row.normal.x, normal.x, row.tolerance);
        EXPECT_NEAR(row.normal.y, normal.y, row.tolerance);
        EXPECT_EQ(row.label, app::PlaneTool::GetAngleLabel(normal));
        // The surface passes through the start point.
        EXPECT_NEAR(0, tool.GetPreview()->GetPlane()->Distance(Vec2(0, 0)), 1e-6f);
    }
}

TEST_F(ShapeToolsTest, APlaneFollowsThePointerThroughTheStartAndKeepsItsColour)
{
    app::PlaneTool tool;
    // World point (1, 1), the point the distance checks below expect on the surface. A start away
    // from the origin shows that the plane follows the start and not the origin.
    const Vec2 start(100, -100);
    tool.OnDragStart(DragAt(start, start));
    tool.OnDrag(input::DragEvent(start, start, start, kLeft, apptest::Held()));
    EXPECT_FALSE(tool.GetPreview()) << "a pointer on the start makes no plane";
    tool.OnDrag(
        input::DragEvent(start, Vec2(0, -50), start + Vec2(0, -50), kLeft, apptest::Held()));
    // Holding the first preview keeps it alive after the tool replaces it, so its colour can still
    // be read and the two pointers can be told apart reliably.
    const auto first = tool.GetPreview();
    ASSERT_TRUE(first);
    EXPECT_NEAR(0, first->GetPlane()->Distance(Vec2(1, 1)), 1e-6f);
    tool.OnDrag(input::DragEvent(start, Vec2(0, 50), start, kLeft, apptest::Held()));
    EXPECT_EQ(first, tool.GetPreview()) << "the pointer back on the start changes nothing";
    tool.OnDrag(input::DragEvent(start, Vec2(50, 50), start + Vec2(50, 0), kLeft, apptest::Held()));
    const auto second = tool.GetPreview();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(SameColour(first->GetColor(), second->GetColor()));
    // Half a world unit from the start is well within 5 cm, so the normal snaps and can be
    // compared exactly.
    EXPECT_EQ(Vec2(1, 0), Normal(*second));
    EXPECT_NEAR(0, second->GetPlane()->Distance(Vec2(1, 1)), 1e-6f);
    tool.OnDragEnd(DragAt(start, start + Vec2(50, 0)));
    EXPECT_FALSE(tool.GetPreview());
    EXPECT_FALSE(tool.IsDragging());
    ASSERT_EQ(1u, NewPlanes().size());
    // The drag ends where the last move left the pointer, and the entity that joins the scene is
    // the preview itself, not a new plane built like it.
    EXPECT_EQ(second, NewPlanes()[0]);
    EXPECT_EQ("UndoPlane", NewSteps());
}

// Through the application: a left drag on empty space stays with the box tool instead of
// going to the pan tool.
TEST_F(ShapeToolsTest, TheApplicationHandsTheBoxToolItsDrags)
{
    // Here the events go in through the GUI, so its choice of tool is tested too: the box tool
    // must still be active afterwards, with no override tool in its place.
    app::Tools& tools = *app::Tools::GetInstance();
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    tools.SelectTool(tools.GetBoxTool());
    gui.OnDragStart(DragAt(Vec2(0, 0), Vec2(0, 0)));
    gui.OnDrag(input::DragEvent(Vec2(0, 0), Vec2(50, 50), Vec2(50, 50), kLeft));
    gui.OnDragEnd(DragAt(Vec2(0, 0), Vec2(50, 50)));
    EXPECT_EQ("box", tools.GetActiveTool()->GetName());
    EXPECT_FALSE(tools.GetOverrideTool());
    ASSERT_TRUE(NewBox());
    EXPECT_EQ(Vec2(0.5f, 0.5f), Size(*NewBox()));
    EXPECT_EQ("UndoBox", NewSteps());
    // The tools are shared through a singleton that outlives this test, so the box tool must not
    // stay selected for whatever runs next.
    tools.SelectTool(tools.GetSketchTool());
}

} // namespace
