/*
 * Tests the building of gears from the bare outline up to the finished entity. The outline tests
 * check the contour functions alone: how many cogs fit, where their four points lie, and what
 * degenerate input gives. The tool tests then start a drag at the gear's centre, with the
 * pointer's distance as its radius, and check the contours, the label, and the entity, hinge,
 * group and undo step made at the release. Two failing subclasses make the release throw at
 * different stages to check that the scene is left as it was.
 */
#include "app/tools/GearTool.h"
#include "ToolFixture.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PolyEntity.h"
#include "geom/Poly.h"
#include "math/Math.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldGeom.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "support/Contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace
{

using math::Vec2;
using testsupport::Contour;

const double kTwoPi = 2 * M_PI;

// Twice the signed area: positive for a counter-clockwise contour.
double SignedArea(const math::Vec2List& contour)
{
    double area = 0;
    for (size_t i = 0; i < contour.size(); ++i)
    {
        const Vec2& a = contour[i];
        // The modulo joins the last point back to the first, closing the contour. A
        // counter-clockwise unit square gives 2.
        const Vec2& b = contour[(i + 1) % contour.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return area;
}

// Turns the range of atan2 into 0 up to a full turn. Angles a hair below zero are left alone, so a
// point on the +x axis that rounding puts just under it reads as about 0 and not as a full turn.
double AngleOf(const Vec2& v)
{
    const double a = std::atan2(v.y, v.x);
    return a < -1e-6 ? a + kTwoPi : a;
}

TEST(GearOutlineTest, ACircleWithCogsHoldsAWholeNumberOfThemOnItsPitchCircle)
{
    const struct
    {
        const char* name;
        float radius;
        float cogSize;
        unsigned cogs;
        double pitch;
    } rows[] = {
        {"radius 1", 1, 0.2f, 31, 0.98676},
        {"radius 0", 0, 0.2f, 3, 3 * 0.2 / kTwoPi},
        {"a huge radius", 1e6f, 0.2f, 1024, 1024 * 0.2 / kTwoPi},
        {"a cog longer than the circle", 0.01f, 5, 3, 3 * 5 / kTwoPi},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Two points are already there, to show that the outline is appended to the list and does
        // not replace it.
        math::Vec2List points = Contour({Vec2(7, 7), Vec2(7, 7)});
        // The radius is passed in and comes back as the pitch radius, so each row works on a copy.
        math::real radius = row.radius;
        unsigned cogs = 0;
        app::CalcGearOutline(points, radius, row.cogSize, &cogs);
        EXPECT_EQ(row.cogs, cogs);
        EXPECT_NEAR(row.pitch, radius, 1e-5 * row.pitch);
        ASSERT_EQ(2 + 4 * row.cogs, points.size()) << "appended";
        // Without the two earlier points, indices 0 to 3 are the first cog: two tip points, then
        // two root points, a quarter of the cog size outside and inside the pitch circle.
        points.erase(points.begin(), points.begin() + 2);
        EXPECT_NEAR(radius + row.cogSize / 4, points[0].Length(), 1e-5 * radius);
        EXPECT_NEAR(radius + row.cogSize / 4, points[1].Length(), 1e-5 * radius);
        EXPECT_NEAR(radius - row.cogSize / 4, points[2].Length(), 1e-5 * radius);
        EXPECT_NEAR(radius - row.cogSize / 4, points[3].Length(), 1e-5 * radius);
        EXPECT_EQ(Vec2(radius + row.cogSize / 4, 0), points[0]) << "the first tip on +x";
        EXPECT_GT(SignedArea(points), 0) << "counter-clockwise";
    }
}

// Each of three cogs takes a third of a turn, 2.0944. The tip covers a fifth of that, 0.41888, and
// the remaining 1.67552 is shared by the root and two equal flanks.
TEST(GearOutlineTest, ThreeCogsTakeTheirAnglesFromThePitchAngle)
{
    math::Vec2List points;
    math::real radius = 0;
    app::CalcGearOutline(points, radius, 1, nullptr);
    ASSERT_EQ(12u, points.size());
    EXPECT_NEAR(0.41887903, AngleOf(points[1]), 1e-6) << "the tooth tip's width";
    EXPECT_NEAR(2.0943951, AngleOf(points[4]), 1e-6) << "the next cog";
    EXPECT_NEAR(1.6755161, AngleOf(points[4]) - AngleOf(points[1]), 1e-6);
    // The flanks both span s, the root o = d ro / ri between them.
    const double ro = points[0].Length(), ri = points[2].Length();
    // The root is given the tip's arc length on a smaller circle, so its angle grows by ro / ri.
    // Here ro = 0.7275 and ri = 0.2275 make it about 1.34, which leaves each flank about 0.168.
    const double o = 0.41887903 * ro / ri;
    EXPECT_NEAR(o, AngleOf(points[3]) - AngleOf(points[2]), 1e-5);
    EXPECT_NEAR(AngleOf(points[2]) - AngleOf(points[1]), AngleOf(points[4]) - AngleOf(points[3]),
                1e-5);
}

TEST(GearOutlineTest, NegativeSizesAppendNothing)
{
    math::Vec2List points;
    math::real radius = -1;
    // An arbitrary start value, so that a write of any count, even 0, would show. Radius and count
    // both have to stay untouched when nothing is built.
    unsigned cogs = 99;
    app::CalcGearOutline(points, radius, 0.2f, &cogs);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(-1, radius);
    EXPECT_EQ(99u, cogs);
    app::MakeCirclePoints(points, -1, 10);
    app::MakeCirclePoints(points, 1, 0);
    EXPECT_TRUE(points.empty());
    app::MakeCirclePoints(points, 2, 4);
    ASSERT_EQ(4u, points.size());
    EXPECT_EQ(Vec2(2, 0), points[0]);
    EXPECT_NEAR(2, points[1].y, 1e-6);
    EXPECT_NEAR(-2, points[2].x, 1e-6);
}

// Along a chord of length 1 the points lie at 0, 0.2, 0.5 and 0.7, first a quarter of the length
// to the right of the direction, then a quarter to the left. The right is the outside of a
// counter-clockwise outline, so the tip comes first. The last 0.3 is the flank up to the next cog.
TEST(GearOutlineTest, ACogZigZagsAboutItsChord)
{
    math::Vec2List points;
    app::AddCog(points, Vec2(0, 0), Vec2(1, 0));
    const math::Vec2List expected =
        Contour({Vec2(0, -0.25f), Vec2(0.2f, -0.25f), Vec2(0.5f, 0.25f), Vec2(0.7f, 0.25f)});
    ASSERT_EQ(expected.size(), points.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(0, (expected[i] - points[i]).Length(), 1e-6) << i;
}

TEST(GearOutlineTest, AnOutlineGetsCogsOfAboutTheirSizeAlongIt)
{
    const math::Vec2List square = Contour({Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    // The square's perimeter is 4, so cogs of 0.2 make 20, with four points each. The limits of 3
    // and 1024 cogs give the 12 and 4096 points of the next two rows.
    const struct
    {
        const char* name;
        math::Vec2List in;
        float cogSize;
        size_t points;
    } rows[] = {
        {"a unit square", square, 0.2f, 80},
        {"a cog longer than the square", square, 10, 12},
        {"a huge square in small cogs", square, 1e-4f, 4096},
        // A walk by steps of no length would never end.
        {"a contour of one point", Contour({Vec2(1, 1), Vec2(1, 1), Vec2(1, 1)}), 0.2f, 0},
        {"no contour", math::Vec2List(), 0.2f, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        math::Vec2List out;
        app::GearifyOutline(row.in, out, row.cogSize);
        EXPECT_EQ(row.points, out.size());
        if (!out.empty())
        {
            // The 4 is the square's perimeter, so a row that yields points has to use that square.
            // With 80 points the step is 4 / 20 = 0.2, and the first point lies at (0, -0.05).
            const float step = 4.f / float(out.size() / 4);
            EXPECT_NEAR(0, (out[0] - (row.in[0] - Vec2(0, step / 4))).Length(), 1e-5)
                << "the first cog starts a quarter of its chord below the first point";
        }
    }
}

class GearToolTest : public apptest::ToolTest
{
protected:
    // A drag of the tool started at the world point, the pointer at another.
    static void StartAt(app::GearTool& tool, const Vec2& center, const Vec2& pointer)
    {
        // The drag event has both its ends at the centre. GetGearSurfaces takes no pointer
        // argument, so the radius has to come from the mouse position set on the next line.
        tool.OnDragStart(DragAt(ToGUI(center), ToGUI(center)));
        SetMouse(ToGUI(pointer));
    }
};

TEST_F(GearToolTest, TheSettingsChooseTheContoursAndTheLabel)
{
    // The counts fit rounding to the nearest whole cog, with the hole measured from the adjusted
    // outer radius: 0.98676 - 0.4 has room for 18.4 cogs, so 18. Without outer cogs the radius
    // stays 1, and 0.6 has room for 18.8, so 19. A ring of 0.1 counts as one cog size wide, 0.2,
    // which gives 25. A plain circle has 128 points.
    const struct
    {
        const char* name;
        bool inside;
        bool outside;
        float thickness;
        float distance;
        size_t outerPoints;
        size_t innerPoints;
        const char* label;
    } rows[] = {
        {"the defaults", false, true, 0.4f, 1, 124, 0, "GearOuter = 31"},
        {"both sides", true, true, 0.4f, 1, 124, 4 * 18, "GearOuter = 31\nGearInner = 18"},
        {"a ring wider than its radius", true, true, 0.4f, 0.3f, 36, 0, "GearOuter = 9"},
        {"a ring thinner than a cog", true, true, 0.1f, 1, 124, 4 * 25,
         "GearOuter = 31\nGearInner = 25"},
        {"inner cogs alone", true, false, 0.4f, 1, 128, 4 * 19, "GearInner = 19"},
        {"no cogs", false, false, 0.4f, 1, 128, 0, ""},
    };
    const Vec2 center(1, 2);
    // A vector of length 1, so the row's distance is exactly the radius.
    const Vec2 toward(0.6f, 0.8f);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        app::GearTool tool;
        tool.m_inside = row.inside;
        tool.m_outside = row.outside;
        tool.m_thickness = row.thickness;
        StartAt(tool, center, center + toward * row.distance);
        geom::SurfaceList surfaces;
        // Start values other than 0 show that a side without cogs is really reported as 0; a 7
        // left over would turn up in the label.
        unsigned outer = 7, inner = 7;
        tool.GetGearSurfaces(surfaces, &outer, &inner);
        EXPECT_EQ(row.label, app::GearTool::GetGearLabel(outer, inner));
        ASSERT_EQ(row.innerPoints ? 2u : 1u, surfaces.size());
        EXPECT_EQ(row.outerPoints, surfaces[0].size());
        if (row.innerPoints)
        {
            EXPECT_EQ(row.innerPoints, surfaces[1].size());
            // The repair hands the contours back the other way round, both of them.
            EXPECT_LT(SignedArea(surfaces[0]) * SignedArea(surfaces[1]), 0)
                << "the hole runs against the outline";
        }
        // The outer contour starts with a tip on the ray toward the pointer; the hole, reversed
        // and repaired, has one there too.
        for (size_t c = 0; c < surfaces.size(); ++c)
        {
            // Only the outline's first point is checked, as the loop breaks after it. The hole's
            // starting point is not fixed, so the closest direction among all its points counts.
            double nearest = 1;
            for (const Vec2& point : surfaces[c])
            {
                const Vec2 d = point - center;
                nearest = std::min(nearest, double((d / d.Length() - toward).Length()));
                if (c == 0)
                    break;
            }
            EXPECT_NEAR(0, nearest, 1e-5) << "contour " << c;
        }
        // Unknown counts stay unasked.
        tool.GetGearSurfaces(surfaces, nullptr, nullptr);
        // The list still held the contours of the first call, so an unchanged size shows that the
        // call replaces them instead of appending.
        EXPECT_EQ(row.innerPoints ? 2u : 1u, surfaces.size());
    }
}

// The outer perimeter of 16 takes 32 cogs of 0.5 and the hole's perimeter of 8 takes 16. The hole
// is listed clockwise, so both directions are covered.
TEST_F(GearToolTest, MakeGearPolygonCogsEveryContourWithTheToolsSize)
{
    app::GearTool tool;
    tool.m_cogSize = 0.5f;
    const geom::SurfaceList in = {Contour({Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)}),
                                  Contour({Vec2(1, 1), Vec2(1, 3), Vec2(3, 3), Vec2(3, 1)})};
    geom::SurfaceList out;
    app::MakeGearPolygon(tool, in, out);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(4u * 32, out[0].size());
    EXPECT_EQ(4u * 16, out[1].size());
}

// A gear entity that fails to join the simulation after it joined, as a full one might.
class FailingGear : public app::PolyEntity
{
public:
    using app::PolyEntity::PolyEntity;
    // The base call comes first so that the exception leaves an entity already in the simulation,
    // which the tool then has to take out again.
    void AddToSimulation() override
    {
        app::PolyEntity::AddToSimulation();
        throw std::runtime_error("no room for the gear");
    }
};

// Fails at one of two stages: with failMesh set, before any entity exists, and otherwise when the
// finished gear is added to the simulation.
class FailingGearTool : public app::GearTool
{
public:
    bool failMesh = false;

protected:
    app::PolyEntityPtr MakeGear(const geom::SurfaceList& surfaces) const override
    {
        if (failMesh)
            throw std::runtime_error("no mesh for the outline");
        Vec2 offset;
        // The call fills in the offset that the polygon needs, so it has to be complete before the
        // constructor reads it.
        const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(surfaces, 0, &offset);
        return app::PolyEntityPtr(
            new FailingGear(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
    }
};

TEST_F(GearToolTest, TheReleaseHingesTheGearToWhatLiesUnderItsCentre)
{
    const struct
    {
        const char* name;
        bool onABox;
    } rows[] = {{"on the background", false}, {"on a box", true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto box = row.onABox ? AddedBox(Vec2(3, 3)) : util::SharedPtr<app::BoxEntity>();
        // Called after the box is added, so that NewSteps reports just what the tool records.
        MarkSteps();
        app::GearTool tool;
        StartAt(tool, Vec2(3, 3), Vec2(4, 3));
        // The release carries the right button although the drag began with another; it still has
        // to finish the gear.
        const input::DragEvent end =
            DragAt(ToGUI(Vec2(3, 3)), ToGUI(Vec2(4, 3)), input::Key::MOUSE_RIGHT);
        tool.OnDragEnd(end);
        EXPECT_FALSE(tool.IsDragging());
        EXPECT_EQ("UndoGear", NewSteps());
        const auto gears = EntitiesOf<app::PolyEntity>();
        const auto hinges = EntitiesOf<app::HingeEntity>();
        ASSERT_EQ(1u, gears.size());
        ASSERT_EQ(1u, hinges.size());
        const physics::Polygon& polygon = *gears[0]->GetPolygon();
        EXPECT_FLOAT_EQ(0.05f, polygon.GetFriction());
        EXPECT_FLOAT_EQ(0.05f, polygon.GetRestitution());
        EXPECT_NEAR(0, (polygon.m_pos - Vec2(3, 3)).Length(), 1e-3) << "centred on the press";
        const auto& hinge = *hinges[0];
        // The hinge's first shape is the one under the centre: the box if there is one, otherwise
        // the world's own background shape. The gear is its second.
        const physics::GeomPtr under =
            row.onABox ? box->GetGeom()
                       : physics::GeomPtr(physics::Simulation::GetInstance()->GetWorldGeom().Get());
        EXPECT_EQ(under, hinge.m_geoms[0]);
        EXPECT_EQ(gears[0]->GetGeom(), hinge.m_geoms[1]);
        for (const Vec2& anchor : hinge.m_worldPos)
            EXPECT_NEAR(0, (anchor - Vec2(3, 3)).Length(), 1e-5);
        EXPECT_TRUE(hinge.m_hinge);
        EXPECT_FLOAT_EQ(0.55f, hinge.m_size);
        bool grouped = false;
        // The size check matters as much as the two lookups: a group that also held the box would
        // not count.
        for (const app::GroupPtr& group : m_scene.m_groups)
            grouped = grouped || (group->m_entities.size() == 2 &&
                                  group->m_entities.find(gears[0]) != group->m_entities.end() &&
                                  group->m_entities.find(hinges[0]) != group->m_entities.end());
        EXPECT_TRUE(grouped) << "one new group holds both";
        app::Undoer::GetInstance()->Undo();
        EXPECT_TRUE(EntitiesOf<app::PolyEntity>().empty());
        Restart();
    }
}

TEST_F(GearToolTest, AFailedGearIsLoggedAndLeavesTheSceneAsItWas)
{
    for (bool failMesh : {true, false})
    {
        SCOPED_TRACE(failMesh ? "no mesh" : "no room in the simulation");
        FailingGearTool tool;
        tool.failMesh = failMesh;
        // Both totals are taken before the drag, so an entity or group left behind by the failed
        // release would show in the comparison.
        const size_t entities = m_scene.m_entityList.size();
        const size_t groups = m_scene.m_groups.size();
        StartAt(tool, Vec2(0, 0), Vec2(1, 0));
        tool.OnDragEnd(DragAt(Vec2(0, 0), ToGUI(Vec2(1, 0))));
        EXPECT_FALSE(tool.IsDragging());
        // A release that fails must not record an undo step, since there is nothing to take back.
        EXPECT_EQ("", NewSteps());
        EXPECT_TRUE(m_log.Contains(failMesh ? "GearTool failed: no mesh for the outline"
                                            : "GearTool failed: no room for the gear"));
        EXPECT_EQ(entities, m_scene.m_entityList.size());
        EXPECT_EQ(groups, m_scene.m_groups.size());
        EXPECT_TRUE(EntitiesOf<app::HingeEntity>().empty());
        EXPECT_TRUE(m_sim.GetConstraints().empty());
    }
}

TEST_F(GearToolTest, OnlyALeftDragNotHandledYetStartsAndCancelEndsIt)
{
    app::GearTool tool;
    const input::DragEvent right = DragAt(Vec2(0, 0), Vec2(0, 0), input::Key::MOUSE_RIGHT);
    tool.OnDragStart(right);
    EXPECT_FALSE(tool.IsDragging());
    const input::DragEvent handled = DragAt(Vec2(0, 0), Vec2(0, 0));
    // The flag can be set through a const event, which is also how the tool marks the left drag as
    // handled below.
    handled.SetHandled(true);
    tool.OnDragStart(handled);
    EXPECT_FALSE(tool.IsDragging());
    const input::DragEvent left = DragAt(ToGUI(Vec2(2, 1)), ToGUI(Vec2(5, 5)));
    tool.OnDragStart(left);
    EXPECT_TRUE(left.handled);
    EXPECT_TRUE(tool.IsDragging());
    EXPECT_EQ(Vec2(2, 1), tool.m_center) << "the press, not the pointer now";
    tool.Cancel();
    EXPECT_FALSE(tool.IsDragging());
    // After Cancel a release finds no drag to finish, so it makes neither a gear nor an undo step.
    tool.OnDragEnd(DragAt(Vec2(0, 0), Vec2(100, 0)));
    EXPECT_EQ("", NewSteps());
    EXPECT_TRUE(EntitiesOf<app::PolyEntity>().empty());
}

} // namespace
