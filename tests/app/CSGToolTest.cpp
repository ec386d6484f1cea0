/*
 * Exercises the boolean tool without drawing: how it copies a group into its shape, carries that
 * shape with the pointer, rescales it, and on a left click either applies it to the bodies below
 * or places a copy. Most tests hover first, which sets the pointer and runs an update, then click,
 * and compare the scene's entities, the names of the new undo steps, the logged errors and the
 * scene drawer's preview slot. The hover has to come before the click, since the click event's own
 * position does not decide where the shape acts.
 */
#include "StrokeFixture.h"

#include "app/entities/HingeEntity.h"
#include "app/scene/ExtraDraw.h"
#include "app/tools/CSGBrushTool.h"
#include "app/tools/CSGTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "script/Objects.h"
#include "script/ValueConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec4;

const int kLeft = input::Key::MOUSE_LEFT;
const int kRight = input::Key::MOUSE_RIGHT;

// The boolean tool in the strokes' view, active unless a test deactivates it; the scene
// drawer's slot is emptied after every test.
class CSGToolTest : public apptest::StrokeTest
{
protected:
    // m_tool is already built here, because members are initialized before the constructor's body
    // runs. Activation fills the scene drawer's slot that the tests compare with the tool's
    // preview.
    CSGToolTest() { m_tool->Activate(); }
    ~CSGToolTest() override
    {
        m_tool->Deactivate();
        // The placement test ends with this set to true, and the defaults are shared, so without
        // the reset later tests would glue their bodies to the world.
        app::Defaults::GetInstance()->FindVariable("glueToWorld")->ResetToDefault();
    }

    void Point(const Vec2& world) const
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(ToGUI(world), Vec2()));
    }
    // The pointer there and a frame's update.
    void Hover(const Vec2& world) const
    {
        // The pointer goes first, because the update is what moves the shape to it.
        Point(world);
        m_tool->Update(0.02f);
    }
    void SetScale(float scale) const
    {
        // Goes through the script variable, as a script would. The tool rescales on the write
        // itself: tests read the new radius straight afterwards, without an update.
        m_tool->FindVariable("scale")->SetValue(script::ToObject(scale));
    }
    float GetScale() const
    {
        return script::ObjectToValue<float>(m_tool->FindVariable("scale")->GetValue());
    }
    // A left click, unless told otherwise; whether it came back handled.
    bool Click(int key = kLeft, bool handled = false) const
    {
        // The event lies at world (0, 0) wherever the test hovered. A shape hovered at (3, 3) is
        // still placed at (3, 3), so a test chooses the spot with Hover and not with the click.
        const input::ClickEvent click(ToGUI(Vec2(0, 0)), key, 1);
        // Set before the tool sees the event, to stand for another listener that got there first;
        // the value returned is the flag as the tool leaves it.
        click.SetHandled(handled);
        m_tool->OnClick(click);
        return click.handled;
    }
    // The shape's only entity, which must be a circle.
    util::SharedPtr<app::CircleEntity> ShapeCircle() const
    {
        const app::GroupPtr& shape = m_tool->GetShapeGroup();
        // ASSERT_EQ cannot be used in a function that returns a value, so the empty case is
        // handled below instead of dereferencing begin(). The result is null for an empty shape
        // and for an entity that is no circle, and callers that dereference it rely on neither
        // being the case.
        EXPECT_EQ(1u, shape->m_entities.size());
        return shape->m_entities.empty()
                   ? util::SharedPtr<app::CircleEntity>()
                   : util::SharedPtrDynamicCast<app::CircleEntity>(*shape->m_entities.begin());
    }
    static float Radius(const app::CircleEntity& circle) { return circle.GetCircle()->GetRadius(); }
    static Vec2 Center(const app::GeomEntity& entity) { return entity.GetGeom()->m_pos; }
    // The entities of the scene that are not its default planes.
    size_t CountBodies() const
    {
        size_t count = 0;
        // Whatever is not a FiniteGeomEntity is passed over, which also leaves out the entity that
        // the failure test adds to the scene.
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            count += dynamic_cast<app::FiniteGeomEntity*>(entity.Get()) ? 1 : 0;
        return count;
    }
    app::SceneDrawer& Drawer() const { return m_app.GetSceneDrawer(); }

    // The fixture's own tool and not the one the switcher holds, so each test starts with a new
    // shape, a scale of 1 and the union operation.
    const util::SharedPtr<app::CSGTool> m_tool{new app::CSGTool};
};

