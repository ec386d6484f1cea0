/*
 * Builds the page that edits the look of a group's entities, and carries out its texture actions.
 * GatherTargets walks the group once and sorts the attributes into lists by kind of entity;
 * MakeColorOptions then adds a control where its list has entries and the user level allows it.
 * Buttons keep their own copy of the shape list, so they act on the shapes found at building time
 * even if the group changes later. The actions that alter shapes take a snapshot first and push it
 * as one undo step after the loop.
 */
#include "app/widgets/ColorOptions.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/GeomEntity.h"
#include "app/scene/Group.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "app/widgets/AttribTextfield.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/Dialogs.h"
#include "app/widgets/FileFinder.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/MultiColorChooser.h"
#include "app/widgets/SeparatorLines.h"
#include "gui/Layout.h"
#include "gui/Text.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "gui/components/LabeledSlider.h"
#include "rendering/TextureManager.h"
#include "script/TypedAttributes.h"

namespace app
{

namespace
{

using GeomList = std::vector<GeomEntityPtr>;
using BoolAttribList = gui::MultiAttribCheckbox::AttribList;

const math::Vec4 kWhite(1, 1, 1, 1);
const double kTextScaleMin = 0.01;
const double kTextScaleMax = 100;

util::String Translate(const util::String& key)
{
    return Language::GetInstance()->Translate(key);
}

// T has to be the type the attribute really has, because the dynamic cast gives null for another.
// Callers put the result into their lists unchecked, so a changed attribute name or type must be
// changed here too.
template <class T> util::SharedPtr<script::TAttrib<T>> AttribOf(Entity& entity, const char* name)
{
    return util::SharedPtrDynamicCast<script::TAttrib<T>>(entity.FindVariable(name));
}

// What the page edits, one entry per entity of the kind, in the group's order.
struct ColorTargets
{
    GeomList geoms;
    AttribTextfield::AttribList textures;
    BoolAttribList borders;
    BoolAttribList opaqueBorders;
    AttribTextfield::AttribList boxTexts;
    FloatAttribList textScales;
    ColorAttribList textColors;
    BoolAttribList cakes;
    // A shape's texture file loads, so there is a texture to take away.
    bool showsTexture = false;
};

// The first four lists get one entry per shape and the three text lists one per box, so lists of
// the same kind stay equally long. Two boxes, a circle and an entity that is no shape give 3
// geoms, 2 boxTexts and 1 cakes entry.
ColorTargets GatherTargets(const Group& group)
{
    ColorTargets targets;
    for (const EntityPtr& entity : group.m_entities)
    {
        GeomEntity* geom = dynamic_cast<GeomEntity*>(entity.Get());
        if (!geom)
            continue;
        targets.geoms.push_back(GeomEntityPtr(geom));
        targets.textures.push_back(AttribOf<util::String>(*geom, "texture"));
        targets.borders.push_back(AttribOf<bool>(*geom, "drawBorder"));
        targets.opaqueBorders.push_back(AttribOf<bool>(*geom, "opaqueBorders"));
        if (dynamic_cast<BoxEntity*>(geom))
        {
            targets.boxTexts.push_back(AttribOf<util::String>(*geom, "text"));
            targets.textScales.push_back(AttribOf<float>(*geom, "textScale"));
            targets.textColors.push_back(AttribOf<math::Vec4>(*geom, "textColor"));
        }
        if (dynamic_cast<CircleEntity*>(geom))
            targets.cakes.push_back(AttribOf<bool>(*geom, "drawCake"));
        // Once one usable texture is found, the flag is tested first and later shapes are no
        // longer asked for theirs.
        if (!targets.showsTexture && rendering::UsableTexture(geom->GetTexture()))
            targets.showsTexture = true;
    }
    return targets;
}

gui::ComponentPtr MakeColumn()
{
    return gui::ComponentPtr(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
}

gui::ComponentPtr MakeLabel(const util::String& text)
{
    return gui::ComponentPtr(new gui::Label(text, kWhite));
}

// The action on a copy of the shapes, inert once the owner has died.
util::CallbackPtr MakeGeomsAction(void (*action)(const GeomList&), const GeomList& geoms,
                                  util::Pointee* owner)
{
    // The lambda captures the list by value, since the ColorTargets it comes from is a local of
    // MakeColorOptions and is gone before a button can be pressed. The copied pointers also keep
    // the shapes alive as long as the callback exists.
    return util::CallbackPtr(new util::Callback([action, geoms] { action(geoms); }, owner));
}

// The texture name, typed or browsed for, and the fitting of the textures to the shapes.
gui::ComponentPtr MakeTextureGrid(const ColorTargets& targets, const gui::ComponentPtr& page,
                                  Group& group)
{
    const gui::ComponentPtr grid(new gui::Component(gui::LayoutPtr(new gui::GridLayout(2, 4, 1))));
    grid->AddChild(MakeLabel(Translate("Texture") + ": "));
    const util::SharedPtr<AttribTextfield> field(
        new AttribTextfield(targets.textures, "UndoTexture", false));
    // Enter on the one line writes the name instead of breaking it.
    field->m_text->m_maxLines = 1;
    grid->AddChild(gui::ComponentPtr(field.Get()));
    // The page owns this action, whereas the next button's action is owned by the group.
    grid->AddChild(gui::ComponentPtr(
        new gui::Button(Translate("TextureFind") + "...",
                        MakeGeomsAction(&ShowLoadTextureWindow, targets.geoms, page.Get()))));
    grid->AddChild(gui::ComponentPtr(
        new gui::Button(Translate("TextureMatrixGenerate"),
                        MakeGeomsAction(&GenerateTextureMatrices, targets.geoms, &group))));
    return grid;
}

gui::ComponentPtr MakeBoxTextPanel(const ColorTargets& targets)
{
    const gui::ComponentPtr panel = MakeColumn();
    const gui::ComponentPtr row(new gui::Component(gui::LayoutPtr(new gui::ListLayout(0, 0))));
    row->AddChild(MakeLabel(Translate("BoxText") + ":   "));
    row->AddChild(gui::ComponentPtr(new AttribTextfield(targets.boxTexts, nullptr, true)));
    panel->AddChild(row);
    MakeMultiAttribSlider(panel, "TextSize", kTextScaleMin, kTextScaleMax, targets.textScales,
                          true);
    return panel;
}

} // namespace

gui::ComponentPtr MakeColorOptions(const GroupPtr& group)
{
    // A group with particles but no entities ends here too, since nothing on this page applies to
    // particles.
    if (!group || group->EntityCount() == 0)
        return gui::ComponentPtr();
    const ColorTargets targets = GatherTargets(*group);
    const int level = GetShell().GetLevel();
    // Every box is also a shape, so hasBox implies hasGeom. A group without shapes still gets the
    // entity colour chooser.
    const bool hasGeom = !targets.geoms.empty();
    const bool hasBox = !targets.boxTexts.empty();

    const gui::ComponentPtr page = MakeColumn();
    page->AddChild(gui::ComponentPtr(new EntityColorChooser(group->EntityCount(), group)));
    if (hasGeom)
    {
        // Made first because the opaque borders checkbox takes it as its last argument; a checkbox
        // that depends on no other passes an empty pointer.
        const gui::CheckboxPtr borders =
            MakeDependantCheckbox(page, "DrawBorders", targets.borders, gui::CheckboxPtr());
        MakeDependantCheckbox(page, "OpaqueBorders", targets.opaqueBorders, borders);
    }
    // Levels 0 and 1 end with the colour chooser and the border checkboxes; everything added below
    // needs level 2.
    if (level < 2)
        return page;
    if (!targets.cakes.empty())
        MakeDependantCheckbox(page, "DrawCake", targets.cakes, gui::CheckboxPtr());
    if (hasGeom)
    {
        page->AddChild(MakeLabel(""));
        page->AddChild(MakeTextureGrid(targets, page, *group));
    }
    // The button appears when at least one texture is usable, but RemoveTextures goes by the name.
    // If one shape has a working texture and another a name that does not load, the button empties
    // both names.
    if (targets.showsTexture)
        MakeTextButton(page, "NoTexture",
                       MakeGeomsAction(&RemoveTextures, targets.geoms, page.Get()));
    if (hasBox)
    {
        page->AddChild(MakeLabel(""));
        page->AddChild(gui::ComponentPtr(new HorizontalLine));
        page->AddChild(MakeLabel(""));
        page->AddChild(MakeBoxTextPanel(targets));
        page->AddChild(MakeLabel("Text color:"));
        page->AddChild(gui::ComponentPtr(
            new AttribsColorChooser(targets.textColors.size(), targets.textColors)));
    }
    return page;
}

void ShowLoadTextureWindow(const std::vector<GeomEntityPtr>& geoms)
{
    ShowDialogWindow("LoadTexture", gui::ComponentPtr(new TextureFinder(geoms)), true);
}

void GenerateTextureMatrices(const std::vector<GeomEntityPtr>& geoms)
{
    // FitTexture changes the shapes in place, so the snapshot has to come before the loop. The
    // step is pushed without asking whether a shape changed, unlike in RemoveTextures.
    const SnapshotPtr before(new Snapshot);
    for (const GeomEntityPtr& geom : geoms)
        geom->FitTexture();
    Undoer::GetInstance()->PushSnapshot(before, "UndoTexture");
}

void RemoveTextures(const std::vector<GeomEntityPtr>& geoms)
{
    const SnapshotPtr before(new Snapshot);
    // Names of "a", empty and "b" lead to two shapes changed and a single undo step. If every name
    // is already empty the flag stays false, the snapshot is dropped and the menus stay open.
    bool changed = false;
    for (const GeomEntityPtr& geom : geoms)
        if (!geom->GetTextureName().empty())
        {
            geom->SetTextureName(util::String());
            changed = true;
        }
    if (!changed)
        return;
    // The list must not be read after this call: it lives inside the button's callback, which may
    // go away with the page when the menus close.
    GetShell().CloseMenus();
    Undoer::GetInstance()->PushSnapshot(before, "UndoTexture");
}

} // namespace app
