/*
 * Keeps a binary tree of boxes in one array of nodes that refer to each other by index, the free
 * ones chained through their parent field. Inserting a leaf picks a sibling, joins the two under a
 * new inner node and walks to the root, rebalancing and recomputing boxes and heights. Removing a
 * leaf frees its parent, puts the sibling in the parent's place and walks up from the grandparent.
 * Moving does both under the same leaf number. Allocating can grow the array, so no reference to a
 * node may be used after it.
 */
#include "physics/collision/ShapeTree.h"

#include "util/Assert.h"

#include <algorithm>
#include <cmath>

namespace physics
{

using math::BoundingBox2;
using math::real;
using math::Vec2;

namespace
{

// A shape moving by less than this since its leaf was made keeps the leaf.
const real kMargin = real(0.1);

BoundingBox2 Union(const BoundingBox2& a, const BoundingBox2& b)
{
    return BoundingBox2(Vec2(std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)),
                        Vec2(std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)));
}

real Perimeter(const BoundingBox2& box)
{
    return 2 * ((box.max.x - box.min.x) + (box.max.y - box.min.y));
}

bool Contains(const BoundingBox2& outer, const BoundingBox2& inner)
{
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

// A box that is not finite (a shape gone bad) becomes the whole plane: the shape stays a
// candidate everywhere and its own test decides.
BoundingBox2 Fattened(const BoundingBox2& box)
{
    if (!box.IsFinite())
        return BoundingBox2(Vec2(-math::REAL_INFINITY, -math::REAL_INFINITY),
                            Vec2(math::REAL_INFINITY, math::REAL_INFINITY));
    return BoundingBox2(box.min - Vec2(kMargin, kMargin), box.max + Vec2(kMargin, kMargin));
}

} // namespace

bool SegmentMeetsBox(const Vec2& a, const Vec2& b, const BoundingBox2& box)
{
    if (std::max(a.x, b.x) < box.min.x || std::min(a.x, b.x) > box.max.x ||
        std::max(a.y, b.y) < box.min.y || std::min(a.y, b.y) > box.max.y)
        return false;
    // A box of the whole plane has passed the interval tests above; going on would make its centre
    // NaN.
    if (!box.IsFinite())
        return true;
    // The segment's line as a separating axis.
    const Vec2 d = b - a;
    const Vec2 centre = (box.min + box.max) * real(0.5);
    const Vec2 half = (box.max - box.min) * real(0.5);
    const real offset = std::fabs(d.x * (a.y - centre.y) - d.y * (a.x - centre.x));
    const real reach = std::fabs(d.y) * half.x + std::fabs(d.x) * half.y;
    // From (0, 3) to (3, 0) against the box from (0, 0) to (1, 1) the intervals overlap, but
    // offset is 6 and reach is 3, so they do not meet. Equality, a mere touch, counts as meeting.
    return !(offset > reach);
}

ShapeTree::ShapeTree() : m_root(kNull), m_free(kNull), m_leafCount(0) {}

int32_t ShapeTree::Insert(const BoundingBox2& box, AbstractGeom* geom)
{
    const int32_t leaf = Allocate();
    Node& node = m_nodes[size_t(leaf)];
    node.box = Fattened(box);
    node.geom = geom;
    node.height = 0;
    InsertLeaf(leaf);
    ++m_leafCount;
    return leaf;
}

void ShapeTree::Remove(int32_t leaf)
{
    // Height 0 marks a leaf in use: an inner node is higher and a free one has -1.
    CODE_ASSERT(leaf >= 0 && size_t(leaf) < m_nodes.size() && m_nodes[size_t(leaf)].height == 0);
    RemoveLeaf(leaf);
    Free(leaf);
    --m_leafCount;
}

bool ShapeTree::Move(int32_t leaf, const BoundingBox2& box)
{
    Node& node = m_nodes[size_t(leaf)];
    // A box from 0 to 1 on an axis is kept as -0.1 to 1.1, so a shift of 0.05 changes nothing
    // here.
    if (Contains(node.box, box))
        return false;
    RemoveLeaf(leaf);
    m_nodes[size_t(leaf)].box = Fattened(box);
    InsertLeaf(leaf);
    return true;
}

void ShapeTree::Clear()
{
    m_nodes.clear();
    m_root = kNull;
    m_free = kNull;
    m_leafCount = 0;
}

int32_t ShapeTree::GetHeight() const
{
    return m_root == kNull ? 0 : m_nodes[size_t(m_root)].height;
}

int32_t ShapeTree::Allocate()
{
    if (m_free == kNull)
    {
        m_nodes.push_back(Node());
        m_free = int32_t(m_nodes.size() - 1);
        m_nodes.back().parent = kNull;
    }
    const int32_t index = m_free;
    Node& node = m_nodes[size_t(index)];
    // The next free index sits in parent and has to be read before the links are reset below.
    m_free = node.parent;
    node.geom = nullptr;
    node.parent = node.child1 = node.child2 = kNull;
    node.height = 0;
    return index;
}

void ShapeTree::Free(int32_t index)
{
    Node& node = m_nodes[size_t(index)];
    node.geom = nullptr;
    node.height = -1;
    node.parent = m_free;
    m_free = index;
}

