/*
 * Builds the selection's menu in one pass from the group, the interface level and a summary of
 * what the group holds. GatherFacts walks the group once; its result decides whether a
 * select-by-kind list is worth showing and which buttons it has. MakeSelectionMenu then adds
 * entries from the general to the particular and stops early for a group without entities. The
 * buttons act later, through callbacks that hold the group or copies of its members, so the menu
 * does not follow changes made after it was built.
 */
#include "app/widgets/SelectionMenu.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/base/ShellCallback.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/GroupSelection.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/MenuManager.h"
#include "app/widgets/Saving.h"
#include "app/widgets/Tooltip.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "script/TypedAttributes.h"

#include <boost/bind/bind.hpp>

#include <vector>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);
const math::real kIconSize = 16;

// The select-by-kind list's entries of the entity kinds, in the list's order.
const struct
{
    SelectableKind kind;
    const char* key;
    const char* icon;
} kKindEntries[] = {
    {SelectableKind::Polygons, "SelectPoly", "polygon"},
    {SelectableKind::Boxes, "SelectBox", "box"},
    {SelectableKind::Circles, "SelectCircle", "circle"},
    {SelectableKind::Planes, "SelectPlane", "plane"},
    {SelectableKind::Hinges, "SelectHinge", "hinge"},
    {SelectableKind::FixJoints, "SelectFix", "tool_fixjoint"},
    {SelectableKind::Springs, "SelectSpring", "tool_spring"},
    {SelectableKind::Tracers, "SelectTracer", "tool_tracer"},
    {SelectableKind::LaserPens, "SelectLaserPen", "tool_laserpen"},
    {SelectableKind::ChainMembers, "SelectChain", "chain"},
};
// The flags in SelectionFacts run parallel to kKindEntries, so a new kind needs only a new row
// there.
const size_t kKindCount = sizeof(kKindEntries) / sizeof(kKindEntries[0]);

// What the menu asks of the group, gathered in one walk.
struct SelectionFacts
{
    bool kinds[kKindCount] = {};
    bool water = false;
    // User groups but the selection that hold one of the group's entities.
    int userGroups = 0;

    // Says how many ways there are to narrow the selection. Boxes and circles with some water make
    // 3, and two user groups that share entities with the group would raise that to 5.
    int Count() const
    {
        int count = water ? 1 : 0;
        for (bool kind : kinds)
            count += kind ? 1 : 0;
        return count + userGroups;
    }
};

SelectionFacts GatherFacts(const Group& group)
{
    SelectionFacts facts;
    // A flag stays set once one entity matches, and an entity may set several flags if it counts
    // as more than one kind.
    for (const EntityPtr& entity : group.m_entities)
        for (size_t k = 0; k < kKindCount; ++k)
            facts.kinds[k] |= IsOfKind(entity, kKindEntries[k].kind);
    facts.water = !group.m_particles.empty();
    const Scene& scene = *Scene::GetInstance();
    // A user group counts once, however many of the entities it shares.
    for (const GroupPtr& other : scene.GetOtherUserGroups())
        if (other->ContainsAny(group.m_entities))
            ++facts.userGroups;
    return facts;
}

// The water as it was at build time, less the particles the simulation has lost since.
void SelectWater(const GroupPtr& water)
{
    // Trimming works on a fresh group, so the one held by the button stays complete and can be
    // used again on the next press.
    const GroupPtr live(new Group);
    live->AddGroup(water);
    live->Trim();
    Scene::GetInstance()->Select(live);
}

void AddKindButton(const gui::ComponentPtr& list, const char* key, const char* icon,
                   const util::CallbackPtr& select)
{
    const IconButtonPtr button(new IconButton(icon, Language::GetInstance()->Translate(key), select,
                                              kWhite, kIconSize, kIconSize));
    // Besides the selecting callback, each button gets one that refreshes the entity options,
    // since a press changes what is selected.
    button->AddCallback(
        util::CallbackPtr(new util::Callback(&RefreshEntityOptionsCallback, button.Get())));
    list->AddChild(gui::ComponentPtr(button.Get()));
}

