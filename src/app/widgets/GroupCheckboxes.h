#pragma once

#include "app/entities/Entity.h"
#include "gui/components/Checkbox.h"
#include "gui/components/MultiAttribCheckbox.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A check box of one role a group plays in the scene, for a set of entities copied when it is
// made. Of those still in the scene, it shows every frame whether the role's group holds all
// (on), some (mixed) or none (off). A click gives the role a new group of them, or takes the
// role's group away.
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

// A check box of the attributes that, given a master, is enabled only while the master is
// checked. It follows the master every frame and at once on each change of its state; without
// a master it is always as enabled as its owner leaves it.
class DependantCheckbox : public gui::MultiAttribCheckbox
{
public:
    DependantCheckbox(const util::String& label, const AttribList& attribs,
                      const gui::CheckboxPtr& master);
    ~DependantCheckbox() override;

    void Update(math::real dt) override;
    void FollowMaster();

    const gui::CheckboxPtr& GetMaster() const { return m_master; }

private:
    gui::CheckboxPtr m_master;
};

// Labelled by the translation of the key, with its tooltip where the language has one, and
// added to the parent. The master may be null.
gui::CheckboxPtr MakeDependantCheckbox(const gui::ComponentPtr& parent, const util::String& key,
                                       const gui::MultiAttribCheckbox::AttribList& attribs,
                                       const gui::CheckboxPtr& master);
// The same for one attribute.
gui::CheckboxPtr MakeDependantCheckboxFor(const gui::ComponentPtr& parent, const util::String& key,
                                          const util::SharedPtr<script::TAttrib<bool>>& attrib,
                                          const gui::CheckboxPtr& master);

} // namespace app
