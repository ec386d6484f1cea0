/*
 * Places and sizes a container's children in a row, a column or a grid, then sizes the container
 * around them. The row and column passes share one order: resize propagation off, children
 * measured, final size settled, children stretched or aligned, propagation on, and last the
 * container's own SetSize. Their helpers reach vector components through an axis index, so the
 * same code serves both directions. Between passes, a child added to or removed from a row or
 * column only adjusts the container's size.
 */
#include "gui/Layout.h"

#include "gui/Component.h"
#include "util/Assert.h"

#include <algorithm>

namespace gui
{

namespace
{

// The coordinate along the axis (a) and across it (c).
struct Axes
{
    // With Vertical, a is 1 and c is 0, so At reads y along and x across; without it the two swap.
    explicit Axes(int flags) : a(flags & Layout::Vertical ? 1 : 0), c(1 - a) {}

    int a;
    int c;
};

math::real& At(math::Vec2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

math::real At(const math::Vec2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

math::Vec2 Max(const math::Vec2& a, const math::Vec2& b)
{
    return math::Vec2(std::max(a.x, b.x), std::max(a.y, b.y));
}

math::Vec2 Min(const math::Vec2& a, const math::Vec2& b)
{
    return math::Vec2(std::min(a.x, b.x), std::min(a.y, b.y));
}

void SetOuterSize(Component& child, const math::Vec2& outer)
{
    // The insets come off because SetSize takes the size without the border. The child may settle
    // on another size than asked, so a caller that needs the result reads GetOuterSize again.
    child.SetSize(outer - child.GetInsetSum());
}

// So that a child's resize neither relays out the container once per child nor reaches the
// child's own fill-parent children while the pass places it.
void SetPropagateResize(const ComponentList& children, bool propagate)
{
    for (const ComponentPtr& child : children)
        child->SetPropagateResize(propagate);
}

// A row of 100 by 20 that gets a child of 30 by 40 becomes 130 by 40. The gap between neighbours
// is not counted here; it enters in MeasureChildren.
void GrowByChild(Component& container, const Component& child, const Axes& axes)
{
    math::Vec2 size = container.GetSize();
    const math::Vec2 outer = child.GetOuterSize();
    At(size, axes.a) += At(outer, axes.a);
    At(size, axes.c) = std::max(At(size, axes.c), At(outer, axes.c));
    container.SetSize(size);
}

// The extent across stays as it is: only the removed child is known here, not whether another one
// still needs that room.
void ShrinkByChild(Component& container, const Component& child, const Axes& axes)
{
    math::Vec2 size = container.GetSize();
    At(size, axes.a) -= At(child.GetOuterSize(), axes.a);
    container.SetSize(size);
}

// Cuts every child across the axis to the room there is and adds up the content's extent,
// spacing included; with place set, also puts the children one after the other.
math::Vec2 MeasureChildren(Component& container, const ComponentList& children, int flags,
                           math::real spacing, bool place)
{
    const Axes axes(flags);
    // Only the component across the axis is used below. With FillAxis it is the container's
    // current size, capped by its maximum; otherwise the maximum alone.
    math::Vec2 avail = container.GetMaxSize();
    if (flags & Layout::FillAxis)
        avail = Min(container.GetSize(), avail);
    math::Vec2 cursor(0, 0);
    math::Vec2 total(0, 0);
    for (const ComponentPtr& child : children)
    {
        // The tighter of two limits holds: a child 50 across with a maximum of 40 in a room of 30
        // is cut to 30. A smaller child keeps its size here.
        const math::real limit = std::min(At(child->GetMaxSize(), axes.c), At(avail, axes.c));
        math::Vec2 outer = child->GetOuterSize();
        At(outer, axes.c) = std::min(At(outer, axes.c), limit);
        SetOuterSize(*child, outer);
        // The minimum size may have raised it.
        outer = child->GetOuterSize();
        if (place)
        {
            // The cursor moves along the axis only, so each child starts at 0 across it; aligning
            // comes later. The spacing added after the last child is not part of total.
            child->SetPosition(cursor);
            At(cursor, axes.a) += At(outer, axes.a) + spacing;
        }
        At(total, axes.a) += At(outer, axes.a);
        At(total, axes.c) = std::max(At(total, axes.c), At(outer, axes.c));
    }
    // Three children of 10 with a spacing of 2 give 30 + 4 = 34. The list must not be empty, since
    // the unsigned size minus 1 would wrap round; both callers return early in that case.
    At(total, axes.a) += math::real(children.size() - 1) * spacing;
    return total;
}

// The container's new size; with FillAxis the stretched child takes up what the content
// lacks of the container's length, as far as its minimum size lets it.
math::Vec2 FinalSize(const Component& container, Component& stretched, math::Vec2 total, int flags)
{
    const Axes axes(flags);
    if (flags & Layout::FillAxis)
    {
        // Can be negative: with a container of 100, content of 80 lengthens the child by 20 and
        // content of 120 shortens it by 20.
        const math::real extra = At(container.GetSize(), axes.a) - At(total, axes.a);
        if (extra != 0)
        {
            const math::Vec2 old = stretched.GetOuterSize();
            math::Vec2 wanted = old;
            At(wanted, axes.a) += extra;
            SetOuterSize(stretched, wanted);
            // Counts the change that really took place: a child of 30 asked to become 10 but
            // stopping at 15 takes 15 off the total, not 20.
            At(total, axes.a) += At(stretched.GetOuterSize(), axes.a) - At(old, axes.a);
        }
        // If the child could not shrink far enough, total is still the longer one and the
        // container grows to hold the content.
        return Max(total, container.GetSize());
    }
    // Reached only without FillAxis, so FillAxis wins when both flags are set.
    if (flags & Layout::FitContent)
        return total;
    // With neither flag the container can grow but does not shrink.
    return Max(total, container.GetSize());
}

// Needs the final size, as the widest child or the container decides the extent across; the length
// along the axis is set again unchanged.
void StretchAcross(const ComponentList& children, const math::Vec2& final, const Axes& axes)
{
    for (const ComponentPtr& child : children)
    {
        math::Vec2 outer = child->GetOuterSize();
        At(outer, axes.c) = At(final, axes.c);
        SetOuterSize(*child, outer);
    }
}

} // namespace

Layout::~Layout() = default;

void Layout::OnChildAdded(Component&, const ComponentPtr&) {}

void Layout::OnChildRemoved(Component&, const ComponentPtr&) {}

AxisLayout::AxisLayout(int flags, math::real spacing) : m_flags(flags), m_spacing(spacing) {}

void AxisLayout::OnChildAdded(Component& container, const ComponentPtr& child)
{
    GrowByChild(container, *child, Axes(m_flags));
}

void AxisLayout::OnChildRemoved(Component& container, const ComponentPtr& child)
{
    ShrinkByChild(container, *child, Axes(m_flags));
}

void ListLayout::DoLayout(Component& container, const ComponentList& children)
{
    if (children.empty())
    {
        // An empty container collapses only with FitContent and otherwise keeps its size.
        // Returning here also keeps children.back() below from being called on an empty list.
        if (m_flags & FitContent)
            container.SetSize(math::Vec2(0, 0));
        return;
    }
    const Axes axes(m_flags);
    SetPropagateResize(children, false);
    const math::Vec2 total = MeasureChildren(container, children, m_flags, m_spacing, true);
    // The last child is the one to stretch: nothing follows it, so the positions given while
    // measuring stay right.
    const math::Vec2 final = FinalSize(container, *children.back(), total, m_flags);
    if (!(m_flags & KeepCrossSize))
    {
        StretchAcross(children, final, axes);
    }
    else if (m_flags & (AlignEnd | AlignCenter))
    {
        for (const ComponentPtr& child : children)
        {
            const math::real outer = At(child->GetOuterSize(), axes.c);
            math::Vec2 position = child->GetPosition();
            // AlignEnd is tested first and so wins over AlignCenter. In a final extent of 100, a
            // child of 40 goes to 60 with AlignEnd and to 30 when centred.
            At(position, axes.c) = m_flags & AlignEnd ? At(final, axes.c) - outer
                                                      : At(final, axes.c) * 0.5f - outer * 0.5f;
            child->SetPosition(position);
        }
    }
    SetPropagateResize(children, true);
    container.SetSize(final);
}

void BorderLayout::DoLayout(Component& container, const ComponentList& children)
{
    if (children.empty())
        return;
    const Axes axes(m_flags);
    SetPropagateResize(children, false);
    // Measures without placing: the others are packed from the far end, which is known only once
    // the final size is.
    const math::Vec2 total = MeasureChildren(container, children, m_flags, m_spacing, false);
    const math::Vec2 final = FinalSize(container, *children.front(), total, m_flags);
    children.front()->SetPosition(math::Vec2(0, 0));
    math::real cursor = At(final, axes.a);
    // Runs from the last child down to index 1, leaving out the first. The test comes before the
    // decrement, so three children give 2 and 1, and a single child gives no round.
    for (size_t i = children.size(); i-- > 1;)
    {
        math::Vec2 position(0, 0);
        // With a length of 100 and a spacing of 5, a last child of 10 goes to 90 and the child of
        // 20 before it to 85 - 20 = 65.
        At(position, axes.a) = cursor - At(children[i]->GetOuterSize(), axes.a);
        children[i]->SetPosition(position);
        cursor = At(position, axes.a) - m_spacing;
    }
    children.front()->SetPosition(math::Vec2(0, 0));
    if (!(m_flags & KeepCrossSize))
        StretchAcross(children, final, axes);
    SetPropagateResize(children, true);
    container.SetSize(final);
}

GridLayout::GridLayout(unsigned int columns, math::real columnSpacing, math::real rowSpacing)
    : m_columns(columns), m_columnSpacing(columnSpacing), m_rowSpacing(rowSpacing)
{
    // The layout divides by the column count and takes remainders of it.
    CODE_ASSERT(columns > 0);
}

void GridLayout::DoLayout(Component& container, const ComponentList& children)
{
    if (children.empty())
        return;
    SetPropagateResize(children, false);
    const size_t columns = m_columns;
    // Rounds up so that a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    const size_t rows = (children.size() + columns - 1) / columns;
    // Starting from 0, a column that gets no child, as with two children in three columns, adds
    // nothing to the container's width.
    std::vector<math::real> widths(columns, 0);
    std::vector<math::real> heights(rows, 0);
    // A pass of its own, because a cell's size depends on children that come later in the list;
    // none is resized until all are measured.
    for (size_t i = 0; i < children.size(); ++i)
    {
        const math::Vec2 outer = children[i]->GetOuterSize();
        widths[i % columns] = std::max(widths[i % columns], outer.x);
        heights[i / columns] = std::max(heights[i / columns], outer.y);
    }
    math::Vec2 cursor(0, 0);
    for (size_t i = 0; i < children.size(); ++i)
    {
        const size_t column = i % columns;
        const size_t row = i / columns;
        Component& child = *children[i];
        child.SetPosition(cursor);
        SetOuterSize(child, math::Vec2(widths[column], heights[row]));
        // Within a row only x advances. After the last column the cursor drops by the row's height
        // plus the gap and returns to x = 0.
        if (column + 1 < columns)
        {
            cursor.x += widths[column] + m_columnSpacing;
        }
        else
        {
            cursor.y += heights[row] + m_rowSpacing;
            cursor.x = 0;
        }
    }
    SetPropagateResize(children, true);
    math::Vec2 size(0, 0);
    for (math::real width : widths)
        size.x += width;
    for (math::real height : heights)
        size.y += height;
    container.SetSize(size);
}

} // namespace gui
