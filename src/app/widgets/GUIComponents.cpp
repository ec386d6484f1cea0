#include "app/widgets/GUIComponents.h"

#include "app/base/Language.h"
#include "app/scene/Group.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/Tooltip.h"
#include "input/ButtonInput.h"
#include "util/Assert.h"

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
                 MakeGroupCallback(&CloneSelection, group), kWhite, kMenuIconSize, kMenuIconSize)
{
    SetTranslatedTooltip(*this, "Clone");
}

CloneButton::~CloneButton() = default;

ButtonSelector::ButtonSelector(const std::vector<input::ButtonInput*>& inputs)
    : gui::Label(util::String(), kWhite), m_inputs(inputs)
{
    CODE_ASSERT(!m_inputs.empty());
    UpdateText();
}

ButtonSelector::~ButtonSelector() = default;

void ButtonSelector::UpdateText()
{
    SetText(m_inputs.front()->KeysToString());
}

} // namespace app
