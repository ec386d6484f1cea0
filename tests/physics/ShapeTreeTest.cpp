/*
 * Compares the tree with a plain walk over all shapes while shapes are inserted, moved and
 * removed. The fixture keeps each shape with its exact box and its leaf number, and changes list
 * and tree together. The tree may answer with more shapes than those that meet a query, because
 * its leaves hold enlarged boxes, so the answers are checked against a lower and an upper bound.
 * The height is checked in the same pass, which shows that the tree stays balanced.
 */
#include "physics/collision/ShapeTree.h"
#include "physics/body/AbstractGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace
{

using math::BoundingBox2;
using math::Vec2;
using physics::AbstractGeom;
using physics::ShapeTree;

// A shape whose box the test sets directly.
class TreeShape : public AbstractGeom
{
public:
    explicit TreeShape(const BoundingBox2& box) : AbstractGeom(TYPE_BOX), m_box(box) {}
    BoundingBox2 GetBoundingBox() const override { return m_box; }
    BoundingBox2 m_box;
    int32_t m_leaf = ShapeTree::kNull;
};

// Used as the half extent of a query box that covers the whole plane.
const float kNoBound = math::REAL_INFINITY;

class ShapeTreeTest : public ::testing::Test
{
protected:
    BoundingBox2 RandomBox()
    {
        const Vec2 corner(m_place(m_random), m_place(m_random));
        return BoundingBox2(corner, corner + Vec2(m_size(m_random), m_size(m_random)));
    }
    void Add(const BoundingBox2& box)
    {
        // The tree is given the bare pointer. The shape is owned through a unique_ptr, so its
        // address stays the same when the vector grows.
        m_shapes.emplace_back(new TreeShape(box));
        m_shapes.back()->m_leaf = m_tree.Insert(box, m_shapes.back().get());
    }
    void RemoveAt(size_t i)
    {
        // The leaf goes first: its number is kept in the shape, which the next line destroys.
        m_tree.Remove(m_shapes[i]->m_leaf);
        m_shapes.erase(m_shapes.begin() + long(i));
    }
    std::set<const AbstractGeom*> Queried(const BoundingBox2& box) const
    {
        // A set, since the tree promises no order for what it reports.
        std::set<const AbstractGeom*> found;
        m_tree.Query(box, [&](const AbstractGeom* shape) { found.insert(shape); });
        return found;
    }
    std::set<const AbstractGeom*> AlongSegment(const Vec2& a, const Vec2& b) const
    {
        std::set<const AbstractGeom*> found;
        m_tree.QuerySegment(a, b, [&](const AbstractGeom* shape) { found.insert(shape); });
        return found;
    }
    // What the tree must find at least, and at most: the shapes whose own boxes meet the
    // query, and those whose boxes grown by twice the margin do.
    template <class Meets>
    void ExpectBetween(const std::set<const AbstractGeom*>& found, Meets meets,
                       const char* what) const
    {
        // Shapes that meet the query only with their grown box may be found or not; neither check
        // applies to them.
        for (const auto& shape : m_shapes)
        {
            const BoundingBox2& box = shape->m_box;
            const BoundingBox2 grown(box.min - Vec2(0.2f, 0.2f), box.max + Vec2(0.2f, 0.2f));
            const bool inFound = found.count(shape.get()) != 0;
            if (meets(box))
            {
                EXPECT_TRUE(inFound) << what;
            }
            // A box that is not finite has no upper bound, since such a shape is reported for any
            // query.
            if (!meets(grown) && grown.IsFinite())
            {
                EXPECT_FALSE(inFound) << what;
            }
        }
    }
    void ExpectQueriesAnswer(const char* phase)
    {
        SCOPED_TRACE(phase);
        // The checks below walk the list, so they mean something only if the tree holds as many
        // leaves.
        ASSERT_EQ(m_shapes.size(), m_tree.GetLeafCount());
        for (int i = 0; i < 50; ++i)
        {
            const BoundingBox2 box = RandomBox();
            ExpectBetween(
                Queried(box), [&](const BoundingBox2& other) { return other.Intersects(box); },
                "box");
            // With i a multiple of 5 the segment shrinks to a point. Otherwise it is the diagonal
            // of the box with its end drawn out to the right by up to 4.
            const Vec2 a = box.min, b = i % 5 ? box.max + Vec2(m_size(m_random), 0) : a;
            ExpectBetween(
                AlongSegment(a, b),
                [&](const BoundingBox2& other) { return physics::SegmentMeetsBox(a, b, other); },
                "segment");
        }
        // Heights of siblings differ by one at most: the height stays near log2 of the count.
        const double count = double(m_shapes.size());
        // For 3000 shapes this allows int(1.45 * 11.55) + 1 = 17 levels, where a list would need
        // thousands. For one shape it allows 3.
        EXPECT_LE(m_tree.GetHeight(), int(1.45 * std::log2(count + 2)) + 1);
    }

    // A fixed seed, so that a failure comes back in the next run.
    std::mt19937 m_random{5};
    std::uniform_real_distribution<float> m_place{-50, 50};
    std::uniform_real_distribution<float> m_size{0, 4};
    // Declared before the tree, so the shapes are destroyed after it and its pointers stay valid
    // to the end.
    std::vector<std::unique_ptr<TreeShape>> m_shapes;
    ShapeTree m_tree;
};

TEST_F(ShapeTreeTest, QueriesFindEveryShapeTheyMeetThroughInsertionsMovesAndRemovals)
{
    for (int i = 0; i < 2000; ++i)
        Add(RandomBox());
    // A long row: insertion in order is where an unbalanced tree would grow a list.
    for (int i = 0; i < 1000; ++i)
        Add(BoundingBox2(Vec2(float(i), 60), Vec2(float(i) + 0.5f, 61)));
    ExpectQueriesAnswer("inserted");

    size_t moved = 0;
    for (const auto& shape : m_shapes)
    {
        // Up to 0.08 across, and upwards up to 0.04, or up to 8 while the count of changed leaves
        // is a multiple of 3. The large steps force a leaf to change, the small ones stay within
        // the margin.
        const Vec2 step(m_size(m_random) * 0.02f, m_size(m_random) * (moved % 3 ? 0.01f : 2));
        shape->m_box = BoundingBox2(shape->m_box.min + step, shape->m_box.max + step);
        // Move tells whether the leaf had to be placed anew. The shape's own box is updated in
        // either case, because the bounds are checked against it.
        moved += m_tree.Move(shape->m_leaf, shape->m_box) ? 1 : 0;
    }
    EXPECT_LT(0u, moved);
    EXPECT_GT(m_shapes.size(), moved) << "small moves keep their leaves";
    ExpectQueriesAnswer("moved");

    for (size_t i = 0; i < m_shapes.size(); i += 2)
        RemoveAt(i);
    ExpectQueriesAnswer("half removed");
    // Taken from the end, so no shape changes its place in the list.
    while (m_shapes.size() > 1)
        RemoveAt(m_shapes.size() - 1);
    ExpectQueriesAnswer("one left");
    RemoveAt(0);
    // The emptied tree must still answer, even for a query without bounds.
    EXPECT_EQ(0, m_tree.GetHeight());
    EXPECT_TRUE(
        Queried(BoundingBox2(Vec2(-kNoBound, -kNoBound), Vec2(kNoBound, kNoBound))).empty());
}

// A shape gone bad, its box not finite, is found everywhere, so that its own test decides.
TEST_F(ShapeTreeTest, AShapeWithoutAFiniteBoxIsACandidateEverywhere)
{
    for (int i = 0; i < 20; ++i)
        Add(RandomBox());
    const float nan = std::nanf("");
    Add(BoundingBox2(Vec2(nan, 0), Vec2(1, 1)));
    const AbstractGeom* bad = m_shapes.back().get();
    // The random boxes stay within 54 of the origin in each direction, so this point and the
    // segment after it lie clear of them. Only the bad shape is asked for.
    EXPECT_EQ(1u, Queried(BoundingBox2(Vec2(500, 500), Vec2(500, 500))).count(bad));
    EXPECT_EQ(1u, AlongSegment(Vec2(-500, 300), Vec2(500, 300)).count(bad));
    ExpectQueriesAnswer("with a bad shape");
}

} // namespace
