/*
 * Checks how geometries are grouped into islands by overlap, and how bodies are split along those
 * islands. Small layouts are written as named shapes, turned into geometries by AddAll and
 * compared as sets of names, so order counts only where a test asks for it. Seeded random layouts
 * go both to the search under test and to a plain one written here, and there the lists must match
 * member by member. Tests about bodies first put the geometries into one with AddBodyOf, and those
 * that run a table clear the simulation after each row.
 */
#include "SceneFixture.h"

#include "app/scene/SplitIntoIslands.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/collision/NarrowPhase.h"

#include <cmath>
#include <map>
#include <random>
#include <string>

namespace apptest
{
namespace
{

using math::Vec2;

// Named geometries; islands are compared as sets of names.
class IslandTest : public SceneTest
{
protected:
    // A width above zero makes a box centred on the position; a zero width makes a plane, for
    // which the position is ignored.
    struct Shape
    {
        const char* name;
        Vec2 position;
        Vec2 size;
    };
    using NameSet = std::set<std::string>;

    physics::GeomPtr Add(const Shape& shape)
    {
        physics::GeomPtr geom = shape.size.x > 0
                                    ? physics::GeomPtr(new physics::Box(shape.size, shape.position))
                                    : physics::GeomPtr(new physics::Plane(math::Vec3(0, 1, 0)));
        // Assigning, not inserting, matters: geometries of an earlier table row may be freed and
        // their addresses used again, and the new name must then replace the old one.
        m_names[geom.Get()] = shape.name;
        return geom;
    }
    physics::GeomList AddAll(const std::vector<Shape>& shapes)
    {
        physics::GeomList geoms;
        for (const Shape& shape : shapes)
            geoms.push_back(Add(shape));
        return geoms;
    }
    // Drops order and duplicates. Only geometries made by Add have a name; for another one, at()
    // throws and the test fails.
    NameSet Names(const physics::GeomList& island) const
    {
        NameSet names;
        for (const physics::GeomPtr& geom : island)
            names.insert(m_names.at(geom.Get()));
        return names;
    }
    std::set<NameSet> IslandNames(const app::IslandList& islands) const
    {
        std::set<NameSet> result;
        for (const physics::GeomList& island : islands)
            result.insert(Names(island));
        return result;
    }
    // One body in the simulation holding the geometries.
    physics::BodyPtr AddBodyOf(const physics::GeomList& geoms)
    {
        physics::GeomSet set;
        for (const physics::GeomPtr& geom : geoms)
            set.insert(geom);
        const physics::BodyPtr body(new physics::Body());
        // From here on BodyOf finds this body for each of the geometries, until a split moves them
        // to another.
        body->SetGeoms(set);
        m_sim.AddBody(body);
        return body;
    }
    static physics::Body* BodyOf(const physics::GeomPtr& geom)
    {
        // Gives null when the geometry has no body or its body is of another type, as dynamic_cast
        // passes null through.
        return dynamic_cast<physics::Body*>(geom->GetBodyPtr());
    }

