/*
 * Gives null whatever the group; Widget::CreateBody takes that as no body, so such a window counts
 * as minimized and asks again at each Restore.
 */
#include "app/widgets/WidgetBodies.h"

#include "gui/Component.h"

namespace app
{

gui::ComponentPtr MakeOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeColorOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeFiniteGeomActions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeCSGMenu(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeDirectCSGMenu(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeCSGToolOptions()
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeCSGBrushToolOptions()
{
    return gui::ComponentPtr();
}

} // namespace app
