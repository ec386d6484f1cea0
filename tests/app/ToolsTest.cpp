#include "app/Tools.h"

#include <gtest/gtest.h>

namespace
{

// The momentary tool over the override tool over the selected one; selecting drops the
// override.
TEST(ToolsTest, TheActiveToolIsTheMomentaryElseTheOverrideElseTheSelected)
{
    const app::ToolPtr selected(new app::Tool), override(new app::Tool), momentary(new app::Tool);
    app::Tools& tools = *app::Tools::GetInstance();
    tools.SelectTool(app::ToolPtr());
    tools.SetMomentaryTool(app::ToolPtr());
    EXPECT_FALSE(tools.GetActiveTool());
    tools.SelectTool(selected);
    EXPECT_EQ(selected, tools.GetActiveTool());
    tools.SetOverrideTool(override);
    EXPECT_EQ(override, tools.GetActiveTool());
    tools.SetMomentaryTool(momentary);
    EXPECT_EQ(momentary, tools.GetActiveTool());
    tools.SetMomentaryTool(app::ToolPtr());
    EXPECT_EQ(override, tools.GetActiveTool());
    tools.SelectTool(selected);
    EXPECT_EQ(selected, tools.GetActiveTool()) << "selecting drops the override";
    tools.SelectTool(app::ToolPtr());
}

} // namespace
