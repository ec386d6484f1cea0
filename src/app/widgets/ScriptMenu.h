#pragma once

#include "gui/Component.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The panel of a group's script; until its editors are built it names the group.
class ScriptMenu : public gui::Component
{
public:
    explicit ScriptMenu(const GroupPtr& group);
    ~ScriptMenu() override;

    // A label of the group's name; nothing without a group.
    void Build();
    const GroupPtr& GetGroup() const { return m_group; }

private:
    GroupPtr m_group;
};

} // namespace app
