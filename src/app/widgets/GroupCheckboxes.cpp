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

// The entities of the set that the scene still holds, as a new group.
GroupPtr LiveGroup(const EntitySet& entities)
{
    const Scene& scene = *Scene::GetInstance();
    const GroupPtr group(new Group);
    for (const EntityPtr& entity : entities)
        if (scene.HasEntity(entity))
            group->Add(entity);
    return group;
}

bool HoldsAllLive(const GroupPtr& roleGroup, const EntitySet& entities)
{
    if (!roleGroup)
        return false;
    const Scene& scene = *Scene::GetInstance();
    bool any = false;
    for (const EntityPtr& entity : entities)
    {
        if (!scene.HasEntity(entity))
            continue;
        if (roleGroup->m_entities.find(entity) == roleGroup->m_entities.end())
            return false;
        any = true;
    }
    return any;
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
        const GroupPtr group = LiveGroup(m_entities);
        if (group->m_entities.empty())
            return;
        SetRoleGroup(group);
    }
    ShowState();
}

void RoleGroupCheckbox::Update(math::real dt)
{
    gui::Checkbox::Update(dt);
    ShowState();
}

void RoleGroupCheckbox::ShowState()
{
    SetState(HoldsAllLive(GetRoleGroup(), m_entities) ? On : Off);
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
                                     const util::SharedPtr<gui::AbstractToggleButton>& dependency)
    : gui::MultiAttribCheckbox(label, attribs), m_dependency(dependency.Get())
{
    dependency->AddCallback(util::MakeCallback(&DependantCheckbox::FollowDependency, this));
    FollowDependency();
}

DependantCheckbox::~DependantCheckbox() = default;

void DependantCheckbox::FollowDependency()
{
    const gui::AbstractToggleButton* dependency = m_dependency.Get();
    m_enabled = dependency && dependency->GetState() == On;
}

util::SharedPtr<DependantCheckbox>
MakeDependantCheckbox(const gui::ComponentPtr& parent, const util::String& key,
                      const gui::MultiAttribCheckbox::AttribList& attribs,
                      const util::SharedPtr<gui::AbstractToggleButton>& dependency)
{
    const util::SharedPtr<DependantCheckbox> box(
        new DependantCheckbox(Language::GetInstance()->Translate(key), attribs, dependency));
    SetTranslatedTooltip(*box, key);
    parent->AddChild(gui::ComponentPtr(box.Get()));
    return box;
}

} // namespace app
