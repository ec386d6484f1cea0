/*
 * Builds the content of the context menu for a group. MakeEntityMenu clears the menu and, for a
 * group that holds anything, has GatherFacts walk the entities once and AddEntries turn those
 * facts and the interface level into entries. Direct edits become buttons bound to the group
 * through MakeCallback; options become submenus that are given the group and a widget identifier.
 * The facts last only for the build, so the key selectors are handed the owners of the inputs they
 * point to.
 */
#include "app/widgets/EntityMenu.h"

#include "app/base/FileNames.h"
#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Group.h"
#include "app/tools/ChainTool.h"
#include "app/widgets/BackgroundMenu.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/GUIComponents.h"
#include "app/widgets/MenuManager.h"
#include "app/widgets/Tooltip.h"
#include "gui/Component.h"
#include "gui/Layout.h"
#include "gui/components/Label.h"
#include "input/ButtonInput.h"

#include <vector>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);

// What the entries' conditions ask of the group, gathered in one walk.
struct EntityFacts
{
    // A flag is set as soon as one entity fits, so a mixed selection gets the entries of all the
    // kinds it contains.
    bool inChain = false;
    bool geometry = false;
    bool finiteGeometry = false;
    bool spring = false;
    bool hinge = false;
    bool tracer = false;
    bool laserPen = false;
    bool keyBound = false;
    // Raw pointers into the entities, valid only while these live; whoever keeps this list must
    // keep the owners below as well.
    ChordList destroyInputs;
    ChordList mirrorInputs;
    // The selection may drop an entity before the menu's next rebuild: its selectors hold it.
    OwnerList entities;
};

EntityFacts GatherFacts(const Group& group)
{
    EntityFacts facts;
    for (const EntityPtr& entity : group.m_entities)
    {
        Entity* e = entity.Get();
        facts.inChain |= bool(e->m_chain);
        // The tests do not exclude each other: one entity can set several flags.
        facts.geometry |= dynamic_cast<GeomEntity*>(e) != nullptr;
        facts.finiteGeometry |= dynamic_cast<FiniteGeomEntity*>(e) != nullptr;
        facts.spring |= dynamic_cast<SpringEntity*>(e) != nullptr;
        facts.hinge |= dynamic_cast<HingeEntity*>(e) != nullptr;
        facts.tracer |= dynamic_cast<TracerEntity*>(e) != nullptr;
        facts.laserPen |= dynamic_cast<LaserPenEntity*>(e) != nullptr;
        facts.keyBound |= e->m_buttonDestroy.HasKeys() || e->m_buttonMirror.HasKeys();
        // Collected whether or not a key is bound, so that a newly chosen key reaches every entity
        // and not just those that had one.
        facts.destroyInputs.push_back(&e->m_buttonDestroy);
        facts.mirrorInputs.push_back(&e->m_buttonMirror);
        facts.entities.push_back(entity);
    }
    return facts;
}

// Flags of 0 place the children side by side; Vertical stacks them.
gui::ComponentPtr MakeList(int flags)
{
    return gui::ComponentPtr(new gui::Component(gui::LayoutPtr(new gui::ListLayout(flags, 0))));
}

gui::ComponentPtr MakeKeyLabel(const util::String& key)
{
    const gui::LabelPtr label(
        new gui::Label(Language::GetInstance()->Translate(key) + ": ", kWhite));
    SetTranslatedTooltip(*label, key);
    // A second shared pointer made from the raw address: the reference count lives in the
    // component, so both pointers share it.
    return gui::ComponentPtr(label.Get());
}

// The destroy and mirror keys of every entity, shown and set for all of them at once.
gui::ComponentPtr MakeKeyPanel(const EntityFacts& facts)
{
    // Labels and selectors are two separate columns matched only by order. A further key must go
    // into both at the same position.
    const gui::ComponentPtr labels = MakeList(gui::Layout::Vertical);
    labels->AddChild(MakeKeyLabel("DestroyKey"));
    labels->AddChild(MakeKeyLabel("MirrorKey"));
    const gui::ComponentPtr selectors = MakeList(gui::Layout::Vertical);
    selectors->AddChild(gui::ComponentPtr(new ButtonSelector(facts.destroyInputs, facts.entities)));
    selectors->AddChild(gui::ComponentPtr(new ButtonSelector(facts.mirrorInputs, facts.entities)));
    const gui::ComponentPtr row = MakeList(0);
    row->AddChild(labels);
    row->AddChild(selectors);
    row->DoLayout();
    return row;
}

// For actions that need nothing but the group. The callback holds its own reference, so the entry
// works after the caller has let go of the group.
void AddButton(const MenuManagerPtr& menu, const char* icon, const char* key,
               void (*action)(GroupPtr&), const GroupPtr& group)
{
    AddIconButtonToMenu(menu, icon, key, MakeCallback(action, group), "", kWhite);
}

