/*
 * Draws strokes with the cut tool and checks what becomes of the scene, the undo steps and the
 * log. An open stroke cuts bodies into polygon pieces and takes crossed springs and hinges along;
 * a closed one cuts a plug, selects bodies or makes a new body. Two helper classes throw at a
 * chosen moment, so that the tests can see what the tool keeps and what it puts back. The tests
 * add their bodies first, then draw, and compare the scene and the recorded steps afterwards.
 */
#include "StrokeFixture.h"

#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/tools/CutTool.h"
#include "geom/Poly.h"
#include "physics/body/Polygon.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec2List;

// A cut tool whose pieces fail to build where a test says.
class PieceFailingCutTool : public app::CutTool
{
public:
    // Zero-based positions in the order in which pieces are made. Empty by default, and the tool
    // then cuts as usual.
    std::set<int> failingPieces;
    // Mutable because MakePiece is const. It runs on from stroke to stroke until a test sets it
    // back to 0.
    mutable int piecesMade = 0;

protected:
    physics::PolygonPtr MakePiece(const geom::SurfaceList& piece) const override
    {
        // The count goes up before the throw, so a failed piece uses up its number: {0, 1} fails
        // the first two pieces, not the first one twice.
        if (failingPieces.count(piecesMade++))
            throw std::runtime_error("no polygon");
        return CutTool::MakePiece(piece);
    }
};

// A hinge whose next reconnections fail.
class FailingHinge : public app::HingeEntity
{
public:
    FailingHinge() : app::HingeEntity(0.5f) {}
    void Reconnect() override
    {
        if (failures > 0)
        {
            // Lowered before the throw, so that with failures = 1 the next call fails and later
            // ones reach the real hinge again, such as those made while the scene is put back.
            --failures;
            throw std::runtime_error("reconnect failed");
        }
        app::HingeEntity::Reconnect();
    }
    // Zero until a test sets it, so attaching the hinge during the setup is not disturbed.
    int failures = 0;
};

class CutToolTest : public apptest::StrokeTest
{
protected:
    // Takes ownership of the raw joint at once. The ends are world points at which the joint finds
    // its geoms, so callers add the boxes first.
    template <class Joint> util::SharedPtr<Joint> AddJoint(Joint* joint, Vec2 end0, Vec2 end1)
    {
        const util::SharedPtr<Joint> added(joint);
        // Attached before it enters the scene, so the scene never holds a joint without its ends.
        added->AttachToGeoms(end0, end1);
        m_scene.AddEntity(added);
        return added;
    }

    const util::SharedPtr<PieceFailingCutTool> m_tool{new PieceFailingCutTool};
};

// One box cut by a stroke a quarter above its middle.
TEST_F(CutToolTest, AStrokeAcrossABoxCutsItIntoTwoPiecesInOneStep)
{
    const auto box = AddedBox(Vec2(0, 0), Vec2(2, 2));
    DrawStroke(*m_tool, {Vec2(-3, 0.25f), Vec2(3, 0.25f)});
    EXPECT_FALSE(m_scene.HasEntity(box));
    // The uncut box is not among these, as the empty list after the undo shows, so the count is
    // that of the pieces.
    const std::vector<app::PolyEntityPtr> pieces = Polygons();
    ASSERT_EQ(2u, pieces.size());
    // The box spans y = -1 to 1, so a cut at 0.25 leaves heights of 0.75 and 1.25, both 2 wide:
    // areas 1.5 and 2.5, or 150 and 250 in hundredths. Rounding to integers allows exact
    // comparison, and the multiset makes the order of the pieces irrelevant.
    std::multiset<int> areas;
    for (const app::PolyEntityPtr& piece : pieces)
        areas.insert(int(std::lround(piece->GetGeom()->Area() * 100)));
    EXPECT_EQ((std::multiset<int>{150, 250}), areas);
    EXPECT_EQ(std::vector<std::string>{"UndoCut"}, Steps());
    EXPECT_FALSE(m_tool->IsDragging());
    EXPECT_TRUE(m_tool->GetStroke().empty());
    app::Undoer::GetInstance()->Undo();
    EXPECT_TRUE(m_scene.HasEntity(box));
    EXPECT_TRUE(Polygons().empty());
}

