#include "app/widgets/EntityMenu.h"

#include "app/Group.h"
#include "app/widgets/BackgroundMenu.h"
#include "gui/Component.h"

namespace app
{

void MakeEntityMenu(gui::Component* menu, const GroupPtr& group)
{
    menu->RemoveAllChildren();
    if (group->m_entities.empty() && group->m_particles.empty())
        menu->AddChild(MakeBackgroundMenu());
}

} // namespace app
