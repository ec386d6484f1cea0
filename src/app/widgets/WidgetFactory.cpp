/*
 * Maps widget IDs to the functions that make window bodies and to the flags their windows are
 * built with. The constructor fills both tables, and a Widget then reads them in two steps: the
 * flags before its window exists, the body afterwards and again whenever its group changes. Makers
 * that need no group are wrapped to fit the common signature, so callers treat all IDs alike. An
 * unknown ID is no error here: it has flags 0 and a null body.
 */
#include "app/widgets/WidgetFactory.h"

#include "app/base/FileNames.h"
#include "app/scene/Group.h"
#include "app/widgets/CSGMenus.h"
#include "app/widgets/CollisionOptions.h"
#include "app/widgets/ColorOptions.h"
#include "app/widgets/ContextMenu.h"
#include "app/widgets/FileMenu.h"
#include "app/widgets/FiniteGeomActions.h"
#include "app/widgets/GeomController.h"
#include "app/widgets/JointOptions.h"
#include "app/widgets/MaterialOptions.h"
#include "app/widgets/MenuBar.h"
#include "app/widgets/Options.h"
#include "app/widgets/SelectionMenu.h"
#include "app/widgets/SimControl.h"
#include "app/widgets/SplashScreen.h"
#include "app/widgets/ToolOptions.h"
#include "app/widgets/Window.h"
#include "gui/Component.h"
#include "util/Assert.h"

#include <boost/bind/bind.hpp>

namespace app
{

namespace
{

// Drops the group, so that a maker without parameters can stand in the same table as the others.
gui::ComponentPtr CallGroupless(const GrouplessMaker& maker, const GroupPtr&)
{
    return maker();
}

const int kMenuFlags = Window::NoTitleBar | Window::NotMovable;
// The side flag matters even without a title bar: Widget::Minimize tests it to take away the width
// instead of the height.
const int kBarFlags = Window::SideTitleBar | Window::NoTitleBar | Window::NotMovable;
const int kToolOptionsFlags = Window::SideTitleBar;

} // namespace

// An ID must be registered here before a window can show a body for it. Flags of 0 give a plain
// window with none of the special title bar or movement settings.
WidgetFactory::WidgetFactory()
{
    RegisterMaker(WIDGET_OPTIONS, &MakeOptions, 0);
    RegisterGrouplessMaker(WIDGET_BACKGROUND_OPTIONS, &MakeBackgroundOptions, 0);
    RegisterGrouplessMaker(WIDGET_ENTITY_OPTIONS, &MakeContextMenu, kMenuFlags);
    RegisterMaker(WIDGET_SELECTION, &MakeSelectionMenu, 0);
    RegisterMaker(WIDGET_COLOR_OPTIONS, &MakeColorOptions, 0);
    RegisterMaker(WIDGET_MATERIAL_OPTIONS, &MakeMaterialOptions, 0);
    RegisterMaker(WIDGET_FINITE_GEOM_ACTIONS, &MakeFiniteGeomActions, 0);
    RegisterMaker(WIDGET_FINITE_GEOM_CONTROLLER, &MakeFiniteGeomController, 0);
    RegisterMaker(WIDGET_SCRIPT_MENU, &MakeScriptMenu, 0);
    RegisterMaker(WIDGET_CSG_MENU, &MakeCSGMenu, 0);
    RegisterMaker(WIDGET_COLLISION_OPTIONS, &MakeCollisionOptions, 0);
    RegisterMaker(WIDGET_SPRING_OPTIONS, &MakeSpringOptions, 0);
    RegisterMaker(WIDGET_HINGE_OPTIONS, &MakeHingeOptions, 0);
    RegisterMaker(WIDGET_PEN_OPTIONS, &MakePenOptions, 0);
    RegisterMaker(WIDGET_LASER_PEN_OPTIONS, &MakeLaserPenOptions, 0);
    RegisterMaker(WIDGET_ENTITY_INFO, &MakeEntityInfo, 0);
    RegisterMaker(WIDGET_WATER_MENU, &MakeWaterMenu, 0);
    RegisterGrouplessMaker(WIDGET_TOOLBAR, &MakeToolbar, kBarFlags);
    RegisterMaker(WIDGET_FILE, &MakeFileMenu, 0);
    RegisterMaker(WIDGET_HELP, &MakeHelp, 0);
    RegisterGrouplessMaker(WIDGET_ABOUT, &MakeAbout, 0);
    RegisterMaker(WIDGET_SIM_CONTROL, &MakeSimControl, kBarFlags);
    RegisterMaker(WIDGET_SIM_INFO, &MakeSimInfo, 0);
    RegisterMaker(WIDGET_DIRECT_CSG_MENU, &MakeDirectCSGMenu, 0);
    RegisterGrouplessMaker(WIDGET_CSG_TOOL_OPTIONS, &MakeCSGToolOptions, kToolOptionsFlags);
    RegisterGrouplessMaker(WIDGET_CSG_BRUSH_TOOL_OPTIONS, &MakeCSGBrushToolOptions,
                           kToolOptionsFlags);
    RegisterGrouplessMaker(WIDGET_GEAR_TOOL_OPTIONS, &MakeGearToolOptions, kToolOptionsFlags);
    RegisterGrouplessMaker(WIDGET_CHAIN_TOOL_OPTIONS, &MakeChainToolOptions, kToolOptionsFlags);
}

WidgetFactory::~WidgetFactory() = default;

// Each ID may be registered once. Both tables are filled together, so an ID with a maker has its
// flags too.
void WidgetFactory::RegisterMaker(const util::String& id, const WidgetBodyMaker& maker, int flags)
{
    CODE_ASSERT(!m_makers.Contains(id));
    m_makers.insert(id, maker);
    m_windowFlags.insert(id, flags);
}

void WidgetFactory::RegisterGrouplessMaker(const util::String& id, const GrouplessMaker& maker,
                                           int flags)
{
    using boost::placeholders::_1;
    // The placeholder passes the group on to CallGroupless, which ignores it; the maker itself is
    // stored in the bound function.
    RegisterMaker(id, boost::bind(&CallGroupless, maker, _1), flags);
}

// Tells an unknown ID from one whose maker gives null, which MakeBody alone cannot.
bool WidgetFactory::HasMaker(const util::String& id) const
{
    return m_makers.Contains(id);
}

int WidgetFactory::GetFlags(const util::String& id) const
{
    const auto found = m_windowFlags.find(id);
    return found == m_windowFlags.end() ? 0 : found->second;
}

// The group goes to the maker as it is, null included. Nothing is caught here: an exception from a
// maker reaches Widget::CreateBody, which logs it and closes the window.
gui::ComponentPtr WidgetFactory::MakeBody(const util::String& id, const GroupPtr& group) const
{
    const auto found = m_makers.find(id);
    if (found == m_makers.end())
        return gui::ComponentPtr();
    return found->second(group);
}

} // namespace app
