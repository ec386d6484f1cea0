#include "app/widgets/GroupCheckboxes.h"

#include "app/base/Language.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/Tooltip.h"

namespace app
{

namespace
{

// The entities of the set that the scene still holds.
EntitySet InScene(const EntitySet& entities)
{
    const Scene& scene = *Scene::GetInstance();
    EntitySet held;
    for (const EntityPtr& entity : entities)
        if (scene.HasEntity(entity))
            held.insert(entity);
    return held;
}

} // namespace

RoleGroupCheckbox::RoleGroupCheckbox(const util::String& label, const EntitySet& entities)
    : gui::Checkbox(label), m_entities(entities)
{
}

RoleGroupCheckbox::~RoleGroupCheckbox() = default;

// The role may refuse the group (the camera one without a centre, gravity one without an
// angle), so the state is read back rather than flipped.
void RoleGroupCheckbox::Click()
{
    const util::LockPtr<gui::AbstractButton> hold(util::WeakPtr<gui::AbstractButton>(this));
    if (GetState() == On)
        SetRoleGroup(GroupPtr());
    else
    {
        const EntitySet held = InScene(m_entities);
        if (held.empty())
            return;
        SetRoleGroup(GroupPtr(new Group(held)));
    }
    ShowState();
}

void RoleGroupCheckbox::Update(math::real dt)
{
    gui::Checkbox::Update(dt);
    ShowState();
}

// Of the entities still in the scene: all in the group on, some mixed, none off. One pass
// without a set of them, since it runs every frame.
void RoleGroupCheckbox::ShowState()
{
    const GroupPtr& group = GetRoleGroup();
    if (!group)
    {
        SetState(Off);
        return;
    }
    const Scene& scene = *Scene::GetInstance();
    bool any = false, all = true;
    for (const EntityPtr& entity : m_entities)
    {
        if (!scene.HasEntity(entity))
            continue;
        if (group->m_entities.find(entity) != group->m_entities.end())
            any = true;
        else
            all = false;
    }
    SetState(!any ? Off : all ? On : Mixed);
}

FollowObjectCheckbox::FollowObjectCheckbox(const util::String& label, const EntitySet& entities)
    : RoleGroupCheckbox(label, entities)
{
    ShowState();
}

FollowObjectCheckbox::~FollowObjectCheckbox() = default;

const GroupPtr& FollowObjectCheckbox::GetRoleGroup() const
{
    return Scene::GetInstance()->GetCamera().GetTrackedGroup();
}

void FollowObjectCheckbox::SetRoleGroup(const GroupPtr& group)
{
    Scene::GetInstance()->GetCamera().SetTrackedGroup(group);
}

GravityGroupCheckbox::GravityGroupCheckbox(const util::String& label, const EntitySet& entities)
    : RoleGroupCheckbox(label, entities)
{
    ShowState();
}

GravityGroupCheckbox::~GravityGroupCheckbox() = default;

const GroupPtr& GravityGroupCheckbox::GetRoleGroup() const
{
    return Scene::GetInstance()->GetGravityGroup();
}

void GravityGroupCheckbox::SetRoleGroup(const GroupPtr& group)
{
    Scene::GetInstance()->SetGravityGroup(group);
}

DependantCheckbox::DependantCheckbox(const util::String& label, const AttribList& attribs,
                                     const gui::CheckboxPtr& master)
    : gui::MultiAttribCheckbox(label, attribs), m_master(master)
{
    if (!m_master)
        return;
    m_master->AddCallback(util::MakeCallback(&DependantCheckbox::FollowMaster, this));
    FollowMaster();
}

DependantCheckbox::~DependantCheckbox() = default;

void DependantCheckbox::Update(math::real dt)
{
    FollowMaster();
    gui::MultiAttribCheckbox::Update(dt);
}

// A master that is unchecked or mixed disables the box; the bound values stay as they are.
void DependantCheckbox::FollowMaster()
{
    if (m_master)
        m_enabled = m_master->GetState() == On;
}

gui::CheckboxPtr MakeDependantCheckbox(const gui::ComponentPtr& parent, const util::String& key,
                                       const gui::MultiAttribCheckbox::AttribList& attribs,
                                       const gui::CheckboxPtr& master)
{
    const gui::CheckboxPtr box(
        new DependantCheckbox(Language::GetInstance()->Translate(key), attribs, master));
    SetTranslatedTooltip(*box, key);
    parent->AddChild(gui::ComponentPtr(box.Get()));
    return box;
}

gui::CheckboxPtr MakeDependantCheckboxFor(const gui::ComponentPtr& parent, const util::String& key,
                                          const util::SharedPtr<script::TAttrib<bool>>& attrib,
                                          const gui::CheckboxPtr& master)
{
    return MakeDependantCheckbox(parent, key, {attrib}, master);
}

} // namespace app
