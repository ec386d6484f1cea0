#pragma once

#include "math/BoundingBox2.h"
#include "physics/Forward.h"

#include <cstdint>
#include <vector>

namespace physics
{

// A dynamic tree of boxes over shapes: each leaf holds a shape's box grown by a margin, so
// that a shape moving a little keeps its leaf, and each inner node the union of its two
// children. Insertion descends to the sibling of least added perimeter; rotations on the way
// back up keep the heights of siblings within one of each other, so that a query visits a
// number of nodes that grows with the log of the count. Holds plain pointers: the owner
// removes a shape before it dies.
class ShapeTree
{
public:
    static constexpr int32_t kNull = -1;

    ShapeTree();

    // The leaf's number, kept until the leaf is removed.
    int32_t Insert(const math::BoundingBox2& box, AbstractGeom* geom);
    void Remove(int32_t leaf);
    // Moves the leaf only when the box has left it; returns whether it did.
    bool Move(int32_t leaf, const math::BoundingBox2& box);
    void Clear();

    AbstractGeom* GetGeom(int32_t leaf) const { return m_nodes[size_t(leaf)].geom; }
    const math::BoundingBox2& GetLeafBox(int32_t leaf) const { return m_nodes[size_t(leaf)].box; }
    size_t GetLeafCount() const { return m_leafCount; }
    // 0 for an empty tree or a single leaf.
    int32_t GetHeight() const;

    // Calls visit(geom) for every leaf whose box touches the given one.
    template <class Visit> void Query(const math::BoundingBox2& box, Visit visit) const;
    // Calls visit(geom) for every leaf whose box the segment from a to b meets.
    template <class Visit>
    void QuerySegment(const math::Vec2& a, const math::Vec2& b, Visit visit) const;
    // Calls visit(leaf) for every leaf.
    template <class Visit> void ForEachLeaf(Visit visit) const;

private:
    struct Node
    {
        math::BoundingBox2 box;
        // Null in an inner node and a free one.
        AbstractGeom* geom;
        // The next free node in a free one.
        int32_t parent;
        int32_t child1;
        int32_t child2;
        // 0 for a leaf, -1 for a free node.
        int32_t height;
    };

    // A depth-first walk's pending nodes: on the stack up to a depth no balanced tree of
    // 32-bit leaf numbers reaches, on the heap past it.
    class Pending
    {
    public:
        void Push(int32_t node)
        {
            if (m_count < kInline)
                m_inline[m_count] = node;
            else
                m_more.push_back(node);
            ++m_count;
        }
        int32_t Pop()
        {
            --m_count;
            if (m_count < kInline)
                return m_inline[m_count];
            const int32_t node = m_more.back();
            m_more.pop_back();
            return node;
        }
        bool Empty() const { return m_count == 0; }

    private:
        static constexpr size_t kInline = 96;
        int32_t m_inline[kInline];
        std::vector<int32_t> m_more;
        size_t m_count = 0;
    };

    int32_t Allocate();
    void Free(int32_t node);
    void InsertLeaf(int32_t leaf);
    void RemoveLeaf(int32_t leaf);
    int32_t ChooseSibling(const math::BoundingBox2& box) const;
    void Replace(int32_t parent, int32_t oldChild, int32_t newChild);
    void FixUpwards(int32_t node);
    int32_t Balance(int32_t node);
    int32_t Lift(int32_t node, int32_t child);
    void Refit(int32_t node);
    bool IsLeaf(const Node& node) const { return node.child1 == kNull; }

    std::vector<Node> m_nodes;
    int32_t m_root;
    int32_t m_free;
    size_t m_leafCount;
};

// The slab test of a segment against a box; a segment of no length meets the boxes that
// hold its point.
bool SegmentMeetsBox(const math::Vec2& a, const math::Vec2& b, const math::BoundingBox2& box);

template <class Visit> void ShapeTree::Query(const math::BoundingBox2& box, Visit visit) const
{
    if (m_root == kNull)
        return;
    Pending pending;
    pending.Push(m_root);
    while (!pending.Empty())
    {
        const Node& node = m_nodes[size_t(pending.Pop())];
        if (!math::BoundingBox2::Intersects(node.box, box))
            continue;
        if (IsLeaf(node))
        {
            visit(node.geom);
            continue;
        }
        pending.Push(node.child1);
        pending.Push(node.child2);
    }
}

template <class Visit>
void ShapeTree::QuerySegment(const math::Vec2& a, const math::Vec2& b, Visit visit) const
{
    if (m_root == kNull)
        return;
    Pending pending;
    pending.Push(m_root);
    while (!pending.Empty())
    {
        const Node& node = m_nodes[size_t(pending.Pop())];
        if (!SegmentMeetsBox(a, b, node.box))
            continue;
        if (IsLeaf(node))
        {
            visit(node.geom);
            continue;
        }
        pending.Push(node.child1);
        pending.Push(node.child2);
    }
}

template <class Visit> void ShapeTree::ForEachLeaf(Visit visit) const
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].height == 0)
            visit(int32_t(i));
}

} // namespace physics
