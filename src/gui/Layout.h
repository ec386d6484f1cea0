#pragma once

#include "gui/Forward.h"
#include "math/Math.h"

namespace gui
{

// How a component places and sizes its children and sizes itself around them. Sizes here
// are outer sizes: a child's size plus its border's insets. A layout keeps no state: the
// container hands itself and its children to every call.
class Layout : public util::Pointee
{
public:
    // The flags of the row and column layouts.
    enum Flags
    {
        // A column; clear, a row.
        Vertical = 1,
        // Children keep their size across the axis instead of being stretched to the
        // container's.
        KeepCrossSize = 2,
        // With KeepCrossSize, aligned to the far side across the axis.
        AlignEnd = 4,
        // With KeepCrossSize and without AlignEnd, centred across the axis.
        AlignCenter = 8,
        // The container becomes exactly as large as its content, shrinking if need be.
        FitContent = 0x10,
        // The container's current size limits the room across, and one child is stretched
        // or shrunk along the axis so that the content fills the container's length.
        FillAxis = 0x20,
    };

    ~Layout() override;

    virtual void OnChildAdded(Component& container, const ComponentPtr& child);
    virtual void OnChildRemoved(Component& container, const ComponentPtr& child);
    // The children in the container's order, without those excluded from layout.
    virtual void DoLayout(Component& container, const ComponentList& children) = 0;
};

// The row and column layouts' common part: their flags and the gap between neighbours.
class AxisLayout : public Layout
{
public:
    AxisLayout(int flags, math::real spacing);

    // Grows the container by the child along the axis, to it across.
    void OnChildAdded(Component& container, const ComponentPtr& child) override;
    // Shrinks the container by the child along the axis.
    void OnChildRemoved(Component& container, const ComponentPtr& child) override;

protected:
    int m_flags;
    math::real m_spacing;
};

// One row or one column.
class ListLayout : public AxisLayout
{
public:
    using AxisLayout::AxisLayout;

    void DoLayout(Component& container, const ComponentList& children) override;
};

// The first child at the start of the row or column and the others packed against its far
// end, the last one flush with it.
class BorderLayout : public AxisLayout
{
public:
    using AxisLayout::AxisLayout;

    void DoLayout(Component& container, const ComponentList& children) override;
};

// Rows of a fixed number of columns; each column as wide as its widest child and each row as
// high as its highest, every child filling its cell. The container's size leaves out the gaps.
class GridLayout : public Layout
{
public:
    // At least one column.
    GridLayout(unsigned int columns, math::real columnSpacing, math::real rowSpacing);

    void DoLayout(Component& container, const ComponentList& children) override;

private:
    unsigned int m_columns;
    math::real m_columnSpacing;
    math::real m_rowSpacing;
};

} // namespace gui
