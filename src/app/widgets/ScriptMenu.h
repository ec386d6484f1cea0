#pragma once

#include "gui/Component.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The raw script editor of a group: a row per variable name among its entities, each a code
// field over every variable of that name, above a command line that runs code on every
// entity. Enter in the command line runs the code, then builds the rows anew.
class ScriptMenu : public gui::Component
{
public:
    // Built at once; a null group gives the empty menu.
    explicit ScriptMenu(const GroupPtr& group);
    ~ScriptMenu() override;

    // The content thrown away and built from the group's present entities and variables;
    // nothing at all, the layout untouched, without entities.
    void Build();
    const GroupPtr& GetGroup() const { return m_group; }

private:
    GroupPtr m_group;
};

} // namespace app
