#include "app/widgets/GUIComponents.h"

#include "app/base/Language.h"
#include "app/scene/Group.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/Tooltip.h"

namespace app
{

namespace
{

const math::real kMenuIconSize = 16;
const math::Vec4 kWhite(1, 1, 1, 1);

} // namespace

// The group owns the callback, so a button that outlives it does nothing.
CloneButton::CloneButton(const GroupPtr& group)
    : IconButton("clone", Language::GetInstance()->Translate("Clone"),
                 MakeCallback(&CloneSelection, group), kWhite, kMenuIconSize, kMenuIconSize)
{
    SetTranslatedTooltip(*this, "Clone");
}

CloneButton::~CloneButton() = default;

} // namespace app
