#include "app/widgets/WidgetBodies.h"

#include "gui/Component.h"

namespace app
{

gui::ComponentPtr MakeOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeBackgroundOptions()
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeColorOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeMaterialOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeFiniteGeomActions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeFiniteGeomController(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeCSGMenu(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeCollisionOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeSpringOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeHingeOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakePenOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeLaserPenOptions(const GroupPtr&)
{
    return gui::ComponentPtr();
}

gui::ComponentPtr MakeWaterMenu(const GroupPtr&)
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
