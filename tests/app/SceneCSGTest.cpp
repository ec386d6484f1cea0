/*
 * Runs the cut, intersection, difference and union of CSG on small shapes with hand-worked areas,
 * and checks which entities leave the scene, which stay and what polygons replace them. The tests
 * enter at different depths: whole-scene calls, calls with a list of targets or a tool group, and
 * helpers that build a mesh or polygon from contours. The operations draw jitter from the
 * application's shared generator, so the fixture seeds it before each test and areas are compared
 * with a small tolerance. A test that runs several operations in turn clears the scene between
 * them.
 */
#include "Outlines.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/CSG.h"
#include "physics/body/Box.h"
#include "physics/mesh/PolygonMesh.h"
#include "util/Exception.h"
#include "util/Random.h"

#include <memory>
#include <string>

namespace apptest
{
namespace
{

using app::CSG;
using geom::SurfaceList;
using math::Vec2;

// A box that claims ten times its area, so that every difference on it fails its check.
class InflatedBox : public physics::Box
{
public:
    using physics::Box::Box;
    math::real Area() const override { return 10 * physics::Box::Area(); }
};

// Boolean operations on the scene's shapes, with the application's generator seeded.
class SceneCSGTest : public SceneTest
{
protected:
    SceneCSGTest() { Seed(1234); }
    // The generator belongs to the application and outlives the test, so a fixed seed is put back
    // for whatever runs next.
    ~SceneCSGTest() override { Seed(1); }