// The entries of the table, in its order, each where its condition holds.
void AddEntries(const MenuManagerPtr& menu, const GroupPtr& group, const EntityFacts& facts,
                int level)
{
    // MakeEntityMenu has already dealt with a group that holds nothing, so false here means water
    // alone.
    const bool anyEntity = !group->m_entities.empty();
    // Erase, clone, mirror and the selection submenu come at every level and for every group.
    // Water alone at level 1 gets these and the water submenu; from level 2 the information entry
    // joins them.
    AddButton(menu, "erase", "Erase", &EraseSelection, group);
    menu->AddChild(gui::ComponentPtr(new CloneButton(group)));
    AddButton(menu, "mirror", "Mirror", &MirrorSelection, group);
    if (facts.inChain && level >= 2)
        AddButton(menu, "blank", "NoChain", &DissolveChain, group);
    AddSubmenu(menu, "blank", "SelectionButton", "SelectionMenu", WIDGET_SELECTION, group);
    if (anyEntity)
        AddSubmenu(menu, "color", "ColorMenuButton", "ColorMenu", WIDGET_COLOR_OPTIONS, group);
    if (facts.geometry)
        AddSubmenu(menu, "blank", "MaterialMenuButton", "MaterialMenu", WIDGET_MATERIAL_OPTIONS,
                   group);
    if (!group->m_particles.empty())
        AddSubmenu(menu, "water", "WaterButton", "WaterMenu", WIDGET_WATER_MENU, group);
    if (facts.spring)
        AddSubmenu(menu, "springmenu", "SpringMenuButton", "SpringMenu", WIDGET_SPRING_OPTIONS,
                   group);
    if (facts.hinge)
        AddSubmenu(menu, "hingemenu", "HingeMenuButton", "HingeMenu", WIDGET_HINGE_OPTIONS, group);
    if (facts.tracer)
        AddSubmenu(menu, "tracer", "TracerMenuButton", "TracerMenu", WIDGET_PEN_OPTIONS, group);
    if (facts.laserPen)
        AddSubmenu(menu, "lasermenu", "LaserPenMenuButton", "LaserPenMenu",
                   WIDGET_LASER_PEN_OPTIONS, group);
    if (level >= 2)
        AddSubmenu(menu, "info", "EntInfoButton", "EntInfoMenu", WIDGET_ENTITY_INFO, group);
    // Laser pens count here as well as geometry, although they do not open the material submenu by
    // themselves.
    if (level >= 2 && (facts.geometry || facts.laserPen))
        AddSubmenu(menu, "blank", "CollisionMenuButton", "CollisionMenu", WIDGET_COLLISION_OPTIONS,
                   group);
    // Finite geometry opens three entries at different levels: the actions at any level, the CSG
    // menu from level 2 and the controller from level 3.
    if (facts.finiteGeometry)
        AddSubmenu(menu, "blank", "FiniteGeomActionButton", "FiniteGeomAction",
                   WIDGET_FINITE_GEOM_ACTIONS, group);
    if (facts.finiteGeometry && level >= 3)
        AddSubmenu(menu, "blank", "FiniteGeomControllerButton", "FiniteGeomController",
                   WIDGET_FINITE_GEOM_CONTROLLER, group);
    if (facts.finiteGeometry && level >= 2)
        AddSubmenu(menu, "blank", "CSGMenuButton", "CSGMenu", WIDGET_DIRECT_CSG_MENU, group);
    if (level >= 3)
        AddSubmenu(menu, "blank", "ScriptMenuButton", "ScriptMenu", WIDGET_SCRIPT_MENU, group);
    // The level is tested first, so the chain tool examines the group only where the entry could
    // appear.
    if (level >= 2 && ChainTool::CanUseAsChain(group))
        AddButton(menu, "chain", "UseAsChain", &UseSelectionAsChain, group);
    // A key that is already bound brings up the panel below level 3 too, so that it can be seen
    // and changed there.
    if (level >= 3 || facts.keyBound)
        menu->AddChild(MakeKeyPanel(facts));
}

} // namespace

void MakeEntityMenu(gui::Component* menu, const GroupPtr& group)
{
    // The same menu component can be filled again for another group, so the earlier entries go
    // first, on either path.
    menu->RemoveAllChildren();
    if (group->m_entities.empty() && group->m_particles.empty())
    {
        menu->AddChild(MakeBackgroundMenu());
        return;
    }
    const EntityFacts facts = GatherFacts(*group);
    // Read once per build: a changed level shows when the menu is next rebuilt.
    const int level = GetShell().GetLevel();
    const MenuManagerPtr manager = CreateMenuManager();
    AddEntries(manager, group, facts, level);
    menu->AddChild(gui::ComponentPtr(manager.Get()));
}

} // namespace app
