#pragma once

#include "app/tools/Tool.h"
#include "input/GeneralEvent.h"
#include "math/BoundingBox2.h"
#include "math/Matrix3.h"
#include "math/Vector2.h"
#include "math/Vector4.h"

#include <cstddef>

namespace app
{

class Snapshot;

// Stretches a group by eight handles on its bounding box: a corner scales both axes, an edge
// one, about the opposite handle, or about the pivot the group's joints give when that lies
// well away from the grabbed handle. The target is the selection, else the entity under the
// pointer, kept while the pointer stays near its box. The scene shows the scaled group while
// the button is down and the scaling is made at the release (with Alt every frame); dragged
// past the pivot the group is mirrored. Shift makes a corner uniform, Ctrl snaps the factors
// to whole numbers or unit fractions. Each drag that scaled is one undo step, "UndoScale",
// also one that Escape ends.
class ScaleTool : public Tool
{
public:
    // A handle on a box, computed when needed.
    struct Handle
    {
        math::Vec2 position;
        // The handle across the box, the default pivot.
        math::Vec2 opposite;
        math::real radius;
        bool scaleX;
        bool scaleY;
        // The cursor's name without "arrow_".
        const char* cursor;
    };
    // The handles of one box, in their order: none, or all eight.
    struct HandleSet
    {
        const Handle* begin() const { return handles; }
        const Handle* end() const { return handles + count; }

        Handle handles[8];
        size_t count = 0;
    };

    ScaleTool();
    ~ScaleTool() override;

    // None for an empty box or one wholly outside the view.
    static HandleSet LayoutHandles(const math::BoundingBox2& box);
    // The first handle that the point lies within; null for none.
    static const Handle* HandleAt(const HandleSet& handles, const math::Vec2& point);
    // The fixed point for a drag of the handle: the joints' pivot when on no scaled axis it
    // lies within 0.45 of the box's size from the handle, else the opposite handle.
    static math::Vec2 CalcPivot(const math::BoundingBox2& box, const Group& group,
                                const Handle& handle);

    void OnDragStart(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // While dragging the preview follows the pointer (with Alt the scaling itself); otherwise
    // the target follows the selection or the pointer.
    void Update(math::real dt) override;
    // The target's box, the pivot guides and the handles.
    void Draw(const DrawInfo& info) override;
    // Ends the drag; records "UndoScale" when anything was scaled.
    void Cancel() override;
    bool AllowsSelect() const override { return false; }
    util::String GetName() const override { return "scale"; }
    // The grabbed handle's arrow, or the arrow of the handle under the pointer.
    util::String GetCursorName() const override;
    GroupPtr GetActiveGroup() const override { return m_group; }

    // The factors for the pointer now, each 1 where nothing scales.
    math::Vec2 CalcFactors(const input::ModifierKeys& held) const;
    // With the modifiers held now.
    math::Vec2 CalcFactors() const;

private:
    // The box of the target, the empty box for none.
    math::BoundingBox2 GroupBox() const;
    void UpdateTarget(const math::Vec2& point);
    // The factors not yet applied, about the pivot.
    math::Mat3 RemainingScale(const math::Vec2& factors) const;
    void ApplyScale(const input::ModifierKeys& held);
    void ShowPreview(const input::ModifierKeys& held);
    void DrawGuides(const math::BoundingBox2& box, const HandleSet& handles,
                    const math::Vec2& pointer) const;
    static void DrawHandles(const HandleSet& handles, const math::Vec2& pointer,
                            const math::Vec4& idle);

    GroupPtr m_group;
    math::Vec2 m_pivot;
    math::Vec2 m_start;
    util::SharedPtr<Snapshot> m_snapshot;
    math::Vec2 m_scale;
    util::String m_cursor;
    bool m_scaleX;
    bool m_scaleY;
};

using ScaleToolPtr = util::SharedPtr<ScaleTool>;

} // namespace app
