#pragma once

#include "app/tools/Tool.h"
#include "appgui/RotationIndicator.h"

#include <optional>

namespace app
{

class Snapshot;
class Transformer;

// Turns the selection about its pivot with the button that started the drag, while the
// simulation runs on: with everything glued to it, or alone with Alt. Within five screen
// centimetres of the pivot, or with Shift, the angle moves in 15 degree steps, absolute ones
// for a single shape. Nothing turns before the pointer leaves half a centimetre around the
// pivot. Each turning drag is one undo step, "UndoRotate", also one that Escape ends, which
// keeps the rotation.
class RotateTool : public Tool
{
public:
    RotateTool();
    ~RotateTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // The sector, the pivot marker and the angle while dragging.
    void Draw(const DrawInfo& info) override;
    void Cancel() override;
    bool AllowsSelect() const override { return false; }
    util::String GetName() const override { return "rotate"; }
    GroupPtr GetActiveGroup() const override;

    // The rotation's state from the drag start to its end; none otherwise.
    const std::optional<appgui::RotationIndicator>& GetIndicator() const { return m_indicator; }

    // The angle moved into (-pi, pi]; 0 for one that is not finite.
    static math::real WrapHalf(math::real angle);
    // The angle moved into (-2 pi, 2 pi); not a number for one that is not finite.
    static math::real WrapFull(math::real angle);

private:
    // Makes the transformer and the undo step's before-state once the pointer leaves the dead
    // zone; false while it is inside.
    bool Arm(const math::Vec2& p, const math::Vec2& c);
    void Turn(const math::Vec2& p, const math::Vec2& d, bool shift);
    void Release();

    util::SharedPtr<Snapshot> m_snapshot;
    GroupPtr m_group;
    util::SharedPtr<Transformer> m_transformer;
    int m_button;
    std::optional<appgui::RotationIndicator> m_indicator;
};

using RotateToolPtr = util::SharedPtr<RotateTool>;

} // namespace app
