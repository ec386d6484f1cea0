#pragma once

#include "app/tools/Tool.h"
#include "math/Vector2.h"

#include <deque>

namespace app
{

class Snapshot;
class Transformer;

// Moves the selection rigidly with a left drag while the simulation runs on: with everything
// glued to it, or alone with Alt; with Shift along the larger axis of the displacement. Let go
// while the simulation runs, the group keeps the pointer's velocity of its last 0.15 s. Each
// drag is one undo step, "UndoMove", also one that Escape ends, which keeps the displacement.
class MoveTool : public Tool
{
public:
    // A pointer position at a time in seconds.
    struct PointerSample
    {
        double time;
        math::Vec2 position;
    };

    MoveTool();
    ~MoveTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void Cancel() override;
    bool AllowsSelect() const override { return false; }
    util::String GetName() const override { return "move"; }
    // The moved group while a drag carries it.
    GroupPtr GetActiveGroup() const override;

protected:
    // The application grid's snap of a position.
    virtual math::Vec2 Snap(const math::Vec2& point) const;

private:
    // The offset for a displacement: the pivot or the displacement itself snapped, whichever
    // needs the smaller correction; with Shift along its larger axis.
    math::Vec2 CalcOffset(const math::Vec2& d, bool shift) const;
    // Drops the samples older than 0.15 s.
    void TrimHistory(double now);
    // The pointer's mean velocity over the history; false for none.
    bool CalcReleaseVelocity(math::Vec2& velocity) const;

    math::Vec2 m_start;
    math::Vec2 m_center;
    math::Vec2 m_offset;
    util::SharedPtr<Snapshot> m_snapshot;
    util::SharedPtr<Transformer> m_transformer;
    std::deque<PointerSample> m_history;
};

using MoveToolPtr = util::SharedPtr<MoveTool>;

} // namespace app
