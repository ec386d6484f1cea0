/*
 * Builds three option panels whose controls are bound to script attributes, so a change reaches
 * the entity, the background or the application object without further code here. The collision
 * panel first gathers the attributes of a whole group and shows one control for each list; the
 * other two work on settings that exist once and need no group.
 */
#include "app/widgets/CollisionOptions.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/base/ShellCallback.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/scene/Background.h"
#include "app/scene/Group.h"
#include "app/widgets/CollideSetMenu.h"
#include "app/widgets/ColorChooser.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Tooltip.h"
#include "gui/Layout.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/MultiAttribCheckbox.h"
#include "script/TypedAttributes.h"

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);

gui::ComponentPtr MakeColumn()
{
    return gui::ComponentPtr(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
}

// The name and T must both match the attribute as declared, since the cast gives null for another
// type. The object is const, yet the attribute returned can be written, which the controls depend
// on.
template <class T>
util::SharedPtr<script::TAttrib<T>> AttribOf(const script::ClassObject& object, const char* name)
{
    return util::SharedPtrDynamicCast<script::TAttrib<T>>(object.FindVariable(name));
}

gui::CheckboxPtr AddCheckbox(const gui::ComponentPtr& body, const char* key,
                             const gui::MultiAttribCheckbox::AttribList& attribs)
{
    const gui::CheckboxPtr box(
        new gui::MultiAttribCheckbox(Language::GetInstance()->Translate(key), attribs));
    body->AddChild(box);
    return box;
}

// The chooser reads its colour once: a change made elsewhere shows when the body is built
// again.
void AddColorChooser(const gui::ComponentPtr& body, const ColorAttribPtr& attrib)
{
    const util::SharedPtr<AttribColorChooser> chooser(new AttribColorChooser(attrib));
    chooser->UpdateSliders();
    body->AddChild(chooser);
}

} // namespace

gui::ComponentPtr MakeCollisionOptions(const GroupPtr& group)
{
    // Two shapes and one pen give three entries for water and two for hetero; other entities add
    // nothing.
    gui::MultiAttribCheckbox::AttribList water, hetero;
    for (const EntityPtr& entity : group->m_entities)
        if (const auto* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
        {
            water.push_back(AttribOf<bool>(*shape, "collideWater"));
            hetero.push_back(AttribOf<bool>(*shape, "heteroCollide"));
        }
        else if (const auto* pen = dynamic_cast<const LaserPenEntity*>(entity.Get()))
        {
            water.push_back(pen->m_collideWater.GetPtr());
        }
    // Each shape and each pen adds an entry, so an empty list means the group has neither, and the
    // collision group boxes would have nothing to show either.
    if (water.empty())
        return gui::ComponentPtr();

    const gui::ComponentPtr body = MakeColumn();
    // Gets the group instead of a list, because it gathers its own attributes from the same two
    // kinds of entity.
    body->AddChild(gui::ComponentPtr(new CollideSetMenu(group)));
    AddCheckbox(body, "WaterCollisionOn", water);
    // A group with pens but no shapes gets no such box, as pens add nothing to this list.
    if (!hetero.empty())
        SetTranslatedTooltip(*AddCheckbox(body, "HeteroCollisionOn", hetero), "HeteroCollisionOn");
    return body;
}

gui::ComponentPtr MakeBackgroundOptions()
{
    const Background& background = GetShell().GetBackground();
    const gui::ComponentPtr body = MakeColumn();
    AddColorChooser(body, AttribOf<math::Vec4>(background, "skyColor"));
    body->AddChild(
        MakeAttribCheckbox("Option_DrawClouds", AttribOf<bool>(background, "drawClouds")));
    return body;
}

// The group is not read: both controls act on the water as a whole, whatever is selected.
gui::ComponentPtr MakeWaterMenu(const GroupPtr&)
{
    const gui::ComponentPtr body = MakeColumn();
    AddIconButton(body, "erasewater", "EraseWater", MakeShellCallback(&Shell::EraseWater), "",
                  kWhite);
    // The water's colour is an attribute of the application object, unlike the sky's, which the
    // background holds.
    AddColorChooser(body, AttribOf<math::Vec4>(GetShell().GetAppObject(), "waterColor"));
    return body;
}

} // namespace app
