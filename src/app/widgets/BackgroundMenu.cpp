/*
 * Builds the menu from top to bottom in a single pass: two entries for the view, up to two that
 * let go of a group, then two that lead to further panels. The plain entries are bound straight to
 * methods of the scene and the camera, so a click runs no code of this function.
 */
#include "app/widgets/BackgroundMenu.h"

#include "app/base/FileNames.h"
#include "app/base/Language.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/MenuManager.h"
#include "app/widgets/SceneFinder.h"
#include "app/widgets/Tooltip.h"

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);
const char* const kImportKey = "ImportVexoletButton";

} // namespace

// The callbacks belong to the scene or its camera, and leave the menus open.
gui::ComponentPtr MakeBackgroundMenu()
{
    Scene& scene = *Scene::GetInstance();
    Camera& camera = scene.GetCamera();
    const MenuManagerPtr menu = CreateMenuManager();
    AddIconButtonToMenu(menu, "zoom2scene", "ZoomToScene",
                        util::MakeCallback(&Scene::FitCamera, &scene), "", kWhite);
    AddIconButtonToMenu(menu, "center", "ResetView", util::MakeCallback(&Camera::Reset, &camera),
                        "", kWhite);
    // Clicking passes the bound null group to the setter, so the entry is offered just while there
    // is a group to let go of.
    if (camera.GetTrackedGroup())
        AddIconButtonToMenu(menu, "blank", "NoFollow",
                            util::MakeCallback(&Camera::SetTrackedGroup, &camera, GroupPtr()), "",
                            kWhite);
    if (scene.GetGravityGroup())
        AddIconButtonToMenu(menu, "blank", "NoGravityGroup",
                            util::MakeCallback(&Scene::SetGravityGroup, &scene, GroupPtr()), "",
                            kWhite);
    // One key gives both the label and the tooltip; the dots go on the label alone, as the entry
    // opens a finder.
    const MenuPtr import(new Menu("import_vexolet",
                                  Language::GetInstance()->Translate(kImportKey) + "...",
                                  gui::ComponentPtr(new SceneFinder(true)), PopupMaker()));
    SetTranslatedTooltip(*import, kImportKey);
    menu->AddMenu(import);
    AddSubmenu(menu, "color", "BackgroundOptionsButton", "BackgroundOptions",
               WIDGET_BACKGROUND_OPTIONS, GroupPtr());
    return gui::ComponentPtr(menu.Get());
}

} // namespace app
