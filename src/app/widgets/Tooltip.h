#pragma once

#include "util/String.h"

namespace gui
{
class Component;
}

namespace app
{

// The text of key + "_Tooltip" as the control's tooltip when the current language has one of
// its own; a text only English has is not shown in another language. Otherwise no tooltip.
void SetTranslatedTooltip(gui::Component& component, const util::String& key);

} // namespace app
