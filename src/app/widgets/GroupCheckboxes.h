#pragma once

#include "app/entities/Entity.h"
#include "gui/components/Checkbox.h"
#include "gui/components/MultiAttribCheckbox.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A check box of one role a group plays in the scene, for a set of entities copied when it is
// made: on while the role's group holds every one of them still in the scene, which it shows
// every frame. A click gives the role a new group of those entities, or takes it away.
class RoleGroupCheckbox : public gui::Checkbox
{
public:
    RoleGroupCheckbox(const util::String& label, const EntitySet& entities);
    ~RoleGroupCheckbox() override;

    // Nothing when none of the entities is left in the scene.
    void Click() override;
    void Update(math::real dt) override;
    // The state of the role's group as it is now.
    void ShowState();

protected:
    virtual const GroupPtr& GetRoleGroup() const = 0;
    // Null takes the role away.
    virtual void SetRoleGroup(const GroupPtr& group) = 0;

private:
    EntitySet m_entities;
};

// The camera follows the entities while it is on.
class FollowObjectCheckbox : public RoleGroupCheckbox
{
public:
    FollowObjectCheckbox(const util::String& label, const EntitySet& entities);
    ~FollowObjectCheckbox() override;

protected:
    const GroupPtr& GetRoleGroup() const override;
    void SetRoleGroup(const GroupPtr& group) override;
};

// Gravity turns with the entities while it is on.
class GravityGroupCheckbox : public RoleGroupCheckbox
{
public:
    GravityGroupCheckbox(const util::String& label, const EntitySet& entities);
    ~GravityGroupCheckbox() override;

protected:
    const GroupPtr& GetRoleGroup() const override;
    void SetRoleGroup(const GroupPtr& group) override;
};

// A check box of the attributes that can be used only while its dependency is on; the
// dependency is watched, not held.
class DependantCheckbox : public gui::MultiAttribCheckbox
{
public:
    DependantCheckbox(const util::String& label, const AttribList& attribs,
                      const util::SharedPtr<gui::AbstractToggleButton>& dependency);
    ~DependantCheckbox() override;

    void FollowDependency();

private:
    util::WeakPtr<gui::AbstractToggleButton> m_dependency;
};

// Labelled by the translation of the key, with its tooltip where the language has one, and
// added to the parent.
util::SharedPtr<DependantCheckbox>
MakeDependantCheckbox(const gui::ComponentPtr& parent, const util::String& key,
                      const gui::MultiAttribCheckbox::AttribList& attribs,
                      const util::SharedPtr<gui::AbstractToggleButton>& dependency);

} // namespace app