TEST_F(CSGToolTest, TheFirstShapeIsACircleOfHalfAUnitThatKeepsItsSizeOnTheScreen)
{
    EXPECT_EQ("csg", m_tool->GetName());
    EXPECT_EQ(app::CSG::UNION, m_tool->m_operation);
    EXPECT_EQ(1.0f, GetScale());
    const auto circle = ShapeCircle();
    ASSERT_TRUE(circle);
    EXPECT_EQ(0.5f, Radius(*circle));
    EXPECT_FALSE(m_scene.HasEntity(circle));
    EXPECT_FALSE(script::ObjectToValue<bool>(circle->FindVariable("drawCake")->GetValue()));
    // The tool keeps the shape's own colours apart from the entities, which carry an alpha of 0.5
    // for the preview. Copies placed in the scene get their colour from this list.
    ASSERT_EQ(1u, m_tool->GetSavedColors().size());
    const Vec4 own = m_tool->GetSavedColors()[0];
    EXPECT_EQ(1.0f, own.w);
    // Entities keep their colours to thousandths.
    const Vec4 tinted = circle->GetColor();
    // Alpha is left out on purpose: it is 1 in the saved colour and 0.5 in the preview.
    for (const auto& channel : {std::make_pair(own.x, tinted.x), std::make_pair(own.y, tinted.y),
                                std::make_pair(own.z, tinted.z)})
        EXPECT_NEAR(channel.first, channel.second, 0.0005f);
    EXPECT_EQ(0.5f, tinted.w);
    EXPECT_EQ(m_tool->GetPreview(), Drawer().m_extraDraw);
    EXPECT_EQ(app::EntityList{circle}, m_tool->GetPreview()->m_entities);
    EXPECT_EQ(math::Mat3(), m_tool->GetPreview()->m_transform);

    Hover(Vec2(2, 1));
    EXPECT_EQ(Vec2(2, 1), Center(*circle));
    EXPECT_EQ(0.5f, Radius(*circle));

    // Zoomed in twice: half as large in the world, centred on the pointer's new world point.
    m_scene.GetCamera().SetZoom(2 * m_scene.GetCamera().GetZoom());
    // The view glides to a new zoom over several updates. It has to arrive before the hover, or
    // the radius would belong to a zoom somewhere in between.
    testsupport::CameraView::Settle();
    Hover(Vec2(2, 1));
    // Looked up again, so that the test does not depend on the resize keeping the same entity.
    const auto smaller = ShapeCircle();
    ASSERT_TRUE(smaller);
    EXPECT_NEAR(0.25f, Radius(*smaller), 1e-6f);
    EXPECT_NEAR(2, Center(*smaller).x, 1e-5f);
    EXPECT_NEAR(1, Center(*smaller).y, 1e-5f);
    EXPECT_EQ(app::EntityList{smaller}, m_tool->GetPreview()->m_entities);
    EXPECT_FALSE(m_scene.HasEntity(smaller));
    EXPECT_EQ(m_tool->GetPreview(), Drawer().m_extraDraw);
}

// The scale applies to the shape's original size and does not build up: from a radius of 0.5, a
// scale of 2 gives 1 and a following 3 gives 1.5, where multiplying on from the last size would
// give 3.
TEST_F(CSGToolTest, ScaleResizesAboutThePointerAndANewShapeResetsIt)
{
    Hover(Vec2(1, 1));
    SetScale(2);
    const auto doubled = ShapeCircle();
    ASSERT_TRUE(doubled);
    EXPECT_NEAR(1, Radius(*doubled), 1e-6f);
    EXPECT_EQ(Vec2(1, 1), Center(*doubled));
    SetScale(3);
    EXPECT_NEAR(1.5f, Radius(*ShapeCircle()), 1e-6f);
    Hover(Vec2(1, 1));
    EXPECT_NEAR(1.5f, Radius(*ShapeCircle()), 1e-6f) << "a frame without a change";

    const auto box = MakeBox(Vec2(5, 5), Vec2(2, 1));
    m_tool->MakeExtraDraw(MakeGroup({box}));
    // Were the 3 still in force, the 2 x 1 box would show half extents of (3, 1.5) below instead
    // of (1, 0.5).
    EXPECT_EQ(1.0f, GetScale());
    const app::GroupPtr& shape = m_tool->GetShapeGroup();
    ASSERT_EQ(1u, shape->m_entities.size());
    const auto copy = util::SharedPtrDynamicCast<app::BoxEntity>(*shape->m_entities.begin());
    ASSERT_TRUE(copy);
    // The shape is a copy, because the tool moves and resizes its entities; the source must stay
    // at (5, 5).
    EXPECT_NE(box, copy);
    EXPECT_EQ(Vec2(1, 0.5f), copy->GetBox()->GetLocalBox().halfExtents);
    EXPECT_EQ(Vec2(5, 5), Center(*copy)) << "where the source lies until the next frame";
    EXPECT_EQ(Vec2(5, 5), Center(*box));
    Hover(Vec2(1, 1));
    EXPECT_EQ(Vec2(1, 0.5f), copy->GetBox()->GetLocalBox().halfExtents);
    EXPECT_EQ(Vec2(1, 1), Center(*copy));
}

