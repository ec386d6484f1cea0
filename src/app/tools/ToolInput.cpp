/*
 * Reads pointer events and modifier keys for the tools, converts GUI points to world points and
 * tidies offsets and values. Apart from StartShapeDrag, which sets the tool's drag flag and marks
 * the event as handled, the helpers only compute or test.
 */
#include "app/tools/ToolInput.h"

#include "app/base/Shell.h"
#include "app/scene/Camera.h"
#include "app/scene/Grid.h"
#include "app/scene/Scene.h"
#include "app/tools/Tool.h"
#include "appgui/LuckyAim.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"

#include <cmath>

namespace app
{

math::Vec2 WorldPoint(const math::Vec2& guiPoint)
{
    return Scene::GetInstance()->GetCamera().GUIToWorld(guiPoint);
}

bool IsLeftDrag(const input::DragEvent& event)
{
    return !event.handled && event.key == input::Key::MOUSE_LEFT;
}

bool IsSingleLeftClick(const input::ClickEvent& event)
{
    return !event.handled && event.key == input::Key::MOUSE_LEFT && event.count == 1;
}

bool IsShiftDown()
{
    return input::Input::GetInstance()->IsModifierDown(input::Input::kEitherShift);
}

bool IsCtrlDown()
{
    return input::Input::GetInstance()->IsModifierDown(input::Input::kEitherCtrl);
}

bool IsAltDown()
{
    return input::Input::GetInstance()->IsModifierDown(input::Input::kEitherAlt);
}

math::Vec2 LockAxisWithShift(const math::Vec2& offset, bool shift)
{
    if (!shift)
        return offset;
    // An offset of (3, -2) becomes (3, 0), and (1, -4) becomes (0, -4).
    if (std::fabs(offset.y) <= std::fabs(offset.x))
        return math::Vec2(offset.x, 0);
    return math::Vec2(0, offset.y);
}

math::real SnapToPixel(math::real value)
{
    // The margin is half of GetTwoPixels and goes to both sides of the value. With a margin of
    // 0.05, the value 1.2345 gives the range 1.1845 to 1.2845, and the result is 1.2.
    const math::real halfPixel = GetShell().GetTwoPixels() / 2;
    return math::real(appgui::SimplestNumberInRange(value - halfPixel, value + halfPixel));
}

bool StartShapeDrag(Tool& tool, const input::DragEvent& event, math::Vec2& start)
{
    if (!IsLeftDrag(event))
        return false;
    start = GetShell().GetGrid().Snap(WorldPoint(event.start));
    tool.SetDrag(true);
    event.SetHandled(true);
    return true;
}

} // namespace app
