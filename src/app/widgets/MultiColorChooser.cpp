/*
 * Lets one chooser edit many colours. The base class reads all colours, changes them and writes
 * them back through GetAllColors and SetAllColors, which the two subclasses implement for a
 * group's entities and for a list of attributes. Both lists must be in the same target order, as
 * colours are matched by position.
 */
#include "app/widgets/MultiColorChooser.h"

#include "app/base/Shell.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "script/TypedAttributes.h"
#include "util/Assert.h"

#include <cmath>

namespace app
{

namespace
{

// Before the chooser's parts are made, so that a refused count builds nothing.
size_t NonZeroCount(size_t count)
{
    if (count == 0)
        THROW(BadDataException, "Nothing to set color to");
    return count;
}

size_t MatchingCount(size_t count, size_t targets)
{
    // Checked while the base class's argument is evaluated, thus before the subclass has any
    // members.
    CODE_ASSERT(count == targets);
    return count;
}

} // namespace

// The zero default is provisional: GetColor needs the pure virtual GetAllColors, so each subclass
// sets the real default in its own constructor.
MultiColorChooser::MultiColorChooser(size_t count)
    : ColorChooser(NonZeroCount(count) > 1), m_defaultColor(0, 0, 0, 0)
{
}

MultiColorChooser::~MultiColorChooser() = default;

void MultiColorChooser::SetColor(const math::Vec4& color)
{
    math::Vec4List colors = GetAllColors();
    for (math::Vec4& target : colors)
        target = Merged(target, color);
    SetAllColors(colors);
}

math::Vec4 MultiColorChooser::GetColor() const
{
    const math::Vec4List colors = GetAllColors();
    if (colors.size() == 0)
        return math::Vec4(math::NaN(), math::NaN(), math::NaN(), math::NaN());
    math::Vec4 common = ToSliderSpace(colors[0]);
    for (const math::Vec4& color : colors)
    {
        const math::Vec4 own = ToSliderSpace(color);
        // NaN equals nothing, itself included, so a component once found mixed stays so: reds of
        // 0.2, 0.5 and 0.2 give NaN, though the third matches the first again.
        for (float math::Vec4::*component : kComponents)
            if (!(common.*component == own.*component))
                common.*component = math::NaN();
    }
    return common;
}

void MultiColorChooser::RandomizeColors()
{
    math::Vec4List colors = GetAllColors();
    for (math::Vec4& target : colors)
    {
        // Asked for once per target, so each gets its own new colour; the alpha in w is kept.
        const math::Vec4 fresh = GetShell().GetNewColor();
        target = math::Vec4(fresh.x, fresh.y, fresh.z, target.w);
    }
    SetAllColors(colors);
}

EntityColorChooser::EntityColorChooser(const GroupPtr& group)
    : EntityColorChooser(group->EntityCount(), group)
{
}

EntityColorChooser::EntityColorChooser(size_t count, const GroupPtr& group)
    : MultiColorChooser(MatchingCount(count, group->EntityCount())), m_group(group)
{
    // Possible only here, with m_group set and virtual calls reaching this class. The default is
    // stored before the sliders are updated.
    m_defaultColor = GetColor();
    UpdateSliders();
}

EntityColorChooser::~EntityColorChooser() = default;

math::Vec4List EntityColorChooser::GetAllColors() const
{
    math::Vec4List colors;
    colors.reserve(m_group->EntityCount());
    for (const EntityPtr& entity : m_group->m_entities)
        colors.push_back(entity->GetColor());
    return colors;
}

// Entities round the colour they take; each gets a copy, so the list stays as given.
void EntityColorChooser::SetAllColors(const math::Vec4List& colors)
{
    // Checked before the first write, so a list of the wrong length changes no entity and the
    // index below stays in range.
    CODE_ASSERT(colors.size() == m_group->EntityCount());
    size_t i = 0;
    for (const EntityPtr& entity : m_group->m_entities)
    {
        math::Vec4 color = colors[i++];
        entity->SetColor(color);
    }
}

bool EntityColorChooser::HasLiveTargets() const
{
    const Scene& scene = *Scene::GetInstance();
    // One entity in the scene is enough; an empty group gives false.
    for (const EntityPtr& entity : m_group->m_entities)
        if (scene.HasEntity(entity))
            return true;
    return false;
}

AttribsColorChooser::AttribsColorChooser(const ColorAttribList& attribs)
    : AttribsColorChooser(attribs.size(), attribs)
{
}

AttribsColorChooser::AttribsColorChooser(size_t count, const ColorAttribList& attribs)
    : MultiColorChooser(MatchingCount(count, attribs.size())), m_attribs(attribs)
{
    // As in EntityColorChooser, this has to wait until the targets are stored, since GetColor
    // reads them.
    m_defaultColor = GetColor();
    UpdateSliders();
}

AttribsColorChooser::~AttribsColorChooser() = default;

math::Vec4List AttribsColorChooser::GetAllColors() const
{
    math::Vec4List colors;
    colors.reserve(m_attribs.size());
    for (const ColorAttribPtr& attrib : m_attribs)
        colors.push_back(attrib->Get());
    return colors;
}

void AttribsColorChooser::SetAllColors(const math::Vec4List& colors)
{
    CODE_ASSERT(colors.size() == m_attribs.size());
    for (size_t i = 0; i < m_attribs.size(); ++i)
        m_attribs[i]->Set(colors[i]);
}

} // namespace app
