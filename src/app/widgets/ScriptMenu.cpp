#include "app/widgets/ScriptMenu.h"

#include "app/scene/Group.h"
#include "gui/components/Label.h"

namespace app
{

ScriptMenu::ScriptMenu(const GroupPtr& group) : gui::Component(gui::LayoutPtr()), m_group(group) {}

ScriptMenu::~ScriptMenu() = default;

void ScriptMenu::Build()
{
    if (m_group)
        AddChild(
            gui::ComponentPtr(new gui::Label(m_group->GetDescription(), math::Vec4(1, 1, 1, 1))));
}

} // namespace app