// One button per kind the group holds; each selects those of the group's members at build
// time that are of its kind and still in the scene.
gui::ComponentPtr MakeSelectByKindList(const Group& group, const SelectionFacts& facts)
{
    const gui::ComponentPtr list(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
    list->SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    Scene* scene = Scene::GetInstance();
    // boost::bind stores its own copy of the entity list, so the button stays usable after the
    // reference to the group has ended.
    for (size_t k = 0; k < kKindCount; ++k)
        if (facts.kinds[k])
            AddKindButton(list, kKindEntries[k].key, kKindEntries[k].icon,
                          util::CallbackPtr(new util::Callback(boost::bind(&Scene::SelectByKind,
                                                                           scene, group.m_entities,
                                                                           kKindEntries[k].kind),
                                                               scene)));
    if (facts.water)
    {
        // The particles are copied into a group that the callback owns, because the group
        // parameter is only borrowed for the duration of this call.
        const GroupPtr water(new Group);
        for (const physics::ParticlePtr& particle : group.m_particles)
            water->AddParticle(particle);
        AddKindButton(
            list, "SelectWater", "water",
            util::CallbackPtr(new util::Callback(boost::bind(&SelectWater, water), scene)));
    }
    list->OnResize();
    return list;
}

void SaveAsVexolet(GroupPtr& group)
{
    MakeSaveVexoletMenu(group);
}

// The actions passed here are free functions without an object of their own, so the callback is
// bound to the scene instead.
template <class Action> util::CallbackPtr SceneCallback(const Action& action)
{
    Scene* scene = Scene::GetInstance();
    return util::CallbackPtr(new util::Callback(action, scene));
}

// The suffix "..." marks an entry that opens something further, such as the save dialog. Entries
// without a picture use the "blank" icon.
void AddButton(const MenuManagerPtr& menu, const char* key, const util::CallbackPtr& callback,
               const char* suffix = "", const char* icon = "blank")
{
    AddIconButtonToMenu(menu, icon, key, callback, suffix, kWhite);
}

// The variable is found by name and must hold a bool; one of another type would make the cast
// yield null.
gui::MultiAttribCheckbox::AttribList TrackRotationAttrib()
{
    return {util::SharedPtrDynamicCast<script::TAttrib<bool>>(
        Scene::GetInstance()->GetCamera().FindVariable("trackRotation"))};
}

// The camera and gravity entries.
void AddRoleEntries(const MenuManagerPtr& menu, const Group& group, int level)
{
    const Language& language = *Language::GetInstance();
    const util::SharedPtr<FollowObjectCheckbox> follow(
        new FollowObjectCheckbox(language.Translate("FollowObject"), group.m_entities));
    SetTranslatedTooltip(*follow, "FollowObject");
    menu->AddChild(gui::ComponentPtr(follow.Get()));
    // Below level 3 the follow checkbox is the only entry from here.
    if (level < 3)
        return;
    // The rotation checkbox depends on the follow checkbox, which therefore has to be made first.
    MakeDependantCheckbox(gui::ComponentPtr(menu.Get()), "TrackRotation", TrackRotationAttrib(),
                          gui::CheckboxPtr(follow.Get()));
    const util::SharedPtr<GravityGroupCheckbox> gravity(
        new GravityGroupCheckbox(language.Translate("GravityGroup"), group.m_entities));
    SetTranslatedTooltip(*gravity, "GravityGroup");
    menu->AddChild(gui::ComponentPtr(gravity.Get()));
}

} // namespace

// The group must not be null. Two boxes that are in no user group, at level 1, get saving, the two
// drawing order entries and the follow checkbox: one kind leaves nothing to narrow down, and the
// other entries need a higher level.
gui::ComponentPtr MakeSelectionMenu(const GroupPtr& group)
{
    const SelectionFacts facts = GatherFacts(*group);
    const int level = GetShell().GetLevel();
    // With fewer than two choices the list stays null, and the submenu is left out below.
    const gui::ComponentPtr list =
        facts.Count() > 1 ? MakeSelectByKindList(*group, facts) : gui::ComponentPtr();
    const MenuManagerPtr menu = CreateMenuManager();
    AddButton(menu, "SaveVexoletButton", MakeCallback(&SaveAsVexolet, group), "...", "save");
    if (list)
    {
        const MenuPtr select(
            new Menu("blank", Language::GetInstance()->Translate("SelectMenuButton") + "...", list,
                     PopupMaker()));
        SetTranslatedTooltip(*select, "SelectMenuButton");
        menu->AddMenu(select);
    }
    if (level >= 2)
    {
        AddButton(menu, "SelectAlike", MakeCallback(&SelectAlike, group));
        AddButton(menu, "InvertSelection", MakeShellCallback(&Shell::InvertSelection));
    }
    // The entries from here on work on entities. A group of water alone ends here, with saving
    // and, from level 2, selecting alike and inverting.
    if (group->m_entities.empty())
        return gui::ComponentPtr(menu.Get());
    Scene* scene = Scene::GetInstance();
    AddButton(menu, "MoveToBack", util::MakeCallback(&Scene::SendToBack, scene, group));
    AddButton(menu, "MoveToFront", util::MakeCallback(&Scene::BringToFront, scene, group));
    // IsWholeGroup and SelectionInUserGroup take no group and ask about the current selection, so
    // the group passed in is expected to be that selection. The two conditions are independent:
    // part of a user group can be offered both grouping and ungrouping.
    if (group->m_entities.size() > 1 && level >= 2 && !IsWholeGroup())
        AddButton(menu, "Group", SceneCallback(&GroupSelection));
    if (group->m_entities.size() > 1 && level >= 2 && SelectionInUserGroup())
        AddButton(menu, "Ungroup", SceneCallback(&UngroupSelection));
    AddRoleEntries(menu, *group, level);
    return gui::ComponentPtr(menu.Get());
}

} // namespace app
