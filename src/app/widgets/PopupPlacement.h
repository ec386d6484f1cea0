#pragma once

#include "gui/Forward.h"

namespace app
{

// Centred in the application, never above or left of it.
void CenterComponent(const gui::ComponentPtr& component);
// 2 units right of the pointer, moved left or up only as far as keeps its outer box in the
// application, in the parent's coordinates.
void PlaceAtMouse(const util::SharedPtr<const gui::Component>& parent,
                  const gui::ComponentPtr& popup);

} // namespace app
