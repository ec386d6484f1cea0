#include "app/widgets/WidgetBodies.h"

#include "gui/Component.h"

namespace app
{

gui::ComponentPtr MakeEntityInfo(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeToolbar()
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeFileMenu(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeHelp(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeSimControl(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeSimInfo(const GroupPtr&)
{
    return gui::ComponentPtr();
}

} // namespace app
