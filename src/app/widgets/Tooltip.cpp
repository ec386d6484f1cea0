/*
 * Derives the tooltip's key from the control's own, as "GearSize" gives "GearSize_Tooltip", and
 * leaves the control's present tooltip untouched when the lookup fails.
 */
#include "app/widgets/Tooltip.h"

#include "app/base/Language.h"
#include "gui/Component.h"

namespace app
{

void SetTranslatedTooltip(gui::Component& component, const util::String& key)
{
    const Language& language = *Language::GetInstance();
    const util::String tooltip = key + "_Tooltip";
    if (language.HasTranslation(tooltip))
        component.SetTooltip(language.Translate(tooltip));
}

} // namespace app