    static void Seed(int seed)
    {
        // Must come before the new generator is made, since that is the one to start from this
        // seed.
        util::Random::s_nextSeed = seed;
        app::App::GetInstance()->SetRandom(std::make_unique<util::Random>());
    }
    util::SharedPtr<app::BoxEntity> Added(util::SharedPtr<app::BoxEntity> box)
    {
        m_scene.AddEntity(box);
        return box;
    }
    static math::real AreaOf(const std::vector<app::PolyEntityPtr>& polygons)
    {
        math::real area = 0;
        for (const app::PolyEntityPtr& polygon : polygons)
            area += polygon->GetGeom()->Area();
        return area;
    }
    static SurfaceList Rect(float x0, float y0, float x1, float y1)
    {
        return {Square(x0, y0, x1, y1)};
    }
    static app::FiniteGeomEntList Targets(std::initializer_list<app::EntityPtr> entities)
    {
        app::FiniteGeomEntList targets;
        for (const app::EntityPtr& entity : entities)
            targets.push_back(util::SharedPtrDynamicCast<app::FiniteGeomEntity>(entity));
        return targets;
    }
};

TEST_F(SceneCSGTest, EachOperationReplacesTheShapesTheToolMeets)
{
    // A 2 x 1 box around the origin under each tool; a second box far away is never met.
    struct Row
    {
        const char* name;
        CSG::Operation op;
        SurfaceList tool;
        size_t pieces;
        math::real area;
    };
    // Worked from the box, x -1 to 1 and y -0.5 to 0.5, area 2. The cut at x = 0.2 leaves 1.2 +
    // 0.8. The bar covers 0.5 of the box, so the difference leaves 2 - 0.5 = 1.5. The bar itself
    // is 0.5 by 4, so the union gives 2 + 2 - 0.5 = 3.5.
    const std::vector<Row> rows = {
        {"cut along a line", CSG::CUT, SurfaceList{Contour({{0.2f, -2}, {0.2f, 2}})}, 2, 2},
        {"a bar across is taken out", CSG::DIFFERENCE, Rect(-0.25f, -2, 0.25f, 2), 2, 1.5f},
        {"crossing bars keep their overlap", CSG::INTERSECT, Rect(-0.25f, -2, 0.25f, 2), 1, 0.5f},
        {"covered wholly", CSG::DIFFERENCE, Rect(-3, -3, 3, 3), 0, 0},
        {"a bar across unites", CSG::UNION, Rect(-0.25f, -2, 0.25f, 2), 1, 3.5f},
    };
    for (const Row& row : rows)
    {
        const auto box = Added(MakeBox(Vec2(0, 0), Vec2(2, 1)));
        math::Vec4 green(0, 1, 0, 1);
        box->SetColor(green);
        // The widest tool ends at x = 3. An intersection would leave nothing of this box if it
        // were treated as a target, so its survival shows that shapes the tool misses are skipped.
        const auto far = Added(MakeBox(Vec2(10, 0)));

        EXPECT_TRUE(CSG::OperateOnScene(row.op, row.tool, app::EntitySet())) << row.name;

        EXPECT_FALSE(m_scene.HasEntity(box)) << row.name;
        EXPECT_TRUE(m_scene.HasEntity(far)) << row.name;
        // The far box is still in the scene but is no polygon entity, so only the results are
        // counted.
        const std::vector<app::PolyEntityPtr> pieces = Polygons();
        EXPECT_EQ(row.pieces, pieces.size()) << row.name;
        EXPECT_NEAR(row.area, AreaOf(pieces), 0.01f) << row.name;
        for (const app::PolyEntityPtr& piece : pieces)
            EXPECT_EQ(green, piece->GetColor()) << row.name;
        m_scene.ClearScene();
    }
}

TEST_F(SceneCSGTest, AToolThatMeetsNothingChangesNothing)
{
    for (const CSG::Operation op : {CSG::CUT, CSG::INTERSECT, CSG::DIFFERENCE, CSG::UNION})
    {
        const auto box = Added(MakeBox(Vec2(0, 0)));
        const app::EntityList before = m_scene.m_entityList;

        EXPECT_FALSE(CSG::OperateOnScene(op, Rect(5, 5, 6, 6), app::EntitySet())) << op;
        EXPECT_EQ(before, m_scene.m_entityList) << op;
        m_scene.ClearScene();
    }
}

TEST_F(SceneCSGTest, UnionOfThreeBecomesOne)
{
    // A row of boxes overlapping by 0.1, the middle one raised so that no edges lie on one
    // line; the tool lies inside the row.
    const auto a = Added(MakeBox(Vec2(-0.9f, 0)));
    const auto b = Added(MakeBox(Vec2(0, 0.3f)));
    const auto c = Added(MakeBox(Vec2(0.9f, 0)));
    // Handed over as a target although the tool ends at x = 1.3, so it has to be passed over.
    const auto apart = Added(MakeBox(Vec2(5, 0)));
    app::PolyEntityPtr united;

    EXPECT_TRUE(
        CSG::Operate_Union(Rect(-1.3f, -0.1f, 1.3f, 0.1f), Targets({a, b, c, apart}), &united, 0));

    ASSERT_TRUE(united);
    EXPECT_EQ(std::vector<app::PolyEntityPtr>{united}, Polygons());
    EXPECT_TRUE(m_scene.HasEntity(apart));
    for (const auto& merged : {a, b, c})
        EXPECT_FALSE(m_scene.HasEntity(merged));
    // Neighbours overlap by 0.1 in x and, with the middle box raised by 0.3, by 0.7 in y: 0.07 for
    // each of the two pairs, so 3 - 0.14 = 2.86. The tool adds nothing.
    EXPECT_NEAR(3 - 2 * 0.07f, united->GetGeom()->Area(), 0.01f);
}

TEST_F(SceneCSGTest, TheToolGroupIsNeverATarget)
{
    // Two overlapping tool boxes, each also over the target.
    const auto toolA = Added(MakeBox(Vec2(-0.2f, 0)));
    const auto toolB = Added(MakeBox(Vec2(0.2f, 0)));
    const auto target = Added(MakeBox(Vec2(0, 0.8f), Vec2(3, 1)));
    const app::GroupPtr tools = MakeGroup({toolA, toolB}, "tools");

    EXPECT_TRUE(CSG::OperateWithGroup(CSG::DIFFERENCE, tools));

    EXPECT_TRUE(m_scene.HasEntity(toolA));
    EXPECT_TRUE(m_scene.HasEntity(toolB));
    EXPECT_EQ((std::set<app::Entity*>{toolA.Get(), toolB.Get()}), SetOf(tools->m_entities));
    EXPECT_FALSE(m_scene.HasEntity(target));
    // 3 less the part of both tools above y = 0.3: 1.4 wide, 0.2 high.
    EXPECT_NEAR(3 - 1.4f * 0.2f, AreaOf(Polygons()), 0.01f);
}

TEST_F(SceneCSGTest, AFailedCheckLeavesEveryTargetAsItWas)
{
    // Listed ahead of the failing box and crossed by the bar as well, so a result for it must not
    // reach the scene before the whole list has passed.
    const auto first = Added(MakeBox(Vec2(-1, 0)));
    const util::SharedPtr<app::BoxEntity> second(
        new app::BoxEntity(util::SharedPtr<physics::Box>(new InflatedBox(Vec2(1, 1), Vec2(1, 0)))));
    m_scene.AddEntity(second);
    const app::EntityList before = m_scene.m_entityList;
    std::vector<app::PolyEntityPtr> made;

    EXPECT_THROW(CSG::OperateOnGeoms(CSG::DIFFERENCE, Rect(-2, -0.1f, 2, 0.1f),
                                     Targets({first, second}), &made, 0),
                 BadCoderException);

    EXPECT_EQ(before, m_scene.m_entityList);
    EXPECT_TRUE(made.empty()) << "nothing handed on that is not in the scene";
}

TEST_F(SceneCSGTest, ASeededRunIsRepeatable)
{
    auto run = [this]()
    {
        const auto box = Added(MakeBox(Vec2(0, 0), Vec2(2, 1)));
        CSG::OperateOnScene(CSG::DIFFERENCE, Rect(-0.25f, -2, 0.25f, 2), app::EntitySet());
        std::vector<std::string> outlines;
        for (const app::PolyEntityPtr& piece : Polygons())
        {
            SurfaceList outline;
            piece->GetWorldSurfaces(outline);
            outlines.push_back(ToText(outline));
        }
        m_scene.ClearScene();
        return outlines;
    };
    Seed(77);
    const std::vector<std::string> first = run();
    // The first run has drawn from the generator, so the same seed has to be set again.
    Seed(77);
    const std::vector<std::string> second = run();
    Seed(78);
    const std::vector<std::string> other = run();

    // Two empty lists would also be equal, so the piece count is settled first.
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other) << "the jitter moves the cut";
}

TEST_F(SceneCSGTest, MeshIsSimplifiedOnlyWhereEveryContourKeepsItsShape)
{
    // Points closer than one mesh cell that barely turn the contour can go.
    const math::Vec2List denseSquare =
        Contour({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {1.001f, 2}, {0, 2}});
    struct Row
    {
        const char* name;
        SurfaceList surfaces;
        // The points of each contour afterwards.
        std::vector<size_t> points;
    };
    const std::vector<Row> rows = {
        {"plain square", SurfaceList{Square(0, 0, 2, 2)}, {4}},
        {"a point within a cell goes", SurfaceList{denseSquare}, {7}},
        // The hole is far below one cell of the outline's box: it would keep fewer than three.
        {"a tiny hole stays whole",
         SurfaceList{Square(0, 0, 100, 100), Hole(50, 50, 50.01f, 50.01f)},
         {4, 4}},
    };
    for (const Row& row : rows)
    {
        // The mesh call shortens the contours in the list it is given, so each row works on a
        // copy.
        SurfaceList surfaces = row.surfaces;

        const physics::PolygonMeshPtr mesh = CSG::MakeSimplifiedMesh(surfaces, 0);

        ASSERT_TRUE(mesh) << row.name;
        ASSERT_EQ(row.points.size(), surfaces.size()) << row.name;
        for (size_t i = 0; i < surfaces.size(); ++i)
            EXPECT_EQ(row.points[i], surfaces[i].size()) << row.name << ", contour " << i;
    }
}

TEST_F(SceneCSGTest, PolygonStandsWhereItsOutlineLies)
{
    const physics::PolygonPtr polygon = CSG::MakePolygon(SurfaceList{Square(3, 1, 5, 2)}, 0);

    EXPECT_NEAR(2, polygon->Area(), 1e-4f);
    EXPECT_TRUE(polygon->IsInside(Vec2(4.9f, 1.9f)));
    // The middle of the same rectangle if it had its lower corner at the origin, so a lost offset
    // would show here.
    EXPECT_FALSE(polygon->IsInside(Vec2(1, 0.5f)));
}

} // namespace
} // namespace apptest