// The boxes are 2 wide: "lower" at the origin, "upper" at (0, 4).
TEST_F(CutToolTest, AStrokeCutsTheSelectedBodiesElseAllAndRemovesCrossedSpringsAndHinges)
{
    using Named = std::map<std::string, app::EntityPtr>;
    // Runs at x = 0.25 through both boxes, which span y = -1 to 1 and y = 3 to 5.
    const std::vector<Vec2> vertical = {Vec2(0.25f, -3), Vec2(0.25f, 7)};
    const struct
    {
        const char* name;
        // Fills the map with the row's entities when the row runs; the names tie them to the
        // removed set.
        std::function<void(Named&)> build;
        std::vector<Vec2> stroke;
        std::set<std::string> removed;
        // Polygon bodies expected afterwards; boxes left whole do not count.
        size_t pieces;
    } rows[] = {
        {"a selected and an unselected box: only the selected",
         [&](Named& named)
         {
             named["lower"] = AddedBox(Vec2(0, 0), Vec2(2, 2));
             named["upper"] = AddedBox(Vec2(0, 4), Vec2(2, 2));
             // Selected before the stroke, which then leaves the lower box alone although it
             // crosses that one too.
             m_scene.m_selection->Add(named["upper"]);
         },
         vertical,
         {"upper"},
         2},
        {"nothing selected: both",
         [&](Named& named)
         {
             named["lower"] = AddedBox(Vec2(0, 0), Vec2(2, 2));
             named["upper"] = AddedBox(Vec2(0, 4), Vec2(2, 2));
         },
         vertical,
         {"lower", "upper"},
         4},
        {"only a spring: the spring",
         [&](Named& named)
         {
             named["left"] = AddedBox(Vec2(-5, 0), Vec2(2, 2));
             named["right"] = AddedBox(Vec2(5, 0), Vec2(2, 2));
             // The stroke crosses the spring halfway, at x = 0, while the boxes' nearest sides are
             // at x = -4 and 4.
             named["spring"] = AddJoint(new app::SpringEntity(0.5f), Vec2(-5, 0), Vec2(5, 0));
         },
         {Vec2(0, -1), Vec2(0, 1)},
         {"spring"},
         0},
        // The hinge pins the box's corner to the world; the stroke passes beside the box.
        {"a hinge struck beside its box",
         [&](Named& named)
         {
             named["box"] = AddedBox(Vec2(0, 0), Vec2(2, 2));
             // The stroke at x = 1.1 misses the box, whose side is at x = 1, but passes 0.15 from
             // the hinge's centre.
             named["hinge"] =
                 AddJoint(new app::HingeEntity(1), Vec2(0.95f, 0.95f), Vec2(0.95f, 0.95f));
         },
         {Vec2(1.1f, 3), Vec2(1.1f, -3)},
         {"hinge"},
         0},
        {"a fixed joint struck there is spared",
         [&](Named& named)
         {
             named["box"] = AddedBox(Vec2(0, 0), Vec2(2, 2));
             // Same place and size argument as the hinge in the row above, so the kind of joint
             // alone makes the difference.
             named["joint"] =
                 AddJoint(new app::FixJointEntity(1), Vec2(0.95f, 0.95f), Vec2(0.95f, 0.95f));
         },
         {Vec2(1.1f, 3), Vec2(1.1f, -3)},
         {},
         0},
        {"two bodies and a hinge",
         [&](Named& named)
         {
             named["lower"] = AddedBox(Vec2(0, 0), Vec2(2, 2));
             named["upper"] = AddedBox(Vec2(0, 4), Vec2(2, 2));
             // Only 0.05 from the stroke, so the hinge is struck itself and goes with the bodies
             // rather than moving on to a piece.
             named["hinge"] =
                 AddJoint(new app::HingeEntity(0.5f), Vec2(0.3f, 0.9f), Vec2(0.3f, 0.9f));
         },
         vertical,
         {"lower", "upper", "hinge"},
         4},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Named named;
        row.build(named);
        // Taken before the stroke, so that the comparison below sees just the steps this stroke
        // added.
        const size_t steps = Steps().size();
        DrawStroke(*m_tool, row.stroke);
        // Works both ways: an entity named in the removed set must be gone, and one that is not
        // named must still be there.
        for (const auto& entity : named)
            EXPECT_EQ(row.removed.count(entity.first) == 1, !m_scene.HasEntity(entity.second))
                << entity.first;
        EXPECT_EQ(row.pieces, Polygons().size());
        // However many bodies and joints go, they make one step; a stroke that removes nothing
        // makes none.
        const std::vector<std::string> expected =
            row.removed.empty() ? std::vector<std::string>{} : std::vector<std::string>{"UndoCut"};
        EXPECT_EQ(expected, Steps(steps));
        ClearForNextRow();
    }
}

