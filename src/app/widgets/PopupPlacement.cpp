/*
 * Computes positions for pop-ups from their outer size and the application's size, either centred
 * or beside the pointer.
 */
#include "app/widgets/PopupPlacement.h"

#include "app/base/Shell.h"
#include "gui/Component.h"
#include "input/Input.h"

#include <algorithm>

namespace app
{

void CenterComponent(const gui::ComponentPtr& component)
{
    const math::Vec2 outer = component->GetOuterSize();
    const math::Vec2 area = GetShell().GetAppSize();
    component->SetPosition(math::Vec2(std::max(0.0f, area.x / 2 - outer.x / 2),
                                      std::max(0.0f, area.y / 2 - outer.y / 2)));
}

void PlaceAtMouse(const util::SharedPtr<const gui::Component>& parent,
                  const gui::ComponentPtr& popup)
{
    // The outer size read below feeds the clamping, so the layout has to be up to date first.
    popup->ValidateLayout();
    math::Vec2 point = input::Input::GetInstance()->GetMousePos() + math::Vec2(2, 0);
    const math::Vec2 outer = popup->GetOuterSize();
    const math::Vec2 area = GetShell().GetAppSize();
    // With an area 800 wide and a popup 200 wide, a pointer at 700 gives 702, cut to 600. The
    // outer max wins for a popup larger than the area, which then starts at 0.
    point.x = std::max(std::min(point.x, area.x - outer.x), 0.0f);
    point.y = std::max(std::min(point.y, area.y - outer.y), 0.0f);
    popup->SetPosition(math::TransformPointAffine(parent->GetTransform(), point));
}

} // namespace app