void ShapeTree::InsertLeaf(int32_t leaf)
{
    if (m_root == kNull)
    {
        m_root = leaf;
        m_nodes[size_t(leaf)].parent = kNull;
        return;
    }
    const int32_t sibling = ChooseSibling(m_nodes[size_t(leaf)].box);
    const int32_t oldParent = m_nodes[size_t(sibling)].parent;
    const int32_t parent = Allocate();
    Node& node = m_nodes[size_t(parent)];
    node.parent = oldParent;
    node.child1 = sibling;
    node.child2 = leaf;
    m_nodes[size_t(sibling)].parent = parent;
    m_nodes[size_t(leaf)].parent = parent;
    if (oldParent == kNull)
        m_root = parent;
    else
        Replace(oldParent, sibling, parent);
    FixUpwards(parent);
}

void ShapeTree::RemoveLeaf(int32_t leaf)
{
    if (leaf == m_root)
    {
        m_root = kNull;
        return;
    }
    const int32_t parent = m_nodes[size_t(leaf)].parent;
    const Node& parentNode = m_nodes[size_t(parent)];
    const int32_t grandParent = parentNode.parent;
    const int32_t sibling = parentNode.child1 == leaf ? parentNode.child2 : parentNode.child1;
    m_nodes[size_t(sibling)].parent = grandParent;
    // Free overwrites the parent's link to the grandparent, which is why that link and the sibling
    // are read first.
    Free(parent);
    if (grandParent == kNull)
    {
        m_root = sibling;
        return;
    }
    Replace(grandParent, parent, sibling);
    FixUpwards(grandParent);
}

// Descends while a child's added perimeter, with what its ancestors gain, costs less than
// pairing the box with the node itself.
int32_t ShapeTree::ChooseSibling(const BoundingBox2& box) const
{
    int32_t index = m_root;
    while (!IsLeaf(m_nodes[size_t(index)]))
    {
        const Node& node = m_nodes[size_t(index)];
        // Take unit squares starting at x = 0 and x = 10 under one node of perimeter 24. A unit
        // square at x = 1 gives here 48 against costs of 6 and 22, so the walk descends to the
        // first; one at x = 100 gives 408 against 564 and 544, so it stops and pairs with the
        // node.
        const real combined = Perimeter(Union(node.box, box));
        const real here = 2 * combined;
        const real inherited = 2 * (combined - Perimeter(node.box));
        const auto descendCost = [&](int32_t child)
        {
            const Node& c = m_nodes[size_t(child)];
            const real joined = Perimeter(Union(c.box, box));
            return (IsLeaf(c) ? joined : joined - Perimeter(c.box)) + inherited;
        };
        const real cost1 = descendCost(node.child1);
        const real cost2 = descendCost(node.child2);
        if (here < cost1 && here < cost2)
            break;
        // If either box is infinite, the costs are infinite or NaN and no comparison holds, so the
        // walk takes child2 down to a leaf and still ends.
        index = cost1 < cost2 ? node.child1 : node.child2;
    }
    return index;
}

void ShapeTree::Replace(int32_t parent, int32_t oldChild, int32_t newChild)
{
    Node& node = m_nodes[size_t(parent)];
    if (node.child1 == oldChild)
        node.child1 = newChild;
    else
        node.child2 = newChild;
}

void ShapeTree::FixUpwards(int32_t index)
{
    while (index != kNull)
    {
        // Balance reads just the children's heights, so it can run before Refit. It returns
        // whichever node now tops the subtree, and the walk goes on from there.
        index = Balance(index);
        Refit(index);
        index = m_nodes[size_t(index)].parent;
    }
}

// The taller child takes the node's place when it is two or more higher than its sibling.
int32_t ShapeTree::Balance(int32_t index)
{
    const Node& node = m_nodes[size_t(index)];
    if (IsLeaf(node))
        return index;
    const int32_t h1 = m_nodes[size_t(node.child1)].height;
    const int32_t h2 = m_nodes[size_t(node.child2)].height;
    if (h2 - h1 > 1)
        return Lift(index, node.child2);
    if (h1 - h2 > 1)
        return Lift(index, node.child1);
    return index;
}

// The child moves up into the node's place; the node keeps its other child and takes the
// child's lower grandchild, the child keeps the higher one.
int32_t ShapeTree::Lift(int32_t index, int32_t up)
{
    Node& node = m_nodes[size_t(index)];
    Node& upper = m_nodes[size_t(up)];
    const int32_t stay = node.child1 == up ? node.child2 : node.child1;
    const int32_t f = upper.child1;
    const int32_t g = upper.child2;
    // With heights 0 for stay, 1 for keep and 0 for give, the lowered node gets height 1 and the
    // raised one 2, where the subtree had 3 before.
    const bool fHigher = m_nodes[size_t(f)].height > m_nodes[size_t(g)].height;
    const int32_t keep = fHigher ? f : g;
    const int32_t give = fHigher ? g : f;
    upper.parent = node.parent;
    if (node.parent == kNull)
        m_root = up;
    else
        Replace(node.parent, index, up);
    upper.child1 = index;
    upper.child2 = keep;
    node.parent = up;
    node.child1 = stay;
    node.child2 = give;
    m_nodes[size_t(give)].parent = index;
    // The lowered node goes first, since the box and height of the raised one are built from it.
    Refit(index);
    Refit(up);
    return up;
}

void ShapeTree::Refit(int32_t index)
{
    Node& node = m_nodes[size_t(index)];
    const Node& a = m_nodes[size_t(node.child1)];
    const Node& b = m_nodes[size_t(node.child2)];
    node.box = Union(a.box, b.box);
    node.height = 1 + std::max(a.height, b.height);
}

} // namespace physics