TEST_F(CSGToolTest, AShapeTakesTheSourcesBoundedShapesOnly)
{
    const auto box = AddedBox(Vec2(0, 0));
    const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.5f));
    // The hinge has no bounded shape, so it is dropped from both the shape and the preview, and
    // the box alone remains.
    m_tool->MakeExtraDraw(MakeGroup({box, hinge}));
    const app::GroupPtr& shape = m_tool->GetShapeGroup();
    ASSERT_EQ(1u, shape->m_entities.size());
    EXPECT_TRUE(dynamic_cast<app::BoxEntity*>(shape->m_entities.begin()->Get()));
    EXPECT_EQ(1u, m_tool->GetPreview()->m_entities.size());

    // Nothing bounded: the empty preview replaces the last one on the screen.
    const util::SharedPtr<app::ExtraDraw> before = m_tool->GetPreview();
    m_tool->MakeExtraDraw(MakeGroup({hinge}));
    ASSERT_TRUE(m_tool->GetShapeGroup());
    EXPECT_TRUE(m_tool->GetShapeGroup()->m_entities.empty());
    EXPECT_NE(before, m_tool->GetPreview());
    EXPECT_EQ(m_tool->GetPreview(), Drawer().m_extraDraw);
    EXPECT_TRUE(m_tool->GetPreview()->m_entities.empty());
    Hover(Vec2(1, 1));
    // An empty shape has nothing to apply and nothing to place, so the click stays unhandled and
    // records no step.
    EXPECT_FALSE(Click());
    EXPECT_TRUE(Steps().empty());
}

// A box 2 x 2 at the origin; the shape, a circle of 0.5 on its right edge.
TEST_F(CSGToolTest, EachOperationIsItsOwnStepAndNoneDoesNothing)
{
    // The operation is a number cast to the enum below. A null step marks the row where the click
    // must change nothing, and that one field drives the expectations for the handled flag, the
    // box and the undo step.
    const struct
    {
        const char* name;
        int operation;
        const char* step;
    } rows[] = {
        {"cut", 1, "UndoCSG_Cut"},
        {"intersect", 2, "UndoCSG_Intersect"},
        {"difference", 3, "UndoCSG_Difference"},
        {"union", 4, "UndoCSG_Union"},
        {"no operation", 0, nullptr},
    };
    for (const auto& row : rows)
    {
        ClearForNextRow();
        const auto box = AddedBox(Vec2(0, 0), Vec2(2, 2));
        m_tool->m_operation = app::CSG::Operation(row.operation);
        // The circle covers x from 0.5 to 1.5 and the box ends at x = 1. They overlap in part and
        // neither holds the other, so each of the four operations has something to change.
        Hover(Vec2(1, 0));
        // Taken just before the click, so that Steps(before) leaves out whatever was recorded
        // earlier.
        const size_t before = apptest::UndoNames().size();
        const bool handled = Click();
        EXPECT_EQ(row.step != nullptr, handled) << row.name;
        // An operation puts a new entity in the box's place instead of reshaping it, so the old
        // pointer is no longer in the scene.
        EXPECT_EQ(row.step != nullptr, !m_scene.HasEntity(box)) << row.name;
        EXPECT_EQ(row.step ? std::vector<std::string>{row.step} : std::vector<std::string>(),
                  Steps(before))
            << row.name;
        EXPECT_FALSE(m_scene.HasEntity(ShapeCircle())) << row.name;
    }
}

