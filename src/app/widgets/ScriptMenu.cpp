#include "app/widgets/ScriptMenu.h"

#include "app/scene/Group.h"
#include "app/widgets/CodeWriter.h"
#include "gui/Layout.h"
#include "gui/components/Label.h"
#include "script/ClassObject.h"
#include "script/Reflected.h"
#include "script/Variable.h"

#include <map>
#include <vector>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);

// Names compare byte by byte, so upper case comes first and "Speed" and "speed" are two rows.
using VariableRows = std::map<util::String, std::vector<script::VariablePtr>>;

} // namespace

ScriptMenu::ScriptMenu(const GroupPtr& group) : gui::Component(gui::LayoutPtr()), m_group(group)
{
    Build();
}

ScriptMenu::~ScriptMenu() = default;

// The command line whose Enter started the rebuild is among the old children: they live
// until the rebuild is done.
void ScriptMenu::Build()
{
    const gui::ComponentList held = GetChildren();
    RemoveAllChildren();
    if (!m_group)
        return;
    std::vector<script::ReflectedPtr> entities;
    VariableRows rows;
    for (const EntityPtr& entity : m_group->m_entities)
    {
        entities.push_back(script::ReflectedPtr(entity.Get()));
        for (const auto& entry : entity->GetVariableMap())
        {
            const script::VariablePtr& var = entry.second;
            // Commands and the members the system names carry the mark.
            if (!var->IsConstant())
                rows[var->GetName()].push_back(var);
        }
    }
    if (entities.empty())
        return;
    SetListLayout(gui::Layout::Vertical);
    const gui::ComponentPtr grid(new gui::Component(gui::LayoutPtr(new gui::GridLayout(2, 0, 0))));
    for (const auto& row : rows)
    {
        grid->AddChild(gui::ComponentPtr(new gui::Label(row.first + " = ", kWhite)));
        grid->AddChild(gui::ComponentPtr(new VariableCoder(row.second)));
    }
    AddChild(grid);
    const util::SharedPtr<CommandBox> command(new CommandBox(entities));
    command->AddEnterCallback(util::MakeCallback(&ScriptMenu::Build, this));
    AddChild(command);
}

} // namespace app
