#pragma once

#include "app/tools/Tool.h"
#include "math/Vector2.h"

namespace app
{

// Copies the selection by a left drag with Ctrl held: while the button is down the scene
// shows the selected entities again at the drag's offset, and the release makes the copies
// there from the state at that moment, one undo step "UndoClone". The clone tool has no hot
// key: the application hands it Ctrl drags on the selection for their length, and the
// entity menu's clone button starts one of its own through BeginClone. Delete or Backspace
// during the drag drops it with the selection, and with Ctrl erases what was being cloned.
// The simulation runs on throughout.
class CloneTool : public Tool
{
public:
    CloneTool();
    ~CloneTool() override;

    // A clone drag of a copy of the group, its copies the offset away; the first drag step
    // shows them.
    void BeginClone(const GroupPtr& group, const math::Vec2& offset);
    // The offset through the application's grid, with Shift along its larger axis (equal
    // parts keep the horizontal one).
    static math::Vec2 SnapOffset(const math::Vec2& offset, bool shift);

    void OnKey(const input::KeyEvent& event) override;
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // Drops the drag and its preview; copies nothing and records nothing.
    void Cancel() override;
    util::String GetName() const override { return "clone"; }
    // The group being cloned while a clone drag is under way.
    GroupPtr GetActiveGroup() const override { return m_group; }

    // The offset the drag steps added up, unsnapped.
    const math::Vec2& GetOffset() const { return m_offset; }

private:
    // The drag and its preview end; the selection becomes an empty group.
    void DropSelection();

    GroupPtr m_group;
    math::Vec2 m_offset;
};

using CloneToolPtr = util::SharedPtr<CloneTool>;

} // namespace app