TEST_F(CSGToolTest, AUnionOverTwoBodiesLeavesOneUndoableBody)
{
    // The boxes cover x from -0.7 to -0.1 and from 0.1 to 0.7, leaving a gap of 0.2. The circle of
    // 0.5 at the origin bridges it, which is why the union yields one polygon and not two.
    const auto left = AddedBox(Vec2(-0.4f, 0), Vec2(0.6f, 0.6f));
    const auto right = AddedBox(Vec2(0.4f, 0), Vec2(0.6f, 0.6f));
    Hover(Vec2(0, 0));
    EXPECT_TRUE(Click());
    EXPECT_FALSE(m_scene.HasEntity(left) || m_scene.HasEntity(right));
    ASSERT_EQ(1u, Polygons().size());
    EXPECT_EQ(1u, CountBodies());
    EXPECT_EQ(std::vector<std::string>{"UndoCSG_Union"}, Steps());
    // Both boxes went in one step, so a single undo has to bring both back and take the polygon
    // out.
    app::Undoer::GetInstance()->Undo();
    EXPECT_TRUE(m_scene.HasEntity(left) && m_scene.HasEntity(right));
    EXPECT_TRUE(Polygons().empty());
}

TEST_F(CSGToolTest, ARightClickAHandledClickOrNoOperationDoesNothing)
{
    // Right under the shape, so that a click which did get through would have a body to work on.
    const auto box = AddedBox(Vec2(0, 0));
    Hover(Vec2(0, 0));
    const struct
    {
        const char* name;
        int key;
        bool handled;
        int operation;
    } rows[] = {
        {"a right click", kRight, false, 4},
        {"a click another listener handled", kLeft, true, 4},
        {"no operation", kLeft, false, 0},
    };
    for (const auto& row : rows)
    {
        m_tool->m_operation = app::CSG::Operation(row.operation);
        // The flag must come back as it was sent: the tool neither claims a click it ignores nor
        // clears another listener's claim.
        EXPECT_EQ(row.handled, Click(row.key, row.handled)) << row.name;
        EXPECT_TRUE(m_scene.HasEntity(box)) << row.name;
        EXPECT_EQ(1u, CountBodies()) << row.name;
        EXPECT_TRUE(Steps().empty()) << row.name;
    }
}

// Where nothing lies under it the shape is placed as a body in its own colours, one step;
// the preview stays half transparent.
TEST_F(CSGToolTest, AClickThatChangesNothingPlacesTheShapeAsARecordedBody)
{
    for (const bool glue : {false, true})
    {
        ClearForNextRow();
        Set(*app::Defaults::GetInstance(), "glueToWorld", glue ? "true" : "false");
        // With nothing below the shape a difference changes nothing, and the click goes on to
        // place a copy.
        m_tool->m_operation = app::CSG::DIFFERENCE;
        Hover(Vec2(3, 3));
        const size_t before = apptest::UndoNames().size();
        // Placing a copy leaves the click unhandled, unlike an operation that changed a body. The
        // two outcomes are told apart by this flag and by the step's name.
        EXPECT_FALSE(Click()) << glue;
        const auto circles = [this]
        {
            std::vector<util::SharedPtr<app::CircleEntity>> found;
            for (const app::EntityPtr& entity : m_scene.m_entityList)
                if (auto* circle = dynamic_cast<app::CircleEntity*>(entity.Get()))
                    found.push_back(util::SharedPtr<app::CircleEntity>(circle));
            return found;
        }();
        ASSERT_EQ(1u, circles.size()) << glue;
        const auto placed = circles[0];
        const auto shape = ShapeCircle();
        // The body in the scene must be a separate entity, since the tool goes on moving and
        // tinting its own.
        EXPECT_NE(shape, placed) << glue;
        EXPECT_EQ(Vec2(3, 3), Center(*placed)) << glue;
        EXPECT_EQ(0.5f, Radius(*placed)) << glue;
        const Vec4 own = m_tool->GetSavedColors()[0];
        EXPECT_EQ(own, placed->GetColor()) << glue;
        EXPECT_EQ(1.0f, own.w) << glue;
        EXPECT_EQ(0.5f, shape->GetColor().w) << glue;
        // With the default on, the circle belongs to the world's body; with it off, to some other
        // body.
        EXPECT_EQ(glue, placed->GetBody() == m_sim.GetWorldBody()) << glue;
        EXPECT_EQ(std::vector<std::string>{"UndoClone"}, Steps(before)) << glue;
        app::Undoer::GetInstance()->Undo();
        EXPECT_EQ(0u, CountBodies()) << glue;
        app::Undoer::GetInstance()->Redo();
        EXPECT_EQ(1u, CountBodies()) << glue;
    }
}

