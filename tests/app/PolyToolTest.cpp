/*
 * Feeds finished strokes to a PolyTool on a live scene and checks what each one leaves behind:
 * polygons, undo steps, the selection and the log. DrawStroke runs a whole stroke, and the results
 * are compared with counts taken just before it or with an empty scene. The rows of a table share
 * one tool and one scene, so each row ends by taking out what it put in. The failure tests add an
 * entity whose capture fails, either before the new body is made or once it is already in the
 * scene.
 */
#include "FailingEntity.h"
#include "StrokeFixture.h"

#include "app/tools/PolyTool.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using apptest::HeldKeys;
using math::Vec2;
using math::Vec2List;

class PolyToolTest : public apptest::StrokeTest
{
protected:
    // GoogleTest builds a new fixture object for each test, so a tool never carries a stroke from
    // one test to the next. Between the rows of one table it could.
    const app::PolyToolPtr m_tool{new app::PolyTool};
};

TEST_F(PolyToolTest, TheFinishedStrokeMakesABodyErasesOrDoesNothing)
{
    const struct
    {
        const char* name;
        std::vector<Vec2> stroke;
        std::vector<std::string> steps;
        // The box does not count as a polygon: the erasing row expects 0 here although the box
        // goes.
        size_t newPolygons;
        bool boxErased;
    } rows[] = {
        {"a loop in empty space", Loop(Vec2(5, 5), Vec2(6, 6), 0.1f), {"UndoPolygon"}, 1, false},
        {"a straight stroke through the box",
         {Vec2(-3, 0.1f), Vec2(0, 0.12f), Vec2(3, 0.1f)},
         {"UndoErase"},
         0,
         true},
        {"a straight stroke through nothing",
         {Vec2(-3, 5), Vec2(0, 5.02f), Vec2(3, 5)},
         {},
         0,
         false},
        {"an open arc", {Vec2(4, 4), Vec2(5, 5), Vec2(6, 5.2f), Vec2(7, 5)}, {}, 0, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto box = AddedBox(Vec2(0, 0));
        const size_t polygons = Polygons().size();
        // Marks where the list of steps ends now, so that Steps(steps) below gives just those the
        // stroke added.
        const size_t steps = Steps().size();
        DrawStroke(*m_tool, row.stroke);
        EXPECT_EQ(row.steps, Steps(steps));
        EXPECT_EQ(polygons + row.newPolygons, Polygons().size());
        EXPECT_EQ(row.boxErased, !m_scene.HasEntity(box));
        EXPECT_FALSE(m_tool->IsDragging());
        EXPECT_TRUE(m_tool->GetStroke().empty());
        if (row.newPolygons)
        {
            // The loop's corners (5, 5) and (6, 6) span 1 x 1, hence an area of about 1; the
            // margin allows for an outline that does not follow the stroke exactly.
            EXPECT_NEAR(1, Polygons().back()->GetGeom()->Area(), 0.05f);
        }
        ClearForNextRow();
    }
}

// Around two boxes while a third is selected: the lasso goes through the selection rules.
TEST_F(PolyToolTest, ALoopAroundEntitiesSelectsThemByTheModifiersOrMakesABody)
{
    const struct
    {
        const char* name;
        bool ctrl;
        const char* allowDrawSelect;
        std::set<std::string> selected;
        std::vector<std::string> steps;
    } rows[] = {
        {"no modifier: the loop's entities replace the selection", false, "true", {"a", "b"}, {}},
        {"Ctrl: they join it", true, "true", {"a", "b", "c"}, {}},
        {"without draw selection: a body over them", false, "false", {"c"}, {"UndoPolygon"}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Set(m_app.GetGUI(), "allowDrawSelect", row.allowDrawSelect);
        // The loop drawn below runs from (-1, -1) to (3, 1), so it goes around the places of "a"
        // and "b" and leaves "c" far outside.
        const std::pair<std::string, app::EntityPtr> boxes[] = {{"a", AddedBox(Vec2(0, 0))},
                                                                {"b", AddedBox(Vec2(2, 0))},
                                                                {"c", AddedBox(Vec2(10, 10))}};
        // With "c" selected beforehand the three outcomes differ: replaced gives a and b, joined
        // gives all three, untouched gives c alone.
        m_scene.m_selection->Add(boxes[2].second);
        const size_t steps = Steps().size();
        const size_t polygons = Polygons().size();
        {
            // The block limits the held key to the stroke; without Ctrl the pointer is null and no
            // key is held.
            std::unique_ptr<HeldKeys> ctrl(row.ctrl ? new HeldKeys({apptest::kCtrl}) : nullptr);
            DrawStroke(*m_tool, Loop(Vec2(-1, -1), Vec2(3, 1), 0.1f));
        }
        // Names instead of pointers, so that a mismatch prints readable letters.
        std::set<std::string> selected;
        for (const auto& box : boxes)
            if (m_scene.m_selection->m_entities.find(box.second) !=
                m_scene.m_selection->m_entities.end())
                selected.insert(box.first);
        EXPECT_EQ(row.selected, selected);
        EXPECT_EQ(row.steps, Steps(steps));
        // The number of steps doubles as the number of new bodies: 0 for a selection, which
        // records no step, and 1 for "UndoPolygon".
        EXPECT_EQ(polygons + row.steps.size(), Polygons().size());
        for (const auto& box : boxes)
            EXPECT_TRUE(m_scene.HasEntity(box.second)) << box.first;
        ClearForNextRow();
    }
}

TEST_F(PolyToolTest, GlueToWorldPutsTheNewBodyIntoTheWorldBody)
{
    for (const bool glue : {false, true})
    {
        SCOPED_TRACE(glue ? "glued" : "free");
        Set(*app::Defaults::GetInstance(), "glueToWorld", glue ? "true" : "false");
        DrawStroke(*m_tool, Loop(Vec2(5, 5), Vec2(6, 6), 0.1f));
        // An absolute count, which holds in the second row because the first one cleared its body
        // away. It also guards the back() below.
        ASSERT_EQ(1u, Polygons().size());
        const physics::GeomPtr geom = Polygons().back()->GetGeom();
        // Glued, the shape hangs on the world body itself; free, it must hang on some other body.
        EXPECT_EQ(glue, geom->GetBodyPtr() == m_sim.GetWorldBody().Get());
        EXPECT_TRUE(
            m_sim.HasSolidBody(physics::BodyPtr(static_cast<physics::Body*>(geom->GetBodyPtr()))));
        ClearForNextRow();
    }
}

// An entity that cannot be captured makes the snapshot before the body fail: the failure is
// noted at its place and nothing is made or recorded.
TEST_F(PolyToolTest, ABodyThatCannotBeMadeIsNotedAndRecordsNothing)
{
    const struct
    {
        const char* name;
        bool foreign;
        // The expected start of the log detail: the reason, then the source file. Together with
        // the tail it frames a middle part that is not compared.
        const char* head;
    } rows[] = {
        {"a standard error", false, "Error: entity failed\napp/tools/PolyTool:"},
        {"a value of no exception type", true, "Fail\napp/tools/PolyTool:"},
    };
    const std::string tail = ": void app::PolyTool::AnalyzeDrawing()\n";
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const apptest::FailingEntityPtr entity =
            apptest::MakeFailing(apptest::FailingEntity::IS_ALIVE);
        // Chooses what the entity throws: a standard exception, or a value of a type outside that
        // hierarchy, which a handler for std::exception would miss.
        entity->foreign = row.foreign;
        m_scene.AddEntity(entity);
        m_log.Clear();
        DrawStroke(*m_tool, Loop(Vec2(5, 5), Vec2(6, 6), 0.1f));
        EXPECT_TRUE(Polygons().empty());
        EXPECT_TRUE(Steps().empty());
        EXPECT_FALSE(m_tool->IsDragging());
        const util::StringList details = m_log.Texts({logging::LOG_DETAIL});
        ASSERT_EQ(1u, details.size());
        const std::string detail = details[0];
        EXPECT_EQ(0u, detail.find(row.head)) << detail;
        // The last occurrence of the tail starts exactly its own length before the end, so the
        // detail ends with it.
        EXPECT_EQ(detail.size() - tail.size(), detail.rfind(tail)) << detail;
        // Left in the scene, this entity would make the next row's stroke fail as well.
        m_scene.RemoveEntity(entity);
    }
}

TEST_F(PolyToolTest, AnUndoneBodyLeavesAndARedoneOneComesBack)
{
    DrawStroke(*m_tool, Loop(Vec2(5, 5), Vec2(6, 6), 0.1f));
    ASSERT_EQ(std::vector<std::string>{"UndoPolygon"}, Steps());
    // Holding the entity while it is undone keeps its address from being reused, so the comparison
    // at the end shows that redo brings back the same object.
    const app::PolyEntityPtr body = Polygons().at(0);
    app::Undoer& undoer = *app::Undoer::GetInstance();
    undoer.Undo();
    EXPECT_TRUE(Polygons().empty());
    undoer.Redo();
    ASSERT_EQ(1u, Polygons().size());
    EXPECT_EQ(body, Polygons()[0]);
}

// The step's after-state cannot be taken once the body is in the scene, on the world body:
// the scene goes back to the before-state and nothing is recorded.
TEST_F(PolyToolTest, ABodyThatFailsAfterItsSnapshotIsTakenOutAgain)
{
    Set(*app::Defaults::GetInstance(), "glueToWorld", "true");
    const util::SharedPtr<apptest::SecondCaptureFails> entity(new apptest::SecondCaptureFails);
    m_scene.AddEntity(entity);
    // The world body stays when the polygon is taken out, so a shape left behind on it would show
    // up in this count.
    const size_t worldShapes = m_sim.GetWorldBody()->GetGeoms().size();
    m_log.Clear();
    DrawStroke(*m_tool, Loop(Vec2(5, 5), Vec2(6, 6), 0.1f));
    // The first capture is the before-state, which succeeds; the second is the after-state, which
    // fails.
    EXPECT_EQ(2, entity->captures);
    EXPECT_TRUE(Polygons().empty());
    EXPECT_EQ(worldShapes, m_sim.GetWorldBody()->GetGeoms().size());
    EXPECT_TRUE(m_scene.HasEntity(entity));
    EXPECT_TRUE(Steps().empty());
    const util::StringList details = m_log.Texts({logging::LOG_DETAIL});
    ASSERT_FALSE(details.empty());
    // Only the last detail is compared, so earlier ones do not matter here.
    EXPECT_EQ(0u, details.back().find("Error: capture failed\napp/tools/PolyTool:"))
        << details.back();
}

} // namespace