// Two boxes and the hinge on the lower one cut as one step, which undo and redo take back and
// make again with the same objects.
TEST_F(CutToolTest, UndoBringsBackEverythingTheCutTookAndRedoCutsAgain)
{
    const auto lower = AddedBox(Vec2(0, 0), Vec2(2, 2));
    const auto upper = AddedBox(Vec2(0, 4), Vec2(2, 2));
    const auto hinge = AddJoint(new app::HingeEntity(0.5f), Vec2(0.3f, 0.9f), Vec2(0.3f, 0.9f));
    DrawStroke(*m_tool, {Vec2(0.25f, -3), Vec2(0.25f, 7)});
    ASSERT_EQ(std::vector<std::string>{"UndoCut"}, Steps());
    // Kept across undo and redo to prove that redo puts these very pieces back instead of cutting
    // new ones.
    const std::vector<app::PolyEntityPtr> pieces = Polygons();
    ASSERT_EQ(4u, pieces.size());
    app::Undoer& undoer = *app::Undoer::GetInstance();
    undoer.Undo();
    for (const app::EntityPtr& entity :
         {app::EntityPtr(lower), app::EntityPtr(upper), app::EntityPtr(hinge)})
        EXPECT_TRUE(m_scene.HasEntity(entity));
    // Being back in the scene is not enough: the hinge must hold the original box again, not one
    // of its pieces. Either end may be the one attached to it.
    EXPECT_TRUE(hinge->m_geoms[0] == lower->GetGeom() || hinge->m_geoms[1] == lower->GetGeom());
    EXPECT_TRUE(Polygons().empty());
    undoer.Redo();
    EXPECT_FALSE(m_scene.HasEntity(lower) || m_scene.HasEntity(upper) || m_scene.HasEntity(hinge));
    EXPECT_EQ(pieces, Polygons());
}

// A closed stroke in empty space whose body cannot be recorded: the scene goes back and the
// failure is told as the cut tool tells it.
TEST_F(CutToolTest, AClosedStrokesBodyThatFailsAfterItsSnapshotIsTakenOutAgain)
{
    const util::SharedPtr<apptest::SecondCaptureFails> entity(new apptest::SecondCaptureFails);
    m_scene.AddEntity(entity);
    m_log.Clear();
    DrawStroke(*m_tool, Loop(Vec2(5, 5), Vec2(6, 6), 0.1f));
    // Both captures were reached, so the failure came late enough for a body to have to be taken
    // out again.
    EXPECT_EQ(2, entity->captures);
    EXPECT_TRUE(Polygons().empty());
    EXPECT_TRUE(Steps().empty());
    EXPECT_TRUE(m_log.Contains("Failed to create polygon - capture failed"));
}

// A ring drawn inside a 4 x 4 box.
TEST_F(CutToolTest, ALoopInsideABodyCutsOutAPlugAndLeavesARing)
{
    const auto box = AddedBox(Vec2(0, 0), Vec2(4, 4));
    DrawStroke(*m_tool, Ring(Vec2(0, 0), 1, 48));
    EXPECT_FALSE(m_scene.HasEntity(box));
    const std::vector<app::PolyEntityPtr> pieces = Polygons();
    ASSERT_EQ(2u, pieces.size());
    // Keyed by the number of contours, which tells the pieces apart whatever their order: the plug
    // has one outline, the ring an outline and a hole.
    std::map<size_t, math::real> areaByContours;
    for (const app::PolyEntityPtr& piece : pieces)
    {
        geom::SurfaceList surfaces;
        piece->GetWorldSurfaces(surfaces);
        areaByContours[surfaces.size()] = piece->GetGeom()->Area();
    }
    // These two checks must come before the lookups below, since operator[] would add a missing
    // entry with area 0.
    ASSERT_EQ(1u, areaByContours.count(1));
    ASSERT_EQ(1u, areaByContours.count(2));
    // A regular polygon with 48 corners on the unit circle has an area of about 3.133, well within
    // the tolerance around pi.
    EXPECT_NEAR(M_PI, areaByContours[1], 0.05);
    EXPECT_NEAR(16 - M_PI, areaByContours[2], 0.05);
    EXPECT_EQ(std::vector<std::string>{"UndoCut"}, Steps());
}