// The snapshot after the edit cannot be taken: the failure is logged as an error and the
// scene is as it was before the click, the preview still half transparent.
TEST_F(CSGToolTest, AFailedClickIsLoggedAndTheSceneIsPutBack)
{
    // The two rows take the two ways a click can edit the scene, an operation on bodies and a
    // placement. Both must be rolled back when the step cannot be recorded.
    const struct
    {
        const char* name;
        int operation;
        std::vector<Vec2> boxes;
    } rows[] = {
        {"a union over two bodies", 4, {Vec2(-0.4f, 0), Vec2(0.4f, 0)}},
        {"a placement over nothing", 3, {}},
    };
    for (const auto& row : rows)
    {
        ClearForNextRow();
        std::vector<app::EntityPtr> boxes;
        for (const Vec2& at : row.boxes)
            boxes.push_back(AddedBox(at, Vec2(0.6f, 0.6f)));
        // Its first capture succeeds and its second throws. The count of 2 checked below shows
        // that the click got as far as the snapshot after the edit, so the test sees a rollback
        // and not an early refusal.
        const util::SharedPtr<apptest::SecondCaptureFails> entity(new apptest::SecondCaptureFails);
        m_scene.AddEntity(entity);
        m_tool->m_operation = app::CSG::Operation(row.operation);
        Hover(Vec2(0, 0));
        const size_t before = apptest::UndoNames().size();
        m_log.Clear();
        EXPECT_FALSE(Click()) << row.name;
        EXPECT_EQ(2, entity->captures) << row.name;
        // The whole list is compared, so the failure must be logged exactly once, as the tool's
        // prefix followed by the exception's text.
        EXPECT_EQ(util::StringList{"CSG-tool failed: capture failed"},
                  m_log.Texts({logging::LOG_ERROR}))
            << row.name;
        for (const app::EntityPtr& box : boxes)
            EXPECT_TRUE(m_scene.HasEntity(box)) << row.name;
        EXPECT_EQ(row.boxes.size(), CountBodies()) << row.name;
        EXPECT_TRUE(m_scene.HasEntity(entity)) << row.name;
        EXPECT_TRUE(Steps(before).empty()) << row.name;
        EXPECT_EQ(0.5f, ShapeCircle()->GetColor().w) << row.name;
        m_scene.RemoveEntity(entity);
    }
}

// A scale of 0 cannot be taken: the failure is logged once, the shape's entities are all
// out of the scene again and the shape keeps its size.
TEST_F(CSGToolTest, ARescaleThatFailsLeavesNothingInTheScene)
{
    AddedBox(Vec2(4, 4));
    Hover(Vec2(0, 0));
    // Counted with an unrelated box present, so a leftover entity of the shape or a lost box would
    // both show up as a difference.
    const size_t entities = m_scene.m_entityList.size();
    m_log.Clear();
    SetScale(0);
    EXPECT_EQ(1u, m_log.Texts({logging::LOG_ERROR}).size());
    // Position 0 means the message starts with the prefix; the reason after it is left open.
    EXPECT_EQ(0u, m_log.Texts({logging::LOG_ERROR})[0].find("CSG-tool failed: "));
    EXPECT_EQ(entities, m_scene.m_entityList.size());
    for (const app::EntityPtr& entity : m_tool->GetShapeGroup()->m_entities)
        EXPECT_FALSE(m_scene.HasEntity(entity));
    EXPECT_EQ(0.5f, Radius(*ShapeCircle()));
    EXPECT_EQ(m_tool->GetPreview(), Drawer().m_extraDraw);
    // Two more updates after the refusal. If the tool tried the scale again in each frame, the
    // error count would grow; it must stay at 1 while the shape still follows the pointer.
    Hover(Vec2(1, 0));
    Hover(Vec2(1, 1));
    EXPECT_EQ(1u, m_log.Texts({logging::LOG_ERROR}).size()) << "nothing more each frame";
    EXPECT_EQ(Vec2(1, 1), Center(*ShapeCircle()));
}