    std::map<const physics::Geom*, std::string> m_names;
};

const Vec2 kUnit(1, 1);
const Vec2 kPlane(0, 0);

// The islands as the first version found them, each geometry tested against every island
// built so far: the answer, in content and order, that the faster search must give.
app::IslandList OracleIslands(const physics::GeomList& geoms)
{
    app::IslandList found;
    physics::GeomList unbounded;
    for (const physics::GeomPtr& geom : geoms)
    {
        // Planes have no finite area. They are set aside before the overlap tests, so a plane
        // never joins the boxes resting on it into one island.
        if (!std::isfinite(geom->Area()))
        {
            unbounded.push_back(geom);
            continue;
        }
        // Indices of the islands this geometry overlaps, in rising order, each at most once
        // because the member loop stops at its first overlap. The merge below relies on both.
        std::vector<size_t> hits;
        for (size_t i = 0; i < found.size(); ++i)
            for (const physics::GeomPtr& member : found[i])
                if (physics::GeomsOverlap(geom.Get(), member.Get()))
                {
                    hits.push_back(i);
                    break;
                }
        if (hits.empty())
            found.push_back(physics::GeomList{geom});
        else if (hits.size() == 1)
            found[hits.front()].push_back(geom);
        else
        {
            // Members keep the order of their islands, and the geometry that joined them comes
            // last. The comparison with the real search checks this order too.
            physics::GeomList merged;
            for (size_t index : hits)
                merged.insert(merged.end(), found[index].begin(), found[index].end());
            // Each merged island is replaced by the last one and the list shortened. Going from
            // the highest index down keeps the lower indices valid. With islands 0 to 3 and hits 0
            // and 2, island 3 first moves to place 2, then from there to place 0, leaving 3, 1 and
            // then the merged island at the end.
            for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit)
            {
                // When the hit is itself the last island there is nothing to move, and the check
                // avoids moving a list onto itself.
                if (*hit + 1 != found.size())
                    found[*hit] = std::move(found.back());
                found.pop_back();
            }
            merged.push_back(geom);
            found.push_back(std::move(merged));
        }
    }
    // All planes form a single island at the front, whether or not they meet each other; without
    // planes no empty island is added.
    app::IslandList islands;
    if (!unbounded.empty())
        islands.push_back(std::move(unbounded));
    for (physics::GeomList& island : found)
        islands.push_back(std::move(island));
    return islands;
}

// Boxes turned at random and circles, of sizes from slivers to large, scattered so that
// islands form, split and merge; now and then a plane.
physics::GeomList RandomShapes(unsigned seed, int count, float area)
{
    // A fixed seed makes a failing row repeatable with the same standard library. Both searches
    // get the same list, so the comparison does not depend on which shapes come out.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(0, area), size(0.05f, 2.5f), turn(0, 6.3f);
    physics::GeomList geoms;
    for (int i = 0; i < count; ++i)
    {
        const Vec2 at(place(random), place(random));
        physics::GeomPtr geom;
        // About one shape in 8 is a circle and one in 32 a plane; the other three quarters of case
        // 1 fall through to the box.
        switch (random() % 8)
        {
        case 0:
            // Halved because the drawn size is a diameter, which gives radii from 0.025 to 1.25.
            geom = physics::GeomPtr(new physics::Circle(0.5f * size(random), at));
            break;
        case 1:
            if (random() % 4 == 0)
            {
                geom = physics::GeomPtr(new physics::Plane(math::Vec3(0, 1, -at.y)));
                break;
            }
            [[fallthrough]];
        default:
        {
            geom = physics::GeomPtr(new physics::Box(Vec2(size(random), size(random)), at));
            const float angle = turn(random);
            // The cosine and sine turn the box about its centre, and the angle is passed along so
            // that it agrees with them.
            geom->SetTransform(physics::Transform(std::cos(angle), std::sin(angle), at.x, at.y),
                               angle);
        }
        }
        geoms.push_back(geom);
    }
    return geoms;
}

TEST_F(IslandTest, OverlapsJoinGeometriesIntoIslandsWithPlanesFirst)
{
    struct Row
    {
        const char* name;
        std::vector<Shape> shapes;
        std::set<NameSet> islands;
        // The first island when it must come first.
        NameSet first;
    };
    // The two sliver rows enclose the overlap that counts as touching. Unit boxes 0.996 apart
    // overlap by 0.004 and stay separate; at 0.994 they overlap by 0.006 and join. In the chains,
    // neighbours are 0.9 apart and overlap by 0.1, while boxes 1.8 apart do not meet.
    const std::vector<Row> rows = {
        {"empty", {}, {}, {}},
        {"one box", {{"A", Vec2(0, 0), kUnit}}, {{"A"}}, {}},
        // A and B start islands of their own; C joins both.
        {"chained through the last",
         {{"A", Vec2(0, 0), kUnit}, {"B", Vec2(1.8f, 0), kUnit}, {"C", Vec2(0.9f, 0), kUnit}},
         {{"A", "B", "C"}},
         {}},
        {"chain of four given ends first",
         {{"A", Vec2(0, 0), kUnit},
          {"D", Vec2(2.7f, 0), kUnit},
          {"B", Vec2(0.9f, 0), kUnit},
          {"C", Vec2(1.8f, 0), kUnit}},
         {{"A", "B", "C", "D"}},
         {}},
        {"touching within the sliver",
         {{"A", Vec2(0, 0), kUnit}, {"B", Vec2(0.996f, 0), kUnit}},
         {{"A"}, {"B"}},
         {}},
        {"overlapping past the sliver",
         {{"A", Vec2(0, 0), kUnit}, {"B", Vec2(0.994f, 0), kUnit}},
         {{"A", "B"}},
         {}},
        {"planes apart from what they hold",
         {{"A", Vec2(0, 0), kUnit},
          {"P", Vec2(0, 0), kPlane},
          {"B", Vec2(5, 0), kUnit},
          {"Q", Vec2(0, 0), kPlane}},
         {{"P", "Q"}, {"A"}, {"B"}},
         {"P", "Q"}},
    };
    for (const Row& row : rows)
    {
        const physics::GeomList geoms = AddAll(row.shapes);
        app::IslandList fromList;
        app::SplitIntoIslands(geoms, fromList);
        // The set may hand out the geometries in another order than the list, so both results are
        // compared by content, and by position only for the planes.
        physics::GeomSet set;
        for (const physics::GeomPtr& geom : geoms)
            set.insert(geom);
        app::IslandList fromSet;
        app::SplitIntoIslands(set, fromSet);

        EXPECT_EQ(row.islands, IslandNames(fromList)) << row.name;
        EXPECT_EQ(row.islands, IslandNames(fromSet)) << row.name << " (set)";
        if (!row.first.empty())
        {
            // Stops the test before front() is called on an empty list.
            ASSERT_FALSE(fromList.empty()) << row.name;
            EXPECT_EQ(row.first, Names(fromList.front())) << row.name;
            EXPECT_EQ(row.first, Names(fromSet.front())) << row.name << " (set)";
        }
    }
}

// The same islands, members in the same order, as the first version's search.
TEST_F(IslandTest, IslandsEqualThoseOfTestingEveryIsland)
{
    // The rows run from crowded to sparse: 50 shapes in a square of side 0.5 force many merges,
    // while 500 in one of side 100 leave many small islands.
    const struct
    {
        unsigned seed;
        int count;
        float area;
    } rows[] = {
        {1, 2, 2},      {2, 10, 3},     {3, 30, 6},    {4, 60, 8},   {5, 100, 10},
        {6, 100, 30},   {7, 200, 12},   {8, 300, 20},  {9, 300, 60}, {10, 400, 15},
        {11, 500, 100}, {12, 50, 0.5f}, {13, 250, 25}, {14, 120, 4}, {15, 80, 40},
    };
    for (const auto& row : rows)
    {
        const physics::GeomList geoms = RandomShapes(row.seed, row.count, row.area);
        const app::IslandList expected = OracleIslands(geoms);
        app::IslandList islands;
        app::SplitIntoIslands(geoms, islands);
        // Equality covers the order of islands and of members, so the search must also reproduce
        // the reordering that a merge causes in OracleIslands.
        EXPECT_EQ(expected, islands) << "seed " << row.seed << ", " << expected.size()
                                     << " islands expected, " << islands.size() << " found";
    }
}

TEST_F(IslandTest, SplitGivesEveryIslandAFreshBody)
{
    struct Row
    {
        const char* name;
        std::vector<Shape> shapes;
        // True only when the geometries fall into more than one island. A single island gives
        // false and yet gets a new body, as the count of 1 shows.
        bool result;
        size_t bodies;
    };
    const std::vector<Row> rows = {
        {"empty", {}, false, 0},
        {"one box", {{"A", Vec2(0, 0), kUnit}}, false, 1},
        {"two overlapping boxes",
         {{"A", Vec2(0, 0), kUnit}, {"B", Vec2(0.5f, 0), kUnit}},
         false,
         1},
        {"two separate boxes", {{"A", Vec2(0, 0), kUnit}, {"B", Vec2(3, 0), kUnit}}, true, 2},
    };
    for (const Row& row : rows)
    {
        const physics::GeomList geoms = AddAll(row.shapes);
        // Holding the old body keeps its address from being reused, so the later check that the
        // geometries left it cannot fail by chance.
        const physics::BodyPtr old = geoms.empty() ? physics::BodyPtr() : AddBodyOf(geoms);
        const size_t before = m_sim.GetBodyCount();

        EXPECT_EQ(row.result, app::Split(geoms)) << row.name;

        // A set, so geometries sharing a body count once and its size is the number of islands.
        std::set<physics::Body*> bodies;
        for (const physics::GeomPtr& geom : geoms)
        {
            bodies.insert(BodyOf(geom));
            EXPECT_NE(old.Get(), BodyOf(geom)) << row.name;
            EXPECT_TRUE(m_sim.HasSolidBody(physics::BodyPtr(BodyOf(geom)))) << row.name;
        }
        EXPECT_EQ(row.bodies, bodies.size()) << row.name;
        // The emptied body is still counted, since it leaves only at the next step: two separate
        // boxes start with 1 body and end with 3.
        EXPECT_EQ(before + row.bodies, m_sim.GetBodyCount()) << row.name;
        m_sim.Clear();
    }
}

TEST_F(IslandTest, EmptiedBodyLeavesAtTheNextStep)
{
    const physics::GeomList geoms = AddAll({{"A", Vec2(0, 0), kUnit}, {"B", Vec2(3, 0), kUnit}});
    const physics::BodyPtr old = AddBodyOf(geoms);

    ASSERT_TRUE(app::SplitBody(old));
    // The split takes the geometries out at once but leaves the old body in the simulation; the
    // step below is what removes it.
    EXPECT_TRUE(old->GetGeoms().empty());
    m_sim.Step(true);

    EXPECT_FALSE(m_sim.HasSolidBody(old));
    for (const physics::GeomPtr& geom : geoms)
        EXPECT_TRUE(m_sim.HasSolidBody(physics::BodyPtr(BodyOf(geom)))) << m_names[geom.Get()];
}

TEST_F(IslandTest, SplitBodiesSplitsEveryBodyOfTheGeometries)
{
    const physics::GeomList first = AddAll({{"A", Vec2(0, 0), kUnit}, {"B", Vec2(3, 0), kUnit}});
    const physics::GeomList second =
        AddAll({{"C", Vec2(0, 5), kUnit}, {"D", Vec2(0.5f, 5), kUnit}});
    AddBodyOf(first);
    const physics::BodyPtr whole = AddBodyOf(second);

    physics::GeomSet given;
    for (const physics::GeomList* list : {&first, &second})
        for (const physics::GeomPtr& geom : *list)
            given.insert(geom);
    // One body that falls apart is enough for true, even though the other stays whole. The whole
    // one is still rebuilt, so C and D share a body that is not the one they started in.
    EXPECT_TRUE(app::SplitBodies(given));

    EXPECT_NE(BodyOf(first[0]), BodyOf(first[1]));
    EXPECT_EQ(BodyOf(second[0]), BodyOf(second[1]));
    EXPECT_NE(whole.Get(), BodyOf(second[0]));

    // A body that stays whole is no split.
    physics::GeomSet wholeOnly;
    wholeOnly.insert(second[0]);
    EXPECT_FALSE(app::SplitBodies(wholeOnly));
}

TEST_F(IslandTest, TouchingGeometriesOfTheSameBody)
{
    struct Row
    {
        const char* name;
        std::vector<Shape> shapes;
        // The starting geometry, the first of the shapes, is left out of its own result. In the
        // last row A reaches B only through C, and D is not found although it is in the same body.
        NameSet touching;
    };
    const std::vector<Row> rows = {
        {"two touching", {{"A", Vec2(0, 0), kUnit}, {"B", Vec2(0.5f, 0), kUnit}}, {"B"}},
        {"two apart", {{"A", Vec2(0, 0), kUnit}, {"B", Vec2(3, 0), kUnit}}, {}},
        {"through a third",
         {{"A", Vec2(0, 0), kUnit},
          {"B", Vec2(1.8f, 0), kUnit},
          {"C", Vec2(0.9f, 0), kUnit},
          {"D", Vec2(9, 0), kUnit}},
         {"B", "C"}},
    };
    for (const Row& row : rows)
    {
        const physics::GeomList geoms = AddAll(row.shapes);
        AddBodyOf(geoms);
        physics::GeomList touching;
        app::FindTouchingGeometriesOfSameBody(geoms.front(), touching);
        EXPECT_EQ(row.touching, Names(touching)) << row.name;
        // Removes this row's body before the next row adds its own.
        m_sim.Clear();
    }
}

} // namespace
} // namespace apptest