// The same loop is drawn with the setting on and off. Neither way are the boxes cut: the first
// selects both and records no step, the second lays a new body over them.
TEST_F(CutToolTest, ALoopAroundBodiesSelectsThemOrBecomesAPolygonBody)
{
    for (const bool drawSelect : {true, false})
    {
        SCOPED_TRACE(drawSelect ? "draw selection" : "no draw selection");
        Set(m_app.GetGUI(), "allowDrawSelect", drawSelect ? "true" : "false");
        const auto a = AddedBox(Vec2(0, 0));
        const auto b = AddedBox(Vec2(2, 0));
        const size_t steps = Steps().size();
        DrawStroke(*m_tool, Loop(Vec2(-1, -1), Vec2(3, 1), 0.1f));
        EXPECT_TRUE(m_scene.HasEntity(a) && m_scene.HasEntity(b));
        EXPECT_EQ(drawSelect ? 2u : 0u, m_scene.m_selection->m_entities.size());
        EXPECT_EQ(drawSelect ? 0u : 1u, Polygons().size());
        const std::vector<std::string> expected =
            drawSelect ? std::vector<std::string>{} : std::vector<std::string>{"UndoPolygon"};
        EXPECT_EQ(expected, Steps(steps));
        if (!drawSelect)
        {
            // The loop spans x = -1 to 3 and y = -1 to 1, so its area is 4 * 2 = 8.
            EXPECT_NEAR(8, Polygons()[0]->GetGeom()->Area(), 0.2f);
        }
        ClearForNextRow();
    }
}

// A piece that cannot be built is dropped; a body none of whose pieces can stays whole.
TEST_F(CutToolTest, PiecesThatFailAreDroppedAndABodyWithoutPiecesStays)
{
    const struct
    {
        const char* name;
        std::set<int> failing;
        size_t pieces;
        bool boxStays;
    } rows[] = {
        {"none fails", {}, 2, false},
        {"the first fails", {0}, 1, false},
        {"both fail", {0, 1}, 0, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto box = AddedBox(Vec2(0, 0), Vec2(2, 2));
        m_tool->failingPieces = row.failing;
        // All rows share one tool, and without the reset the second row's pieces would be numbered
        // from 2 and none would fail.
        m_tool->piecesMade = 0;
        m_log.Clear();
        const size_t steps = Steps().size();
        DrawStroke(*m_tool, {Vec2(-3, 0.25f), Vec2(3, 0.25f)});
        EXPECT_EQ(row.boxStays, m_scene.HasEntity(box));
        EXPECT_EQ(row.pieces, Polygons().size());
        // One warning for each failed piece and no other warnings: two copies of the text when
        // both fail, an empty list when none does.
        EXPECT_EQ(util::StringList(row.failing.size(), "Tried creating polygon cut, but failed"),
                  m_log.Texts({logging::LOG_WARNING}));
        // A box that stays whole means that nothing changed, so no empty step may be left behind.
        const std::vector<std::string> expected =
            row.boxStays ? std::vector<std::string>{} : std::vector<std::string>{"UndoCut"};
        EXPECT_EQ(expected, Steps(steps));
        ClearForNextRow();
    }
}

// The second body's hinge cannot follow it to its pieces: the first body, cut already, is put
// back, and nothing is recorded.
TEST_F(CutToolTest, ACutThatFailsHalfwayPutsTheSceneBackAndRecordsNothing)
{
    const auto lower = AddedBox(Vec2(0, 0), Vec2(2, 2));
    const auto upper = AddedBox(Vec2(0, 4), Vec2(2, 2));
    // At x = -0.7 the hinge is 0.95 from the stroke, so it is not struck and removed but has to be
    // reconnected to a piece of the upper box.
    const auto hinge = AddJoint(new FailingHinge, Vec2(-0.7f, 4.5f), Vec2(-0.7f, 4.5f));
    // Had the hinge missed the upper box, its reconnection would never be tried and the test would
    // prove nothing.
    ASSERT_TRUE(hinge->m_geoms[0] == upper->GetGeom() || hinge->m_geoms[1] == upper->GetGeom());
    // Set after the attachment, so the failure is saved for the cut.
    hinge->failures = 1;
    m_log.Clear();
    DrawStroke(*m_tool, {Vec2(0.25f, -3), Vec2(0.25f, 7)});
    EXPECT_TRUE(m_scene.HasEntity(lower));
    EXPECT_TRUE(m_scene.HasEntity(upper));
    EXPECT_TRUE(m_scene.HasEntity(hinge));
    EXPECT_TRUE(Polygons().empty());
    EXPECT_TRUE(Steps().empty());
    EXPECT_TRUE(m_log.Contains("CutTool failed: reconnect failed"));
    // The failure must not leave the tool in mid-stroke, or the next press would meet a drag still
    // going on.
    EXPECT_FALSE(m_tool->IsDragging());
}

} // namespace