// Three boxes of their own colours, scaled twice over, placed: each copy in the colour of
// the box it came from.
TEST_F(CSGToolTest, TheSavedColoursStayWithTheirEntitiesAcrossARescale)
{
    std::vector<util::SharedPtr<app::BoxEntity>> sources;
    const Vec4 colours[] = {Vec4(1, 0, 0, 1), Vec4(0, 1, 0, 1), Vec4(0, 0, 1, 1)};
    for (int i = 0; i < 3; ++i)
    {
        sources.push_back(MakeBox(Vec2(float(2 * i), 0), Vec2(1, 1)));
        Vec4 colour = colours[i];
        sources.back()->SetColor(colour);
    }
    m_tool->MakeExtraDraw(MakeGroup({sources[0], sources[1], sources[2]}));
    // Chosen so that the click over empty space places the copies, as a difference with nothing
    // below does.
    m_tool->m_operation = app::CSG::DIFFERENCE;
    // The middle box's centre, so the group is scaled about that box and its copy stays at x = 2.
    Hover(Vec2(2, 0));
    // Each rescale is a chance for colours and entities to fall out of step. The last scale is 3,
    // which turns a half extent of 0.5 into 1.5.
    for (const float scale : {2.0f, 0.5f, 3.0f})
        SetScale(scale);
    EXPECT_FALSE(Click());
    const std::vector<util::SharedPtr<app::BoxEntity>> placed = [this]
    {
        std::vector<util::SharedPtr<app::BoxEntity>> found;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (auto* box = dynamic_cast<app::BoxEntity*>(entity.Get()))
                found.push_back(util::SharedPtr<app::BoxEntity>(box));
        return found;
    }();
    ASSERT_EQ(3u, placed.size());
    // The order in the scene's list is not relied on: each copy is matched to its source by
    // position.
    for (const auto& box : placed)
    {
        // Three times as far from the pointer as its source was from the middle box.
        const int index = int(std::lround((Center(*box).x - 2) / 6 + 1));
        // The sources at x = 0, 2 and 4 end up at 2 + 3 * (x - 2), that is -4, 2 and 8, and the
        // formula turns these into 0, 1 and 2. The range is checked before the index reads the
        // colour array.
        ASSERT_TRUE(index >= 0 && index < 3) << Center(*box).x;
        EXPECT_EQ(colours[index], box->GetColor()) << index;
        EXPECT_NEAR(1.5f, box->GetBox()->GetLocalBox().halfExtents.x, 1e-5f) << index;
    }
    for (const app::EntityPtr& entity : m_tool->GetShapeGroup()->m_entities)
        EXPECT_EQ(0.5f, entity->GetColor().w);
}

// The switcher activates the tool, which hands its preview to the scene drawer, and takes
// it back when another tool becomes active. The tool has no hot key.
TEST_F(CSGToolTest, TheSwitcherShowsThePreviewOnlyWhileTheToolIsActive)
{
    // The fixture's tool gives up the drawer's slot first, so that what appears there later can
    // only come from the switcher's own tool.
    m_tool->Deactivate();
    EXPECT_FALSE(Drawer().m_extraDraw);
    app::Tools& tools = *app::Tools::GetInstance();
    const util::SharedPtr<app::CSGTool> csg = tools.GetCSGTool();
    ASSERT_TRUE(csg);
    // 0 stands for no key.
    EXPECT_EQ(0, tools.GetHotKey(app::ToolPtr(csg)));
    tools.SelectTool(app::ToolPtr(csg));
    EXPECT_TRUE(csg->IsActive());
    // Checked on its own, because two null pointers would also compare equal in the next line.
    ASSERT_TRUE(Drawer().m_extraDraw);
    EXPECT_EQ(csg->GetPreview(), Drawer().m_extraDraw);
    tools.SelectTool(tools.GetSketchTool());
    EXPECT_FALSE(csg->IsActive());
    EXPECT_FALSE(Drawer().m_extraDraw);
    tools.SelectTool(app::ToolPtr(csg));
    EXPECT_EQ(csg->GetPreview(), Drawer().m_extraDraw);
    // Leaves the shared switcher on another tool, so its boolean tool keeps no preview in the
    // drawer for later tests.
    tools.SelectTool(tools.GetSketchTool());
    // The key 'b' selects the brush tool, which is a different tool from the one tested here.
    EXPECT_EQ(app::ToolPtr(tools.GetCSGBrushTool()), tools.GetToolForKey('b'));
}

} // namespace
